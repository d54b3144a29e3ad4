/*
 * Drives the connection check and the reset against a scripted driver and judges them by two
 * things: the flags in the tool's replies and the instructions the driver recorded. All tests
 * share one device, so init() puts the driver's records and answers back before each of them. The
 * check is followed through its repeated queries to an answer, a failure or a stop; the reset is
 * followed through its two driver instructions and their outcomes. The check interval is shortened
 * for the whole run.
 */
#include "scripted_wrench_bench.h"

#include <stahlwille_timings.h>

#include <QtTest>

#include <optional>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;
using StahlwilleTest::ScriptedWrenchBench;

namespace {
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_check = QStringLiteral("checkConnectionWithSerial");
// The three outcomes as flags() lists them, success first and "failed" second; a check still under
// way has neither set.
const QVariantList c_waiting { false, false };
const QVariantList c_answered { true, false };
const QVariantList c_failed { false, true };
// The frame expected for the serial ID that startCheck() sends: "AB12", the letters "BAT" and a
// carriage return.
const QByteArray c_query("AB12BAT\r");
//! The attempt interval of the checks here, shortened from the 3000 ms a wrench is given.
const int c_intervalMs = 300;
} // namespace

/*
 * "checkConnectionWithSerial" and "setInitConfig" of the Stahlwille
 * device, loaded from its built file by the real manager over the real
 * bus, above the scripted test driver: the queries of the check and the
 * lines that answer it, its failure, and the reset with the driver's
 * answers it waits for.
 */
class TestStahlwilleCheckAndReset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aSilentWrenchFailsAfterTheLastAttempt();
    void aLineWithTheSerialAnswers_data();
    void aLineWithTheSerialAnswers();
    void aStoppedCheckSendsNothingMore();
    void aQueryTheDriverDidNotWriteFailsTheCheck();
    void theResetWaitsForTheDriver_data();
    void theResetWaitsForTheDriver();
    void theResetStopEndsItsOrder();
    void cleanupTestCase();

private:
    QSharedPointer<DeviceBench::Exchange> startCheck();

    ScriptedWrenchBench m_wrenches;
    QUuid m_device;
    std::optional<StationTimings::Override> m_shortChecks;
};

void TestStahlwilleCheckAndReset::initTestCase()
{
    // Held in a member so that it outlasts this function. With five attempts a silent check ends
    // after about 1.5 s (5 x 300 ms) instead of 15 s.
    m_shortChecks.emplace(StationTimings::Override::Entries { { StahlwilleDevice::Timings::checkInterval, c_intervalMs } });
    QVERIFY(m_wrenches.start());
    m_device = m_wrenches.addWrench();
    QVERIFY(!m_device.isNull());
}

// Qt Test calls this before each test function and each data row. Without it, an answer such as a
// refused write would carry over into the next test, and the counts of written frames would add
// up.
void TestStahlwilleCheckAndReset::init()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    driver.clearRecords();
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { "cmd_success", true } } }));
    driver.setAnswer(QStringLiteral("setParallelListening"), ScriptedDriver::replies({ { { "cmd_success", true } } }));
}

QSharedPointer<DeviceBench::Exchange> TestStahlwilleCheckAndReset::startCheck()
{
    // Returns without waiting for the device, so a test has to wait for the listening or the first
    // query before it relies on them.
    return m_wrenches.bench().send(m_device, c_check, { { "serialId", "AB12" } });
}

void TestStahlwilleCheckAndReset::aSilentWrenchFailsAfterTheLastAttempt()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    QElapsedTimer clock;
    clock.start();
    const auto exchange = startCheck();

    // At once a reply with neither flag, which the order's keep-alive repeats.
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_doneOk), c_waiting);
    QVERIFY(driver.waitForRecords(QStringLiteral("listenEventsData"), 1));
    // The check listens without parameters, whereas the reset names a "validator" for its
    // listening.
    QCOMPARE(driver.records(QStringLiteral("listenEventsData")).first().parameters, QVariantMap());

    // Counting distinct replies leaves out the keep-alive's repeats, so two means the waiting
    // reply and then the outcome.
    QVERIFY(StationTest::waitUntil([&] { return ScriptedWrenchBench::distinctReplies(*exchange).size() == 2; }));
    // The queries leave at about 0, 300, 600, 900 and 1200 ms, and the failure follows one
    // interval after the last. The bound is 1350 ms, 1500 less a tenth for timer tolerance, so a
    // check that failed right at its fifth query would be caught.
    QVERIFY(clock.elapsed() >= 5 * c_intervalMs * 9 / 10);
    QCOMPARE(ScriptedWrenchBench::flags(ScriptedWrenchBench::distinctReplies(*exchange).last(), c_doneOk), c_failed);
    QCOMPARE(m_wrenches.writtenFrames(m_device), (QList<QByteArray> { c_query, c_query, c_query, c_query, c_query }));

    // The failure stands: the listening is given up, and a late answer reaches nothing.
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    m_wrenches.deliver(m_device, "AB12 3.9V\r\n");
    // The stop comes after the late answer, so the last reply shows that the answer did not turn
    // the failure into a success.
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.last(), c_doneOk), c_failed);
    QCOMPARE(driver.records(QStringLiteral("write")).size(), 5);
}

void TestStahlwilleCheckAndReset::aLineWithTheSerialAnswers_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");

    // The rows also vary the line end: a carriage return, a line feed or both.
    QTest::newRow("battery value") << QList<QByteArray> { "AB12 3.9V\r\n" };
    // The first piece has no line end, so it has to be kept until the second completes the line.
    QTest::newRow("serial split in two") << QList<QByteArray> { "AB", "12 3.9V\r" };
    // A serial in other letter case, another wrench's serial and an empty line must not answer;
    // "AB12OK" does, so what follows the serial does not matter.
    QTest::newRow("after lines of others") << QList<QByteArray> { "ab12 3.9V\r\nXY99 3.9V\n\n", "AB12OK\n" };
    // The explicit length of 6 keeps the zero byte and the "x" behind it; without it the array
    // would end after "AB12".
    QTest::newRow("a zero byte after the serial") << QList<QByteArray> { QByteArray("AB12\0x", 6) + "\r" };
}

void TestStahlwilleCheckAndReset::aLineWithTheSerialAnswers()
{
    QFETCH(QList<QByteArray>, pieces);
    const auto exchange = startCheck();
    // Bytes delivered before the listening is open would reach nobody.
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    QVERIFY(m_wrenches.driver(m_device).waitForRecords(QStringLiteral("write"), 1));
    // A result of 1 means that the check's single listening was still open and took the piece.
    for (const QByteArray &piece : pieces)
        QCOMPARE(m_wrenches.deliver(m_device, piece), 1);

    QVERIFY(StationTest::waitUntil([&] { return ScriptedWrenchBench::distinctReplies(*exchange).size() == 2; }));
    QCOMPARE(ScriptedWrenchBench::flags(ScriptedWrenchBench::distinctReplies(*exchange).last(), c_doneOk), c_answered);
    // On a slow machine more than one query may have left before the answer, so the count is
    // compared with itself after the stop and kept below five, not fixed at one.
    const int written = m_wrenches.writtenFrames(m_device).size();
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    // Answered: no further query went out, and the stop gave up the listening.
    QCOMPARE(m_wrenches.writtenFrames(m_device).size(), written);
    QVERIFY(written < 5);
    // init() cleared the records, so this counts the stops of this row only.
    QCOMPARE(m_wrenches.driver(m_device).records(QStringLiteral("stopListening")).size(), 1);
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.last(), c_doneOk), c_answered);
}

void TestStahlwilleCheckAndReset::aStoppedCheckSendsNothingMore()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    const auto exchange = startCheck();
    // Waiting for the third query stops the check midway, with queries still to come.
    QVERIFY(driver.waitForRecords(QStringLiteral("write"), 3));
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    const int written = driver.records(QStringLiteral("write")).size();
    QVERIFY(written < 5);
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));

    // A check of its own, after the stopped one's remaining attempts would have ended: the
    // stopped one sends nothing in between, and never fails.
    driver.clearRecords();
    const auto next = startCheck();
    QVERIFY(StationTest::waitUntil([&] { return ScriptedWrenchBench::distinctReplies(*next).size() == 2; }));
    // The stopped check would have sent its remaining queries and failed within about 900 ms,
    // while the new one runs for 1500 ms. Exactly five frames therefore means that all of them
    // belong to the new check.
    QCOMPARE(m_wrenches.writtenFrames(m_device).size(), 5);
    QVERIFY(m_wrenches.bench().stopAndWait(next));
    // Goes through the stopped check's replies only now, when its failure would have had time to
    // arrive.
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(ScriptedWrenchBench::flags(reply, c_doneOk), c_waiting);
}

void TestStahlwilleCheckAndReset::aQueryTheDriverDidNotWriteFailsTheCheck()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { "cmd_success", false } } }));
    const auto exchange = startCheck();

    // The link is not there: no point in querying on.
    QVERIFY(StationTest::waitUntil([&] { return ScriptedWrenchBench::distinctReplies(*exchange).size() == 2; }));
    QCOMPARE(ScriptedWrenchBench::flags(ScriptedWrenchBench::distinctReplies(*exchange).last(), c_doneOk), c_failed);
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    // One write instead of five: the refusal ends the check at once, without waiting for the other
    // attempts.
    QCOMPARE(driver.records(QStringLiteral("write")).size(), 1);
}

void TestStahlwilleCheckAndReset::theResetWaitsForTheDriver_data()
{
    QTest::addColumn<QVariantMap>("parallelAnswer");
    QTest::addColumn<QVariantMap>("writeAnswer");
    QTest::addColumn<QVariantList>("outcome");

    // Each row pairs the driver's answer to the parallel listening with its answer to the write;
    // only success from both makes the reset succeed.
    const QVariantMap done = ScriptedDriver::replies({ { { "cmd_success", true } } });
    const QVariantMap refused = ScriptedDriver::replies({ { { "cmd_success", false } } });
    QTest::newRow("both taken") << done << done << c_answered;
    QTest::newRow("write refused") << done << refused << c_failed;
    QTest::newRow("parallel listening refused") << refused << done << c_failed;
    // The empty map leaves the write without a reply, so the failure comes from the reply timeout
    // checked below.
    QTest::newRow("write unanswered") << done << QVariantMap() << c_failed;
    // An answer that lacks "cmd_success" counts as a refusal, even though it repeats the requested
    // value.
    QTest::newRow("answer without success") << ScriptedDriver::replies({ { { "parallelListening", true } } }) << done
                                            << c_failed;
}

void TestStahlwilleCheckAndReset::theResetWaitsForTheDriver()
{
    QFETCH(QVariantMap, parallelAnswer);
    QFETCH(QVariantMap, writeAnswer);
    QFETCH(QVariantList, outcome);
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    driver.setAnswer(QStringLiteral("setParallelListening"), parallelAnswer);
    driver.setAnswer(QStringLiteral("write"), writeAnswer);

    // The "mode" has no effect on what is checked below: the expected frame is "AB12DEL" and a
    // carriage return, with nothing of the 2 in it.
    const auto exchange =
        m_wrenches.bench().send(m_device, QStringLiteral("setInitConfig"), { { "serialId", "AB12" }, { "mode", 2 } });
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    // Unlike the check, the reset sends no waiting reply first; its first reply already holds the
    // outcome.
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_doneOk), outcome);

    // It listens for the wrench's acknowledgement of the reset, under a name of its own.
    const QList<ScriptedDriver::Record> listenings = driver.records(QStringLiteral("listenEventsData"));
    QCOMPARE(listenings.size(), 1);
    QCOMPARE(listenings.at(0).parameters.value(QStringLiteral("validator")), QVariant(QStringLiteral("initConfig")));
    QList<ScriptedDriver::Record> records;
    // Filters the full record list instead of asking for each command, because only the common
    // list shows which of the two came first.
    for (const ScriptedDriver::Record &record : driver.records()) {
        if (record.command == QLatin1String("setParallelListening") || record.command == QLatin1String("write"))
            records.append(record);
    }
    // Both instructions are expected in every row: a refused parallel listening makes the reset
    // fail but does not hold back the write.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).command, QStringLiteral("setParallelListening"));
    QCOMPARE(records.at(0).parameters, (QVariantMap { { "parallelListening", true } }));
    QCOMPARE(records.at(1).command, QStringLiteral("write"));
    QCOMPARE(records.at(1).parameters, (QVariantMap { { "frame", QByteArray("AB12DEL\r") } }));
    // Each instruction gives the driver 2000 ms to answer, which bounds the wait in the row where
    // the write stays unanswered.
    for (const ScriptedDriver::Record &record : records)
        QCOMPARE(record.replyTimeout, 2000);
    // A driver instruction that ended undone ends the order too; its last reply tells the same.
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(ScriptedWrenchBench::flags(reply, c_doneOk), outcome);
}

void TestStahlwilleCheckAndReset::theResetStopEndsItsOrder()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    // With no answer to the write, the reset is still waiting when the stop arrives.
    driver.setAnswer(QStringLiteral("write"), QVariantMap());
    const auto exchange = m_wrenches.bench().send(m_device, QStringLiteral("setInitConfig"), { { "serialId", "AB12" } });
    QVERIFY(driver.waitForRecords(QStringLiteral("write"), 1));
    // Stopped while the driver has not answered the reset yet.
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
}

void TestStahlwilleCheckAndReset::cleanupTestCase()
{
    // Ends the override, so the check interval returns to its default once the tests are done.
    m_shortChecks.reset();
}

QTEST_GUILESS_MAIN(TestStahlwilleCheckAndReset)
#include "tst_stahlwille_check_and_reset.moc"
