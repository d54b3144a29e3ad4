#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OpDevice {

/*!
 * "setLock": disables the controller's tool (MID 42) for the lock value 1
 * of the screwdriver convention, and enables it (MID 43) for any other
 * value: Open Protocol has no lock by direction.
 *
 * Only the controller's acceptance (MID 5) reports the requested state as
 * reached; any other answer reports "cmd_success" false alone, so a refused
 * lock never reads as locked.
 */
class DCmdSetLock : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The controller's answer to MID 42 or 43.
    bool replyLock(quint64 instructionId, const QVariantMap &reply);

private:
    bool locksBothDirections() const;
};

} // namespace OpDevice
