/*
 * Exercises the tool's point commands against a controller played by the test: the bench sends a
 * command to the tool, sentAt(n) yields the nth instruction the tool passed down, and the test
 * answers it by hand. A teaching command is one write, followed for addPoint and stopPointAuto by
 * a read-back once the write is done. Polling is a listening that reports readings until it is
 * stopped. The tests share one bench and one tool; init() joins the bus and empties the record of
 * instructions, and cleanup() fails a test that leaves an order open.
 */
#include "positioning_bench.h"

#include <test_support/log_capture.h>

#include <QtTest>

using namespace PositioningTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

// The controller's answer to a write that lets addPoint and stopPointAuto go on to their
// read-back.
const QVariantMap c_done { { "doneOk", true } };
// The tests append the number of values they sent, such as 8. The spelling is part of what is
// compared with the log, so it must stay the same as the tool's.
const QString c_sizeError = QStringLiteral("ERROR: values list doesn't have the correct size: expected 9 recieved ");

// Carries no "doneOk": for a read-back the values alone are enough, and the tool derives the
// verdict from the point id among them.
QVariantMap readBackOf(const QVariantList &values)
{
    return { { "values", values } };
}

//! The ten results of a read-back of \a doneOk with the decoded \a values.
QVariantMap results(bool doneOk, const QList<int> &values)
{
    QVariantMap results { { "doneOk", doneOk }, { "pointId", values.value(0) } };
    // The id sits at index 0, the axes at 1 to 4 and the tolerances at 5 to 8, so axis 3 comes
    // from index 3 and tolerance 3 from index 7. value() yields 0 for an index past the end.
    for (int axis = 1; axis <= 4; ++axis) {
        results.insert(QStringLiteral("axis%1").arg(axis), values.value(axis));
        results.insert(QStringLiteral("tolerance%1").arg(axis), values.value(axis + 4));
    }
    return results;
}

//! \a reply without the order's own keys.
QVariantMap withoutOrderKeys(QVariantMap reply)
{
    // The map is taken by value, so the caller's reply keeps its keys. Removing a key that is
    // absent does nothing, which lets this serve replies from before and after the end of the
    // order alike.
    reply.remove(QStringLiteral("orderFinished"));
    reply.remove(QStringLiteral("errDetails"));
    return reply;
}

} // namespace

/*
 * The positioning tool's point teaching ("addPoint", "startPointAuto",
 * "stopPointAuto") and its point-state polling ("pollPointState"): the
 * registers each writes or follows at the scripted controller, and what
 * the controller's readings become for the caller.
 */
class TestPositioningPoints : public QObject
{
    Q_OBJECT

private:
    //! The point's command block written for \a command with \a parameters, answered with \a answer.
    Sent writeOf(const QString &command, const QVariantMap &parameters, const QVariantMap &answer,
        QSharedPointer<Exchange> &exchange);

    Bench m_bench;
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addPointWritesTheCommandBlock_data();
    void addPointWritesTheCommandBlock();
    void pointIdsOutOfRangeAreRefused_data();
    void pointIdsOutOfRangeAreRefused();
    void theStoredPointIsReadBackAndDecoded_data();
    void theStoredPointIsReadBackAndDecoded();
    void aMalformedReadBackSetsNoPoint_data();
    void aMalformedReadBackSetsNoPoint();
    void aRefusedWriteIsNotReadBack_data();
    void aRefusedWriteIsNotReadBack();
    void startPointAutoReportsTheControllersVerdict_data();
    void startPointAutoReportsTheControllersVerdict();

    void pollingFollowsTheChannelOfItsMode_data();
    void pollingFollowsTheChannelOfItsMode();
    void malformedReadingsAreSkipped_data();
    void malformedReadingsAreSkipped();
    void stoppingThePollingStopsTheListening();
    void pollingWithoutControllerAnswersAtOnce();
};

// Returns the instruction for the test to inspect and hands the exchange back through the
// reference, since the final reply arrives there later.
Sent TestPositioningPoints::writeOf(
    const QString &command, const QVariantMap &parameters, const QVariantMap &answer, QSharedPointer<Exchange> &exchange)
{
    exchange = m_bench.send(command, parameters);
    // Index 0 counts from the last clearSent(), which init() calls before each data row, so this
    // helper fits the first command of a test.
    const Sent write = m_bench.sentAt(0);
    // An empty answer is still sent when the instruction is a write; it is held back just when the
    // tool sent something else.
    if (!answer.isEmpty() || write.name == QLatin1String("setValues"))
        m_bench.answer(write, answer);
    return write;
}

void TestPositioningPoints::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool(armXZ("linear"));
    QVERIFY(!m_tool.isNull());
}

void TestPositioningPoints::init()
{
    // Joining comes before clearing, so that anything sent while joining cannot shift the indexes
    // the tests pass to sentAt().
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestPositioningPoints::cleanup()
{
    // Runs after each data row too, so an order left open fails the row that opened it and not a
    // later one.
    QVERIFY(m_bench.noOpenOrder(m_tool));
}

void TestPositioningPoints::addPointWritesTheCommandBlock_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("written");
    // The block holds the volatile flag, the point id, four tolerances and the command's code.
    // With nothing but an id given, the flag is true, the tolerances are 400 and the code is 1.
    QTest::newRow("addPoint, defaults") << "addPoint" << QVariantMap { { "pointId", 7 } }
                                        << QVariantMap { { "channel", "cmdRegisters" },
                                               { "values", QVariantList { true, 7, 400, 400, 400, 400, 1 } } };
    // A volatileMode of 0 turns the leading flag to false, and the tolerances 5 to 8 replace the
    // defaults in their order.
    QTest::newRow("addPoint, tolerances, saved")
        << "addPoint"
        << QVariantMap { { "pointId", 12 }, { "tolerance1", 5 }, { "tolerance2", 6 }, { "tolerance3", 7 },
               { "tolerance4", 8 }, { "volatileMode", 0 } }
        << QVariantMap { { "channel", "cmdRegisters" }, { "values", QVariantList { false, 12, 5, 6, 7, 8, 1 } } };
    // The same block as addPoint's, but with the tolerances at 0 and the code 2.
    QTest::newRow("startPointAuto") << "startPointAuto" << QVariantMap { { "pointId", 7 } }
                                    << QVariantMap { { "channel", "cmdRegisters" },
                                           { "values", QVariantList { true, 7, 0, 0, 0, 0, 2 } } };
    // Stopping writes a single 0 to another channel, and the point id given with the command does
    // not appear in the write.
    QTest::newRow("stopPointAuto") << "stopPointAuto" << QVariantMap { { "pointId", 7 } }
                                   << QVariantMap { { "channel", "cmdRegister" }, { "values", QVariantList { 0 } } };
}

void TestPositioningPoints::addPointWritesTheCommandBlock()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, written);
    QSharedPointer<Exchange> exchange;
    // The refusal ends the order right after the write, so no read-back has to be played here.
    const Sent write = writeOf(command, parameters, { { "doneOk", false } }, exchange);
    QCOMPARE(write.name, QStringLiteral("setValues"));
    QCOMPARE(write.replyTimeout, 4000);
    QCOMPARE(write.parameters, written);
    // QVariant compares numbers across types, so true equals 1 and the comparison of the maps
    // would not notice a flag sent as a number. The type of the first value is therefore checked
    // on its own: bool in a block, int for the lone 0.
    QCOMPARE(write.parameters.value("values").toList().first().userType(),
        command == QLatin1String("stopPointAuto") ? int(QMetaType::Int) : int(QMetaType::Bool));
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
}

void TestPositioningPoints::pointIdsOutOfRangeAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariant>("pointId");
    QTest::addColumn<bool>("accepted");
    // The rows sit on both sides of the limits: 1 and 2000 are accepted, 0 and 2001 are refused,
    // and so is a command without an id.
    for (const char *command : { "addPoint", "startPointAuto" }) {
        QTest::addRow("%s 0", command) << command << QVariant(0) << false;
        QTest::addRow("%s 1", command) << command << QVariant(1) << true;
        QTest::addRow("%s 2000", command) << command << QVariant(2000) << true;
        QTest::addRow("%s 2001", command) << command << QVariant(2001) << false;
        QTest::addRow("%s none", command) << command << QVariant() << false;
    }
}

void TestPositioningPoints::pointIdsOutOfRangeAreRefused()
{
    QFETCH(QString, command);
    QFETCH(QVariant, pointId);
    QFETCH(bool, accepted);
    LogCapture log;
    QVariantMap parameters;
    // The invalid QVariant of the "none" rows leaves the key out altogether, which is a different
    // case from sending an id of 0.
    if (pointId.isValid())
        parameters.insert("pointId", pointId);
    const auto exchange = m_bench.send(command, parameters);
    if (accepted) {
        const Sent write = m_bench.sentAt(0);
        // The id comes second in the block, after the volatile flag.
        QCOMPARE(write.parameters.value("values").toList().value(1), pointId);
        m_bench.answer(write, { { "doneOk", false } });
    }
    // Both kinds of row end undone: with an accepted id because the test refuses the write, with a
    // refused id because the tool itself does. The log and the number of instructions tell the two
    // apart.
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    QCOMPARE(log.count("ERROR: invalid tessaro id, the id must be between 1 and 249"), accepted ? 0 : 1);
    QCOMPARE(m_bench.settled().size(), accepted ? 1 : 0);
}

void TestPositioningPoints::theStoredPointIsReadBackAndDecoded_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantList>("readBack");
    QTest::addColumn<QVariantMap>("expected");
    // The same word is read in two ways: 65535 as the first axis is signed and becomes -1, while
    // 65535 as the last tolerance is unsigned and stays as it is.
    const QVariantList taught { 7, 65535, 10, 0, 0, 400, 400, 400, 65535 };
    const QVariantMap decoded = results(true, { 7, -1, 10, 0, 0, 400, 400, 400, 65535 });
    QTest::newRow("addPoint, the point asked for") << "addPoint" << taught << decoded;
    // The test asks for point 7. Another stored point is still decoded and reported in full, but
    // with "doneOk" false.
    QTest::newRow("addPoint, another point")
        << "addPoint" << QVariantList { 8, 1, 2, 3, 4, 5, 6, 7, 8 } << results(false, { 8, 1, 2, 3, 4, 5, 6, 7, 8 });
    QTest::newRow("stopPointAuto, a point") << "stopPointAuto" << taught << decoded;
    // A stored id of 0 means that no point was taught, so the command ends undone although the
    // read itself worked.
    QTest::newRow("stopPointAuto, no point")
        << "stopPointAuto" << QVariantList { 0, 0, 0, 0, 0, 0, 0, 0, 0 } << results(false, { 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    // 65543 is 65536 + 7, so its low 16 bits give 7, the id asked for. As signed words 32768
    // becomes -32768 and 65534 becomes -2, while 32767 is the largest value that stays positive.
    QTest::newRow("words cut to 16 bits, negative positions")
        << "addPoint" << QVariantList { 65543, 32768, 65534, 32767, 1, 0, 0, 0, 0 }
        << results(true, { 7, -32768, -2, 32767, 1, 0, 0, 0, 0 });
}

void TestPositioningPoints::theStoredPointIsReadBackAndDecoded()
{
    QFETCH(QString, command);
    QFETCH(QVariantList, readBack);
    QFETCH(QVariantMap, expected);
    QSharedPointer<Exchange> exchange;
    writeOf(command, { { "pointId", 7 } }, c_done, exchange);
    // The read follows the done answer given in writeOf(), so it is the second instruction of the
    // command.
    const Sent read = m_bench.sentAt(1);
    QCOMPARE(read.name, QStringLiteral("getValues"));
    QCOMPARE(read.replyTimeout, 4000);
    QCOMPARE(read.parameters, (QVariantMap { { "channel", "lastPointInfoRegisters" } }));
    m_bench.answer(read, readBackOf(readBack));
    // The whole map is compared, so a surplus key fails as surely as a wrong number.
    QCOMPARE(withoutOrderKeys(finalReply(exchange)), expected);
    QCOMPARE(m_bench.settled().size(), 2);
}

void TestPositioningPoints::aMalformedReadBackSetsNoPoint_data()
{
    QTest::addColumn<QVariantMap>("readBack");
    QTest::addColumn<int>("sizeErrors");
    // One value short of nine, with one value too many in the next row, so that a check for a
    // minimum or a maximum alone would not do.
    QTest::newRow("eight values") << readBackOf({ 7, 1, 2, 3, 4, 5, 6, 7 }) << 1;
    QTest::newRow("ten values") << readBackOf({ 7, 1, 2, 3, 4, 5, 6, 7, 8, 9 }) << 1;
    // An answer without "values" logs no size error, and the "doneOk" it does carry must not make
    // the command succeed.
    QTest::newRow("no values") << QVariantMap { { "doneOk", true } } << 0;
}

void TestPositioningPoints::aMalformedReadBackSetsNoPoint()
{
    QFETCH(QVariantMap, readBack);
    QFETCH(int, sizeErrors);
    LogCapture log;
    QSharedPointer<Exchange> exchange;
    writeOf("addPoint", { { "pointId", 7 } }, c_done, exchange);
    m_bench.answer(m_bench.sentAt(1), readBack);
    const QVariantMap last = finalReply(exchange);
    QVERIFY(!last.value("doneOk").toBool());
    // The keys have to be absent, not merely wrong: the first values of the bad list look like
    // point 7, and a caller must not take them for a stored point.
    QVERIFY(!last.contains("pointId"));
    QVERIFY(!last.contains("axis1"));
    // In the row without values this is 0, so the check then shows that no list of size 0 was
    // complained about.
    const int count = readBack.value("values").toList().size();
    QCOMPARE(log.count(c_sizeError + QString::number(count)), sizeErrors);
}

void TestPositioningPoints::aRefusedWriteIsNotReadBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("answer");
    QTest::newRow("addPoint refused") << "addPoint" << QVariantMap { { "doneOk", false } };
    // An answer that lacks "doneOk" counts as a refusal, whatever else it carries.
    QTest::newRow("addPoint, no verdict") << "addPoint" << QVariantMap { { "values", QVariantList { 1 } } };
    QTest::newRow("stopPointAuto refused") << "stopPointAuto" << QVariantMap { { "doneOk", false } };
}

void TestPositioningPoints::aRefusedWriteIsNotReadBack()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, answer);
    QSharedPointer<Exchange> exchange;
    writeOf(command, { { "pointId", 7 } }, answer, exchange);
    QVERIFY(!finalReply(exchange).value("doneOk").toBool());
    // The write alone was sent. A read-back after a refusal would return a point stored earlier
    // and could pass it off as the new one.
    QCOMPARE(m_bench.settled().size(), 1);
}

void TestPositioningPoints::startPointAutoReportsTheControllersVerdict_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("doneOk");
    QTest::newRow("done") << c_done << true;
    QTest::newRow("refused") << QVariantMap { { "doneOk", false } } << false;
    // A missing verdict has to reach the caller as an explicit false, not as a missing key.
    QTest::newRow("no verdict") << QVariantMap { { "values", QVariantList { 1 } } } << false;
}

void TestPositioningPoints::startPointAutoReportsTheControllersVerdict()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, doneOk);
    QSharedPointer<Exchange> exchange;
    writeOf("startPointAuto", { { "pointId", 7 } }, answer, exchange);
    const QVariantMap last = withoutOrderKeys(finalReply(exchange));
    // The reply holds nothing but the verdict, so the values in the last row's answer must not
    // leak through.
    QCOMPARE(last, (QVariantMap { { "doneOk", doneOk } }));
    // Nothing is read back: "stopPointAuto" stores the point.
    QCOMPARE(m_bench.settled().size(), 1);
}

void TestPositioningPoints::pollingFollowsTheChannelOfItsMode_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QVariantList>("reading");
    QTest::addColumn<QVariantMap>("reported");
    // This reading has 19 values: the id 33, seventeen fillers from 900 to 916, and the state 1 at
    // the end. The fillers differ from the state, so taking it from a wrong index would show.
    QVariantList single { 33 };
    for (int i = 0; i < 17; ++i)
        single.append(900 + i);
    single.append(1);
    // Without a mode the tool listens to the short channel, whose readings are just the id and the
    // state; the next row shows that false means the same.
    QTest::newRow("mode absent") << QVariantMap {} << "pointStateRegisters" << QVariantList { 12, 2 }
                                 << QVariantMap { { "pointId", 12 }, { "pointState", 2 } };
    QTest::newRow("mode false") << QVariantMap { { "mode", false } } << "pointStateRegisters" << QVariantList { 3, 0 }
                                << QVariantMap { { "pointId", 3 }, { "pointState", 0 } };
    QTest::newRow("mode true") << QVariantMap { { "mode", true } } << "allPointId" << single
                               << QVariantMap { { "pointId", 33 }, { "pointState", 1 } };
}

void TestPositioningPoints::pollingFollowsTheChannelOfItsMode()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, channel);
    QFETCH(QVariantList, reading);
    QFETCH(QVariantMap, reported);
    const auto exchange = m_bench.send("pollPointState", parameters, true);
    const Sent listen = m_bench.sentAt(0);
    QCOMPARE(listen.name, QStringLiteral("listenEvents"));
    QCOMPARE(listen.replyTimeout, 4000);
    QCOMPARE(listen.parameters, (QVariantMap { { "channel", channel } }));
    // Accepting the listening yields the number of its order. The readings below are sent under
    // that number, as the controller's later events would be.
    const qulonglong order = m_bench.accept(listen, "stopListening");
    m_bench.reply(m_tool, order, { { "values", reading } });
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(withoutOrderKeys(exchange->replies.first()), reported);
    // A new reading is a new report.
    reading.first() = 44;
    // The state stays as it was, so a changed id by itself must be enough for a new report.
    reported.insert("pointId", 44);
    m_bench.reply(m_tool, order, { { "values", reading } });
    // last() needs a list that is not empty, which the wait for the first report has already
    // ensured.
    QVERIFY(StationTest::waitUntil([&] { return withoutOrderKeys(exchange->replies.last()) == reported; }));
    m_bench.stop(*exchange);
    m_bench.accept(m_bench.sentAt(1));
    // Waits for the order to end, since cleanup() would otherwise meet it half closed.
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
}

void TestPositioningPoints::malformedReadingsAreSkipped_data()
{
    QTest::addColumn<bool>("mode");
    QTest::addColumn<QVariantMap>("reading");
    QTest::addColumn<QString>("error");
    QVariantList eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen.append(i);
    // One value short of the 19 that a reading of this channel has.
    QTest::newRow("eighteen values") << true << QVariantMap { { "values", eighteen } }
                                     << "ERROR: DCmdPollPointState receiveSingleId recieved incorrect reply data size";
    // One value more than the id and state that this channel's readings hold.
    QTest::newRow("three values") << false << QVariantMap { { "values", QVariantList { 1, 2, 3 } } }
                                  << "ERROR: Return data is not in the correct type";
    // The list has to stand directly under "values"; one nested in a further map is refused even
    // though it would be well formed.
    QTest::newRow("a map") << false << QVariantMap { { "values", QVariantMap { { "values", QVariantList { 1, 2 } } } } }
                           << "ERROR: Reply data format not managed";
    QTest::newRow("a number") << true << QVariantMap { { "values", 12 } } << "ERROR: Reply data format not managed";
    // A reading without the key gets a message of its own, distinct from the one for a value of
    // the wrong kind.
    QTest::newRow("no values") << false << QVariantMap { { "state", 1 } } << "ERROR: Invalid reply format";
}

void TestPositioningPoints::malformedReadingsAreSkipped()
{
    QFETCH(bool, mode);
    QFETCH(QVariantMap, reading);
    QFETCH(QString, error);
    LogCapture log;
    const auto exchange = m_bench.send("pollPointState", { { "mode", mode } }, true);
    const qulonglong order = m_bench.accept(m_bench.sentAt(0), "stopListening");
    m_bench.reply(m_tool, order, reading);
    // Waiting for the message makes sure the bad reading has been dealt with before the good one
    // is sent, so the two cannot be confused.
    QTRY_COMPARE_WITH_TIMEOUT(log.count(error), 1, StationTest::c_eventuallyMs);
    QVariantList valid { 5, 1 };
    // With mode true a good reading is the id 5, seventeen zeros and the state 1, again 19 values.
    // Either form must be reported as point 5 in state 1.
    if (mode) {
        valid = QVariantList { 5 };
        for (int i = 0; i < 18; ++i)
            valid.append(i == 17 ? 1 : 0);
    }
    // The listening goes on: the next good reading is the first report.
    m_bench.reply(m_tool, order, { { "values", valid } });
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(withoutOrderKeys(exchange->replies.first()), (QVariantMap { { "pointId", 5 }, { "pointState", 1 } }));
    m_bench.stop(*exchange);
    m_bench.accept(m_bench.sentAt(1));
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
}

void TestPositioningPoints::stoppingThePollingStopsTheListening()
{
    const auto exchange = m_bench.send("pollPointState", {}, true);
    const qulonglong order = m_bench.accept(m_bench.sentAt(0), "stopListening");
    m_bench.reply(m_tool, order, { { "values", QVariantList { 12, 2 } } });
    // One report is awaited first, so that the stop meets a listening known to be running.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    m_bench.stop(*exchange);
    const Sent stop = m_bench.sentAt(1);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The stop has to name the number the listening got when it was accepted, as that is what
    // tells the controller which one to end.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), order);
    m_bench.accept(stop);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
    // The listening and its stop make two instructions; nothing further may follow once the order
    // is over.
    QCOMPARE(m_bench.settled().size(), 2);
}

void TestPositioningPoints::pollingWithoutControllerAnswersAtOnce()
{
    const QUuid lonely = m_bench.addTool({ { "name", "Arm without controller" } }, "driver");
    QVERIFY(!lonely.isNull());
    QVERIFY(m_bench.joinBus(lonely));
    // The commands run one after another on the same tool, so an order that hangs in one of them
    // also shows in the check for open orders after the loop.
    for (const QString &command : { QStringLiteral("pollPointState"), QStringLiteral("init"), QStringLiteral("addPoint"),
             QStringLiteral("startPointAuto"), QStringLiteral("stopPointAuto") }) {
        const auto exchange = m_bench.send(command, { { "pointId", 7 } }, command == QLatin1String("pollPointState"));
        // An exchange may close by ending or by a last reply with "orderFinished", and either will
        // do. The command is given as the message because the rounds of the loop share this line.
        QVERIFY2(StationTest::waitUntil([&] { return exchange->ended() || (!exchange->replies.isEmpty()
                                                                              && exchange->replies.last().contains("orderFinished")); }),
            qPrintable(command));
        // value(0) gives an empty map when there was no reply, so an exchange that ended without
        // one counts as undone too.
        QVERIFY(!exchange->replies.value(0).value("doneOk").toBool());
    }
    // cleanup() looks at the shared tool alone, so this second tool has to be checked here.
    QVERIFY(m_bench.noOpenOrder(lonely));
    QCOMPARE(m_bench.settled().size(), 0);
}

QTEST_MAIN(TestPositioningPoints)
#include "tst_positioning_points.moc"
