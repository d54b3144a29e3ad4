// The tightening events the tool sends unasked, through the HYTORC
// device's listening on the real serial driver, the tool emulator on the
// line.

#include "hytorc_serial_bench.h"

#include <QtTest>

using HytorcDeviceTest::HytorcSerialBench;

namespace {

//! A record of 15 fields: 5 s, snug angle 12.5, torque 1.5; \a extra adds fields at its end.
QByteArray record(const QByteArray &torque = "1.5", const QByteArray &extra = QByteArray(),
    const QByteArray &job = "J7")
{
    return "2026-12-28,10:11:12,5," + job + ",PROFILE A,TQ,x,y,12.5,z,NM,T,w,OK," + torque + extra;
}

//! The job of the events that only tell the listening is open.
const QString c_probeJob = QStringLiteral("PROBE");

} // namespace

class TestHytorcEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aRecordOnTheMarkerLineIsOneEvent();
    void recordsOnTheirOwnLines_data();
    void recordsOnTheirOwnLines();
    void theEventFollowsTheCurrentProgram();

private:
    QList<QVariantMap> events() const;
    bool waitForEvents(int count);

    HytorcSerialBench m_bench;
    QUuid m_device = QUuid::createUuid();
    QSharedPointer<StationTest::DeviceBench::Exchange> m_listening;
};

void TestHytorcEvents::initTestCase()
{
    QVERIFY(m_bench.start(m_device));
    QCOMPARE(m_bench.listPrograms(m_device, { "P1,TQ,NM,100", "P2,TQ,NM,200" }).value("cmd_success"), QVariant(true));
}

void TestHytorcEvents::init()
{
    m_bench.tool().clear();
    m_listening = m_bench.station().send(m_device, QStringLiteral("listenEventsData"), { { "subscription", true } });
    // The listening is open down to the port once a probe event comes back;
    // the probes are left out of what the test checks, since more than one may come.
    QVERIFY(StationTest::waitUntil([&] {
        for (const QVariantMap &reply : qAsConst(m_listening->replies))
            if (reply.value(QStringLiteral("eventData")).toMap().value(QStringLiteral("jobId")) == c_probeJob)
                return true;
        if (m_bench.line().unreadBytes() == 0)
            m_bench.tool().sendEvent("SET EVENT LOG" + record("0", QByteArray(), c_probeJob.toLatin1()));
        return false;
    }));
    QVERIFY(StationTest::waitUntil([&] { return m_bench.line().unreadBytes() == 0; }));
    m_bench.tool().clear();
}

void TestHytorcEvents::cleanup()
{
    QVERIFY(m_bench.station().stopAndWait(m_listening));
}

QList<QVariantMap> TestHytorcEvents::events() const
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : qAsConst(m_listening->replies))
        if (reply.contains(QStringLiteral("eventData"))
            && reply.value(QStringLiteral("eventData")).toMap().value(QStringLiteral("jobId")) != c_probeJob)
            found.append(reply.value(QStringLiteral("eventData")).toMap());
    return found;
}

bool TestHytorcEvents::waitForEvents(int count)
{
    return StationTest::waitUntil([&] { return events().size() >= count; });
}

void TestHytorcEvents::aRecordOnTheMarkerLineIsOneEvent()
{
    QVERIFY(m_bench.tool().sendEvent("SET EVENT LOG" + record() + "\r\n"));
    QVERIFY(waitForEvents(1));
    const QVariantMap event = events().first();
    const QVariantMap expected {
        { "date", "2026-12-28" }, { "time", "10:11:12" }, { "duration", 5 }, { "jobId", "J7" },
        { "profileName", "PROFILE A" }, { "mode", "TQ" }, { "snugTorqueAngle", "12.5" }, { "torqueUnit", "NM" },
        { "direction", "T" }, { "status", "OK" }, { "convertedTorque", 150 }, { "angleUnit", "DEG" },
        { "progId", 1 }, { "eventCountNo", event.value("eventCountNo") },
    };
    QCOMPARE(event, expected);
    QVERIFY(event.value("eventCountNo").canConvert<int>());
    // The tool got its ACK (and maybe those of late probes).
    QVERIFY(m_bench.tool().waitForAcks(1));
    for (const StationTest::HytorcToolEmulator::Frame &frame : m_bench.tool().frames())
        QCOMPARE(frame.bytes, QByteArray::fromHex("00014800FFB7"));
}

void TestHytorcEvents::recordsOnTheirOwnLines_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QList<int>>("torques");
    // The last message of each row is one event on the marker line, with
    // the torque 9.99: once it is in, everything before it has been read.
    QTest::newRow("15 fields after a bare marker: none")
        << QByteArray("SET EVENT LOG\r\n" + record("2.3") + "\r\n") << QList<int> {};
    QTest::newRow("16 fields after a bare marker: one")
        << QByteArray("SET EVENT LOG\r\n" + record("2.3", ",") + "\r\n") << QList<int> { 230 };
    QTest::newRow("two lines of 16 fields: two")
        << QByteArray("SET EVENT LOG\r\n" + record("2.3", ",") + "\r\n" + record("-0.127", ",extra") + "\r\n")
        << QList<int> { 230, -12 };
    QTest::newRow("a torque that is no number")
        << QByteArray("SET EVENT LOG" + record("abc") + "\r\n") << QList<int> { 0 };
    QTest::newRow("too few fields on the marker line: none")
        << QByteArray("SET EVENT LOG,a,b,c\r\n") << QList<int> {};
}

void TestHytorcEvents::recordsOnTheirOwnLines()
{
    QFETCH(QByteArray, message);
    QFETCH(QList<int>, torques);
    QVERIFY(m_bench.tool().sendEvent(message));
    QVERIFY(m_bench.tool().sendEvent("SET EVENT LOG" + record("9.99") + "\r\n"));
    QVERIFY(waitForEvents(torques.size() + 1));
    QList<int> seen;
    for (const QVariantMap &event : events())
        seen.append(event.value("convertedTorque").toInt());
    QCOMPARE(seen, torques + QList<int> { 999 });
}

void TestHytorcEvents::theEventFollowsTheCurrentProgram()
{
    QCOMPARE(HytorcSerialBench::finalReply(m_bench.station().send(m_device, QStringLiteral("setProgram"), { { "progId", 2 } }))
                 .value("cmd_success"),
        QVariant(true));
    QVERIFY(m_bench.tool().sendEvent("SET EVENT LOG" + record() + "\r\n"));
    QVERIFY(waitForEvents(1));
    QCOMPARE(events().last().value("progId"), QVariant(2));
}

QTEST_MAIN(TestHytorcEvents)
#include "tst_hytorc_events.moc"
