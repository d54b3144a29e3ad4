#pragma once

#include "d_abstract_command.h"

/*!
 * "resetAlarm": Clears the controller's alarm.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdResetAlarm : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdResetAlarm(const QVariantMap &parameters, QObject *parent);
    explicit DCmdResetAlarm(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
