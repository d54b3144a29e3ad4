#include "d_cmd_test_tool_answer.h"

#include "p_test_tightening_tool.h"

#include <d_order.h>

#include <QTimer>

DCmdTestToolAnswer::DCmdTestToolAnswer(const QString &name, const QString &stopName, const QVariantMap &parameters,
                                       QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
    , m_parameters(parameters)
{
    setDescription(QStringLiteral("Test answer to ") + name);
}

DCmdTestToolAnswer::~DCmdTestToolAnswer()
{
    if (PTestTighteningTool *owner = tool())
        owner->orderClosed(this);
}

PTestTighteningTool *DCmdTestToolAnswer::tool() const
{
    return qobject_cast<PTestTighteningTool *>(parent());
}

QSharedPointer<ICommand> DCmdTestToolAnswer::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdTestToolAnswer>(
        new DCmdTestToolAnswer(commandName(), stopCommandName(), parameters, parent()));
}

void DCmdTestToolAnswer::linkWithItsOrder(QObject *order)
{
    DAbstractCommand::linkWithItsOrder(order);
    m_order = qobject_cast<DOrder *>(order);
}

bool DCmdTestToolAnswer::executeTheCommand()
{
    PTestTighteningTool *owner = tool();
    if (!commandExecute() || !owner)
        return false;
    QVariantMap recorded = m_parameters;
    // The bus's own bookkeeping, not what the step sent.
    recorded.remove(QStringLiteral("pluginParameters"));
    recorded.remove(QStringLiteral("parentInstructionId"));
    const int replyTimeout = recorded.take(QStringLiteral("replyTimeout")).toInt();
    owner->record(commandName(), recorded, replyTimeout);

    if (isRecurrent())
        owner->orderOpened(this);
    const QVariantMap answer = owner->answerFor(commandName());
    if (answer.value(QStringLiteral("silent")).toBool())
        return true;
    if (answer.contains(QStringLiteral("error"))) {
        // As a tool whose work failed: an Error about the instruction, no
        // reply, and the order left open as a stuck one would be.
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

void DCmdTestToolAnswer::answerWith(const QVariantMap &answer)
{
    const QVariantList replies = answer.value(QStringLiteral("replies")).toList();
    for (const QVariant &one : replies)
        reply(one.toMap());
    if (!replies.isEmpty() && !isRecurrent())
        end();
}

void DCmdTestToolAnswer::reply(const QVariantMap &results)
{
    if (!m_order || m_ended)
        return;
    // The order drops a result set equal to the last one; a tool that
    // reports the same thing twice sends it twice.
    if (m_replied && results == m_lastReply)
        m_order->sendTheResults(false);
    else
        m_order->setResults(results);
    m_lastReply = results;
    m_replied = true;
}

bool DCmdTestToolAnswer::finishTheCommand(bool &done)
{
    PTestTighteningTool *owner = tool();
    if (owner && isRecurrent())
        owner->record(stopCommandName(), {}, 0);
    end();
    done = true;
    return done;
}

void DCmdTestToolAnswer::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (PTestTighteningTool *owner = tool())
        owner->orderClosed(this);
    // The replies went straight through the order: only its end is left.
    emit sigCommandFinished(true);
}
