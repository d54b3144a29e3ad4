#pragma once

#include "d_abstract_command.h"

/*!
 * "setLockScreen": Locks the controller's screen with the value its model and firmware expect.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdSetLockScreen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetLockScreen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLockScreen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
