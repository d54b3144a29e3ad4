/*
 * Feeds scripted levels to the tool's inputs and checks which results come out, when, and with
 * what number. A test first joins a tool to the bus, then listen() starts the listening and keeps
 * the device orders, through which feed() sends readings; stopListening() closes it so that the
 * tool can be used again. The first reading of an input only gives its starting level, which is
 * why tests feed an inactive level before the edge they want judged. In the expected lists, status
 * 1 is an OK result and 2 a NOK one.
 */
#include "io_screwdriver_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace IoScrewdriverTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_eventData = QStringLiteral("eventData");

//! The non-empty results of a listening, in order.
QList<QVariantMap> eventsOf(const Exchange &exchange)
{
    QList<QVariantMap> events;
    for (const QVariantMap &reply : exchange.replies) {
        const QVariantMap event = reply.value(c_eventData).toMap();
        // Two kinds of reply are left out: those with empty "eventData", such as the answer for an
        // unlinked "torqueUp", and the closing one that carries "orderFinished".
        if (!event.isEmpty() && !reply.contains(QStringLiteral("orderFinished")))
            events.append(event);
    }
    return events;
}

QList<int> statusesOf(const Exchange &exchange)
{
    QList<int> statuses;
    for (const QVariantMap &event : eventsOf(exchange))
        statuses.append(event.value("status").toInt());
    return statuses;
}

} // namespace

/*
 * The results that "startListening" judges from the screwdriver's inputs,
 * above a scripted device that plays the three inputs' listenings. Every
 * time check is a lower bound taken from the moment the test sent the
 * reading: the tool cannot judge a reading before it has it, so a loaded
 * machine only makes a result later. Where a verdict hangs on the order of
 * two readings, both go out back to back, and the test waits for the tool
 * to have taken a reading by asking it something on the same bus.
 */
class TestIoScrewdriverResults : public QObject
{
    Q_OBJECT

private:
    //! The listening of one tool: the step's exchange and the device's order per device channel.
    struct Listening
    {
        QUuid tool;
        QSharedPointer<Exchange> exchange;
        // Keyed by device channel such as "DI0"; the value is the order id under which the
        // device's readings must be sent for the tool to match them to that input.
        QMap<QString, qulonglong> orders;
    };

    //! Starts "startListening" on \a tool and accepts the \a count listenings it sends.
    Listening listen(const QUuid &tool, int count);
    //! The input on the device channel \a deviceChannel reads \a level.
    void feed(const Listening &listening, const QString &deviceChannel, const QVariant &level);
    //! Returns once the tool has taken what the device sent before.
    void settle(const Listening &listening);
    //! "startTightening" of \a program, the device taking the write.
    bool startTightening(const QUuid &tool, int program);
    bool waitForEvents(const Listening &listening, int count)
    {
        // Waits for at least the count; the tests compare the full status list afterwards, which
        // also shows a result too many.
        return waitUntil([&] { return eventsOf(*listening.exchange).size() >= count; });
    }
    void stopListening(const Listening &listening);

    Bench m_bench;
    // The tools live through all tests, so each test has to end its listening before the next one
    // starts another on the same tool.
    QUuid m_tool;
    QUuid m_noMotor;
    QUuid m_activeLow;

private slots:
    void initTestCase();
    void init();

    void listeningAsksForEachLinkedInput();
    void anUnlinkedTorqueUpReportsOneEmptyResult();
    void aConfirmedTorqueUpCarriesThePreset();
    void theMotorWindowJudgesTheConfirmation_data();
    void theMotorWindowJudgesTheConfirmation();
    void withoutAPresetEveryMotorStartIsNok();
    void resultsWithoutReadingsBetweenGetTheirOwnNumber();
    void aFailureIsConfirmedUnlessATorqueUpComes();
    void aTorqueUpIsCancelledByAFailure();
    void shortOrStartingTorqueUpsGiveNothing();
    void activeLowInputsAreActiveAtZero();
    void malformedReadingsChangeNothing_data();
    void malformedReadingsChangeNothing();
    void stoppingStopsEveryListening();
};

TestIoScrewdriverResults::Listening TestIoScrewdriverResults::listen(const QUuid &tool, int count)
{
    Listening listening;
    listening.tool = tool;
    m_bench.clearSent();
    listening.exchange = m_bench.send("startListening", {}, true);
    // On a time-out the orders stay empty; the tests that compare orders.size() notice it
    // directly.
    if (!m_bench.waitForSent(count))
        return listening;
    for (const Sent &sent : m_bench.sent()) {
        if (sent.name == QLatin1String("listenEvents"))
            listening.orders.insert(sent.parameters.value("channel").toString(), m_bench.accept(sent, "stopListening"));
    }
    // Removes the "listenEvents" instructions, so that later waits see only what the tool sends
    // from now on.
    m_bench.clearSent();
    return listening;
}

void TestIoScrewdriverResults::feed(const Listening &listening, const QString &deviceChannel, const QVariant &level)
{
    // A reading is a list of exactly one value. A channel without an order would give the id 0, so
    // a test may feed only channels that listen() accepted.
    m_bench.reply(listening.tool, listening.orders.value(deviceChannel), { { "values", QVariantList { level } } });
}

void TestIoScrewdriverResults::settle(const Listening &listening)
{
    Q_UNUSED(listening)
    m_bench.ask("getDirection", {});
}

bool TestIoScrewdriverResults::startTightening(const QUuid &tool, int program)
{
    // The command goes to the tool that joined the bus, so the caller must have joined the same
    // one.
    Q_UNUSED(tool)
    const auto exchange = m_bench.send("startTightening", { { "program", program }, { "locking", 0 } });
    // Looks for the instruction by name, not by count, so other instructions to the device do not
    // end the wait early.
    if (!waitUntil([&] {
            for (const Sent &sent : m_bench.sent())
                if (sent.name == QLatin1String("setValues"))
                    return true;
            return false;
        }))
        return false;
    for (const Sent &sent : m_bench.sent()) {
        if (sent.name == QLatin1String("setValues"))
            m_bench.answer(sent, { { "doneOk", true } });
    }
    m_bench.clearSent();
    // True only once the command has ended without an error, so a reading fed afterwards is judged
    // with this program's preset already in place.
    return waitUntil([&] { return exchange->ended(); }) && exchange->errors.isEmpty();
}

void TestIoScrewdriverResults::stopListening(const Listening &listening)
{
    m_bench.stop(*listening.exchange);
    // The listening is over when its closing reply has arrived; the next wait then covers the
    // orders still open on the tool itself.
    waitUntil([&] { return GpioToolTest::orderFinished(*listening.exchange); });
    m_bench.noOpenOrder(listening.tool);
}

void TestIoScrewdriverResults::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool(toolConfiguration("IO-motor", allLinked()));
    // Without "motorRun" there is no motor time to judge, and a confirmed torque-up is OK by
    // itself.
    m_noMotor = m_bench.addTool(toolConfiguration("IO-nomotor", { { "DO0", "lock" }, { "DI0", "torqueUp" }, { "DI2", "failed" } }));
    // Its "torqueUp" is active at the low level, and it is the only input linked.
    m_activeLow = m_bench.addTool(toolConfiguration("IO-low", { { "DI0", "torqueUp" } },
        { channel("torqueUp", { field("activeLevelHigh", false) }) }));
    QVERIFY(!m_tool.isNull() && !m_noMotor.isNull() && !m_activeLow.isNull());
}

void TestIoScrewdriverResults::init()
{
    m_bench.clearSent();
}

void TestIoScrewdriverResults::listeningAsksForEachLinkedInput()
{
    QVERIFY(m_bench.joinBus(m_tool));
    const auto exchange = m_bench.send("startListening", {}, true);
    QVERIFY(m_bench.waitForSent(3));
    QStringList channels;
    for (const Sent &sent : m_bench.sent()) {
        QCOMPARE(sent.name, QStringLiteral("listenEvents"));
        QCOMPARE(sent.replyTimeout, 4000);
        QCOMPARE(sent.parameters.keys(), QStringList { "channel" });
        channels.append(sent.parameters.value("channel").toString());
    }
    // The order is fixed: "torqueUp", then "motorRun", then "failed".
    QCOMPARE(channels, (QStringList { "DI0", "DI1", "DI2" }));
    // Accepting the instructions gives the tool orders it can stop when the listening is ended
    // below.
    for (const Sent &sent : m_bench.sent())
        m_bench.accept(sent, "stopListening");
    m_bench.stop(*exchange);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*exchange); }));
}

void TestIoScrewdriverResults::anUnlinkedTorqueUpReportsOneEmptyResult()
{
    LogCapture log;
    // The other two inputs are linked on purpose: without "torqueUp" they must not be listened to
    // either, as the empty sent list at the end shows.
    const QUuid id = m_bench.addTool(toolConfiguration("IO-notorque", { { "DI1", "motorRun" }, { "DI2", "failed" } }));
    QVERIFY(m_bench.joinBus(id));
    m_bench.clearSent();
    const auto exchange = m_bench.send("startListening", {}, true);
    QVERIFY(waitUntil([&] { return !exchange->replies.isEmpty(); }));
    // Read from the raw replies, since eventsOf() would drop an empty result.
    QCOMPARE(exchange->replies.first().value(c_eventData), QVariant(QVariantMap()));
    QVERIFY(log.contains("CRITICAL: TorqueUp channel of tool IO-notorque is not linked to it's device"));
    QVERIFY(m_bench.nothingMoreWithin(100));
    m_bench.stop(*exchange);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*exchange); }));
    QVERIFY(m_bench.sent().isEmpty());
}

void TestIoScrewdriverResults::aConfirmedTorqueUpCarriesThePreset()
{
    QVERIFY(m_bench.joinBus(m_noMotor));
    const Listening listening = listen(m_noMotor, 2);
    QCOMPARE(listening.orders.size(), 2);
    QVERIFY(startTightening(m_noMotor, 7));
    // Sets the starting level; without it the next reading would be the first one and give no
    // result.
    feed(listening, "DI0", false);
    QElapsedTimer clock;
    clock.start();
    feed(listening, "DI0", true);
    QVERIFY(waitForEvents(listening, 1));
    // A torque-up counts only after it has held for 300 ms.
    QVERIFY(clock.elapsed() >= 300);
    const QVariantMap event = eventsOf(*listening.exchange).first();
    // A QVariantMap keeps its keys sorted, so the expected list is alphabetical.
    QCOMPARE(event.keys(), (QStringList { "convertedTorque", "eventCountNo", "forwardLoosening", "presetNo",
                               "serialNumber", "snugTorqueAngle", "status", "toolName", "validityDate" }));
    QCOMPARE(event.value("status"), QVariant(1));
    QCOMPARE(event.value("presetNo"), QVariant(7));
    // The values are the targets of preset 7, as text, not measurements: the tool has only digital
    // inputs.
    QCOMPARE(event.value("convertedTorque"), QVariant("2.5"));
    QCOMPARE(event.value("snugTorqueAngle"), QVariant("90"));
    QCOMPARE(event.value("forwardLoosening"), QVariant(true));
    QCOMPARE(event.value("serialNumber"), QVariant("SN-7"));
    QCOMPARE(event.value("validityDate"), QVariant("2030-01-31"));
    QCOMPARE(event.value("toolName"), QVariant("IO-nomotor"));
    stopListening(listening);
}

void TestIoScrewdriverResults::theMotorWindowJudgesTheConfirmation_data()
{
    // The preset allows the motor 800 to 3000 ms; the confirmation comes 300 ms after the torque-up.
    QTest::addColumn<int>("torqueUpAfterMs");
    // In the first column, 0 sends the torque-up right behind the motor start and -1 sends none at
    // all.
    QTest::addColumn<bool>("motorStopsAtTorqueUp");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("notBeforeMs");
    // Judged at 1000 + 300 = 1300 ms, inside 800 to 3000, so OK.
    QTest::newRow("torque-up 1 s after the motor start") << 1000 << false << 1 << 1300;
    // 0 + 300 = 300 ms is below the minimum of 800, so NOK.
    QTest::newRow("torque-up with the motor start") << 0 << false << 2 << 300;
    // The torque-up itself comes before the minimum, but the confirmation at 600 + 300 = 900 ms is
    // what counts, so OK.
    QTest::newRow("confirmed after the minimum") << 600 << false << 1 << 900;
    // The same 1300 ms as in the first row, yet NOK because the motor has stopped; the verdict
    // still waits for the confirmation.
    QTest::newRow("motor stops at the torque-up") << 1000 << true << 2 << 1300;
    // Reaching the maximum of 3000 ms gives a NOK result by itself, with no torque-up needed.
    QTest::newRow("no torque-up until the maximum") << -1 << false << 2 << 3000;
}

void TestIoScrewdriverResults::theMotorWindowJudgesTheConfirmation()
{
    QFETCH(int, torqueUpAfterMs);
    QFETCH(bool, motorStopsAtTorqueUp);
    QFETCH(int, status);
    QFETCH(int, notBeforeMs);
    QVERIFY(m_bench.joinBus(m_tool));
    const Listening listening = listen(m_tool, 3);
    QCOMPARE(listening.orders.size(), 3);
    // All three inputs start inactive, so each later true is an edge and not a first reading.
    feed(listening, "DI0", false);
    feed(listening, "DI1", false);
    feed(listening, "DI2", false);
    // The limits of the preset are those of the program started after the listening.
    QVERIFY(startTightening(m_tool, 8));
    QElapsedTimer clock;
    clock.start();
    feed(listening, "DI1", true);
    if (torqueUpAfterMs > 0) {
        // Makes sure the tool has the motor start before the wait runs out; a start taken late
        // would shorten the motor time it measures.
        settle(listening);
        QVERIFY(waitUntil([&] { return clock.elapsed() >= torqueUpAfterMs; }));
    }
    if (torqueUpAfterMs >= 0) {
        feed(listening, "DI0", true);
        if (motorStopsAtTorqueUp)
            feed(listening, "DI1", false);
    }
    QVERIFY(waitForEvents(listening, 1));
    // On failure the message shows the time that really passed.
    QVERIFY2(clock.elapsed() >= notBeforeMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(statusesOf(*listening.exchange), QList<int> { status });
    stopListening(listening);
}

void TestIoScrewdriverResults::withoutAPresetEveryMotorStartIsNok()
{
    QVERIFY(m_bench.joinBus(m_tool));
    // The order matters: a program started after this line would bring in its own limits, and the
    // motor start would no longer be NOK at once.
    const Listening listening = listen(m_tool, 3);
    feed(listening, "DI0", false);
    feed(listening, "DI2", false);
    // No program since the listening started: both motor limits are 0.
    feed(listening, "DI1", true);
    QVERIFY(waitForEvents(listening, 1));
    feed(listening, "DI0", true);
    // The second NOK comes from the torque-up: its confirmation after 300 ms lies beyond a maximum
    // of 0.
    QVERIFY(waitForEvents(listening, 2));
    QCOMPARE(statusesOf(*listening.exchange), (QList<int> { 2, 2 }));
    stopListening(listening);
}

void TestIoScrewdriverResults::resultsWithoutReadingsBetweenGetTheirOwnNumber()
{
    QVERIFY(m_bench.joinBus(m_tool));
    const Listening listening = listen(m_tool, 3);
    feed(listening, "DI0", false);
    feed(listening, "DI2", false);
    // Program 9 allows the motor 0 to 300 ms, so each run fails soon after its start.
    QVERIFY(startTightening(m_tool, 9));
    // Two motor runs past their maximum, with no torque-up or failure reading between them.
    feed(listening, "DI1", true);
    QVERIFY(waitForEvents(listening, 1));
    // The motor has to be seen stopped before the next true can count as a new start.
    feed(listening, "DI1", false);
    feed(listening, "DI1", true);
    QVERIFY(waitForEvents(listening, 2));
    const QList<QVariantMap> events = eventsOf(*listening.exchange);
    QCOMPARE(events.at(0).value("status"), QVariant(2));
    QCOMPARE(events.at(1).value("status"), QVariant(2));
    // A result takes a number of its own in addition to those of the readings, so even two results
    // of the same kind can be told apart.
    QVERIFY(events.at(1).value("eventCountNo").toULongLong() > events.at(0).value("eventCountNo").toULongLong());
    stopListening(listening);
}

void TestIoScrewdriverResults::aFailureIsConfirmedUnlessATorqueUpComes()
{
    QVERIFY(m_bench.joinBus(m_noMotor));
    const Listening listening = listen(m_noMotor, 2);
    feed(listening, "DI0", false);
    feed(listening, "DI2", false);
    QElapsedTimer clock;
    clock.start();
    // A failure that falls again at once still counts.
    feed(listening, "DI2", true);
    feed(listening, "DI2", false);
    QVERIFY(waitForEvents(listening, 1));
    QVERIFY(clock.elapsed() >= 300);
    // The failure is reported once, after 300 ms, although its input was already inactive again by
    // then.
    QCOMPARE(statusesOf(*listening.exchange), QList<int> { 2 });

    // A torque-up within the 300 ms: its own confirmation decides, OK without a motor.
    feed(listening, "DI2", true);
    feed(listening, "DI0", true);
    QVERIFY(waitForEvents(listening, 2));
    // Both inputs go back to inactive, so that the next failure is a fresh edge with no torque-up
    // beside it.
    feed(listening, "DI0", false);
    feed(listening, "DI2", false);
    feed(listening, "DI2", true);
    QVERIFY(waitForEvents(listening, 3));
    // The middle exchange adds a single 1. Had the first failure also been confirmed, a 2 would
    // stand next to it before the last result.
    QCOMPARE(statusesOf(*listening.exchange), (QList<int> { 2, 1, 2 }));
    stopListening(listening);
}

void TestIoScrewdriverResults::aTorqueUpIsCancelledByAFailure()
{
    QVERIFY(m_bench.joinBus(m_noMotor));
    const Listening listening = listen(m_noMotor, 2);
    feed(listening, "DI0", false);
    feed(listening, "DI2", false);
    feed(listening, "DI0", true);
    // Follows the torque-up directly, well inside its 300 ms, so the failure takes over and one
    // NOK comes out instead of an OK.
    feed(listening, "DI2", true);
    QVERIFY(waitForEvents(listening, 1));
    // A later result fences the check: the cancelled confirmation would have come before it.
    feed(listening, "DI2", false);
    feed(listening, "DI2", true);
    QVERIFY(waitForEvents(listening, 2));
    QCOMPARE(statusesOf(*listening.exchange), (QList<int> { 2, 2 }));
    stopListening(listening);
}

void TestIoScrewdriverResults::shortOrStartingTorqueUpsGiveNothing()
{
    QVERIFY(m_bench.joinBus(m_noMotor));
    const Listening listening = listen(m_noMotor, 2);
    // Already up at the first reading: no result.
    feed(listening, "DI0", true);
    // The input must fall first, since only a rise after an inactive reading can start a
    // confirmation.
    feed(listening, "DI0", false);
    // A pulse shorter than the confirmation: no result.
    feed(listening, "DI0", true);
    feed(listening, "DI0", false);
    feed(listening, "DI2", false);
    feed(listening, "DI2", true);
    QVERIFY(waitForEvents(listening, 1));
    // Only the failure was reported; five accepted readings came before it.
    QCOMPARE(statusesOf(*listening.exchange), QList<int> { 2 });
    // The four readings of "DI0" and the two of "DI2" take the numbers 1 to 6, and the result
    // takes 7. The unreported torque-ups thus used up numbers for their readings only.
    QCOMPARE(eventsOf(*listening.exchange).first().value("eventCountNo").toULongLong(), 7ull);
    stopListening(listening);
}

void TestIoScrewdriverResults::activeLowInputsAreActiveAtZero()
{
    QVERIFY(m_bench.joinBus(m_activeLow));
    const Listening listening = listen(m_activeLow, 1);
    feed(listening, "DI0", true);
    // For this tool true is the resting level, so the fall to false is the torque-up; with no
    // motor linked it is confirmed as OK.
    feed(listening, "DI0", false);
    QVERIFY(waitForEvents(listening, 1));
    QCOMPARE(statusesOf(*listening.exchange), QList<int> { 1 });
    stopListening(listening);
}

void TestIoScrewdriverResults::malformedReadingsChangeNothing_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("log");
    QTest::newRow("empty list") << QVariantMap { { "values", QVariantList() } }
                                << "ERROR: reply does not have the correct size";
    QTest::newRow("two values") << QVariantMap { { "values", QVariantList { 1, 0 } } }
                                << "ERROR: reply does not have the correct size";
    QTest::newRow("a number") << QVariantMap { { "values", 1 } } << "ERROR: reply does not have the correct format";
    // The key here is "value", not "values", which is a different fault from a wrong format or
    // size.
    QTest::newRow("no values") << QVariantMap { { "value", 1 } } << "ERROR: reply does not contain values";
}

void TestIoScrewdriverResults::malformedReadingsChangeNothing()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, log);
    LogCapture capture;
    QVERIFY(m_bench.joinBus(m_noMotor));
    const Listening listening = listen(m_noMotor, 2);
    // The malformed reply comes between this inactive level and the rise. If it replaced the
    // stored level, the rise might not be seen as an edge and the result would be lost.
    feed(listening, "DI0", false);
    // Sent directly, because feed() can only build well-formed readings.
    m_bench.reply(m_noMotor, listening.orders.value("DI0"), reply);
    feed(listening, "DI0", true);
    QVERIFY(waitForEvents(listening, 1));
    QVERIFY(capture.contains(log));
    // Two readings counted and the result itself: the malformed reply was not counted.
    const QVariantMap event = eventsOf(*listening.exchange).first();
    QCOMPARE(event.value("status"), QVariant(1));
    // The readings false and true take 1 and 2, the result takes 3; counting the malformed reply
    // would give 4.
    QCOMPARE(event.value("eventCountNo").toULongLong(), 3ull);
    stopListening(listening);
}

void TestIoScrewdriverResults::stoppingStopsEveryListening()
{
    QVERIFY(m_bench.joinBus(m_tool));
    const Listening listening = listen(m_tool, 3);
    m_bench.stop(*listening.exchange);
    // listen() emptied the sent list, so these three can only be instructions caused by the stop.
    QVERIFY(m_bench.waitForSent(3));
    QSet<qulonglong> stopped;
    for (const Sent &sent : m_bench.sent()) {
        QCOMPARE(sent.name, QStringLiteral("stopListening"));
        stopped.insert(sent.parameters.value("orderId").toULongLong());
    }
    // Compared as sets, since the order of the stops does not matter; each must name the order id
    // the device gave when it accepted that listening.
    QCOMPARE(stopped, QSet<qulonglong>(listening.orders.begin(), listening.orders.end()));
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*listening.exchange); }));
}

// Runs the slots without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestIoScrewdriverResults)
#include "tst_io_screwdriver_results.moc"
