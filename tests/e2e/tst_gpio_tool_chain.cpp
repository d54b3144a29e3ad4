#include "headless_station.h"
#include "station_chain.h"

#include <test_support/log_capture.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <moxa_fixture.h>
#include <test_support/wait_helpers.h>

#include <station/workplace/workspace/workspace.h>

#include <QSignalSpy>
#include <QtTest>

using StationTest::Exchange;
using StationTest::HeadlessStation;
using ControllerSimulation::ModbusTcpPeer;
using StationTest::waitUntil;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_gpioToolId(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));
const QString c_value = QStringLiteral("value");
const QString c_doneOk = QStringLiteral("doneOk");
// The module's identity registers sit at 5000 to 5032.
constexpr int c_tableSize = 5100;
// DO2's pulse status coil: the "DO_PulseStatus" base 16 plus the channel's 2.
constexpr int c_lampStatusCoil = 18;

//! A tool channel as the element file holds it: its fields in its "value" list.
QVariantMap toolChannel(const QString &id, const QString &direction, const QString &type)
{
    return { { "id", id }, { "name", id }, { "visibility", "public" },
        { "value", QVariantList { QVariantMap { { "id", "direction" }, { "value", direction } },
                       QVariantMap { { "id", "type" }, { "value", type } } } } };
}

StationTest::ToolChain gpioChain(quint16 port)
{
    const QVariantMap driver { { "host", "127.0.0.1" }, { "port", port } };
    const QVariantMap device
        = MoxaTest::element(QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), MoxaTest::e1212Table() } });
    const QVariantList pairs { QVariantMap { { "id", "DO2" }, { "value", "lamp" } },
        QVariantMap { { "id", "DI2" }, { "value", "door" } } };
    const QVariantMap tool { { "channels",
                                 QVariantList { toolChannel("lamp", "out", "digitalInput"),
                                     toolChannel("door", "in", "digitalOutput") } },
        { "links", QVariantList { QVariantMap { { "channels", pairs } } } } };
    return { { c_modbusDriverId, QStringLiteral("Modbus1"), driver },
        { MoxaTest::c_moxaPluginId, QStringLiteral("Moxa1"), device }, { c_gpioToolId, QStringLiteral("GPIO1"), tool },
        { "plgn_driver_modbus", "plgn_device_moxa_iologik", "plgn_tool_gpio", "plgn_step_tightening" } };
}

} // namespace

/*
 * The GPIO tool of a headless station, tool → Moxa ioLogik device → Modbus
 * driver, built and initialised by the station's own workspace from its
 * element file, against a libmodbus module on 127.0.0.1: what the
 * workspace asks of the tool reaches the module's table, and the module's
 * inputs come back as the tool's readings.
 */
class TestGpioToolChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readsReachTheModule();
    void anInputsRisingEdgeReachesTheCaller();
    void anUnlinkedChannelReachesNothing();
    // Last: the module falls silent for a while.
    void aModuleThatFellSilentComesBack();

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters);

    ModbusTcpPeer m_peer { c_tableSize };
    QScopedPointer<HeadlessStation> m_station;
};

QVariantMap TestGpioToolChain::ask(const QString &command, const QVariantMap &parameters)
{
    const auto exchange = m_station->sendToTool(command, parameters);
    if (!waitUntil([&] { return exchange->ended(); }))
        return {};
    return exchange->replies.value(0);
}

void TestGpioToolChain::initTestCase()
{
    QVERIFY(m_peer.start());
    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain = gpioChain(m_peer.port());
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    // Ready means the workspace's "init" of the tool was answered.
    QVERIFY(m_station->addChain(chain));
}

void TestGpioToolChain::cleanupTestCase()
{
    if (m_station)
        QVERIFY(m_station->unload());
    m_station.reset();
}

void TestGpioToolChain::readsReachTheModule()
{
    m_peer.setCoil(c_lampStatusCoil, true);
    m_peer.setDiscreteInput(2, false);
    QCOMPARE(ask("getValue", { { "channel", "lamp" } }).value(c_value), QVariant(1));
    QCOMPARE(ask("getValue", { { "channel", "door" } }).value(c_value), QVariant(0));
    m_peer.setDiscreteInput(2, true);
    QCOMPARE(ask("getValue", { { "channel", "door" } }).value(c_value), QVariant(1));
}

void TestGpioToolChain::anInputsRisingEdgeReachesTheCaller()
{
    m_peer.setDiscreteInput(2, false);
    const auto exchange = m_station->sendToTool("startListening", { { "channel", "door" }, { "edge", "RE" } }, true);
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
    m_station->stopAtTool(*exchange);
    QVERIFY(waitUntil([&] {
        return std::any_of(exchange->replies.cbegin(), exchange->replies.cend(),
            [](const QVariantMap &reply) { return reply.contains(QStringLiteral("orderFinished")); });
    }));
}

void TestGpioToolChain::anUnlinkedChannelReachesNothing()
{
    StationTest::LogCapture log;
    m_peer.clearRequests();
    const QVariantMap result = ask("getValue", { { "channel", "spare" } });
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(!result.contains(c_value));
    QVERIFY(log.contains("ERROR: Tool channel: spare is not linked to device"));
    QVERIFY(m_peer.requests().isEmpty());
}

void TestGpioToolChain::aModuleThatFellSilentComesBack()
{
    Workspace *workspace = m_station->workspace();
    QVERIFY(workspace);
    QSignalSpy changes(workspace, &Workspace::sigDeviceConnectionChanged);
    const auto reported = [&](bool connected) {
        for (const QList<QVariant> &arguments : qAsConst(changes)) {
            if (arguments.value(0).toUuid() == m_station->deviceId() && arguments.value(1).toBool() == connected)
                return true;
        }
        return false;
    };

    // The module stops answering: the driver's keep-alive gives its link up.
    m_peer.setSilent(true);
    QVERIFY2(waitUntil([&] { return reported(false); }, 30000), "the link to the silent module stayed up");
    QVERIFY(!workspace->checkToolConnectionStatus(m_station->toolId()));

    // It answers again: the station connects it by itself, and the tool reads again.
    changes.clear();
    m_peer.setSilent(false);
    QVERIFY2(waitUntil([&] { return reported(true) && workspace->checkToolConnectionStatus(m_station->toolId()); }, 30000),
        "the station did not connect the module again");
    m_peer.setDiscreteInput(2, true);
    QVERIFY(waitUntil([&] { return ask("getValue", { { "channel", "door" } }).value(c_value) == QVariant(1); }));
}

QTEST_GUILESS_MAIN(TestGpioToolChain)
#include "tst_gpio_tool_chain.moc"
