/*
 * Handles the replies that a running step gets about its actions, and keeps the count of those
 * that have ended. A reply handler checks the keys and the step id, turns the action id into a
 * list position through m_actionIndexes, then emits signals, refreshes the tools and may send a
 * command to the results manager; false means the reply was not fully handled. Action status
 * changes arrive separately and sort the action ids into m_actionIdsByStatus, the source of the
 * counters and of the failure state. While an action's end is being handled, counter messages are
 * held back so that they follow its "EndAction".
 */
#include <sequencer/run/d_gui_step.h>

#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/run/run_endpoints.h>

#include <utilities/d_utilities.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <utility>

namespace {

const QString c_keyStepId = QStringLiteral("stepId");
const QString c_keyActionId = QStringLiteral("actionId");
const QString c_keyToolsData = QStringLiteral("toolsData");
const QString c_keyDoneOk = QStringLiteral("doneOk");
const QString c_keyResults = QStringLiteral("results");
const QString c_keyAbstract = QStringLiteral("abstract");
const QString c_keyActions = QStringLiteral("actions");
const QString c_keyStepExecOrder = QStringLiteral("stepExecOrder");

// The action id a reply names when it concerns no action.
const QString c_noAction = QStringLiteral("na");

const QString c_endActionDroppedText =
    QStringLiteral(": null m_stepExecOrder \u2014 the step was not started with a valid database step_exec_order.");

// The legend id is translated here at run time, so the entry gets the language in use when the
// counters are computed; the callers' QT_TRID_NOOP only marks the ids for extraction.
QVariantMap counterEntry(const QString &status, int value, const char *legendId)
{
    return { { QStringLiteral("status"), status },
             { QStringLiteral("value"), value },
             { QStringLiteral("legendary"), qtTrId(legendId) } };
}

} // namespace

// ------------------------------------------------------------ action lookup

int DGuiStep::getActionIndexById(const QString &actionId)
{
    // The map gives the position without a search. An unknown id or a negative position falls
    // through to the rebuild below, which walks the whole list.
    const auto stored = m_actionIndexes.constFind(actionId);
    if (stored != m_actionIndexes.constEnd()) {
        const int position = stored.value();
        if (position >= 0 && position < totalActions()) {
            const QSharedPointer<DGuiAction> &action = m_actions.m_items.at(position);
            if (action && action->getId() != actionId)
                D_LOG(critical) << "WARNING: Bad indexation of action" << actionId;
            return position;
        }
        D_LOG(critical) << "ERROR: Invalid index for action" << actionId;
        // Callers check the range before they reach an action, so a stale
        // position is harmless; only a negative one calls for a rebuild.
        if (position >= 0)
            return position;
    } else {
        // Replies name no action as a matter of course, so this id gets neither a log entry nor a
        // rebuild; handlers that accept it test for it after the -1.
        if (actionId == c_noAction)
            return -1;
        D_LOG(critical) << "Warning: Unindexed action" << actionId;
    }

    int found = -1;
    // The position advances only past a valid action: removing a null entry shifts the next one
    // into its place. From [A, null, B], A gets 0 and B gets 1.
    for (int position = 0; position < m_actions.length();) {
        const QSharedPointer<DGuiAction> action = m_actions.m_items.at(position);
        if (!action) {
            D_LOG(critical) << "ERROR: Invalid pointer for action" << actionId;
            m_actions.removeAt(position);
            continue;
        }
        // The map and the action's own index are written together, so that both agree with the
        // shortened list. If two actions share an id, the last one wins here and in the result.
        m_actionIndexes.insert(action->getId(), position);
        action->setIndex(position);
        if (action->getId() == actionId)
            found = position;
        ++position;
    }
    return found;
}

void DGuiStep::setCurrentActionIndex(int index)
{
    // Setting the same index again is silent: sigCurrentActionChanged goes out from here only for
    // a real change.
    if (index == getCurrentActionIndex())
        return;
    // Valid positions run from 0 to totalActions() - 1. Others clear the current action, and -1 is
    // the regular way to ask for that, so it alone is not logged.
    if (index >= 0 && index < totalActions()) {
        m_currentAction = m_actions.m_items.at(index);
    } else {
        if (index != -1)
            D_LOG(critical) << qPrintable(QStringLiteral("ERROR: Action index out of range : expected [0 - %1[, have %2")
                                              .arg(totalActions())
                                              .arg(index));
        m_currentAction.reset();
    }
    emit sigCurrentActionChanged();
}

// ------------------------------------------------------------ action replies

bool DGuiStep::rcvResActionStarted(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyActionId, c_keyToolsData }) || !checkStepId(returns))
        return false;
    const QString actionId = returns.value(c_keyActionId).toString();
    const int index = getActionIndexById(actionId);
    if (index < 0) {
        D_LOG(critical) << "ERROR: Unknown action ID detected :" << actionId;
        return false;
    }

    // The current action is set before the two signals, so that a slot called directly by them
    // already finds the new one.
    setCurrentActionIndex(index);
    emit sigStartAction(index);
    emit sigActionStarted(actionId);
    // A failed tools update is remembered rather than returned at once: the results manager must
    // still learn that the action is to do.
    bool result = updateTools(returns.value(c_keyToolsData));

    // A continued run already recorded the action as to do.
    if (!returns.value(QStringLiteral("continueMode")).toBool()) {
        if (m_messenger) {
            sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("SetActionAsToDo"), returns);
        } else {
            D_LOG(critical) << "ERROR: Messenger not available";
            result = false;
        }
    }
    return result;
}

bool DGuiStep::rcvResActionReady(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyActionId, c_keyToolsData }) || !checkStepId(returns))
        return false;
    const QString actionId = returns.value(c_keyActionId).toString();
    const int index = getActionIndexById(actionId);
    if (index >= 0) {
        setCurrentActionIndex(index);
        emit sigResumeAction(index);
        return updateTools(returns.value(c_keyToolsData));
    }
    // No action is ready, which is a valid reply: the step leaves its action and the tools are
    // still refreshed. Other unknown ids are refused below.
    if (actionId == c_noAction) {
        // A marked unavailable point stays the action the operator looks at.
        if (m_unavailablePointIndex < 0)
            setCurrentActionIndex(-1);
        emit sigLeaveAction();
        return updateTools(returns.value(c_keyToolsData));
    }
    D_LOG(critical) << "ERROR: Unknown action ID detected :" << actionId;
    return false;
}

bool DGuiStep::rcvResActionChanged(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyActionId, c_keyToolsData }) || !checkStepId(returns))
        return false;
    const QString actionId = returns.value(c_keyActionId).toString();
    const bool unavailablePoint = returns.value(QStringLiteral("unavailablePoint")).toBool();
    const int index = getActionIndexById(actionId);
    if (index >= 0) {
        // An unavailable point becomes the current action and is left at once; the mark is what
        // later keeps rcvResActionReady from clearing it. A normal change removes the mark and
        // does not touch the current action.
        if (unavailablePoint) {
            setCurrentActionIndex(index);
            emit sigLeaveAction();
            setUnavailablePointIndex(index);
        } else {
            setUnavailablePointIndex(-1);
        }
        // What the operator must know of the action while it runs shows on its line.
        const QString info = returns.value(QStringLiteral("info")).toString();
        if (!info.isEmpty())
            emit sigUpdateActionInfo(index, info);
        return updateTools(returns.value(c_keyToolsData));
    }
    if (actionId == c_noAction) {
        // Unlike in rcvResActionReady, the mark goes too, so no action stays current after this
        // reply.
        setUnavailablePointIndex(-1);
        setCurrentActionIndex(-1);
        emit sigLeaveAction();
        return updateTools(returns.value(c_keyToolsData));
    }
    D_LOG(critical) << "ERROR: Unknown action ID detected :" << actionId;
    return false;
}

bool DGuiStep::rcvResActionLeaved(const QVariantMap &returns)
{
    if (!returns.contains(c_keyStepId) || !returns.contains(c_keyActionId))
        return false;
    if (!checkStepId(returns))
        return false;
    const int index = getActionIndexById(returns.value(c_keyActionId).toString());
    // An id that resolves to no action is not an error here: there is nothing to leave, and the
    // reply still counts as handled.
    if (index >= 0)
        emit sigForceLeaveAction(index);
    return true;
}

bool DGuiStep::rcvResActionFinished(const QVariantMap &returns)
{
    // The skip record belongs to this reply whatever becomes of it; taking
    // it first keeps a record written meanwhile for the next reply.
    const QVariantMap pendingSkip = m_pendingSkipData;
    m_pendingSkipData.clear();
    // The counters that the action's end changes go out after its
    // "EndAction", whichever way this reply ends.
    m_holdingCounters = true;
    // The guard runs on each return below, the refusals included. Without it an early return would
    // leave m_holdingCounters set, and later counters would be stored instead of sent.
    const auto release = qScopeGuard([this] { releaseHeldCounters(); });

    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyActionId, c_keyDoneOk, c_keyResults })
        || !checkStepId(returns))
        return false;
    const QString actionId = returns.value(c_keyActionId).toString();
    const int index = getActionIndexById(actionId);
    if (index < 0) {
        D_LOG(critical) << "ERROR: Unknown action ID detected :" << actionId;
        return false;
    }

    const QString abstract = returns.value(c_keyAbstract).toString();
    // A retry is not an end: the action gets no stop signal and sigActionFinished is not emitted.
    if (returns.value(QStringLiteral("actionRetry")).toBool()) {
        // The plug-in tries the action again: only its information line changes.
        emit sigUpdateActionInfo(index, abstract);
    } else {
        emit sigStopAction(index, returns.value(c_keyDoneOk).toBool(),
                           returns.value(QStringLiteral("forceStatus")).toBool(), abstract);
        emit sigActionFailed();
        emit sigCurrentActionChanged();
        emit sigActionFinished(actionId, returns.value(c_keyResults).toMap());
    }

    // When sltSkipStepAction finds an action to skip, it sends the "EndAction" itself, so sending
    // one here would report the same end twice.
    if (returns.value(QStringLiteral("actionSkipped")).toBool())
        return true;
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return false;
    }

    QVariantMap endAction;
    if (!pendingSkip.isEmpty()) {
        endAction = pendingSkip;
        // The reply's values replace those of the skip record under the same key. A skip noted
        // while there was no action has an empty actionId, which the real id overwrites; the
        // operator's comment stays unless the reply brings its own.
        for (auto it = returns.cbegin(); it != returns.cend(); ++it)
            endAction.insert(it.key(), it.value());
    } else {
        endAction = mergeSequencerComment(returns);
    }

    if (sequencerFunctionMode() == Sequencer::C_functionModeSequenceRework) {
        // Zero stands for an order that was not set. A rework end without it is dropped and the
        // reply reported as failed.
        if (m_stepExecOrder == 0) {
            D_LOG(critical) << "ERROR: rework END_ACTION dropped for actionId =" << actionId << ", stepId =" << getId()
                            << qPrintable(c_endActionDroppedText);
            return false;
        }
        endAction.insert(c_keyStepExecOrder, m_stepExecOrder);
    }

    // This is read after the stop signal, so a success that a directly connected slot has applied
    // is already in the number.
    endAction.insert(QStringLiteral("actionsDone"), getActionsDone());
    endAction.insert(QStringLiteral("totalActions"), totalActions());
    const QSharedPointer<Sequencer> runSequencer = sequencer();
    // The range is tested again because getActionIndexById can return a stale position beyond the
    // end of the list.
    if (runSequencer && runSequencer->m_mqttEnabled && index < totalActions() && m_actions.m_items.at(index))
        endAction.insert(QStringLiteral("actionData"), m_actions.m_items.at(index)->getProperties());

    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction"), endAction);
    return true;
}

bool DGuiStep::rcvResStepSkipAllActions(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyActions }) || !checkStepId(returns))
        return false;
    const QStringList actionIds = returns.value(c_keyActions).toStringList();
    const QString abstract = returns.value(c_keyAbstract).toString();

    for (const QString &actionId : actionIds) {
        const int index = getActionIndexById(actionId);
        if (index < 0 || index >= totalActions())
            continue;
        const QSharedPointer<DGuiAction> action = m_actions.m_items.at(index);
        if (!action)
            continue;
        // A running or paused action is ended through the stop signal. One that already ended
        // keeps its result, and one that has not run is set to failed directly, with its text
        // stored before the status change.
        switch (action->getStatus()) {
        case CeGsRunning:
        case CeGsPaused:
            emit sigStopAction(index, false, false, abstract);
            break;
        case CeGsSuccess:
        case CeGsFailure:
            break;
        default:
            if (!abstract.isEmpty())
                action->setPropertyValue(QStringLiteral("info"), abstract);
            action->setStatus(CeGsFailure);
            break;
        }
    }
    emit sigCurrentActionChanged();

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer";
        return false;
    }

    QVariantMap skipAll = { { c_keyStepId, getId() },
                            { c_keyActions, returns.value(c_keyActions) },
                            { c_keyAbstract, abstract } };
    if (sequencerFunctionMode() == Sequencer::C_functionModeSequenceRework) {
        if (m_stepExecOrder == 0) {
            D_LOG(critical) << "ERROR: rework bulk skipped-actions dropped for stepId =" << getId()
                            << qPrintable(c_endActionDroppedText);
            return true;
        }
        skipAll.insert(c_keyStepExecOrder, m_stepExecOrder);
    }
    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("SkipAllActions"), skipAll);
    return true;
}

// ------------------------------------------------------------ finished actions and counters

void DGuiStep::updateActionStatus(DGuiAction *action, DAbstractGui::EnGuiStatus newStatus)
{
    if (!action)
        return;
    const QString actionId = action->getId();
    const bool final = newStatus == CeGsSuccess || newStatus == CeGsFailure;
    const bool ended = m_actionIdsByStatus.value(CeGsSuccess).contains(actionId)
        || m_actionIdsByStatus.value(CeGsFailure).contains(actionId);
    if (ended) {
        // An ended action running again (retry, rework) keeps its count
        // until it ends anew.
        if (!final)
            return;
        action->setPropertyValue(QStringLiteral("previousStatus"), int(newStatus));
    }

    // An id is in at most one of the two lists, and once in it. If a failed action is retried and
    // succeeds, its id moves over: 3 done and 1 failed become 4 done and 0 failed.
    for (const int key : { int(CeGsSuccess), int(CeGsFailure) }) {
        QStringList &ids = m_actionIdsByStatus[key];
        if (key != newStatus)
            ids.removeAll(actionId);
        else if (!ids.contains(actionId))
            ids.append(actionId);
    }
}

void DGuiStep::sltActionStatusChanged(DAbstractGui::EnGuiStatus newStatus)
{
    // If the sender is not a DGuiAction, the cast gives null and updateActionStatus ignores the
    // call.
    updateActionStatus(qobject_cast<DGuiAction *>(sender()), newStatus);
}

int DGuiStep::getActionsDone() const
{
    return m_actionIdsByStatus.value(CeGsSuccess).size();
}

bool DGuiStep::failureOccurred() const
{
    // This can turn false again: a failed action that later succeeds leaves the failure list.
    return !m_actionIdsByStatus.value(CeGsFailure).isEmpty();
}

void DGuiStep::sltCountersChanged()
{
    if (getStatus() <= CeGsWaiting)
        return;
    if (!getProperty(QStringLiteral("showCounter"), false))
        return;

    const int done = getActionsDone();
    const int failed = m_actionIdsByStatus.value(CeGsFailure).size();
    // What is to do is the remainder: with 10 actions, 6 done and 1 failed, it shows 3. This holds
    // only while the lists contain ids of the step's present actions, which is why
    // rebuildActionList purges the dropped ones.
    m_counterDetails
        = { counterEntry(QStringLiteral("ToDo"), totalActions() - done - failed, QT_TRID_NOOP("DGuiStep_Status_ToDo")),
              counterEntry(QStringLiteral("Done"), done, QT_TRID_NOOP("DGuiStep_Status_Done")),
              counterEntry(QStringLiteral("Fail"), failed, QT_TRID_NOOP("DGuiStep_Status_Fail")) };

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
    } else if (sequencerFunctionMode() == DAbstractGui::C_functionModeNormal) {
        // Amends and reworks must not overwrite the counters saved with the run.
        const QByteArray counters =
            QJsonDocument(QJsonArray::fromVariantList(m_counterDetails)).toJson(QJsonDocument::Compact);
        sendCounters({ { QStringLiteral("name"), QStringLiteral("counterDetails") },
                       { QStringLiteral("value"), QString::fromUtf8(counters) } });
    }
    emit sigCountersChanged();
}

void DGuiStep::sendCounters(const QVariantMap &data)
{
    if (m_holdingCounters) {
        // Only the newest message is kept. Nothing is lost by that, since each one carries the
        // complete set of counters.
        m_heldCounters = data;
        return;
    }
    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdateSequenceData"), data);
}

void DGuiStep::releaseHeldCounters()
{
    // The flag must fall before sendCounters is called, or the message would just be stored again.
    // Emptying the store at the same time keeps old counters from going out after a later action.
    m_holdingCounters = false;
    const QVariantMap held = std::exchange(m_heldCounters, {});
    if (!held.isEmpty())
        sendCounters(held);
}
