#include <sequencer/run/d_gui_step.h>

#include <sequencer/media/d_media_data.h>
#include <sequencer/run/run_endpoints.h>
#include "model/sequence_names.h"

#include <access_management/access_control_manager.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <utilities/d_utilities.h>

#include <QTimer>
#include <QUrl>

namespace {

const QString c_keyStepId = QStringLiteral("stepId");
const QString c_keyDoneOk = QStringLiteral("doneOk");
const QString c_keyEventType = QStringLiteral("eventType");
const QString c_keyReturns = QStringLiteral("returns");
const QString c_keyCommandStopped = QStringLiteral("commandStopped");
const QString c_keyActionsNumber = QStringLiteral("actionsNumber");
const QString c_keyErrorOccurred = QStringLiteral("errorOccurred");
const QString c_keyExternalParameters = QStringLiteral("externalDataActionsParameters");
const QString c_keyActions = QStringLiteral("actions");
const QString c_keyDetailsImage = QStringLiteral("detailsImageFilename");
const QString c_keyToolsData = QStringLiteral("toolsData");
const QString c_keyStepExecOrder = QStringLiteral("stepExecOrder");

const QString c_typeExternalTightening = QStringLiteral("externalTightening");

// Where a station keeps the detail pictures of external tightening actions.
const QString c_detailsImageFolderUrl = QStringLiteral("file:///media/internal_storage/media/disjoncteurs/");

// A failed step stays on screen this long before the walk moves on.
constexpr int c_failedStepEndDelayMs = 1500;

/*!
 * Merges the external parameters of one action into it. The details
 * picture is named by outside data: a folder part would let it point at
 * any file of the station, so only a plain file name becomes the picture.
 */
void applyExternalParameters(DGuiAction *action, QVariantMap parameters)
{
    const bool hasDetailsImage = parameters.contains(c_keyDetailsImage);
    const QString fileName = parameters.take(c_keyDetailsImage).toString();
    action->updateProperties(parameters);
    if (!hasDetailsImage)
        return;
    if (!SequenceNames::isPlainFileName(fileName)) {
        D_STATIC_LOG(critical) << "ERROR: Invalid details image file name :" << fileName;
        return;
    }
    action->setPropertyValue(c_keyDetailsImage, QUrl(c_detailsImageFolderUrl + fileName));
}

} // namespace

/*!
 * Keeps the actions that \a labels names, relabelled and with their
 * external parameters, and on an external tightening step also those that
 * already ended; returns the ids of the dropped ones.
 */
QStringList DGuiStep::rebuildActionList(const QVariantMap &labels, const QVariantMap &externalParameters)
{
    const bool keepsEnded = getType() == c_typeExternalTightening;
    QList<QSharedPointer<DGuiAction>> kept;
    QMap<QString, int> indexes;
    QStringList removedIds;

    const QList<QSharedPointer<DGuiAction>> current = m_actions.m_items;
    for (int i = 0; i < current.size(); ++i) {
        const QSharedPointer<DGuiAction> &action = current.at(i);
        if (!action) {
            D_LOG(critical) << "DGuiStep::cmdRcvSeqParameters: action is null at index" << i;
            continue;
        }
        const QString actionId = action->getId();
        if (labels.contains(actionId)) {
            action->setPropertyValue(QStringLiteral("label"), labels.value(actionId).toString());
            if (externalParameters.contains(actionId))
                applyExternalParameters(action.data(), externalParameters.value(actionId).toMap());
        } else if (!(keepsEnded && action->getStatus() > CeGsStopped)) {
            removedIds.append(actionId);
            continue;
        }
        indexes.insert(actionId, kept.size());
        action->setIndex(kept.size());
        kept.append(action);
    }

    // A dropped action is no longer one of the step's: counted as ended, it
    // would still show in the counters and in "EndStep", and could make
    // the number still to do negative.
    for (QStringList &endedIds : m_actionIdsByStatus) {
        for (const QString &actionId : qAsConst(removedIds))
            endedIds.removeAll(actionId);
    }
    const bool currentDropped = m_currentAction && !kept.contains(m_currentAction);
    if (currentDropped)
        m_currentAction.reset();

    m_actions.setItems(kept);
    m_actionIndexes = indexes;
    emit sigActionsChanged();
    if (currentDropped)
        emit sigCurrentActionChanged();
    return removedIds;
}

bool DGuiStep::rcvStepResults(qulonglong instructionId, const QVariantMap &reply)
{
    // Replies of "stopStep" and of an earlier "startStep" share this callback.
    if (instructionId != m_startInstructionId)
        return true;
    // Resumed before its instance answered the pause, the step initialises
    // that same instance again for the new start, whose order is sent only
    // once the initialisation is acknowledged. Until then this order is the
    // one the pause ended: its end must neither pass for the new start nor
    // release the instance the new start is given to, or the run would be
    // aborted on a step that "could not be started".
    const bool endedOrder = m_startAwaitsInstance && !m_objectId.isNull();
    // A start that is not recurrent is known to run by its first reply.
    if (!endedOrder)
        startStepTaken(instructionId);

    if (m_accessControlManager)
        m_accessControlManager->updateLogoutTimer();

    if (reply.contains(c_keyCommandStopped)) {
        if (!endedOrder)
            releaseInstance();
        return false;
    }

    const QString eventType = reply.value(c_keyEventType).toString();
    const ReplyHandler handler = m_replyCommands.value(eventType, nullptr);
    if (!handler) {
        D_LOG(critical) << "ERROR: Unknown step returns eventType :" << eventType;
        return false;
    }

    const QVariantMap returns = reply.value(c_keyReturns).toMap();
    const bool valid = (this->*handler)(returns);
    if (!valid)
        D_LOG(critical) << "ERROR: Step returns is not valid :" << convVariantMapToString(returns);
    return valid;
}

bool DGuiStep::rcvResStepStarted(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyActionsNumber }) || !checkStepId(returns))
        return false;
    const QString stepId = returns.value(c_keyStepId).toString();

    // A start reported with an error is confirmed here, once: confirming it
    // again below would record the step's beginning twice.
    const bool errorOccurred = returns.value(c_keyErrorOccurred).toBool();
    bool startedWithError = false;
    if (errorOccurred) {
        startedWithError = runCmdStart(stepId, returns);
        if (startedWithError)
            emit sigAbortSequence(returns);
    }
    const auto confirmStart = [&] { return errorOccurred ? startedWithError : runCmdStart(stepId, returns); };

    const QVariantMap externalParameters = returns.value(c_keyExternalParameters).toMap();
    QStringList removedIds;
    if (returns.contains(c_keyActions))
        removedIds = rebuildActionList(returns.value(c_keyActions).toMap(), externalParameters);

    if (getType() == c_typeExternalTightening) {
        const bool started = confirmStart();
        if (started && m_messenger) {
            for (const QString &actionId : qAsConst(removedIds))
                sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("SetActionAsDisabled"),
                            { { QStringLiteral("actionId"), actionId } });
        }
        return started;
    }

    const int actionsNumber = returns.value(c_keyActionsNumber).toInt();
    if (actionsNumber != m_actionIndexes.size()) {
        D_LOG(critical) << "ERROR: Actions number difference detected : expected" << m_actionIndexes.size()
                        << ", have" << actionsNumber;
        return false;
    }
    return confirmStart();
}

bool DGuiStep::rcvResStepReturn(const QVariantMap &returns)
{
    m_lastStepReturn = returns;
    emit sigStepReturn(returns);
    return true;
}

bool DGuiStep::rcvResStepInBackground(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyDoneOk }))
        return false;
    if (!m_messenger) {
        D_LOG(critical) << "DGuiStep::rcvResStepInBackground: m_messenger is null";
        return false;
    }
    const QString stepId = returns.value(c_keyStepId).toString();
    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdatePollingStatus"),
                { { QStringLiteral("name"), QStringLiteral("startPolling") }, { QStringLiteral("value"), stepId } });
    emit sigStepInBackground(stepId, returns);
    return true;
}

bool DGuiStep::rcvResStepEvent(const QVariantMap &returns)
{
    if (!returns.contains(c_keyEventType))
        return false;
    if (returns.value(c_keyEventType).toString() == QLatin1String("abortSequence"))
        emit sigAbortSequence(returns);
    else
        D_LOG(critical) << "ERROR: event type is not handled";
    return true;
}

bool DGuiStep::rcvResStepFinished(const QVariantMap &returns)
{
    if (!hasRequiredKeys(returns, { c_keyStepId, c_keyDoneOk }) || !checkStepId(returns))
        return false;
    const QString stepId = returns.value(c_keyStepId).toString();
    const bool doneOk = returns.value(c_keyDoneOk).toBool();

    if (!prepareStop(getIndex(), doneOk))
        return false;
    sendStopStep();
    setStatus(_CeGsUseNext);

    QVariantMap endData = returns;
    if (isSpecialFunctionMode() && m_stepExecOrder != 0)
        endData.insert(c_keyStepExecOrder, m_stepExecOrder);

    if (doneOk) {
        sendEndStep(stepId, endData);
    } else {
        emit sigActionFailed();
        QTimer::singleShot(c_failedStepEndDelayMs, this, [this, stepId, endData] { sendEndStep(stepId, endData); });
    }
    return true;
}

void DGuiStep::sendEndStep(const QString &stepId, const QVariantMap &data)
{
    if (!isMyStep(stepId))
        return;

    if (m_messenger) {
        const int done = m_actionIdsByStatus.value(CeGsSuccess).size();
        const int failed = m_actionIdsByStatus.value(CeGsFailure).size();
        QVariantMap endStep = data;
        endStep.insert(QStringLiteral("guiCounterDone"), done);
        endStep.insert(QStringLiteral("guiCounterFail"), failed);
        endStep.insert(QStringLiteral("guiCounterTodo"), totalActions() - done - failed);
        sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("EndStep"), endStep);
    } else {
        D_LOG(critical) << "ERROR: Messenger not available";
    }

    QVariantMap report = data;
    report.insert(QStringLiteral("currentStepExecOrder"), m_stepExecOrder);
    emit sigStepFinished(stepId, report);
}

bool DGuiStep::rcvResRunning(const QVariantMap &returns)
{
    if (!returns.contains(c_keyStepId)) {
        D_LOG(critical) << "ERROR: No Step ID defined in data :" << convVariantMapToString(returns);
        return false;
    }
    if (!checkStepId(returns))
        return false;
    if (returns.contains(c_keyToolsData))
        return updateTools(returns.value(c_keyToolsData));
    return true;
}

bool DGuiStep::updateSequenceParameters(const QVariantMap &returns)
{
    const QVariantMap parameters = emit sigUpdateSequenceParameters(returns);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer";
        return true;
    }
    sendCommand(m_objectId, QStringLiteral("UpdateSequenceParameters"), { { QStringLiteral("parameters"), parameters } });
    if (m_mediaData)
        m_mediaData->setStepParameters(parameters);
    for (auto it = returns.cbegin(); it != returns.cend(); ++it)
        sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdateSequenceData"),
                    { { QStringLiteral("name"), it.key() }, { QStringLiteral("value"), it.value() } });
    return true;
}

bool DGuiStep::rcvPlaySound(const QVariantMap &returns)
{
    sendCommand(RunEndpoints::c_applicationId, QStringLiteral("playSound"), returns);
    return true;
}

QVariantMap DGuiStep::getLastStepReturn() const
{
    return m_lastStepReturn;
}
