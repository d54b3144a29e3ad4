/*
 * Tests how a multispindle tool listens for tightenings, with the bench playing the device below
 * it. A test opens a listening through listen(), which accepts one subscription per spindle and
 * records its order, then sends results on those orders with push() and reads the reported cycles
 * with events(). The tool lives through all the tests and keeps counting its results, so the
 * expected numbers are relative to the first one seen. cleanup() waits until the subscriptions
 * have been stopped, so that a late stop is not counted in the next test.
 */
#include "multispindle_bench.h"

#include <test_support/log_capture.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace MultispindleTest;
using StationTest::Exchange;

namespace {

//! A last-tightening result of \a spindle as the device passes it up: the data fields by number, and the spindle.
QVariantMap result(int spindle, const QByteArray &torque, const QByteArray &status = "1",
    const QByteArray &batch = "1", const QByteArray &job = "00", const QByteArray &pset = "005")
{
    // The defaults describe a good tightening: status "1", batch "1", and no job, so that
    // parameter set "005" gives the program number. The numbers stay text with leading zeros, as
    // in the controller's data.
    return { { "response_id", 61 },
        { "parameters",
            QVariantMap { { "5", job }, { "6", pset }, { "9", status }, { "15", torque }, { "19", "00180" },
                { "22", batch }, { "spindleId", spindle } } } };
}

//! The event a spindle's result gives, before the cycle's status replaces spindle 1's.
QVariantMap spindleEvent(int spindle, quint64 count, quint32 torque, int status = 1)
{
    // The serial number, date and name are those initTestCase gives the tool, and the angle 180
    // and program 5 come from the defaults of result(). A result sent with other values for these
    // needs its own expectation.
    return { { "eventCountNo", QVariant::fromValue<quint64>(count) }, { "convertedTorque", torque },
        { "snugTorqueAngle", 180u }, { "serialNumber", "SN-7" }, { "validityDate", "2031-05-01" },
        { "toolName", "MS1" }, { "presetNo", 5u }, { "status", status }, { "spindleId", spindle } };
}

} // namespace

/*
 * The multispindle's "startListening": one subscription per spindle on the
 * device, and one "eventData" for each cycle of results from every spindle.
 */
class TestMultispindleListening : public QObject
{
    Q_OBJECT

private:
    //! Starts listening on \a spindles and accepts every spindle's subscription.
    QSharedPointer<Exchange> listen(int spindles);
    //! Sends \a reply on the subscription of \a spindle.
    void push(int spindle, const QVariantMap &reply) { m_bench.reply(m_tool, m_orders.value(spindle - 1), reply); }
    //! The "eventData" maps the step received, in order: a keep-alive repeat is not another one.
    static QList<QVariantMap> events(const Exchange &exchange);

    // Shared by all the tests; init() empties its record of sent instructions.
    Bench m_bench;
    // Set once in initTestCase; its result counter carries over from test to test.
    QUuid m_tool;
    //! The listening under test, stopped after each test.
    QSharedPointer<Exchange> m_listening;
    //! The device orders of its subscriptions, by spindle, and those the device itself ended.
    QList<qulonglong> m_orders;
    // The device gets no stop for these, so cleanup() leaves them out of the number it waits for.
    QList<qulonglong> m_endedOrders;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everySpindleSubscribes();
    void aCycleIsReportedOnceEverySpindleReported();
    void theCycleIsOkOnlyWhenEverySpindleIs_data();
    void theCycleIsOkOnlyWhenEverySpindleIs();
    void aCycleNotOkNamesTheSpindleAndItsCause();
    void oneSpindleReportsEveryResult();
    void annexesSortByTheirNumbersAsText();
    void theProgramIsTheJobElseTheParameterSet_data();
    void theProgramIsTheJobElseTheParameterSet();
    void keepAliveRepeatsAreNoTightenings();
    void repliesWithoutAResultAreDropped_data();
    void repliesWithoutAResultAreDropped();
    void stopListeningStopsEverySubscription();
    void aLostSubscriptionEndsTheListening();
    void noSpindleSubscribesNothing();
};

// Returns with every subscription accepted, or early when too few arrive in time; m_orders is then
// empty and the checks of the test fail. It counts from the instructions recorded since init(), so
// it is meant to run once per test, before anything else is sent.
QSharedPointer<Exchange> TestMultispindleListening::listen(int spindles)
{
    const auto exchange = m_bench.send("startListening", { { "spindleNumber", spindles } }, true);
    m_listening = exchange;
    // Reads the record afresh at each call, because it grows while waitUntil polls.
    const auto subscriptions = [this] {
        QList<Sent> found;
        for (const Sent &instruction : m_bench.sent()) {
            if (instruction.name == QLatin1String("listenEventsData"))
                found.append(instruction);
        }
        return found;
    };
    if (!StationTest::waitUntil([&] { return subscriptions().size() >= spindles; }, StationTest::c_eventuallyMs))
        return exchange;
    for (const Sent &subscription : subscriptions()) {
        // The orders are stored in the order of sending, which makes entry 0 spindle 1, as push()
        // assumes. everySpindleSubscribes checks that the tool does send them in that order.
        const qulonglong order = m_bench.accept(subscription, QStringLiteral("stopListening"));
        m_orders.append(order);
        // The device tells its acceptance first: no result yet.
        m_bench.reply(m_tool, order, { { "response_id", 0 }, { "parameters", QVariantMap() } });
    }
    return exchange;
}

// Two equal tightenings in a row are not lost here: each cycle has its own "eventCountNo", so only
// a true repeat of a reply equals the event before it.
QList<QVariantMap> TestMultispindleListening::events(const Exchange &exchange)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : exchange.replies) {
        const QVariant event = reply.value(QStringLiteral("eventData"));
        if (event.isValid() && (found.isEmpty() || found.last() != event.toMap()))
            found.append(event.toMap());
    }
    return found;
}

// No spindle number is set on the tool, as each "startListening" brings its own. The serial number
// and date are given because they must reappear in every event.
void TestMultispindleListening::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "MS1" },
        { "parameters", QVariantMap { { "serialNumber", "SN-7" }, { "validityDate", "2031-05-01" } } } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestMultispindleListening::init()
{
    // listen() counts subscriptions from an empty record, and everySpindleSubscribes reads the
    // record by index.
    m_bench.clearSent();
}

// Works also after a failed check, since it runs whether the test passed or not. A listening that
// has already finished is not stopped again, and a test that opened none through listen() has no
// stops to wait for.
void TestMultispindleListening::cleanup()
{
    // Every subscription is stopped at the device before the next test counts what it receives.
    if (m_listening && !(!m_listening->replies.isEmpty() && m_listening->replies.last().contains("orderFinished"))) {
        m_bench.stop(*m_listening);
        StationTest::waitUntil(
            [&] { return !m_listening->replies.isEmpty() && m_listening->replies.last().contains("orderFinished"); },
            StationTest::c_eventuallyMs);
    }
    // With three subscriptions, one of them ended by the device, two stops are due.
    const int stops = m_orders.size() - m_endedOrders.size();
    StationTest::waitUntil(
        [&] {
            int count = 0;
            for (const Sent &instruction : m_bench.sent())
                count += instruction.name == QLatin1String("stopListening") ? 1 : 0;
            return count >= stops;
        },
        StationTest::c_eventuallyMs);
    // Forgotten last, as the waits above still read them; a leftover order would shift the
    // spindles of the next test.
    m_listening.clear();
    m_orders.clear();
    m_endedOrders.clear();
}

void TestMultispindleListening::everySpindleSubscribes()
{
    const auto exchange = listen(3);
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), 3);
    for (int spindle = 1; spindle <= 3; ++spindle) {
        QCOMPARE(sent.at(spindle - 1).name, QStringLiteral("listenEventsData"));
        // The whole map is compared, so an additional or missing key fails too. Only "spindle_Id"
        // differs between the spindles: 60 subscribes, 63 unsubscribes, 61 brings the results and
        // 62 acknowledges them.
        QCOMPARE(sent.at(spindle - 1).parameters,
            (QVariantMap { { "mid_id", 60u }, { "revision", 1 }, { "mid_param", QVariantMap() },
                { "mid_id_unsubscribe", 63u }, { "spindle_Id", spindle }, { "mid_id_result", 61 },
                { "mid_id_ack", 62 }, { "subscription", true } }));
        QCOMPARE(sent.at(spindle - 1).replyTimeout, 4000);
    }
}

void TestMultispindleListening::aCycleIsReportedOnceEverySpindleReported()
{
    const auto exchange = listen(3);
    // Sent out of order, to show that the cycle waits for all the spindles and not for the highest
    // or the first.
    push(3, result(3, "003000"));
    push(1, result(1, "001000"));
    QVERIFY(!StationTest::waitUntil([&] { return !events(*exchange).isEmpty(); }, 150));
    push(2, result(2, "002000"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);

    // The tool numbers its results in the order they came, from where its earlier listenings left it.
    const quint64 first = events(*exchange).first().value("annexData").toList().value(1).toMap()
        .value("eventCountNo").toULongLong();
    // The annexes are sorted by spindle, so the second one is spindle 3, which reported first and
    // holds the lowest number. If that is 7, spindle 1 has 8 and spindle 2 has 9.
    QVariantMap cycle = spindleEvent(1, first + 1, 1000);
    cycle.insert("annexData", QVariantList { spindleEvent(2, first + 2, 2000), spindleEvent(3, first, 3000) });
    QCOMPARE(events(*exchange).first(), cycle);

    // The next cycle starts afresh.
    push(1, result(1, "001100"));
    push(2, result(2, "002100"));
    // Two of three results must not complete the cycle: spindle 3's result from the cycle before
    // may not be used again.
    QVERIFY(!StationTest::waitUntil([&] { return events(*exchange).size() > 1; }, 150));
    push(3, result(3, "003100"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 2, StationTest::c_eventuallyMs);
    // The first cycle used three numbers, first to first + 2, so spindle 1, the first to report
    // now, gets first + 3.
    QCOMPARE(events(*exchange).last().value("eventCountNo"), QVariant::fromValue<quint64>(first + 3));
}

void TestMultispindleListening::theCycleIsOkOnlyWhenEverySpindleIs_data()
{
    // Spindle 1 is good in every row, so the cycle's status depends on spindle 2 alone.
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<int>("spindleStatus");
    QTest::addColumn<int>("cycleStatus");
    QTest::newRow("ok, batch done") << QByteArray("1") << QByteArray("1") << 1 << 1;
    QTest::newRow("not ok") << QByteArray("0") << QByteArray("1") << 2 << 2;
    // A good tightening whose batch field is not "1" gives the spindle status 0, which is not 2
    // but still makes the cycle 2. Only a 1 from every spindle gives a cycle of 1.
    QTest::newRow("ok, batch not completed") << QByteArray("1") << QByteArray("0") << 0 << 2;
    QTest::newRow("ok, batch not used") << QByteArray("1") << QByteArray("2") << 0 << 2;
    QTest::newRow("no tightening status") << QByteArray() << QByteArray("1") << 2 << 2;
}

void TestMultispindleListening::theCycleIsOkOnlyWhenEverySpindleIs()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, batch);
    QFETCH(int, spindleStatus);
    QFETCH(int, cycleStatus);
    const auto exchange = listen(2);
    push(1, result(1, "001000"));
    QVariantMap second = result(2, "002000", status, batch);
    // The empty status stands for a result that lacks field 9, so the field is removed and not
    // sent as an empty text.
    if (status.isEmpty()) {
        QVariantMap fields = second.value("parameters").toMap();
        fields.remove("9");
        second.insert("parameters", fields);
    }
    push(2, second);
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap cycle = events(*exchange).first();
    QCOMPARE(cycle.value("status"), QVariant(cycleStatus));
    // The annex keeps the spindle's own status, which may differ from the cycle's: 0 against 2 in
    // the batch rows.
    QCOMPARE(cycle.value("annexData").toList().value(0).toMap().value("status"), QVariant(spindleStatus));
}

void TestMultispindleListening::aCycleNotOkNamesTheSpindleAndItsCause()
{
    // The causes are translated texts, so the English ones must stay loaded until the comparisons
    // are done.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    const auto exchange = listen(2);
    QVariantMap first = result(1, "001000");
    QVariantMap second = result(2, "002600", "0");
    QVariantMap fields = second.value("parameters").toMap();
    // Field 10 is what gives "torqueStatus" 2 and the text "Torque high". Field 23 loses its
    // leading zeros: "0000000777" becomes 777.
    fields.insert("10", "2");
    fields.insert("11", "1");
    fields.insert("23", "0000000777");
    second.insert("parameters", fields);
    push(1, first);
    push(2, second);
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap cycle = events(*exchange).first();
    QCOMPARE(cycle.value("status"), QVariant(2));
    // The cycle's cause is prefixed with its spindle, because the map around it belongs to spindle
    // 1. The annex already names its spindle and carries the bare text.
    QCOMPARE(cycle.value("nokCause"), QVariant("Spindle 2: Torque high"));
    const QVariantMap annex = cycle.value("annexData").toList().value(0).toMap();
    QCOMPARE(annex.value("nokCause"), QVariant("Torque high"));
    QCOMPARE(annex.value("torqueStatus"), QVariant(2u));
    QCOMPARE(annex.value("tighteningId"), QVariant(777ull));
}

// With a single spindle each result completes a cycle at once, so three results give three events,
// numbered without a gap and with no annexes.
void TestMultispindleListening::oneSpindleReportsEveryResult()
{
    const auto exchange = listen(1);
    push(1, result(1, "001000"));
    push(1, result(1, "001001", "0"));
    push(1, result(1, "001002"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 3, StationTest::c_eventuallyMs);
    const quint64 first = events(*exchange).first().value("eventCountNo").toULongLong();
    for (int i = 0; i < 3; ++i) {
        const QVariantMap event = events(*exchange).at(i);
        QCOMPARE(event.value("eventCountNo"), QVariant::fromValue<quint64>(first + i));
        QCOMPARE(event.value("annexData").toList(), QVariantList());
        // Only the second result was sent with status "0".
        QCOMPARE(event.value("status"), QVariant(i == 1 ? 2 : 1));
    }
    // A blank spindle in the result is the first spindle.
    push(1, result(0, "001003"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 4, StationTest::c_eventuallyMs);
    // The result said spindle 0, but the event must carry 1.
    QCOMPARE(events(*exchange).last().value("spindleId"), QVariant(1));
}

void TestMultispindleListening::annexesSortByTheirNumbersAsText()
{
    const auto exchange = listen(12);
    // Counting down makes the order of arrival differ from both the numeric order and the expected
    // one, so neither could pass by chance.
    for (int spindle = 12; spindle >= 1; --spindle)
        push(spindle, result(spindle, QByteArray::number(spindle * 100)));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QList<int> order;
    for (const QVariant &annex : events(*exchange).first().value("annexData").toList())
        order.append(annex.toMap().value("spindleId").toInt());
    // As text "10" comes before "2", because '1' sorts before '2'. Spindle 1 is missing since it
    // is the cycle itself.
    QCOMPARE(order, (QList<int> { 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

void TestMultispindleListening::theProgramIsTheJobElseTheParameterSet_data()
{
    // The parameter set is "012" in both rows, so 12 can come only from the set and 3 only from
    // the job. Job "00" means that no job was running.
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<uint>("presetNo");
    QTest::newRow("no job") << QByteArray("00") << 12u;
    QTest::newRow("a job") << QByteArray("03") << 3u;
}

void TestMultispindleListening::theProgramIsTheJobElseTheParameterSet()
{
    QFETCH(QByteArray, job);
    QFETCH(uint, presetNo);
    const auto exchange = listen(1);
    push(1, result(1, "001000", "1", "1", job, "012"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).first().value("presetNo"), QVariant(presetNo));
}

void TestMultispindleListening::keepAliveRepeatsAreNoTightenings()
{
    // Needs two spindles: between two repeats of one lies a reply of the other, so a repeat can be
    // told only by comparing it with the last reply of its own spindle.
    const auto exchange = listen(2);
    push(1, result(1, "001000"));
    push(2, result(2, "002000"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const quint64 first = events(*exchange).first().value("eventCountNo").toULongLong();
    // Each spindle's device order repeats its last reply to keep its
    // listening alive; their repeats alternate.
    for (int round = 0; round < 3; ++round) {
        push(1, result(1, "001000"));
        push(2, result(2, "002000"));
    }
    // No event may come of the six repeats, although they hold complete pairs of results.
    QVERIFY(!StationTest::waitUntil([&] { return events(*exchange).size() > 1; }, 200));
    // A new tightening of both is a new cycle, counted from where the tool was.
    push(2, result(2, "002001"));
    push(1, result(1, "001001"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 2, StationTest::c_eventuallyMs);
    // The first cycle used first and first + 1; now spindle 2 takes first + 2 and spindle 1 first
    // + 3. Had the six repeats been counted, it would be first + 9.
    QCOMPARE(events(*exchange).last().value("eventCountNo"), QVariant::fromValue<quint64>(first + 3));
}

void TestMultispindleListening::repliesWithoutAResultAreDropped_data()
{
    // Each row is dropped for its own reason: no data at all, a spindle without result fields,
    // result fields without a spindle, or a spindle above the number listened to. A missing
    // spindle is not the same as spindle 0, which oneSpindleReportsEveryResult shows to be
    // accepted.
    QTest::addColumn<QVariantMap>("reply");
    QTest::newRow("no parameters") << QVariantMap { { "response_id", 61 } };
    QTest::newRow("only the spindle") << QVariantMap { { "parameters", QVariantMap { { "spindleId", 1 } } } };
    QTest::newRow("no spindle") << QVariantMap { { "parameters", QVariantMap { { "9", "1" }, { "15", "001000" } } } };
    QTest::newRow("a spindle beyond the tool") << result(3, "001000");
}

void TestMultispindleListening::repliesWithoutAResultAreDropped()
{
    QFETCH(QVariantMap, reply);
    const auto exchange = listen(1);
    // Gives the number to count from, as earlier tests have moved the tool's counter.
    push(1, result(1, "000900"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const quint64 before = events(*exchange).first().value("eventCountNo").toULongLong();
    push(1, reply);
    // The torque differs from the first result's, so that this one is not taken for a keep-alive
    // repeat. Waiting for its event also shows that the dropped reply did not disturb the
    // listening.
    push(1, result(1, "001000"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 2, StationTest::c_eventuallyMs);
    // Nothing was counted between the two real results.
    QCOMPARE(events(*exchange).last().value("eventCountNo"), QVariant::fromValue<quint64>(before + 1));
    QCOMPARE(events(*exchange).last().value("convertedTorque"), QVariant(1000u));
}

void TestMultispindleListening::stopListeningStopsEverySubscription()
{
    const auto exchange = listen(2);
    // Leaves only the stops in the record, so that each instruction in it can be checked by name.
    m_bench.clearSent();
    QVERIFY(m_bench.stop(*exchange) != 0);
    QVERIFY(m_bench.waitForSent(2));
    // Catches a subscription being stopped twice, which waiting for two instructions would not
    // show.
    QVERIFY(m_bench.nothingMoreWithin(150));
    QList<qulonglong> stopped;
    for (const Sent &instruction : m_bench.sent()) {
        QCOMPARE(instruction.name, QStringLiteral("stopListening"));
        stopped.append(instruction.parameters.value("orderId").toULongLong());
    }
    // Compared as lists: each order is stopped once, and in the order of the spindles.
    QCOMPARE(stopped, m_orders);
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"),
        StationTest::c_eventuallyMs);
}

void TestMultispindleListening::aLostSubscriptionEndsTheListening()
{
    const auto exchange = listen(3);
    // Leaves a cycle half done, to show below that the end of the listening does not report it.
    push(1, result(1, "001000"));
    m_bench.clearSent();
    // Noted before the loss is played, so that cleanup() expects two stops and not three even if a
    // check below fails.
    m_endedOrders.append(m_orders.at(1));
    // Spindle 2's subscription is refused, or lost: as the device does, its
    // order tells "doneOk" false, then ends.
    const QVariantMap undone { { "response_id", 0 }, { "parameters", QVariantMap() }, { "doneOk", false } };
    m_bench.reply(m_tool, m_orders.at(1), undone);
    // The same reply again, this time as the last one of the order.
    m_bench.reply(m_tool, m_orders.at(1), undone, true);
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"),
        StationTest::c_eventuallyMs);
    QVERIFY(events(*exchange).isEmpty());
    // The other spindles' subscriptions are stopped.
    QList<qulonglong> stopped;
    StationTest::waitUntil([&] { return m_bench.sent().size() >= 2; }, StationTest::c_eventuallyMs);
    for (const Sent &instruction : m_bench.sent()) {
        if (instruction.name == QLatin1String("stopListening"))
            stopped.append(instruction.parameters.value("orderId").toULongLong());
    }
    // Tested by content and not by position, so either spindle may be stopped first.
    QVERIFY(stopped.contains(m_orders.at(0)));
    QVERIFY(stopped.contains(m_orders.at(2)));
}

void TestMultispindleListening::noSpindleSubscribesNothing()
{
    // Sent directly, since listen() has nothing to accept here. m_listening therefore stays empty,
    // and the test has to stop the listening itself.
    const auto exchange = m_bench.send("startListening", { { "spindleNumber", 0 } }, true);
    QVERIFY(m_bench.nothingMoreWithin(150));
    QCOMPARE(m_bench.sent().size(), 0);
    // Zero spindles is not an error: the listening stays open without results until it is stopped.
    QVERIFY(exchange->errors.isEmpty());
    m_bench.stop(*exchange);
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"),
        StationTest::c_eventuallyMs);
}

QTEST_MAIN(TestMultispindleListening)
#include "tst_multispindle_listening.moc"
