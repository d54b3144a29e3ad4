/*
 * Carries out one instruction with an answer from the driver that is its parent. Execution records
 * the instruction, looks up the answer and sends it through the linked order, at once or after a
 * delay. A recurrent order is announced to the driver and stays open for further replies until it
 * is stopped or aborted. Every ending goes through end(), which acts once.
 */
#include "d_cmd_scripted.h"

#include "d_order.h"
#include "p_test_scripted_driver.h"

#include <QTimer>

DCmdScripted::DCmdScripted(const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
    , m_parameters(parameters)
{
    setDescription(QStringLiteral("Scripted answer to ") + name);
}

// The driver may be told of a command that end() has already closed or that was never opened, so
// orderClosed() must accept both.
DCmdScripted::~DCmdScripted()
{
    if (PTestScriptedDriver *owner = driver())
        owner->orderClosed(this);
}

PTestScriptedDriver *DCmdScripted::driver() const
{
    return qobject_cast<PTestScriptedDriver *>(parent());
}

// The clone keeps the parent, through which driver() finds the plug-in, but starts without an
// order and not ended.
QSharedPointer<ICommand> DCmdScripted::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdScripted>(new DCmdScripted(commandName(), stopCommandName(), parameters, parent()));
}

void DCmdScripted::linkWithItsOrder(QObject *order)
{
    DAbstractCommand::linkWithItsOrder(order);
    // The order is held in a QPointer, so a late reply finds null once the order is deleted, and
    // is dropped.
    m_order = qobject_cast<DOrder *>(order);
}

bool DCmdScripted::executeTheCommand()
{
    if (!commandExecute())
        return false;
    PTestScriptedDriver *owner = driver();
    if (!owner)
        return false;
    QVariantMap recorded = m_parameters;
    recorded.remove(QStringLiteral("pluginParameters"));
    // The bus's own bookkeeping, not a parameter of the sender's.
    recorded.remove(QStringLiteral("parentInstructionId"));
    // The timeout is taken out of the map and recorded separately; a missing one counts as 0.
    const int timeout = recorded.take(QStringLiteral("replyTimeout")).toInt();
    owner->record(commandName(), recorded, timeout);

    QVariantMap answer = owner->answerFor(commandName(), recorded);
    if (commandName() == QLatin1String("connect")) {
        // The link is up at once: the devices above count on it before they take instructions.
        owner->setLinkUp(true);
        if (answer.isEmpty())
            answer = { { QStringLiteral("replies"),
                QVariantList { QVariantMap { { QStringLiteral("connected"), true } } } } };
    }
    // The order is announced before any answer goes out, so the driver knows it even while a
    // delayed answer is pending.
    if (isRecurrent())
        owner->orderOpened(this);
    if (answer.contains(QStringLiteral("error"))) {
        // As a driver whose work failed: about the instruction it answers,
        // and no reply. The order stays open, as a stuck one would.
        if (m_order) {
            m_order->sendAnError(m_order->instructionMessageId(),
                IMessenger::EnErrorCode(answer.value(QStringLiteral("error")).toInt()),
                { { QStringLiteral("commandName"), commandName() }, { QStringLiteral("orderId"), m_order->orderId() } });
        }
        return true;
    }
    const int delayMs = answer.value(QStringLiteral("delayMs")).toInt();
    // The command is the timer's context, so a delayed answer is dropped if the command is deleted
    // first.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, [this, answer] { answerWith(answer); });
    else
        answerWith(answer);
    return true;
}

void DCmdScripted::answerWith(const QVariantMap &answer)
{
    const QVariantList replies = answer.value(QStringLiteral("replies")).toList();
    for (const QVariant &one : replies)
        reply(one.toMap());
    for (int i = answer.value(QStringLiteral("keepAlive")).toInt(); i > 0; --i)
        repeatLastReply();
    // An answer without replies leaves a one-shot order open, which the sender sees as silence.
    if (!replies.isEmpty() && !isRecurrent())
        end();
}

void DCmdScripted::reply(const QVariantMap &results)
{
    if (m_order && !m_ended)
        m_order->setResults(results);
}

void DCmdScripted::repeatLastReply()
{
    if (m_order && !m_ended)
        m_order->sendTheResults(true);
}

bool DCmdScripted::finishTheCommand(bool &done)
{
    if (PTestScriptedDriver *owner = driver()) {
        // The stop is recorded under its own name, such as "unsubscribe", even when the order has
        // already ended.
        owner->record(stopCommandName(), {}, 0);
        if (commandName() == QLatin1String("connect"))
            owner->setLinkUp(false);
    }
    end();
    done = true;
    return done;
}

void DCmdScripted::abort()
{
    end(false);
}

void DCmdScripted::end(bool doneOk)
{
    if (m_ended)
        return;
    // Set before the driver and the signal are reached, so a call that comes back here returns at
    // once and the end is signalled once.
    m_ended = true;
    if (PTestScriptedDriver *owner = driver())
        owner->orderClosed(this);
    // The replies went straight through the order: only its end is left.
    emit sigCommandFinished(doneOk);
}
