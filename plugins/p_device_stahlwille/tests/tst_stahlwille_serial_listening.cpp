#include "serial_wrench_bench.h"

#include <test_support/plugin_files.h>

#include <QtTest>

using StahlwilleTest::SerialWrenchBench;
using StationTest::DeviceBench;

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_timestamp = QStringLiteral("timestamp");


} // namespace

/*
 * The Stahlwille device on the real serial driver, whose link is a
 * pseudo-terminal pair found through the real USB device service, with a
 * wrench simulator on the master side: the tightening-data listening from
 * the wrench's bytes to the tool's "eventData", and the link settings as
 * the driver applies them.
 */
class TestStahlwilleSerialListening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void aRecordOfTheWrenchReachesTheToolOnce();
    void aSilentWrenchKeepsTheListeningOpen();
    void theKeepAliveFrameGoesOutBehindTheSerialId();

private:
    QList<QByteArray> framesFrom(int index) { return m_bench.wrench().frames().mid(index); }

    SerialWrenchBench m_bench { QByteArrayLiteral("W7") };
    QUuid m_device = QUuid::createUuid();
};

void TestStahlwilleSerialListening::initTestCase()
{
    QVERIFY(m_bench.start(m_device));
    // The device's listeners are names: the driver hands them the lines only in parallel listening.
    QCOMPARE(m_bench.station().ask(m_device, QStringLiteral("setParallelListening"), { { "parallelListening", true } }),
        (QVariantMap { { c_cmdSuccess, true } }));
}

void TestStahlwilleSerialListening::aRecordOfTheWrenchReachesTheToolOnce()
{
    StahlwilleTest::WrenchSimulator &wrench = m_bench.wrench();
    wrench.clearReceived();
    const auto listening = m_bench.station().send(m_device, QStringLiteral("listenEventsData"), { { "serialId", "W7" } });
    QVERIFY(wrench.waitForCommand("GDS", 2));
    QCOMPARE(wrench.received().left(6), QByteArray("W7CLR\r"));
    QCOMPARE(framesFrom(1).mid(0, 2), (QList<QByteArray> { "W7GDS", "W7GDS" }));
    QVERIFY(SerialWrenchBench::events(*listening).isEmpty());

    wrench.queueRecord(SerialWrenchBench::record("1001"));
    QVERIFY(StationTest::waitUntil([&] { return !SerialWrenchBench::events(*listening).isEmpty(); }));
    const QVariantMap event = SerialWrenchBench::events(*listening).first();
    QCOMPARE(event.value(QStringLiteral("convertedTorque")), QVariant(12.5));
    QCOMPARE(event.value(QStringLiteral("torqueTolNeg")), QVariant(-0.3));
    QCOMPARE(event.value(c_timestamp), QVariant(1001));
    QCOMPARE(event.value(QStringLiteral("eventStatus")), QVariant(QStringLiteral("OK")));
    QCOMPARE(event.value(QStringLiteral("torqueUnit")), QVariant(QStringLiteral("nm")));
    QCOMPARE(event.value(QStringLiteral("presetNo")), QVariant(0));

    // Polling pauses at the record: a clear, its acknowledgement answered by
    // another clear, and polls again only once the wrench said it is empty.
    QCOMPARE(wrench.recordPolls().size(), 1);
    const int recordPoll = wrench.recordPolls().first();
    QVERIFY(StationTest::waitUntil([&] {
        QList<QByteArray> after = framesFrom(recordPoll + 1);
        return after.indexOf("W7CLR") >= 0 && after.mid(after.indexOf("W7CLR")).count("W7GDS") >= 2;
    }));
    QList<QByteArray> after = framesFrom(recordPoll + 1);
    after = after.mid(after.indexOf("W7CLR"), 4);
    QCOMPARE(after, (QList<QByteArray> { "W7CLR", "W7CLR", "W7GDS", "W7GDS" }));

    // The same record again is no new tightening; the next one is.
    wrench.queueRecord(SerialWrenchBench::record("1001"));
    wrench.queueRecord(SerialWrenchBench::record("1002"));
    QVERIFY(StationTest::waitUntil([&] { return SerialWrenchBench::events(*listening).last().value(c_timestamp) == QVariant(1002); }));
    QCOMPARE(SerialWrenchBench::events(*listening).size(), 2);
    QCOMPARE(SerialWrenchBench::events(*listening).last().value(QStringLiteral("eventCountNo")).toInt()
            > event.value(QStringLiteral("eventCountNo")).toInt(),
        true);

    QVERIFY(m_bench.station().stopAndWait(listening));
}

void TestStahlwilleSerialListening::aSilentWrenchKeepsTheListeningOpen()
{
    StahlwilleTest::WrenchSimulator &wrench = m_bench.wrench();
    wrench.setAnswer("CLR", {});
    wrench.setAnswer("GDS", {});
    wrench.clearReceived();
    const auto listening = m_bench.station().send(m_device, QStringLiteral("listenEventsData"), { { "serialId", "W7" } });
    // Longer than the driver listening's own reply time-out: its silence ends nothing.
    QVERIFY(wrench.waitForCommand("GDS", 4));
    QVERIFY(!listening->ended);
    QVERIFY(m_bench.station().stopAndWait(listening));
}

void TestStahlwilleSerialListening::theKeepAliveFrameGoesOutBehindTheSerialId()
{
    StahlwilleTest::WrenchSimulator &wrench = m_bench.wrench();
    wrench.setAnswer("PIN", { "W7PONG" });
    wrench.clearReceived();
    QCOMPARE(m_bench.station().ask(m_device, QStringLiteral("setKeepAliveFonction"),
                 { { "serialId", "W7" }, { "frame", "PING\r" }, { "responseFrame", "W7PONG" }, { "timeout", 200 } }),
        (QVariantMap { { c_cmdSuccess, true } }));
    // Answered, the exchange goes on and the link stays up.
    QVERIFY(wrench.waitForCommand("PIN", 3));
    QCOMPARE(wrench.frames().mid(0, 3), (QList<QByteArray> { "W7PING", "W7PING", "W7PING" }));
    QVERIFY(m_bench.line().slaveDescriptors() > 1);
}

QTEST_GUILESS_MAIN(TestStahlwilleSerialListening)
#include "tst_stahlwille_serial_listening.moc"
