#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "listenMotorRunState" (stopped by "stopListening"): polls the "motorRun"
 * channel every 100 ms through the driver's "listen" and reports each
 * reading as {"isRunning": bool}.
 *
 * A reading without values, or with other than one value, is not reported;
 * the listening goes on.
 */
class DCmdListenMotorRun : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenMotorRun(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenMotorRun(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplListen(quint64 instructionId, const QVariantMap &reply);
};

} // namespace QuendoDevice
