#include <device_bench.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/open_orders.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>
#include <zelto_fixture.h>

#include <QtTest>

using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_trayPluginId(QStringLiteral("{4d6c6161-fa2c-42fa-9000-b7ddf321977f}"));
const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// The fixture's registers: the program at 10, the alarm at 20.
constexpr int c_programRegister = 10;
constexpr int c_alarmRegister = 20;
// The second controller's alarm: discrete input 5.
constexpr int c_alarmInput = 5;

//! A controller whose alarm is a discrete input, the rest as the fixture has it.
QVariantMap inputAlarmController()
{
    QVariantList channels;
    for (const QVariant &channel : ZeltoTest::channelTable()) {
        if (channel.toMap().value("id") != QLatin1String("alarm"))
            channels.append(channel);
    }
    channels.append(QVariantMap { { "id", "alarm" }, { "register", c_alarmInput }, { "readRegisterType", "inputStatus" },
        { "size", 1 } });
    return { { "channels", channels } };
}

} // namespace

/*
 * The tray tool on its whole chain, each element loaded from its built
 * file by the real manager: the tray above the Zelto device above the
 * Modbus driver, against a libmodbus server on 127.0.0.1 that plays the
 * tray controller. The program the step selects lands in the controller's
 * register, and the controller's alarm comes back as "ready".
 */
class TestBitSocketTrayOnZelto : public QObject
{
    Q_OBJECT

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters) { return m_bench.ask(m_tray, command, parameters); }

    //! Sets the alarm of the controller \a onInput (discrete input) or of the first one (holding register).
    void setAlarm(bool onInput, bool on)
    {
        if (onInput)
            m_inputPeer.setDiscreteInput(c_alarmInput, on);
        else
            m_peer.setHoldingRegister(c_alarmRegister, on ? 1 : 0);
    }

    ModbusTcpPeer m_peer;
    //! A second controller: a peer serves one driver at a time.
    ModbusTcpPeer m_inputPeer;
    StationTest::DeviceBench m_bench;
    const QUuid m_controller = QUuid::createUuid();
    const QUuid m_tray = QUuid::createUuid();
    const QUuid m_inputController = QUuid::createUuid();
    const QUuid m_inputTray = QUuid::createUuid();

private slots:
    void initTestCase();

    void initSelectsProgramZero();
    void setBitSelectsTheProgram();
    void getAlarmStatusReadsTheAlarm_data();
    void getAlarmStatusReadsTheAlarm();
    void listeningFollowsTheAlarm_data();
    void listeningFollowsTheAlarm();
};

void TestBitSocketTrayOnZelto::initTestCase()
{
    QVERIFY(m_peer.start());
    QVERIFY(m_inputPeer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_bitsockettray")),
        StationTest::pluginFile(QStringLiteral("plgn_device_zelto")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(ZeltoTest::c_zeltoPluginId, m_controller, c_modbusDriverId,
        { { "host", "127.0.0.1" }, { "port", m_peer.port() } }, ZeltoTest::element()));
    QVERIFY(m_bench.addUpper(c_trayPluginId, m_tray, { { "device", m_controller } }));
    QVERIFY(m_bench.addDeviceOnDriver(ZeltoTest::c_zeltoPluginId, m_inputController, c_modbusDriverId,
        { { "host", "127.0.0.1" }, { "port", m_inputPeer.port() } }, inputAlarmController()));
    QVERIFY(m_bench.addUpper(c_trayPluginId, m_inputTray, { { "device", m_inputController } }));
}

void TestBitSocketTrayOnZelto::initSelectsProgramZero()
{
    m_peer.setHoldingRegister(c_programRegister, 9);
    QCOMPARE(ask("init", {}).value("doneOk"), QVariant(true));
    QCOMPARE(int(m_peer.holdingRegister(c_programRegister)), 0);
}

void TestBitSocketTrayOnZelto::setBitSelectsTheProgram()
{
    QCOMPARE(ask("setBit", { { "program", 7 } }).value("doneOk"), QVariant(true));
    QCOMPARE(int(m_peer.holdingRegister(c_programRegister)), 7);
    QCOMPARE(ask("setBit", { { "program", 15 } }).value("doneOk"), QVariant(true));
    QCOMPARE(int(m_peer.holdingRegister(c_programRegister)), 15);
    // Beyond the controller's slots: refused, and the selection stays.
    QCOMPARE(ask("setBit", { { "program", 16 } }).value("doneOk"), QVariant(false));
    QCOMPARE(int(m_peer.holdingRegister(c_programRegister)), 15);
}

void TestBitSocketTrayOnZelto::getAlarmStatusReadsTheAlarm_data()
{
    QTest::addColumn<bool>("onInput");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("ready");
    QTest::newRow("holding register, no alarm") << false << false << true;
    QTest::newRow("holding register, alarm") << false << true << false;
    QTest::newRow("discrete input, no alarm") << true << false << true;
    QTest::newRow("discrete input, alarm") << true << true << false;
}

void TestBitSocketTrayOnZelto::getAlarmStatusReadsTheAlarm()
{
    QFETCH(bool, onInput);
    QFETCH(bool, alarm);
    QFETCH(bool, ready);
    setAlarm(onInput, alarm);
    QCOMPARE(m_bench.ask(onInput ? m_inputTray : m_tray, "getAlarmStatus", {}).value("ready"), QVariant(ready));
}

void TestBitSocketTrayOnZelto::listeningFollowsTheAlarm_data()
{
    QTest::addColumn<bool>("onInput");
    QTest::newRow("holding register") << false;
    QTest::newRow("discrete input") << true;
}

void TestBitSocketTrayOnZelto::listeningFollowsTheAlarm()
{
    QFETCH(bool, onInput);
    const QUuid controller = onInput ? m_inputController : m_controller;
    setAlarm(onInput, false);
    const QList<quint64> controllerOrders = StationTest::openOrders(m_bench.manager().instanceOf(controller));
    const auto exchange = m_bench.send(onInput ? m_inputTray : m_tray, "startListening", {});
    const auto ready = [&](bool expected) {
        return StationTest::waitUntil([&] {
            return !exchange->replies.isEmpty() && exchange->replies.last().contains("ready")
                && exchange->replies.last().value("ready").toBool() == expected;
        });
    };
    QVERIFY(ready(true));
    setAlarm(onInput, true);
    QVERIFY(ready(false));
    setAlarm(onInput, false);
    QVERIFY(ready(true));
    QVERIFY(m_bench.stopAndWait(exchange));
    // The controller's listening ends with the tray's.
    QVERIFY(StationTest::waitUntil(
        [&] { return StationTest::openOrders(m_bench.manager().instanceOf(controller)) == controllerOrders; }));
}

QTEST_GUILESS_MAIN(TestBitSocketTrayOnZelto)
#include "tst_bitsockettray_on_zelto.moc"
