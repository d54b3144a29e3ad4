#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "setDirection": sets the screwdriver's direction of rotation, 0 forward
 * (fastening) or 1 loosening, by writing "direction" into the register of
 * the channel "directionChange" (of the controller's generation). A
 * missing or non-numeric direction is refused before anything is written.
 */
class DCmdSetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetDirection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplWrite(qulonglong instructionId, const QVariantMap &reply);
};

} // namespace QuendoDevice
