#include "d_cmd_tightening.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

#include <QTimer>

namespace TighteningStep {

namespace {

const QString c_tool = QStringLiteral("tool");
const QString c_positioning = QStringLiteral("positioning");
const QString c_sequential = QStringLiteral("sequential");
const QString c_locked = QStringLiteral("locked");
const QString c_unlocked = QStringLiteral("unlocked");
const QString c_in = QStringLiteral("in");
const QString c_out = QStringLiteral("out");
const QString c_stepIdKey = QStringLiteral("stepId");
const QString c_actionIdKey = QStringLiteral("actionId");
const QString c_toolsDataKey = QStringLiteral("toolsData");
const QString c_eventDataKey = QStringLiteral("eventData");
const QString c_lockTargetKey = QStringLiteral("tool.lockStatus.target");
const QString c_lockProximityKey = QStringLiteral("tool.lockStatus.proximity");
const QString c_torqueVisibleKey = QStringLiteral("tool.torque.visible");
const QString c_angleVisibleKey = QStringLiteral("tool.angle.visible");

const int c_toolTimeoutMs = 5000;

//! Fastening keeps loosening locked, loosening keeps fastening locked.
const int c_keepLooseningLocked = 2;
const int c_keepFasteningLocked = 3;

//! The tool's result statuses.
const int c_statusNotTightened = 0;
const int c_statusOk = 1;
const int c_statusNok = 2;
const int c_statusDirectionChange = 3;

enum class Judgement { Ignored, Ok, Nok, DirectionChange };

/*!
 * One tightening result read against the step's direction. A loosening
 * counts when it reached at least half the target torque: the tool reports
 * it as "not tightened" (0), which is what a loosening is.
 */
Judgement judge(int status, bool loosening, const QVariantMap &event)
{
    if (status == c_statusDirectionChange)
        return Judgement::DirectionChange;
    if (!loosening) {
        if (status == c_statusOk)
            return Judgement::Ok;
        return status == c_statusNok ? Judgement::Nok : Judgement::Ignored;
    }
    if (status != c_statusNotTightened)
        return Judgement::Ignored;
    const int converted = event.value(QStringLiteral("convertedTorque")).toInt();
    const int target = event.value(QStringLiteral("targetTorque")).toInt();
    return 2 * converted >= target ? Judgement::Ok : Judgement::Ignored;
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

void showTorque(QVariantMap &toolsData, double hundredthsOfNm)
{
    // The tool gives torques in hundredths of a newton-metre.
    toolsData.insert(c_angleVisibleKey, false);
    toolsData.insert(QStringLiteral("tool.torque.target"), twoDecimals(hundredthsOfNm / 100.0));
    toolsData.insert(c_torqueVisibleKey, true);
}

void showAngle(QVariantMap &toolsData, double degrees)
{
    toolsData.insert(c_torqueVisibleKey, false);
    toolsData.insert(QStringLiteral("tool.angle.target"), twoDecimals(degrees));
    toolsData.insert(c_angleVisibleKey, true);
}

//! The targets of the program the tool reports in "presetData": a torque, an angle, or neither.
void showPresetTargets(QVariantMap &toolsData, const QVariantMap &preset)
{
    const QString torqueKey = QStringLiteral("torque");
    const QString angleKey = QStringLiteral("targetAngle");
    const QString controlKey = QStringLiteral("tcamActm");
    if (preset.contains(controlKey)) {
        const int control = preset.value(controlKey).toInt();
        if (control == 0)
            showTorque(toolsData, preset.value(torqueKey).toDouble());
        else if (control == 1)
            showAngle(toolsData, preset.value(angleKey).toDouble());
        return;
    }
    if (preset.contains(QStringLiteral("torque_str"))) {
        toolsData.insert(c_angleVisibleKey, false);
        toolsData.insert(QStringLiteral("tool.torque.target"), preset.value(QStringLiteral("torque_str")).toString());
        toolsData.insert(c_torqueVisibleKey, true);
        return;
    }
    if (!preset.contains(torqueKey) && !preset.contains(angleKey))
        return;
    const double torque = preset.value(torqueKey).toDouble();
    const double angle = preset.value(angleKey).toDouble();
    if (torque > 0) {
        showTorque(toolsData, torque);
    } else if (angle > 0) {
        showAngle(toolsData, angle);
    } else {
        toolsData.insert(c_torqueVisibleKey, false);
        toolsData.insert(c_angleVisibleKey, false);
    }
}

//! The display text of a lock state, its first letter in upper case.
QString lockStateLabel(const QString &state)
{
    QString label = state;
    if (state == QLatin1String("locked"))
        //% "Locked"
        label = qtTrId("DCmdTightening_Locked");
    else if (state == QLatin1String("unlocked"))
        //% "Unlocked"
        label = qtTrId("DCmdTightening_Unlocked");
    else if (state == QLatin1String("fastening"))
        //% "Tightening"
        label = qtTrId("DCmdTightening_Fastening");
    else if (state == QLatin1String("loosening"))
        //% "Loosening"
        label = qtTrId("DCmdTightening_Loosening");
    if (!label.isEmpty())
        label[0] = label.at(0).toUpper();
    return label;
}

//! The abstract of a tightening result that brings none of its own: program, torque and angle.
QString resultAbstract(const QVariantMap &results)
{
    //% "Prog %1 - C %2 Nm - A %3°"
    QString format = qtTrId("DCmdStart_Prog___1__C___2Nm__A___3_");
    // Without a language file the id comes back as it is, with nowhere to put the values.
    if (!format.contains(QLatin1String("%3")))
        format = QStringLiteral("Prog %1 - C %2Nm - A %3°");
    return format.arg(results.value(QStringLiteral("presetNo")).toInt())
        .arg(results.value(QStringLiteral("convertedTorque")).toInt() / 100.0, 0, 'g', -1)
        .arg(results.value(QStringLiteral("snugTorqueAngle")).toInt());
}

} // namespace

bool DCmdStart::lockMode() const
{
    return m_retryMode || m_reworkMode;
}

int DCmdStart::lockingValue() const
{
    if (lockMode())
        return 0;
    return m_isLoosening ? c_keepFasteningLocked : c_keepLooseningLocked;
}

void DCmdStart::setToolLock(bool unlock)
{
    // In rework mode the tool stays locked until an action to redo is chosen.
    // Once "stepFinished" is out, or "stopStep" has come, the tool is never
    // freed again, whatever a late tray or positioning answer says: the
    // runner has moved on, and a free tool would run outside any step.
    const bool wanted = unlock && !isWorkOver() && (!m_reworkMode || m_currentAction);
    const int mode = lockMode() ? 1 : 0;
    // Guidance tools report again and again: a request that would change
    // nothing for the same action and mode is dropped. Without them every
    // call is a deliberate one and goes out.
    const bool guided = m_hasPositioning || m_hasBitSocket;
    if (guided && wanted == (m_lockProximity == c_in) && m_lastSentActionIndex == m_currentIndex
        && m_lastSentLockMode == mode)
        return;
    if (wanted) {
        addInstruction(c_tool, QStringLiteral("startTightening"),
                       QVariantMap { { QStringLiteral("program"), int(programInUse()) },
                                     { QStringLiteral("locking"), lockingValue() } },
                       c_toolTimeoutMs, DReplyCallback(this, &DCmdStart::onToolUnlockedReply));
    } else {
        addInstruction(c_tool, QStringLiteral("stopTightening"), QVariantMap(), c_toolTimeoutMs,
                       DReplyCallback(this, &DCmdStart::onToolLockedReply));
    }
    m_lastSentLockMode = mode;
    m_lastSentActionIndex = m_currentIndex;
}

bool DCmdStart::onToolUnlockedReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // A tool that could not be freed is no ready tool: the operator sees it
    // locked, and the action fails rather than wait for a tightening the
    // tool cannot make.
    if (!reply.value(QStringLiteral("doneOk"), true).toBool()) {
        const QString details = reply.value(QStringLiteral("errDetails")).toString();
        D_LOG(critical).noquote()
            << QStringLiteral("ERROR: The tool was not freed for the action %1: %2").arg(currentActionId(), details);
        m_lockStatus = c_locked;
        announceLockDisplay();
        failActionOnLockedTool(details);
        return true;
    }
    QVariantMap toolsData;
    const QVariantMap locking = reply.value(QStringLiteral("lockingData")).toMap();
    if (locking.contains(QStringLiteral("lockStatus"))) {
        m_lockStatus = locking.value(QStringLiteral("lockStatus")).toString();
        refreshLockDisplay();
        toolsData.insert(c_lockTargetKey, m_lockLabel);
        toolsData.insert(c_lockProximityKey, m_lockProximity);
    }
    if (reply.contains(QStringLiteral("presetData")))
        showPresetTargets(toolsData, reply.value(QStringLiteral("presetData")).toMap());
    sendEvent(QStringLiteral("actionReady"), QVariantMap { { c_stepIdKey, m_stepId },
                                                          { c_actionIdKey, currentActionId() },
                                                          { c_toolsDataKey, toolsData } });
    return true;
}

void DCmdStart::failActionOnLockedTool(const QString &details)
{
    // A late answer for an action already closed, or after the step's end, changes nothing.
    if (!m_currentAction || m_stoppingAction || isWorkOver() || m_currentAction->getStatus() != Action::IN_PROGRESS)
        return;
    m_currentAction->setStatus(Action::FAILED);
    m_retryMode = false;
    m_currentAction->setRetryMode(false);
    m_stoppingAction = true;
    QString abstract;
    if (details.isEmpty())
        //% "Tool not ready"
        abstract = qtTrId("DCmdStart_Tool_not_ready");
    else
        //% "Tool not ready: %1"
        abstract = UserText::filled(QT_TRID_NOOP("DCmdStart_Tool_not_ready__1"), { details });
    reportActionResult(QVariantMap { { c_eventDataKey, QVariantMap { { QStringLiteral("abstract"), abstract } } } });
    addInstruction(c_tool, QStringLiteral("stopTightening"), QVariantMap(), c_toolTimeoutMs,
                   DReplyCallback(this, &DCmdStart::onStopReply));
}

bool DCmdStart::onToolLockedReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(QStringLiteral("lockStatus"))) {
        D_LOG(critical) << "ERROR: reply data does not contain locking data";
        return true;
    }
    m_lockStatus = reply.value(QStringLiteral("lockStatus")).toString();
    refreshLockDisplay();
    QVariantMap returns = reply;
    returns.insert(c_stepIdKey, m_stepId);
    returns.insert(c_actionIdKey, currentActionId());
    returns.insert(c_toolsDataKey,
                   QVariantMap { { c_lockTargetKey, m_lockLabel }, { c_lockProximityKey, m_lockProximity } });
    sendEvent(QStringLiteral("actionChanged"), returns);
    return true;
}

void DCmdStart::announceLockDisplay()
{
    refreshLockDisplay();
    sendEvent(QStringLiteral("actionChanged"),
              QVariantMap { { c_stepIdKey, m_stepId },
                            { c_actionIdKey, currentActionId() },
                            { c_toolsDataKey, QVariantMap { { c_lockTargetKey, m_lockLabel },
                                                            { c_lockProximityKey, m_lockProximity } } } });
}

void DCmdStart::refreshLockDisplay()
{
    QString shown;
    if (m_lockStatus == c_locked)
        shown = c_locked;
    else if (m_retryMode && !m_reworkMode)
        // A retry runs both ways: the tool's own word is what the operator needs.
        shown = m_lockStatus;
    else if (m_lockStatus == c_unlocked)
        shown = m_actionType == m_direction ? m_actionType : c_unlocked;
    else
        shown = m_lockStatus == m_actionType && m_lockStatus == m_direction ? m_actionType : c_locked;
    m_lockProximity = shown == c_locked ? c_out : c_in;
    m_lockLabel = lockStateLabel(shown);
}

void DCmdStart::enterRunAction()
{
    const bool sequential = m_sequenceType == c_sequential;
    if (sequential) {
        // Compared unsigned: -1, no action, stops here too.
        if (uint(m_currentIndex) >= uint(m_todoActions.length()))
            return;
        m_currentAction = m_todoActions.m_items.at(m_currentIndex);
        if (m_blockedByFailure && m_currentAction == m_failedAction && !m_reworkMode) {
            // The failed action the step was taken up on: it stays failed,
            // the tool locked, until a rework or a skip.
            setToolLock(false);
            return;
        }
    }
    if (!m_currentAction)
        return;

    m_pointId = m_currentAction->getParameter(QStringLiteral("pointId")).toUInt();
    m_prog = m_currentAction->getParameter(QStringLiteral("prog")).toUInt();
    m_retryProg = m_currentAction->getParameter(QStringLiteral("retryProg")).toUInt();
    m_bitId = m_currentAction->getParameter(QStringLiteral("bitId")).toUInt();
    m_retriesLeft = m_currentAction->getRetries();
    m_retryMode = m_currentAction->getRetryMode();
    m_currentAction->setParameter(QStringLiteral("lastStatus"), int(m_currentAction->getStatus()));
    m_currentAction->setStatus(Action::IN_PROGRESS);

    // A step without positioning tool has nobody to send a target to.
    if (sequential && m_hasPositioning)
        addInstruction(c_positioning, QStringLiteral("setTarget"),
                       QVariantMap { { QStringLiteral("targetId"), int(m_pointId) } }, c_toolTimeoutMs,
                       DReplyCallback(this, &DCmdStart::onTargetReply));
    if (!sequential)
        setToolLock(m_bitSocketReady && m_positioningReady);
    if (!m_hasPositioning && !m_hasBitSocket)
        setToolLock(true);
    else if (m_hasBitSocket)
        selectBit(m_bitId);
    // With a positioning tool in sequential mode the tool is freed once the point is reached.

    QVariantMap returns { { c_stepIdKey, m_stepId },
                          { c_actionIdKey, m_currentAction->getParameter(QStringLiteral("id")).toString() } };
    refreshLockDisplay();
    QVariantMap toolsData { { QStringLiteral("tool.prog.target"), int(programInUse()) },
                            { c_lockTargetKey, m_lockLabel },
                            { c_lockProximityKey, m_lockProximity },
                            { QStringLiteral("tool.retries.visible"), m_retryMode },
                            { QStringLiteral("tool.retries.target"), m_retriesLeft },
                            { QStringLiteral("bitSocket.bitId.target"), int(m_bitId) },
                            { QStringLiteral("bitSocket.bitId.proximity"), m_bitSocketReady ? c_in : c_out } };
    if (m_hasPositioning)
        toolsData.insert(QStringLiteral("positioning.targetId.target"), int(m_pointId));
    returns.insert(c_toolsDataKey, toolsData);
    if (m_currentAction->containsParameter(QStringLiteral("continueMode")))
        returns.insert(QStringLiteral("continueMode"),
                       m_currentAction->getParameter(QStringLiteral("continueMode")).toBool());
    sendEvent(m_reworkMode ? QStringLiteral("actionReady") : QStringLiteral("actionStarted"), returns);
}

void DCmdStart::startListeners()
{
    QVariantMap listening;
    if (m_lastStoredEventCount.isValid())
        listening.insert(QStringLiteral("lastEventCountNo"), m_lastStoredEventCount);
    if (m_toolListenId == 0)
        m_toolListenId = addInstruction(c_tool, QStringLiteral("startListening"), listening, c_toolTimeoutMs,
                                        DReplyCallback(this, &DCmdStart::onToolEvent));
    startGuidanceListeners();
}

bool DCmdStart::onToolEvent(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariantMap event = reply.value(c_eventDataKey).toMap();
    const int count = event.value(QStringLiteral("eventCountNo")).toInt();
    // The tool repeats its last result (its keep-alive): each one counts once.
    if (count == -1 || count == m_lastEventCount)
        return true;
    if (event.value(QStringLiteral("unreadable")).toBool()) {
        // No verdict can be read from it: nothing is stored, the action stays
        // open for a result that reads, and the operator reads why.
        m_lastEventCount = count;
        D_LOG(critical) << "ERROR: A result of the tool for the action" << currentActionId()
                        << "could not be read: it is not stored, the action waits for a readable one";
        if (m_currentAction)
            sendEvent(QStringLiteral("actionChanged"),
                      QVariantMap { { c_stepIdKey, m_stepId },
                                    { c_actionIdKey, currentActionId() },
                                    { c_toolsDataKey, QVariantMap() },
                                    { QStringLiteral("info"), event.value(QStringLiteral("abstract")) } });
        return true;
    }
    bool isNumber = false;
    const int status = event.value(QStringLiteral("status")).toInt(&isNumber);
    if (!event.contains(QStringLiteral("status")) || !isNumber) {
        if (event.contains(QStringLiteral("status")))
            D_LOG(critical) << "WARNING: A result of the tool with no readable status is not taken, eventCountNo ="
                            << count;
        m_lastEventCount = count;
        return true;
    }

    const Judgement judgement = judge(status, m_isLoosening, event);
    if (judgement == Judgement::Ignored) {
        D_LOG(info) << "INFO: A result of the tool of status" << status << "counts for no"
                    << (m_isLoosening ? "loosening" : "tightening") << "of the action" << currentActionId()
                    << ", eventCountNo =" << count;
        m_lastEventCount = count;
        return true;
    }
    if (judgement == Judgement::DirectionChange) {
        m_direction = event.value(QStringLiteral("forwardLoosening")).toBool() ? QStringLiteral("loosening")
                                                                               : QStringLiteral("fastening");
        announceLockDisplay();
        m_lastEventCount = count;
        return true;
    }

    const bool ok = judgement == Judgement::Ok;
    sendPlaySound(ok ? QStringLiteral("OK") : QStringLiteral("NOK"));
    if (m_stoppingAction && m_currentAction && m_currentAction->getStatus() != Action::IN_PROGRESS) {
        // The action is closed and the tool is being locked: a result in
        // between must not reopen it, count it twice, or turn a final
        // failure or a skip into a success.
        logRefusedResult(event, "its action has its result already and the tool is being locked");
        m_lastEventCount = count;
        return true;
    }
    if (!m_currentAction) {
        // A result just after the operator left an action's point belongs to that action.
        if (m_lastPointId < 0) {
            logRefusedResult(event, "no action is open for it");
            m_lastEventCount = count;
            return true;
        }
        if (!selectActionByLastPoint() || !m_currentAction) {
            logRefusedResult(event, "no action stands at the point the operator left");
            return true;
        }
    }

    if (ok) {
        m_currentAction->setStatus(Action::DONE);
        m_stoppingAction = true;
        m_retryMode = false;
        reportActionResult(reply);
        addInstruction(c_tool, QStringLiteral("stopTightening"), QVariantMap(), c_toolTimeoutMs,
                       DReplyCallback(this, &DCmdStart::onStopReply));
        m_lastEventCount = count;
        return true;
    }

    if (m_reworkMode || m_retriesLeft == 0) {
        m_currentAction->setStatus(Action::FAILED);
        m_retryMode = false;
        m_currentAction->setRetryMode(false);
        m_stoppingAction = true;
        addInstruction(c_tool, QStringLiteral("stopTightening"), QVariantMap(), c_toolTimeoutMs,
                       DReplyCallback(this, &DCmdStart::onStopReply));
    } else if (m_retriesLeft > 0) {
        m_retryMode = true;
        m_currentAction->setRetryMode(true);
        addInstruction(c_tool, QStringLiteral("startTightening"),
                       QVariantMap { { QStringLiteral("program"), int(programInUse()) },
                                     { QStringLiteral("locking"), lockingValue() } },
                       c_toolTimeoutMs, DReplyCallback(this, &DCmdStart::onToolUnlockedReply));
    }
    // With a negative count the action stays as it is and the tool keeps its state.
    if (m_lastActionTimer && m_lastActionTimer->isActive())
        m_lastActionTimer->stop();
    sendEvent(QStringLiteral("actionChanged"),
              QVariantMap { { c_stepIdKey, m_stepId },
                            { c_actionIdKey, currentActionId() },
                            { c_toolsDataKey, QVariantMap { { QStringLiteral("tool.prog.target"), int(programInUse()) },
                                                            { QStringLiteral("tool.retries.target"), m_retriesLeft },
                                                            { QStringLiteral("tool.retries.visible"),
                                                              retriesShown() } } } });
    if (!m_reworkMode && m_retriesLeft > 0) {
        --m_retriesLeft;
        m_currentAction->setRetries(m_retriesLeft);
    }
    reportActionResult(reply);
    m_lastEventCount = count;
    return true;
}

void DCmdStart::logRefusedResult(const QVariantMap &event, const char *why) const
{
    D_LOG(critical).noquote() << QStringLiteral("WARNING: A result of the tool is not stored, %1: eventCountNo = %2, "
                                                "status = %3, tighteningId = %4, action = %5")
                                     .arg(QLatin1String(why))
                                     .arg(event.value(QStringLiteral("eventCountNo")).toString(),
                                          event.value(QStringLiteral("status")).toString(),
                                          event.value(QStringLiteral("tighteningId")).toString(), currentActionId());
}

void DCmdStart::reportActionResult(const QVariantMap &reply)
{
    if (!m_currentAction)
        return;
    const bool hasResult = reply.contains(c_eventDataKey);
    QVariantMap results = reply.value(c_eventDataKey).toMap();
    const Action::Status status = m_currentAction->getStatus();
    QVariantMap returns { { c_actionIdKey, m_currentAction->id() },
                          { c_stepIdKey, m_stepId },
                          { QStringLiteral("doneOk"), status == Action::DONE },
                          { QStringLiteral("status"), int(status) },
                          { QStringLiteral("actionRetry"), m_retryMode },
                          { QStringLiteral("retriesLeft"), m_retriesLeft } };
    if (hasResult && m_stepType == QLatin1String("externalTightening")
        && m_externalActionsParameters.contains(m_currentAction->id())) {
        const QVariantMap external = m_externalActionsParameters.value(m_currentAction->id()).toMap();
        for (const QString &key : { QStringLiteral("detailsText"), QStringLiteral("detailsImageFilename") }) {
            if (external.contains(key))
                results.insert(key, external.value(key).toString());
        }
    }
    returns.insert(QStringLiteral("results"), results);

    QString abstract;
    if (!hasResult) {
        abstract = QStringLiteral("Action skipped");
        returns.insert(QStringLiteral("actionSkipped"), !m_skipRequested);
    } else if (results.contains(QStringLiteral("abstract"))) {
        abstract = results.value(QStringLiteral("abstract")).toString();
    } else {
        abstract = resultAbstract(results);
    }
    // A result not OK says why, when the controller told.
    const QString nokCause = results.value(QStringLiteral("nokCause")).toString();
    if (status != Action::DONE && !nokCause.isEmpty() && !abstract.contains(nokCause))
        abstract += QStringLiteral(" - ") + nokCause;
    returns.insert(QStringLiteral("abstract"), abstract.toUtf8());

    if (m_lastPointId >= 0) {
        // The result came for the action the operator had just left: it is shown as current again first.
        returns.insert(c_toolsDataKey, QVariantMap());
        sendEvent(QStringLiteral("actionStarted"), returns);
        sendEvent(QStringLiteral("actionReady"), returns);
    }
    sendEvent(QStringLiteral("actionFinished"), returns);
}

} // namespace TighteningStep
