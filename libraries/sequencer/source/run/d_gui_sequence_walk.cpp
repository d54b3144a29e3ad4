/*
 * Moves a run from node to node and decides when it is over. A step report enters through
 * sltStepFinished(), which picks the next node, updates the navigation information through
 * setCurrentStepIndex(), and then emits sigStartStep, aborts or marks the run as ended. Steps that
 * go on polling are held in m_stepsInBackground, and finishSequence() reports the end once that
 * list is empty or the wait for it has run out. In a normal run m_currentStepExecOrder is an
 * execution number; in a rework it is a zero-based position in m_orderedSteps and must be set
 * before the node changes.
 */
#include <sequencer/run/d_gui_sequence.h>

#include <sequencer/run/d_sequence_node.h>
#include <sequencer/run/run_endpoints.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

namespace {
// Current id that setCurrentNodeId() falls back to when it is given an unknown node.
const QString c_linkOutLiteral = QStringLiteral("link out");
const QString c_sequenceRework = QStringLiteral("SequenceRework");
} // namespace

// Setting the current id again is a no-op, so the navigation information does not shift twice for
// one move. A known node that is not a step gives index -1, which setCurrentStepIndex() handles
// apart.
void DGuiSequence::setCurrentNodeId(const QString &nodeId)
{
    if (nodeId == m_currentStepId)
        return;

    if (m_nodes.contains(nodeId)) {
        m_currentStepId = nodeId;
    } else {
        D_LOG(critical) << "ERROR: Invalid new node Id :" << nodeId;
        m_currentStepId = c_linkOutLiteral;
    }
    setCurrentStepIndex(m_stepIndexById.value(m_currentStepId, -1));
}

// Jumps to the given node, or follows the current node's own link when the id is empty. An unknown
// id is only logged and leaves the current node as it was.
void DGuiSequence::goToNode(const QString &nodeId)
{
    if (!nodeId.isEmpty()) {
        if (m_nodes.contains(nodeId))
            setCurrentNodeId(nodeId);
        else
            D_LOG(critical) << "ERROR: Invalid next node Id :" << nodeId;
        return;
    }

    if (!m_nodes.contains(m_currentStepId)) {
        D_LOG(critical) << "ERROR: Invalid current node Id :" << m_currentStepId;
        return;
    }
    const DSequenceNode *node = m_nodes.value(m_currentStepId);
    if (!node) {
        D_LOG(critical) << "ERROR: Failure to get pointer of node" << m_currentStepId;
        return;
    }
    setCurrentNodeId(node->getNextNodeId());
}

void DGuiSequence::sltStepFinished(QString stepId, QVariantMap reportData)
{
    // The end of a background step never advances the walk: the run has long gone on from that
    // step, so the only question is whether it can now finish.
    if (reportData.value(QStringLiteral("stepPollingFinished"), false).toBool()) {
        checkSequenceEnd(stepId);
        return;
    }
    // Only the current step may move the run on; a late or repeated report from another step is
    // dropped.
    if (stepId != m_currentStepId)
        return;
    if (m_sequenceEnded) {
        // A step stopped with the run, or still running when a rework was
        // finished, may still report its end: no other step may start.
        D_LOG(warning) << "WARNING: end of step" << stepId << "ignored, the run has ended";
        return;
    }

    const bool doneOk = reportData.value(QStringLiteral("doneOk"), false).toBool();
    emit sigStepFinished(stepId, reportData);
    m_lastStepOk = doneOk;
    if (m_messenger.isNull()) {
        D_LOG(critical) << "ERROR: Messenger not available";
    } else {
        sendStatusToInformationServer(
            { { QStringLiteral("lastStepStatus"), doneOk }, { QStringLiteral("sequenceStatus"), int(getStatus()) } });
        sendChronoState(false);
    }

    // The order in the report replaces the stored one, as the next step is numbered from it: a
    // step that reports 4 is followed by order 5.
    if (reportData.contains(QStringLiteral("currentStepExecOrder")))
        m_currentStepExecOrder = reportData.value(QStringLiteral("currentStepExecOrder")).toInt();
    int order = m_currentStepExecOrder;

    const bool rework = sequencerFunctionMode() == c_sequenceRework;
    if (rework) {
        // In a rework the search goes on from the step's place in m_orderedSteps, not from its
        // execution number. With steps to rework at positions 1 and 3, the end of the step at 1
        // makes findNextReworkStep() set order to 3.
        const int position = orderedStepPosition(stepId);
        if (position < 0)
            D_LOG(critical) << "ERROR: Could not find step" << stepId << "in orderedSteps";
        else
            order = position;
        const QString nextId = findNextReworkStep(order);
        if (!nextId.isEmpty()) {
            // Set before goToNode(), which ends in setCurrentStepIndex(), where this position
            // selects the current and next information shown.
            m_currentStepExecOrder = order;
            goToNode(nextId);
        } else {
            m_currentStepId = m_linkOutNodeId;
            setCurrentStepIndex(-1);
        }
    } else if (!m_skipTargetStepId.isEmpty()) {
        // The target is cleared before the jump, so a requested skip is used once and the
        // following step goes on along its normal link.
        const QString target = m_skipTargetStepId;
        m_skipTargetStepId.clear();
        goToNode(target);
    } else {
        goToNode(reportData.value(QStringLiteral("nextStepId")).toString());
    }

    if (m_currentStepId == m_linkOutNodeId) {
        m_sequenceEnded = true;
        // A step that has just gone on in the background is still polling:
        // it must be asked to end, not taken off the list as if it had.
        checkSequenceEnd(m_stepsInBackground.contains(stepId) ? QString() : stepId);
        return;
    }

    // The end node was handled above, so a node without a step index here leaves nothing to start.
    if (!isWalkableNode(m_currentStepId)) {
        abortOnInvalidNode();
        return;
    }

    if (!rework) {
        emit sigStartStep(m_currentStepId, order + 1);
        return;
    }

    // A reworked step runs under the order it was saved with, not under a new one, so that its new
    // results replace the old ones.
    const QSharedPointer<DGuiStep> step = stepById(m_currentStepId);
    const int execOrder = step ? step->getProperty(QStringLiteral("execOrder"), 0) : 0;
    if (execOrder >= 1) {
        emit sigStartStep(m_currentStepId, execOrder);
        return;
    }
    D_LOG(critical) << "ERROR: cannot chain rework on step" << m_currentStepId
                    << ": missing or invalid step_exec_order (" << execOrder
                    << "). Aborting to avoid losing action results.";
    //% "The rework is stopped: the order of the steps of the run is incomplete, and action results could be lost"
    const QVariantMap message { { QStringLiteral("message"), qtTrId("DGuiSequence_rework_missing_exec_order_chain") } };
    // With the run already aborted, the operator is not told a second time and the pause is not
    // repeated.
    if (!m_aborted) {
        emit sigMessageError(message);
        pause();
        m_aborted = true;
    }
}

// Searches strictly after position, so -1 starts at the first step. On success position becomes
// the index found; when nothing is left to rework the id is empty and position is unchanged.
QString DGuiSequence::findNextReworkStep(int &position) const
{
    for (int i = qMax(position + 1, 0); i < m_orderedSteps.length(); ++i) {
        const QSharedPointer<DGuiStep> &step = m_orderedSteps.m_items.at(i);
        if (step.isNull())
            continue;
        if (step->isReworkToDo()) {
            position = i;
            return step->getId();
        }
    }
    return QString();
}

// Called with the id of a step that ended, or with an empty id when the run reached its end while
// that step still polls. An empty id removes nothing from the list, so the call goes on to ask the
// background steps to finish.
void DGuiSequence::checkSequenceEnd(const QString &stepId)
{
    if (m_stepsInBackground.isEmpty() && m_sequenceEnded) {
        finishSequence();
        return;
    }
    // Removing the id is what records the end of a background step; while others remain, or the
    // run is still walking, nothing more happens.
    if (m_stepsInBackground.contains(stepId)) {
        m_stepsInBackground.removeAll(stepId);
        // The last background step has ended after the run reached its end
        // or was stopped: nothing else would finish the run.
        if (m_stepsInBackground.isEmpty() && m_sequenceEnded)
            finishSequence();
        return;
    }
    if (m_currentStepId == m_linkOutNodeId)
        finishBackgroundSteps();
}

void DGuiSequence::finishSequence()
{
    // The end can be reached both by a last report and by the timeout; this flag lets only the
    // first one report it.
    if (m_endReported) {
        D_LOG(warning) << "WARNING: the end of the run was already reported";
        return;
    }
    m_endReported = true;
    m_backgroundStepsTimer.stop();

    if (m_sequenceStopped) {
        // The stop was held back by steps in the background; it is reported as the stop would have been.
        emit sigSequenceFinished(getSerialNumber(), stoppedReport());
        return;
    }

    m_chrono.pauseChrono();
    sendChronoState(false);
    checkFailureOccurred();
    // Taken before sigSequenceFinished, so that a directly connected slot that changes the steps
    // cannot alter the result.
    const bool allDone = areAllStepsDone();
    emit sigSequenceFinished(getSerialNumber(),
        { { QStringLiteral("doneOk"), !m_failureOccurred }, { QStringLiteral("sequenceStopped"), m_sequenceStopped },
            { QStringLiteral("sequenceStartDatabaseState"), m_sequenceStartDatabaseState } });

    // A failure outranks completeness: a run with all steps done but one failure is Failed.
    // Without a failure, a single step left undone keeps the run InProgress.
    ResultsDatabaseStatus::SequenceStatus status = ResultsDatabaseStatus::SequenceStatus::InProgress;
    if (m_failureOccurred)
        status = ResultsDatabaseStatus::SequenceStatus::Failed;
    else if (allDone)
        status = ResultsDatabaseStatus::SequenceStatus::Done;
    emit sigSequenceUpdateStatus(status);

    // Only a Done run is sent as a success; InProgress is sent as CeGsFailure, like Failed.
    const int informationStatus = status == ResultsDatabaseStatus::SequenceStatus::Done ? CeGsSuccess : CeGsFailure;
    sendStatusToInformationServer({ { QStringLiteral("sequenceStatus"), informationStatus } });
}

bool DGuiSequence::areAllStepsDone() const
{
    // Steps of these types are passed over, whatever their status.
    static const QStringList structuralTypes { QStringLiteral("subIn"), QStringLiteral("subOut"),
        QStringLiteral("stopInputPolling") };
    for (int i = 0; i < m_steps.length(); ++i) {
        const QSharedPointer<DGuiStep> &step = m_steps.m_items.at(i);
        if (step.isNull()) {
            D_LOG(critical) << "DGuiSequence::areAllStepsDone: step is null at index" << i;
            return false;
        }
        if (structuralTypes.contains(step->getType()))
            continue;
        const EnGuiStatus status = step->getStatus();
        if (status == CeGsStopped || status == CeGsSuccess || status == CeGsFailure)
            continue;
        // A step without a final status still counts when all its actions are done, for example 3
        // of 3; one with no actions passes as 0 of 0.
        if (step->getActionsDone() >= step->totalActions())
            continue;
        return false;
    }
    return true;
}

void DGuiSequence::sltAddStepInBackground(QString stepId, QVariantMap reportData)
{
    if (stepId.isEmpty()) {
        D_LOG(critical) << "ERROR: stepId or StepOrderId are empty";
        return;
    }
    if (m_stepsInBackground.contains(stepId)) {
        D_LOG(critical) << "ERROR: stepId is already in stepsInBackground map";
        return;
    }
    // Listed before its report is handled: if this step leads straight to the end node,
    // sltStepFinished() must find it here to know that it still polls.
    m_stepsInBackground.append(stepId);
    sltStepFinished(stepId, reportData);
}

void DGuiSequence::sltStopStepInBackground(QString stepId)
{
    if (stepId.isEmpty()) {
        D_LOG(critical) << "ERROR: stepId or StepOrderId are empty";
        return;
    }
    if (!m_stepsInBackground.contains(stepId)) {
        D_LOG(critical) << "ERROR: stepId is not found in stepsInBackground map";
        return;
    }
    // This only asks the step to end. It stays in the list until its report with
    // stepPollingFinished reaches checkSequenceEnd().
    emit sigFinishPollingStep(stepId);
}

void DGuiSequence::finishBackgroundSteps()
{
    // The loop runs on a copy, because a directly connected slot may report the end of a step at
    // once and shorten the member list.
    const QStringList steps = m_stepsInBackground;
    for (const QString &stepId : steps)
        emit sigFinishPollingStep(stepId);
    // Checked after the requests, when some steps may already have ended. A running timer is left
    // alone, so repeated requests do not lengthen the wait.
    if (m_sequenceEnded && !m_stepsInBackground.isEmpty() && !m_backgroundStepsTimer.isActive())
        m_backgroundStepsTimer.start();
}

void DGuiSequence::sltBackgroundStepsTimeout()
{
    // The last step may have ended just before the timeout was delivered; there is then nothing to
    // force.
    if (m_stepsInBackground.isEmpty() || !m_sequenceEnded)
        return;
    D_LOG(critical) << "ERROR: steps still in the background at the end of the run, ended without them :"
                    << m_stepsInBackground;
    // With the list empty, a late report from one of these steps leads to finishSequence() again,
    // where m_endReported stops it.
    m_stepsInBackground.clear();
    finishSequence();
}

// Starts the polling steps named in the saved run again without moving the current node. An id
// that cannot be resolved is logged and skipped, so the others still start.
void DGuiSequence::restartBackgroundSteps()
{
    for (const QString &stepId : qAsConst(m_pollingStepsToRestart)) {
        if (!m_stepIndexById.contains(stepId)) {
            D_LOG(critical) << "ERROR: step id is not found in step ids list" << stepId;
            continue;
        }
        const int index = m_stepIndexById.value(stepId);
        if (index < 0 || index >= m_steps.length()) {
            D_LOG(critical) << "ERROR: step is out of index" << index;
            continue;
        }
        const QSharedPointer<DGuiStep> &step = m_steps.m_items.at(index);
        if (step.isNull()) {
            D_LOG(critical) << "ERROR: step pointer is invalid" << stepId;
            continue;
        }
        // Uses the execution order that restoreSequenceInfo() put back on the polling step, not a
        // new number; 0 stands for a step that has none.
        emit sigStartStep(stepId, step->getProperty(QStringLiteral("execOrder"), 0));
    }
}

bool DGuiSequence::isWalkableNode(const QString &nodeId) const
{
    return m_stepIndexById.contains(nodeId);
}

void DGuiSequence::abortOnInvalidNode()
{
    D_LOG(critical) << "ERROR: the run cannot go on from node" << m_currentStepId;
    //% "The run cannot go on: the next step is not valid"
    sltAbortSequence({ { QStringLiteral("message"), qtTrId("DGuiSequence_invalid_next_node") } });
}

// Returns a null pointer for an unknown id, and also for a node that is not a step, so callers
// must test the result.
QSharedPointer<DGuiStep> DGuiSequence::stepById(const QString &stepId) const
{
    const int index = m_stepIndexById.value(stepId, -1);
    if (index < 0 || index >= m_steps.length())
        return QSharedPointer<DGuiStep>();
    return m_steps.m_items.at(index);
}

// Gives the index in the rework list, or -1. Steps saved with orders 1, 2 and 5 are at positions
// 0, 1 and 2.
int DGuiSequence::orderedStepPosition(const QString &stepId) const
{
    for (int i = 0; i < m_orderedSteps.length(); ++i) {
        const QSharedPointer<DGuiStep> &step = m_orderedSteps.m_items.at(i);
        if (step && step->getId() == stepId)
            return i;
    }
    return -1;
}

// Navigation infos -----------------------------------------------------------

QPointer<DStepInfo> DGuiSequence::makeStepInfo(DGuiStep *step)
{
    return QPointer<DStepInfo>(new DStepInfo(step, this));
}

// Takes the pointer by reference and clears it at once, while the object itself lives until the
// event loop deletes it. A null pointer is accepted.
void DGuiSequence::dropStepInfo(QPointer<DStepInfo> &info)
{
    // QML may still hold the old object for the current frame.
    if (info)
        info->deleteLater();
    info.clear();
}

QPointer<DStepInfo> DGuiSequence::makeNextInfoFromWires()
{
    const DSequenceNode *node = m_nodes.value(m_currentStepId);
    if (!node)
        return QPointer<DStepInfo>();
    // With several wires the next step depends on a result not known yet, so the information is
    // made without a step. One wire that leads to something other than a step gives none.
    const int wires = node->getWiresCount();
    if (wires > 1)
        return QPointer<DStepInfo>(new DStepInfo(this));
    if (wires == 1) {
        const QSharedPointer<DGuiStep> step = stepById(node->getNextNodeId());
        if (step)
            return makeStepInfo(step.data());
    }
    return QPointer<DStepInfo>();
}

// Finds a neighbour by saved order. With orders 2, 4 and 7, largestUpTo with bound 5 gives the
// step of order 4; without it, bound 4 gives the step of order 7, as the bound itself is excluded.
QSharedPointer<DGuiStep> DGuiSequence::savedStepByOrder(bool largestUpTo, int bound) const
{
    QString chosenId;
    int chosenOrder = -1;
    for (auto it = m_savedSteps.constBegin(); it != m_savedSteps.constEnd(); ++it) {
        // A missing order reads as -1, which the upper search rejects through order > 0.
        const int order = it.value().toMap().value(QStringLiteral("stepExecOrder"), -1).toInt();
        // The first of equal orders wins.
        const bool better = largestUpTo ? (order > 0 && order <= bound && order > chosenOrder)
                                        : (order > bound && (chosenId.isEmpty() || order < chosenOrder));
        if (better) {
            chosenId = it.key();
            chosenOrder = order;
        }
    }
    return chosenId.isEmpty() ? QSharedPointer<DGuiStep>() : stepById(chosenId);
}

// Shifts the previous, current and next information when the run moves to another step. A negative
// index means that the current node is not a step.
void DGuiSequence::setCurrentStepIndex(int newIndex)
{
    const int oldIndex = m_currentStepIndex;
    if (oldIndex != -1 && newIndex == oldIndex)
        return;
    // Lets a repeated -1 through only while the next information is still missing.
    if (oldIndex == -1 && newIndex == -1 && m_nextStepInfo)
        return;

    if (newIndex < 0) {
        // Not a step: the index stays on the last step; only a missing next information is filled.
        if (!m_nextStepInfo) {
            const DSequenceNode *node = m_nodes.value(m_currentStepId);
            const QSharedPointer<DGuiStep> next = node ? stepById(node->getNextNodeId()) : QSharedPointer<DGuiStep>();
            if (next)
                m_nextStepInfo = makeStepInfo(next.data());
        }
        emit sigNavigationModelChanged();
        return;
    }

    const bool rework = sequencerFunctionMode() == c_sequenceRework;
    const QSharedPointer<DGuiStep> step
        = newIndex < m_steps.length() ? m_steps.m_items.at(newIndex) : QSharedPointer<DGuiStep>();
    const bool onKnownStep = step && m_nodes.contains(m_currentStepId);

    if (!m_currentStepInfo && !m_nextStepInfo) {
        // First display.
        if (onKnownStep) {
            m_currentStepInfo = makeStepInfo(step.data());
            if (!m_savedSteps.isEmpty()) {
                // After a restore m_currentStepExecOrder is one below the interrupted step: for a
                // step saved with order 5 it is 4, so the step of order 4 is found as the previous
                // one.
                const QSharedPointer<DGuiStep> previous = savedStepByOrder(true, m_currentStepExecOrder);
                if (previous)
                    m_previousStepInfo = makeStepInfo(previous.data());
            }
            if (rework) {
                const QSharedPointer<DGuiStep> next = orderedStepAt(m_currentStepExecOrder + 1);
                if (next && next->isReworkToDo())
                    m_nextStepInfo = makeStepInfo(next.data());
            } else {
                m_nextStepInfo = makeNextInfoFromWires();
            }
        }
    } else {
        // A move: the current information becomes the previous one, the next one the current one.
        dropStepInfo(m_previousStepInfo);
        m_previousStepInfo = m_currentStepInfo;
        m_currentStepInfo.clear();
        if (m_nextStepInfo) {
            // Undecided information names no step. It is dropped here, and the current information
            // is made below from the step actually reached.
            if (m_nextStepInfo->isUndecided())
                dropStepInfo(m_nextStepInfo);
            else
                m_currentStepInfo = m_nextStepInfo;
            m_nextStepInfo.clear();
        }
        if (onKnownStep) {
            if (!m_currentStepInfo)
                m_currentStepInfo = makeStepInfo(step.data());
            if (rework && !m_savedSteps.isEmpty()) {
                const QVariantMap saved = m_savedSteps.value(m_currentStepId).toMap();
                const int bound = saved.contains(QStringLiteral("stepExecOrder"))
                    ? saved.value(QStringLiteral("stepExecOrder")).toInt()
                    : m_currentStepExecOrder + 1;
                const QSharedPointer<DGuiStep> next = savedStepByOrder(false, bound);
                if (next)
                    m_nextStepInfo = makeStepInfo(next.data());
            } else {
                m_nextStepInfo = makeNextInfoFromWires();
            }
        }
        if (rework) {
            // Both follow the rework order; no next information marks the last step to rework.
            dropStepInfo(m_currentStepInfo);
            const QSharedPointer<DGuiStep> current = orderedStepAt(m_currentStepExecOrder);
            if (current)
                m_currentStepInfo = makeStepInfo(current.data());
            dropStepInfo(m_nextStepInfo);
            // A copy, because findNextReworkStep() writes the index it finds into its argument and
            // the member must stay on the current step.
            int position = m_currentStepExecOrder;
            const QString nextId = findNextReworkStep(position);
            if (!nextId.isEmpty())
                m_nextStepInfo = makeStepInfo(m_orderedSteps.m_items.at(position).data());
        }
    }

    // The index and all three pieces of information are in place before the signals go out, so a
    // slot that reads them sees one consistent move.
    m_currentStepIndex = newIndex;
    emit sigCurrentStepChanged();
    emit sigNavigationModelChanged();
}

// Out-of-range positions give a null pointer, so callers may ask for the place after the last
// step.
QSharedPointer<DGuiStep> DGuiSequence::orderedStepAt(int position) const
{
    if (position < 0 || position >= m_orderedSteps.length())
        return QSharedPointer<DGuiStep>();
    return m_orderedSteps.m_items.at(position);
}
