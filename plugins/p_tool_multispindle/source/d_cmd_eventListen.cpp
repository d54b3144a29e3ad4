/*
 * Gathers tightening results spindle by spindle and hands the caller one combined event per cycle.
 * executeTheCommand() subscribes for each spindle and enters it in m_spindleStates; takeResult()
 * then files one result at a time and reports once no spindle is waiting. resetCycle() opens the
 * next cycle but leaves m_lastParameters alone, so a repeat that arrives after the report is still
 * recognised.
 */
#include "d_cmd_eventListen.h"

#include <op_tool/d_op_result_subscription.h>
#include <op_tool/d_spindle_answers.h>
#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

namespace MultispindleTool {

using namespace OpTool;

using namespace OpResultSubscription;

namespace {

const QString c_status = QStringLiteral("status");
const QString c_nokCause = QStringLiteral("nokCause");

//! A spindle's status: its tightening status, and a finished batch besides.
int spindleStatus(const QVariantMap &fields)
{
    // A tightening status of 0 outweighs the batch: with batch status 1 it still gives
    // CeStatusNotOk. Any other tightening status leaves the choice to the batch.
    if (numberField(fields, CeFieldTighteningStatus) == 0)
        return CeStatusNotOk;
    return numberField(fields, CeFieldBatchStatus) == 1 ? CeStatusOk : CeStatusOther;
}

} // namespace

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DOpEventListen(parameters, parent)
{
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

DCmdEventListen::~DCmdEventListen() = default;

QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

bool DCmdEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The numbers entered below, 1 up to this count, are the only ones takeResult() accepts.
    const quint16 spindles = Spindles::spindleCount(*this);
    for (int spindle = 1; spindle <= spindles; ++spindle) {
        // Every spindle subscribes on its own number: a given "spindle_Id" would merge them.
        if (!listen(spindle))
            return false;
        m_spindleStates.insert(spindle, CeWaiting);
        m_allSpindlesOk = true;
    }
    return true;
}

bool DCmdEventListen::takeResult(const QVariantMap &fields)
{
    const auto spindleId = fields.constFind(QStringLiteral("spindleId"));
    // A missing "spindleId" stays 0 and is refused further down, whereas one that is present but
    // blank or 0 becomes 1.
    int spindle = spindleId == fields.constEnd() ? 0 : spindleId->toInt();
    // A controller that leaves the spindle blank runs one spindle: the first.
    if (spindleId != fields.constEnd() && spindle == 0)
        spindle = 1;
    // Checked before the data fields, so that an unreadable result is reported and not dropped as
    // an empty one.
    const bool unreadable = isUnreadable(fields);
    if (!unreadable && !holdsDataFields(fields))
        return true;
    // The device repeats its last reply to keep the listening alive: the
    // driver's reception number tells a repeat from an equal result.
    const auto last = m_lastParameters.constFind(spindle);
    if (last != m_lastParameters.constEnd() && *last == fields)
        return true;
    if (!m_spindleStates.contains(spindle)) {
        D_LOG(critical) << "WARNING: A result of spindle" << spindle << "is refused: the tool has"
                        << m_spindleStates.size() << "spindle(s)";
        return true;
    }
    // Stored before the unreadable case branches off, so a repeat of an unreadable result is not
    // reported a second time.
    m_lastParameters.insert(spindle, fields);
    if (unreadable) {
        // No value of the cycle can be read: the operator hears so, and the cycle waits on.
        QVariantMap identity { { QStringLiteral("spindleId"), spindle } };
        stampToolIdentity(*this, identity);
        return reportUnreadable(identity);
    }

    // Until the cycle is complete, a further result of the same spindle replaces its event.
    m_spindleStates.insert(spindle, CeReceived);
    const QVariantMap event = spindleEvent(spindle, fields);
    if (event.value(c_status).toInt() != CeStatusOk)
        m_allSpindlesOk = false;
    if (spindle == 1)
        m_mainEventData = event;
    else
        m_annexEventData.insert(QString::number(spindle), event);

    // With three spindles, results from 2 and 1 return here because 3 still waits; the result of 3
    // completes the cycle.
    for (int state : qAsConst(m_spindleStates)) {
        if (state < CeReceived)
            return true;
    }
    // The copy starts with spindle 1's own status, which the next line replaces with that of the
    // whole cycle.
    QVariantMap cycle = m_mainEventData;
    cycle.insert(c_status, int(m_allSpindlesOk ? CeStatusOk : CeStatusNotOk));
    // A cycle not OK through another spindle says which, and why.
    if (!cycle.contains(c_nokCause)) {
        // The first cause found wins. The keys are text, so with causes from spindles 2 and 10 the
        // cycle names 10.
        for (auto annex = m_annexEventData.cbegin(); annex != m_annexEventData.cend(); ++annex) {
            const QString cause = annex.value().toMap().value(c_nokCause).toString();
            if (cause.isEmpty())
                continue;
            //% "Spindle %1: %2"
            cycle.insert(c_nokCause, UserText::filled(QT_TRID_NOOP("DCmdEventListen_Spindle__1___2"), { annex.key(), cause }));
            break;
        }
    }
    cycle.insert(QStringLiteral("annexData"), QVariantList(m_annexEventData.values()));
    const bool reported = commandUpdateResult(QStringLiteral("eventData"), cycle);
    // Done whether or not the report succeeded, so a failed report does not leave old events in
    // the next cycle.
    resetCycle();
    return reported;
}

QVariantMap DCmdEventListen::spindleEvent(int spindle, const QVariantMap &fields)
{
    // Each event draws its own count, so a cycle of three spindles uses at least three numbers.
    QVariantMap event {
        { QStringLiteral("eventCountNo"), QVariant::fromValue<quint64>(nextEventCount()) },
        { QStringLiteral("convertedTorque"), numberField(fields, CeFieldTorque) },
        { QStringLiteral("snugTorqueAngle"), numberField(fields, CeFieldAngle) },
        { QStringLiteral("presetNo"), presetNo(fields) },
        { c_status, spindleStatus(fields) },
        { QStringLiteral("spindleId"), spindle },
    };
    addControllerRecord(event, fields);
    stampToolIdentity(*this, event);
    return event;
}

void DCmdEventListen::resetCycle()
{
    // Only the values change: the keys must stay, since they record which spindles the tool has.
    for (auto it = m_spindleStates.begin(); it != m_spindleStates.end(); ++it)
        it.value() = CeWaiting;
    m_mainEventData.clear();
    m_annexEventData.clear();
    m_allSpindlesOk = true;
}

} // namespace MultispindleTool
