#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <op_tool/d_spindle_answers.h>

namespace MultispindleTool {

/*!
 * "stopTightening": locks every spindle ("setLock" {"lock": 1}) after a
 * tightening, and answers "lockStatus" for the whole tool once every
 * spindle has answered: "locked" when all of them report "locked",
 * "unlocked" otherwise.
 */
class DCmdStopTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);
    ~DCmdStopTightening() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes a spindle's "setLock" answer: needs "lockStatus".
    bool receiveLockStatus(quint64 instructionId, const QVariantMap &reply);

private:
    OpTool::DSpindleAnswers m_lockStates;
};

} // namespace MultispindleTool
