#pragma once

#include "d_abstract_command.h"

/*!
 * "SetTriggerProgram": Program 15 as the trigger program: saves its first registers, writes the trigger values, and
 * with "resetMode" writes the saved values back.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdSetTriggerProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetTriggerProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetTriggerProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
