#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ZeltoDevice {

/*!
 * "startListening" (stopped by "stopListening"): follows the controller's
 * alarm signal, the "register" of the channel "alarm" read with its
 * "readRegisterType" at the driver's own polling interval, and sends the
 * driver's list of values as "values" each time it changes. A "channel"
 * parameter is not read: the alarm is the only signal to follow.
 *
 * A reading without "values", or whose "values" is not a list, is logged
 * and not passed on. With no driver to ask, the order ends at once.
 */
class DCmdListenEventsData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEventsData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEventsData(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplListen(quint64 instructionId, const QVariantMap &reply);
};

} // namespace ZeltoDevice
