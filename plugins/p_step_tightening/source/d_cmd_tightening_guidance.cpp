#include "d_cmd_tightening.h"

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <algorithm>

namespace TighteningStep {

namespace {

const QString c_positioning = QStringLiteral("positioning");
const QString c_bitSocket = QStringLiteral("bitSocket");
const QString c_sequential = QStringLiteral("sequential");
const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_toolsData = QStringLiteral("toolsData");
const QString c_pointId = QStringLiteral("pointId");
const QString c_mode = QStringLiteral("mode");
const QString c_ready = QStringLiteral("ready");
const QString c_in = QStringLiteral("in");
const QString c_out = QStringLiteral("out");
const QString c_noValue = QStringLiteral("-");
const QString c_noAction = QStringLiteral("na");

const QString c_trWaitForAction = QStringLiteral("TrWaitForAction");
const QString c_trActionAvailable = QStringLiteral("TrActionAvailable");

const int c_guidanceTimeoutMs = 5000;

//! A point as displayed: its number, or "-" for point 0 (none reported).
QString pointText(uint pointId)
{
    return pointId == 0 ? c_noValue : QString::number(pointId);
}

//! The 1-based position of the first action of \a pointId in \a actions, 0 when none.
template<typename OnNull>
int indexOfPoint(const QList<QSharedPointer<Action>> &actions, uint pointId, OnNull onNull)
{
    // Reported points are 16-bit numbers; an action's own number is compared whole.
    const quint16 wanted = static_cast<quint16>(pointId);
    for (int i = 0; i < actions.size(); ++i) {
        const QSharedPointer<Action> &action = actions.at(i);
        if (!action) {
            onNull(i);
            continue;
        }
        if (action->getParameter(c_pointId).toUInt() == wanted)
            return i + 1;
    }
    return 0;
}

//! The display of the point and tray fields when no action can run at the reported point.
QVariantMap idleGuidanceFields(const QString &proximity, const QString &point)
{
    return QVariantMap { { QStringLiteral("positioning.targetId.proximity"), proximity },
                         { QStringLiteral("positioning.targetId.grouped"), true },
                         { QStringLiteral("positioning.targetId.current"), point },
                         { QStringLiteral("positioning.targetId.target"), point },
                         { QStringLiteral("bitSocket.bitId.proximity"), c_out },
                         { QStringLiteral("bitSocket.bitId.target"), c_noValue },
                         { QStringLiteral("tool.retries.visible"), false },
                         { QStringLiteral("tool.retries.target"), 0 } };
}

/*!
 * Whether a guidance report may free the tool at all. A failed action that
 * blocks the step, an action being closed and a step that is over or
 * ending keep it locked, whatever the guidance tools report.
 */
bool guidanceMayFreeTool(bool blockedByFailure, bool stoppingAction, bool workOver)
{
    return !blockedByFailure && !stoppingAction && !workOver;
}

} // namespace

// Points ------------------------------------------------------------------------

void DCmdStart::sendPoints()
{
    if (!m_hasPositioning)
        return;
    QVariantList points;
    for (const QSharedPointer<Action> &action : qAsConst(m_doneActions.m_items))
        appendPoint(points, action);
    for (const QSharedPointer<Action> &action : qAsConst(m_todoActions.m_items))
        appendPoint(points, action);
    if (points.isEmpty()) {
        // No answer would ever come to start the run: start it now, so that a
        // step without actions ends like one without positioning tool.
        startRun();
        return;
    }
    addInstruction(c_positioning, QStringLiteral("loadPoints"), QVariantMap { { QStringLiteral("points"), points } },
                   c_guidanceTimeoutMs, DReplyCallback(this, &DCmdStart::onLoadPointsReply));
}

void DCmdStart::appendPoint(QVariantList &points, const QSharedPointer<Action> &action) const
{
    if (!action)
        return;
    QVariantMap point { { c_pointId, action->getParameter(c_pointId).toInt() },
                        { QStringLiteral("coord"), action->getParameter(QStringLiteral("coord")).toString() } };
    for (const QString &key : { QStringLiteral("tolerances"), QStringLiteral("toleranceKind") }) {
        const QString value = action->getParameter(key).toString();
        if (!value.isEmpty())
            point.insert(key, value);
    }
    const QString angleControl = QStringLiteral("angleControl");
    if (action->containsParameter(angleControl))
        point.insert(angleControl, action->getParameter(angleControl).toInt());
    points.append(point);
}

bool DCmdStart::onLoadPointsReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // A tool that ends its order without a verdict has still taken the points.
    if (reply.value(QStringLiteral("doneOk")).toBool() || reply.contains(QStringLiteral("orderFinished"))) {
        startRun();
        return true;
    }
    D_LOG(critical) << "ERROR: failed to load points to positioning tool";
    // No later answer can start the run: without its points the positioning
    // tool guides no action, so the step ends now rather than wait for a
    // stop with nothing running.
    completeStep();
    return false;
}

// Listeners and targets -----------------------------------------------------------

void DCmdStart::startGuidanceListeners()
{
    const bool sequential = m_sequenceType == c_sequential;
    if (m_hasPositioning && m_positioningPollId == 0) {
        if (sequential)
            addInstruction(c_positioning, QStringLiteral("setTarget"),
                           QVariantMap { { QStringLiteral("targetId"), int(m_pointId) } }, c_guidanceTimeoutMs,
                           DReplyCallback(this, &DCmdStart::onTargetReply));
        m_positioningPollId = addInstruction(c_positioning, QStringLiteral("pollPointState"),
                                             QVariantMap { { c_mode, sequential } }, c_guidanceTimeoutMs,
                                             DReplyCallback(this, &DCmdStart::onPointStateReply));
    }
    if (m_hasBitSocket && m_bitSocketListenId == 0)
        m_bitSocketListenId = addInstruction(c_bitSocket, QStringLiteral("startListening"), QVariantMap(),
                                             c_guidanceTimeoutMs, DReplyCallback(this, &DCmdStart::onBitSocketReply));
}

bool DCmdStart::onTargetReply(qulonglong instructionId, const QVariantMap &reply)
{
    const QVariant doneOk = reply.value(QStringLiteral("doneOk"));
    if (!doneOk.isValid())
        return false;
    if (!doneOk.toBool()) {
        D_LOG(critical) << "ERROR: instructionId = " << instructionId << " failed, replyData ="
                        << convVariantMapToString(reply);
        return false;
    }
    return true;
}

// Point state -----------------------------------------------------------------------

DCmdStart::PointProximity DCmdStart::pointProximity(const QVariantMap &reply) const
{
    // 3 and above fold back to "out", as do negative values.
    const int state = std::clamp(reply.value(QStringLiteral("pointState")).toInt(), 0, 3) % 3;
    PointProximity proximity;
    proximity.text = state == 2 ? c_in : state == 1 ? QStringLiteral("near") : c_out;
    proximity.nearOrIn = state > 0;
    proximity.in = state == 2;
    return proximity;
}

bool DCmdStart::onPointStateReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.contains(QStringLiteral("message")) && reply.contains(QStringLiteral("proximity"))) {
        const QVariantMap status { { QStringLiteral("positioning.posStatusId.visible"), true },
                                   { QStringLiteral("positioning.posStatusId.proximity"),
                                     reply.value(QStringLiteral("proximity")).toString() },
                                   { QStringLiteral("positioning.posStatusId.target"),
                                     reply.value(QStringLiteral("message")).toString() } };
        sendEvent(QStringLiteral("running"), QVariantMap { { c_stepId, m_stepId }, { c_toolsData, status } });
    }
    // The action is closing: its end, not the tool's position, decides what comes next.
    if (m_stoppingAction)
        return true;

    const uint point = reply.value(c_pointId).toUInt();
    const PointProximity proximity = pointProximity(reply);
    const bool wasReady = m_positioningReady;
    if (reply == m_lastPointReply && m_lastReplyPointId >= 0 && uint(m_lastReplyPointId) == m_pointId)
        return true;

    const auto storeReply = [this, &reply] {
        m_lastPointReply = reply;
        m_lastReplyPointId = int(m_pointId);
    };
    const auto leavePoint = [this] {
        saveLastAction();
        m_currentIndex = -1;
        m_currentAction.clear();
        setToolLock(false);
        m_stateMachine->submitEvent(c_trWaitForAction);
    };

    const bool sequential = m_sequenceType == c_sequential;
    bool selected = false;
    if (sequential) {
        // The reported point only shows where the tool stands: the order of the actions chooses.
        m_positioningReady = proximity.in;
        setToolLock(guidanceMayFreeTool(m_blockedByFailure, m_stoppingAction, isWorkOver())
                    && m_bitSocketReady && proximity.in);
    } else {
        // In rework mode the finished actions are the ones to redo.
        const QList<QSharedPointer<Action>> &wanted = m_reworkMode ? m_doneActions.m_items : m_todoActions.m_items;
        const QList<QSharedPointer<Action>> &others = m_reworkMode ? m_todoActions.m_items : m_doneActions.m_items;
        const int found = m_reworkMode ? getIndexFromDeletedPointId(point) : getIndexFromPointId(point);
        const int elsewhere =
            found > 0 ? 0 : (m_reworkMode ? getIndexFromPointId(point) : getIndexFromDeletedPointId(point));

        if (found > 0) {
            m_positioningReady = proximity.in;
            if (!proximity.nearOrIn) {
                leavePoint();
            } else {
                saveLastAction();
                if (m_reworkMode && m_pointStatePollPending) {
                    // The action just redone is still settling: wait for the delayed query.
                    storeReply();
                    return true;
                }
                if (!m_reworkMode && m_blockedByFailure) {
                    storeReply();
                    reportUnavailablePoint(wanted.at(found - 1), point, proximity.nearOrIn, proximity.text);
                    return true;
                }
                m_currentIndex = m_reworkMode ? -1 : found - 1;
                m_currentAction = wanted.at(found - 1);
                m_stateMachine->submitEvent(c_trWaitForAction);
                m_stateMachine->submitEvent(c_trActionAvailable);
                selected = true;
            }
        } else if (elsewhere > 0) {
            saveLastAction();
            m_positioningReady = false;
            m_currentIndex = -1;
            m_currentAction.clear();
            setToolLock(false);
            m_stateMachine->submitEvent(c_trWaitForAction);
            storeReply();
            reportUnavailablePoint(others.at(elsewhere - 1), point, proximity.nearOrIn, proximity.text);
            return true;
        } else {
            m_positioningReady = false;
            leavePoint();
        }
    }

    storeReply();
    if (selected) {
        // The chosen action's start makes its point the target: a repeat of
        // this report (as the poll order's keep-alive sends) is no news for
        // it, and must not choose and start it once more.
        m_lastReplyPointId = int(m_currentAction->getParameter(c_pointId).toUInt());
    }
    QVariantMap returns { { c_stepId, m_stepId } };
    if (sequential) {
        returns.insert(c_actionId, currentActionId());
        returns.insert(c_toolsData, QVariantMap { { QStringLiteral("positioning.targetId.proximity"), proximity.text },
                                                  { QStringLiteral("positioning.targetId.grouped"), proximity.in },
                                                  { QStringLiteral("positioning.targetId.target"), int(m_pointId) },
                                                  { QStringLiteral("positioning.targetId.current"),
                                                    pointText(point) } });
    } else if (selected) {
        // The bit and retry values are still those of the previous action: the
        // action's start sends its own right after.
        returns.insert(c_actionId, m_currentAction->id());
        returns.insert(c_toolsData,
                       QVariantMap { { QStringLiteral("positioning.targetId.proximity"), proximity.text },
                                     { QStringLiteral("positioning.targetId.grouped"), true },
                                     { QStringLiteral("positioning.targetId.current"), QString::number(point) },
                                     { QStringLiteral("positioning.targetId.target"), QString::number(point) },
                                     { QStringLiteral("bitSocket.bitId.proximity"), m_bitSocketReady ? c_in : c_out },
                                     { QStringLiteral("bitSocket.bitId.target"), QString::number(m_bitId) },
                                     { QStringLiteral("tool.retries.visible"), retriesShown() },
                                     { QStringLiteral("tool.retries.target"), m_retriesLeft } });
    } else {
        returns.insert(c_actionId, c_noAction);
        returns.insert(c_toolsData, idleGuidanceFields(c_out, c_noValue));
    }
    sendEvent(QStringLiteral("actionChanged"), returns);

    if (!wasReady && m_positioningReady)
        sendPlaySound(QStringLiteral("POS"));
    return true;
}

void DCmdStart::reportUnavailablePoint(const QSharedPointer<Action> &action, uint pointId, bool nearOrIn,
                                       const QString &text)
{
    const bool named = nearOrIn && action;
    sendEvent(QStringLiteral("actionChanged"),
              QVariantMap { { c_stepId, m_stepId },
                            { c_actionId, named ? action->id() : c_noAction },
                            { QStringLiteral("unavailablePoint"), nearOrIn },
                            { c_toolsData, idleGuidanceFields(nearOrIn ? text : c_out,
                                                              nearOrIn ? QString::number(pointId) : c_noValue) } });
}

void DCmdStart::requestPointState()
{
    if (!m_hasPositioning)
        return;
    // Forget the last report, so that the answer is acted upon even when it repeats it.
    m_lastPointReply.clear();
    m_lastReplyPointId = -1;
    addInstruction(c_positioning, QStringLiteral("getPointState"),
                   QVariantMap { { c_mode, m_sequenceType == c_sequential } }, c_guidanceTimeoutMs,
                   DReplyCallback(this, &DCmdStart::onPointStateReply));
}

void DCmdStart::onPointStateTimer()
{
    m_pointStatePollPending = false;
    if (m_reworkMode && m_hasPositioning)
        requestPointState();
}

// Bit/socket tray -------------------------------------------------------------------------

void DCmdStart::selectBit(uint bit)
{
    if (!m_hasBitSocket)
        return;
    addInstruction(c_bitSocket, QStringLiteral("setBit"), QVariantMap { { QStringLiteral("program"), int(bit) } },
                   c_guidanceTimeoutMs, DReplyCallback(this, &DCmdStart::onSetBitReply));
}

bool DCmdStart::onSetBitReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    // Bit 0 at the end of the step only releases the tray: there is nothing
    // left to wait for, and an answer "ready" must not free the tool again.
    if (isWorkOver())
        return true;
    // The tray may already hold the new bit: ask rather than wait for a change.
    requestAlarmStatus();
    return true;
}

void DCmdStart::requestAlarmStatus()
{
    if (!m_hasBitSocket)
        return;
    m_alarmStatusPending = true;
    addInstruction(c_bitSocket, QStringLiteral("getAlarmStatus"), QVariantMap(), c_guidanceTimeoutMs,
                   DReplyCallback(this, &DCmdStart::onBitSocketReply));
}

bool DCmdStart::onBitSocketReply(qulonglong instructionId, const QVariantMap &reply)
{
    const QVariant readyValue = reply.value(c_ready);
    if (!readyValue.isValid()) {
        D_LOG(critical) << "ERROR: bit/socket tray reply does not contain ready, instructionId =" << instructionId
                        << ", replyData =" << convVariantMapToString(reply);
        return false;
    }
    const bool ready = readyValue.toBool();
    if (ready == m_bitSocketReady && !m_alarmStatusPending)
        return true;

    m_bitSocketReady = ready;
    m_alarmStatusPending = false;
    setToolLock(guidanceMayFreeTool(m_blockedByFailure, m_stoppingAction, isWorkOver())
                && ready && m_positioningReady);

    const bool current = !m_currentAction.isNull();
    sendEvent(QStringLiteral("actionChanged"),
              QVariantMap { { c_stepId, m_stepId },
                            { c_actionId, currentActionId() },
                            { c_toolsData,
                              QVariantMap { { QStringLiteral("bitSocket.bitId.proximity"),
                                              current && m_bitSocketReady ? c_in : c_out },
                                            { QStringLiteral("bitSocket.bitId.target"),
                                              current ? QString::number(m_bitId) : c_noValue } } } });
    return true;
}

// Point lookups ------------------------------------------------------------------------------

int DCmdStart::getIndexFromPointId(uint pointId) const
{
    return indexOfPoint(m_todoActions.m_items, pointId, [](int) {});
}

int DCmdStart::getIndexFromDeletedPointId(uint pointId) const
{
    return indexOfPoint(m_doneActions.m_items, pointId, [this](int index) {
        D_LOG(critical) << "DCmdStart::getIndexFromDeletedPointId: action pointer is null at index" << index;
    });
}

} // namespace TighteningStep
