#pragma once

#include "d_cmd_getDirection.h"

namespace StahlwilleTool {

/*!
 * "getDirection" of the wrench tools, answered at once with "direction" 1,
 * whose run also ends at once: a command that sends no instruction has
 * nothing else that would end it, and its order would stay registered for
 * the instance's whole life.
 */
class DCmdGetDirection : public WrenchTool::DCmdGetDirection
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleTool
