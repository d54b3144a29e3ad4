/*
 * Drives DWorkerTcp over a local TCP connection and checks what goes out on the wire, which order
 * gets which line, and how a polling starts and ends. A test typically connects, scripts the
 * peer's answers, queues an order and then waits on what two signal spies have recorded, since
 * nothing moves until the event loop runs. Answers and ends are looked up by order id, so that
 * orders can overlap. The first answer recorded for a started listening is an empty map, which is
 * why the expected lists of a listening begin with one.
 */
#include "d_worker_tcp.h"

#include <utilities/kernel/d_id_builder.h>

#include <test_support/log_capture.h>
#include <test_support/scripted_tcp_peer.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace TcpDriver;

using StationTest::LogCapture;
using StationTest::ScriptedTcpPeer;

namespace {

const QString c_frame = QStringLiteral("frame");
const QString c_replyData = QStringLiteral("replyData");

//! The worker with its functions within reach, so that they can be run past the base's own checks.
class OpenWorker : public DWorkerTcp
{
public:
    using DWorkerTcp::cbSend;
    using DWorkerTcp::cbSetKeepAliveFrame;
    using DWorkerTcp::cbStartListening;
    using DWorkerTcp::DWorkerTcp;
};

// The whole map that analyseReceivedData returns for a line, so that comparing with it also
// catches a missing or an additional key.
QVariantMap answer(const QString &text)
{
    return { { QStringLiteral("doneOk"), true }, { c_replyData, text } };
}

} // namespace

/*
 * The worker on the test's thread, against a scripted peer on the same
 * event loop, driven through its local-worker slots as its local
 * destination drives it.
 */
class TestDWorkerTcp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and again around each row of a
    // data-driven one, so no worker, link or log carries over.
    void init();
    void cleanup();

    void sendWritesOneFrameAndTakesTheNextLine_data();
    void sendWritesOneFrameAndTakesTheNextLine();
    void sendWithoutFrameWritesNothingAndFails();
    void aFunctionRunOnADownLinkNamesTheCurrentOrder();
    void listeningPollsAtItsIntervalAndAnswersEveryChunk();
    void aLineInThreePiecesIsOneAnswer();
    void twoLinesInOneWriteAreTwoAnswers();
    void aLineOverTheBoundIsDroppedAndTheNextIsRead_data();
    void aLineOverTheBoundIsDroppedAndTheNextIsRead();
    void aPartialLineDoesNotOutliveTheLink();
    void listeningWithoutIntervalPollsEverySecond();
    void listeningWithAnIntervalThatIsNotPositiveDoesNotPoll_data();
    void listeningWithAnIntervalThatIsNotPositiveDoesNotPoll();
    void aSecondListeningReplacesTheFirst();
    void aListeningWithoutPollingStopsAnEarlierPolling();
    void stoppingTheListeningOrderEndsThePolling();
    void aDeadLinkEndsThePollingForGood();
    void eachAnswerGoesToTheRequestItAnswers();
    void aKeepAliveFrameNeedsAFrame();

private:
    //! Starts \a function as a new order, as the local destination does; the order id.
    qulonglong start(const QString &function, const QVariantMap &input, int timeout = 2000);
    //! Connects the worker to the peer; true once the "connect" order reports the link up.
    bool connectToPeer();
    //! The answers of the order \a orderId, in their order.
    QList<QVariantMap> answersOf(qulonglong orderId) const;
    //! The "doneOk" with which the order \a orderId ended; invalid while it runs.
    QVariant endOf(qulonglong orderId) const;
    //! Starts a listening that does not poll, so that every line the device sends answers it.
    qulonglong listenWithoutPolling();
    /*!
     * The peer writes \a bytes unasked; true once the worker's socket reader
     * has taken them in. \a mostHeld, when given, gets the most bytes seen
     * kept between reads meanwhile.
     */
    bool sendTaken(const QByteArray &bytes, int *mostHeld = nullptr);
    //! The intervals of the worker's running timers, in increasing order.
    QList<int> runningTimerIntervals() const;
    //! The intervals of the running timers that are not in \a before: the timers started since.
    QList<int> startedTimerIntervals(QList<int> before) const;

    std::unique_ptr<ScriptedTcpPeer> m_peer;
    std::unique_ptr<OpenWorker> m_worker;
    // In both spies, argument 0 of an emission is the order id and argument 1 the map that goes
    // with it; answersOf and endOf rely on this.
    std::unique_ptr<QSignalSpy> m_answers;
    std::unique_ptr<QSignalSpy> m_done;
    std::unique_ptr<LogCapture> m_log;
    // The latest "connect" order; a reconnection within a test replaces it.
    qulonglong m_connectOrderId = 0;
};

void TestDWorkerTcp::init()
{
    // Made first, so that lines logged while the worker is being built are captured too.
    m_log = std::make_unique<LogCapture>();
    m_peer = std::make_unique<ScriptedTcpPeer>();
    QVERIFY(m_peer->isListening());
    m_worker = std::make_unique<OpenWorker>(QStringLiteral("camera"));
    // The spies are attached before an order can start, so no emission is missed.
    m_answers = std::make_unique<QSignalSpy>(m_worker.get(), &DAbstractWorker::sigOrderAnswer);
    m_done = std::make_unique<QSignalSpy>(m_worker.get(), &DAbstractWorker::sigOrderDone);
}

void TestDWorkerTcp::cleanup()
{
    // Taken down in the reverse order of init: the spies go before the worker they watch, the peer
    // outlives the worker's socket, and the log goes last so that it still receives what the
    // teardown writes.
    m_done.reset();
    m_answers.reset();
    m_worker.reset();
    m_peer.reset();
    m_log.reset();
}

qulonglong TestDWorkerTcp::start(const QString &function, const QVariantMap &input, int timeout)
{
    // Ids of the process's own series: the worker's keep-alive order takes one too.
    const qulonglong orderId = DIdBuilder::getInstance()->getId64();
    // Queued, so the order starts only when the event loop next runs: the caller has its id before
    // the first answer can arrive, and has to wait for anything to happen.
    QMetaObject::invokeMethod(m_worker.get(), "sltStartOrder", Qt::QueuedConnection, Q_ARG(qulonglong, orderId),
        Q_ARG(QString, function), Q_ARG(QVariantMap, input), Q_ARG(int, timeout));
    return orderId;
}

bool TestDWorkerTcp::connectToPeer()
{
    // The id is new at each call, so the "connected" answer of an earlier link cannot satisfy the
    // wait below after a reconnection.
    m_connectOrderId = start(QStringLiteral("connect"),
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer->port() },
            { QStringLiteral("timeout"), 2000 } });
    // Both ends must agree: the worker can report the link up before the peer has accepted the
    // connection, and a test that wrote from the peer at that moment would have no client to write
    // to.
    const bool ok = StationTest::waitUntil([this] {
        for (const QVariantMap &reply : answersOf(m_connectOrderId))
            if (reply.value(QStringLiteral("connected")).toBool())
                return m_peer->hasClient();
        return false;
    });
    return ok;
}

QList<int> TestDWorkerTcp::runningTimerIntervals() const
{
    QList<int> intervals;
    // The search goes through all descendants of the worker, so timers other than the polling one
    // can turn up. That is why tests compare two snapshots instead of expecting a fixed list.
    for (const QTimer *timer : m_worker->findChildren<QTimer *>()) {
        if (timer->isActive())
            intervals.append(timer->interval());
    }
    // Sorted so that a comparison does not depend on the order of the children.
    std::sort(intervals.begin(), intervals.end());
    return intervals;
}

QList<int> TestDWorkerTcp::startedTimerIntervals(QList<int> before) const
{
    QList<int> started;
    for (int interval : runningTimerIntervals()) {
        // Each match uses up one entry of the copy, so equal intervals are counted rather than
        // merged: with { 3000 } before and { 200, 3000 } now the result is { 200 }, and with { 200
        // } before and { 200, 200 } now it is { 200 } as well.
        if (!before.removeOne(interval))
            started.append(interval);
    }
    return started;
}

QList<QVariantMap> TestDWorkerTcp::answersOf(qulonglong orderId) const
{
    QList<QVariantMap> answers;
    // Read afresh from the spy at each call, so the function can be called again and again inside
    // a wait.
    for (const QList<QVariant> &emission : *m_answers)
        if (emission.at(0).toULongLong() == orderId)
            answers << emission.at(1).toMap();
    return answers;
}

QVariant TestDWorkerTcp::endOf(qulonglong orderId) const
{
    for (const QList<QVariant> &emission : *m_done)
        if (emission.at(0).toULongLong() == orderId)
            return emission.at(1).toMap().value(QStringLiteral("doneOk"));
    // Callers must test isValid() before toBool(): an invalid variant also converts to false and
    // would pass for a failed order.
    return QVariant();
}

qulonglong TestDWorkerTcp::listenWithoutPolling()
{
    // An interval of 0 makes cbStartListening record the order and the frame, stop the timer and
    // return, so no poll is queued that could claim a line.
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T1") }, { QStringLiteral("interval"), 0 },
            { QStringLiteral("subscription"), true } });
    // Once the empty first answer is there, the listening order is recorded in the worker. Tests
    // can then count from one: a size of 2 means that one line has arrived.
    StationTest::waitUntil([&] { return !answersOf(listenOrder).isEmpty(); });
    return listenOrder;
}

bool TestDWorkerTcp::sendTaken(const QByteArray &bytes, int *mostHeld)
{
    // The total is read before the bytes leave, so they cannot be counted already. It is a running
    // sum: after "PA" has raised it by 2, sending "R" waits for one more.
    const qint64 expected = m_worker->receivedFrames().bytesTakenIn() + bytes.size();
    return m_peer->send(bytes) && StationTest::waitUntil([&] {
        // Sampled at each check of the wait, so this is the highest size observed, not necessarily
        // the highest there was.
        if (mostHeld)
            *mostHeld = qMax(*mostHeld, m_worker->receivedFrames().size());
        return m_worker->receivedFrames().bytesTakenIn() >= expected;
    });
}

void TestDWorkerTcp::sendWritesOneFrameAndTakesTheNextLine_data()
{
    QTest::addColumn<QVariant>("frame");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("deviceAnswer");
    QTest::addColumn<QString>("replyData");

    // The line ends at the carriage return; the line feed behind it is left over as the start of a
    // next line and takes no part in this answer.
    QTest::newRow("text") << QVariant(QStringLiteral("T1")) << QByteArray("T1\r") << QByteArray("OK\r\n")
                          << QStringLiteral("OK");
    QTest::newRow("empty frame") << QVariant(QString()) << QByteArray("\r") << QByteArray("ok\r")
                                 << QStringLiteral("ok");
    // The key "frame" is present although its value is invalid, and checkFrame looks for the key
    // alone. The value converts to an empty text, hence a lone carriage return.
    QTest::newRow("invalid frame") << QVariant() << QByteArray("\r") << QByteArray("ok\r") << QStringLiteral("ok");
    QTest::newRow("number") << QVariant(12) << QByteArray("12\r") << QByteArray("ok\r") << QStringLiteral("ok");
    // One byte per character in Latin-1, both ways. In the answer the letter t ends the first
    // hexadecimal escape, as it is not a hexadecimal digit.
    QTest::newRow("Latin-1 character") << QVariant(QStringLiteral("\u00e9")) << QByteArray("\xe9\r")
                                       << QByteArray("\xe9t\xe9\r") << QStringLiteral("\u00e9t\u00e9");
    QTest::newRow("character outside Latin-1")
        << QVariant(QStringLiteral("\u20ac5")) << QByteArray("?5\r") << QByteArray("ok\r") << QStringLiteral("ok");
    // The length of 6 is given because the literal holds a zero byte: without it the array would
    // end after "AB", carry no carriage return and so never make a line.
    QTest::newRow("answer cut at a zero byte")
        << QVariant(QStringLiteral("T")) << QByteArray("T\r") << QByteArray("AB\0CD\r", 6) << QStringLiteral("AB");
    // The line is two spaces and its carriage return, trimmed to nothing. An empty text is still
    // an answer and ends the order.
    QTest::newRow("answer of white space only")
        << QVariant(QStringLiteral("T")) << QByteArray("T\r") << QByteArray("  \r\n ") << QString();
}

void TestDWorkerTcp::sendWritesOneFrameAndTakesTheNextLine()
{
    QFETCH(QVariant, frame);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, deviceAnswer);
    QFETCH(QString, replyData);

    QVERIFY(connectToPeer());
    // Scripted before the order is queued, so that the first read already finds its answer.
    m_peer->answerEveryRead(deviceAnswer);
    const qulonglong sendOrder = start(QStringLiteral("send"), { { c_frame, frame } });
    QVERIFY(m_peer->waitForReads(1));
    QCOMPARE(m_peer->reads().first().bytes, written);
    QVERIFY(StationTest::waitUntil([&] { return endOf(sendOrder).isValid(); }));
    QCOMPARE(endOf(sendOrder).toBool(), true);
    // Compared as a whole list: the order must get one answer, and no empty one ahead of it as a
    // listening does.
    QCOMPARE(answersOf(sendOrder), QList<QVariantMap> { answer(replyData) });
    // The quotes belong to the expected text, because QDebug writes a QString between quotes.
    QVERIFY(m_log->contains(QStringLiteral("[TCP DRIVER] analyseReceivedData = \"%1\"").arg(replyData)));
}

void TestDWorkerTcp::sendWithoutFrameWritesNothingAndFails()
{
    QVERIFY(connectToPeer());
    // Here the key itself is missing, unlike the invalid frame of the data rows above, so
    // checkFrame refuses the order before a byte is written.
    const qulonglong sendOrder = start(QStringLiteral("send"), QVariantMap());
    QVERIFY(StationTest::waitUntil([&] { return endOf(sendOrder).isValid(); }));
    QCOMPARE(endOf(sendOrder).toBool(), false);
    QVERIFY(m_log->contains(QStringLiteral("Request parameters does not contain frame")));

    // The next frame is the first thing the device reads.
    start(QStringLiteral("send"), { { c_frame, QStringLiteral("M") } });
    QVERIFY(m_peer->waitForReads(1));
    QCOMPARE(m_peer->allBytes(), QByteArray("M\r"));
}

void TestDWorkerTcp::aFunctionRunOnADownLinkNamesTheCurrentOrder()
{
    // The base refuses every order on a down link before it runs, so the
    // worker's own check is reached by running its functions directly.
    QVariantMap out;
    QVERIFY(!m_worker->cbSend(10, { { c_frame, QStringLiteral("T1") } }, out));
    QVERIFY(!m_worker->cbStartListening(11, { { c_frame, QStringLiteral("T1") } }, out));
    // The link is checked before the functions touch their output, so it must come back as it went
    // in.
    QVERIFY(out.isEmpty());
    // The line names the worker's current order, not the 10 and 11 passed above, so both calls
    // must log the same text.
    const QString line = QStringLiteral("ERROR: OrderId = %1 , Driver not connected!").arg(m_worker->currentOrderId());
    int lines = 0;
    for (const LogCapture::Line &logged : m_log->lines())
        lines += logged.type == QtCriticalMsg && logged.message() == line;
    QCOMPARE(lines, 2);

    // Through the base, the order is refused before the worker sees it.
    QSignalSpy refused(m_worker.get(), &DAbstractWorker::sigOrderError);
    start(QStringLiteral("send"), { { c_frame, QStringLiteral("T1") } });
    // Waiting also runs the event loop, without which the queued order would not start.
    QVERIFY(refused.wait());
    QCOMPARE(
        refused.first().at(1).toMap(), (QVariantMap { { QStringLiteral("Connection"), QStringLiteral("Undone") } }));
    QCOMPARE(m_peer->connections(), 0);
}

void TestDWorkerTcp::listeningPollsAtItsIntervalAndAnswersEveryChunk()
{
    QVERIFY(connectToPeer());
    int polls = 0;
    // The answers are numbered E1, E2 and so on by read, so that a repeated or lost answer can be
    // told from the next one.
    m_peer->setScript([&polls](const QByteArray &) {
        return QList<ScriptedTcpPeer::Chunk> { { QByteArray("E") + QByteArray::number(++polls) + '\r', 0 } };
    });
    // Taken before the order starts, so that the polling timer is what differs afterwards.
    const QList<int> runningBefore = runningTimerIntervals();
    // Noted before the order is queued, hence earlier than the start of the timer: delays in
    // between can only lengthen the times measured below.
    const qint64 started = m_peer->elapsed();
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T1") }, { QStringLiteral("interval"), 200 },
            { QStringLiteral("subscription"), true } });
    QVERIFY(StationTest::waitUntil([&] { return !answersOf(listenOrder).isEmpty(); }));
    // The start itself is answered with the untouched output map, before the first poll is due.
    QCOMPARE(answersOf(listenOrder).first(), QVariantMap());
    QCOMPARE(startedTimerIntervals(runningBefore), QList<int> { 200 });

    QVERIFY(m_peer->waitForReads(3));
    const QList<ScriptedTcpPeer::Read> reads = m_peer->reads();
    // A poll is accepted from 190 ms per interval on, which is 200 less 5 %: the third, due at 600
    // ms, may come at 570 ms but not before.
    for (int poll = 1; poll <= 3; ++poll) {
        const ScriptedTcpPeer::Read &read = reads.at(poll - 1);
        QCOMPARE(read.bytes, QByteArray("T1\r"));
        // Never sooner than the interval asks (a coarse timer may fire 5 %
        // early); how much later is up to the machine's load.
        QVERIFY2(read.at - started >= poll * 190, qPrintable(QString::number(read.at - started)));
    }
    // Lines are delivered in order, so once E2 is there E1 has been handed out, and counting it
    // makes sense.
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).contains(answer(QStringLiteral("E2"))); }));
    // Each answer reaches the listening once, though it is also the worker's current order.
    QCOMPARE(answersOf(listenOrder).count(answer(QStringLiteral("E1"))), 1);
    QVERIFY(!endOf(listenOrder).isValid());
}

void TestDWorkerTcp::aLineInThreePiecesIsOneAnswer()
{
    QVERIFY(connectToPeer());
    const qulonglong listenOrder = listenWithoutPolling();
    // Each piece goes once the worker has read the one before: nothing may be answered meanwhile.
    QVERIFY(sendTaken("PA"));
    QVERIFY(sendTaken("R"));
    // Three bytes are in and no carriage return yet: the list still holds just the empty first
    // answer.
    QCOMPARE(answersOf(listenOrder), QList<QVariantMap> { QVariantMap() });
    QVERIFY(sendTaken("T\r"));
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).size() == 2; }));
    QCOMPARE(answersOf(listenOrder), (QList<QVariantMap> { QVariantMap(), answer(QStringLiteral("PART")) }));
    // The log shows that the text was analysed once, as a whole, and not piece by piece.
    QCOMPARE(m_log->linesContaining(QStringLiteral("[TCP DRIVER] analyseReceivedData =")).size(), 1);
}

void TestDWorkerTcp::twoLinesInOneWriteAreTwoAnswers()
{
    QVERIFY(connectToPeer());
    const qulonglong listenOrder = listenWithoutPolling();
    // The first carriage return must not take the rest of the read with it: "B2" is a frame of its
    // own, behind "A1".
    QVERIFY(sendTaken("A1\rB2\r"));
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).size() == 3; }));
    QCOMPARE(answersOf(listenOrder),
        (QList<QVariantMap> { QVariantMap(), answer(QStringLiteral("A1")), answer(QStringLiteral("B2")) }));
}

void TestDWorkerTcp::aLineOverTheBoundIsDroppedAndTheNextIsRead_data()
{
    QTest::addColumn<int>("length");
    // 65537 bytes, the shortest line that exceeds the bound.
    QTest::newRow("one byte over") << DWorkerTcp::maxFrameBytes + 1;
    // 4194304 bytes, 64 times the bound. The parentheses are needed because << is also the
    // operator that adds values to the row.
    QTest::newRow("a flood of 4 MiB") << (4 << 20);
}

void TestDWorkerTcp::aLineOverTheBoundIsDroppedAndTheNextIsRead()
{
    QFETCH(int, length);
    QVERIFY(connectToPeer());
    const qulonglong listenOrder = listenWithoutPolling();
    int mostHeld = 0;
    // No carriage return is sent here, so the overlong line is still open and "tail" in the next
    // write belongs to it.
    QVERIFY(sendTaken(QByteArray(length, 'x'), &mostHeld));
    QVERIFY(sendTaken("tail\rnext\r", &mostHeld));
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).size() == 2; }));
    // The long line goes whole, its tail with it; the line behind it is read as usual.
    QCOMPARE(answersOf(listenOrder), (QList<QVariantMap> { QVariantMap(), answer(QStringLiteral("next")) }));
    // The bound holds for what is kept between reads, even while the flood is coming in.
    QVERIFY2(mostHeld <= DWorkerTcp::maxFrameBytes, qPrintable(QString::number(mostHeld)));
    // One log line for the whole overlong line, however many reads it took. The text spells out
    // the value of maxFrameBytes and has to change with it.
    QCOMPARE(m_log->linesContaining(QStringLiteral("ERROR: a received frame exceeds 65536 bytes and is dropped")).size(), 1);
}

void TestDWorkerTcp::aPartialLineDoesNotOutliveTheLink()
{
    QVERIFY(connectToPeer());
    // Without a carriage return the three bytes stay in the reader, waiting for the rest of their
    // line.
    QVERIFY(sendTaken("PAR"));
    m_peer->closeClient();
    QVERIFY(StationTest::waitUntil([&] { return !m_worker->isConnected(); }));
    // 50:41:52 are the bytes of "PAR" in hexadecimal.
    QVERIFY(m_log->contains(QStringLiteral("WARNING: an incomplete frame of 3 bytes is dropped, bytes = 50:41:52")));

    QVERIFY(connectToPeer());
    m_peer->answerEveryRead("OK\r");
    const qulonglong sendOrder = start(QStringLiteral("send"), { { c_frame, QStringLiteral("T1") } });
    QVERIFY(StationTest::waitUntil([&] { return endOf(sendOrder).isValid(); }));
    // Had the three bytes survived the disconnection, the answer would read "PAROK".
    QCOMPARE(answersOf(sendOrder), QList<QVariantMap> { answer(QStringLiteral("OK")) });
}

void TestDWorkerTcp::listeningWithoutIntervalPollsEverySecond()
{
    QVERIFY(connectToPeer());
    const QList<int> runningBefore = runningTimerIntervals();
    const qint64 started = m_peer->elapsed();
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T1") }, { QStringLiteral("subscription"), true } });
    QVERIFY(StationTest::waitUntil([&] { return !answersOf(listenOrder).isEmpty(); }));
    // With the key absent the worker falls back on its default, and that is the one interval
    // started.
    QCOMPARE(startedTimerIntervals(runningBefore), QList<int> { DWorkerTcp::defaultListenInterval });
    QVERIFY(m_peer->waitForReads(1));
    const qint64 firstPoll = m_peer->reads().first().at - started;
    // The lower limit is 95 % of the default, 950 ms, for a coarse timer that fires early.
    QVERIFY2(firstPoll >= DWorkerTcp::defaultListenInterval * 95 / 100, qPrintable(QString::number(firstPoll)));
}

void TestDWorkerTcp::listeningWithAnIntervalThatIsNotPositiveDoesNotPoll_data()
{
    QTest::addColumn<QVariant>("interval");
    // The key is present in these rows, so the default of 1000 ms does not apply. Empty, invalid
    // and "soon" convert to 0 and meet the same refusal as the 0 and -200 below.
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("invalid") << QVariant();
    QTest::newRow("not a number") << QVariant(QStringLiteral("soon"));
    QTest::newRow("zero") << QVariant(0);
    QTest::newRow("negative") << QVariant(-200);
}

void TestDWorkerTcp::listeningWithAnIntervalThatIsNotPositiveDoesNotPoll()
{
    QFETCH(QVariant, interval);

    QVERIFY(connectToPeer());
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T1") }, { QStringLiteral("interval"), interval },
            { QStringLiteral("subscription"), true } });
    QVERIFY(StationTest::waitUntil([&] { return !answersOf(listenOrder).isEmpty(); }));
    // The order is accepted in spite of the logged line: it gets its empty first answer like a
    // listening that polls.
    QCOMPARE(answersOf(listenOrder), QList<QVariantMap> { QVariantMap() });
    QVERIFY(m_log->contains(QStringLiteral("[TCP DRIVER] listening timeout value is invalid")));

    // Armed without polling: what the device sends by itself still reaches the order.
    QVERIFY(m_peer->send("hello\r"));
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).contains(answer(QStringLiteral("hello"))); }));
    QVERIFY(m_peer->reads().isEmpty());
}

void TestDWorkerTcp::aSecondListeningReplacesTheFirst()
{
    QVERIFY(connectToPeer());
    m_peer->answerEveryRead("R\r");
    const QVariantMap first { { c_frame, QStringLiteral("A") }, { QStringLiteral("interval"), 100 },
        { QStringLiteral("subscription"), true } };
    const qulonglong listenOrder = start(QStringLiteral("startListening"), first);
    // Proves that the first polling is really running and answered before it is replaced.
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).contains(answer(QStringLiteral("R"))); }));

    // The interval stays the same, so the frame alone tells the two pollings apart on the wire.
    QVariantMap second = first;
    second.insert(c_frame, QStringLiteral("B"));
    const qulonglong laterOrder = start(QStringLiteral("startListening"), second);
    QVERIFY(StationTest::waitUntil([&] { return answersOf(laterOrder).contains(answer(QStringLiteral("R"))); }));
    // From here on this number must not grow: polls of the first listening that were still waiting
    // have had their order set to 0, and the lines that answer them are dropped.
    const int firstAnswers = answersOf(listenOrder).size();
    // Reads from before the change may still show "A", so the check starts from an empty list.
    m_peer->clearReads();
    QVERIFY(m_peer->waitForReads(3));
    for (const ScriptedTcpPeer::Read &read : m_peer->reads())
        QCOMPARE(read.bytes, QByteArray("B\r"));
    QCOMPARE(answersOf(listenOrder).size(), firstAnswers);
}

void TestDWorkerTcp::aListeningWithoutPollingStopsAnEarlierPolling()
{
    QVERIFY(connectToPeer());
    const QVariantMap polling { { c_frame, QStringLiteral("A") }, { QStringLiteral("interval"), 100 },
        { QStringLiteral("subscription"), true } };
    start(QStringLiteral("startListening"), polling);
    QVERIFY(m_peer->waitForReads(1));

    QVariantMap armed = polling;
    armed.insert(QStringLiteral("interval"), 0);
    const qulonglong armedOrder = start(QStringLiteral("startListening"), armed);
    QVERIFY(StationTest::waitUntil([&] { return !answersOf(armedOrder).isEmpty(); }));
    // Counted once the second listening has been answered, when the earlier timer must already be
    // stopped.
    const int polls = m_peer->reads().size();
    // 400 ms is four times the earlier interval, enough for a timer left running to write the new
    // frame.
    QVERIFY(!m_peer->waitForReads(polls + 1, 400));
}

void TestDWorkerTcp::stoppingTheListeningOrderEndsThePolling()
{
    QVERIFY(connectToPeer());
    m_peer->answerEveryRead("R\r");
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T1") }, { QStringLiteral("interval"), 100 },
            { QStringLiteral("subscription"), true } });
    QVERIFY(m_peer->waitForReads(2));

    // Only the order stops, no "stopListening" follows: the polling ends all the same.
    QMetaObject::invokeMethod(m_worker.get(), "sltStopOrder", Qt::QueuedConnection, Q_ARG(qulonglong, listenOrder));
    QVERIFY(StationTest::waitUntil([&] { return endOf(listenOrder).isValid(); }));
    // A listening that is stopped ends as done; compare the dead link below, where it ends as
    // failed.
    QCOMPARE(endOf(listenOrder).toBool(), true);
    const int polls = m_peer->reads().size();
    // One further read is tolerated, since a poll written just before the stop may reach the peer
    // after the count. A polling still running would bring about five in 500 ms.
    QVERIFY(!m_peer->waitForReads(polls + 2, 500));

    // "stopListening" while idle changes nothing.
    const qulonglong laterOrder = start(QStringLiteral("stopListening"), QVariantMap());
    QVERIFY(StationTest::waitUntil([&] { return endOf(laterOrder).isValid(); }));
    QCOMPARE(endOf(laterOrder).toBool(), true);
}

void TestDWorkerTcp::aDeadLinkEndsThePollingForGood()
{
    QVERIFY(connectToPeer());
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T1") }, { QStringLiteral("interval"), 150 },
            { QStringLiteral("subscription"), true } });
    QVERIFY(m_peer->waitForReads(1));
    // Cleared so that the wait below can be met only by a line logged from here on.
    m_log->clear();
    m_peer->closeClient();
    // The line comes from the next tick of the polling timer, which finds the link down.
    QVERIFY(StationTest::waitUntil([&] { return m_log->contains(QStringLiteral(", Driver not connected!")); }));
    const QList<LogCapture::Line> lines = m_log->linesContaining(QStringLiteral(", Driver not connected!"));
    // Failing the listening stops the timer with it, so a later tick does not log the line again.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().message().startsWith(QStringLiteral("ERROR: OrderId = ")));
    // Its order ends with it, undone: nothing will answer it any more.
    QVERIFY(StationTest::waitUntil([&] { return endOf(listenOrder).isValid(); }));
    QCOMPARE(endOf(listenOrder).toBool(), false);

    QVERIFY(connectToPeer());
    QCOMPARE(m_peer->connections(), 2);
    const int polls = m_peer->reads().size();
    // 600 ms covers four intervals of 150 ms and stays far below the 3000 ms of the keep-alive,
    // whose carriage return would count as a read too.
    QVERIFY(!m_peer->waitForReads(polls + 1, 600));
}

void TestDWorkerTcp::eachAnswerGoesToTheRequestItAnswers()
{
    QVERIFY(connectToPeer());
    // A camera answers in the order it was asked, but holds the poll's
    // answer until it has read the program switch that came after it.
    QByteArray seen;
    bool answered = false;
    m_peer->setScript([&](const QByteArray &read) {
        // Gathered over the reads, because TCP may deliver the poll and the switch apart or
        // joined.
        seen += read;
        // An empty list leaves the read unanswered. After the one double answer the later polls
        // get none either.
        if (answered || !seen.contains("PW,1\r"))
            return QList<ScriptedTcpPeer::Chunk>();
        answered = true;
        // Both lines leave in one write, in the order of the requests: the first belongs to the
        // poll, the second to the send.
        return QList<ScriptedTcpPeer::Chunk> { { QByteArray("RESULT,OK\rPW-OK\r"), 0 } };
    });
    const qulonglong listenOrder = start(QStringLiteral("startListening"),
        { { c_frame, QStringLiteral("T2") }, { QStringLiteral("interval"), 300 },
            { QStringLiteral("subscription"), true } });
    // The poll has to be on the wire first, so that it stands ahead of the send in the worker's
    // queue. The send is the newer order, yet it must not take the first line.
    QVERIFY(StationTest::waitUntil([&] { return seen.contains("T2\r"); }));
    const qulonglong sendOrder = start(QStringLiteral("send"), { { c_frame, QStringLiteral("PW,1") } });

    QVERIFY(StationTest::waitUntil([&] { return endOf(sendOrder).isValid(); }));
    QCOMPARE(endOf(sendOrder).toBool(), true);
    QCOMPARE(answersOf(sendOrder), QList<QVariantMap> { answer(QStringLiteral("PW-OK")) });
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).contains(answer(QStringLiteral("RESULT,OK"))); }));
    QCOMPARE(answersOf(listenOrder).count(answer(QStringLiteral("RESULT,OK"))), 1);
    QVERIFY(!answersOf(listenOrder).contains(answer(QStringLiteral("PW-OK"))));

    // A line nobody asked for is the device's own event: the listening takes it.
    QVERIFY(sendTaken("EVENT\r"));
    QVERIFY(StationTest::waitUntil([&] { return answersOf(listenOrder).contains(answer(QStringLiteral("EVENT"))); }));
    QCOMPARE(answersOf(sendOrder).size(), 1);
}

void TestDWorkerTcp::aKeepAliveFrameNeedsAFrame()
{
    QVERIFY(connectToPeer());
    const qint64 connected = m_peer->elapsed();
    // The keep-alive is a "send" like any other and waits for a line, so the peer answers it.
    m_peer->answerEveryRead("ok\r");
    QVariantMap out;
    // Called directly, with an arbitrary order id. The missing frame is found before the
    // keep-alive is replaced, so the one set in the constructor must still be in force.
    QVERIFY(!m_worker->cbSetKeepAliveFrame(30, QVariantMap(), out));
    QVERIFY(m_log->contains(QStringLiteral("Request parameters does not contain frame")));

    // The keep-alive stays the lone carriage return.
    QVERIFY(m_peer->waitForReads(1, DWorkerTcp::keepAliveInterval + 1000));
    QCOMPARE(m_peer->reads().first().bytes, QByteArray("\r"));
    const qint64 after = m_peer->reads().first().at - connected;
    // Accepts 2700 to 3300 ms, counted from when the test saw the link up, which is slightly later
    // than the moment the worker did.
    QVERIFY2(qAbs(after - DWorkerTcp::keepAliveInterval) <= 300, qPrintable(QString::number(after)));
}

// The main function without a GUI: it provides the core application whose event loop the sockets,
// timers and queued calls need.
QTEST_GUILESS_MAIN(TestDWorkerTcp)
#include "tst_d_worker_tcp.moc"
