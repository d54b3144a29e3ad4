#include <sequencer/run/d_gui_step.h>

#include <sequencer/run/run_endpoints.h>

#include <utilities/d_utilities.h>

// The requests of the running sequence and of the operator: each becomes a
// status change of the step and an instruction or a command to its
// instance, to the results manager or to the information server.

namespace {

//! The status word of an action map that a resumed instance reads back; empty for any other status.
QString actionStatusText(DAbstractGui::EnGuiStatus status)
{
    switch (status) {
    case DAbstractGui::CeGsWaiting:
        return QStringLiteral("PENDING");
    case DAbstractGui::CeGsRunning:
        return QStringLiteral("IN_PROGRESS");
    case DAbstractGui::CeGsSuccess:
        return QStringLiteral("DONE");
    case DAbstractGui::CeGsFailure:
        return QStringLiteral("FAILED");
    default:
        return QString();
    }
}

} // namespace

bool DGuiStep::withdrawPendingStart(EnGuiStatus status)
{
    // Until its instance is initialised, a first start leaves the step
    // "NotStarted", which the run rules refuse to stop, pause or skip; the
    // run has moved on all the same, and the instance must not start
    // behind it. The request cannot reach the instance yet: the status
    // alone tells the initialisation to release it.
    if (m_startAwaitsTools && getStatus() == CeGsWaiting) {
        D_LOG(warning) << "WARNING: Start of" << getId() << "withdrawn while it waits for its tools";
        stopAwaitingTools();
        setStatus(status);
        return true;
    }
    if (!m_startAwaitsInstance || m_objectId.isNull() || getStatus() != CeGsWaiting)
        return false;
    D_LOG(warning) << "WARNING: Start of" << getId() << "withdrawn while its instance is being made";
    setStatus(status);
    return true;
}

void DGuiStep::sltStopStep(const QString &stepId)
{
    if (!isMyStep(stepId) || withdrawPendingStart(CeGsFailure) || !prepareStop(-1, false))
        return;
    sendStopStep();
    setStatus(_CeGsUseNext);
}

void DGuiStep::sltFinishPollingStep(const QString &stepId)
{
    // The success stays pending: the instance's own end applies it.
    if (!isMyStep(stepId) || withdrawPendingStart(CeGsSuccess) || !prepareStop(-1, true))
        return;
    sendStopStep();
}

void DGuiStep::sltPauseStep(const QString &stepId)
{
    if (!isMyStep(stepId))
        return;
    // Nothing of the step has run yet: it keeps waiting, and once resumed
    // it starts as soon as its tools are ready.
    if (m_startAwaitsTools) {
        m_toolWaitPaused = true;
        return;
    }
    if (withdrawPendingStart(CeGsPaused) || !preparePause(-1))
        return;
    sendStopStep();
    setStatus(_CeGsUseNext);
}

void DGuiStep::sltResumeStep(const QString &stepId)
{
    if (!isMyStep(stepId))
        return;
    if (m_startAwaitsTools) {
        m_toolWaitPaused = false;
        sltToolStateChanged();
        return;
    }
    if (!prepareResume(-1))
        return;

    QVariantList actions;
    for (const QSharedPointer<DGuiAction> &action : qAsConst(m_actions.m_items)) {
        if (!action)
            continue;
        QVariantMap actionMap = action->getProperties();
        const QString status = actionStatusText(action->getStatus());
        if (status.isEmpty())
            actionMap.remove(QStringLiteral("status"));
        else
            actionMap.insert(QStringLiteral("status"), status);
        actions.append(actionMap);
    }
    setPropertyValue(QStringLiteral("actions"), actions);
    setPropertyValue(QStringLiteral("isContinue"), true);

    // The start prepares the running status again; the resume's own is applied after it.
    m_resuming = true;
    sltStartStep(stepId, m_stepExecOrder);
    setStatus(_CeGsUseNext);
}

void DGuiStep::sltSkipStep(const QString &stepId, const QString &comment)
{
    if (!isMyStep(stepId) || !m_messenger)
        return;
    if (withdrawPendingStart(CeGsFailure))
        setPropertyValue(QStringLiteral("comment"), comment);
    else if (!prepareSkip(getIndex(), comment))
        return;
    else
        sendCommand(m_objectId, QStringLiteral("skipStep"), { { QStringLiteral("stepId"), stepId } });
    sendCommand(RunEndpoints::c_informationServerId, QStringLiteral("updateStatus"),
                { { QStringLiteral("lastStepStatus"), int(CeGsFailure) } });
    setStatus(_CeGsUseNext);
    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("AddStepComment"),
                makeCommentData(comment, QStringLiteral("SKIP STEP")));
}

DGuiAction *DGuiStep::actionToSkip() const
{
    DGuiAction *skipped = m_currentAction.data();
    // A failed action holds a sequential step (the default) that does not go
    // on after a NOK: that action is the one the operator skips, as the
    // failure notice names it, even when none or another is current.
    if (getPropertyValue(QStringLiteral("continueOnNok"), true).toBool()
        || getPropertyValue(QStringLiteral("sequenceType")).toString() == QLatin1String("non-sequential"))
        return skipped;
    for (const QSharedPointer<DGuiAction> &action : qAsConst(m_actions.m_items)) {
        if (action && action->getStatus() == CeGsFailure) {
            if (!skipped || skipped->getIndex() > action->getIndex())
                skipped = action.data();
            break;
        }
    }
    return skipped;
}

void DGuiStep::sltSkipStepAction(const QString &stepId, const QString &comment)
{
    if (!isMyStep(stepId))
        return;
    QSharedPointer<DGuiAction> skipped;
    if (DGuiAction *action = actionToSkip()) {
        for (const QSharedPointer<DGuiAction> &item : qAsConst(m_actions.m_items)) {
            if (item.data() == action)
                skipped = item;
        }
    }
    const int index = skipped ? skipped->getIndex() : -1;
    const QString actionId = m_actionIndexes.key(index, QString());
    const bool failedBefore = skipped && skipped->getStatus() == CeGsFailure;
    emit sigSkipAction(index, comment);
    // A failed action runs no more: its skip changes no status, and no end
    // of it comes back. The screen says it was skipped, as it does for a
    // skipped action of a restored run.
    if (failedBefore) {
        const QString text = QStringLiteral("Action skipped");
        skipped->setPropertyValue(QStringLiteral("comment"), comment);
        skipped->cmdUpdateActionInfo(index, text);
    }
    emit sigCurrentActionChanged();

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer";
        return;
    }
    QVariantMap data { { QStringLiteral("stepId"), stepId }, { QStringLiteral("actionId"), actionId } };
    sendCommand(m_objectId, QStringLiteral("skipAction"), data);

    const QVariantMap commentData = makeCommentData(comment, QStringLiteral("SKIP ACTION"));
    for (auto it = commentData.constBegin(); it != commentData.constEnd(); ++it)
        data.insert(it.key(), it.value());
    if (index < 0) {
        // No action runs: the next action end carries the skip.
        m_pendingSkipData = data;
        return;
    }
    data.insert(QStringLiteral("doneOk"), false);
    data.insert(QStringLiteral("results"), QVariantMap());
    data.insert(QStringLiteral("status"), 4);
    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction"), data);
}

void DGuiStep::setInput(const QString &value)
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer";
        return;
    }
    sendCommand(m_objectId, QStringLiteral("userInput"),
                { { QStringLiteral("stepId"), getId() },
                  { QStringLiteral("actionId"), 1 },
                  { QStringLiteral("userInput"), value } });
}

void DGuiStep::sltSequenceUpdateStatus(const ResultsDatabaseStatus::SequenceStatus &status)
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return;
    }
    sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdateSequenceStatus"),
                { { QStringLiteral("sequenceStatus"), int(status) } });
}
