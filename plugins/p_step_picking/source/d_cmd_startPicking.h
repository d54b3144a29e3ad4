#pragma once

#include <tool_steps/d_tool_step_command.h>

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace PickingStep {

/*!
 * "startStep" of the picking step, ended by "stopStep".
 *
 * Each action of the step is one element the operator takes from the lit
 * position "channel" of the step's pick-to-light tool (role "tool"). One
 * "startPicking" {"channel", "onDuration", "quantity"} asks the tool for
 * every element left; each reply carries the tool's running count
 * ("pickedElements") and whether it has counted them all ("doneOk"). The
 * actions are worked in list order: every element the count passed
 * finishes one action, with its events, also when one reply passes
 * several. A run that resumes ("currentActionIndex", an action's id)
 * starts at that action.
 *
 * The chart (PickingStatesMachine) only fixes the possible moves; the
 * entry handlers and the reply handler decide. Chart events are queued and
 * handled after the submitting code returns, in submission order.
 *
 * A "startPicking" that is lost ends the step not OK, the action being
 * picked failed, rather than leave the run waiting.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DCmdStartPicking : public DToolStepCommand
{
    Q_OBJECT

public:
    DCmdStartPicking(const QVariantMap &parameters, QObject *parent);
    ~DCmdStartPicking() override;

    //! Reads the step map and starts the chart; refuses a step without a main tool.
    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool needsTool() const override { return !m_stepEnding; }
    void toolLost() override;

private:
    //! Entry of PsSequential: "stepStarted", then "startPicking" (or the end, without actions).
    void startPicking();
    //! Entry of PsRunAction: the next action becomes current.
    void runAction();
    //! Entry of PsActionDone: the current action is finished.
    void actionDone();
    //! Reports the current action finished; \a skipped keeps it current (a skip ends the step).
    void reportActionDone(bool skipped);
    //! Entry of PsStepDone: the tool released, "actionLeaved" after a rework exit, "stepFinished".
    void stepDone();
    //! Each reply of "startPicking": the tool's count so far.
    bool rplPicking(quint64 instructionId, const QVariantMap &reply);

    void cmdSkip(const QString &command, const QVariantMap &data);
    void cmdRework(const QVariantMap &data);

    //! Actions left from \a index on, the one at \a index included.
    uint remainingFrom(int index) const;
    //! {"actionId", "doneOk", "status", "stepId", "results": {"pickingDone": label}} of the current action.
    QVariantMap actionResultMap(bool doneOk) const;

    int m_onDuration = 0;
    QString m_channel;
    int m_startIndex = 0;
    int m_currentIndex = 0;
    //! How far the tool's count has come, as an action index: the actions before it are picked.
    int m_pickedUpTo = 0;
    QSharedPointer<Action> m_currentAction;
    bool m_reworkQuit = false;
    //! A skip came while the chart was between two actions: it ends the step on the next one.
    bool m_skipPending = false;
    //! The step is ending: no reply moves it any more.
    bool m_stepEnding = false;
    bool m_toolLostReported = false;
};

} // namespace PickingStep
