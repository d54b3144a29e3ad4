/*
 * Runs one instruction against its plug-in's script: executeTheCommand() reports what came, asks
 * the owner for an answer map and turns it into an error, replies at once or replies after a
 * delay. Replies go straight to the linked DOrder, so linkWithItsOrder() has to come first;
 * without an order they are dropped. Recurrent orders are put on the owner's open list, through
 * which later replies arrive. m_ended is shared by the ways to finish: once end() has set it, no
 * further reply or second finish goes out.
 */
#include "d_cmd_scripted_answer.h"

#include "scripted_answer_owner.h"

#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/commands/d_order.h>

#include <QTimer>

namespace STATION_PLUGIN_NAMESPACE {

DCmdScriptedAnswer::DCmdScriptedAnswer(const QString &name, const QString &stopName, const QVariantMap &parameters,
                                       QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
    , m_parameters(parameters)
{
    setDescription(QStringLiteral("Scripted answer to ") + name);
}

// A command destroyed before its end still has to leave the open list. If the plug-in's own
// QObject destructor is what deletes it, the parent is by then no longer a ScriptedAnswerOwner,
// owner() gives null and the list is left alone.
DCmdScriptedAnswer::~DCmdScriptedAnswer()
{
    if (ScriptedAnswerOwner *scripted = owner())
        scripted->orderClosed(this);
}

ScriptedAnswerOwner *DCmdScriptedAnswer::owner() const
{
    // A cross-cast from the QObject side of the plug-in to its other base; null for no parent or
    // one that does not derive from ScriptedAnswerOwner.
    return dynamic_cast<ScriptedAnswerOwner *>(parent());
}

QSharedPointer<ICommand> DCmdScriptedAnswer::clone(const QVariantMap &parameters)
{
    // The clone takes the same parent, without which it would find no owner, and starts with no
    // order, no last reply and m_ended false.
    return QSharedPointer<DCmdScriptedAnswer>(
        new DCmdScriptedAnswer(commandName(), stopCommandName(), parameters, parent()));
}

void DCmdScriptedAnswer::linkWithItsOrder(QObject *order)
{
    DAbstractCommand::linkWithItsOrder(order);
    m_order = qobject_cast<DOrder *>(order);
}

bool DCmdScriptedAnswer::executeTheCommand()
{
    ScriptedAnswerOwner *scripted = owner();
    if (!commandExecute() || !scripted)
        return false;
    QVariantMap recorded = m_parameters;
    recorded.remove(QStringLiteral("pluginParameters"));
    // The bus's own bookkeeping, not a parameter of the sender's.
    recorded.remove(QStringLiteral("parentInstructionId"));
    // take() reads the time-out and removes it in one step, so { x: 1, replyTimeout: 500 } is
    // recorded as { x: 1 } with 500 beside it. A missing time-out gives 0.
    const int replyTimeout = recorded.take(QStringLiteral("replyTimeout")).toInt();
    scripted->instructionReceived(commandName(), recorded, replyTimeout, orderId());

    const QVariantMap answer = scripted->answerTo(commandName(), recorded);
    // Has to come before the answer is applied: a tracked one-shot order may end inside
    // answerWith(), and if it were listed only afterwards it would stay on the list as open.
    if (isRecurrent() || scripted->tracksEveryOpenOrder())
        scripted->orderOpened(this);
    if (answer.contains(QStringLiteral("error"))) {
        // As a peer whose work failed: about the instruction it answers,
        // and no reply. The order stays open, as a stuck one would.
        const IMessenger::EnErrorCode code = IMessenger::EnErrorCode(answer.value(QStringLiteral("error")).toInt());
        // "about" chooses the id that the Error names: the order's own for "order", otherwise the
        // one sendError() picks.
        if (answer.value(QStringLiteral("about")).toString() == QLatin1String("order"))
            sendOrderError(code);
        else
            sendError(code);
        // An "error" entry wins over "replies", "delayMs" and "keepAlive" in the same answer,
        // which are not looked at.
        return true;
    }
    const int delayMs = answer.value(QStringLiteral("delayMs")).toInt();
    // With this as its context the timer's call is dropped when the command is destroyed first. If
    // the order merely ended in the meantime, the call comes but reply() sends nothing.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, [this, answer] { answerWith(answer); });
    else
        answerWith(answer);
    return true;
}

void DCmdScriptedAnswer::answerWith(const QVariantMap &answer)
{
    const QVariantList replies = answer.value(QStringLiteral("replies")).toList();
    for (const QVariant &one : replies)
        reply(one.toMap());
    // With replies A and B and a keepAlive of 2, A and B go out, then two repeats follow at once.
    for (int i = answer.value(QStringLiteral("keepAlive")).toInt(); i > 0; --i)
        repeatLastReply();
    // A keepAlive without replies does not end a one-shot order.
    if (!replies.isEmpty() && !isRecurrent())
        end();
}

void DCmdScriptedAnswer::reply(const QVariantMap &results)
{
    if (!m_order || m_ended)
        return;
    const ScriptedAnswerOwner *scripted = owner();
    // m_replied tells a first reply from a repeat: an empty first reply would otherwise equal the
    // initial m_lastReply and be sent as a repeat of something never set.
    if (m_replied && results == m_lastReply && scripted && scripted->repeatsEqualReplies())
        m_order->sendTheResults(false);
    else
        m_order->setResults(results);
    m_lastReply = results;
    m_replied = true;
}

void DCmdScriptedAnswer::repeatLastReply()
{
    if (m_order && !m_ended)
        m_order->sendTheResults(true);
}

bool DCmdScriptedAnswer::finishTheCommand(bool &done)
{
    // The owner hears of the stop before the order closes, so the stop is recorded ahead of the
    // finished signal.
    if (ScriptedAnswerOwner *scripted = owner())
        scripted->stopReceived(stopCommandName(), commandName(), orderId());
    end();
    done = true;
    return done;
}

void DCmdScriptedAnswer::end(bool doneOk)
{
    if (m_ended)
        return;
    // Set before the owner and the signal are told, so that a call back into end() or reply() from
    // there finds the order ended.
    m_ended = true;
    if (ScriptedAnswerOwner *scripted = owner())
        scripted->orderClosed(this);
    // The replies went straight through the order: only its end is left.
    emit sigCommandFinished(doneOk);
}

void DCmdScriptedAnswer::fail(IMessenger::EnErrorCode code)
{
    if (m_ended)
        return;
    // The Error goes out before end(), which takes the order off the list and signals its finish.
    sendError(code);
    end(false);
}

void DCmdScriptedAnswer::sendError(IMessenger::EnErrorCode code)
{
    if (!m_order)
        return;
    const QVariantMap errorData { { QStringLiteral("commandName"), commandName() },
                                  { QStringLiteral("orderId"), m_order->orderId() } };
    const ScriptedAnswerOwner *scripted = owner();
    const QUuid sender = scripted ? scripted->senderOf(m_order->instructionMessageId()) : QUuid();
    if (sender.isNull() || !m_order->messenger()) {
        m_order->sendAnError(m_order->instructionMessageId(), code, errorData);
        return;
    }
    // The order has acknowledged the instruction already: from then on the
    // sender files it under its order id, which the Error names.
    m_order->messenger()->sendAMessage(sender, IMessenger::Error,
                                       { { QStringLiteral("errorCode"), int(code) },
                                         { QStringLiteral("errorData"), errorData },
                                         { QStringLiteral("originalMessageId"), m_order->orderId() } });
}

void DCmdScriptedAnswer::sendOrderError(IMessenger::EnErrorCode code)
{
    if (!m_order)
        return;
    // As a peer that files its running orders by their id, on the bus.
    m_order->sendAnError(m_order->orderId(), code,
                         { { QStringLiteral("commandName"), commandName() },
                           { QStringLiteral("orderId"), m_order->orderId() } });
}

qulonglong DCmdScriptedAnswer::orderId() const
{
    // m_order is a QPointer, so the id falls back to 0 once the order is destroyed as well.
    return m_order ? m_order->orderId() : 0;
}

} // namespace STATION_PLUGIN_NAMESPACE
