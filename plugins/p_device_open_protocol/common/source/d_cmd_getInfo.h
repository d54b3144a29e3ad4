#pragma once

#include "d_abstract_command.h"

/*!
 * "getInfo": reads the identification and usage data of the controller's
 * tool (MID 40, answered by MID 41): the controller and tool serial
 * numbers, the tool's tightening count and its last calibration date.
 */
class DCmdGetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
