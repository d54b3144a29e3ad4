#include <sequencer/run/d_gui_sequence.h>
#include <utilities/json/json_tools.h>

#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_step.h>
#include <utilities/logging/d_utilities_log.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

const QString c_sequenceDataKey = QStringLiteral("sequenceData");
const QString c_stepsKey = QStringLiteral("steps");
const QString c_actionsKey = QStringLiteral("actions");
const QString c_statusKey = QStringLiteral("status");
const QString c_stepExecOrderKey = QStringLiteral("stepExecOrder");
const QString c_execOrderKey = QStringLiteral("execOrder");
const QString c_isContinueKey = QStringLiteral("isContinue");
const QString c_currentActionIndexKey = QStringLiteral("currentActionIndex");
const QString c_failedStatus = QStringLiteral("FAILED");
const QString c_skipStatus = QStringLiteral("SKIP");

//! The tool values saved with the run: a JSON object in text form; empty when it is none.
QVariantMap savedToolsValues(const QVariantMap &runValues)
{
    const QByteArray text = runValues.value(QStringLiteral("OUTPUT_STATE")).toString().toUtf8();
    return JsonTools::parseDocument(text).object().toVariantMap();
}

//! The log text of a saved state whose run values cannot be used; null when they can.
const char *runValuesFault(const QVariantMap &savedState)
{
    if (!savedState.contains(c_sequenceDataKey))
        return "ERROR: sequence state does not contain sequenceData";
    if (savedState.value(c_sequenceDataKey).toMap().isEmpty())
        return "ERROR: sequenceData is empty";
    return nullptr;
}

/*!
 * The highest result number ("eventCountNo") each tool, by its name, gave
 * a result the run stored: the last results of the saved actions, each an
 * array of the result and the annexes it carries. A tool whose station
 * restarted goes on after it, so that no number repeats within the run.
 */
QVariantMap lastEventCounts(const QVariantMap &savedSteps)
{
    QMap<QString, qulonglong> highest;
    for (const QVariant &step : savedSteps) {
        const QVariantMap actions = step.toMap().value(c_actionsKey).toMap();
        for (const QVariant &action : actions) {
            const QByteArray json = action.toMap().value(QStringLiteral("lastResults")).toString().toUtf8();
            for (const QJsonValue &result : JsonTools::parseDocument(json).array()) {
                const QJsonObject object = result.toObject();
                const QString tool = object.value(QStringLiteral("toolName")).toString();
                const QJsonValue count = object.value(QStringLiteral("eventCountNo"));
                if (tool.isEmpty() || !count.isDouble() || count.toDouble() < 0)
                    continue;
                const auto number = static_cast<qulonglong>(count.toDouble());
                if (!highest.contains(tool) || number > highest.value(tool))
                    highest.insert(tool, number);
            }
        }
    }
    QVariantMap counts;
    for (auto it = highest.cbegin(); it != highest.cend(); ++it)
        counts.insert(it.key(), it.value());
    return counts;
}

const QString c_lastEventCountsKey = QStringLiteral("lastEventCounts");

} // namespace

bool DGuiSequence::failRestore(const char *logText)
{
    D_LOG(critical) << logText;
    emit sigSequenceLoaded(false);
    return false;
}

bool DGuiSequence::takeRunValues(const QVariantMap &savedState)
{
    if (const char *fault = runValuesFault(savedState))
        return failRestore(fault);
    m_sequenceData = savedState.value(c_sequenceDataKey).toMap();
    m_rawInput = m_sequenceData.value(QStringLiteral("JOB_ID_INPUT")).toString();
    return true;
}

bool DGuiSequence::restoreSequenceInfo(const QVariantMap &sequenceInfo)
{
    if (!takeRunValues(sequenceInfo))
        return false;

    const QVariantMap savedSteps = sequenceInfo.value(c_stepsKey).toMap();
    if (savedSteps.isEmpty())
        return failRestore("ERROR: steps list is empty");
    m_savedSteps = savedSteps;

    // start() runs the current step with the next order: the interrupted
    // step runs again under its own.
    m_currentStepExecOrder = sequenceInfo.value(QStringLiteral("currentStepExec")).toInt() - 1;

    const QString currentStepId = sequenceInfo.value(QStringLiteral("currentStepId")).toString();
    if (!currentStepId.isEmpty()) {
        goToNode(currentStepId);
    } else if (!goOnAfterLastExecutedStep(savedSteps)) {
        // A run stopped before its first step, between two steps or after
        // its last one has no step in progress; only a graph that lost the
        // step executed last leaves nowhere to go on from.
        return failRestore("ERROR: current stepId is empty");
    }

    const QString currentActionId = sequenceInfo.value(QStringLiteral("currentActionId")).toString();
    const QVariantMap eventCounts = lastEventCounts(savedSteps);
    for (const QSharedPointer<DGuiStep> &step : m_steps.m_items) {
        if (step && !eventCounts.isEmpty())
            step->setPropertyValue(c_lastEventCountsKey, eventCounts);
        if (!step || !savedSteps.contains(step->getId()))
            continue;
        const QVariantMap savedStep = savedSteps.value(step->getId()).toMap();
        const QString statusText = savedStep.value(c_statusKey).toString();
        if (!statusText.isEmpty()) {
            step->setStatus(guiStatusFromText(statusText));
            if (step->getId() == currentStepId) {
                step->setPropertyValue(c_currentActionIndexKey, currentActionId);
                step->setPropertyValue(c_isContinueKey, true);
            } else if (step->getType() == DAbstractGui::C_typeInputPolling) {
                step->setPropertyValue(c_isContinueKey, true);
                step->setPropertyValue(c_execOrderKey, savedStep.value(c_stepExecOrderKey).toInt());
            }
        }
        restoreStepActions(step.data(), savedStep, false);
    }

    const QString serialNumber = m_sequenceData.value(QStringLiteral("SERIAL_NUMBER")).toString();
    if (serialNumber.isEmpty())
        return failRestore("ERROR: sequence serial number is empty");
    setSerialNumber(serialNumber);

    restoreToolsValues(savedToolsValues(m_sequenceData));

    const QString pollingSteps = m_sequenceData.value(QStringLiteral("POLLING_STATE")).toString();
    if (!pollingSteps.isEmpty())
        m_pollingStepsToRestart = pollingSteps.split(QLatin1Char(';'));

    m_failureOccurred = sequenceInfo.value(QStringLiteral("sequenceStatus")).toString() == c_failedStatus;
    // No saved last step counts as a good one.
    m_lastStepOk = sequenceInfo.value(QStringLiteral("lastStepState")).toString() != c_failedStatus;

    emit sigSequenceLoaded(true);
    emit sigStepsChanged();
    emit sigCurrentStepChanged();

    m_initializedStepsCount = 0;
    m_initTimer.start();

    const int elapsedSeconds = m_sequenceData.value(QStringLiteral("lastChronoState")).toInt();
    if (elapsedSeconds > 0)
        m_chrono.setOffset(elapsedSeconds);

    emit sigSetSeqTools(m_sequenceTools);
    return true;
}

bool DGuiSequence::goOnAfterLastExecutedStep(const QVariantMap &savedSteps)
{
    QString lastStepId;
    int lastOrder = 0;
    for (auto saved = savedSteps.cbegin(); saved != savedSteps.cend(); ++saved) {
        const QVariantMap step = saved.value().toMap();
        const int order = step.value(c_stepExecOrderKey).toInt();
        if (!step.value(c_statusKey).toString().isEmpty() && order > lastOrder) {
            lastOrder = order;
            lastStepId = saved.key();
        }
    }
    if (lastStepId.isEmpty()) {
        D_LOG(debug) << "the run stopped before its first step; it goes on from its start";
        m_currentStepExecOrder = 0;
        setCurrentNodeId(m_linkInNodeId);
        return true;
    }
    if (!m_nodes.contains(lastStepId))
        return false;
    setCurrentNodeId(lastStepId);
    goToNode(QString());
    m_currentStepExecOrder = lastOrder;
    D_LOG(debug) << "the run stopped after its step" << lastStepId << "; it goes on from" << m_currentStepId;
    return true;
}

bool DGuiSequence::restoreReworkInfo(const QVariantMap &sequenceInfo)
{
    if (!takeRunValues(sequenceInfo))
        return false;

    const QString serialNumber = m_sequenceData.value(QStringLiteral("SERIAL_NUMBER")).toString();
    if (serialNumber.isEmpty())
        return failRestore("ERROR: sequence serial number is empty");
    setSerialNumber(serialNumber);

    const QVariantMap savedSteps = sequenceInfo.value(c_stepsKey).toMap();
    if (savedSteps.isEmpty())
        return failRestore("ERROR: steps list is empty");
    m_savedSteps = savedSteps;

    // Keyed by execution order: of two steps saved with one order, the later one stays.
    QMap<QString, QSharedPointer<DGuiStep>> stepsByOrder;
    const QVariantMap eventCounts = lastEventCounts(savedSteps);
    for (const QSharedPointer<DGuiStep> &step : m_steps.m_items) {
        if (step && !eventCounts.isEmpty())
            step->setPropertyValue(c_lastEventCountsKey, eventCounts);
        if (!step || !savedSteps.contains(step->getId()))
            continue;
        const QVariantMap savedStep = savedSteps.value(step->getId()).toMap();
        const int execOrder = savedStep.value(c_stepExecOrderKey).toInt();
        const QString statusText = savedStep.value(c_statusKey).toString();
        if (!statusText.isEmpty()) {
            step->setStatus(guiStatusFromText(statusText));
            stepsByOrder.insert(makeOrderKey(execOrder, 0), step);
        }
        step->setPropertyValue(c_execOrderKey, execOrder);
        restoreStepActions(step.data(), savedStep, true);
    }

    m_orderedSteps.clear();
    // QMap keeps its keys in ascending text order, the order of execution.
    m_orderedSteps.setItems(stepsByOrder.values());

    for (const QSharedPointer<DGuiStep> &step : m_orderedSteps.m_items) {
        if (step && step->isReworkToDo()) {
            step->setPropertyValue(c_currentActionIndexKey, QString());
            step->setPropertyValue(c_isContinueKey, true);
            break;
        }
    }
    emit sigOrderedStepsChanged();

    restoreToolsValues(savedToolsValues(m_sequenceData));

    m_currentStepExecOrder = 0;
    m_sequenceStartDatabaseState = sequenceInfo.value(QStringLiteral("sequenceStatus")).toString();
    m_failureOccurred = m_sequenceStartDatabaseState == c_failedStatus;
    m_lastStepOk = sequenceInfo.value(QStringLiteral("lastStepState")).toString() != c_failedStatus;

    emit sigSequenceLoaded(true);
    emit sigStepsChanged();

    // Kept until the operator has chosen the steps and startRework() runs.
    m_reworkSequenceData = sequenceInfo;

    m_initializedStepsCount = 0;
    m_initTimer.start();
    emit sigSetSeqTools(m_sequenceTools);
    return true;
}

bool DGuiSequence::startRework()
{
    if (const char *fault = runValuesFault(m_reworkSequenceData)) {
        D_LOG(critical) << fault;
        m_reworkSequenceData.clear();
        return false;
    }
    const QVariantMap runValues = m_reworkSequenceData.value(c_sequenceDataKey).toMap();

    int position = -1;
    const QString stepId = findNextReworkStep(position);
    if (stepId.isEmpty()) {
        m_reworkSequenceData.clear();
        return true;
    }
    m_currentStepExecOrder = position;
    goToNode(stepId);
    emit sigCurrentStepChanged();

    m_chrono.setSequenceTime(getProperty(QStringLiteral("sequenceTime"), 0));
    const int elapsedSeconds = runValues.value(QStringLiteral("lastChronoState")).toInt();
    if (elapsedSeconds > 0)
        m_chrono.setOffset(elapsedSeconds);
    m_chrono.startChrono();

    // Nothing else prepares the run status of a rework: it runs from here,
    // so that it can be paused like any run.
    if (prepareStart(-1))
        setStatus(_CeGsUseNext);

    const QSharedPointer<DGuiStep> step = stepById(m_currentStepId);
    const int execOrder = step ? step->getProperty(c_execOrderKey, 0) : 0;
    if (execOrder < 1) {
        // A new execution would add results beside the saved ones instead of replacing them.
        D_LOG(critical) << "ERROR: cannot start rework on step" << m_currentStepId
                        << ": missing or invalid step_exec_order (" << execOrder
                        << "). Aborting to avoid losing action results.";
        if (!m_aborted)
            //% "The rework is stopped: the order of the steps of the run is missing, and action results could be lost"
            emit sigMessageError({{QStringLiteral("message"), qtTrId("DGuiSequence_rework_missing_exec_order")}});
        // The clock and the status were started above: every refused attempt
        // leaves the run paused, not running without a step.
        pause();
        m_aborted = true;
        return false;
    }
    emit sigStartStep(m_currentStepId, execOrder);

    sendStatusToInformationServer({ { QStringLiteral("sequenceStatus"), static_cast<int>(getStatus()) } });

    emit sigFunctionModeChanged(sequencerFunctionMode());
    m_reworkSequenceData.clear();
    return true;
}

/*!
 * Puts the actions of \a step back into the states of \a savedStep, both
 * the action objects and the step's "actions" list, which the step plug-in
 * resumes from. The two are parallel: one entry per action, same order.
 */
void DGuiSequence::restoreStepActions(DGuiStep *step, const QVariantMap &savedStep, bool withLastResults)
{
    const QVariantMap savedActions = savedStep.value(c_actionsKey).toMap();
    if (savedActions.isEmpty())
        return;

    QVariantList actionMaps = step->getPropertyValue(c_actionsKey).toList();
    const QList<QSharedPointer<DGuiAction>> actions = step->getActions()->m_items;
    for (int i = 0; i < actions.size(); ++i) {
        const QSharedPointer<DGuiAction> &action = actions.at(i);
        if (!action)
            continue;
        const QVariantMap savedAction = savedActions.value(action->getId()).toMap();
        const QString statusText = savedAction.value(c_statusKey).toString();
        if (statusText.isEmpty())
            continue;

        action->setStatus(guiStatusFromText(statusText));
        if (statusText == c_skipStatus) {
            const QString skipped = QStringLiteral("Action skipped");
            action->setPropertyValue(QStringLiteral("comment"), skipped);
            action->setPropertyValue(QStringLiteral("info"), skipped);
        } else {
            action->setPropertyValue(QStringLiteral("info"), savedAction.value(QStringLiteral("abstract")).toString());
        }

        if (i >= actionMaps.size())
            continue;
        QVariantMap actionMap = actionMaps.at(i).toMap();
        actionMap.insert(c_statusKey, statusText);
        actionMap.insert(QStringLiteral("retries"), savedAction.value(QStringLiteral("retriesLeft")).toInt());
        if (withLastResults)
            actionMap.insert(QStringLiteral("lastResults"), savedAction.value(QStringLiteral("lastResults")).toString());
        actionMaps[i] = actionMap;
    }
    step->setPropertyValue(c_actionsKey, actionMaps);
}

