#include <modbus_io_device/be_maintenance_modbus_io_device.h>
#include "moxa_fixture.h"

#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/plugin_files.h>

#include <QColor>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

using ModbusIoDevice::BeMaintenanceModbusIoDevice;
using StationTest::MaintenancePage;
using ControllerSimulation::ModbusTcpPeer;
using Request = StationTest::ModbusRequest;

namespace QTest {
template<>
char *toString(const Request &request)
{
    return qstrdup(StationTest::toText(request).constData());
}
} // namespace QTest

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// The identity registers sit at 5000 to 5032.
constexpr int c_tableSize = 5100;
// The rows the panel lists, in the table's order.
const QStringList c_rows { "DI0", "DI2", "DI3", "DO2", "DO3", "DO4", "AI0" };
constexpr int c_do2Row = 3;
constexpr int c_do2Status = 16 + 2;
// A silent module answers nothing: the device's own reply time-out ends each read.
constexpr int c_silentTimeoutMs = 20000;

/*!
 * The E1212 table with the listed rows public and every other entry in one
 * of the forms the panel leaves out: another visibility, another letter
 * case, no visibility at all.
 */
QVariantList panelTable()
{
    const QStringList others { "hidden", "readonly", "Public", "", "hidden" };
    int other = 0;
    QVariantList table;
    for (QVariant entry : MoxaTest::e1212Table()) {
        QVariantMap map = entry.toMap();
        if (!c_rows.contains(map.value("id").toString())) {
            const QString visibility = others.at(other++ % others.size());
            if (visibility.isEmpty())
                map.remove("visibility");
            else
                map.insert("visibility", visibility);
        }
        table.append(map);
    }
    return table;
}

} // namespace

/*
 * The ioLogik module's maintenance page end to end: served by the device
 * instance through the real manager, shown offscreen over the station's
 * QML, with the device on the real Modbus driver against a libmodbus
 * module on 127.0.0.1.
 */
class TestMoxaPanelModbus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theIdentityFillsThePage();
    void thePublicChannelsFillTheirColumns();
    void aTableThatIsNoListStillShowsTheIdentity();
    void theRowsFollowTheModule();
    void aClickSwitchesTheOutputAndReadsItBack();
    void aSecondClickWaitsForTheReadBack();
    void aRefusedWriteLeavesTheBoxAsRead();
    void aRowWithoutChannelSendsNothing();
    void aSilentModuleReleasesThePanel();

private:
    BeMaintenanceModbusIoDevice *backend() const
    {
        return qobject_cast<BeMaintenanceModbusIoDevice *>(m_page.backend());
    }
    QQuickItem *item(const QString &name) const { return m_page.item(name); }
    bool switchShown(int row) const { return item(QStringLiteral("maintenance_panel_switch_%1").arg(row))->property("checked").toBool(); }
    //! The writes of the output's pulse and status registers, in order.
    QList<Request> writes() const { return Request::decoded(m_peer.requests(), { 6, 15 }); }
    //! Whether the module saw a read of the coil \a address after its last write.
    bool readAfterLastWrite(int address) const { return Request::readAfterLastWrite(m_peer.requests(), 1, address); }
    /*!
     * Whether the request right after the module's last write reads the
     * coil \a address back. The panel's own refresh also reads every
     * channel in turn, whenever nothing is pending, but its sweep starts
     * with the first row, a discrete input: only a read-back of the write
     * comes first.
     */
    bool readBackFollowsLastWrite(int address) const
    {
        const QList<Request> all = Request::decoded(m_peer.requests(), { 1, 2, 3, 4, 5, 6, 15, 16 });
        int lastWrite = -1;
        for (int i = 0; i < all.size(); ++i) {
            if (QList<int> { 5, 6, 15, 16 }.contains(all.at(i).function))
                lastWrite = i;
        }
        return lastWrite >= 0 && lastWrite + 1 < all.size() && all.at(lastWrite + 1).function == 1
            && all.at(lastWrite + 1).address == address;
    }

    ModbusTcpPeer m_peer { c_tableSize };
    ModbusTcpPeer m_barePeer { c_tableSize };
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_bareDevice = QUuid::createUuid();
    MaintenancePage m_page;
};

void TestMoxaPanelModbus::initTestCase()
{
    for (ModbusTcpPeer *peer : { &m_peer, &m_barePeer }) {
        const QList<quint16> model { 0x4531, 0x3231, 0x3200, 0 };
        for (int i = 0; i < model.size(); ++i)
            peer->setInputRegister(5000 + i, model.at(i));
        const QList<quint16> firmware { 0x0302, 0x0100, 0x1403, 0x1516 };
        for (int i = 0; i < firmware.size(); ++i)
            peer->setInputRegister(5029 + i, firmware.at(i));
        const QList<quint16> mac { 0x0090, 0xE80A, 0x1B2C };
        for (int i = 0; i < mac.size(); ++i)
            peer->setInputRegister(5024 + i, mac.at(i));
    }
    QVERIFY(m_peer.start());
    QVERIFY(m_barePeer.start());

    QVariantMap element = MoxaTest::element(QStringLiteral("ioLogik E1212"), { { "E1212_channels", panelTable() } });
    // The station's configuration also names the selected table as the element's channels.
    element.insert(QStringLiteral("channels"), panelTable());
    // The element's record takes its channel table from the station's configuration.
    auto configuration = QSharedPointer<QJsonObject>::create();
    QJsonObject section = QJsonObject::fromVariantMap(element);
    section.insert(QStringLiteral("plgId"), MoxaTest::c_moxaPluginId.toString());
    // A second module whose "channels" is no list.
    const QVariantMap bare { { "reference", "ioLogik E1212" }, { "channels", "DI0" } };
    QJsonObject bareSection = QJsonObject::fromVariantMap(bare);
    bareSection.insert(QStringLiteral("plgId"), MoxaTest::c_moxaPluginId.toString());
    configuration->insert(QStringLiteral("elements"),
        QJsonObject { { m_device.toString(), section }, { m_bareDevice.toString(), bareSection } });
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_moxa_iologik")),
                              StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) },
        configuration));
    QVERIFY(m_bench.addDeviceOnDriver(MoxaTest::c_moxaPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } }, element));
    QVERIFY(m_bench.addDeviceOnDriver(MoxaTest::c_moxaPluginId, m_bareDevice, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_barePeer.port() } },
        bare));
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_device)));
    QVERIFY(backend());
    QTRY_VERIFY(backend()->isConnected());
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
}

void TestMoxaPanelModbus::init()
{
    m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
    m_peer.setSilent(false);
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    m_peer.clearRequests();
}

void TestMoxaPanelModbus::theIdentityFillsThePage()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_moxa_iologic"));
    QTRY_COMPARE(item("maintenance_panel_version")->property("text").toString(), QStringLiteral("V3.2.1 Build20032122"));
    QCOMPARE(item("maintenance_panel_model_name")->property("text").toString(), QStringLiteral("E1212"));
    QCOMPARE(item("maintenance_panel_mac_address")->property("text").toString(), QStringLiteral("00:90:E8:0A:1B:2C"));
    // The module's identity carries no serial number.
    QCOMPARE(backend()->serialNumber(), QString());
}

void TestMoxaPanelModbus::thePublicChannelsFillTheirColumns()
{
    QObject *model = backend()->property("channelsModel").value<QObject *>();
    QVERIFY(model);
    QCOMPARE(model->property("length").toInt(), c_rows.size());
    QQuickItem *inputs = item("maintenance_panel_inputs");
    QQuickItem *outputs = item("maintenance_panel_outputs");
    QVERIFY(inputs && outputs);
    for (int row = 0; row < c_rows.size(); ++row) {
        QVariant channel;
        QVERIFY(QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, channel), Q_ARG(int, row)));
        QCOMPARE(channel.value<QObject *>()->property("id").toString(), c_rows.at(row));
        QQuickItem *shown = item(QStringLiteral("maintenance_panel_channel_%1").arg(row));
        QVERIFY2(shown, qPrintable(c_rows.at(row)));
        const bool output = c_rows.at(row).startsWith("DO");
        QCOMPARE(outputs->isAncestorOf(shown), output);
        QCOMPARE(inputs->isAncestorOf(shown), !output);
    }
}

void TestMoxaPanelModbus::aTableThatIsNoListStillShowsTheIdentity()
{
    MaintenancePage bare;
    QVERIFY(bare.load(MaintenancePage::fetch(m_bench.manager(), m_bareDevice)));
    QTRY_COMPARE(bare.item("maintenance_panel_model_name")->property("text").toString(), QStringLiteral("E1212"));
    QCOMPARE(bare.backend()->property("channelsModel").value<QObject *>()->property("length").toInt(), 0);
    QVERIFY(!bare.item("maintenance_panel_channel_0"));
}

void TestMoxaPanelModbus::theRowsFollowTheModule()
{
    m_peer.setDiscreteInput(2, true);
    m_peer.setDiscreteInput(3, false);
    m_peer.setCoil(c_do2Status, true);
    m_peer.setInputRegister(10, 1234);
    QTRY_COMPARE(item("maintenance_panel_value_6")->property("text").toString(), QStringLiteral("1234"));
    QTRY_VERIFY(switchShown(c_do2Row));
    QTRY_VERIFY(item("maintenance_panel_led_1")->property("statusColor").value<QColor>()
        != item("maintenance_panel_led_2")->property("statusColor").value<QColor>());
    const QColor lit = item("maintenance_panel_led_1")->property("statusColor").value<QColor>();

    m_peer.setDiscreteInput(2, false);
    m_peer.setCoil(c_do2Status, false);
    QTRY_VERIFY(!switchShown(c_do2Row));
    QTRY_VERIFY(item("maintenance_panel_led_1")->property("statusColor").value<QColor>() != lit);
}

void TestMoxaPanelModbus::aClickSwitchesTheOutputAndReadsItBack()
{
    m_peer.setCoil(c_do2Status, false);
    QTRY_VERIFY(!switchShown(c_do2Row) && !backend()->hasPendingTreatments());
    m_peer.clearRequests();

    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_do2Row)));
    // On, active high: full on width, shortest off width, then the status.
    const QList<Request> switchedOn { { 6, 34, 65535 }, { 6, 50, 1 }, { 15, c_do2Status, 1 } };
    QTRY_COMPARE(writes(), switchedOn);
    QTRY_VERIFY(readAfterLastWrite(c_do2Status));
    QVERIFY(m_peer.coil(c_do2Status));
    QTRY_VERIFY(switchShown(c_do2Row));

    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_do2Row)));
    QTRY_COMPARE(writes().size(), 6);
    QCOMPARE(writes().mid(3), (QList<Request> { { 6, 34, 1 }, { 6, 50, 1 }, { 15, c_do2Status, 1 } }));
    QTRY_VERIFY(!switchShown(c_do2Row));
    QVERIFY(!m_peer.coil(c_do2Status));
}

void TestMoxaPanelModbus::aSecondClickWaitsForTheReadBack()
{
    m_peer.setCoil(c_do2Status, false);
    QTRY_VERIFY(!switchShown(c_do2Row) && !backend()->hasPendingTreatments());
    m_peer.clearRequests();

    // Two clicks before the module answers: the second is held, then
    // toggles from the state read back after the first.
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_do2Row)));
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_do2Row)));
    QVERIFY(backend()->isClickHeld(c_do2Row));
    QTRY_COMPARE(writes().size(), 6);
    const QList<Request> all = Request::decoded(m_peer.requests(), { 1, 6, 15 });
    const int firstStatus = all.indexOf(Request { 15, c_do2Status, 1 });
    const int secondOnWidth = all.indexOf(Request { 6, 34, 1 });
    QVERIFY(firstStatus >= 0 && secondOnWidth > firstStatus);
    QVERIFY(all.mid(firstStatus, secondOnWidth - firstStatus).contains(Request { 1, c_do2Status, 1 }));
    QTRY_VERIFY(readAfterLastWrite(c_do2Status));
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QVERIFY(!m_peer.coil(c_do2Status));
    QVERIFY(!switchShown(c_do2Row));
    QVERIFY(!backend()->isClickHeld(c_do2Row));
}

void TestMoxaPanelModbus::aRefusedWriteLeavesTheBoxAsRead()
{
    m_peer.setCoil(c_do2Status, false);
    QTRY_VERIFY(!switchShown(c_do2Row) && !backend()->hasPendingTreatments());
    m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 15, -1, -1);
    m_peer.clearRequests();

    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_do2Row)));
    // The click itself never changes the box: it shows what was read.
    QVERIFY(!switchShown(c_do2Row));
    QTRY_VERIFY(writes().contains(Request { 15, c_do2Status, 1 }));
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    // No read-back follows a refused write (the refresh may read it later).
    QVERIFY(!readBackFollowsLastWrite(c_do2Status));
    QVERIFY(!m_peer.coil(c_do2Status));
    QVERIFY(!switchShown(c_do2Row));
}

void TestMoxaPanelModbus::aRowWithoutChannelSendsNothing()
{
    StationTest::LogCapture log;
    for (int row : { -1, int(c_rows.size()) })
        QVERIFY(QMetaObject::invokeMethod(backend(), "clickedOnChannel", Q_ARG(int, row)));
    QVERIFY(!backend()->hasPendingTreatments());
    QVERIFY(log.contains(QStringLiteral("BeMaintenanceDeviceMoxaIoLogic::clickedOnChannel: channel is null at index -1")));
    QVERIFY(log.contains(QStringLiteral("BeMaintenanceDeviceMoxaIoLogic::clickedOnChannel: channel is null at index %1")
                             .arg(c_rows.size())));
    QVERIFY(writes().isEmpty());
}

void TestMoxaPanelModbus::aSilentModuleReleasesThePanel()
{
    // Last: the driver gives a silent module up, and the device stays disconnected.
    m_peer.setSilent(true);
    QTRY_VERIFY(backend()->hasPendingTreatments());
    // Every read ends at its time-out: nothing stays pending, so neither
    // the refresh nor a click on the output is blocked for good.
    QTRY_VERIFY_WITH_TIMEOUT(!backend()->hasPendingTreatments(), c_silentTimeoutMs);
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_do2Row)));
    QVERIFY(backend()->isTreatmentPending(c_do2Row));
    QVERIFY(!backend()->isClickHeld(c_do2Row));
    QTRY_VERIFY_WITH_TIMEOUT(!backend()->hasPendingTreatments(), c_silentTimeoutMs);
}

QTEST_MAIN(TestMoxaPanelModbus)
#include "tst_moxa_panel_modbus.moc"
