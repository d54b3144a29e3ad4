#include "gpio_tool_bench.h"

#include <device_bench.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <moxa_fixture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using GpioToolTest::hasReply;
using GpioToolTest::links;
using GpioToolTest::orderFinished;
using GpioToolTest::toolChannel;
using StationTest::DeviceBench;
using ControllerSimulation::ModbusTcpPeer;
using StationTest::waitUntil;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_value = QStringLiteral("value");
// The module's identity registers sit at 5000 to 5032.
constexpr int c_tableSize = 5100;
// The coil of DO2's pulse status: the "DO_PulseStatus" base 16 plus the channel's 2.
constexpr int c_ledStatusCoil = 18;

} // namespace

/*
 * The GPIO tool on a Moxa ioLogik module: the tool, the real Moxa device and
 * the real Modbus driver, all loaded from their built files by the real
 * manager, against a libmodbus server on 127.0.0.1 that plays the module.
 * The tool sends the same instructions whatever its device; this shows
 * what a Modbus module makes of them.
 */
class TestGpioToolMoxa : public QObject
{
    Q_OBJECT

private:
    QSharedPointer<DeviceBench::Exchange> send(const QString &command, const QVariantMap &parameters)
    {
        return m_bench.send(m_tool, command, parameters, 5000);
    }

    ModbusTcpPeer m_peer { c_tableSize };
    DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void getValueReadsTheModule_data();
    void getValueReadsTheModule();
    void aRisingEdgeOfAnInputIsReported();
    void listenToAllIsUnknownToTheModuleAndStillStops();
    void aLevelTheToolWritesReachesTheModule();
};

void TestGpioToolMoxa::initTestCase()
{
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_moxa_iologik")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_gpio")) }));
    QVERIFY(m_bench.addDeviceOnDriver(MoxaTest::c_moxaPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        MoxaTest::element(QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), MoxaTest::e1212Table() } })));
    QVERIFY(m_bench.addUpper(GpioToolTest::c_pluginId, m_tool, { { QStringLiteral("device"), m_device } },
        { { "name", "GPIO" },
            { "channels", QVariantList { toolChannel("led", "out", "digitalInput"), toolChannel("sensor", "in", "digitalOutput") } },
            { "links", links({ { "DO2", "led" }, { "DI2", "sensor" } }) } }));
}

void TestGpioToolMoxa::init()
{
    m_peer.clearRequests();
}

void TestGpioToolMoxa::getValueReadsTheModule_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("on");
    QTest::newRow("output on") << "led" << true;
    QTest::newRow("output off") << "led" << false;
    QTest::newRow("input on") << "sensor" << true;
    QTest::newRow("input off") << "sensor" << false;
}

void TestGpioToolMoxa::getValueReadsTheModule()
{
    QFETCH(QString, channel);
    QFETCH(bool, on);
    m_peer.setCoil(c_ledStatusCoil, on);
    m_peer.setDiscreteInput(2, on);
    QCOMPARE(m_bench.ask(m_tool, "getValue", { { "channel", channel } }).value(c_value), QVariant(on ? 1 : 0));
}

void TestGpioToolMoxa::aRisingEdgeOfAnInputIsReported()
{
    m_peer.setDiscreteInput(2, false);
    const auto exchange = send("startListening", { { "channel", "sensor" }, { "edge", "RE" } });
    const auto reported = [&](const QVariant &value, int lastValue) {
        return waitUntil([&] {
            for (const QVariantMap &reply : exchange->replies)
                if (reply.value(c_value) == value && reply.value("lastValue").toInt() == lastValue)
                    return true;
            return false;
        });
    };
    QVERIFY(reported(false, 0));
    m_peer.setDiscreteInput(2, true);
    QVERIFY(reported(true, 1));
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestGpioToolMoxa::listenToAllIsUnknownToTheModuleAndStillStops()
{
    const auto exchange = send("listenToAll", {});
    // The module declares no such command: the run ends undone, with no value.
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, false); }));
    for (const QVariantMap &reply : exchange->replies)
        QVERIFY(!reply.contains(c_value));
    // That last reply names the order and asks for its stop, which a
    // command's own instruction sends; the order then ends.
    QVERIFY(waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
    const qulonglong orderId = exchange->replies.last().value("orderFinished").toULongLong();
    DAbstractPlugin *tool = m_bench.manager().instanceOf(m_tool);
    QVERIFY(tool);
    const auto isOpen = [&] {
        QList<quint64> open;
        QMetaObject::invokeMethod(tool, [&] { open = GpioToolTest::OpenOrders::of(*tool); }, Qt::BlockingQueuedConnection);
        return open.contains(orderId);
    };
    QVERIFY(isOpen());
    const auto stop = m_bench.send(m_tool, "stopListening", { { "orderId", orderId } }, 5000);
    QVERIFY(waitUntil([&] { return !isOpen(); }));
    QVERIFY(stop->errors.isEmpty());
}

void TestGpioToolMoxa::aLevelTheToolWritesReachesTheModule()
{
    // The tool writes one level, not a list: the module's output takes it.
    m_peer.setCoil(c_ledStatusCoil, false);
    m_peer.clearRequests();
    const auto exchange = send("setValue", { { "channel", "led" }, { "state", "ON" } });
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, true); }));
    QVERIFY(!hasReply(*exchange, c_doneOk, false));
    QVERIFY(m_bench.stopAndWait(exchange));
    QVERIFY(!m_peer.requests(15).isEmpty());
    QVERIFY(m_peer.coil(c_ledStatusCoil));
}

QTEST_GUILESS_MAIN(TestGpioToolMoxa)
#include "tst_gpio_tool_moxa.moc"
