#pragma once

#include "d_abstract_command.h"

/*!
 * "restoreBackup": Writes a backup file back into the controller, one register at a time, reporting its progress.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdRestore : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdRestore(const QVariantMap &parameters, QObject *parent);
    explicit DCmdRestore(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
