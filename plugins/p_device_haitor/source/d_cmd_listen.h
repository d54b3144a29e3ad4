#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "d_haitor_line_buffer.h"

#include <QPointer>

namespace HaitorDevice {

class PDeviceHaitor;

/*!
 * "listenEventsData" (stopped by "stopListening"): reports every reading
 * of the wrench.
 *
 * Listens on the driver under the validator 0x00 0x03 and cuts what it
 * delivers into CR LF lines. Each line that begins with "RE:F:" and holds
 * at least seven comma-separated fields becomes one non-final reply
 * {"eventData": …} with the seven texts as received ("convertedTorque",
 * "direction", "torqueStatus", "snugTorqueAngle", "angleStatus",
 * "readingNumber", "readingStatus"), "eventCountNo" (the driver's delivery
 * "number" that completed the line) and "progId" (the device's
 * "currentProgId", 0 when none). Other lines (the module's and the
 * wrench's answers to other commands) are dropped, and so is a delivery
 * that repeats the previous one's "number". The receive buffer is bounded
 * (DHaitorLineBuffer): a flood without line end is discarded with a
 * critical log line and listening goes on.
 */
class DCmdListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);

    bool executeTheCommand() override;
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The "eventData" of a reading line's \a text, empty when it is no reading.
    static QVariantMap readingOf(const QString &text);

private:
    bool onDelivery(quint64 instructionId, const QVariantMap &reply);

    quint64 m_driverInstructionId = 0;
    DHaitorLineBuffer m_buffer;
    int m_lastFrameNumber = -1;
    QPointer<PDeviceHaitor> m_plugin;
};

} // namespace HaitorDevice
