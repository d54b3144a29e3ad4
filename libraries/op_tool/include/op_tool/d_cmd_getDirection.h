#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <op_tool/d_spindle_answers.h>
#include <op_tool/op_tool_global.h>

namespace OpTool {

/*!
 * "getDirection": whether the tool is set for loosening or tightening.
 *
 * Asks the device "getDirection" {"spindle_Id"} once per spindle of the
 * tool (Spindles::sendToEverySpindle(): one for a single-spindle tool) and
 * answers "direction" once every spindle has answered: true (loosening) as
 * soon as one spindle is set to loosen, false when all are set to tighten.
 * An answer without "cmd_success" true is logged and, like one without
 * "values", leaves its spindle unanswered, so that no direction is given.
 */
class OP_TOOL_EXPORT DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);
    ~DCmdGetDirection() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes a spindle's answer: needs "cmd_success" true and "values".
    bool receiveDirection(quint64 instructionId, const QVariantMap &reply);

private:
    //! Awaited: set to tighten.
    DSpindleAnswers m_directionStates;
};

} // namespace OpTool
