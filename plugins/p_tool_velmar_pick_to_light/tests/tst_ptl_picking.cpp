/*
 * Drives "startPicking" through a bench that plays the device: a test sends the command, reads the
 * instructions the bench recorded, then answers or accepts them itself. Many runs begin with
 * start(), which returns the listen orders on which report() feeds detector readings; picks()
 * condenses the caller's replies into distinct results, and stopAndAnswer() ends the run. Bench
 * and tools are shared by all tests, so init() rejoins the bus and empties the record before each
 * one, and cleanup() checks that the main tool has no open order. Instruction counts such as
 * waitForSent(4) start from that empty record.
 */
#include "ptl_bench.h"

#include <test_support/log_capture.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace PickToLightTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

// A detector reading is a list of exactly one value; malformedReportsAreRefused() covers the other
// shapes.
const QVariantMap c_inactive { { "values", QVariantList { false } } };
const QVariantMap c_active { { "values", QVariantList { true } } };

} // namespace

/*
 * "startPicking" above a scripted device: how the rack is set up, when a
 * pick counts, what each pick reports, and how a run stops.
 */
class TestPtlPicking : public QObject
{
    Q_OBJECT

private:
    //! A run started on the two-position tool; the device's set-up instructions are accepted.
    struct Run
    {
        // Holds the replies to the caller; what the run sends to the device is recorded in
        // m_bench.
        QSharedPointer<Exchange> exchange;
        QList<Sent> setUp;
        //! The orders of P1's and P2's "listenEvents", as the device accepted them.
        qulonglong p1Listen = 0;
        // Stays 0, like p1Listen, when start() gave up before the set-up was complete.
        qulonglong p2Listen = 0;
    };
    Run start(const QVariantMap &parameters);
    //! Sends \a report on the device's order \a listen.
    void report(qulonglong listen, const QVariantMap &report);
    //! The pick reports of \a exchange: each distinct {"pickedElements", "doneOk"}, in order.
    static QList<QPair<int, bool>> picks(const Exchange &exchange);
    //! Waits until \a exchange has \a count pick reports.
    static bool waitForPicks(const Exchange &exchange, int count);
    //! Stops \a run, answers its final switch-off and returns the run's last reply.
    QVariantMap stopAndAnswer(Run &run);

    // Started once in initTestCase() and kept for the whole class, so what it recorded in one test
    // has to be cleared before the next.
    Bench m_bench;
    QUuid m_tool;
    // Differs from m_tool in the level of P1's light: 0 lights it and 1 switches it off.
    QUuid m_lowActive;
    // Has channel names that fit no position, and a detector, P3.ST, without a link.
    QUuid m_odd;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theRackIsSetUpInKeyOrder_data();
    void theRackIsSetUpInKeyOrder();
    void aPickCountsOnceTheDetectorStayedActive();
    void theGpioDriversWrappedReadingCounts();
    void everyPickIsReportedUntilTheQuantity();
    void aDetectorReleasedTooSoonCountsNothing();
    void aDetectorActiveAtTheStartMustBeReleasedFirst();
    void otherDetectorsCountNothing();
    void malformedReportsAreRefused_data();
    void malformedReportsAreRefused();
    void nothingToPickEndsAtOnceWithTheLightOff_data();
    void nothingToPickEndsAtOnceWithTheLightOff();
    void stoppingSwitchesTheLightOffAndEndsOnItsAnswer();
    void oddChannelsAreSkipped();
    void aRunThatCannotPickIsRefused_data();
    void aRunThatCannotPickIsRefused();
    void aSilentDeviceEndsTheRunUndone();
};

// Plays the device through the set-up: light writes are answered as done, while listen
// instructions are accepted and so stay open as orders that report() can use. Detector state is
// still unknown when it returns, so a test begins with a reading of its own choice.
TestPtlPicking::Run TestPtlPicking::start(const QVariantMap &parameters)
{
    Run run;
    run.exchange = m_bench.send("startPicking", parameters, true);
    // One light and one detector for each of two positions make four instructions. If they do not
    // all come, the run is returned with no set-up and both orders 0.
    if (!m_bench.waitForSent(4))
        return run;
    run.setUp = m_bench.sent().mid(0, 4);
    for (const Sent &instruction : qAsConst(run.setUp)) {
        if (instruction.name == QLatin1String("setValues")) {
            m_bench.answer(instruction, { { "doneOk", true } });
            continue;
        }
        // The accepted order is what later reports are sent on, and "stopListening" is the
        // instruction that the run must use to end it.
        const qulonglong order = m_bench.accept(instruction, QStringLiteral("stopListening"));
        if (instruction.parameters.value("channel") == QLatin1String("DI1"))
            run.p1Listen = order;
        else
            run.p2Listen = order;
    }
    return run;
}

void TestPtlPicking::report(qulonglong listen, const QVariantMap &report)
{
    m_bench.reply(m_tool, listen, report);
}

// Reduces the replies to changes of result: {1, false}, {1, false}, {2, true} becomes {1, false},
// {2, true}. Only neighbours are compared, so a result that came back after a different one would
// be listed again.
QList<QPair<int, bool>> TestPtlPicking::picks(const Exchange &exchange)
{
    QList<QPair<int, bool>> picks;
    for (const QVariantMap &reply : exchange.replies) {
        // The last reply carries "orderFinished" and may repeat the count, so it is left out;
        // tests read it through finalReply() instead.
        if (!reply.contains("pickedElements") || reply.contains("orderFinished"))
            continue;
        const QPair<int, bool> pick(reply.value("pickedElements").toInt(), reply.value("doneOk").toBool());
        // The order repeats its last results to keep its caller waiting.
        if (picks.isEmpty() || picks.last() != pick)
            picks.append(pick);
    }
    return picks;
}

bool TestPtlPicking::waitForPicks(const Exchange &exchange, int count)
{
    // Accepts more reports than asked for, so a test that needs the exact number compares picks()
    // afterwards.
    return StationTest::waitUntil([&] { return picks(exchange).size() >= count; });
}

QVariantMap TestPtlPicking::stopAndAnswer(Run &run)
{
    // Taken before the stop so that the search below begins after the earlier instructions: the
    // light writes of the set-up must not be answered a second time.
    const int before = m_bench.sent().size();
    m_bench.stop(*run.exchange);
    bool answered = false;
    StationTest::waitUntil([&] {
        const QList<Sent> sent = m_bench.sent();
        for (int i = before; i < sent.size(); ++i) {
            // Only the light's write gets an answer here; "stopListening" instructions sent by the
            // same stop are passed over.
            if (sent.at(i).name == QLatin1String("setValues")) {
                m_bench.answer(sent.at(i), { { "doneOk", true } });
                answered = true;
            }
        }
        return answered;
    });
    return finalReply(run.exchange);
}

void TestPtlPicking::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool(twoPositions());
    QVERIFY(!m_tool.isNull());
    m_lowActive = m_bench.addTool(twoPositions(false));
    QVERIFY(!m_lowActive.isNull());
    // Each entry tests one rule of the name parsing: a bare position, an empty suffix, a third
    // part, an unknown suffix. P1 and P2 are complete besides, so a run on P1 can still start.
    m_odd = m_bench.addTool({ { "name", "PTL odd" },
        { "channels",
            QVariantMap { { "P1", QVariantMap {} }, { "P1.", QVariantMap {} }, { "P1.EN", QVariantMap {} },
                { "P1.EN.X", QVariantMap {} }, { "P1.ST", QVariantMap {} }, { "P1.XX", QVariantMap {} },
                { "P2.EN", QVariantMap {} }, { "P2.ST", QVariantMap {} }, { "P3.EN", QVariantMap {} },
                { "P3.ST", QVariantMap {} } } },
        { "links", links({ { "DO1", "P1.EN" }, { "DI1", "P1.ST" }, { "DO2", "P2.EN" }, { "DI2", "P2.ST" },
                               { "DO3", "P3.EN" } }) } });
    QVERIFY(!m_odd.isNull());
}

void TestPtlPicking::init()
{
    // Joining comes before clearing, so whatever the bench recorded up to then does not count as
    // an instruction of the test.
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestPtlPicking::cleanup()
{
    // Covers m_tool only; tests that run on another tool make the same check on that tool
    // themselves.
    QVERIFY(m_bench.noOpenOrder(m_tool));
}

void TestPtlPicking::theRackIsSetUpInKeyOrder_data()
{
    QTest::addColumn<bool>("activeLevelHigh");
    QTest::addColumn<int>("lit");
    QTest::addColumn<int>("off");
    // The columns give the value that lights P1 and the one that switches it off; the second row
    // swaps them.
    QTest::newRow("active high") << true << 1 << 0;
    QTest::newRow("active low") << false << 0 << 1;
}

void TestPtlPicking::theRackIsSetUpInKeyOrder()
{
    QFETCH(bool, activeLevelHigh);
    QFETCH(int, lit);
    QFETCH(int, off);
    const QUuid tool = activeLevelHigh ? m_tool : m_lowActive;
    QVERIFY(m_bench.joinBus(tool));
    const auto exchange = m_bench.send("startPicking", { { "channel", "P1" }, { "onDuration", 300 }, { "quantity", 2 } }, true);
    QVERIFY(m_bench.waitForSent(4));
    // Shows that four is the full set-up and not just the first four of more; the size is compared
    // again on the copy taken below.
    QVERIFY(m_bench.nothingMoreWithin(100));
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), 4);
    const QStringList names { sent.at(0).name, sent.at(1).name, sent.at(2).name, sent.at(3).name };
    QCOMPARE(names, (QStringList { "setValues", "listenEvents", "setValues", "listenEvents" }));
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "channel", "DO1" }, { "values", lit } }));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "channel", "DI1" } }));
    // P2's light has no "activeLevelHigh": it is switched off with 1.
    QCOMPARE(sent.at(2).parameters, (QVariantMap { { "channel", "DO2" }, { "values", 1 } }));
    QCOMPARE(sent.at(3).parameters, (QVariantMap { { "channel", "DI2" } }));
    for (const Sent &instruction : sent)
        QCOMPARE(instruction.replyTimeout, 4000);

    // The set-up has to be answered and the record emptied before the stop, so that the only
    // "setValues" found afterwards is the switch-off.
    m_bench.answer(sent.at(0), { { "doneOk", true } });
    m_bench.answer(sent.at(2), { { "doneOk", true } });
    m_bench.accept(sent.at(1), "stopListening");
    m_bench.accept(sent.at(3), "stopListening");
    m_bench.clearSent();
    m_bench.stop(*exchange);
    QVERIFY(StationTest::waitUntil([&] {
        for (const Sent &instruction : m_bench.sent()) {
            if (instruction.name == QLatin1String("setValues"))
                return true;
        }
        return false;
    }));
    // The record may hold "stopListening" instructions too, so the write is picked out by name.
    // Its empty answer is enough for the run to finish.
    for (const Sent &instruction : m_bench.sent()) {
        if (instruction.name == QLatin1String("setValues")) {
            QCOMPARE(instruction.parameters, (QVariantMap { { "channel", "DO1" }, { "values", off } }));
            m_bench.answer(instruction, {});
        }
    }
    QVERIFY(finalReply(exchange).contains("orderFinished"));
    QVERIFY(m_bench.noOpenOrder(tool));
}

void TestPtlPicking::aPickCountsOnceTheDetectorStayedActive()
{
    Run run = start({ { "channel", "P1" }, { "onDuration", 300 }, { "quantity", 2 } });
    QVERIFY(run.p1Listen);
    // The release comes first because an active reading counts only after an inactive one.
    report(run.p1Listen, c_inactive);
    QElapsedTimer held;
    // Started before the active report leaves, so the measured time includes the whole hold;
    // started later, it could show less than 300 ms for a pick that was timed correctly.
    held.start();
    report(run.p1Listen, c_active);
    QVERIFY(waitForPicks(*run.exchange, 1));
    QVERIFY2(held.elapsed() >= 300, qPrintable(QString::number(held.elapsed())));
    // One of two elements is picked, hence doneOk false.
    QCOMPARE(picks(*run.exchange), (QList<QPair<int, bool>> { { 1, false } }));
    // Short of the quantity the light stays on and every detector watched.
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(stopAndAnswer(run).value("pickedElements"), QVariant(1));
}

void TestPtlPicking::theGpioDriversWrappedReadingCounts()
{
    Run run = start({ { "channel", "P1" }, { "onDuration", 0 }, { "quantity", 1 } });
    // Sends {"values": {"values": [false]}}, the reading nested one level deeper than report()
    // sends it elsewhere; both forms have to lead to the same pick.
    report(run.p1Listen, { { "values", c_inactive } });
    report(run.p1Listen, { { "values", c_active } });
    QVERIFY(waitForPicks(*run.exchange, 1));
    QCOMPARE(picks(*run.exchange), (QList<QPair<int, bool>> { { 1, true } }));
    stopAndAnswer(run);
}

void TestPtlPicking::everyPickIsReportedUntilTheQuantity()
{
    Run run = start({ { "channel", "P1" }, { "onDuration", 0 }, { "quantity", 2 } });
    // Each pick needs its own release and activation. Waiting for the report before the next
    // release keeps the two picks apart.
    for (int pick = 1; pick <= 2; ++pick) {
        report(run.p1Listen, c_inactive);
        report(run.p1Listen, c_active);
        QVERIFY(waitForPicks(*run.exchange, pick));
    }
    QCOMPARE(picks(*run.exchange), (QList<QPair<int, bool>> { { 1, false }, { 2, true } }));

    // At the quantity: the light goes off, then both watches stop.
    QVERIFY(m_bench.waitForSent(7));
    // Skips the set-up, so index 0 is the light write and the rest are the stops.
    const QList<Sent> after = m_bench.sent().mid(4);
    QCOMPARE(after.at(0).name, QStringLiteral("setValues"));
    QCOMPARE(after.at(0).parameters, (QVariantMap { { "channel", "DO1" }, { "values", 0 } }));
    QList<qulonglong> stopped;
    for (const Sent &stop : after.mid(1)) {
        QCOMPARE(stop.name, QStringLiteral("stopListening"));
        stopped.append(stop.parameters.value("orderId").toULongLong());
        m_bench.accept(stop);
    }
    // The watches are stopped by the orders they were accepted under, P1's before P2's.
    QCOMPARE(stopped, (QList<qulonglong> { run.p1Listen, run.p2Listen }));
    m_bench.answer(after.at(0), { { "doneOk", true } });
    // The run waits for its caller's stop.
    QVERIFY(m_bench.nothingMoreWithin(100));
    QVERIFY(!run.exchange->replies.last().contains("orderFinished"));
    // The results survive the wait for the stop: the last reply still carries 2 and true.
    const QVariantMap last = stopAndAnswer(run);
    QCOMPARE(last.value("pickedElements"), QVariant(2));
    QCOMPARE(last.value("doneOk"), QVariant(true));
}

void TestPtlPicking::aDetectorReleasedTooSoonCountsNothing()
{
    // Long enough that the release always comes first, even on a loaded machine.
    const int onDuration = 3000;
    Run run = start({ { "channel", "P1" }, { "onDuration", onDuration }, { "quantity", 1 } });
    report(run.p1Listen, c_inactive);
    // The release follows the activation at once, well within the 3000 ms that the detector would
    // have to stay active.
    report(run.p1Listen, c_active);
    report(run.p1Listen, c_inactive);
    // Waits 4000 ms, a second past the moment when a pick would have been counted had the release
    // not cancelled it.
    QVERIFY(!StationTest::waitUntil([&] { return !picks(*run.exchange).isEmpty(); }, onDuration + 1000));
    QCOMPARE(picks(*run.exchange).size(), 0);
    // The default 0 accepts a last reply without "pickedElements", since no pick was ever
    // reported.
    QCOMPARE(stopAndAnswer(run).value("pickedElements", 0), QVariant(0));
}

void TestPtlPicking::aDetectorActiveAtTheStartMustBeReleasedFirst()
{
    Run run = start({ { "channel", "P1" }, { "onDuration", 100 }, { "quantity", 1 } });
    // The first reading is already active, with no release before it. The 1000 ms wait is ten
    // times onDuration, so a pick counted by mistake would show.
    report(run.p1Listen, c_active);
    QVERIFY(!StationTest::waitUntil([&] { return !picks(*run.exchange).isEmpty(); }, 1000));
    // From here the normal sequence applies, and the same run counts its one pick.
    report(run.p1Listen, c_inactive);
    report(run.p1Listen, c_active);
    QVERIFY(waitForPicks(*run.exchange, 1));
    QCOMPARE(picks(*run.exchange), (QList<QPair<int, bool>> { { 1, true } }));
    QCOMPARE(stopAndAnswer(run).value("pickedElements"), QVariant(1));
}

void TestPtlPicking::otherDetectorsCountNothing()
{
    Run run = start({ { "channel", "P1" }, { "onDuration", 100 }, { "quantity", 1 } });
    // P2 goes through the full release and activation that would count on P1, yet the run picks
    // from P1 only.
    report(run.p2Listen, c_inactive);
    report(run.p2Listen, c_active);
    QVERIFY(!StationTest::waitUntil([&] { return !picks(*run.exchange).isEmpty(); }, 1000));
    // P2 released within the pick of P1 stops nothing either.
    report(run.p1Listen, c_inactive);
    // P2's release is sent right after P1's activation, while the 100 ms of P1 are still running;
    // it must not cancel them.
    report(run.p1Listen, c_active);
    report(run.p2Listen, c_inactive);
    QVERIFY(waitForPicks(*run.exchange, 1));
    QCOMPARE(picks(*run.exchange), (QList<QPair<int, bool>> { { 1, true } }));
    stopAndAnswer(run);
}

void TestPtlPicking::malformedReportsAreRefused_data()
{
    QTest::addColumn<QVariantMap>("malformed");
    QTest::addColumn<QString>("line");
    // The report imitates a finished result. If its fields were passed on to the caller, picks()
    // would show {5, true}.
    QTest::newRow("no values, results of its own")
        << QVariantMap { { "pickedElements", 5 }, { "doneOk", true } } << "ERROR: reply does not contain values";
    QTest::newRow("plain number") << QVariantMap { { "values", 1 } } << "ERROR: reply does not have the correct format";
    QTest::newRow("two values") << QVariantMap { { "values", QVariantList { 0, 1 } } }
                                << "ERROR: reply does not have the correct size";
    // The inner key is "value" where the wrapped form has "values", so the map is not unwrapped.
    QTest::newRow("map of another key") << QVariantMap { { "values", QVariantMap { { "value", QVariantList { 1 } } } } }
                                        << "ERROR: reply does not have the correct format";
}

void TestPtlPicking::malformedReportsAreRefused()
{
    QFETCH(QVariantMap, malformed);
    QFETCH(QString, line);
    Run run = start({ { "channel", "P1" }, { "onDuration", 0 }, { "quantity", 1 } });
    // Created after the set-up, so the count below concerns the reports of this test.
    LogCapture log;
    // This release must still be remembered after the malformed report, as the later active
    // reading counts only because of it.
    report(run.p1Listen, c_inactive);
    report(run.p1Listen, malformed);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(line), 1, StationTest::c_eventuallyMs);
    QCOMPARE(picks(*run.exchange).size(), 0);
    // picks() sees only replies with "pickedElements"; this loop also rules out a reply that
    // carries doneOk alone.
    for (const QVariantMap &reply : run.exchange->replies)
        QVERIFY(!reply.contains("doneOk"));
    // The run goes on as if the report had not come.
    report(run.p1Listen, c_active);
    QVERIFY(waitForPicks(*run.exchange, 1));
    QCOMPARE(picks(*run.exchange), (QList<QPair<int, bool>> { { 1, true } }));
    stopAndAnswer(run);
}

void TestPtlPicking::nothingToPickEndsAtOnceWithTheLightOff_data()
{
    QTest::addColumn<int>("quantity");
    QTest::newRow("0") << 0;
    QTest::newRow("-3") << -3;
}

void TestPtlPicking::nothingToPickEndsAtOnceWithTheLightOff()
{
    QFETCH(int, quantity);
    // No onDuration is given, and with nothing to pick no detector has to be watched.
    const auto exchange = m_bench.send("startPicking", { { "channel", "P1" }, { "quantity", quantity } }, true);
    QVERIFY(StationTest::waitUntil([&] { return !picks(*exchange).isEmpty(); }));
    // Zero elements already fulfil a quantity of 0 or less, so the first report says done.
    QCOMPARE(picks(*exchange), (QList<QPair<int, bool>> { { 0, true } }));
    QVERIFY(m_bench.waitForSent(2));
    QVERIFY(m_bench.nothingMoreWithin(100));
    const QList<Sent> sent = m_bench.sent();
    // Only the two light writes are sent. Both switch off, P1 with 0 and P2 with 1, and no
    // "listenEvents" follows.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "channel", "DO1" }, { "values", 0 } }));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "channel", "DO2" }, { "values", 1 } }));
    for (const Sent &write : sent)
        m_bench.answer(write, { { "doneOk", true } });
    // Built by hand because start() waits for four instructions and just two come here.
    // stopAndAnswer() uses only the exchange.
    Run run { exchange, sent, 0, 0 };
    stopAndAnswer(run);
}

void TestPtlPicking::stoppingSwitchesTheLightOffAndEndsOnItsAnswer()
{
    Run run = start({ { "channel", "P1" }, { "onDuration", 0 }, { "quantity", 3 } });
    report(run.p1Listen, c_inactive);
    m_bench.stop(*run.exchange);
    // Four for the set-up, then two "stopListening" and the switch-off. The watches stop first
    // here, whereas on reaching the quantity the light goes off first.
    QVERIFY(m_bench.waitForSent(7));
    const QList<Sent> after = m_bench.sent().mid(4);
    QCOMPARE(after.at(0).name, QStringLiteral("stopListening"));
    QCOMPARE(after.at(0).parameters.value("orderId").toULongLong(), run.p1Listen);
    QCOMPARE(after.at(1).name, QStringLiteral("stopListening"));
    QCOMPARE(after.at(1).parameters.value("orderId").toULongLong(), run.p2Listen);
    QCOMPARE(after.at(2).name, QStringLiteral("setValues"));
    QCOMPARE(after.at(2).parameters, (QVariantMap { { "channel", "DO1" }, { "values", 0 } }));
    // Both stops are accepted while the write stays open, which leaves the light's answer as the
    // one thing the run can be waiting for.
    m_bench.accept(after.at(0));
    m_bench.accept(after.at(1));
    // Until the light is known off, the run has not ended.
    QVERIFY(!StationTest::waitUntil(
        [&] { return !run.exchange->replies.isEmpty() && run.exchange->replies.last().contains("orderFinished"); },
        300));
    m_bench.answer(after.at(2), { { "doneOk", true } });
    const QVariantMap last = finalReply(run.exchange);
    QVERIFY(last.contains("orderFinished"));
    QVERIFY(last.value("pickedElements", 0).toInt() == 0);
    // The single release reported before the stop is no pick.
    QCOMPARE(picks(*run.exchange).size(), 0);
}

void TestPtlPicking::oddChannelsAreSkipped()
{
    // init() joined m_tool, so this tool has to join the bus as well.
    QVERIFY(m_bench.joinBus(m_odd));
    LogCapture log;
    const auto exchange = m_bench.send("startPicking", { { "channel", "P1" }, { "quantity", 1 } }, true);
    // Three lights and two detectors make five; P3's detector has no link and gets no instruction.
    QVERIFY(m_bench.waitForSent(5));
    QVERIFY(m_bench.nothingMoreWithin(100));
    QList<QVariantMap> sent;
    for (const Sent &instruction : m_bench.sent())
        sent.append(instruction.parameters);
    // P1 and P1.EN.X are no position's channels; "P1." and P1.XX name no light or detector; P3.ST has no link.
    QCOMPARE(sent,
        (QList<QVariantMap> { { { "channel", "DO1" }, { "values", 0 } }, { { "channel", "DI1" } },
            { { "channel", "DO2" }, { "values", 1 } }, { { "channel", "DI2" } },
            { { "channel", "DO3" }, { "values", 1 } } }));
    QCOMPARE(log.count("channel id of ptl tool does not have the correct format"), 2);
    // The missing link is logged once and does not stop a run on P1; the same gap refuses a run
    // that picks from P3.
    QCOMPARE(log.count("ERROR: Tool channel: P3.ST is not linked to device"), 1);
    for (const Sent &instruction : m_bench.sent()) {
        if (instruction.name == QLatin1String("setValues"))
            m_bench.answer(instruction, {});
        else
            m_bench.accept(instruction, "stopListening");
    }
    // stopAndAnswer() then starts from an empty record and meets only what the stop itself sends.
    m_bench.clearSent();
    Run run { exchange, {}, 0, 0 };
    stopAndAnswer(run);
    QVERIFY(m_bench.noOpenOrder(m_odd));
}

void TestPtlPicking::aRunThatCannotPickIsRefused_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("line");
    // Each row names the tool by a keyword that the test turns into an id, and gives a part of the
    // expected log line.
    QTest::newRow("unknown position") << "rack" << QVariantMap { { "channel", "P9" } } << "has no light or no detector";
    QTest::newRow("no position") << "rack" << QVariantMap {} << "has no light or no detector";
    QTest::newRow("negative onDuration") << "rack" << QVariantMap { { "channel", "P1" }, { "onDuration", -1 } }
                                         << "ERROR: onDuration must be 0 or more, got -1";
    QTest::newRow("unlinked detector") << "odd" << QVariantMap { { "channel", "P3" } }
                                       << "ERROR: Tool channel: P3.ST is not linked to device";
    QTest::newRow("no channels") << "bare" << QVariantMap { { "channel", "P1" } }
                                 << "channel parameter does not have the correct format";
}

void TestPtlPicking::aRunThatCannotPickIsRefused()
{
    QFETCH(QString, tool);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, line);
    // "rack" stands for m_tool; the tool without channels is added only for the row that needs it.
    QUuid id = tool == QLatin1String("odd") ? m_odd : m_tool;
    if (tool == QLatin1String("bare")) {
        id = m_bench.addTool({ { "name", "PTL bare" } });
        QVERIFY(!id.isNull());
    }
    QVERIFY(m_bench.joinBus(id));
    LogCapture log;
    const auto exchange = m_bench.send("startPicking", parameters, true);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    // The very first reply already carries the refusal.
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(false));
    QVERIFY(log.contains(line));
    QVERIFY(m_bench.nothingMoreWithin(100));
    // A refused run must leave the rack untouched: no light is switched and no detector watched.
    QCOMPARE(m_bench.sent().size(), 0);
    QVERIFY(m_bench.noOpenOrder(id));
}

void TestPtlPicking::aSilentDeviceEndsTheRunUndone()
{
    // The device takes nothing: the light's write ends unanswered.
    const auto exchange = m_bench.send("startPicking", { { "channel", "P1" }, { "quantity", 1 } }, true, 20000);
    // The set-up is sent in full although none of it is answered, so the run does not wait for one
    // instruction before sending the next.
    QVERIFY(m_bench.waitForSent(4));
    QVERIFY(StationTest::waitUntil([&] { return finalReply(exchange).contains("orderFinished"); }));
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    // The step's instruction answers the end of the order with its stop, as every command's does.
    const qulonglong order = finalReply(exchange).value("orderFinished").toULongLong();
    QVERIFY(order);
    m_bench.send("stopPicking", { { "orderId", order } });
    QVERIFY(m_bench.noOpenOrder(m_tool));
}

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included at the end.
QTEST_MAIN(TestPtlPicking)
#include "tst_ptl_picking.moc"
