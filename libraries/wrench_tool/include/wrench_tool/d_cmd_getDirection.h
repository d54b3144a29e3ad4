#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <wrench_tool/wrench_tool_global.h>

namespace WrenchTool {

/*!
 * "getDirection" of a hand-held wrench: "direction" 1 (clockwise), at once.
 *
 * A wrench has no direction setting the station could read, so the answer
 * is fixed and the device is never asked: it holds whatever program, lock
 * or preset the tool has, connected or not.
 */
class WRENCH_TOOL_EXPORT DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);
    ~DCmdGetDirection() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace WrenchTool
