#pragma once

#include "d_abstract_command.h"

/*!
 * "getPresetData": looks the parameter set "pset_id" up among the
 * controller's parameter sets (MID 10/11), reads it (MID 12/13) and
 * reports its targets and limits in the map "presetData".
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
