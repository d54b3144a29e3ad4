/*
 * Drives the tool's commands and checks both ends of the chain: the reply map that comes back and
 * the coils, registers and inputs of the simulated unit. The peer and the plugin chain are set up
 * once and shared by all tests. Before each test only the recorded requests are cleared, so coil,
 * register and input values carry over, and a test that depends on a starting value sets it first.
 * Replies are compared as whole maps where the answer is final, and through an exchange object
 * where a command may answer more than once.
 */
#include "moxa_fixture.h"

#include <device_bench.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/open_orders.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

#include <algorithm>

using Request = StationTest::ModbusRequest;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_toolPluginId(QStringLiteral("{63bb2fd4-a6a4-44bd-95c7-37cfd9f52379}"));
const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_doneOk = QStringLiteral("doneOk");
// The Modbus function codes that write: single coil, single register, several coils, several
// registers. Filtering on them keeps reads out of the compared lists.
const QList<int> c_writes { 5, 6, 15, 16 };
// The unit's pulse registers: status coils from 16, on-widths from 32, off-widths from 48.
constexpr int c_status = 16;
// An output's number is added to each base: DO2 has its status at coil 18, its on-width at
// register 34 and its off-width at register 50.
constexpr int c_onWidth = 32;
constexpr int c_offWidth = 48;
// Far beyond a test's length: no keep-alive repeats a listening's last reply.
constexpr int c_listeningTimeoutMs = 600000;

QVariantMap toolChannel(const QString &id, const QString &direction, const QString &unitChannel)
{
    return { { "id", id }, { "direction", direction }, { "channel", unitChannel } };
}

} // namespace

Q_DECLARE_METATYPE(StationTest::ModbusRequest)

namespace QTest {
// Lets a failed QCOMPARE print the request itself. Qt Test frees the text with delete[], which is
// why it is copied with qstrdup.
template<>
char *toString(const Request &request)
{
    return qstrdup(StationTest::toText(request).constData());
}
} // namespace QTest

/*
 * The Moxa GPIO tool on its whole chain, each element loaded from its built
 * file by the real manager: the tool above the Moxa ioLogik device above
 * the Modbus driver, against a libmodbus server on 127.0.0.1 that plays the
 * unit. What the tool asks ends as words and coils at the unit.
 */
class TestGpioMoxaToolModbus : public QObject
{
    Q_OBJECT

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters)
    {
        return m_bench.ask(m_tool, command, parameters);
    }
    // The writes recorded since the last clearRequests(), in the order the peer holds them.
    QList<Request> writes() const { return Request::decoded(m_peer.requests(), c_writes); }

    // Declared before the bench, so it is destroyed after it: the chain is taken down while its
    // server still exists.
    ModbusTcpPeer m_peer;
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void initSwitchesEveryOutputOff();
    void blinkFillsThePulseRegisters();
    void onAndOffDriveTheStatus();
    void aPulseIsDoneWithTheUnitsFirstAnswer();
    void switchValueTogglesTheOutput();
    void getValueReadsAnInput();
    void listeningSeesARisingEdge();
};

// The peer starts first because its port goes into the driver's settings, and the device is added
// before the tool, whose link names it.
void TestGpioMoxaToolModbus::initTestCase()
{
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_gpio_moxa")),
        StationTest::pluginFile(QStringLiteral("plgn_device_moxa_iologik")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(MoxaTest::c_moxaPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        MoxaTest::element(QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), MoxaTest::e1212Table() } })));
    // Ties the unit's channels to the tool's names: a command for "led" ends at DO2, "lamp" at
    // DO3, and "button" reads DI2.
    const QVariantList links { QVariantMap { { "channels",
        QVariantList { QVariantMap { { "id", "DO2" }, { "value", "led" } }, QVariantMap { { "id", "DO3" }, { "value", "lamp" } },
            QVariantMap { { "id", "DI2" }, { "value", "button" } } } } } };
    QVERIFY(m_bench.addUpper(c_toolPluginId, m_tool, { { "device", m_device } },
        { { "channels",
              QVariantList { toolChannel("led", "out", "DO2"), toolChannel("button", "in", "DI2"),
                  toolChannel("lamp", "out", "DO3") } },
            { "links", links } }));
}

void TestGpioMoxaToolModbus::init()
{
    m_peer.clearRequests();
}

void TestGpioMoxaToolModbus::initSwitchesEveryOutputOff()
{
    // Both outputs start on with widths of 500, so the values checked below can only come from the
    // command's own writes.
    for (const int output : { 2, 3 }) {
        m_peer.setCoil(c_status + output, true);
        m_peer.setHoldingRegister(c_onWidth + output, 500);
        m_peer.setHoldingRegister(c_offWidth + output, 500);
    }
    QCOMPARE(ask("init", {}), (QVariantMap { { c_doneOk, true } }));
    QList<Request> sent = writes();
    // The order in which the two outputs are handled is not part of the check, so the writes are
    // sorted by function, then address.
    std::sort(sent.begin(), sent.end(), [](const Request &a, const Request &b) {
        return std::tie(a.function, a.address) < std::tie(b.function, b.address);
    });
    // Widths of 0 reach the unit as its shortest, 1.
    QCOMPARE(sent,
        (QList<Request> { { 6, c_onWidth + 2, 1 }, { 6, c_onWidth + 3, 1 }, { 6, c_offWidth + 2, 1 },
            { 6, c_offWidth + 3, 1 }, { 15, c_status + 2, 1 }, { 15, c_status + 3, 1 } }));
    QVERIFY(!m_peer.coil(c_status + 2));
    QVERIFY(!m_peer.coil(c_status + 3));
}

void TestGpioMoxaToolModbus::blinkFillsThePulseRegisters()
{
    // The coil starts off, so finding it on at the end shows that the command set it.
    m_peer.setCoil(c_status + 2, false);
    QCOMPARE(ask("setValue", { { "channel", "led" }, { "state", "BLINK" }, { "value", 1 }, { "duration", 1000 },
                 { "dutyCycle", 25 } }),
        (QVariantMap { { c_doneOk, true } }));
    // A period of 1000 ms at a duty cycle of 25 gives 250 on and 750 off. The list is compared
    // unsorted: both widths must be written before the status coil starts the output.
    QCOMPARE(writes(),
        (QList<Request> { { 6, c_onWidth + 2, 250 }, { 6, c_offWidth + 2, 750 }, { 15, c_status + 2, 1 } }));
    QCOMPARE(int(m_peer.holdingRegister(c_onWidth + 2)), 250);
    QCOMPARE(int(m_peer.holdingRegister(c_offWidth + 2)), 750);
    QVERIFY(m_peer.coil(c_status + 2));
}

void TestGpioMoxaToolModbus::onAndOffDriveTheStatus()
{
    QCOMPARE(ask("setValue", { { "channel", "lamp" }, { "state", "ON" }, { "duration", 200 } }),
        (QVariantMap { { c_doneOk, true } }));
    QVERIFY(m_peer.coil(c_status + 3));
    QCOMPARE(int(m_peer.holdingRegister(c_onWidth + 3)), 200);
    QCOMPARE(ask("setValue", { { "channel", "lamp" }, { "state", "OFF" } }), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(!m_peer.coil(c_status + 3));
    // The last number of a function 15 request is the count of coils, not their state: it is 1 for
    // OFF as well as for ON. The state is therefore checked on the coil itself.
    QCOMPARE(writes().last(), (Request { 15, c_status + 3, 1 }));
}

void TestGpioMoxaToolModbus::aPulseIsDoneWithTheUnitsFirstAnswer()
{
    m_peer.setCoil(c_status + 2, false);
    // Longer than any answer of the unit takes: the tool's own pulse end never comes.
    const auto exchange = m_bench.send(m_tool, "setValue", { { "channel", "led" }, { "state", "PULSE" }, { "duration", 3000 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(c_doneOk), QVariant(true));
    // The reply and the writes are awaited separately, so the test does not rely on all three
    // writes being recorded when the first answer arrives.
    QVERIFY(StationTest::waitUntil([&] { return writes().size() == 3; }));
    QVERIFY(m_peer.coil(c_status + 2));
    QCOMPARE(int(m_peer.holdingRegister(c_onWidth + 2)), 3000);
    // Watches 500 ms past the 3000 ms pulse and expects no fourth write: the tool must not switch
    // the output itself. A passing run always spends the full 3500 ms here.
    QVERIFY(!StationTest::waitUntil([&] { return writes().size() > 3; }, 3500));
}

void TestGpioMoxaToolModbus::switchValueTogglesTheOutput()
{
    m_peer.setCoil(c_status + 3, true);
    QCOMPARE(ask("switchValue", { { "channel", "lamp" } }), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(!m_peer.coil(c_status + 3));
    QCOMPARE(writes().last(), (Request { 15, c_status + 3, 1 }));
    // The second toggle starts from the state the first one left, so both directions are covered.
    QCOMPARE(ask("switchValue", { { "channel", "lamp" } }), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(m_peer.coil(c_status + 3));
}

void TestGpioMoxaToolModbus::getValueReadsAnInput()
{
    // Inputs have no base offset: DI2 is discrete input 2. The reply carries the number 1 or 0,
    // and reading must cause no write.
    m_peer.setDiscreteInput(2, true);
    QCOMPARE(ask("getValue", { { "channel", "button" } }), (QVariantMap { { "value", 1 } }));
    m_peer.setDiscreteInput(2, false);
    QCOMPARE(ask("getValue", { { "channel", "button" } }), (QVariantMap { { "value", 0 } }));
    QVERIFY(writes().isEmpty());
}

void TestGpioMoxaToolModbus::listeningSeesARisingEdge()
{
    m_peer.setDiscreteInput(2, false);
    // The device's open orders before listening starts, kept to compare with at the end and reveal
    // an order left behind.
    const QList<quint64> unitOrders = StationTest::openOrders(m_bench.manager().instanceOf(m_device));
    const auto exchange
        = m_bench.send(m_tool, "startListening", { { "channel", "button" }, { "edge", "RE" } }, c_listeningTimeoutMs);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // The first reply tells the input's present state, before any edge. The input was set low
    // above, so the later change is a true rising edge.
    QCOMPARE(exchange->replies.first(), (QVariantMap { { "value", false }, { "lastValue", 0 } }));
    m_peer.setDiscreteInput(2, true);
    QVERIFY(m_bench.waitForReplies(exchange, 2));
    QCOMPARE(exchange->replies.at(1), (QVariantMap { { "value", true }, { "lastValue", 1 } }));
    QVERIFY(m_bench.stopAndWait(exchange));
    // The unit's listening ends with the run.
    QVERIFY(StationTest::waitUntil(
        [&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_device)) == unitOrders; }));
}

QTEST_GUILESS_MAIN(TestGpioMoxaToolModbus)
#include "tst_gpio_moxa_tool_modbus.moc"
