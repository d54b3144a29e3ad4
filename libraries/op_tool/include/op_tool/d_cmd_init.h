#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <op_tool/d_spindle_answers.h>
#include <op_tool/op_tool_global.h>

namespace OpTool {

/*!
 * "init": brings the tool to its starting state, locked, when it is
 * initialised.
 *
 * Sends "setLock" {"lock": 1, "spindle_Id"} to the device once per spindle
 * of the tool (Spindles::sendToEverySpindle(): one for a single-spindle
 * tool) and, once every spindle has answered, answers "doneOk": true only
 * when all of them report "lockStatus" "locked" (exactly so). It never
 * unlocks.
 */
class OP_TOOL_EXPORT DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    //! \a description is the text the tool declares for the command.
    DCmdInit(const QVariantMap &parameters, const QString &description, QObject *parent);
    DCmdInit(const QString &description, QObject *parent);
    ~DCmdInit() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes a spindle's "setLock" answer: needs "lockStatus".
    bool receiveLockStatus(quint64 instructionId, const QVariantMap &reply);

private:
    const QString m_description;
    DSpindleAnswers m_lockStates;
};

} // namespace OpTool
