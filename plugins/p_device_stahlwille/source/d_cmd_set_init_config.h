#pragma once

#include "d_wrench_command.h"

class QTimer;

namespace StahlwilleDevice {

/*!
 * "setInitConfig" (stopped by "stopInitConfig"): switches the serial
 * driver's parallel listening on, which the device's other listenings
 * need, and resets the program of the wrench "serialId" (serial ID, "DEL",
 * CR), in that order.
 *
 * It answers {"doneOk": true, "failed": false} once the driver has
 * answered both with "cmd_success" true and the wrench has acknowledged
 * the reset ("OK"), or the confirmation wait passed without that
 * acknowledgement: a wrench that does not answer the reset is no failure.
 * It answers {"doneOk": false, "failed": true} as soon as one of the two
 * is refused or unanswered within driverTimeoutMs(): a driver that is not
 * connected is not reported as a wrench made ready.
 *
 * The reset is written in the device's answer turn, and its "OK" taken
 * there, so that it never passes for the confirmation of the lock that
 * usually follows it.
 */
class DCmdSetInitConfig : public DWrenchCommand
{
    Q_OBJECT

public:
    DCmdSetInitConfig(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetInitConfig(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    void takeLine(const QByteArray &line) override;
    void stopOwnWork() override;

private:
    bool onDriverReply(quint64 instructionId, const QVariantMap &reply);
    void writeReset();
    //! The outcome, once both driver answers and the wrench's acknowledgement (or its wait) are in.
    void reportWhenDone();

    //! The driver instructions not yet answered with success.
    QList<quint64> m_awaited;
    //! The reset was written.
    bool m_resetWritten = false;
    //! The wrench acknowledged the reset, or its wait is over.
    bool m_acknowledged = false;
    QTimer *m_acknowledgementWait = nullptr;
};

} // namespace StahlwilleDevice
