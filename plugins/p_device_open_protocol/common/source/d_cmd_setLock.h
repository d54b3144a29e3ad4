#pragma once

#include "d_abstract_command.h"

/*!
 * "setLock": disables the controller's tool for "lock" 1 (MID 42) and
 * enables it for every other value (MID 43), and reports the lock state.
 */
class DCmdSetLock : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
