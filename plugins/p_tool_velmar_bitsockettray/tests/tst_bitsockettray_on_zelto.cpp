#include <device_bench.h>
#include <modbus_tcp_peer.h>
#include <open_orders.h>
#include <plugin_files.h>
#include <wait_helpers.h>
#include <zelto_fixture.h>

#include <QtTest>

using StationTest::ModbusTcpPeer;

namespace {

const QUuid c_trayPluginId(QStringLiteral("{4d6c6161-fa2c-42fa-9000-b7ddf321977f}"));
const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// The fixture's registers: the program at 10, the alarm at 20.
constexpr int c_programRegister = 10;
constexpr int c_alarmRegister = 20;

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

    ModbusTcpPeer m_peer;
    StationTest::DeviceBench m_bench;
    const QUuid m_controller = QUuid::createUuid();
    const QUuid m_tray = QUuid::createUuid();

private slots:
    void initTestCase();

    void initSelectsProgramZero();
    void setBitSelectsTheProgram();
    void getAlarmStatusReadsTheAlarm_data();
    void getAlarmStatusReadsTheAlarm();
    void listeningFollowsTheAlarm();
};

void TestBitSocketTrayOnZelto::initTestCase()
{
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_bitsockettray")),
        StationTest::pluginFile(QStringLiteral("plgn_device_zelto")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(ZeltoTest::c_zeltoPluginId, m_controller, c_modbusDriverId,
        { { "host", "127.0.0.1" }, { "port", m_peer.port() } }, ZeltoTest::element()));
    QVERIFY(m_bench.addUpper(c_trayPluginId, m_tray, { { "device", m_controller } }));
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
    QTest::addColumn<int>("alarm");
    QTest::addColumn<bool>("ready");
    QTest::newRow("no alarm") << 0 << true;
    QTest::newRow("alarm") << 1 << false;
}

void TestBitSocketTrayOnZelto::getAlarmStatusReadsTheAlarm()
{
    QFETCH(int, alarm);
    QFETCH(bool, ready);
    m_peer.setHoldingRegister(c_alarmRegister, quint16(alarm));
    QCOMPARE(ask("getAlarmStatus", {}).value("ready"), QVariant(ready));
}

void TestBitSocketTrayOnZelto::listeningFollowsTheAlarm()
{
    m_peer.setHoldingRegister(c_alarmRegister, 0);
    const QList<quint64> controllerOrders = StationTest::openOrders(m_bench.manager().instanceOf(m_controller));
    const auto exchange = m_bench.send(m_tray, "startListening", {});
    const auto ready = [&](bool expected) {
        return StationTest::waitUntil([&] {
            return !exchange->replies.isEmpty() && exchange->replies.last().contains("ready")
                && exchange->replies.last().value("ready").toBool() == expected;
        });
    };
    QVERIFY(ready(true));
    m_peer.setHoldingRegister(c_alarmRegister, 1);
    QVERIFY(ready(false));
    m_peer.setHoldingRegister(c_alarmRegister, 0);
    QVERIFY(ready(true));
    QVERIFY(m_bench.stopAndWait(exchange));
    // The controller's listening ends with the tray's.
    QVERIFY(StationTest::waitUntil(
        [&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_controller)) == controllerOrders; }));
}

QTEST_GUILESS_MAIN(TestBitSocketTrayOnZelto)
#include "tst_bitsockettray_on_zelto.moc"
