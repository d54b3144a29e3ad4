#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <op_tool/d_spindle_answers.h>

namespace MultispindleTool {

/*!
 * "startTightening" {"program", "locking"}: makes every spindle ready for
 * one tightening of the whole tool.
 *
 * It selects the program on every spindle ("setProgram"), and only once
 * every spindle confirmed it ("cmd_success" true) sets every spindle's
 * lock to "locking" (default 2, loosening locked) and reads the program's
 * preset from spindle 1 ("getPresetData" {"preset"}). A program that a
 * spindle did not take leaves every spindle locked: nothing else is sent
 * and the command ends with "doneOk" false, since a tightening on the
 * previous program must not start.
 *
 * Results: "lockingData", the last spindle's "setLock" answer, with
 * "lockStatus" "locked" when any spindle did not answer "unlocked", set
 * once every spindle has answered; "presetData", spindle 1's preset; and
 * "doneOk", true once both are in, false when the command ends without them.
 */
class DCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);
    ~DCmdStartTightening() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes a spindle's "setProgram" answer: needs "cmd_success" true.
    bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply);
    //! Takes a spindle's "setLock" answer: needs "lockStatus".
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);
    //! Takes spindle 1's "getPresetData" answer: needs "presetData" as a map.
    bool receivePresetData(quint64 instructionId, const QVariantMap &reply);

private:
    //! Sets every spindle's lock and asks for the preset, once the program is in place everywhere.
    bool readyTheSpindles();
    bool reportWhenComplete();

    OpTool::DSpindleAnswers m_programStates;
    OpTool::DSpindleAnswers m_lockStates;
    bool m_lockingSet = false;
    bool m_presetSet = false;
    bool m_finished = false;
};

} // namespace MultispindleTool
