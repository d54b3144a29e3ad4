#pragma once

#include "d_haitor_link_command.h"

class QTimer;

namespace HaitorDevice {

/*!
 * "setLock": locks the wrench ("lock" true: data transmission on, "DT:1")
 * or unlocks it (false or absent: "DT:0").
 *
 * The outcome is the wrench's, not the driver's: the command listens on
 * the link before it writes, and only the wrench's answer beginning "OK"
 * gives "cmd_success" true and sets the device property "lock" to the
 * requested state. A line holding "ERR", a frame the driver could not
 * write, or no answer within Timings::lockAnswer (2000 ms) gives "cmd_success" false
 * and leaves the property as it was. The wrench's echo of the frame is
 * skipped.
 */
class DCmdSetLock : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeLine(const QString &line) override;
    void beforeFinish() override;

private:
    bool onWritten(quint64 instructionId, const QVariantMap &reply);
    void endWith(bool success);

    bool m_requestedLock = false;
    QTimer *m_answerTimer = nullptr;
};

} // namespace HaitorDevice
