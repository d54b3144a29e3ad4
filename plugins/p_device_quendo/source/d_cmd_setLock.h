#pragma once

#include "d_abstract_command.h"

/*!
 * "setLock": Locks or unlocks the screwdriver by direction and reports the state reached.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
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
