/*
 * Moves the tightening step from action to action: it picks the sequence branch, finds the next
 * action, closes a skipped or stopped one, and ends the step with its counters. The on-entry
 * handlers and command handlers share m_currentAction, m_currentIndex and the two lists
 * m_todoActions and m_doneActions, and hand over to each other through queued chart events. In
 * sequential mode the index walks the to-do list; in non-sequential mode a point id names the
 * action, which moves to the done list once closed. m_stoppingAction marks a "stopTightening"
 * still awaiting its answer, and completeStep() is the single place that reports the end.
 */
#include "d_cmd_tightening.h"

#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace TighteningStep {

namespace {

const QString c_sequential = QStringLiteral("sequential");
const QString c_nonSequential = QStringLiteral("non-sequential");
const QString c_tool = QStringLiteral("tool");
const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_toolsData = QStringLiteral("toolsData");
const QString c_lastStatus = QStringLiteral("lastStatus");
const QString c_actionSkipped = QStringLiteral("Action skipped");

const int c_toolTimeoutMs = 5000;

// An action that was begun but not finished counts as still to do, so an interrupted one is found
// again by getNextTodoActionIndex().
bool isToDo(Action::Status status)
{
    return status == Action::PENDING || status == Action::IN_PROGRESS;
}

// A skipped action counts as a failure here, which makes the step end not OK. isAllActionsOk()
// judges differently and accepts SKIP.
bool isFailed(Action::Status status)
{
    return status == Action::FAILED || status == Action::SKIP;
}

// Decides which actions a rework may take up and which ones a step skip leaves as they are.
bool isFinished(Action::Status status)
{
    return status == Action::DONE || isFailed(status);
}

//! The counters "stepFinished" reports.
struct ActionCounters
{
    int done = 0;
    int fail = 0;
    int todo = 0;

    //! Counts \a actions; unfinished ones count as to do only when \a countTodo.
    void add(const OLM_Action &actions, bool countTodo)
    {
        // Null entries are counted nowhere. With countTodo, a list of DONE, SKIP and PENDING adds
        // 1 to each counter; without it the PENDING one is ignored.
        for (const QSharedPointer<Action> &action : actions.m_items) {
            if (!action)
                continue;
            const Action::Status status = action->getStatus();
            if (status == Action::DONE)
                ++done;
            else if (isFailed(status))
                ++fail;
            else if (countTodo)
                ++todo;
        }
    }
};

//! The entry \a index of \a actions; null when out of range.
QSharedPointer<Action> actionAt(const OLM_Action &actions, int index)
{
    // Accepts -1, so callers may pass a 1-based lookup result minus one directly: "not found" is
    // 0, becomes -1 and gives null.
    return index >= 0 && index < actions.length() ? actions.m_items.at(index) : QSharedPointer<Action>();
}

//! Moves the entry \a index of \a from to the end of \a to, telling both models.
void moveAction(OLM_Action &from, int index, OLM_Action &to)
{
    // The copied pointer keeps the action alive between its removal and the append. The index must
    // be valid, since removeAt() gets it unchecked; callers test it with actionAt() first.
    const QSharedPointer<Action> action = actionAt(from, index);
    from.removeAt(index);
    to.append(action);
}

} // namespace

void DCmdStart::decideSequenceMode()
{
    if (m_sequenceType == c_sequential) {
        m_stateMachine->submitEvent(QStringLiteral("TrIsSequential"));
    } else if (m_sequenceType == c_nonSequential) {
        if (m_hasPositioning) {
            m_stateMachine->submitEvent(QStringLiteral("TrIsNonSequential"));
        } else {
            // Only the positioning tool can choose the action by its point.
            m_sequenceType = c_sequential;
            // The type itself is rewritten, not just the event chosen, because startRun(),
            // enterActionDone() and the skip and rework handlers branch on m_sequenceType again
            // later.
            m_stateMachine->submitEvent(QStringLiteral("TrIsSequential"));
        }
    } else {
        D_LOG(critical) << "ERROR: sequenceType is incorrect";
        m_stateMachine->submitEvent(QStringLiteral("TrStepAborted"));
    }
    // The run starts once the positioning tool has its points (onLoadPointsReply).
    if (m_hasPositioning)
        sendPoints();
}

void DCmdStart::startRun()
{
    // An empty sequential step is not tested here: enterGetNextAction() finds it and submits
    // TrNoActionAvailable itself.
    if (m_sequenceType == c_sequential) {
        m_stateMachine->submitEvent(QStringLiteral("TrGetNextAction"));
    } else if (m_sequenceType == c_nonSequential) {
        // In rework mode the done actions can be run again, so they count too: nothing to do but
        // three done gives 0 + 3, and the step waits for a choice instead of ending.
        const int actions = m_todoCount + (m_reworkMode ? m_doneActions.length() : 0);
        if (actions < 1) {
            D_LOG(critical) << "ERROR: step doesn't contain actions";
            // The chart leads PsNonSequential to PsStepDone on it, as PsGetNextAction does.
            m_stateMachine->submitEvent(QStringLiteral("TrNoActionAvailable"));
        } else {
            m_stateMachine->submitEvent(QStringLiteral("TrWaitForAction"));
        }
    }
}

// Searches from the start, not from m_currentIndex, so an action left unfinished earlier in the
// list comes first. With m_todoCount 3 and statuses DONE, FAILED, PENDING the result is 2; with
// all three finished it is 3, which callers compare with m_todoCount to see that nothing is left.
int DCmdStart::getNextTodoActionIndex() const
{
    // The list may be shorter than the announced count; the smaller bound keeps at() within the
    // list.
    const int last = qMin(m_todoCount, m_todoActions.length());
    for (int index = 0; index < last; ++index) {
        const QSharedPointer<Action> &action = m_todoActions.m_items.at(index);
        if (!action) {
            D_LOG(critical) << "DCmdStart::getNextTodoActionIndex: action pointer is null at index" << index;
            continue;
        }
        if (isToDo(action->getStatus()))
            return index;
    }
    return m_todoCount;
}

// Sets the block without consulting m_continueOnNok, so it must be called only when a failure is
// meant to block the step.
void DCmdStart::keepFailureBlock()
{
    // A step taken up again (after a pause, a change of user, a restart)
    // whose failed action still blocks it stays blocked: only a rework of
    // that action or a skip gets past it, as before the interruption.
    if (m_sequenceType == c_sequential) {
        // The walk ends at the first action still to do, because a failure behind it has not
        // stopped anything yet. DONE, FAILED, PENDING blocks at index 1; PENDING, FAILED blocks
        // nothing. Skipped actions are passed over.
        const int last = qMin(m_todoCount, m_todoActions.length());
        for (int index = 0; index < last; ++index) {
            const QSharedPointer<Action> &action = m_todoActions.m_items.at(index);
            if (!action || isToDo(action->getStatus()))
                return;
            if (action->getStatus() == Action::FAILED) {
                m_blockedByFailure = true;
                m_failedAction = action;
                // The index must name the failed action, since enterActionDone() adds one to it to
                // reach the next.
                m_currentIndex = index;
                return;
            }
        }
    } else if (m_sequenceType == c_nonSequential) {
        // Closed actions have left the to-do list in this mode, so the failure is looked for among
        // the done ones; the first found is kept.
        for (const QSharedPointer<Action> &action : qAsConst(m_doneActions.m_items)) {
            if (action && action->getStatus() == Action::FAILED) {
                m_blockedByFailure = true;
                m_failedAction = action;
                return;
            }
        }
    }
}

// Looks at the done list alone, and an empty list gives true. In practice a FAILED entry is what
// makes it false and keeps a step that may not continue after a failure from ending.
bool DCmdStart::isAllActionsOk() const
{
    for (int index = 0; index < m_doneActions.length(); ++index) {
        const QSharedPointer<Action> &action = m_doneActions.m_items.at(index);
        if (!action) {
            D_LOG(critical) << "DCmdStart::isAllActionsOk: action pointer is null at index" << index;
            continue;
        }
        const Action::Status status = action->getStatus();
        if (status != Action::IN_PROGRESS && status != Action::DONE && status != Action::SKIP)
            return false;
    }
    return true;
}

void DCmdStart::saveLastAction()
{
    if (!m_lastActionTimer) {
        D_LOG(critical) << "DCmdStart::saveLastAction: m_lastActionTimer is null";
        return;
    }
    if (!m_currentAction)
        return;
    // Remembers the point so that enterActionDone() can still look the action up when
    // m_currentIndex is -1. Ids must fit in a qint16, where -1 stands for none.
    m_lastPointId = static_cast<qint16>(m_currentAction->getParameter(QStringLiteral("pointId")).toInt());
    // Starting a running timer restarts it, so the latest action gets the full second.
    m_lastActionTimer->start();
}

// Undoes a rework that was begun but gave no result: an action whose "lastStatus" is FAILED and
// that is now IN_PROGRESS becomes FAILED again, instead of being counted as to do. An action that
// reached a new result keeps it.
void DCmdStart::restoreLastStatus()
{
    if (m_currentAction && isToDo(m_currentAction->getStatus()))
        m_currentAction->setStatus(static_cast<Action::Status>(m_currentAction->getParameter(c_lastStatus).toInt()));
}

bool DCmdStart::selectActionByLastPoint()
{
    if (m_sequenceType != c_nonSequential || m_lastPointId < 1)
        return false;
    const uint pointId = static_cast<uint>(m_lastPointId);
    // A rework takes its action from the done list. m_currentIndex refers to m_todoActions, hence
    // -1 here.
    if (m_reworkMode) {
        m_currentAction = actionAt(m_doneActions, getIndexFromDeletedPointId(pointId) - 1);
        m_currentIndex = -1;
        return true;
    }
    // The lookup is 1-based: a point found in first place gives 1 and index 0, an unknown one
    // gives 0 and index -1, for which actionAt() returns null.
    m_currentIndex = getIndexFromPointId(pointId) - 1;
    if (const QSharedPointer<Action> action = actionAt(m_todoActions, m_currentIndex)) {
        m_currentAction = action;
        return true;
    }
    m_currentIndex = -1;
    return false;
}

void DCmdStart::enterGetNextAction()
{
    if (m_todoCount == 0) {
        D_LOG(critical) << "ERROR: step doesn't contain actions";
        m_stateMachine->submitEvent(QStringLiteral("TrNoActionAvailable"));
        return;
    }
    // Taken as unsigned, -1 also names no action.
    const bool noAction = static_cast<uint>(m_currentIndex) >= static_cast<uint>(m_todoCount);
    // An open listen order or poll means this is not the first pass: nothing has to be opened, and
    // the index alone decides.
    if (m_toolListenId != 0 || m_positioningPollId != 0) {
        m_stateMachine->submitEvent(noAction ? QStringLiteral("TrNoActionAvailable")
                                             : QStringLiteral("TrActionAvailable"));
        return;
    }
    startListeners();
    // A continued step whose actions are all finished ends here rather than
    // waiting in PsRunAction with nothing to run. In rework mode no index is
    // the operator's choice still to come, which PsRunAction waits for.
    m_stateMachine->submitEvent(noAction && !m_reworkMode ? QStringLiteral("TrNoActionAvailable")
                                                          : QStringLiteral("TrActionAvailable"));
}

void DCmdStart::enterActionDone()
{
    // Readiness belongs to the action just closed. Left set, it would let the next action count as
    // positioned, or as having its bit, before its own point and bit are confirmed.
    if (m_hasPositioning)
        m_positioningReady = false;
    if (m_hasBitSocket)
        m_bitSocketReady = false;

    const bool sequential = m_sequenceType == c_sequential;
    if (m_reworkMode) {
        // Only a rework that brings the blocking action itself to DONE lifts the block; another
        // failure, or the success of a different action, leaves it.
        if (m_failedAction && m_failedAction == m_currentAction && m_failedAction->getStatus() == Action::DONE) {
            m_blockedByFailure = false;
            m_failedAction.clear();
        }
        if (!sequential) {
            // The point state is asked again after the timer's delay, so the guidance tool can
            // choose the next action to rework. A sequential rework submits nothing here and waits
            // for the operator's choice.
            m_pointStatePollPending = true;
            if (m_pointStateTimer)
                m_pointStateTimer->start();
            m_stateMachine->submitEvent(QStringLiteral("TrWaitForAction"));
        }
    } else if (sequential) {
        // Moves on by one without a search; enterGetNextAction() recognises the end. With three
        // actions, index 2 becomes 3 and no action is available.
        ++m_currentIndex;
        m_stateMachine->submitEvent(QStringLiteral("TrGetNextAction"));
    } else {
        // The index may be gone already, for instance when stopCurrentAction() has moved the
        // action. The saved point then gives one more chance to find an action still in the to-do
        // list.
        if (m_currentIndex == -1 && m_lastPointId >= 0)
            selectActionByLastPoint();
        if (actionAt(m_todoActions, m_currentIndex)) {
            // Taking the action off the to-do list is what lets enterWaitingForAction() see an
            // empty list after the last one. Index, point and pointer are reset together so that
            // none of them still names the closed action.
            moveAction(m_todoActions, m_currentIndex, m_doneActions);
            m_currentIndex = -1;
            m_lastPointId = -1;
            m_currentAction.clear();
        }
        m_stateMachine->submitEvent(QStringLiteral("TrWaitForAction"));
    }
    // From here on, a late answer to "stopTightening" is ignored by onStopReply(), so it cannot
    // close the next action.
    m_stoppingAction = false;
}

void DCmdStart::enterWaitingForAction()
{
    startListeners();
    // Tested before the end of the step: when the last action has failed, the to-do list is empty
    // too, and the step must block rather than finish.
    if (m_blockedByFailure) {
        m_stateMachine->submitEvent(QStringLiteral("TrFailureBlocked"));
        return;
    }
    // Rework mode keeps the step open with an empty list, because done actions can still be
    // chosen. If m_continueOnNok is false, one FAILED action among the done ones also keeps it
    // waiting, while a skipped one does not.
    if (m_todoActions.length() == 0 && !m_reworkMode && m_todoCount != 0 && (m_continueOnNok || isAllActionsOk()))
        m_stateMachine->submitEvent(QStringLiteral("TrNoActionAvailable"));
    // Otherwise the positioning tool's reports choose the next action.
}

void DCmdStart::completeStep()
{
    // A skip, a rework command or a late stop reply may come after the end:
    // the step reports once, and nothing may free the tool for an action
    // after the runner has been told the step is over.
    if (m_stepCompleted)
        return;
    // Set before anything else happens, because isWorkOver() reads it and addInstruction() then
    // refuses "startTightening".
    m_stepCompleted = true;
    m_stateMachine->stop();
    closeListeners();

    ActionCounters counters;
    counters.add(m_todoActions, true);
    // An unfinished action in the done list is one being reworked; it is not reported as left to
    // do.
    counters.add(m_doneActions, false);
    const bool doneOk = m_stepValid && counters.fail == 0 && counters.todo == 0 && !m_skipRequested;

    if (m_skipRequested) {
        QVariantList skipped;
        for (const QSharedPointer<Action> &action : qAsConst(m_todoActions.m_items)) {
            if (!action || isFinished(action->getStatus()))
                continue;
            action->setStatus(Action::SKIP);
            skipped.append(action->id());
        }
        if (!skipped.isEmpty())
            sendEvent(QStringLiteral("stepSkipAllActions"),
                      QVariantMap { { c_stepId, m_stepId },
                                    { QStringLiteral("actions"), skipped },
                                    { QStringLiteral("abstract"), c_actionSkipped } });
    }

    // The counters are those before the skip: a skipped step reports what was left to do.
    sendEvent(QStringLiteral("stepFinished"), QVariantMap { { c_stepId, m_stepId },
                                                           { QStringLiteral("doneOk"), doneOk },
                                                           { QStringLiteral("guiCounterDone"), counters.done },
                                                           { QStringLiteral("guiCounterFail"), counters.fail },
                                                           { QStringLiteral("guiCounterTodo"), counters.todo },
                                                           { QStringLiteral("updateCounterDetails"), true } });
}

void DCmdStart::requestStepSkip()
{
    // Must be set before stopCurrentAction(), which reads it, as onStopReply() does later, to
    // choose between ending the step and going on to the next action.
    m_skipRequested = true;
    if (m_sequenceType == c_sequential) {
        // With an action running, the end waits for the tool's answer, so that "actionFinished"
        // goes out before "stepFinished".
        if (m_currentAction)
            stopCurrentAction();
        else
            completeStep();
    } else if (m_sequenceType == c_nonSequential) {
        // Ends at once without waiting for the tool; completeStep() marks the remaining to-do
        // actions as skipped.
        completeStep();
    }
}

void DCmdStart::stopCurrentAction()
{
    if (!m_currentAction)
        return;
    if (m_failedAction == m_currentAction) {
        // Skipping the failed action is the operator's way past it: the run
        // goes on, and a block left set would keep the guided tool locked
        // for every action after it.
        m_blockedByFailure = false;
        m_failedAction.clear();
    }
    if (m_stoppingAction && m_currentAction->getStatus() == Action::SKIP) {
        // Skipped already, and the tool's lock answer is on its way: that
        // answer reports the action and moves on (or ends a skipped step).
        // Moving on now would drop that report, and the action would never
        // be told finished.
        return;
    }
    if (m_currentAction->getStatus() == Action::IN_PROGRESS) {
        // Status and flag are set before the instruction goes out: onStopReply() drops the answer
        // unless the flag is set, and recognises the skip by the status.
        m_currentAction->setStatus(Action::SKIP);
        m_stoppingAction = true;
        addInstruction(c_tool, QStringLiteral("stopTightening"), QVariantMap(), c_toolTimeoutMs,
                       DReplyCallback(this, &DCmdStart::onStopReply));
    } else if (!m_skipRequested) {
        // The action is not running, so there is no tool answer to wait for, and it is closed with
        // the status it has.
        m_stateMachine->submitEvent(QStringLiteral("TrActionFinished"));
    } else {
        completeStep();
    }
    if (m_sequenceType == c_nonSequential && !m_reworkMode && actionAt(m_todoActions, m_currentIndex)) {
        // The action changes list before the tool has answered. m_currentAction still points to
        // it, which is how onStopReply() can report it. A rework leaves the lists as they are.
        moveAction(m_todoActions, m_currentIndex, m_doneActions);
        m_currentIndex = -1;
    }
}

bool DCmdStart::onStopReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!m_stoppingAction)
        return true;

    // An answer without lock data, such as a failed instruction may give, skips the display update
    // but still closes the action below; otherwise the run would hang on it.
    const QVariant lockStatus = reply.value(QStringLiteral("lockStatus"));
    if (!lockStatus.isValid()) {
        D_LOG(critical) << "ERROR: reply data does not contain locking data";
    } else {
        m_lockStatus = lockStatus.toString();
        refreshLockDisplay();
        QVariantMap toolsData { { QStringLiteral("tool.lockStatus.target"), m_lockLabel },
                                { QStringLiteral("tool.lockStatus.proximity"), m_lockProximity } };
        if (m_sequenceType == c_nonSequential && m_hasPositioning) {
            // The closed action's point no longer names what the tool is to do.
            toolsData.insert(QStringLiteral("positioning.targetId.current"), QStringLiteral("-"));
            toolsData.insert(QStringLiteral("positioning.targetId.target"), QStringLiteral("-"));
            toolsData.insert(QStringLiteral("positioning.targetId.proximity"), QStringLiteral("out"));
            toolsData.insert(QStringLiteral("tool.retries.visible"), false);
            toolsData.insert(QStringLiteral("tool.retries.target"), 0);
        }
        QVariantMap returns = reply;
        // The step's own keys are inserted after copying the reply, so they replace any of the
        // same name in it.
        returns.insert(c_stepId, m_stepId);
        returns.insert(c_actionId, currentActionId());
        returns.insert(c_toolsData, toolsData);
        sendEvent(QStringLiteral("actionChanged"), returns);
    }

    if (m_currentAction) {
        const Action::Status status = m_currentAction->getStatus();
        if (m_reworkMode && m_sequenceType == c_sequential) {
            // A sequential rework waits in PsRunAction for the operator's next choice.
            if (m_hasPositioning && status == Action::FAILED) {
                m_pointStatePollPending = true;
                if (m_pointStateTimer)
                    m_pointStateTimer->start();
            }
            return true;
        }
        // The two modes block differently. Sequential mode submits no event and stays where it is.
        // Non-sequential mode goes on, and enterWaitingForAction() then turns the flag into
        // TrFailureBlocked.
        if (status == Action::FAILED && !m_continueOnNok) {
            m_blockedByFailure = true;
            m_failedAction = m_currentAction;
            if (m_sequenceType == c_sequential)
                return true;
        }
        if (status == Action::SKIP) {
            // A skipped action has no tightening result, hence the empty map. It is reported
            // before completeStep(), so that the step's end comes last.
            reportActionResult(QVariantMap());
            if (m_skipRequested) {
                completeStep();
                return true;
            }
            m_stoppingAction = false;
        }
    }
    // The chart may already be waiting for the next action when the answer arrives, and closing
    // the previous one from there takes a different event.
    m_stateMachine->submitEvent(m_stateMachine->isActive(QStringLiteral("PsWaitingForAction"))
                                    ? QStringLiteral("TrFinishLastAction")
                                    : QStringLiteral("TrActionFinished"));
    return true;
}

void DCmdStart::onSkipStep(const QUuid &sender, const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(sender)
    Q_UNUSED(command)
    if (parameters.value(c_stepId).toString() == m_stepId)
        requestStepSkip();
}

void DCmdStart::onSkipAction(const QUuid &sender, const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(sender)
    Q_UNUSED(command)
    if (parameters.value(c_stepId).toString() != m_stepId)
        return;
    // An id other than the current action's, or no current action at all, is taken in
    // non-sequential mode as a skip of the whole step; sequential mode ignores it.
    if (m_currentAction && m_currentAction->id() == parameters.value(c_actionId).toString())
        stopCurrentAction();
    else if (m_sequenceType == c_nonSequential)
        requestStepSkip();
}

// Handles two requests that may come in one command: "reworkMode" switches the mode, then
// "actionIndex" chooses a finished action to run again. The switch comes first because a choice is
// accepted in rework mode only.
void DCmdStart::onRework(const QUuid &sender, const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(sender)
    Q_UNUSED(command)
    const bool sequential = m_sequenceType == c_sequential;
    const bool nonSequential = m_sequenceType == c_nonSequential;

    if (parameters.contains(QStringLiteral("reworkMode"))) {
        // A stop answer or delayed point query belonging to the former mode must not act in the
        // new one, so both are cancelled before the switch takes effect.
        m_stoppingAction = false;
        m_reworkMode = parameters.value(QStringLiteral("reworkMode")).toBool();
        m_pointStatePollPending = false;
        if (m_pointStateTimer && m_pointStateTimer->isActive())
            m_pointStateTimer->stop();

        bool completed = false;
        if (!m_reworkMode) {
            // Must come before restoreLastStatus(), which replaces the IN_PROGRESS status this
            // test depends on.
            if (m_currentAction && m_currentAction->getStatus() == Action::IN_PROGRESS)
                sendEvent(QStringLiteral("actionLeaved"), QVariantMap { { c_stepId, m_stepId },
                                                                       { c_actionId, currentActionId() } });
            setToolLock(false);
            const bool finishStep = parameters.value(QStringLiteral("finishStep"), false).toBool();
            if (sequential) {
                restoreLastStatus();
                // Searched after the restore, so that an abandoned rework counts with its former
                // result and is not taken as the next action to do.
                const int next = getNextTodoActionIndex();
                if (next < m_todoCount && !finishStep) {
                    // Leaving rework on an action that is still failed does not load the next one
                    // when failures must block the step.
                    const bool blocked = m_currentAction && m_currentAction->getStatus() == Action::FAILED
                        && !m_continueOnNok;
                    if (!blocked) {
                        m_currentIndex = next;
                        m_stateMachine->submitEvent(QStringLiteral("TrLoadAction"));
                    }
                }
                // "finishStep" ends the step even with actions left; completeStep() counts them as
                // to do, so the step ends not OK.
                if (next >= m_todoCount || finishStep) {
                    completeStep();
                    completed = true;
                }
            } else if (nonSequential) {
                restoreLastStatus();
                // An action that failed during the rework blocks the step again once the mode is
                // left, unless it has since been done.
                if (!m_failedAction || m_failedAction->getStatus() == Action::DONE)
                    m_failedAction.clear();
                else
                    m_blockedByFailure = true;
                if (m_todoActions.length() == 0 || finishStep) {
                    completeStep();
                    completed = true;
                }
            }
        } else {
            if (m_retryMode) {
                // m_reworkMode is set already: the display goes back to the program and hides the retries.
                sendEvent(QStringLiteral("actionChanged"),
                          QVariantMap { { c_stepId, m_stepId },
                                        { c_actionId, currentActionId() },
                                        { c_toolsData,
                                          QVariantMap { { QStringLiteral("tool.prog.target"), programInUse() },
                                                        { QStringLiteral("tool.retries.target"), m_retriesLeft },
                                                        { QStringLiteral("tool.retries.visible"),
                                                          retriesShown() } } } });
                setToolLock(m_bitSocketReady && m_positioningReady);
            }
            m_retryMode = false;
            // Kept on the action itself, because m_currentAction is cleared just below;
            // restoreLastStatus() reads it if the action is current again.
            if (m_currentAction)
                m_currentAction->setParameter(c_lastStatus, static_cast<int>(m_currentAction->getStatus()));
            // No action is chosen from here on, so the tool stays locked until the operator or the
            // positioning tool names one.
            setToolLock(false);
            m_currentIndex = -1;
            m_currentAction.clear();
            // Choosing an action to rework is the way out of a block, so the block is lifted along
            // with the chart's PsBlockedByFailure state.
            m_blockedByFailure = false;
            m_failedAction.clear();
            if (m_stateMachine->isActive(QStringLiteral("PsBlockedByFailure")))
                m_stateMachine->submitEvent(QStringLiteral("TrReworkStarted"));
        }
        // A finished step asks nothing more of its guidance tools: an answer
        // could only start an action after "stepFinished".
        if (nonSequential && !completed) {
            requestPointState();
            requestAlarmStatus();
        }
    }

    // In non-sequential mode the positioning tool's point chooses the action.
    if (nonSequential && m_hasPositioning)
        return;
    const QVariant actionIndex = parameters.value(QStringLiteral("actionIndex"));
    // A missing or negative index means that no action was chosen: the command was just a change
    // of mode.
    if (!actionIndex.isValid() || actionIndex.toInt() < 0 || !m_reworkMode)
        return;
    const int index = actionIndex.toInt();
    const bool fromTodo = index < m_todoActions.length();
    const QSharedPointer<Action> action = fromTodo ? actionAt(m_todoActions, index) : actionAt(m_doneActions, index);
    // An action still to do is refused: it is reached by the normal run, not by a rework.
    if (!action || !isFinished(action->getStatus()))
        return;
    // The action chosen before, if it was left unfinished, gets its old status back while
    // m_currentAction still points to it.
    restoreLastStatus();
    m_stoppingAction = false;
    if (fromTodo) {
        m_currentIndex = index;
    } else {
        m_currentIndex = -1;
        m_currentAction = action;
    }
    requestPointState();
    requestAlarmStatus();
    if (sequential) {
        m_stateMachine->submitEvent(QStringLiteral("TrLoadAction"));
    } else {
        m_stateMachine->submitEvent(QStringLiteral("TrWaitForAction"));
        m_stateMachine->submitEvent(QStringLiteral("TrActionAvailable"));
    }
}

} // namespace TighteningStep
