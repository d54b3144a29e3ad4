/*
 * Runs the listenings of one order and passes their replies on to the tool's own takeResult().
 * listen() collects the instruction ids that finishTheCommand() later stops, whether the caller
 * asks for it or receiveEventData() sees a listening end undone. Result numbers come from a
 * counter shared through the parent object, so they outlast the order.
 */
#include <op_tool/d_op_event_listen.h>

#include <op_tool/d_op_result_subscription.h>
#include <op_tool/d_op_tool_device.h>
#include <op_tool/d_result_counter.h>
#include <utilities/logging/d_utilities_log.h>

#include <utility>

namespace OpTool {

DOpEventListen::DOpEventListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    OpResultSubscription::declare(*this);
}

DOpEventListen::~DOpEventListen() = default;

bool DOpEventListen::listen(const QVariant &spindle)
{
    const quint64 id = OpToolDevice::send(*this, QStringLiteral("listenEventsData"),
        OpResultSubscription::request(*this, spindle), DReplyCallback(this, &DOpEventListen::receiveEventData));
    if (id == 0)
        return false;
    m_listeningIds.append(id);
    return true;
}

quint64 DOpEventListen::nextEventCount()
{
    DResultCounter &counter = DResultCounter::of(parent());
    // The stored number is applied once per order, before its first number is drawn. With
    // "lastEventCountNo" 41 and a counter still at 0, the first result gets 42.
    if (!m_counterSet) {
        m_counterSet = true;
        // After a restart of the station the run goes on from what it stored.
        const QVariant stored = getParameterValue(QStringLiteral("lastEventCountNo"), QVariant());
        bool isNumber = false;
        const qulonglong last = stored.toULongLong(&isNumber);
        if (stored.isValid() && isNumber)
            counter.continueAfter(last);
    }
    return counter.next();
}

bool DOpEventListen::reportUnreadable(const QVariantMap &identity)
{
    // The tool's keys go in first, so the entries set below win over any of the same name.
    QVariantMap event = identity;
    event.insert(QStringLiteral("eventCountNo"), QVariant::fromValue<quint64>(nextEventCount()));
    event.insert(QStringLiteral("unreadable"), true);
    event.insert(QStringLiteral("abstract"), OpResultSubscription::unreadableText());
    D_LOG(critical) << "ERROR: A result of the controller could not be read: it is no tightening of the tool,"
                    << "eventCountNo =" << event.value(QStringLiteral("eventCountNo")).toULongLong();
    return commandUpdateResult(QStringLiteral("eventData"), event);
}

bool DOpEventListen::finishTheCommand(bool &ok)
{
    bool stopped = true;
    // The list is emptied before the first stop, so a second call finds no id to stop again.
    const QList<quint64> ids = std::exchange(m_listeningIds, {});
    // The stop stands left of the && so that one failure does not keep the remaining listenings
    // from being stopped.
    for (quint64 id : ids)
        stopped = stopTheInstruction(id) && stopped;
    ok = stopped;
    // Stopped by its caller, or left by a listening that ended undone:
    // either way no result can come any more, so the order ends rather
    // than keep its caller waiting for tightenings.
    bool finished = false;
    // The outcome of ending the order is kept apart from ok, which tells only whether every
    // listening was stopped.
    commandFinish(finished);
    return ok;
}

bool DOpEventListen::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (OpResultSubscription::endedUndone(reply)) {
        bool stopped = false;
        finishTheCommand(stopped);
        return true;
    }
    return takeResult(reply.value(QStringLiteral("parameters")).toMap());
}

} // namespace OpTool
