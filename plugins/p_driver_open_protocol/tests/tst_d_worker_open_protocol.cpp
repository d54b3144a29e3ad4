#include "d_worker_open_protocol.h"
#include "open_protocol_timings.h"
#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QtTest>

using namespace OpenProtocolDriver;

using StationTest::LogCapture;
using StationTest::OpenProtocolController;

/*
 * The worker on the test's thread, given its orders as the plug-in's local
 * destination gives them, against the controller simulator.
 */
class TestDWorkerOpenProtocol : public QObject
{
    Q_OBJECT

private:
    //! Starts a "connect" order and waits for the link.
    bool connectWorker(DWorkerOpenProtocol &worker, const QVariantMap &extra = {});
    //! The answer of a one-shot order \a function.
    QVariantMap answerOf(DWorkerOpenProtocol &worker, const QString &function, const QVariantMap &in);
    //! Connects \a worker and subscribes it to the last tightening result (MID 0061); the subscription's order.
    quint64 subscribeToResults(DWorkerOpenProtocol &worker, QSignalSpy &answers);
    //! The results pushed to the order \a order so far, as its answers carry them.
    static QVariantList pushedResults(const QSignalSpy &answers, quint64 order);
    /*!
     * The controller writes \a bytes as they are; true once the worker's
     * link has read them. \a mostHeld, when given, gets the most bytes seen
     * kept between reads meanwhile.
     */
    bool writeTaken(DWorkerOpenProtocol &worker, const QByteArray &bytes, int *mostHeld = nullptr);

    // Made anew by init() and dropped by cleanup(), so scripts and recorded frames do not pass
    // from one test, or one data row, to the next.
    std::unique_ptr<OpenProtocolController> m_controller;
    // Raised before each use, so the first order is 101. The small numbers that some tests write
    // out, 1 to 8, therefore never meet a counted one, and 0 stays free to mean "no order".
    quint64 m_nextOrder = 100;

private slots:
    // Qt Test runs each private slot as a test, except init() and cleanup(), which go around every
    // test and data row, and the _data slots, which supply the rows. A helper put in this section
    // would be run as a test too.
    void init();
    void cleanup();

    void payloadMapsBecomeDataFields_data();
    void payloadMapsBecomeDataFields();
    void dataFieldsBecomeResultMaps();
    void connectChecksItsInput();
    void aRevisionThatIsNoNumberConnectsAtRevisionOne();
    void withoutALinkNothingIsSent();
    void midsAreBuiltFromTheirInput_data();
    void midsAreBuiltFromTheirInput();
    void answerHooksGoWithTheirAnswer();
    void unsubscribingFromNothingCountsAsDone_data();
    void unsubscribingFromNothingCountsAsDone();
    void aRefusedStartAnswersThePendingConnect();
    void anUnansweredSubscriptionCountsAsRefused();
    void disconnectClosesTheLinkAndSaysSo();
    void aLinkLostToSilenceFailsLaterOrders();
    void anUnansweredMidLeavesNoHook();
    void aNewConnectDropsEveryHook();
    void aResultInThreePiecesIsOneAnswer_data();
    void aResultInThreePiecesIsOneAnswer();
    void twoResultsInOneWriteAreTwoAnswers();
    void garbageIsDroppedAndTheNextResultRead_data();
    void garbageIsDroppedAndTheNextResultRead();
};

bool TestDWorkerOpenProtocol::connectWorker(DWorkerOpenProtocol &worker, const QVariantMap &extra)
{
    // The defaults go in first and extra is laid over them, so a test can replace a single key: {
    // "opRev", "abc" } keeps the host and port of the simulator.
    QVariantMap in { { "host", "127.0.0.1" }, { "port", m_controller->port() }, { "opRev", "-1" } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        in.insert(it.key(), it.value());
    // The spy has to exist before the order starts, or an answer given at once would be missed.
    QSignalSpy answers(&worker, &DAbstractWorker::sigOrderAnswer);
    worker.sltStartOrder(++m_nextOrder, QStringLiteral("connect"), in, 2000);
    // Both conditions are awaited, because the link being up and the order having heard of it are
    // two separate events. The last answer is the one judged, so an earlier "connected": false
    // does not count once the link is up.
    return QTest::qWaitFor([&] { return worker.isConnected() && !answers.isEmpty(); }, StationTest::c_eventuallyMs)
        && answers.last().at(1).toMap().value("connected").toBool();
}

// Starts the order under a fresh number and waits for the first answer that carries this number.
// When none comes in time the result is an empty map, so an order that answered with an empty map
// could not be told from one that never answered.
QVariantMap TestDWorkerOpenProtocol::answerOf(
    DWorkerOpenProtocol &worker, const QString &function, const QVariantMap &in)
{
    QSignalSpy answers(&worker, &DAbstractWorker::sigOrderAnswer);
    const quint64 order = ++m_nextOrder;
    worker.sltStartOrder(order, function, in, 2000);
    // The "connect" order may still hear of its link.
    const auto answer = [&]() -> QVariantMap {
        for (const QList<QVariant> &arguments : qAsConst(answers))
            if (arguments.at(0).toULongLong() == order)
                return arguments.at(1).toMap();
        return {};
    };
    QTest::qWaitFor([&] { return !answer().isEmpty(); }, StationTest::c_eventuallyMs);
    return answer();
}

void TestDWorkerOpenProtocol::init()
{
    m_controller = std::make_unique<OpenProtocolController>();
    QVERIFY(m_controller->start());
}

// Runs after a failed check as well. The workers are local to the test functions, so they are
// already destroyed, and their links with them, when the controller goes.
void TestDWorkerOpenProtocol::cleanup()
{
    m_controller.reset();
}

void TestDWorkerOpenProtocol::payloadMapsBecomeDataFields_data()
{
    QTest::addColumn<QVariantMap>("payload");
    QTest::addColumn<DataFields>("fields");
    QTest::newRow("text and number") << QVariantMap { { "1", "abc" }, { "2", 7 } }
                                     << DataFields { { 1, "abc" }, { 2, "7" } };
    // QVariantMap is ordered by its keys as text, not as written here: "1", "2", "a". Field 2 is
    // therefore read before the "a" that stops the conversion, and is kept. A key sorting after
    // "a" would be lost.
    QTest::newRow("a key that is no number stops")
        << QVariantMap { { "1", "x" }, { "a", "y" }, { "2", "z" } } << DataFields { { 1, "x" }, { 2, "z" } };
    // The key is read as a number, so "01" and "1" name the same field.
    QTest::newRow("leading zero") << QVariantMap { { "01", "5" } } << DataFields { { 1, "5" } };
    QTest::newRow("raw") << QVariantMap { { "0", "004" } } << DataFields { { 0, "004" } };
    QTest::newRow("none") << QVariantMap() << DataFields();
}

void TestDWorkerOpenProtocol::payloadMapsBecomeDataFields()
{
    QFETCH(QVariantMap, payload);
    QFETCH(DataFields, fields);
    QCOMPARE(DWorkerOpenProtocol::convVariantMapToDataFields(payload), fields);
}

void TestDWorkerOpenProtocol::dataFieldsBecomeResultMaps()
{
    const QVariantMap map = DWorkerOpenProtocol::convDataFieldsToVariantMap({ { -1, "all" }, { 15, "001234" } });
    // The keys come back in text order, and "-" sorts before the digits, so the whole data under
    // "-1" precedes "15".
    QCOMPARE(map.keys(), (QStringList { "-1", "15" }));
    QCOMPARE(map.value("15").toByteArray(), QByteArray("001234"));
}

// The two refusals leave different states. Empty parameters are refused before anything is made:
// no link, and out is untouched. A missing host is found only after the new link exists, so link()
// is set, the status is a failure and out says that it is not connected.
void TestDWorkerOpenProtocol::connectChecksItsInput()
{
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    LogCapture log;
    QVariantMap out;
    QVERIFY(!worker.libConnect(7, {}, out));
    QVERIFY(log.contains(QStringLiteral("ERROR: OrderId = 7 ,  Empty parameters")));
    QVERIFY(!worker.link());
    QVERIFY(out.isEmpty());

    QVERIFY(!worker.libConnect(8, { { "port", 4545 } }, out));
    QVERIFY(log.contains(QStringLiteral(",  No host specified")));
    QVERIFY(worker.link());
    QCOMPARE(int(worker.getStatus()), int(ILocalWorker::CePsFailure));
    QCOMPARE(out, (QVariantMap { { "doneOk", false }, { "connected", false } }));
}

void TestDWorkerOpenProtocol::aRevisionThatIsNoNumberConnectsAtRevisionOne()
{
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker, { { "opRev", "abc" } }));
    // MID 0001 is the communication start, so its header shows the revision the worker really
    // asked for, whatever its input said.
    QCOMPARE(m_controller->framesOf(1).first().revision, 1);
    QCOMPARE(int(worker.getStatus()), int(ILocalWorker::CePsReady));
}

// Calls the worker functions directly to get past the connection check of the base. MID 9876 and
// the empty input are reported as such although there is no link either, which shows that the
// input is checked and the MID built before the link is looked at.
void TestDWorkerOpenProtocol::withoutALinkNothingIsSent()
{
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    LogCapture log;
    QVariantMap out;
    QVERIFY(!worker.sendMid(1, { { "mid_id", 40 } }, out));
    QVERIFY(log.contains(QStringLiteral("DWorkerOpenProtocol::sendMid: m_op_socket is null")));
    QVERIFY(!worker.sendMidSubscribe(2, { { "mid_id", 60 }, { "mid_id_result", 61 } }, out));
    QVERIFY(log.contains(QStringLiteral("DWorkerOpenProtocol::sendMidSubscribe: m_op_socket is null")));
    QVERIFY(!worker.sendMid(3, { { "mid_id", 9876 } }, out));
    QVERIFY(log.contains(QStringLiteral("ERROR: Faliure to create MID 9876 instance")));
    QVERIFY(!worker.sendMid(4, {}, out));
    QVERIFY(log.contains(QStringLiteral("ERROR: OrderId = 4 ,  Empty parameters")));
    QCOMPARE(worker.pendingAnswers(), 0);

    // Through the base, an order other than "connect" is refused first.
    QSignalSpy errors(&worker, &DAbstractWorker::sigOrderError);
    // The error is counted without a wait: the refusal has to be emitted within sltStartOrder()
    // itself.
    worker.sltStartOrder(5, QStringLiteral("sendMid"), { { "mid_id", 40 } }, 2000);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(1).toMap(), (QVariantMap { { "Connection", "Undone" } }));
}

void TestDWorkerOpenProtocol::midsAreBuiltFromTheirInput_data()
{
    QTest::addColumn<QVariantMap>("in");
    QTest::addColumn<QByteArray>("frame");
    // The expected header is 20 characters: length "0020", MID "0018", revision "001", three
    // blanks, spindle "01" and four blanks. The spindle is filled in as 01 even when the input
    // names none.
    QTest::newRow("number only") << QVariantMap { { "mid_id", 18 } } << QByteArray("00200018001   01    ");
    QTest::newRow("revision, no spindle")
        << QVariantMap { { "mid_id", 18 }, { "revision", 2 } } << QByteArray("00200018002   01    ");
    // A spindle is taken only along with a revision: spindle 3 alone still leaves as "01", while
    // the next row, which adds revision 2, sends "03".
    QTest::newRow("spindle without revision is not used")
        << QVariantMap { { "mid_id", 18 }, { "spindle_Id", 3 } } << QByteArray("00200018001   01    ");
    QTest::newRow("revision and spindle") << QVariantMap { { "mid_id", 18 }, { "revision", 2 }, { "spindle_Id", 3 } }
                                          << QByteArray("00200018002   03    ");
    // The data is the field number in two digits and then its value: field 1 with "5" gives "015",
    // and the length grows from 0020 to 0023.
    QTest::newRow("payload") << QVariantMap { { "mid_id", 18 }, { "mid_param", QVariantMap { { "1", "5" } } } }
                             << QByteArray("00230018001   01    015");
    QTest::newRow("payload that is no map")
        << QVariantMap { { "mid_id", 18 }, { "mid_param", QVariant() } } << QByteArray("00200018001   01    ");
}

void TestDWorkerOpenProtocol::midsAreBuiltFromTheirInput()
{
    QFETCH(QVariantMap, in);
    QFETCH(QByteArray, frame);
    // MID 0005 is the controller's "command accepted", with the accepted MID as its data. It ends
    // the order, and the frame recorded for MID 18 can then be compared byte for byte.
    m_controller->script(18, { OpenProtocolController::frame(5, "0018") });
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    QCOMPARE(answerOf(worker, QStringLiteral("sendMid"), in).value("response_id"), QVariant(5));
    QCOMPARE(m_controller->framesOf(18).size(), 1);
    QCOMPARE(m_controller->framesOf(18).first().raw, frame);
}

void TestDWorkerOpenProtocol::answerHooksGoWithTheirAnswer()
{
    m_controller->script(40, { OpenProtocolController::frame(41, "01TOOLSERIAL0001") });
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    // Three requests in a row, since a hook that outlived its answer would add up: three would be
    // left after the loop instead of none.
    for (int i = 0; i < 3; ++i) {
        const QVariantMap answer = answerOf(worker, QStringLiteral("sendMid"), { { "mid_id", 40 }, { "revision", 1 } });
        QCOMPARE(answer.value("response_id"), QVariant(41));
    }
    QTRY_COMPARE_WITH_TIMEOUT(worker.pendingAnswers(), 0, StationTest::c_eventuallyMs);
}

void TestDWorkerOpenProtocol::unsubscribingFromNothingCountsAsDone_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("responseId");
    QTest::addColumn<bool>("done");
    // MID 0004 carries the refused MID in four digits and the error in two, so "006310" is error
    // 10 for MID 0063. This case alone is turned into an acceptance: response 5, "doneOk" and
    // empty parameters. The other rows are passed on as they came.
    QTest::newRow("error 10") << OpenProtocolController::frame(4, "006310") << 5 << true;
    QTest::newRow("error 09") << OpenProtocolController::frame(4, "006309") << 4 << false;
    // With a single digit the error field is incomplete. It must not be taken for error 10, so the
    // answer stays a MID 0004 and keeps its data.
    QTest::newRow("short error") << OpenProtocolController::frame(4, "00631") << 4 << false;
    QTest::newRow("accepted") << OpenProtocolController::frame(5, "0063") << 5 << false;
}

void TestDWorkerOpenProtocol::unsubscribingFromNothingCountsAsDone()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, responseId);
    QFETCH(bool, done);
    m_controller->script(63, { answer });
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    const QVariantMap result = answerOf(worker, QStringLiteral("sendMid"), { { "mid_id", 63 } });
    QCOMPARE(result.value("response_id"), QVariant(responseId));
    QCOMPARE(result.contains("doneOk"), done);
    // A rewritten answer has lost the controller's data, while one passed on still has it whole
    // under "-1". mid(20) cuts the 20-character header off the scripted frame to get that data.
    if (done)
        QCOMPARE(result.value("parameters").toMap(), QVariantMap());
    else
        QCOMPARE(result.value("parameters").toMap().value("-1").toByteArray(), answer.mid(20));
}

void TestDWorkerOpenProtocol::aRefusedStartAnswersThePendingConnect()
{
    // The simulator answers the communication start, MID 0001, with a MID 0004 that names it and
    // error 96, so the TCP connection is made but the link is not.
    m_controller->script(1, { OpenProtocolController::frame(4, "000196") });
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    const QVariantMap answer
        = answerOf(worker, QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", m_controller->port() } });
    // "doneOk" is true although there is no link: it says that the order was answered, and
    // "connected" alone tells how the attempt ended.
    QCOMPARE(answer, (QVariantMap { { "doneOk", true }, { "connected", false } }));
    QVERIFY(!worker.isConnected());
    QSignalSpy errors(&worker, &DAbstractWorker::sigOrderError);
    worker.sltStartOrder(1, QStringLiteral("sendMid"), { { "mid_id", 40 } }, 2000);
    QCOMPARE(errors.size(), 1);
}

void TestDWorkerOpenProtocol::anUnansweredSubscriptionCountsAsRefused()
{
    // Left waiting, the subscription would hold every later order in the queue.
    const StationTimings::Override shortAnswer { { Timings::linkAnswer, 200 } };
    // Only MID 18 is scripted. MID 60 stays unanswered, so the 200 ms time-out has to settle the
    // subscription, and the "sendMid" at the end shows that later orders still get through.
    m_controller->script(18, { OpenProtocolController::frame(5, "0018") });
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    const QVariantMap subscribed = answerOf(worker, QStringLiteral("sendMidSubscribe"),
        { { "mid_id", 60 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 }, { "subscription", true } });
    QCOMPARE(subscribed.value("is_subscripted"), QVariant(false));
    QCOMPARE(worker.subscriptions(), 0);
    QCOMPARE(answerOf(worker, QStringLiteral("sendMid"), { { "mid_id", 18 } }).value("response_id"), QVariant(5));
}

void TestDWorkerOpenProtocol::disconnectClosesTheLinkAndSaysSo()
{
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    // Watches the simulator's side from before the call. wait() counts only signals that arrive
    // while it runs, so the controller sees the closing after the worker has already dropped its
    // link.
    QSignalSpy closed(m_controller.get(), &OpenProtocolController::clientClosed);
    QVariantMap out;
    QVERIFY(worker.libDisconnect(1, {}, out));
    QCOMPARE(out.value("disconnected"), QVariant(true));
    QCOMPARE(out.value("connected"), QVariant(false));
    QVERIFY(!worker.link());
    QVERIFY(!worker.isConnected());
    QVERIFY(closed.wait(StationTest::c_eventuallyMs));
    LogCapture log;
    QVERIFY(!worker.sendMid(2, { { "mid_id", 40 } }, out));
    QVERIFY(log.contains(QStringLiteral("DWorkerOpenProtocol::sendMid: m_op_socket is null")));
}

void TestDWorkerOpenProtocol::aLinkLostToSilenceFailsLaterOrders()
{
    // The link reads its keep-alive and answer time-out when "connect" makes it.
    const StationTimings::Override shortWaits { { Timings::linkKeepAlive, 100 }, { Timings::linkAnswer, 200 } };
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QSignalSpy answers(&worker, &DAbstractWorker::sigOrderAnswer);
    QVERIFY(connectWorker(worker));
    const quint64 connectOrder = answers.last().at(0).toULongLong();
    // Two keep-alives, MID 9999, show that the echo to the first one kept the link alive. Only
    // then does stopping the echo prove that silence is what ends it.
    QTRY_VERIFY_WITH_TIMEOUT(m_controller->framesOf(9999).size() >= 2, StationTest::c_eventuallyMs);
    QVERIFY(worker.isConnected());

    // From here nothing answers a keep-alive, so the link goes down 200 ms after the next one. The
    // retry pace is left at its 3000 ms, which gives the checks below time to find the link still
    // down.
    m_controller->setKeepAliveEcho(false);
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isConnected(), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(answers.last().at(0).toULongLong(), connectOrder, StationTest::c_eventuallyMs);
    QCOMPARE(answers.last().at(1).toMap(), (QVariantMap { { "doneOk", true }, { "connected", false } }));
    QCOMPARE(int(worker.getStatus()), int(ILocalWorker::CePsDisconnected));

    QSignalSpy errors(&worker, &DAbstractWorker::sigOrderError);
    m_controller->clearFrames();
    worker.sltStartOrder(++m_nextOrder, QStringLiteral("sendMid"), { { "mid_id", 40 } }, 2000);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(1).toMap(), (QVariantMap { { "Connection", "Undone" } }));
    QCOMPARE(m_controller->framesOf(40).size(), 0);
}

void TestDWorkerOpenProtocol::anUnansweredMidLeavesNoHook()
{
    const StationTimings::Override shortAnswer { { Timings::linkAnswer, 200 } };
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    LogCapture log;
    worker.sltStartOrder(++m_nextOrder, QStringLiteral("sendMid"), { { "mid_id", 40 } }, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(40).size(), 1, StationTest::c_eventuallyMs);
    // MID 40 has no script, so its hook waits for the 200 ms time-out. This check has to come
    // before that. The time-out then hands the order a null MID, which is logged, and the hook
    // goes as it would with a real answer.
    QCOMPARE(worker.pendingAnswers(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("DWorkerOpenProtocol::slotUpdateResults: response is null")),
        StationTest::c_eventuallyMs);
    QCOMPARE(worker.pendingAnswers(), 0);
}

void TestDWorkerOpenProtocol::aNewConnectDropsEveryHook()
{
    m_controller->script(60, { OpenProtocolController::frame(5, "0060") });
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QVERIFY(connectWorker(worker));
    const QVariantMap subscribed = answerOf(worker, QStringLiteral("sendMidSubscribe"),
        { { "mid_id", 60 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 }, { "subscription", true } });
    QCOMPARE(subscribed.value("is_subscripted"), QVariant(true));
    // The unscripted MID 40 leaves an answer hook open beside the standing subscription, so both
    // kinds are there for the next "connect" to drop.
    worker.sltStartOrder(++m_nextOrder, QStringLiteral("sendMid"), { { "mid_id", 40 } }, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(40).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(worker.subscriptions(), 1);
    QCOMPARE(worker.pendingAnswers(), 1);

    // Even a "connect" that fails for want of a host starts afresh.
    const QPointer<DOpenProtocol> before(worker.link());
    QVariantMap out;
    QVERIFY(!worker.libConnect(++m_nextOrder, { { "port", m_controller->port() } }, out));
    QCOMPARE(worker.subscriptions(), 0);
    QCOMPARE(worker.pendingAnswers(), 0);
    // A QPointer turns null when its object is destroyed. Checked straight after the call, it
    // shows that the old link is deleted inside libConnect() and not left to the event loop.
    QVERIFY(!before);
    QVERIFY(worker.link());
    QVERIFY(!worker.isConnected());
}

// Returns 0 when the link or the subscription fails, so callers check for it before going on. The
// spy must already watch the worker, because the subscription's own answer is looked for in it.
quint64 TestDWorkerOpenProtocol::subscribeToResults(DWorkerOpenProtocol &worker, QSignalSpy &answers)
{
    m_controller->script(60, { OpenProtocolController::frame(5, "0060") });
    if (!connectWorker(worker))
        return 0;
    const quint64 order = ++m_nextOrder;
    worker.sltStartOrder(order, QStringLiteral("sendMidSubscribe"),
        { { "mid_id", 60 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 }, { "subscription", true } }, 2000);
    const bool subscribed = QTest::qWaitFor([&] {
        for (const QList<QVariant> &arguments : qAsConst(answers))
            if (arguments.at(0).toULongLong() == order && arguments.at(1).toMap().value("is_subscripted").toBool())
                return true;
        return false;
    }, 5000);
    return subscribed ? order : 0;
}

QVariantList TestDWorkerOpenProtocol::pushedResults(const QSignalSpy &answers, quint64 order)
{
    QVariantList torques;
    for (const QList<QVariant> &arguments : answers) {
        const QVariantMap answer = arguments.at(1).toMap();
        // The subscription's first answer has the same order number but response_id 0, so it is
        // not counted as a result. Field 15 is enough to tell the fixtures apart.
        if (arguments.at(0).toULongLong() == order && answer.value("response_id").toInt() == 61)
            torques.append(answer.value("parameters").toMap().value("15"));
    }
    return torques;
}

// The target is fixed before the write: bytes received so far plus the bytes to come. The link
// pointer is kept through the wait, so no "connect" or "disconnect" may replace the link
// meanwhile. mostHeld is only ever raised, so one variable can follow several writes if the caller
// starts it at 0.
bool TestDWorkerOpenProtocol::writeTaken(DWorkerOpenProtocol &worker, const QByteArray &bytes, int *mostHeld)
{
    DOpenProtocol *link = worker.link();
    if (!link)
        return false;
    const qint64 expected = link->receivedBytes() + bytes.size();
    m_controller->writeRaw(bytes);
    return QTest::qWaitFor([&] {
        if (mostHeld)
            *mostHeld = qMax(*mostHeld, link->pendingBytes());
        return link->receivedBytes() >= expected;
    }, 5000);
}

void TestDWorkerOpenProtocol::aResultInThreePiecesIsOneAnswer_data()
{
    QTest::addColumn<int>("firstCut");
    QTest::addColumn<int>("secondCut");
    // Cuts 2 and 100 give the bytes 0 to 1, 2 to 99 and 100 to the end, so the first piece holds
    // half of the four-digit length. The next row cuts right after the header, the last one right
    // after the length.
    QTest::newRow("within the length field") << 2 << 100;
    QTest::newRow("header, data") << 20 << 200;
    QTest::newRow("the last character apart") << 4 << 230;
}

void TestDWorkerOpenProtocol::aResultInThreePiecesIsOneAnswer()
{
    QFETCH(int, firstCut);
    QFETCH(int, secondCut);
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QSignalSpy answers(&worker, &DAbstractWorker::sigOrderAnswer);
    const quint64 order = subscribeToResults(worker, answers);
    QVERIFY(order != 0);
    const QByteArray result = OpenProtocolController::lastResultFixture() + '\0';
    // Each piece goes once the link has read the one before: nothing may be handed on meanwhile.
    for (const QByteArray &piece : { result.left(firstCut), result.mid(firstCut, secondCut - firstCut) }) {
        QVERIFY(writeTaken(worker, piece));
        QVERIFY(pushedResults(answers, order).isEmpty());
    }
    QVERIFY(writeTaken(worker, result.mid(secondCut)));
    QTRY_COMPARE_WITH_TIMEOUT(pushedResults(answers, order), QVariantList { QByteArray("001234") }, StationTest::c_eventuallyMs);
    // One result takes one acknowledgement, MID 0062, however many reads it came in.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 1, StationTest::c_eventuallyMs);
}

void TestDWorkerOpenProtocol::twoResultsInOneWriteAreTwoAnswers()
{
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QSignalSpy answers(&worker, &DAbstractWorker::sigOrderAnswer);
    const quint64 order = subscribeToResults(worker, answers);
    QVERIFY(order != 0);
    QByteArray second = OpenProtocolController::lastResultFixture();
    // "15" is the field number and "001234" its value. The new value is as long as the old one, so
    // the length in the header still holds.
    second.replace("15001234", "15005678");
    // Both frames, each ended by its NUL, go in a single write, so the reader has to go on with
    // what is left after the first frame.
    QVERIFY(writeTaken(worker, OpenProtocolController::lastResultFixture() + '\0' + second + '\0'));
    QTRY_COMPARE_WITH_TIMEOUT(pushedResults(answers, order), (QVariantList { QByteArray("001234"), QByteArray("005678") }), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(62).size(), 2, StationTest::c_eventuallyMs);
}

void TestDWorkerOpenProtocol::garbageIsDroppedAndTheNextResultRead_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("a length that is no number") << QByteArray("00x5junk") + '\0';
    // 0019 is a number, but the header alone takes 20 characters, so no frame can be that short.
    QTest::newRow("a length below a header") << QByteArray("0019short") + '\0';
    // A mebibyte of "z" offers neither a usable length nor, until its last byte, a NUL to start
    // again from. It shows whether the link lets such bytes pile up.
    QTest::newRow("1 MiB without a length or an end") << QByteArray(1 << 20, 'z') + '\0';
}

void TestDWorkerOpenProtocol::garbageIsDroppedAndTheNextResultRead()
{
    QFETCH(QByteArray, garbage);
    DWorkerOpenProtocol worker(QStringLiteral("op"));
    QSignalSpy answers(&worker, &DAbstractWorker::sigOrderAnswer);
    const quint64 order = subscribeToResults(worker, answers);
    QVERIFY(order != 0);
    int mostHeld = 0;
    QVERIFY(writeTaken(worker, garbage, &mostHeld));
    QVERIFY(writeTaken(worker, OpenProtocolController::lastResultFixture() + '\0', &mostHeld));
    QTRY_COMPARE_WITH_TIMEOUT(pushedResults(answers, order), QVariantList { QByteArray("001234") }, StationTest::c_eventuallyMs);
    // No more is ever kept than one frame may be long.
    QVERIFY2(mostHeld <= 9999, qPrintable(QString::number(mostHeld)));
    QVERIFY(worker.isConnected());
}

// Runs under a QCoreApplication, which gives the sockets and timers their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestDWorkerOpenProtocol)
#include "tst_d_worker_open_protocol.moc"
