/*
 * Small commands and a worker with predictable behaviour, with which tests exercise the plug-in
 * base classes. A command declares its parameters and results in its constructor; an order runs on
 * a clone built with that order's parameters. Those that override executeTheCommand() start with
 * commandExecute(), then set results, send instructions or finish. Replies to instructions come
 * back later through callbacks, so a command may still be running when executeTheCommand() has
 * returned.
 */
#include "test_commands.h"

namespace PluginTest {

ReadCommand::ReadCommand(const QVariantMap &parameters, QObject *parent)
    : Cloneable(QStringLiteral("read"), parameters, parent)
{
    setDescription(QStringLiteral("Answers a value"));
    declareAParameter(QStringLiteral("value"), QStringLiteral("vart"), QStringLiteral("Value to answer"), 42);
    declareAResult(QStringLiteral("value"), QStringLiteral("vart"), QStringLiteral("The value"));
}

bool ReadCommand::executeTheCommand()
{
    commandExecute();
    // The result is set before the command finishes, and both happen within this call: without a
    // "value" parameter the answer is 42.
    commandUpdateResult(QStringLiteral("value"), getParameterValue(QStringLiteral("value")));
    bool done = false;
    return commandFinish(done);
}

OneShotCommand::OneShotCommand(const QVariantMap &parameters, QObject *parent)
    : Cloneable(QStringLiteral("doOnce"), parameters, parent)
{
    declareAParameter(QStringLiteral("target"), QStringLiteral("strg"), QStringLiteral("Destination"),
                      QStringLiteral("device"));
    declareAParameter(QStringLiteral("subCommand"), QStringLiteral("strg"), QStringLiteral("Command to send"),
                      QStringLiteral("read"));
    declareAParameter(QStringLiteral("timeoutMs"), QStringLiteral("uint"), QStringLiteral("Its time-out"), 10000);
    declareAResult(QStringLiteral("value"), QStringLiteral("vart"), QStringLiteral("The value read"));
}

bool OneShotCommand::executeTheCommand()
{
    commandExecute();
    // The sub-command gets no parameters and so works with its own defaults: a "read" sent to a
    // ReadCommand brings back 42.
    m_instructionId = addInstruction(getParameterValue(QStringLiteral("target")).toString(),
                                     getParameterValue(QStringLiteral("subCommand")).toString(), {},
                                     getParameterValue(QStringLiteral("timeoutMs")).toInt(),
                                     DReplyCallback(this, &OneShotCommand::replyReceived));
    // An id of 0 means that nothing was sent. No reply or time-out would then come to end the
    // command, so it ends here.
    if (m_instructionId == 0) {
        bool done = false;
        commandFinish(done);
    }
    return true;
}

bool OneShotCommand::replyReceived(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.value(QStringLiteral("failed")).toBool()) {
        bool done = false;
        // A reply can arrive properly and still report that the work failed; the command then ends
        // as undone and "value" is left unset.
        commandFinishUndone(done);
        return true;
    }
    // Only passes the value on. The command is not finished here, because its end follows that of
    // the instruction.
    return commandUpdateResult(QStringLiteral("value"), reply.value(QStringLiteral("value")));
}

StreamCommand::StreamCommand(const QVariantMap &parameters, QObject *parent)
    : Cloneable(QStringLiteral("stream"), QStringLiteral("stopStream"), parameters, parent)
{
    declareAParameter(QStringLiteral("period"), QStringLiteral("uint"), QStringLiteral("Answer period"), 50);
    declareAParameter(QStringLiteral("ticks"), QStringLiteral("uint"), QStringLiteral("Answers before finishing"), 0);
    declareAResult(QStringLiteral("tick"), QStringLiteral("uint"), QStringLiteral("Answer number"));
    // Read at construction, after the declaration that supplies the default of 50. As each order
    // runs on a new clone, each has its own period.
    m_timer.setInterval(getParameterValue(QStringLiteral("period")).toInt());
    connect(&m_timer, &QTimer::timeout, this, &StreamCommand::tick);
}

bool StreamCommand::executeTheCommand()
{
    commandExecute();
    // The first answer goes out at once instead of one period later: with a period of 50 and 3
    // ticks, the answers 1, 2 and 3 come at about 0, 50 and 100 ms.
    tick();
    m_timer.start();
    return true;
}

bool StreamCommand::finishTheCommand(bool &done)
{
    // Stopped before the base class ends the command, so that the timer does not fire into a
    // finished one. tick() ends the command through this method too, for the same reason.
    m_timer.stop();
    return DAbstractCommand::finishTheCommand(done);
}

void StreamCommand::tick()
{
    commandUpdateResult(QStringLiteral("tick"), ++m_ticks);
    const uint limit = getParameterValue(QStringLiteral("ticks")).toUInt();
    // A limit of 0, the default, means no limit, and the stream then runs until it is stopped. The
    // counter was raised just above, so a limit of 3 is met on the third answer.
    if (limit != 0 && m_ticks >= limit) {
        bool done = false;
        finishTheCommand(done);
    }
}

TwoStepCommand::TwoStepCommand(const QVariantMap &parameters, QObject *parent)
    : Cloneable(QStringLiteral("twoSteps"), parameters, parent)
{
    // The four parameters differ in name only and have no default, so the order has to supply
    // them.
    for (const char *key : { "firstTarget", "firstCommand", "secondTarget", "secondCommand" })
        declareAParameter(QString::fromLatin1(key), QStringLiteral("strg"), QStringLiteral("Step"));
}

bool TwoStepCommand::executeTheCommand()
{
    commandExecute();
    // Both instructions go out one after the other without waiting for the first reply, so the two
    // steps overlap. No callback is given: the content of the replies is ignored and only the end
    // of both instructions counts.
    addInstruction(getParameterValue(QStringLiteral("firstTarget")).toString(),
                   getParameterValue(QStringLiteral("firstCommand")).toString(), {}, 5000);
    addInstruction(getParameterValue(QStringLiteral("secondTarget")).toString(),
                   getParameterValue(QStringLiteral("secondCommand")).toString(), {}, 5000);
    return true;
}

// Overrides nothing but the constructor, so an order for it runs the base class's own execution,
// and the results change only when a test sets them.
ResultsCommand::ResultsCommand(const QVariantMap &parameters, QObject *parent)
    : Cloneable(QStringLiteral("ab"), parameters, parent)
{
    declareAResult(QStringLiteral("A"), QStringLiteral("uint"), QStringLiteral("First"));
    declareAResult(QStringLiteral("B"), QStringLiteral("uint"), QStringLiteral("Second"));
}

// The flag chooses both names: true gives "watch" with "stopWatch", false gives "wait" with an
// empty stop name, which makes it a command that cannot be stopped by name.
KeepAliveCommand::KeepAliveCommand(bool recurrent, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(recurrent ? QStringLiteral("watch") : QStringLiteral("wait"),
                       recurrent ? QStringLiteral("stopWatch") : QString(), parameters, parent)
    , m_recurrent(recurrent)
{
    declareAKeepAliveCallback(DKeepAliveCallback(this, &KeepAliveCommand::keepAlive));
}

QSharedPointer<ICommand> KeepAliveCommand::clone(const QVariantMap &parameters)
{
    // The flag has to be handed on, or the clone of a "watch" would turn into a "wait". This extra
    // constructor argument is why the class does not use Cloneable.
    return QSharedPointer<KeepAliveCommand>(new KeepAliveCommand(m_recurrent, parameters, parent()));
}

QVariantMap KeepAliveCommand::keepAlive()
{
    // The number is raised before it is answered, so the first call gives 1. Each clone counts
    // from 0 again, as the counter is not copied.
    return { { QStringLiteral("alive"), ++m_calls } };
}

RefusingCommand::RefusingCommand(bool recurrent, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(recurrent ? QStringLiteral("refuseWatch") : QStringLiteral("refuse"),
                       recurrent ? QStringLiteral("stopRefuseWatch") : QString(), parameters, parent)
    , m_recurrent(recurrent)
{
    // Both parameters default to an empty string, which makes the command skip the matching step
    // and simply refuse.
    declareAParameter(QStringLiteral("reason"), QStringLiteral("strg"), QStringLiteral("Result set first"),
                      QString());
    declareAParameter(QStringLiteral("target"), QStringLiteral("strg"), QStringLiteral("Role asked first"),
                      QString());
    declareAResult(QStringLiteral("reason"), QStringLiteral("strg"), QStringLiteral("Why it refused"));
}

QSharedPointer<ICommand> RefusingCommand::clone(const QVariantMap &parameters)
{
    // Passes the flag on for the same reason as KeepAliveCommand: the clone must keep the name and
    // stop name of its prototype.
    return QSharedPointer<RefusingCommand>(new RefusingCommand(m_recurrent, parameters, parent()));
}

bool RefusingCommand::executeTheCommand()
{
    commandExecute();
    const QString target = getParameterValue(QStringLiteral("target")).toString();
    if (!target.isEmpty())
        addInstruction(target, QStringLiteral("read"), {}, 5000);
    const QString reason = getParameterValue(QStringLiteral("reason")).toString();
    if (!reason.isEmpty())
        commandUpdateResult(QStringLiteral("reason"), reason);
    // The refusal comes last, when the command has already been marked as executing, an
    // instruction may be under way and a result may be set. The caller has to cope with these
    // traces of a command that did not start.
    return false;
}

LocalCommand::LocalCommand(const QVariantMap &parameters, QObject *parent)
    : Cloneable(QStringLiteral("local"), parameters, parent)
{
    declareAParameter(QStringLiteral("workerCommand"), QStringLiteral("strg"), QStringLiteral("Worker function"),
                      QStringLiteral("answer"));
    declareAResult(QStringLiteral("replies"), QStringLiteral("varL"), QStringLiteral("The worker's answers"));
}

bool LocalCommand::executeTheCommand()
{
    commandExecute();
    // The empty destination addresses the plug-in's own worker. With the default function
    // "answer", the fixed value 7 comes back and "replies" becomes a list holding {"value": 7}.
    m_instructionId = addInstruction(QString(), getParameterValue(QStringLiteral("workerCommand")).toString(),
                                     { { QStringLiteral("value"), 7 } }, 1000,
                                     DReplyCallback(this, &LocalCommand::replyReceived));
    return true;
}

bool LocalCommand::replyReceived(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    m_replies << reply;
    // Each reply publishes the whole list so far, not just the new item: "answerTwice" gives first
    // one entry with step 1, then two entries with steps 1 and 2.
    return commandUpdateResult(QStringLiteral("replies"), m_replies);
}

TestWorker::TestWorker()
    : DAbstractWorker(QStringLiteral("TestWorker"))
{
    // These names are what an instruction to the worker has to carry, for example in the
    // "workerCommand" of LocalCommand.
    declareFunction(QStringLiteral("answer"), DWorkerFunction(this, &TestWorker::answer));
    declareFunction(QStringLiteral("answerTwice"), DWorkerFunction(this, &TestWorker::answerTwice));
    declareFunction(QStringLiteral("fail"), DWorkerFunction(this, &TestWorker::fail));
}

void TestWorker::setLinkUp(bool up)
{
    // Set before the status is reported, so that code reacting to the change already gets the new
    // state from isConnected().
    m_linkUp = up;
    setStatus(up ? CePsConnected : CePsDisconnected);
}

bool TestWorker::answer(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    out = { { QStringLiteral("value"), in.value(QStringLiteral("value")) } };
    return true;
}

bool TestWorker::answerTwice(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(in)
    emit sigOrderAnswer(orderId, { { QStringLiteral("step"), 1 } });
    // The first answer has left through the signal, with the order id to tie it to its order; the
    // second is the regular output handed back on return, so it comes after it.
    out = { { QStringLiteral("step"), 2 } };
    return true;
}

bool TestWorker::fail(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(in)
    out = { { QStringLiteral("reason"), QStringLiteral("failed") } };
    // The output is filled in even though the function reports failure, so the reason is available
    // to the caller along with the false.
    return false;
}

} // namespace PluginTest
