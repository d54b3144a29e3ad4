// The HYTORC device's listening above the scripted test driver: what it
// asks of the driver, and what it makes of deliveries the real driver
// makes but a pseudo-terminal cannot force (a delivery repeated under
// its number, a message cut over deliveries, noise).

#include <device_bench.h>
#include <test_support/hytorc_peer/hytorc_tool_emulator.h>
#include <test_support/plugin_files.h>

#include <QtTest>

using StationTest::HytorcToolEmulator;

namespace {

const QUuid c_hytorcId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QString c_listen = QStringLiteral("listenEventsData");

// The number is the driver's count for a delivery: the device tells repeats by it and reports it
// as eventCountNo.
QVariantMap delivery(const QByteArray &bytes, int number)
{
    return { { "frame", bytes }, { "number", number } };
}

// The record follows the marker on the same line, and the torque is its fifteenth and last field.
QByteArray eventFrame(const QByteArray &torque)
{
    return HytorcToolEmulator::frame("SET EVENT LOG2026-12-28,10:11:12,5,J7,PA,TQ,x,y,12.5,z,NM,T,w,OK," + torque + "\r\n",
        0x02, true);
}

} // namespace

class TestHytorcDeviceListening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theListeningAsksTheDriverForItsOwnValidator();
    void aRepeatedDeliveryGivesOneEvent();
    void aMessageCutOverDeliveriesCarriesTheLastNumber();
    void noiseLeavesTheListeningRunning();
    void withoutAListingTheProgramIsZero();

private:
    QList<QVariantMap> events() const;
    int acksWritten();

    StationTest::DeviceBench m_station;
    QUuid m_device = QUuid::createUuid();
    QSharedPointer<StationTest::DeviceBench::Exchange> m_listening;
};

void TestHytorcDeviceListening::initTestCase()
{
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_hytorc")) }));
    QVERIFY(m_station.addDevice(c_hytorcId, m_device));
    // Set once for all tests, since init() clears the records but not the answers. The device
    // needs it for the ACKs it writes.
    m_station.driver(m_device).setAnswer(QStringLiteral("write"),
        StationTest::ScriptedDriver::replies({ { { "cmd_success", true } } }));
}

void TestHytorcDeviceListening::init()
{
    // Cleared before the listening opens, so the record of that opening is the first one each test
    // finds.
    m_station.driver(m_device).clearRecords();
    m_listening = m_station.send(m_device, c_listen, { { "subscription", true } });
    // The order must be open on the driver before a test pushes anything, as deliveries are meant
    // for an open listening.
    QVERIFY(StationTest::waitUntil([&] { return m_station.driver(m_device).openOrders(c_listen) == 1; }));
}

void TestHytorcDeviceListening::cleanup()
{
    QVERIFY(m_station.stopAndWait(m_listening));
    // Waits for the driver's side too. An order left over would satisfy the wait for one open
    // order in the next init() before the new listening is there.
    QVERIFY(StationTest::waitUntil([&] { return m_station.driver(m_device).openOrders(c_listen) == 0; }));
}

QList<QVariantMap> TestHytorcDeviceListening::events() const
{
    QList<QVariantMap> found;
    // Replies without eventData are skipped, so the tests count events and not replies.
    for (const QVariantMap &reply : qAsConst(m_listening->replies))
        if (reply.contains(QStringLiteral("eventData")))
            found.append(reply.value(QStringLiteral("eventData")).toMap());
    return found;
}

int TestHytorcDeviceListening::acksWritten()
{
    int acks = 0;
    for (const StationTest::ScriptedDriver::Record &record : m_station.driver(m_device).records(QStringLiteral("write")))
        acks += record.parameters.value("frame").toByteArray() == HytorcToolEmulator::ackFrame();
    return acks;
}

void TestHytorcDeviceListening::theListeningAsksTheDriverForItsOwnValidator()
{
    QVERIFY(m_station.driver(m_device).waitForRecords(c_listen, 1));
    const QList<StationTest::ScriptedDriver::Record> records = m_station.driver(m_device).records(c_listen);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().parameters.value("subscription"), QVariant(true));
    QCOMPARE(records.first().parameters.value("validator"), QVariant("listen"));
    QCOMPARE(records.first().replyTimeout, 2000);
    // The listening sends no command of its own.
    QVERIFY(m_station.driver(m_device).records(QStringLiteral("write")).isEmpty());
}

void TestHytorcDeviceListening::aRepeatedDeliveryGivesOneEvent()
{
    StationTest::ScriptedDriver &driver = m_station.driver(m_device);
    driver.push(c_listen, delivery(eventFrame("1.5"), 7));
    driver.push(c_listen, delivery(eventFrame("1.5"), 7));
    // Sends the last delivery once more, so number 7 arrives three times in all.
    driver.repeat(c_listen);
    // A delivery with a new number marks the end: once its event is in, the repeats before it have
    // been handled.
    driver.push(c_listen, delivery(eventFrame("2.5"), 8));
    QVERIFY(StationTest::waitUntil([&] { return events().size() >= 2; }));
    // Torques are reported in hundredths: 1.5 becomes 150 and 2.5 becomes 250. Had a repeat got
    // through, the second event would show 150 again.
    QCOMPARE(events().at(0).value("convertedTorque"), QVariant(150));
    QCOMPARE(events().at(0).value("eventCountNo"), QVariant(7));
    QCOMPARE(events().at(1).value("convertedTorque"), QVariant(250));
    QVERIFY(StationTest::waitUntil([&] { return acksWritten() >= 2; }));
    // The waits above accept more than two, so the exact counts are checked last. Four deliveries
    // must give two events and two ACKs, as a repeat is not acknowledged again.
    QCOMPARE(events().size(), 2);
    QCOMPARE(acksWritten(), 2);
}

void TestHytorcDeviceListening::aMessageCutOverDeliveriesCarriesTheLastNumber()
{
    StationTest::ScriptedDriver &driver = m_station.driver(m_device);
    const QByteArray first = HytorcToolEmulator::frame("SET EVENT LOG\r\n", 0x02, false);
    // The marker has a line of its own here, so the record needs a sixteenth field; the comma
    // after the torque supplies an empty one.
    const QByteArray record = HytorcToolEmulator::frame("2026-12-28,10:11:12,5,J7,PA,TQ,x,y,12.5,z,NM,T,w,OK,0.29,\r\n", 0x02, true);
    // The cut falls inside the second frame: nine bytes are its four header bytes and "2026-". The
    // device has to keep them until the rest arrives.
    driver.push(c_listen, delivery(first + record.left(9), 21));
    driver.push(c_listen, delivery(record.mid(9), 22));
    QVERIFY(StationTest::waitUntil([&] { return !events().isEmpty(); }));
    // 0.29 * 100 in binary floating point falls just below 29, so plainly cutting off the product
    // would give 28.
    QCOMPARE(events().first().value("convertedTorque"), QVariant(29));
    // The event takes the number of the delivery that completed it, 22, and not that of the one
    // that began it, 21.
    QCOMPARE(events().first().value("eventCountNo"), QVariant(22));
    QCOMPARE(events().first().value("snugTorqueAngle"), QVariant("12.5"));
}

void TestHytorcDeviceListening::noiseLeavesTheListeningRunning()
{
    StationTest::ScriptedDriver &driver = m_station.driver(m_device);
    driver.push(c_listen, delivery(QByteArray(16, '\0'), 30));
    // Far longer than a frame can be, as the length field ends at 3 * 256 + 255 = 1023. The device
    // must get past it and still find the event that follows.
    driver.push(c_listen, delivery(QByteArray(70000, 'A'), 31));
    driver.push(c_listen, delivery(eventFrame("-0.127"), 32));
    QVERIFY(StationTest::waitUntil([&] { return !events().isEmpty(); }));
    // Digits beyond the hundredths are cut off towards zero: -12.7 gives -12, where rounding would
    // give -13.
    QCOMPARE(events().first().value("convertedTorque"), QVariant(-12));
}

void TestHytorcDeviceListening::withoutAListingTheProgramIsZero()
{
    // No test in this class runs listProgram, so the device has no current program to name,
    // whatever order the tests run in.
    m_station.driver(m_device).push(c_listen, delivery(eventFrame("1"), 40));
    QVERIFY(StationTest::waitUntil([&] { return !events().isEmpty(); }));
    QCOMPARE(events().first().value("progId"), QVariant(0));
    // The record holds no angle unit; the device supplies DEG itself.
    QCOMPARE(events().first().value("angleUnit"), QVariant("DEG"));
}

QTEST_MAIN(TestHytorcDeviceListening)
#include "tst_hytorc_device_listening.moc"
