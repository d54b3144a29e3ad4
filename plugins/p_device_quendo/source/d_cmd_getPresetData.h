#pragma once

#include "d_abstract_command.h"

/*!
 * "getPresetData": Reads one preset's block of registers and reports its parameters by name.
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdGetPresetData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
