/*
 * Runs a worker on the test's own thread and pins how it queues, retries, repeats, stops and ends
 * orders, how its keep-alive behaves and how it follows its socket. start() hands over an order
 * under a fresh id; the worker then calls a function of TestWorker, which records the run, and
 * reports through signals gathered by SignalLog. trace(), lastOf() and endedOrders() read that log
 * back. With a single thread, timers and queued calls move on just while a test waits, so a test
 * sets up its state first and then waits.
 */
#include "bus_relay.h"
#include <plugins_management/workers/d_abstract_worker.h>
#include <utilities/kernel/d_id_builder.h>
#include <plugins_management/workers/d_local_destination.h>
#include <utilities/kernel/d_timer.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/silent_tcp_host.h>
#include "test_plugin.h"
#include "signal_log.h"
#include "test_commands.h"
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::SignalLog;

namespace {

// The names under which init() watches the signals. trace() copies them into its result, so the
// expected lists in the tests spell the same words.
const QString c_status = QStringLiteral("status");
const QString c_answer = QStringLiteral("answer");
const QString c_done = QStringLiteral("done");
const QString c_error = QStringLiteral("error");
const QString c_ran = QStringLiteral("ran");

/*!
 * A driver's worker on the test's thread. Its link is a switch, or the
 * state of m_socket for the connection checks. Its functions: "succeed"
 * ({"v": 1}), "fail" ({"reason": "failed"}, false), "later" (answers
 * lateAnswer after answerDelay ms), "never" and "subscribe" (wait for an
 * answer the test gives), "count" (answers {}), "ka" (answers {} with
 * keepAliveOk).
 */
class TestWorker : public DAbstractWorker
{
    Q_OBJECT

public:
    // One call of a declared function. It is recorded before the body is entered, so a run that
    // gives no answer counts too. atMs is measured from the construction of the worker and serves
    // for the gaps between runs.
    struct Run
    {
        quint64 orderId;
        QString command;
        QVariantMap in;
        qint64 atMs;
    };

    TestWorker()
        : DAbstractWorker(QStringLiteral("TestWorker"))
    {
        m_clock.start();
        declare(QStringLiteral("succeed"), [](quint64, QVariantMap &out) {
            out = { { "v", 1 } };
            return true;
        });
        declare(QStringLiteral("fail"), [](quint64, QVariantMap &out) {
            out = { { "reason", "failed" } };
            return false;
        });
        declare(QStringLiteral("count"), [](quint64, QVariantMap &) { return true; });
        declare(QStringLiteral("ka"), [this](quint64, QVariantMap &) { return keepAliveOk; });
        // Two calls with nearly the same name do different work: setAsyncResult() tells the worker
        // that the answer of this order comes later, and setAsyncResults() gives that answer. The
        // delay is read when the run starts, but lateAnswer when the timer fires. The worker is
        // the context of the timer, so deleting the worker cancels it.
        declare(QStringLiteral("later"), [this](quint64 orderId, QVariantMap &out) {
            setAsyncResult(orderId, out);
            QTimer::singleShot(answerDelay, this, [this, orderId] { setAsyncResults(orderId, lateAnswer); });
            return true;
        });
        // The two commands share one body, which returns true and leaves the order waiting. The
        // tests pass the "subscription" flag in the input of "subscribe", and "never" goes without
        // it and so fails by its silence.
        const auto waitForAnswer = [this](quint64 orderId, QVariantMap &out) {
            setAsyncResult(orderId, out);
            return true;
        };
        declare(QStringLiteral("never"), waitForAnswer);
        declare(QStringLiteral("subscribe"), waitForAnswer);
    }

    bool isConnected() override
    {
        // linkUp has no effect once linkOnSocket is set. A socket that is still connecting counts
        // as not connected.
        return linkOnSocket ? m_socket->state() == QAbstractSocket::ConnectedState : linkUp;
    }

    QVariantMap analyseReceivedData(const QByteArray &data) override
    {
        if (!echoReceivedData)
            return DAbstractWorker::analyseReceivedData(data);
        return { { "bytes", data } };
    }

    //! A "connect" that succeeds at once, in place of the socket's.
    void declareInstantConnect()
    {
        // A later valid declaration replaces an earlier one, so this must come before the
        // "connect" order starts. As it goes through declare(), such a connect shows up in runs
        // and as "ran:connect" in a trace, which the socket's own connect does not.
        declare(QStringLiteral("connect"), [](quint64, QVariantMap &out) {
            out = { { "connected", true } };
            return true;
        });
    }

    using DAbstractWorker::setFailureClock;
    QVariantMap connectionParameters() const { return m_connectionParameters; }
    // The length of one connection window, ten times the "timeout" of the connect order in the
    // cases tested: 500 gives 5000.
    int connectionWindow() const { return m_connectionTimer->interval(); }
    QTcpSocket *socket() const { return m_socket; }

    QList<Run> runsOf(const QString &command) const
    {
        QList<Run> selected;
        for (const Run &run : runs)
            if (run.command == command)
                selected << run;
        return selected;
    }

    // Switches read at the time of a call, so a test may change them between orders. init() makes
    // a new worker for each test, which brings back these defaults.
    bool linkUp = true;
    bool linkOnSocket = false;
    bool echoReceivedData = false;
    bool keepAliveOk = true;
    int answerDelay = 50;
    QVariantMap lateAnswer { { "late", true } };
    QList<Run> runs;

signals:
    void sigRan(QString command, qulonglong orderId);

private:
    // Wraps a body so that its run is recorded and announced first. In a trace "ran" therefore
    // stands ahead of the answer it leads to, and a slot connected directly to sigRan runs before
    // the body has given its result. The body does not see the input; tests read that from runs.
    template<typename Body>
    void declare(const QString &command, Body body)
    {
        declareFunction(command, DWorkerFunction(this, [this, command, body](quint64 orderId, const QVariantMap &in,
                                                                              QVariantMap &out) {
                            runs.append({ orderId, command, in, m_clock.elapsed() });
                            emit sigRan(command, orderId);
                            return body(orderId, out);
                        }));
    }

    QElapsedTimer m_clock;
};

using StationTest::SilentTcpHost;

// The end report of an order that failed with error code 1. An undeclared command does not fit
// this shape: its report has code 6 and no "errDetails".
QVariantMap failure(quint64 orderId, const QString &command, const QVariantMap &in, const QString &details)
{
    return { { "doneOk", false },
             { "errorCode", 1 },
             { "errorData",
               QVariantMap { { "orderId", QVariant::fromValue<qulonglong>(orderId) },
                             { "commandName", command },
                             { "instructionParameters", in },
                             { "errDetails", details } } } };
}

const QVariantMap c_doneOk { { "doneOk", true }, { "errorCode", 0 } };

// Lower bounds on waits leave 5 %: Qt's coarse timers may fire that much early.

} // namespace

class TestDAbstractWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Queue
    void reportsStartedWhenNew();
    void runsASynchronousFunction();
    void endsAnUndeclaredCommand();
    void keepsTheLastValidDeclaration();
    void runsAnOrderItHoldsAgain();
    void refusesOrdersWhileDisconnected_data();
    void refusesOrdersWhileDisconnected();
    void answersADisconnectOfADownLinkAsDone();
    void runsQueuedOrdersOneAtATimeInStartOrder();
    void failsAnAnswerThatNeverComes();
    void takesTheFlagOfALateAnswerFromIt_data();
    void takesTheFlagOfALateAnswerFromIt();
    void repeatsARecurrentOrder_data();
    void repeatsARecurrentOrder();
    void endsAStoppedOrder_data();
    void endsAStoppedOrder();
    void answersEverySetOfASubscription();
    void endsASubscriptionStoppedFromItsAnswerOnce();
    void endsARunThatFailedForWantOfAnAnswerOnce_data();
    void endsARunThatFailedForWantOfAnAnswerOnce();
    void stopsTheOrderNamedByStopInstruction_data();
    void stopsTheOrderNamedByStopInstruction();
    void letsTheRunUnderWayEndFirst_data();
    void letsTheRunUnderWayEndFirst();

    // Retries and the error limiter
    void retriesAFailedOrderOnce();
    void takesThreeFailuresWithinFiveSecondsForALostConnection();
    void forgetsFailuresSixSecondsApart();
    void dropsOrdersThatWaitTooLongInTheQueue();
    void dropsTheQueueForANewConnection();
    void dropsAnOlderConnectThatDidNotRun();

    // Keep-alive
    void runsTheKeepAliveEveryInterval();
    void postponesTheKeepAliveAfterAnotherSuccess();
    void retriesAKeepAliveDroppedFromTheQueue();
    void closesTheLinkWhenTheKeepAliveFailsForGood_data();
    void closesTheLinkWhenTheKeepAliveFailsForGood();
    void keepsTheKeepAliveOffTheIdsOfItsOrders();

    // Connection
    void connectsToAListeningServer();
    void reportsARefusedConnectionAtOnce();
    void givesUpOnASilentHostAfterSixWindows();
    void runsNothingElseWhileConnecting();
    void endsAnOlderConnectThatANewerOneReplaces_data();
    void endsAnOlderConnectThatANewerOneReplaces();
    void disconnectsFromTheServer();
    void takesTheKeepAliveOfItsConnect_data();
    void takesTheKeepAliveOfItsConnect();
    void takesItsConnectionParameters_data();
    void takesItsConnectionParameters();
    void handsReceivedBytesToTheRunningOrder_data();
    void handsReceivedBytesToTheRunningOrder();
    void takesAReadAnswerAfterTheLateOnesGivenBefore();

    // Lifetime
    void goesQuietlyWithOrdersInFlight();

    // The local road
    void endsTheCommandOfALocalInstruction_data();
    void endsTheCommandOfALocalInstruction();

private:
    // Calls the slot directly, so whatever the worker decides at once, such as a refusal or the
    // drop of a queued order, is in the log when this returns. The default timeout is the running
    // time-out of the order, in milliseconds.
    quint64 start(const QString &command, const QVariantMap &in = {}, int timeout = 1000)
    {
        const quint64 orderId = ++m_nextOrderId;
        m_worker->sltStartOrder(orderId, command, in, timeout);
        return orderId;
    }
    //! The log entries of \a orderId, with the status changes among them, as "name" or "status:N".
    QStringList trace(quint64 orderId = 0) const;
    // Gives an empty map when the order has no such signal, which tests use to show that an order
    // has not ended.
    QVariantMap lastOf(const QString &name, quint64 orderId) const;
    //! The ids of the ended orders, in the order of their ends.
    QList<quint64> endedOrders() const;
    quint64 connectTo(quint16 port, int timeout = 50);
    //! Connects the worker to \a server; the server's side of the link, or null when it did not come up.
    QTcpSocket *connectToServer(QTcpServer &server);

    TestWorker *m_worker = nullptr;
    SignalLog *m_log = nullptr;
    // init() does not reset it, and Qt Test runs the slots on one object, so ids go on rising from
    // 1001 through the whole program and are not used twice.
    quint64 m_nextOrderId = 1000;
};

void TestDAbstractWorker::init()
{
    // The signals are watched before the first order starts, since some are emitted from within
    // sltStartOrder().
    m_worker = new TestWorker;
    m_log = new SignalLog;
    m_log->watch(m_worker, &DAbstractWorker::sigStatusChanged, c_status);
    m_log->watch(m_worker, &DAbstractWorker::sigOrderAnswer, c_answer);
    m_log->watch(m_worker, &DAbstractWorker::sigOrderDone, c_done);
    m_log->watch(m_worker, &DAbstractWorker::sigOrderError, c_error);
    m_log->watch(m_worker, &TestWorker::sigRan, c_ran);
}

void TestDAbstractWorker::cleanup()
{
    // The worker goes first, so the log it reports to still exists while it is destroyed. A test
    // may have deleted the worker itself and set the pointer to null, in which case this delete
    // does nothing.
    delete m_worker;
    delete m_log;
}

// Without an id, the events of every order are listed. A status change carries no order id, so it
// is kept whatever the filter: when several orders run, the trace of one also holds the status
// changes caused by the others.
QStringList TestDAbstractWorker::trace(quint64 orderId) const
{
    QStringList names;
    for (const SignalLog::Entry &entry : m_log->entries()) {
        if (entry.signal == c_status) {
            names << QStringLiteral("status:%1").arg(entry.arguments.at(0).toInt());
            continue;
        }
        // sigRan carries the command first and the order id second; the answer, done and error
        // signals start with the order id.
        const int idIndex = entry.signal == c_ran ? 1 : 0;
        if (orderId == 0 || entry.arguments.at(idIndex).toULongLong() == orderId)
            names << (entry.signal == c_ran ? c_ran + QLatin1Char(':') + entry.arguments.at(0).toString()
                                            : entry.signal);
    }
    return names;
}

QVariantMap TestDAbstractWorker::lastOf(const QString &name, quint64 orderId) const
{
    // This reads argument 0 as the order id and argument 1 as a map, so it suits the answer, done
    // and error signals but neither sigRan nor the status signal.
    QVariantMap last;
    for (const QVariantList &arguments : m_log->emissions(name))
        if (arguments.at(0).toULongLong() == orderId)
            last = arguments.at(1).toMap();
    return last;
}

QList<quint64> TestDAbstractWorker::endedOrders() const
{
    QList<quint64> ended;
    for (const QVariantList &arguments : m_log->emissions(c_done))
        ended << arguments.at(0).toULongLong();
    return ended;
}

// From here on the state of the socket decides whether the worker is connected. A timeout of 50
// gives windows of 500 ms, so six of them take 3 s. The order's own time-out of 10 s lies well
// beyond that and leaves the outcome to the attempt itself.
quint64 TestDAbstractWorker::connectTo(quint16 port, int timeout)
{
    m_worker->linkOnSocket = true;
    return start(QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", port }, { "timeout", timeout } },
                 10000);
}

QTcpSocket *TestDAbstractWorker::connectToServer(QTcpServer &server)
{
    if (!server.listen(QHostAddress::LocalHost))
        return nullptr;
    connectTo(server.serverPort());
    // waitFor() counts from the start of the log, so this must be the first answer of the test: an
    // earlier one would satisfy the wait before the link is up.
    if (!m_log->waitFor(c_answer))
        return nullptr;
    if (!server.hasPendingConnections() && !server.waitForNewConnection(1000))
        return nullptr;
    // The socket is a child of the server, as Qt defines it. The caller must keep the server alive
    // for as long as it uses the socket, and does not delete it.
    return server.nextPendingConnection();
}

void TestDAbstractWorker::reportsStartedWhenNew()
{
    QCOMPARE(m_worker->getStatus(), ILocalWorker::CePsStarted);
    QCOMPARE(m_worker->currentOrderId(), 0ULL);

    // The local destination finds the worker side through the interface's names.
    void *worker = static_cast<DAbstractWorker *>(m_worker);
    // Both casts are made before the conversion to void *. With several bases the address of the
    // interface may differ from that of the object, and qt_metacast() has to return the adjusted
    // one for the interface's names.
    void *localWorker = static_cast<ILocalWorker *>(m_worker);
    QCOMPARE(m_worker->qt_metacast("DAbstractWorker"), worker);
    QCOMPARE(m_worker->qt_metacast("ILocalWorker"), localWorker);
    QCOMPARE(m_worker->qt_metacast("fr.velmar.rd.box.ILocalWorker/1.0"), localWorker);
    QCOMPARE(qobject_cast<ILocalWorker *>(static_cast<QObject *>(m_worker)), static_cast<ILocalWorker *>(m_worker));
}

void TestDAbstractWorker::runsASynchronousFunction()
{
    const quint64 id = start(QStringLiteral("succeed"), { { "in", 2 } });
    QVERIFY(m_log->waitFor(c_done));
    // The worker changes its status once more after it has reported the end, so the trace is
    // complete at the second status change and not yet at "done".
    QVERIFY(m_log->waitFor(c_status, 2));
    QCOMPARE(trace(id), QStringList({ "status:7", "ran:succeed", "answer", "done", "status:6" }));
    QCOMPARE(lastOf(c_answer, id), QVariantMap({ { "v", 1 } }));
    QCOMPARE(lastOf(c_done, id), c_doneOk);
    QCOMPARE(m_worker->runs.first().in, QVariantMap({ { "in", 2 } }));
    QCOMPARE(m_worker->currentOrderId(), 0ULL);
}

void TestDAbstractWorker::endsAnUndeclaredCommand()
{
    LogCapture log;
    const QVariantMap in { { "a", 1 } };
    const quint64 id = start(QStringLiteral("unknown"), in);
    // There is no wait: the order is ended from within sltStartOrder(). It takes no place in the
    // queue, gives no answer and is not retried.
    QCOMPARE(lastOf(c_done, id),
             QVariantMap({ { "doneOk", false },
                           { "errorCode", 6 },
                           { "errorData",
                             QVariantMap { { "orderId", QVariant::fromValue<qulonglong>(id) },
                                           { "commandName", "unknown" },
                                           { "instructionParameters", in } } } }));
    QCOMPARE(log.count(QStringLiteral("ERROR: addOrder orderId = %1 , no function").arg(id)), 1);
    QCOMPARE(m_log->count(c_answer), 0);
}

void TestDAbstractWorker::keepsTheLastValidDeclaration()
{
    LogCapture log;
    // Built without declare(), so its runs are neither recorded nor announced. The test has to
    // wait for the end of the order instead of its run.
    const DWorkerFunction answersTwo(m_worker, [](quint64, const QVariantMap &, QVariantMap &out) {
        out = { { "v", 2 } };
        return true;
    });
    QVERIFY(!m_worker->declareFunction(QString(), answersTwo));
    QCOMPARE(log.count(QStringLiteral("ERROR: Set an empty command name is not allowed")), 1);
    QVERIFY(!m_worker->declareFunction(QStringLiteral("succeed"), DWorkerFunction()));
    QCOMPARE(log.count(QStringLiteral("ERROR: Set a null callback is not allowed")), 1);

    // The refused declarations left the first function in place.
    const quint64 first = start(QStringLiteral("succeed"));
    QVERIFY(m_log->waitFor(c_done));
    QCOMPARE(lastOf(c_answer, first), QVariantMap({ { "v", 1 } }));

    QVERIFY(m_worker->declareFunction(QStringLiteral("succeed"), answersTwo));
    const quint64 second = start(QStringLiteral("succeed"));
    QVERIFY(m_log->waitFor(c_done, 2));
    QCOMPARE(lastOf(c_answer, second), QVariantMap({ { "v", 2 } }));
}

void TestDAbstractWorker::runsAnOrderItHoldsAgain()
{
    const QVariantMap in { { "subscription", true } };
    const quint64 id = start(QStringLiteral("subscribe"), in);
    QVERIFY(m_log->waitFor(c_ran));
    // An answer does not end a subscription, so the worker still holds the order when the same id
    // comes in again.
    m_worker->setAsyncResults(id, { { "event", 1 } });
    QVERIFY(m_log->waitFor(c_answer));

    // The same id again: the order it holds runs once more, with its own input.
    m_worker->sltStartOrder(id, QStringLiteral("subscribe"), { { "other", 1 } }, 1000);
    QVERIFY(m_log->waitFor(c_ran, 2));
    const QList<TestWorker::Run> runs = m_worker->runsOf("subscribe");
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(1).orderId, id);
    // The input given with the repeated id, {"other": 1}, is not used; the second run gets the
    // input the order was first started with.
    QCOMPARE(runs.at(1).in, in);
    m_worker->setAsyncResults(id, { { "event", 2 } });
    QVERIFY(m_log->waitFor(c_answer, 2));
    QCOMPARE(lastOf(c_answer, id), QVariantMap({ { "event", 2 } }));
    QCOMPARE(m_log->count(c_done), 0);
}

void TestDAbstractWorker::refusesOrdersWhileDisconnected_data()
{
    QTest::addColumn<QString>("command");
    // The three rows fix the order of the checks. The name "connect" is matched with its case, so
    // "Connect" is refused like any other command. An undeclared command is refused for the
    // missing link too, and not ended with error code 6: the link is looked at before the
    // function.
    QTest::newRow("declared") << "succeed";
    QTest::newRow("connect with another case") << "Connect";
    QTest::newRow("undeclared") << "unknown";
}

void TestDAbstractWorker::refusesOrdersWhileDisconnected()
{
    QFETCH(QString, command);
    m_worker->linkUp = false;
    m_worker->declareInstantConnect();
    const quint64 refused = start(command);
    // The refusal comes as an error signal from within start(), with neither an answer nor an end
    // report.
    QCOMPARE(m_log->emissions(c_error),
             QList<QVariantList>({ { QVariant::fromValue<qulonglong>(refused), QVariantMap { { "Connection", "Undone" } } } }));

    // Only "connect" is taken, and it runs.
    const quint64 connect = start(QStringLiteral("connect"));
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(c_answer), 1, StationTest::c_eventuallyMs);
    // There is no "done" in the trace: a connect that has succeeded stays with the worker as its
    // connect order and is ended later, for instance when the connection is lost.
    QCOMPARE(trace(), QStringList({ "error", "status:7", "ran:connect", "answer", "status:6" }));
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "connected", true } }));
}

void TestDAbstractWorker::runsQueuedOrdersOneAtATimeInStartOrder()
{
    m_worker->answerDelay = 150;
    const quint64 later = start(QStringLiteral("later"));
    const quint64 first = start(QStringLiteral("succeed"));
    const quint64 second = start(QStringLiteral("count"));
    QVERIFY(m_log->waitFor(c_done, 3));
    // "succeed" and "count" are started while "later" waits for its answer, yet their runs begin
    // after its end. The whole trace is compared, so two orders overlapping, or a status change
    // missing between them, would show.
    QCOMPARE(trace(),
             QStringList({ "status:7", "ran:later", "status:8", "answer", "done", "status:6", "status:7",
                           "ran:succeed", "answer", "done", "status:6", "status:7", "ran:count", "answer", "done",
                           "status:6" }));
    QCOMPARE(endedOrders(), QList<quint64>({ later, first, second }));
    QCOMPARE(lastOf(c_answer, later), m_worker->lateAnswer);
    // "succeed" cannot run before "later" has answered, 150 ms into its run. The bound is a little
    // lower because the timer may fire early.
    QVERIFY(m_worker->runsOf("succeed").first().atMs - m_worker->runsOf("later").first().atMs >= 135);
}

void TestDAbstractWorker::failsAnAnswerThatNeverComes()
{
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const quint64 id = start(QStringLiteral("never"), {}, 3000);
    const QString line = QStringLiteral("ERROR: OrderId = %1 worker communication failed").arg(id);
    QVERIFY(StationTest::waitUntil([&] { return log.count(line) == 1; }));
    // A run that gives no answer is taken as failed after 500 ms of silence; 475 is that less the
    // 5 %. The order's own time-out of 3000 ms plays no part here.
    QVERIFY(clock.elapsed() >= 475);
    // Well before the running time-out of 3000 ms.
    QVERIFY(clock.elapsed() < 2500);
    // It fails like any other run: retried once, then given up.
    QVERIFY(m_log->waitFor(c_done));
    // One line for the first run and one for its retry, which stays silent as well.
    QCOMPARE(log.count(line), 2);
    QCOMPARE(m_worker->runsOf("never").size(), 2);
    QCOMPARE(lastOf(c_done, id), failure(id, "never", {}, "No answer in time"));
}

void TestDAbstractWorker::takesTheFlagOfALateAnswerFromIt_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("doneOk");
    // An answer with no "doneOk" key counts as a success. If the key is there, its value decides,
    // and the other keys have no say.
    QTest::newRow("without doneOk") << QVariantMap { { "v", 2 } } << true;
    QTest::newRow("doneOk true") << QVariantMap { { "doneOk", true } } << true;
    QTest::newRow("doneOk false") << QVariantMap { { "doneOk", false }, { "connected", false } } << false;
}

void TestDAbstractWorker::takesTheFlagOfALateAnswerFromIt()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, doneOk);
    m_worker->lateAnswer = answer;
    const quint64 id = start(QStringLiteral("later"));
    QVERIFY(m_log->waitFor(c_answer));
    // The answer is passed on as it was given, its "doneOk" key included, whether the run
    // succeeded or not.
    QCOMPARE(lastOf(c_answer, id), answer);
    if (doneOk) {
        QVERIFY(m_log->waitFor(c_done));
        QCOMPARE(lastOf(c_done, id), c_doneOk);
        QCOMPARE(m_worker->runsOf("later").size(), 1);
    } else {
        // A failed run, so it is run once more.
        QTRY_COMPARE_WITH_TIMEOUT(m_worker->runsOf("later").size(), 2, StationTest::c_eventuallyMs);
    }
}

void TestDAbstractWorker::repeatsARecurrentOrder_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("minimumGap");
    QTest::addColumn<int>("maximumGap");
    // An interval of 5 ms is raised to a floor: the gap must reach 19 ms, which is 20 less the 5
    // %. The upper bounds are generous so that a busy machine does not fail the test.
    QTest::newRow("shorter than the floor") << 5 << 19 << 1000;
    QTest::newRow("300 ms") << 300 << 280 << 1500;
}

void TestDAbstractWorker::repeatsARecurrentOrder()
{
    QFETCH(int, interval);
    QFETCH(int, minimumGap);
    QFETCH(int, maximumGap);
    const quint64 id = start(QStringLiteral("count"), { { "recurrent", true }, { "recurrentInterval", interval } });
    QVERIFY(m_log->waitFor(c_ran, 3));
    const QList<TestWorker::Run> runs = m_worker->runs;
    for (int i = 1; i < 3; ++i) {
        const qint64 gap = runs.at(i).atMs - runs.at(i - 1).atMs;
        QVERIFY2(gap >= minimumGap && gap <= maximumGap, qPrintable(QString::number(gap)));
        // The runs of a recurrent order share one id, so a caller can match the answers to the
        // order it started.
        QCOMPARE(runs.at(i).orderId, id);
    }
    QCOMPARE(m_log->count(c_done), 0);
    // Two answers and not three: the wait above ends at the announcement of the third run, which
    // comes before that run has given its result.
    QVERIFY(m_log->count(c_answer) >= 2);
}

void TestDAbstractWorker::endsAStoppedOrder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("in");
    QTest::addColumn<bool>("duringARun");
    QTest::addColumn<QVariantMap>("lateAnswer");
    const QVariantMap recurrent { { "recurrent", true }, { "recurrentInterval", 300 } };
    const QVariantMap succeeded { { "late", true } };
    // The rows cover the moments at which a stop can arrive: between two runs, while a run waits
    // for its answer, after a failed run, and while a subscription waits for a set. In the rows
    // marked true, the run under way has to finish first.
    QTest::newRow("recurrent, between two runs") << "count" << recurrent << false << succeeded;
    QTest::newRow("recurrent, during a run") << "later" << recurrent << true << succeeded;
    QTest::newRow("recurrent, stopped failing between runs") << "fail" << recurrent << false << succeeded;
    // A failed run would be sent again 20 ms later; a stopped one is not.
    QTest::newRow("one-shot, failing during a run") << "later" << QVariantMap() << true
                                                    << QVariantMap { { "doneOk", false } };
    QTest::newRow("subscription, waiting for sets") << "subscribe" << QVariantMap { { "subscription", true } }
                                                    << false << succeeded;
}

void TestDAbstractWorker::endsAStoppedOrder()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, in);
    QFETCH(bool, duringARun);
    QFETCH(QVariantMap, lateAnswer);
    // Long enough for the stop to arrive while "later" still waits for its answer.
    m_worker->answerDelay = 200;
    m_worker->lateAnswer = lateAnswer;
    const quint64 id = start(command, in);
    QVERIFY(m_log->waitFor(c_ran));
    // Between two runs means that the current run is over, which its answer shows. A subscription
    // has given no answer yet at this point, so for it the run alone is awaited.
    if (!duringARun && command != QLatin1String("subscribe"))
        QVERIFY(m_log->waitFor(c_answer));
    const int answersBefore = m_log->count(c_answer);

    m_worker->sltStopOrder(id);
    QVERIFY(m_log->waitFor(c_done));
    // A stopped order ends as done even if its last run failed: a stop asked for is not reported
    // as a failure.
    QCOMPARE(lastOf(c_done, id), c_doneOk);
    // A run under way still gives its answer, and then nothing comes back.
    QCOMPARE(m_log->count(c_answer), answersBefore + (duringARun ? 1 : 0));
    // 350 ms outlast both the 300 ms of the recurrence and the 20 ms before a retry, so a run that
    // was still planned would appear here as the second one.
    QVERIFY(!m_log->waitFor(c_ran, 2, 350));
    QCOMPARE(m_log->count(c_done), 1);

    // The queue goes on with the next order.
    start(QStringLiteral("succeed"));
    QVERIFY(m_log->waitFor(c_done, 2));
    QCOMPARE(m_worker->runs.last().command, QStringLiteral("succeed"));
}

void TestDAbstractWorker::answersEverySetOfASubscription()
{
    // The time-out of 100 ms would end an ordinary order. The wait below lasts three times as
    // long, and the subscription must still be there after it.
    const quint64 id = start(QStringLiteral("subscribe"), { { "subscription", true } }, 100);
    QVERIFY(m_log->waitFor(c_ran));
    // No running time-out: a set that comes much later is still taken.
    QVERIFY(!m_log->waitFor(c_answer, 1, 300));
    m_worker->setAsyncResults(id, { { "event", 1 } });
    // The second set is given before the event loop has run. Both must come out as answers of
    // their own and in this order, with neither replacing the other.
    m_worker->setAsyncResults(id, { { "event", 2 } });
    // No order with this id was started, so its answer is dropped and must not reach the
    // subscription.
    m_worker->setAsyncResults(id + 1, { { "event", 3 } });
    QVERIFY(m_log->waitFor(c_answer, 2));
    QVERIFY(!m_log->waitFor(c_answer, 3, 100));
    QCOMPARE(m_log->emissions(c_answer).at(0).at(1).toMap(), QVariantMap({ { "event", 1 } }));
    QCOMPARE(m_log->emissions(c_answer).at(1).at(1).toMap(), QVariantMap({ { "event", 2 } }));
    QCOMPARE(m_log->count(c_done), 0);
}

void TestDAbstractWorker::endsASubscriptionStoppedFromItsAnswerOnce()
{
    const quint64 id = start(QStringLiteral("subscribe"), { { "subscription", true } });
    QVERIFY(m_log->waitFor(c_ran));
    // A listener of the worker's own thread may stop the order while it is being answered.
    connect(m_worker, &DAbstractWorker::sigOrderAnswer, this,
            [this, id](qulonglong orderId) {
                if (orderId == id)
                    m_worker->sltStopOrder(id);
            },
            Qt::DirectConnection);
    // The stop runs inside the emission of this answer, while the worker is still handling the
    // set. When it comes back to that work, the order may already be ended, and it must not end it
    // again.
    m_worker->setAsyncResults(id, { { "event", 1 } });
    QVERIFY(m_log->waitFor(c_done));
    QCOMPARE(lastOf(c_done, id), c_doneOk);
    QVERIFY(!m_log->waitFor(c_done, 2, 100));
    QCOMPARE(m_worker->getStatus(), ILocalWorker::CePsReady);
}

void TestDAbstractWorker::endsARunThatFailedForWantOfAnAnswerOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("timeout");
    // Each row has something that arrives after the run has failed by its silence at 500 ms: in
    // the first the running time-out at 1000 ms, in the second the answer at 900 ms.
    QTest::newRow("its running time-out comes later") << "never" << 1000;
    QTest::newRow("its answer comes later") << "later" << 3000;
}

void TestDAbstractWorker::endsARunThatFailedForWantOfAnAnswerOnce()
{
    QFETCH(QString, command);
    QFETCH(int, timeout);
    LogCapture log;
    m_worker->answerDelay = 900;
    const quint64 id = start(command, { { "recurrent", true }, { "recurrentInterval", 2000 } }, timeout);
    // The first answer is that of the failure itself. The log line checked next shows that it came
    // from the silence and not from the late answer.
    QVERIFY(m_log->waitFor(c_answer));
    QCOMPARE(log.count(QStringLiteral("ERROR: OrderId = %1 worker communication failed").arg(id)), 1);
    // The next run is 2000 ms away: until then the failed run gives nothing more.
    QVERIFY(!m_log->waitFor(c_answer, 2, 1200));
    QCOMPARE(m_worker->runs.size(), 1);
    QCOMPARE(m_worker->getStatus(), ILocalWorker::CePsReady);
}

void TestDAbstractWorker::stopsTheOrderNamedByStopInstruction_data()
{
    QTest::addColumn<QVariant>("target");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<bool>("stops");
    QTest::newRow("the order") << QVariant() << true << true;
    QTest::newRow("as text") << QVariant(QStringLiteral("abc")) << false << false;
    QTest::newRow("missing") << QVariant(QVariant::Invalid) << false << false;
    // Zero is a readable id that names no order here: the instruction succeeds and stops nothing.
    // Text that is no number, or no id at all, makes it answer with doneOk false.
    QTest::newRow("zero") << QVariant(0) << true << false;
}

void TestDAbstractWorker::stopsTheOrderNamedByStopInstruction()
{
    QFETCH(QVariant, target);
    QFETCH(bool, doneOk);
    QFETCH(bool, stops);
    const quint64 recurrent = start(QStringLiteral("count"), { { "recurrent", true }, { "recurrentInterval", 300 } });
    QVERIFY(m_log->waitFor(c_answer));
    QVariantMap in;
    // The id of the recurrent order does not exist yet when the data rows are built, so this row
    // is known by its tag and gets its target here. The row "missing" also has an invalid target,
    // and for it nothing is inserted.
    if (QTest::currentDataTag() == QByteArray("the order"))
        in.insert("orderId", QVariant::fromValue<qulonglong>(recurrent));
    else if (target.isValid())
        in.insert("orderId", target);
    const quint64 stop = start(QStringLiteral("stopInstruction"), in);
    // Two ends are expected when the order is stopped, its own and that of "stopInstruction";
    // otherwise there is just the latter.
    QVERIFY(m_log->waitFor(c_done, stops ? 2 : 1));
    QCOMPARE(lastOf(c_answer, stop), QVariantMap({ { "doneOk", doneOk } }));
    QCOMPARE(lastOf(c_done, recurrent).isEmpty(), !stops);
}

void TestDAbstractWorker::letsTheRunUnderWayEndFirst_data()
{
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("a subscription's set") << false;
    // Its silence counts every 500 ms, here before the next run a quarter of the interval later.
    QTest::newRow("a keep-alive's silence") << true;
}

void TestDAbstractWorker::letsTheRunUnderWayEndFirst()
{
    QFETCH(bool, keepAlive);
    // Long enough for an event of another order to fall within the run of "later", and below the
    // 500 ms after which "later" itself would fail by its silence.
    m_worker->answerDelay = 380;
    quint64 subscription = 0;
    quint64 waiting = 0;
    quint64 next = 0;
    if (keepAlive) {
        m_worker->keepAliveOk = false;
        // Counted from the first failed run of the keep-alive: "later" starts at 200 ms and
        // answers at 580. The silence of the keep-alive is counted at 500, and its next run is due
        // at 600, a quarter of 2400. So the silence falls within the run of "later", and that run
        // is over before the keep-alive comes again.
        m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 2400);
        m_worker->startKeepAliveFunction();
        // A little after its first failed run, so that its silence falls within the next order's wait.
        // Timed from that run itself: on a busy machine a timer of the test's own could fire before it.
        connect(m_worker, &TestWorker::sigRan, m_worker, [&](const QString &command) {
            if (command != QLatin1String("ka") || m_worker->runs.size() != 1)
                return;
            QTimer::singleShot(200, m_worker, [&] {
                waiting = start(QStringLiteral("later"));
                next = start(QStringLiteral("succeed"));
            });
        });
        QVERIFY(m_log->waitFor(c_ran, 2, 4000));
        QCOMPARE(m_worker->runs.at(1).command, QStringLiteral("later"));
    } else {
        subscription = start(QStringLiteral("subscribe"), { { "subscription", true } });
        QVERIFY(m_log->waitFor(c_ran));
        // The first set is awaited before "later" starts, so the subscription's own run is over
        // and the queue can move on. The second set then arrives during the run of "later".
        m_worker->setAsyncResults(subscription, { { "event", 1 } });
        QVERIFY(m_log->waitFor(c_answer));
        waiting = start(QStringLiteral("later"));
        QVERIFY(m_log->waitFor(c_ran, 2));
        m_worker->setAsyncResults(subscription, { { "event", 2 } });
        next = start(QStringLiteral("succeed"));
    }
    QVERIFY(m_log->waitFor(c_done, 2, 3000));
    // One order at a time: the next one waited for the answer of the one under way.
    QCOMPARE(endedOrders(), QList<quint64>({ waiting, next }));
    QCOMPARE(lastOf(c_answer, waiting), m_worker->lateAnswer);
    QCOMPARE(lastOf(c_done, waiting), c_doneOk);
    if (!keepAlive)
        QCOMPARE(lastOf(c_answer, subscription), QVariantMap({ { "event", 2 } }));
}

void TestDAbstractWorker::retriesAFailedOrderOnce()
{
    LogCapture log;
    const QVariantMap in { { "p", 1 } };
    const quint64 id = start(QStringLiteral("fail"), in);
    QVERIFY(m_log->waitFor(c_done));
    // Each run gives its answer, the failed ones too, but the end is reported once, after the
    // retry. The status changes between the runs show that the retry goes through the queue again.
    QCOMPARE(trace(id), QStringList({ "status:7", "ran:fail", "answer", "status:6", "status:7", "ran:fail", "answer",
                                      "done", "status:6" }));
    const QList<TestWorker::Run> runs = m_worker->runsOf("fail");
    QCOMPARE(runs.size(), 2);
    // The retry is sent 20 ms after the failure; 19 is that less the 5 %.
    QVERIFY(runs.at(1).atMs - runs.at(0).atMs >= 19);
    for (const QVariantList &answer : m_log->emissions(c_answer))
        QCOMPARE(answer.at(1).toMap(), QVariantMap({ { "reason", "failed" } }));
    QCOMPARE(lastOf(c_done, id), failure(id, "fail", in, "Retry skipped"));

    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("[-- WORKER --] : orderId ="));
    // The count in brackets leaves out the failure being reported. The first line therefore says 1
    // (0 since last 5 seconds) and the second 2 (1 since last 5 seconds).
    QCOMPARE(lines.size(), 2);
    const QString order = QStringLiteral("[-- WORKER --] : orderId = %1 (fail").arg(id);
    QVERIFY2(lines.at(0).message().startsWith(order), qPrintable(lines.at(0).message()));
    QVERIFY(lines.at(0).message().endsWith(
        QStringLiteral("failed: retry sent . Failure count = 1 (0 since last 5 seconds)")));
    QVERIFY(lines.at(1).message().endsWith(
        QStringLiteral("failed: retry skipped . Failure count = 2 (1 since last 5 seconds)")));
    QVERIFY(!m_log->waitFor(c_ran, 3, 150));
}

void TestDAbstractWorker::takesThreeFailuresWithinFiveSecondsForALostConnection()
{
    LogCapture log;
    // The clock stands still, so for the worker all the failures fall within the same five
    // seconds. The first "fail" order brings two, its run and its retry. The first run of the
    // second order is the third and reaches the limit, so that order gets no retry.
    m_worker->setFailureClock([] { return qint64(1000); });
    m_worker->declareInstantConnect();
    const quint64 connect = start(QStringLiteral("connect"));
    const quint64 subscription = start(QStringLiteral("subscribe"), { { "subscription", true } });
    QVERIFY(m_log->waitFor(c_ran, 2));
    // With its first set given, the subscription has ended its run but is still held, which makes
    // it one of the orders that the lost connection has to end.
    m_worker->setAsyncResults(subscription, { { "event", 1 } });
    const quint64 failing = start(QStringLiteral("fail"));
    QVERIFY(m_log->waitFor(c_done));
    QCOMPARE(lastOf(c_done, failing).value("errorData").toMap().value("errDetails").toString(),
             QStringLiteral("Retry skipped"));
    QVERIFY(!log.contains(QStringLiteral("Too many errors")));

    const quint64 last = start(QStringLiteral("fail"));
    // Four ends: the first "fail" order, then the connect, the subscription and the last order,
    // which end with the connection.
    QVERIFY(m_log->waitFor(c_done, 4));
    QCOMPARE(log.count(QStringLiteral("[-- WORKER --] : Too many errors occurred 3 / 3 in less than 5 seconds, "
                                      "total = 3")),
             1);
    // The connect order is told of the loss by a last answer and is then ended as done, while the
    // other orders held end as failed with "Connection lost".
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "connected", false } }));
    QCOMPARE(lastOf(c_done, connect), c_doneOk);
    QCOMPARE(lastOf(c_done, subscription), failure(subscription, "subscribe", { { "subscription", true } },
                                                   "Connection lost"));
    QCOMPARE(lastOf(c_done, last), failure(last, "fail", {}, "Connection lost"));
    QCOMPARE(trace().last(), QStringLiteral("status:11"));
    QCOMPARE(m_worker->getStatus(), ILocalWorker::CePsFailure);
    // Nothing of the lost orders comes back.
    QVERIFY(!m_log->waitFor(c_ran, m_worker->runs.size() + 1, 150));
}

void TestDAbstractWorker::forgetsFailuresSixSecondsApart()
{
    LogCapture log;
    const auto now = std::make_shared<qint64>(1000);
    // Each reading lies 6 s after the one before, whatever the real time, so no two failures share
    // a span of five seconds. The value is shared with the function because the worker keeps that
    // function until cleanup(), after this test has returned.
    m_worker->setFailureClock([now] { return *now += 6; });
    m_worker->declareInstantConnect();
    start(QStringLiteral("connect"));
    // One after the other: each is retried once, and its failures are 6 s apart.
    for (int order = 1; order <= 3; ++order) {
        start(QStringLiteral("fail"));
        QVERIFY(m_log->waitFor(c_done, order));
    }
    // Three orders, each run once and retried once. Without the forgetting, the third failure
    // would already have closed the connection.
    QCOMPARE(m_worker->runsOf("fail").size(), 6);
    QVERIFY(!log.contains(QStringLiteral("Too many errors")));
    QVERIFY(!trace().contains(QStringLiteral("status:11")));
    QCOMPARE(m_worker->getStatus(), ILocalWorker::CePsReady);
}

void TestDAbstractWorker::dropsOrdersThatWaitTooLongInTheQueue()
{
    // In this status the worker still accepts orders, since the link itself is up, but it starts
    // none from its queue. They can leave it by the time-out alone.
    m_worker->setStatus(ILocalWorker::CePsFailure);
    QElapsedTimer clock;
    clock.start();
    const QVariantMap in { { "x", 3 } };
    const quint64 first = start(QStringLiteral("succeed"), in);
    const quint64 second = start(QStringLiteral("count"));
    QVERIFY(m_log->waitFor(c_done, 2, 4000));
    // The queue's time-out is 2500 ms; 2375 is that less the 5 %. The orders' own time-out of 1000
    // ms does not end them, as they have not started to run.
    QVERIFY(clock.elapsed() >= 2375);
    QCOMPARE(lastOf(c_done, first), failure(first, "succeed", in, "Dropped from queue"));
    QCOMPARE(lastOf(c_done, second), failure(second, "count", {}, "Dropped from queue"));
    QVERIFY(m_worker->runs.isEmpty());
}

void TestDAbstractWorker::dropsTheQueueForANewConnection()
{
    m_worker->declareInstantConnect();
    m_worker->setStatus(ILocalWorker::CePsFailure);
    const quint64 waiting = start(QStringLiteral("succeed"));
    const quint64 connect = start(QStringLiteral("connect"));
    // There is no wait: the new "connect" empties the queue from within sltStartOrder(), before it
    // runs itself.
    QCOMPARE(lastOf(c_done, waiting), failure(waiting, "succeed", {}, "Dropped from queue"));
    QVERIFY(m_log->waitFor(c_answer));
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "connected", true } }));
    QCOMPARE(m_worker->runsOf("succeed").size(), 0);
    // The one end is that of the dropped order. The connect has answered and stays held.
    QCOMPARE(m_log->count(c_done), 1);
}

void TestDAbstractWorker::dropsAnOlderConnectThatDidNotRun()
{
    m_worker->declareInstantConnect();
    const quint64 older = start(QStringLiteral("connect"));
    const quint64 newer = start(QStringLiteral("connect"));
    // Both orders are started in the same turn of the event loop, so the older one is still in the
    // queue when the newer arrives. It is dropped at once, without an answer.
    QCOMPARE(lastOf(c_done, older), failure(older, "connect", {}, "Dropped from queue"));
    QVERIFY(m_log->waitFor(c_answer));
    QCOMPARE(lastOf(c_answer, newer), QVariantMap({ { "connected", true } }));
    const QList<TestWorker::Run> runs = m_worker->runsOf("connect");
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().orderId, newer);
    QCOMPARE(m_log->count(c_done), 1);
}

void TestDAbstractWorker::runsTheKeepAliveEveryInterval()
{
    QElapsedTimer clock;
    clock.start();
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), { { "x", 1 } }, 400);
    m_worker->startKeepAliveFunction();
    QVERIFY(m_log->waitFor(c_ran, 3, 3000));
    const QList<TestWorker::Run> runs = m_worker->runsOf("ka");
    // The first run comes one interval after the start and not at the start, so three runs take 3
    // x 400 = 1200 ms; 1140 is that less the 5 %.
    QVERIFY(clock.elapsed() >= 1140);
    for (int i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs.at(i).orderId, runs.first().orderId);
        QCOMPARE(runs.at(i).in, QVariantMap({ { "x", 1 } }));
        if (i > 0) {
            const qint64 gap = runs.at(i).atMs - runs.at(i - 1).atMs;
            QVERIFY2(gap >= 375 && gap < 1500, qPrintable(QString::number(gap)));
        }
    }
    // A keep-alive that succeeds is the worker's own affair: it shows in runs and in the status,
    // but no answer, end or error goes out for it.
    QCOMPARE(m_log->count(c_answer), 0);
    QCOMPARE(m_log->count(c_done), 0);
    QCOMPARE(m_log->count(c_error), 0);
}

void TestDAbstractWorker::postponesTheKeepAliveAfterAnotherSuccess()
{
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 400);
    m_worker->startKeepAliveFunction();
    // A quarter of an interval after the first run, another order succeeds.
    connect(m_worker, &TestWorker::sigRan, this, [this](const QString &command) {
        if (command == QLatin1String("ka") && m_worker->runs.size() == 1)
            QTimer::singleShot(100, m_worker, [this] { start(QStringLiteral("succeed")); });
    });
    // Timeline: the keep-alive runs at 400 ms and "succeed" at about 500. Its success starts the
    // interval anew, so the next keep-alive comes at about 900 instead of 800.
    QVERIFY(m_log->waitFor(c_ran, 3, 2000));
    const QList<TestWorker::Run> runs = m_worker->runs;
    QCOMPARE(runs.at(1).command, QStringLiteral("succeed"));
    QCOMPARE(runs.at(2).command, QStringLiteral("ka"));
    // Measured from the other order's run. With no postponement the gap would be about 300 ms,
    // below the bound of 375.
    QVERIFY2(runs.at(2).atMs - runs.at(1).atMs >= 375, qPrintable(QString::number(runs.at(2).atMs - runs.at(1).atMs)));
}

void TestDAbstractWorker::retriesAKeepAliveDroppedFromTheQueue()
{
    m_worker->declareInstantConnect();
    // This keeps the worker from running its queue until the connect has succeeded, so the
    // keep-alive has to wait there.
    m_worker->setStatus(ILocalWorker::CePsFailure);
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 400);
    m_worker->startKeepAliveFunction();
    QElapsedTimer clock;
    clock.start();
    // The keep-alive is queued at 400 ms and waits; a new connection then empties the queue.
    QTimer::singleShot(600, this, [this] { start(QStringLiteral("connect")); });
    QVERIFY(m_log->waitFor(c_ran, 2, 3000));
    QCOMPARE(m_worker->runs.at(0).command, QStringLiteral("connect"));
    QCOMPARE(m_worker->runs.at(1).command, QStringLiteral("ka"));
    // Taken as a failed run: sent again a quarter of the interval later, with no end report.
    QVERIFY(m_worker->runs.at(1).atMs - m_worker->runs.at(0).atMs >= 90);
    // Long before the queue's own 2500 ms time-out would have dropped it.
    QVERIFY(clock.elapsed() < 2500);
    QCOMPARE(m_log->count(c_done), 0);
}

void TestDAbstractWorker::closesTheLinkWhenTheKeepAliveFailsForGood_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("not connected") << false;
}

void TestDAbstractWorker::closesTheLinkWhenTheKeepAliveFailsForGood()
{
    QFETCH(bool, connected);
    // A failed keep-alive is sent again after 100 ms, a quarter of the interval. Six runs thus
    // take about 400 + 5 x 100 = 900 ms.
    m_worker->keepAliveOk = false;
    // Being without a link does not keep the keep-alive from running, unlike the orders given to
    // sltStartOrder(). It decides whether the final failure is reported.
    m_worker->linkUp = connected;
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 400);
    m_worker->startKeepAliveFunction();
    QVERIFY(m_log->waitFor(c_ran, 6, 3000));
    const QList<TestWorker::Run> runs = m_worker->runsOf("ka");
    for (int i = 1; i < runs.size(); ++i) {
        QCOMPARE(runs.at(i).orderId, runs.first().orderId);
        const qint64 gap = runs.at(i).atMs - runs.at(i - 1).atMs;
        // A quarter of the interval, not a whole one.
        QVERIFY2(gap >= 90 && gap < 375, qPrintable(QString::number(gap)));
    }
    if (connected) {
        QVERIFY(m_log->waitFor(c_error));
        QCOMPARE(m_log->emissions(c_error).first(),
                 QVariantList({ QVariant::fromValue<qulonglong>(runs.first().orderId),
                                QVariantMap { { "keepAlive", "Failure" } } }));
    }
    // The sixth failure is the last: no seventh run follows, though 300 ms would leave room for
    // three more at this pace.
    QVERIFY(!m_log->waitFor(c_ran, 7, 300));
    // The error is sent for a link that was up. With the link already down, the keep-alive ends
    // without a signal.
    QCOMPARE(m_log->count(c_error), connected ? 1 : 0);
    QCOMPARE(m_log->count(c_answer) + m_log->count(c_done), 0);
}

void TestDAbstractWorker::keepsTheKeepAliveOffTheIdsOfItsOrders()
{
    // A caller may number its orders as it likes, with ids the shared builder has yet to give: here the very
    // next one, which the keep-alive draws when the link comes up.
    const quint64 next = DIdBuilder::getInstance()->getId64() + 1;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 400);
    m_worker->linkOnSocket = true;
    m_worker->sltStartOrder(next, QStringLiteral("connect"),
                            { { "host", "127.0.0.1" }, { "port", server.serverPort() }, { "timeout", 50 } }, 10000);
    QVERIFY(m_log->waitFor(c_answer));
    // Example with a draw of 40 above: next is 41 and is taken by this connect. When the link
    // comes up, the keep-alive draws 41, finds it in use and draws 42.
    QCOMPARE(lastOf(c_answer, next), QVariantMap({ { "doneOk", true }, { "connected", true } }));

    // The id the keep-alive holds now, before its first run, passes to an order that claims it.
    const quint64 claimed = next + 1;
    // In the same example claimed is 42 and this draw gives 43. A result above claimed shows that
    // the keep-alive did draw a second time and so holds 42, which the next order is about to
    // claim.
    QVERIFY(DIdBuilder::getInstance()->getId64() > claimed);
    m_worker->sltStartOrder(claimed, QStringLiteral("succeed"), {}, 1000);
    QVERIFY(m_log->waitFor(c_done));
    QCOMPARE(lastOf(c_answer, claimed), QVariantMap({ { "v", 1 } }));
    QCOMPARE(lastOf(c_done, claimed), QVariantMap({ { "doneOk", true }, { "errorCode", 0 } }));

    // Three runs are "succeed" and two of the keep-alive; the connect goes through the socket and
    // is not recorded.
    QVERIFY(m_log->waitFor(c_ran, 3, 3000));
    const QList<TestWorker::Run> keepAlives = m_worker->runsOf("ka");
    QVERIFY(!keepAlives.isEmpty());
    for (const TestWorker::Run &run : keepAlives) {
        QVERIFY(run.orderId != next);
        QVERIFY(run.orderId != claimed);
    }
    // Neither order heard of the keep-alive's runs.
    QCOMPARE(m_log->count(c_answer), 2);
    QCOMPARE(m_log->count(c_done), 1);

    // Once the keep-alive has run under its id, an order that claims it is refused, and the keep-alive runs on.
    const quint64 keepAliveId = keepAlives.last().orderId;
    m_worker->sltStartOrder(keepAliveId, QStringLiteral("succeed"), {}, 1000);
    QVERIFY(m_log->waitFor(c_done, 2));
    const QVariantMap refused = lastOf(c_done, keepAliveId);
    QCOMPARE(refused.value("doneOk"), QVariant(false));
    QCOMPARE(refused.value("errorData").toMap().value("errDetails"), QVariant("Order id already in use"));
    QCOMPARE(m_worker->runsOf("succeed").size(), 1);
    // Counted before the wait, so that the next run shows the keep-alive still working, and under
    // the id it refused to give up.
    const int runs = m_worker->runsOf("ka").size();
    QVERIFY(m_log->waitFor(c_ran, m_log->count(c_ran) + 1, 2000));
    QCOMPARE(m_worker->runsOf("ka").size(), runs + 1);
    QCOMPARE(m_worker->runsOf("ka").last().orderId, keepAliveId);
}

void TestDAbstractWorker::connectsToAListeningServer()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 400);
    const quint64 connect = connectTo(server.serverPort());
    QVERIFY(m_log->waitFor(c_answer));
    // No "ran" entry appears, since this connect is the worker's own function and does not pass
    // through declare(). The keep-alive starts once the link is up, and the trace ends before its
    // first run.
    QCOMPARE(trace(), QStringList({ "status:7", "status:4", "status:5", "answer", "status:6" }));
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "doneOk", true }, { "connected", true } }));
    QVERIFY(m_worker->isConnected());
    QVERIFY(m_log->waitFor(c_ran, 1, 2000));
    QCOMPARE(m_worker->runs.last().command, QStringLiteral("ka"));

    QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(1000));
    QTcpSocket *peer = server.nextPendingConnection();
    // The counts below are about the closing of the link alone, so the events of the connect are
    // removed first.
    m_log->clear();
    peer->close();
    // The remote close is a socket error first.
    QTRY_VERIFY_WITH_TIMEOUT(trace().contains(QStringLiteral("status:10")), StationTest::c_eventuallyMs);
    const QStringList closing = trace();
    QVERIFY(closing.contains(QStringLiteral("status:11")));
    QVERIFY(closing.indexOf(QStringLiteral("status:11")) < closing.indexOf(QStringLiteral("status:10")));
    QVERIFY(!m_worker->isConnected());
    // The keep-alive stopped with the link, and the connect order, answered
    // long ago, hears of the loss once.
    QVERIFY(!m_log->waitFor(c_ran, 1, 500));
    QCOMPARE(m_log->count(c_answer), 1);
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "doneOk", false }, { "connected", false } }));
}

void TestDAbstractWorker::reportsARefusedConnectionAtOnce()
{
    const quint16 port = StationTest::freeStationPort();
    // The helper's result is checked because port 0 would not make this a test of a refused
    // connection.
    QVERIFY(port != 0);
    QElapsedTimer clock;
    clock.start();
    const quint64 connect = connectTo(port);
    QVERIFY(m_log->waitFor(c_answer));
    // Long before six 500 ms windows would have run out.
    QVERIFY(clock.elapsed() < 2500);
    // A refusal answers with doneOk false. An attempt that runs out of time, as in the next test,
    // answers with doneOk true; in both, "connected" is what tells that there is no link.
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "doneOk", false }, { "connected", false } }));
    QCOMPARE(trace().mid(0, 3), QStringList({ "status:7", "status:4", "status:11" }));
    QVERIFY(!m_worker->isConnected());
}

void TestDAbstractWorker::givesUpOnASilentHostAfterSixWindows()
{
    SilentTcpHost host;
    QVERIFY(host.port() != 0);
    QVERIFY(host.fill());
    QElapsedTimer clock;
    clock.start();
    // A timeout of 20 gives windows of 200 ms, and six of them take 1200 ms. The lower bound of
    // 1140 checked below is that less the 5 %.
    const quint64 connect = connectTo(host.port(), 20);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_worker->socket()->state(), QAbstractSocket::ConnectingState, StationTest::c_eventuallyMs);
    QVERIFY(m_log->waitFor(c_answer, 1, 5000));
    QVERIFY2(clock.elapsed() >= 1140 && clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "doneOk", true }, { "connected", false } }));
    QCOMPARE(trace().mid(0, 3), QStringList({ "status:7", "status:4", "status:11" }));
    // Giving up is final: the attempt is not started again and gives no second outcome.
    QVERIFY(!m_log->waitFor(c_answer, 2, 300));
}

void TestDAbstractWorker::runsNothingElseWhileConnecting()
{
    SilentTcpHost host;
    QVERIFY(host.port() != 0);
    QVERIFY(host.fill());
    // An order waits for its answer when a new connection starts.
    const quint64 waiting = start(QStringLiteral("never"));
    QVERIFY(m_log->waitFor(c_ran));
    // Timeline: "never" fails by its silence about 500 ms after its run, in the middle of the
    // attempt, which takes 6 x 200 = 1200 ms. Its retry would be due 20 ms after the failure, but
    // has to wait until the attempt is over.
    const quint64 connect = start(QStringLiteral("connect"),
                                  { { "host", "127.0.0.1" }, { "port", host.port() }, { "timeout", 20 } }, 10000);
    // It fails for want of an answer while the attempt runs; its retry waits for the attempt's outcome.
    QVERIFY(m_log->waitFor(c_ran, 2, 5000));
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "doneOk", true }, { "connected", false } }));
    const QStringList events = trace();
    // One answer is that of the failed run of "never" and the other is the outcome of the attempt.
    QCOMPARE(events.count(QStringLiteral("answer")), 2);
    // The retry is the last run in the trace. Starting three events before it takes in the
    // attempt's answer and the two status changes between them, so nothing else came in between.
    QCOMPARE(events.mid(events.lastIndexOf(QStringLiteral("ran:never")) - 3, 4),
             QStringList({ "answer", "status:6", "status:7", "ran:never" }));
    QCOMPARE(m_worker->runs.last().orderId, waiting);
}

void TestDAbstractWorker::endsAnOlderConnectThatANewerOneReplaces_data()
{
    QTest::addColumn<bool>("underWay");
    QTest::addColumn<QVariantMap>("newerAnswer");
    QTest::addColumn<QStringList>("events");
    // The older attempt gets no outcome of its own: its time-out would end it after the newer one took over.
    QTest::newRow("attempt under way")
        << true << QVariantMap { { "doneOk", true }, { "connected", false } }
        << QStringList { "status:7", "status:4", "answer", "done", "status:7", "status:4", "status:11", "answer",
                         "status:6" };
    // Refused at once: its run has ended, but it stayed the worker's connect order.
    QTest::newRow("attempt ended")
        << false << QVariantMap { { "doneOk", false }, { "connected", false } }
        << QStringList { "status:7", "status:4", "status:11", "answer", "status:6", "done", "status:7", "status:4",
                         "status:11", "answer", "status:6" };
}

void TestDAbstractWorker::endsAnOlderConnectThatANewerOneReplaces()
{
    QFETCH(bool, underWay);
    QFETCH(QVariantMap, newerAnswer);
    QFETCH(QStringList, events);
    SilentTcpHost host;
    QVERIFY(host.port() != 0);
    quint16 port = host.port();
    if (underWay) {
        QVERIFY(host.fill());
    } else {
        // The server lives in this block alone. When it is destroyed its port is closed, so a
        // connection to the number kept in port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    m_worker->linkOnSocket = true;
    const QVariantMap in { { "host", "127.0.0.1" }, { "port", port }, { "timeout", 20 } };
    // The older order's time-out of 400 ms is shorter than the 1200 ms its attempt would take. It
    // would therefore fall due after the newer order has taken over, which is the case to check.
    const quint64 older = start(QStringLiteral("connect"), in, 400);
    // The newer order must come either during the attempt or after its outcome. The row says
    // which, and this wait brings that moment about.
    if (underWay)
        QTRY_COMPARE_WITH_TIMEOUT(
            m_worker->socket()->state(), QAbstractSocket::ConnectingState, StationTest::c_eventuallyMs);
    else
        QVERIFY(m_log->waitFor(c_answer));

    const quint64 newer = start(QStringLiteral("connect"), in, 10000);
    QVERIFY(m_log->waitFor(c_done));
    QVERIFY(m_log->waitFor(c_answer, 2));
    // Past the older order's own time-out: it neither runs again nor ends twice.
    QVERIFY(!m_log->waitFor(c_answer, 3, 600));

    // In both rows the older order's "done" stands before the newer attempt begins. In the first
    // row its answer is sent at the replacement too; in the second it was given by the refusal,
    // and no further one follows.
    QCOMPARE(trace(), events);
    QCOMPARE(lastOf(c_answer, older), QVariantMap({ { "doneOk", false }, { "connected", false } }));
    QCOMPARE(lastOf(c_done, older), failure(older, "connect", in, "Dropped from queue"));
    QCOMPARE(lastOf(c_answer, newer), newerAnswer);
    // The newer order stays held as the worker's connect order, so it has answered but has no end
    // report.
    QVERIFY(lastOf(c_done, newer).isEmpty());
}

void TestDAbstractWorker::answersADisconnectOfADownLinkAsDone()
{
    // The link never came up (its peer refused it): closing it is done, not refused.
    m_worker->linkUp = false;
    m_worker->declareInstantConnect();
    // With the link down other commands are refused with an error, but "disconnect" is let
    // through, as "connect" is: the state it asks for is already reached. It does not need the
    // instant connect, which serves the second half of the test.
    const quint64 disconnect = start(QStringLiteral("disconnect"));
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(c_done), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_log->count(c_error), 0);
    QCOMPARE(lastOf(c_answer, disconnect), QVariantMap({ { "doneOk", true }, { "disconnected", true } }));
    QCOMPARE(lastOf(c_done, disconnect), c_doneOk);

    // The worker is left clean: the next "connect" runs.
    const quint64 connect = start(QStringLiteral("connect"));
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(c_answer), 2, StationTest::c_eventuallyMs);
    QCOMPARE(lastOf(c_answer, connect), QVariantMap({ { "connected", true } }));
}

void TestDAbstractWorker::disconnectsFromTheServer()
{
    QTcpServer server;
    QTcpSocket *peer = connectToServer(server);
    QVERIFY(peer);
    QSignalSpy peerClosed(peer, &QTcpSocket::disconnected);
    // The answer of the connect is removed, so that the waits and the trace start from the
    // disconnect.
    m_log->clear();

    const quint64 disconnect = start(QStringLiteral("disconnect"));
    QVERIFY(m_log->waitFor(c_done));
    // Four status changes: three before the answer and one after the end report, for which the
    // wait on "done" is too early.
    QVERIFY(m_log->waitFor(c_status, 4));
    QCOMPARE(trace(), QStringList({ "status:7", "status:9", "status:10", "answer", "done", "status:6" }));
    QCOMPARE(lastOf(c_answer, disconnect), QVariantMap({ { "doneOk", true }, { "disconnected", true } }));
    QCOMPARE(lastOf(c_done, disconnect), c_doneOk);
    // The peer lives on the same thread, so its signal may have come during the waits above. The
    // count is looked at first, because wait() would otherwise wait for a second one.
    QVERIFY(peerClosed.count() == 1 || peerClosed.wait(StationTest::c_eventuallyMs));
    QVERIFY(!m_worker->isConnected());

    // Nothing reconnects by itself: the next order is refused.
    const quint64 refused = start(QStringLiteral("succeed"));
    QCOMPARE(lastOf(c_error, refused), QVariantMap({ { "Connection", "Undone" } }));
}

void TestDAbstractWorker::takesTheKeepAliveOfItsConnect_data()
{
    QTest::addColumn<QVariantMap>("in");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("interval");
    // Both keys are needed for a connect to replace the keep-alive. With one of them missing, the
    // function, input and interval set before the connect stay in force, which the two other rows
    // show.
    QTest::newRow("function and register")
        << QVariantMap { { "keepAliveFunction", "count" }, { "keepAliveFunctionRegister", "R" } } << "count"
        << QVariantMap { { "register", "R" }, { "keepAliveFunction", "count" }, { "dataSize", 1 } } << 2000;
    QTest::newRow("function alone") << QVariantMap { { "keepAliveFunction", "count" } } << "ka"
                                    << QVariantMap { { "x", 1 } } << 400;
    QTest::newRow("register alone") << QVariantMap { { "keepAliveFunctionRegister", "R" } } << "ka"
                                    << QVariantMap { { "x", 1 } } << 400;
}

void TestDAbstractWorker::takesTheKeepAliveOfItsConnect()
{
    QFETCH(QVariantMap, in);
    QFETCH(QString, function);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, interval);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Set before the connect, so each row has a keep-alive to fall back on and a replacement can
    // be told from it by name, input and interval.
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), { { "x", 1 } }, 400);
    m_worker->linkOnSocket = true;
    in.insert("host", "127.0.0.1");
    in.insert("port", server.serverPort());
    in.insert("timeout", 50);
    QElapsedTimer clock;
    clock.start();
    start(QStringLiteral("connect"), in, 10000);
    QVERIFY(m_log->waitFor(c_answer));
    QVERIFY(m_log->waitFor(c_ran, 1, interval + 3000));
    const qint64 waited = clock.elapsed();
    // The ranges for the two intervals do not meet: 400 allows 380 to 1799 ms and 2000 allows 1900
    // to 3399. A keep-alive with the right function but the wrong interval therefore fails here.
    QVERIFY2(waited >= interval * 95 / 100 && waited < interval + 1400, qPrintable(QString::number(waited)));
    QCOMPARE(m_worker->runs.first().command, function);
    QCOMPARE(m_worker->runs.first().in, parameters);
}

void TestDAbstractWorker::takesItsConnectionParameters_data()
{
    QTest::addColumn<QVariantMap>("in");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("window");
    QTest::newRow("defaults") << QVariantMap()
                              << QVariantMap { { "host", "127.0.0.1" }, { "port", 502 }, { "timeout", 2000 } }
                              << 20000;
    // A port is kept in 16 bits: 70000 becomes 70000 - 65536 = 4464. The window is ten times the
    // timeout, so 500 gives 5000, as the default of 2000 gives 20000. "httpPort" is kept when
    // given and does not appear among the defaults.
    QTest::newRow("given") << QVariantMap { { "host", "127.0.0.2" }, { "port", 70000 }, { "timeout", 500 },
                                            { "httpPort", 8080 } }
                           << QVariantMap { { "host", "127.0.0.2" },
                                            { "port", 70000 - 65536 },
                                            { "timeout", 500 },
                                            { "httpPort", 8080 } }
                           << 5000;
}

void TestDAbstractWorker::takesItsConnectionParameters()
{
    QFETCH(QVariantMap, in);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, window);
    m_worker->linkOnSocket = true;
    start(QStringLiteral("connect"), in, 30000);
    // This status comes as the attempt begins, after the parameters have been taken. The outcome
    // of the attempt does not matter, so the rows need no server.
    QTRY_VERIFY_WITH_TIMEOUT(trace().contains(QStringLiteral("status:4")), StationTest::c_eventuallyMs);
    QCOMPARE(m_worker->connectionParameters(), parameters);
    QCOMPARE(m_worker->connectionWindow(), window);
}

void TestDAbstractWorker::handsReceivedBytesToTheRunningOrder_data()
{
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QVariantMap>("answer");
    // The base analysis yields an empty map. The bytes received still count as the answer and end
    // the order as done.
    QTest::newRow("default analysis") << false << QVariantMap();
    QTest::newRow("the driver's analysis") << true << QVariantMap { { "bytes", QByteArray("hello") } };
}

void TestDAbstractWorker::handsReceivedBytesToTheRunningOrder()
{
    QFETCH(bool, echo);
    QFETCH(QVariantMap, answer);
    m_worker->echoReceivedData = echo;
    QTcpServer server;
    QTcpSocket *peer = connectToServer(server);
    QVERIFY(peer);

    // "never" gives no answer of its own, so the one that comes is due to the bytes from the peer.
    // They have to arrive before the 500 ms of silence have passed.
    const quint64 request = start(QStringLiteral("never"));
    QVERIFY(m_log->waitFor(c_ran));
    peer->write("hello");
    QVERIFY(m_log->waitFor(c_done));
    QCOMPARE(lastOf(c_answer, request), answer);
    QCOMPARE(lastOf(c_done, request), c_doneOk);
}

void TestDAbstractWorker::takesAReadAnswerAfterTheLateOnesGivenBefore()
{
    m_worker->echoReceivedData = true;
    QTcpServer server;
    QTcpSocket *peer = connectToServer(server);
    QVERIFY(peer);
    const quint64 id = start(QStringLiteral("subscribe"), { { "subscription", true } });
    QVERIFY(m_log->waitFor(c_ran));
    // The connect has answered as well, so the two answers of interest are counted from here.
    const int answered = m_log->count(c_answer);
    peer->write("frame");
    // Sends the bytes without returning to the event loop, so the frame lies ready for the
    // worker's socket before the late answer is given.
    QVERIFY(peer->waitForBytesWritten(1000));

    // A late answer is given, then a frame is read in the same turn: the frame's answer comes second.
    m_worker->setAsyncResults(id, { { "event", 1 } });
    // Reads the frame at once, while the answer given in the line above may still be queued. Were
    // the frame answered directly, it would overtake that one and the order of the two would be
    // turned round.
    QVERIFY(m_worker->socket()->waitForReadyRead(1000));
    QVERIFY(m_log->waitFor(c_answer, answered + 2));
    const QList<QVariantList> answers = m_log->emissions(c_answer).mid(answered);
    QCOMPARE(answers.at(0).at(1).toMap(), QVariantMap({ { "event", 1 } }));
    QCOMPARE(answers.at(1).at(1).toMap(), QVariantMap({ { "bytes", QByteArray("frame") } }));
}

void TestDAbstractWorker::goesQuietlyWithOrdersInFlight()
{
    QTcpServer server;
    m_worker->setKeepAliveFunction(QStringLiteral("ka"), {}, 400);
    QTcpSocket *peer = connectToServer(server);
    QVERIFY(peer);
    QSignalSpy peerClosed(peer, &QTcpSocket::disconnected);
    const quint64 subscription = start(QStringLiteral("subscribe"), { { "subscription", true } });
    // The runs are counted by command, since the keep-alive may run in between and would upset a
    // count of c_ran. The same holds for "never" below.
    QTRY_VERIFY_WITH_TIMEOUT(m_worker->runsOf("subscribe").size() == 1, StationTest::c_eventuallyMs);
    // With this set the subscription has ended its run and lets the others follow. From here on
    // there is an order of each kind: a held subscription, a recurrent one, one that waits for its
    // answer and one still in the queue.
    m_worker->setAsyncResults(subscription, { { "event", 1 } });
    start(QStringLiteral("count"), { { "recurrent", true }, { "recurrentInterval", 50 } });
    const quint64 waiting = start(QStringLiteral("never"));
    start(QStringLiteral("succeed"));
    QTRY_VERIFY_WITH_TIMEOUT(m_worker->runsOf("never").size() == 1, StationTest::c_eventuallyMs);
    // The event loop does not run between this call and the delete, so the answer is still under
    // way when the worker goes.
    m_worker->setAsyncResults(waiting, { { "late", true } });
    const int emitted = m_log->entries().size();

    // Its orders, timers, queued calls and link go with it, without a word.
    delete m_worker;
    // cleanup() deletes the pointer again, which is harmless once it is null.
    m_worker = nullptr;
    QVERIFY(peerClosed.count() == 1 || peerClosed.wait(StationTest::c_eventuallyMs));
    // What was under way then, the queued answer included, finds nothing left to call.
    QVERIFY(!m_log->waitFor(c_answer, m_log->count(c_answer) + 1, 200));
    QCOMPARE(m_log->entries().size(), emitted);
}

void TestDAbstractWorker::endsTheCommandOfALocalInstruction_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantList>("replies");
    QTest::addColumn<bool>("doneOk");
    QTest::newRow("late answer") << "later" << QVariantList { QVariantMap { { "late", true } } } << true;
    // The plugin's side sees both runs of a failing order as replies, the first one and the retry,
    // but a single end, which carries the failure.
    QTest::newRow("retry skipped") << "fail"
                                   << QVariantList { QVariantMap { { "reason", "failed" } },
                                                     QVariantMap { { "reason", "failed" } } }
                                   << false;
}

void TestDAbstractWorker::endsTheCommandOfALocalInstruction()
{
    QFETCH(QString, function);
    QFETCH(QVariantList, replies);
    QFETCH(bool, doneOk);
    using PluginTest::TestPlugin;
    // The instance joins the real manager's relay, as it does in a station.
    StationTest::ScopedBusRelay relay;
    TestPlugin plugin(QStringLiteral("Driver"), QUuid::createUuid());
    plugin.declareInstructionCommand(new PluginTest::LocalCommand);
    // The plugin's local destination is fetched right after this for the spies, so the worker is
    // attached first. The instruction comes last, when the spies are in place.
    plugin.initLocalDestination(m_worker);
    QSignalSpy dropped(&plugin, &TestPlugin::sigOrderDropped);
    QSignalSpy replied(plugin.localDestination(), &DLocalDestination::sigReceiveAnOrderReply);
    QSignalSpy finished(plugin.localDestination(), &DLocalDestination::sigOrderFinished);

    plugin.receiveInstruction(1, QUuid::createUuid(), QStringLiteral("local"),
                                   { { "workerCommand", function } }, 9000);
    QVERIFY(dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(plugin.orderCount(), 0);
    // One end for the whole instruction, however many runs the worker needed.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), doneOk);
    QCOMPARE(replied.count(), replies.size());
    for (int i = 0; i < replies.size(); ++i)
        QCOMPARE(replied.at(i).at(1).toMap(), replies.at(i).toMap());
    // The instruction above names just the worker's function. The value 7 is added on the way,
    // which shows that the input went through the plugin's command and was not copied from the
    // instruction.
    QCOMPARE(m_worker->runs.first().in.value("value"), QVariant(7));
}

QTEST_GUILESS_MAIN(TestDAbstractWorker)
#include "tst_d_abstract_worker.moc"
