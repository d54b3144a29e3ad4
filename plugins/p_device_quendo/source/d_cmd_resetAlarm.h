#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "resetAlarm": clears the controller's alarm by writing 1 to the register
 * of the channel "alarmReset" (one channel for every generation), with the
 * channel's "writeRegisterType".
 *
 * A channel that is missing, lacks one of these fields or names a register
 * beyond 65535 is refused with a critical line naming "alarmReset", and
 * nothing is written: the write never falls back to register 0 of a live
 * controller. The reply's "doneOk" is true once the driver reported the
 * register written.
 */
class DCmdResetAlarm : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdResetAlarm(const QVariantMap &parameters, QObject *parent);
    explicit DCmdResetAlarm(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveAlarmReset(quint64 instructionId, const QVariantMap &reply);
};

} // namespace QuendoDevice
