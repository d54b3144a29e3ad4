#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/workers/d_abstract_worker.h>

#include <QTimer>
#include <QVariantList>

namespace PluginTest {

//! Makes the clone of a command class from the prototype's parent.
template<typename Command>
class Cloneable : public DAbstractCommand
{
public:
    using DAbstractCommand::DAbstractCommand;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override
    {
        return QSharedPointer<Command>(new Command(parameters, parent()));
    }
};

/*!
 * "read": answers its "value" parameter (default 42) as the result "value"
 * and finishes.
 */
class ReadCommand : public Cloneable<ReadCommand>
{
    Q_OBJECT

public:
    explicit ReadCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    bool executeTheCommand() override;
};

/*!
 * "doOnce": sends "subCommand" (default "read") to "target" (default
 * "device") with "timeoutMs" (default 10000) and answers the reply's
 * "value" as its own. Finishes when that instruction ends; when nothing
 * could be sent, finishes at once. A reply that says "failed" true ends it
 * undone, as a lower element that answered but could not do the work.
 */
class OneShotCommand : public Cloneable<OneShotCommand>
{
    Q_OBJECT

public:
    explicit OneShotCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    bool executeTheCommand() override;
    quint64 instructionId() const { return m_instructionId; }

private:
    bool replyReceived(quint64 instructionId, const QVariantMap &reply);

    quint64 m_instructionId = 0;
};

/*!
 * "stream", stopped by "stopStream": answers the result "tick" = 1, 2, …
 * every "period" ms (default 50), and finishes on its own after "ticks"
 * answers when that parameter is given.
 */
class StreamCommand : public Cloneable<StreamCommand>
{
    Q_OBJECT

public:
    explicit StreamCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;

private:
    void tick();

    QTimer m_timer;
    uint m_ticks = 0;
};

/*!
 * "twoSteps": sends "firstCommand" to "firstTarget" and "secondCommand" to
 * "secondTarget" (roles), and finishes when both have ended.
 */
class TwoStepCommand : public Cloneable<TwoStepCommand>
{
    Q_OBJECT

public:
    explicit TwoStepCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    bool executeTheCommand() override;
};

//! "ab": declares the results "A" and "B"; the test sets them.
class ResultsCommand : public Cloneable<ResultsCommand>
{
    Q_OBJECT

public:
    explicit ResultsCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
};

/*!
 * "wait" (or "watch", stopped by "stopWatch", when created recurrent):
 * sends nothing on its own; its keep-alive callback answers
 * {"alive": <number of calls>}.
 */
class KeepAliveCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    KeepAliveCommand(bool recurrent, const QVariantMap &parameters = {}, QObject *parent = nullptr);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    QVariantMap keepAlive();

    bool m_recurrent;
    int m_calls = 0;
};

/*!
 * "refuse" (or "refuseWatch", stopped by "stopRefuseWatch", when created
 * recurrent): refuses to start. Given a "reason", it first sets it as its
 * result "reason"; given a "target" role, it first sends "read" there.
 */
class RefusingCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    RefusingCommand(bool recurrent, const QVariantMap &parameters = {}, QObject *parent = nullptr);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool m_recurrent;
};

/*!
 * "local": sends "workerCommand" to the plug-in's own worker (empty
 * destination) and answers the list of its replies as the result "replies".
 */
class LocalCommand : public Cloneable<LocalCommand>
{
    Q_OBJECT

public:
    explicit LocalCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    bool executeTheCommand() override;
    quint64 instructionId() const { return m_instructionId; }

private:
    bool replyReceived(quint64 instructionId, const QVariantMap &reply);

    QVariantList m_replies;
    quint64 m_instructionId = 0;
};

/*!
 * A driver's worker whose link the test sets. Its functions: "answer"
 * (output {"value": input "value"}), "answerTwice" ({"step": 1}, then
 * {"step": 2}) and "fail" (output {"reason": "failed"}, false).
 */
class TestWorker : public DAbstractWorker
{
    Q_OBJECT

public:
    TestWorker();

    bool isConnected() override { return m_linkUp; }
    //! Raises or drops the link and reports it as status 5 or 10.
    void setLinkUp(bool up);

private:
    bool answer(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool answerTwice(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool fail(quint64 orderId, const QVariantMap &in, QVariantMap &out);

    bool m_linkUp = false;
};

} // namespace PluginTest
