/*
 * Runs the ART device between the test and a scripted driver and checks both directions of
 * traffic. initTestCase() loads the plug-in and adds one device under m_art, which the later tests
 * share. Each exchange test sends to m_art, waits until the driver has recorded the instruction,
 * and then compares what the driver and the bus relay saw with what was sent. The relay is not
 * emptied between tests, so its messages have to be filtered by sender and command name.
 */
#include <bus_message.h>
#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <device_identity.h>
#include <test_support/plugin_files.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;

namespace {

// Must equal the id in PDeviceArt::pluginIdentity. It is written out here because the plug-in is
// loaded from its file and its header is not included.
const QUuid c_artDeviceId(QStringLiteral("{8a762018-5221-4cda-9989-4f3bf14074a5}"));

} // namespace

/*
 * The ART tool's parent device loaded from its file by the real manager,
 * above the scripted test driver: the test plays the tool, and the driver
 * tells what reached it.
 */
class TestPDeviceArt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identityAndCommands();
    void anInstructionReachesTheElementBelowUnchanged();
    void aRecurrentOrderBelowIsStoppedThroughTheDevice();

private:
    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    const QUuid m_art = QUuid::createUuid();
};

void TestPDeviceArt::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_art")) }));
    QVERIFY(m_bench.addDevice(c_artDeviceId, m_art));
}

void TestPDeviceArt::identityAndCommands()
{
    // The expected commands are just "connect" and "init". "read" and "listenEventsData" are not
    // among them, yet they reach the driver, because the device passes them on.
    QCOMPARE(StationTest::deviceIdentityMismatch(m_bench.manager().instanceOf(m_art),
                 StationTest::pluginFile(QStringLiteral("plgn_device_art")),
                 { c_artDeviceId, QStringLiteral("Plugin Device Art"), QStringLiteral("fr.velmar.rd.box.PDeviceArt"),
                     QStringLiteral("PDeviceArt"), true, { "connect", "init" } }),
        QString());
}

void TestPDeviceArt::anInstructionReachesTheElementBelowUnchanged()
{
    ScriptedDriver &driver = m_bench.driver(m_art);
    driver.clearRecords();
    // Set before sending, since the driver may answer as soon as the instruction arrives.
    driver.setAnswer(QStringLiteral("read"), ScriptedDriver::replies({ { { "values", QVariantList { 7, 8 } } } }));
    const QVariantMap parameters { { "register", 40 }, { "size", 2 }, { "axis", "X" } };
    const auto exchange = m_bench.send(m_art, QStringLiteral("read"), parameters, 4000);
    QVERIFY(driver.waitForRecords(QStringLiteral("read"), 1));
    const ScriptedDriver::Record record = driver.records(QStringLiteral("read")).first();
    QCOMPARE(record.parameters, parameters);
    // The reply time-out travels with the message, as the tool gave it.
    QList<StationTest::BusMessage> passed;
    // The relay sees the instruction on both hops, tool to device and device to driver. Keeping
    // m_art as sender leaves the second hop.
    for (const StationTest::BusMessage &message : m_relay->received(IMessenger::Instruction))
        if (message.src == m_art && message.body.value("commandName").toString() == QLatin1String("read"))
            passed << message;
    QCOMPARE(passed.size(), 1);
    QCOMPARE(passed.first().body.value("replyTimeout").toInt(), 4000);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(QStringLiteral("values")), QVariant(QVariantList { 7, 8 }));
    QVERIFY(exchange->errors.isEmpty());
}

void TestPDeviceArt::aRecurrentOrderBelowIsStoppedThroughTheDevice()
{
    ScriptedDriver &driver = m_bench.driver(m_art);
    const QString listen = QStringLiteral("listenEventsData");
    const auto exchange = m_bench.send(m_art, listen, { { "subscription", true } });
    QVERIFY(driver.waitForRecords(listen, 1));
    // A recorded instruction does not yet prove an open order, and a push needs one to go to.
    QVERIFY(StationTest::waitUntil([&] { return driver.openOrders(listen) == 1; }));
    QCOMPARE(driver.push(listen, { { "frame", QByteArray("POS 12\r") }, { "number", 0 } }), 1);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(QStringLiteral("frame")).toByteArray(), QByteArray("POS 12\r"));
    QVERIFY(m_bench.stopAndWait(exchange));
    // The stop was sent to the device, so the count falling from 1 to 0 shows that it reached the
    // driver's order.
    QVERIFY(StationTest::waitUntil([&] { return driver.openOrders(listen) == 0; }));
}

QTEST_GUILESS_MAIN(TestPDeviceArt)
#include "tst_p_device_art.moc"
