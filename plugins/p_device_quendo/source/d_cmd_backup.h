#pragma once

#include "d_abstract_command.h"

/*!
 * "backup": Saves the controller's registers to a backup file.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdBackup : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdBackup(const QVariantMap &parameters, QObject *parent);
    explicit DCmdBackup(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
