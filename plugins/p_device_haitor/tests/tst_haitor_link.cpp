/*
 * Sends the connection commands to the device and plays the module and the wrench by hand. A test
 * sends a command, waits until the device listens, delivers the lines that would answer it, and
 * compares the frames written, the reply and the device's properties. The device moves from one
 * frame to the next by the lines it hears, so their order is part of what is tested. Some waits
 * are shortened through StationTimings::Override, so that silence can be tested quickly.
 */
#include "haitor_scripted_bench.h"

#include <haitor_timings.h>
#include <test_support/log_capture.h>

#include <QtTest>

#include <optional>

using HaitorTest::HaitorScriptedBench;
namespace Timings = HaitorDevice::Timings;
using StationTest::DeviceBench;

/*
 * The commands that bring the radio link and the wrench up, above the
 * scripted test driver: the frames each writes, and what it makes of the
 * module's and the wrench's lines delivered on its listening.
 */
class TestHaitorLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theScanReportsEveryModuleByAddress();
    void aScanStoppedBeforeItListenedHangsUpNothing();
    void theWantedWrenchIsDialledWithoutColons();
    void aWrenchAlreadyLinkedIsTakenOver_data();
    void aWrenchAlreadyLinkedIsTakenOver();
    void noMatchingModuleTimesOut();
    void withoutSerialNumberNothingIsScanned();
    void theStartUpDialogue_data();
    void theStartUpDialogue();
    void theLockWaitsForTheWrench_data();
    void theLockWaitsForTheWrench();
    void theSmallerCommands();

private:
    //! The frames written by \a device, as text.
    QStringList written(const QUuid &device);
    // An exchange without replies gives an empty map, so the comparison fails instead of reading
    // past the end of the list.
    static QVariantMap last(const QSharedPointer<DeviceBench::Exchange> &exchange)
    {
        return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
    }

    HaitorScriptedBench m_bench;
    // The override holds as long as this object lives, hence an optional that is filled at the
    // start and emptied at the end of the run.
    std::optional<StationTimings::Override> m_shortWaits;
};

void TestHaitorLink::initTestCase()
{
    QVERIFY(m_bench.start());
    // The normal waits are checked first; once the override stands, lockAnswer would read 300.
    QCOMPARE(Timings::connectScan.ms(), 10000);
    QCOMPARE(Timings::lockAnswer.ms(), 2000);
    // The lock's silent wrench is waited for at most this long.
    m_shortWaits.emplace(StationTimings::Override::Entries { { Timings::lockAnswer, 300 } });
}

void TestHaitorLink::cleanupTestCase()
{
    m_shortWaits.reset();
}

QStringList TestHaitorLink::written(const QUuid &device)
{
    QStringList frames;
    for (const QByteArray &frame : m_bench.written(device))
        frames << QString::fromUtf8(frame);
    return frames;
}

void TestHaitorLink::theScanReportsEveryModuleByAddress()
{
    const QUuid device = m_bench.addDevice();
    auto scan = m_bench.bench().send(device, QStringLiteral("startDetection"), QVariantMap(), 9000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    QVERIFY(m_bench.waitForWritten(device, 1));
    QCOMPARE(written(device), QStringList { "ATS\r\n" });

    // Every delivery reports the list, an empty one before anything is heard.
    m_bench.deliver(device, "RESP B2:00 x SN2");
    QVERIFY(m_bench.bench().waitForReplies(scan, 1));
    QCOMPARE(last(scan).value(QStringLiteral("lastResults")), QVariant(QVariantList()));
    m_bench.deliver(device, " -70\r\nRESP A1:00 x SN1 -50 more\r\nRESP C3 x SN3\r\nRESP B2:00 y SN2b -40\r\n");
    QVERIFY(m_bench.bench().waitForReplies(scan, 2));
    // B2:00 is first heard as SN2 at -70, pieced together from two deliveries, then replaced by
    // SN2b at -40, so an address stands once, with its latest values. A1:00 comes first although
    // it was heard later, as the list is ordered by address. The word after -50 is ignored, and C3
    // is left out because its line has no value for "rssi".
    const QVariantList expected {
        QVariantMap { { "mac", "A1:00" }, { "sn", "SN1" }, { "rssi", "-50" } },
        QVariantMap { { "mac", "B2:00" }, { "sn", "SN2b" }, { "rssi", "-40" } },
    };
    QCOMPARE(last(scan).value(QStringLiteral("lastResults")), QVariant(expected));

    QVERIFY(m_bench.bench().stopAndWait(scan));
    QVERIFY(m_bench.waitForWritten(device, 2));
    QCOMPARE(written(device), (QStringList { "ATS\r\n", "ATH\r\n" }));
    QVERIFY(m_bench.waitForListenings(device, 0));
}

void TestHaitorLink::aScanStoppedBeforeItListenedHangsUpNothing()
{
    const QUuid device = m_bench.addDevice();
    // The driver does not answer the scan write: no listening starts.
    m_bench.driver(device).setAnswer(QStringLiteral("write"), StationTest::ScriptedDriver::delayedReplies({}, 60000));
    // 60000 ms outlasts the command's 9000, so the write stays unanswered and the command is
    // stopped while it still waits for that answer.
    auto scan = m_bench.bench().send(device, QStringLiteral("startDetection"), QVariantMap(), 9000);
    QVERIFY(m_bench.waitForWritten(device, 1));
    QVERIFY(m_bench.bench().stopAndWait(scan));
    // No "ATH" may follow "ATS" here, unlike in the scan stopped while listening.
    QCOMPARE(written(device), QStringList { "ATS\r\n" });
    QCOMPARE(m_bench.driver(device).records(QStringLiteral("listenEventsData")).size(), 0);
}

void TestHaitorLink::theWantedWrenchIsDialledWithoutColons()
{
    const QUuid device = m_bench.addDevice({ { QStringLiteral("serialId"), QStringLiteral("SN123") } });
    auto connection = m_bench.bench().send(device, QStringLiteral("searchAndConnect"), QVariantMap(), 20000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    // The first module has another serial number and is passed over; the second matches, and the
    // hang-up of the scan is the second frame.
    m_bench.deliver(device, "RESP 00:11 x OTHER -30\r\nRESP A1:B2:C3:D4:E5:F6 x SN123 -61\r\n");
    QVERIFY(m_bench.waitForWritten(device, 2));
    // A second answer of the wrench before the hang-up is answered: dialled at that address, hung up once.
    m_bench.deliver(device, "RESP A1:B2:C3:D4:E5:F7 x SN123 -60\r\n");
    // The module's echo of "ATH" tells that the scan is over. Only then does the dial frame go
    // out, with the address heard last: the one ending in F7, not F6.
    m_bench.deliver(device, "ATH\r\n");
    QVERIFY(m_bench.waitForWritten(device, 3));
    QCOMPARE(written(device), (QStringList { "ATS\r\n", "ATH\r\n", "ATD A1B2C3D4E5F7\r\n" }));
    // "DATA" before the module told the address is no end.
    m_bench.deliver(device, "DATA\r\n");
    m_bench.deliver(device, "ATD A1B2C3D4E5F7\r\nDATA\r\n");
    QVERIFY(m_bench.bench().waitForReplies(connection, 1));
    QCOMPARE(last(connection).value(QStringLiteral("cmd_success")), QVariant(true));
    QVERIFY(m_bench.waitForListenings(device, 0));
    QCOMPARE(written(device).count(QStringLiteral("ATH\r\n")), 1);
}

void TestHaitorLink::aWrenchAlreadyLinkedIsTakenOver_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("logged");
    // After "ERR:2" the wrench is taken over by "DI:C" and then "DT:0", without any "RESP" line
    // being heard.
    QTest::newRow("identified and released") << QByteArrayList { "ERR:2", "OK:1", "OK:2" } << true << false;
    // Error 2 opens this way once; met again, it ends the connection as a failure.
    QTest::newRow("a second error 2") << QByteArrayList { "ERR:2", "ERR:2" } << false << false;
    QTest::newRow("another error code") << QByteArrayList { "ERR:5" } << false << false;
    QTest::newRow("an error without code") << QByteArrayList { "ERR" } << false << true;
    // The scan's address asks for "ATD AABB", but the module tells CCDD, so "DATA" ends the
    // connection as a failure.
    QTest::newRow("the module dialled another address")
        << QByteArrayList { "RESP AA:BB x SN123 -1", "ATH", "ATD CCDD", "DATA" } << false << false;
}

void TestHaitorLink::aWrenchAlreadyLinkedIsTakenOver()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, success);
    QFETCH(bool, logged);
    // The name is set because the log line checked at the end contains it.
    const QUuid device = m_bench.addDevice({ { QStringLiteral("serialId"), QStringLiteral("SN123") },
        { QStringLiteral("name"), QStringLiteral("Wrench 1") } });
    StationTest::LogCapture log;
    auto connection = m_bench.bench().send(device, QStringLiteral("searchAndConnect"), QVariantMap(), 20000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    for (const QByteArray &line : lines)
        m_bench.deliver(device, line + "\r\n");
    QVERIFY(m_bench.bench().waitForReplies(connection, 1));
    QCOMPARE(last(connection).value(QStringLiteral("cmd_success")), QVariant(success));
    // Frame 0 is the scan's "ATS", so mid(1, 2) takes the two frames after it.
    if (lines.first() == "ERR:2" && success)
        QCOMPARE(written(device).mid(1, 2), (QStringList { "DI:C\r\n", "DT:0\r\n" }));
    if (lines.first().startsWith("ERR"))
        QCOMPARE(last(connection).value(QStringLiteral("failed")), QVariant(!success));
    QCOMPARE(log.contains(QStringLiteral("[Norbar device] Cannot connect to the device Wrench 1 error ERR")), logged);
}

void TestHaitorLink::noMatchingModuleTimesOut()
{
    // Set before the command is sent, and for this test only: connectScan falls from 10000 to 300
    // ms and returns to its value when the object goes out of scope.
    const StationTimings::Override shortScan { { Timings::connectScan, 300 } };
    const QUuid device = m_bench.addDevice({ { QStringLiteral("serialId"), QStringLiteral("SN123") } });
    auto connection = m_bench.bench().send(device, QStringLiteral("searchAndConnect"), QVariantMap(), 20000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    m_bench.deliver(device, "RESP 00:11 x OTHER -30\r\n");
    QVERIFY(m_bench.bench().waitForReplies(connection, 1));
    QCOMPARE(last(connection).value(QStringLiteral("cmd_success")), QVariant(false));
    QCOMPARE(last(connection).value(QStringLiteral("failed")), QVariant(true));
    // A scan that found nothing is still hung up, and the driver is asked to close the connection.
    QCOMPARE(written(device), (QStringList { "ATS\r\n", "ATH\r\n" }));
    QVERIFY(m_bench.driver(device).waitForRecords(QStringLiteral("closeConnection"), 1));
}

void TestHaitorLink::withoutSerialNumberNothingIsScanned()
{
    const QUuid device = m_bench.addDevice();
    StationTest::LogCapture log;
    const QVariantMap reply = m_bench.bench().ask(device, QStringLiteral("searchAndConnect"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
    QCOMPARE(reply.value(QStringLiteral("failed")), QVariant(true));
    QVERIFY(log.contains(QStringLiteral("ERROR: Device haitor does not have a serial Id")));
    QVERIFY(m_bench.driver(device).waitForRecords(QStringLiteral("closeConnection"), 1));
    // A lone "ATH", with no "ATS" before it, shows that no scan was started though the hang-up is
    // still written.
    QCOMPARE(written(device), QStringList { "ATH\r\n" });
}

void TestHaitorLink::theStartUpDialogue_data()
{
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("locked");
    // Each frame waits for its own answer: "DT:1" for OK:1, "SC:TL:2" for OK:2, "RE:1" for OK:1
    // again.
    const QStringList all { "DT:1\r\n", "SC:TL:2\r\n", "RE:1\r\n" };
    QTest::newRow("acknowledged") << QByteArrayList { "OK:1", "OK:2", "OK:1" } << all << true << true;
    // While "DT:1" is open, its echo and OK:2 are passed over until OK:1 comes; then the echo of
    // "SC:TL:2" is skipped, OK:2 lets "RE:1" go out and the last OK:1 ends the start-up.
    QTest::newRow("echoes and misfits skipped")
        << QByteArrayList { "DT:1", "OK:2", "OK:1", "SC:TL:2", "OK:2", "OK:1" } << all << true << true;
    // The lock frame itself is refused, so nothing more is written and the lock property falls to
    // false.
    QTest::newRow("an error first") << QByteArrayList { "ERR:3" } << QStringList { "DT:1\r\n" } << false << false;
    // "ERR" counts even when it does not start the line. "DT:1" was acknowledged before, so the
    // lock property stays true.
    QTest::newRow("ERR after other characters") << QByteArrayList { "OK:1", "XERR" }
                                                << QStringList { "DT:1\r\n", "SC:TL:2\r\n" } << false << true;
}

void TestHaitorLink::theStartUpDialogue()
{
    QFETCH(QByteArrayList, answers);
    QFETCH(QStringList, frames);
    QFETCH(bool, success);
    QFETCH(bool, locked);
    const QUuid device = m_bench.addDevice();
    // Starting from true lets the row with the early error show that the property was cleared, not
    // merely never set.
    m_bench.setProperty(device, QStringLiteral("lock"), true);
    auto init = m_bench.bench().send(device, QStringLiteral("sendInitConfig"), QVariantMap(), 4000);
    QVERIFY(m_bench.waitForWritten(device, 1));
    QVERIFY(m_bench.waitForListenings(device, 1));
    // The same notification twice is handled once.
    m_bench.deliver(device, answers.first() + "\r\n");
    m_bench.deliver(device, answers.first() + "\r\n", m_bench.lastNumber());
    for (const QByteArray &answer : answers.mid(1))
        m_bench.deliver(device, answer + "\r\n");
    QVERIFY(m_bench.bench().waitForReplies(init, 1));
    QCOMPARE(last(init).value(QStringLiteral("cmd_success")), QVariant(success));
    QCOMPARE(last(init).value(QStringLiteral("failed")), QVariant(!success));
    QCOMPARE(written(device), frames);
    QCOMPARE(m_bench.property(device, QStringLiteral("lock")), QVariant(locked));
    QVERIFY(m_bench.waitForListenings(device, 0));
}

void TestHaitorLink::theLockWaitsForTheWrench_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("lockAfter");
    const QVariantMap lock { { "lock", true } };
    QTest::newRow("lock confirmed") << lock << true << QByteArrayList { "DT:1", "OK:1" } << "DT:1\r\n" << true << true;
    QTest::newRow("unlock confirmed") << QVariantMap { { "lock", false } } << true << QByteArrayList { "OK:0" }
                                      << "DT:0\r\n" << true << false;
    // A parameter that is not given reads as false, and a bare "OK" without a number is enough.
    QTest::newRow("no lock given: unlock") << QVariantMap() << true << QByteArrayList { "OK" } << "DT:0\r\n" << true
                                           << false;
    QTest::newRow("refused by the wrench") << lock << true << QByteArrayList { "ERR:1" } << "DT:1\r\n" << false << false;
    // The driver's refusal ends the command by itself, so no answer is delivered.
    QTest::newRow("not written by the driver") << lock << false << QByteArrayList() << "DT:1\r\n" << false << false;
    QTest::newRow("no answer") << lock << true << QByteArrayList() << "DT:1\r\n" << false << false;
}

void TestHaitorLink::theLockWaitsForTheWrench()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, written);
    QFETCH(QByteArrayList, answers);
    QFETCH(QString, frame);
    QFETCH(bool, success);
    QFETCH(bool, lockAfter);
    const QUuid device = m_bench.addDevice();
    // The start value is the opposite of lockAfter, so that a change can be seen: "lock confirmed"
    // starts at false and must end at true. The rows that fail have lockAfter false, so they start
    // at true and must keep it.
    m_bench.setProperty(device, QStringLiteral("lock"), !parameters.value("lock").toBool() && !success ? false : !lockAfter);
    const QVariant before = m_bench.property(device, QStringLiteral("lock"));
    if (!written)
        m_bench.driver(device).setAnswer(QStringLiteral("write"),
            StationTest::ScriptedDriver::replies({ { { QStringLiteral("cmd_success"), false } } }));
    auto lock = m_bench.bench().send(device, QStringLiteral("setLock"), parameters, 4000);
    QVERIFY(m_bench.waitForWritten(device, 1));
    // The local written fetched from the row hides the method of the same name, hence this->.
    QCOMPARE(this->written(device), QStringList { frame });
    if (written) {
        QVERIFY(m_bench.waitForListenings(device, 1));
        for (const QByteArray &answer : answers)
            m_bench.deliver(device, answer + "\r\n");
    }
    QVERIFY(m_bench.bench().waitForReplies(lock, 1));
    QCOMPARE(last(lock).value(QStringLiteral("cmd_success")), QVariant(success));
    // After a failure the property must be what it was, so lockAfter counts here only for the rows
    // that succeed.
    QCOMPARE(m_bench.property(device, QStringLiteral("lock")), success ? QVariant(lockAfter) : before);
    QVERIFY(m_bench.waitForListenings(device, 0));
}

void TestHaitorLink::theSmallerCommands()
{
    const QUuid bare = m_bench.addDevice();
    QVariantMap reply = m_bench.bench().ask(bare, QStringLiteral("checkSerialId"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(reply.value(QStringLiteral("serialId")), QVariant(QString()));
    // Without a serial number the keep-alive succeeds but writes nothing, as the empty list of
    // frames shows; with SN9 below it writes "DI:C".
    reply = m_bench.bench().ask(bare, QStringLiteral("setKeepAlive"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(written(bare), QStringList());

    const QUuid device = m_bench.addDevice({ { QStringLiteral("serialId"), QStringLiteral("SN9") } });
    reply = m_bench.bench().ask(device, QStringLiteral("checkSerialId"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("serialId")), QVariant("SN9"));
    reply = m_bench.bench().ask(device, QStringLiteral("setKeepAlive"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    QVERIFY(m_bench.waitForWritten(device, 1));
    QCOMPARE(written(device), QStringList { "DI:C\r\n" });

    // The keep-alive exchange goes to the driver as given; the driver's answer decides.
    reply = m_bench.bench().ask(device, QStringLiteral("setKeepAliveFonction"),
        { { QStringLiteral("frame"), QStringLiteral("DI:C\r\n") }, { QStringLiteral("responseFrame"), QStringLiteral("OK:") } });
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    const auto records = m_bench.driver(device).records(QStringLiteral("setKeepAliveFonction"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().parameters.value(QStringLiteral("frame")).toString(), QStringLiteral("DI:C\r\n"));
    QCOMPARE(records.first().parameters.value(QStringLiteral("responseFrame")).toString(), QStringLiteral("OK:"));
    // From here the driver refuses, and the command must pass that on rather than report a success
    // of its own.
    m_bench.driver(device).setAnswer(QStringLiteral("setKeepAliveFonction"),
        StationTest::ScriptedDriver::replies({ { { QStringLiteral("cmd_success"), false } } }));
    reply = m_bench.bench().ask(device, QStringLiteral("setKeepAliveFonction"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
}

QTEST_MAIN(TestHaitorLink)
#include "tst_haitor_link.moc"
