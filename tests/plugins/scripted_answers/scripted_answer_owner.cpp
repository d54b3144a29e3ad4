/*
 * Keeps a scripted plug-in's list of open orders and gives its hooks their defaults. Commands
 * enter through orderOpened() and leave through orderClosed() when they end or are destroyed;
 * pushing, repeating, ending and counting all go through forEachOpen(), which selects by command
 * name. The list holds QPointers: it does not own the orders, and a destroyed one reads as null.
 */
#include "scripted_answer_owner.h"

#include "d_cmd_scripted_answer.h"

namespace STATION_PLUGIN_NAMESPACE {

ScriptedAnswerOwner::~ScriptedAnswerOwner() = default;

void ScriptedAnswerOwner::orderStopped(const QString &command)
{
    Q_UNUSED(command)
}

void ScriptedAnswerOwner::instructionReceived(const QString &command, const QVariantMap &parameters,
                                              int replyTimeout, qulonglong orderId)
{
    Q_UNUSED(orderId)
    record(command, parameters, replyTimeout);
}

void ScriptedAnswerOwner::stopReceived(const QString &stopName, const QString &command, qulonglong orderId)
{
    Q_UNUSED(orderId)
    record(stopName, {}, 0);
    // Comes after record(), so that the stop is told before anything orderStopped() sets off, such
    // as a link going down.
    orderStopped(command);
}

bool ScriptedAnswerOwner::tracksEveryOpenOrder() const
{
    return false;
}

QUuid ScriptedAnswerOwner::senderOf(qulonglong instructionMessageId) const
{
    Q_UNUSED(instructionMessageId)
    return {};
}

bool ScriptedAnswerOwner::repeatsEqualReplies() const
{
    return false;
}

void ScriptedAnswerOwner::orderOpened(DCmdScriptedAnswer *order)
{
    // Appending keeps the list in order of opening, which newestOpenOrder() relies on.
    m_open.append(order);
}

void ScriptedAnswerOwner::orderClosed(DCmdScriptedAnswer *order)
{
    // This still matches when called from the command's destructor, since QPointers are cleared
    // only later, in QObject's own.
    m_open.removeAll(order);
    m_open.removeAll(nullptr);
}

int ScriptedAnswerOwner::forEachOpen(const QString &command,
                                     const std::function<void(DCmdScriptedAnswer *)> &action) const
{
    // Ending an order takes it off the open list: walk a copy.
    const QList<QPointer<DCmdScriptedAnswer>> open = m_open;
    int reached = 0;
    for (const QPointer<DCmdScriptedAnswer> &order : open) {
        // The pointer is tested at each step because an earlier action may have destroyed this
        // order.
        if (order && order->commandName() == command) {
            if (action)
                action(order);
            // Counts the orders visited, not the replies sent; with an empty action this is all
            // that happens.
            ++reached;
        }
    }
    return reached;
}

int ScriptedAnswerOwner::pushOnOpenOrders(const QString &command, const QVariantMap &reply)
{
    return forEachOpen(command, [&reply](DCmdScriptedAnswer *order) { order->reply(reply); });
}

int ScriptedAnswerOwner::repeatOnOpenOrders(const QString &command)
{
    return forEachOpen(command, [](DCmdScriptedAnswer *order) { order->repeatLastReply(); });
}

int ScriptedAnswerOwner::endOpenOrders(const QString &command, bool doneOk)
{
    return forEachOpen(command, [doneOk](DCmdScriptedAnswer *order) { order->end(doneOk); });
}

int ScriptedAnswerOwner::countOpenOrders(const QString &command) const
{
    return forEachOpen(command, {});
}

DCmdScriptedAnswer *ScriptedAnswerOwner::newestOpenOrder(const QString &command) const
{
    // Walks from the back: with A1, B1, A2 opened in turn, A gives A2, and A1 once A2 has ended.
    for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
        if (*it && (*it)->commandName() == command)
            return *it;
    }
    return nullptr;
}

} // namespace STATION_PLUGIN_NAMESPACE
