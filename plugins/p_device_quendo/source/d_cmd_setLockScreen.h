#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "setLockScreen": writes the controller's screen-lock register. The value
 * and the register depend only on what "getInfo" found: 2 for a "korb"
 * model, 0 otherwise; the channel "lockScreen", "lockScreenGen1V1" (first
 * generation with a 1.x firmware or a "korb" model) or "lockScreenV<n>".
 */
class DCmdSetLockScreen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetLockScreen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLockScreen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplSetLockScreen(quint64 instructionId, const QVariantMap &reply);
};

} // namespace QuendoDevice
