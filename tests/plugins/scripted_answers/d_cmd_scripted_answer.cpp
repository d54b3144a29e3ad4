#include "d_cmd_scripted_answer.h"

#include "scripted_answer_owner.h"

#include <d_order.h>

#include <QTimer>

namespace STATION_PLUGIN_NAMESPACE {

DCmdScriptedAnswer::DCmdScriptedAnswer(const QString &name, const QString &stopName, const QVariantMap &parameters,
                                       QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
    , m_parameters(parameters)
{
    setDescription(QStringLiteral("Scripted answer to ") + name);
}

DCmdScriptedAnswer::~DCmdScriptedAnswer()
{
    if (ScriptedAnswerOwner *scripted = owner())
        scripted->orderClosed(this);
}

ScriptedAnswerOwner *DCmdScriptedAnswer::owner() const
{
    return dynamic_cast<ScriptedAnswerOwner *>(parent());
}

QSharedPointer<ICommand> DCmdScriptedAnswer::clone(const QVariantMap &parameters)
{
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
    const int replyTimeout = recorded.take(QStringLiteral("replyTimeout")).toInt();
    scripted->record(commandName(), recorded, replyTimeout);

    const QVariantMap answer = scripted->answerTo(commandName(), recorded);
    if (isRecurrent())
        scripted->orderOpened(this);
    if (answer.contains(QStringLiteral("error"))) {
        // As a peer whose work failed: about the instruction it answers,
        // and no reply. The order stays open, as a stuck one would.
        if (m_order) {
            m_order->sendAnError(m_order->instructionMessageId(),
                                 IMessenger::EnErrorCode(answer.value(QStringLiteral("error")).toInt()),
                                 { { QStringLiteral("commandName"), commandName() },
                                   { QStringLiteral("orderId"), m_order->orderId() } });
        }
        return true;
    }
    const int delayMs = answer.value(QStringLiteral("delayMs")).toInt();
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
    for (int i = answer.value(QStringLiteral("keepAlive")).toInt(); i > 0; --i)
        repeatLastReply();
    if (!replies.isEmpty() && !isRecurrent())
        end();
}

void DCmdScriptedAnswer::reply(const QVariantMap &results)
{
    if (!m_order || m_ended)
        return;
    const ScriptedAnswerOwner *scripted = owner();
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
    if (ScriptedAnswerOwner *scripted = owner()) {
        scripted->record(stopCommandName(), {}, 0);
        scripted->orderStopped(commandName());
    }
    end();
    done = true;
    return done;
}

void DCmdScriptedAnswer::end(bool doneOk)
{
    if (m_ended)
        return;
    m_ended = true;
    if (ScriptedAnswerOwner *scripted = owner())
        scripted->orderClosed(this);
    // The replies went straight through the order: only its end is left.
    emit sigCommandFinished(doneOk);
}

} // namespace STATION_PLUGIN_NAMESPACE
