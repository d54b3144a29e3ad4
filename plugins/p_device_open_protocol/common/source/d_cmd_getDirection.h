#pragma once

#include "d_abstract_command.h"

/*!
 * "getDirection": looks the parameter set "pset_id" up among the
 * controller's parameter sets (MID 10/11), reads it (MID 12/13) and
 * reports "values" true when its rotation is not clockwise.
 */
class DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
