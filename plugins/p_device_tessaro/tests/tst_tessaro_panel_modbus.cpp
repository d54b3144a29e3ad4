/*
 * Drives the panel through the page's backend and compares three views of one output: the peer's
 * coil, the requests the peer recorded and the switch on the page. initTestCase() builds the whole
 * chain once and the test slots share it, so init() removes the fault, waits for pending work and
 * clears the recorded requests before each slot. The click tests then call settle() to start from
 * a known coil state. Page and driver work asynchronously, so a check that depends on a reply
 * polls with a QTRY macro, while a plain check follows a wait that already covers it.
 */
#include <modbus_io_device/be_maintenance_modbus_io_device.h>
#include "tessaro_fixture.h"

#include <device_bench.h>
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
// QCOMPARE prints its operands through QTest::toString(), so a failing comparison of requests
// shows them as text.
template<>
char *toString(const Request &request)
{
    // The text has to be a copy on the heap: QTest releases it with delete[], and the array behind
    // constData() is gone after this statement.
    return qstrdup(StationTest::toText(request).constData());
}
} // namespace QTest

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// Larger than the highest register in panelTable(), 150; an entry at 200 or above needs a bigger
// table.
constexpr int c_tableSize = 200;
// The public entries of panelTable() in table order, not sorted by number. The index is also the
// row number in the item names, as in "maintenance_panel_value_3" for AI1.
const QStringList c_rows { "DI5", "DI3", "DO1", "AI1" };
// The index of "DO1" in c_rows; it has to move along when the rows change.
constexpr int c_outputRow = 2;
constexpr int c_outputCoil = 3;
// Function 5 writes a single coil, and Modbus knows two values for it: 0xFF00 for on and 0 for
// off.
const Request c_switchOn { 5, c_outputCoil, 0xFF00 };
const Request c_switchOff { 5, c_outputCoil, 0 };

// Each field becomes a node of its own: { "register", 5 } turns into { "id": "register", "value":
// 5 }. The nodes come out sorted by key, since a QVariantMap iterates that way, whatever the order
// in the call.
QVariantMap entry(const QString &id, const QString &visibility, const QVariantMap &fields)
{
    QVariantList nodes;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        nodes.append(QVariantMap { { "id", it.key() }, { "value", it.value() } });
    QVariantMap entry;
    entry.insert("id", id);
    entry.insert("name", QString(id + " name"));
    entry.insert("value", nodes);
    // An empty visibility leaves the key out altogether, which is how "OTHER" stands for an entry
    // without one.
    if (!visibility.isEmpty())
        entry.insert("visibility", visibility);
    return entry;
}

/*!
 * Two digital inputs, a digital output and an analog input, public, among
 * entries the panel leaves out: the output's blink period (hidden), a
 * read-only register, one in another letter case and one without
 * visibility.
 */
QVariantList panelTable()
{
    const QString in = QStringLiteral("digitalInput");
    return {
        entry("DI5", "public", { { "register", 5 }, { "readRegisterType", "inputStatus" }, { "type", in } }),
        entry("FAR", "readonly", { { "register", 70 }, { "readRegisterType", "holdingRegisters" } }),
        entry("DI3", "public", { { "register", 12 }, { "readRegisterType", "coilsRegister" }, { "type", in } }),
        entry("DO1", "public",
            { { "register", c_outputCoil }, { "readRegisterType", "coilsRegister" },
                { "writeRegisterType", "coilsRegister" }, { "type", "digitalOutput" } }),
        entry("DO1_blinkPeriod", "hidden", { { "register", 40 }, { "writeRegisterType", "singleRegister" } }),
        entry("POINTS", "Public", { { "register", 100 }, { "readRegisterType", "holdingRegisters" } }),
        entry("AI1", "public", { { "register", 20 }, { "readRegisterType", "inputRegisters" }, { "type", "analogInput" } }),
        entry("OTHER", QString(), { { "register", 150 }, { "readRegisterType", "holdingRegisters" } }),
    };
}

} // namespace

/*
 * The Tessaro controller's maintenance page end to end: served by the
 * device instance through the real manager, shown offscreen over the
 * station's QML, with the device on the real Modbus driver against a
 * libmodbus controller on 127.0.0.1.
 */
class TestTessaroPanelModbus : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase() once, then init() before each test slot, and takes the test slots
    // in the order of their declaration.
    void initTestCase();
    void init();

    void theIdentityFillsThePage();
    void theChannelsFormGroupsByType();
    void theRowsFollowTheController();
    void aClickSwitchesTheOutputAndReadsItBack();
    void aSecondClickWaitsForTheReadBack();
    void aRefusedWriteLeavesTheBoxAsRead();

private:
    // Null when the page's backend has another type. initTestCase() verifies it once, and the
    // tests then use the pointer without checking it again.
    BeMaintenanceModbusIoDevice *backend() const
    {
        return qobject_cast<BeMaintenanceModbusIoDevice *>(m_page.backend());
    }
    QQuickItem *item(const QString &name) const { return m_page.item(name); }
    bool switchShown() const
    {
        return item(QStringLiteral("maintenance_panel_switch_%1").arg(c_outputRow))->property("checked").toBool();
    }
    bool clickOutput() { return m_page.click(QStringLiteral("maintenance_panel_switch_%1").arg(c_outputRow)); }
    // Takes in the four Modbus write functions, single and multiple, for coils and registers, so
    // an unexpected kind of write also breaks a comparison with the expected list.
    QList<Request> writes() const { return Request::decoded(m_peer.requests(), { 5, 6, 15, 16 }); }
    // Looks for a read with function 1, the one for coils, that came after the last write; a poll
    // from before the click does not count.
    bool readBack() const { return Request::readAfterLastWrite(m_peer.requests(), 1, c_outputCoil); }
    //! Waits until the output shows \a on and nothing is pending, then forgets the requests.
    void settle(bool on);

    // Members are destroyed in reverse order: the page goes before the bench that serves it, and
    // the bench before the peer its device talks to.
    ModbusTcpPeer m_peer { c_tableSize };
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    MaintenancePage m_page;
};

// The order matters: the peer starts before its port is read, the manager gets the configuration
// before the device is added, and the page is fetched once the device exists.
void TestTessaroPanelModbus::initTestCase()
{
    // Firmware 1234, then the serial number's bytes.
    m_peer.setServerId(QByteArray("\x01\xFF\x00\x00\x00\x00\x04\xD2\x0C\x05\x17\x22", 12));
    QVERIFY(m_peer.start());
    // The same table goes to the manager's configuration and to the device itself; only the
    // configuration's copy also carries "plgId".
    const QVariantMap element { { "channels", panelTable() } };
    auto configuration = QSharedPointer<QJsonObject>::create();
    QJsonObject section = QJsonObject::fromVariantMap(element);
    section.insert(QStringLiteral("plgId"), TessaroTest::c_tessaroPluginId.toString());
    configuration->insert(QStringLiteral("elements"), QJsonObject { { m_device.toString(), section } });
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_tessaro")),
                              StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) },
        configuration));
    QVERIFY(m_bench.addDeviceOnDriver(TessaroTest::c_tessaroPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } }, element));
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_device)));
    QVERIFY(backend());
    // The connection comes up asynchronously, and the tests rely on it from their first line.
    QTRY_VERIFY(backend()->isConnected());
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
}

// The requests are cleared last, so that those of work still pending from the previous test are
// not counted in the next one.
void TestTessaroPanelModbus::init()
{
    m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    m_peer.clearRequests();
}

// Sets the coil in the peer directly, so no write is recorded and the page can learn of the change
// only by reading it.
void TestTessaroPanelModbus::settle(bool on)
{
    m_peer.setCoil(c_outputCoil, on);
    QTRY_VERIFY(switchShown() == on && !backend()->hasPendingTreatments());
    m_peer.clearRequests();
}

// Compares the device's own answer to "getInfo" with the texts on the page. The firmware number
// 1234 is expected as "1.23.4"; the serial number only has to be non-empty and the same in both
// places.
void TestTessaroPanelModbus::theIdentityFillsThePage()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_tessaro"));
    const QVariantMap information = m_bench.ask(m_device, "getInfo", {}).value("deviceInformation").toMap();
    QCOMPARE(information.value("softwareVersion").toString(), QStringLiteral("1.23.4"));
    QVERIFY(!information.value("serialNumber").toString().isEmpty());
    QTRY_COMPARE(item("maintenance_panel_version")->property("text").toString(), QStringLiteral("1.23.4"));
    QCOMPARE(item("maintenance_panel_serial_number")->property("text").toString(),
        information.value("serialNumber").toString());
    // The address and web port of the answer are not the panel's.
    QCOMPARE(backend()->version(), QStringLiteral("1.23.4"));
}

void TestTessaroPanelModbus::theChannelsFormGroupsByType()
{
    // The model is reached through its meta-object alone, by the property "length" and the method
    // "item", so renaming either one breaks this test at run time and not at build time.
    QObject *model = backend()->property("channelsModel").value<QObject *>();
    QVERIFY(model);
    QCOMPARE(model->property("length").toInt(), c_rows.size());
    QList<qreal> heights;
    for (int row = 0; row < c_rows.size(); ++row) {
        QVariant channel;
        QVERIFY(QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, channel), Q_ARG(int, row)));
        QCOMPARE(channel.value<QObject *>()->property("id").toString(), c_rows.at(row));
        QQuickItem *shown = item(QStringLiteral("maintenance_panel_channel_%1").arg(row));
        QVERIFY(shown);
        heights << shown->height();
    }
    // Input, input, output, analog input: a gap above the third and the fourth row only.
    QCOMPARE(heights.at(1), heights.at(0));
    // A row's height includes the gap above it, so a taller row marks the start of a new group.
    QVERIFY(heights.at(2) > heights.at(1));
    QCOMPARE(heights.at(3), heights.at(2));
    // The switch item exists in an input's row too and is merely hidden there, so the test asks
    // for visibility, not existence.
    QVERIFY(!item("maintenance_panel_switch_0")->isVisible());
    QVERIFY(item(QStringLiteral("maintenance_panel_switch_%1").arg(c_outputRow))->isVisible());
}

void TestTessaroPanelModbus::theRowsFollowTheController()
{
    // The three signals lie in different Modbus tables, matching the "readRegisterType" of DI5,
    // DI3 and AI1.
    m_peer.setDiscreteInput(5, true);
    m_peer.setCoil(12, false);
    m_peer.setInputRegister(20, 815);
    QTRY_COMPARE(item("maintenance_panel_value_3")->property("text").toString(), QStringLiteral("815"));
    // Input 5 is on and coil 12 is off, so the two colours differ once both rows show what was
    // read.
    QTRY_VERIFY(item("maintenance_panel_led_0")->property("statusColor").value<QColor>()
        != item("maintenance_panel_led_1")->property("statusColor").value<QColor>());
    // The lit colour is taken from the page rather than written here, so a new colour scheme does
    // not break the test.
    const QColor lit = item("maintenance_panel_led_0")->property("statusColor").value<QColor>();
    m_peer.setCoil(12, true);
    QTRY_COMPARE(item("maintenance_panel_led_1")->property("statusColor").value<QColor>(), lit);
    // On and then off makes at least one real change, whatever state the coil had before.
    settle(true);
    settle(false);
}

void TestTessaroPanelModbus::aClickSwitchesTheOutputAndReadsItBack()
{
    settle(false);
    QVERIFY(clickOutput());
    // The whole list is compared, so a second write or one of another kind would fail here.
    QTRY_COMPARE(writes(), QList<Request> { c_switchOn });
    // Read back at once, so that the box shows the controller's own state.
    QTRY_VERIFY(readBack());
    QTRY_VERIFY(switchShown());
    QVERIFY(m_peer.coil(c_outputCoil));

    // Without this wait the next click could be held back, the case
    // aSecondClickWaitsForTheReadBack() covers.
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QVERIFY(clickOutput());
    // The requests were last cleared in settle(), so the list still begins with the first click's
    // write.
    QTRY_COMPARE(writes(), (QList<Request> { c_switchOn, c_switchOff }));
    QTRY_VERIFY(!switchShown());
}

// Clicks twice with no wait in between: the second click must be held, then act on the state read
// back after the first, which gives on and then off rather than the same write twice.
void TestTessaroPanelModbus::aSecondClickWaitsForTheReadBack()
{
    settle(false);
    QVERIFY(clickOutput());
    QVERIFY(clickOutput());
    QVERIFY(backend()->isClickHeld(c_outputRow));
    // The held click toggles from the state read back after the first one.
    QTRY_COMPARE(writes(), (QList<Request> { c_switchOn, c_switchOff }));
    // Decoded again with function 1 included, because writes() drops the reads whose place in the
    // sequence matters here.
    const QList<Request> all = Request::decoded(m_peer.requests(), { 1, 5 });
    const int on = all.indexOf(c_switchOn);
    const int off = all.indexOf(c_switchOff);
    // Takes the requests from the first write up to, but not including, the second. With on at 0,
    // the read at 1 and off at 2, mid(0, 2) holds the read. The comparison above has already shown
    // that both writes are present, so neither index is -1.
    QVERIFY(all.mid(on, off - on).contains(Request { 1, c_outputCoil, 1 }));
    QTRY_VERIFY(readBack());
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QVERIFY(!m_peer.coil(c_outputCoil));
    QVERIFY(!switchShown());
    QVERIFY(!backend()->isClickHeld(c_outputRow));
}

void TestTessaroPanelModbus::aRefusedWriteLeavesTheBoxAsRead()
{
    settle(false);
    // The fault concerns function 5, the single coil write; the reads with function 1 must go on
    // working for the last checks to mean anything. init() removes the fault before the next test.
    m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 5, -1, -1);
    QVERIFY(clickOutput());
    // The click itself never changes the box: it shows what was read.
    QVERIFY(!switchShown());
    // The peer records the request even though it refuses it. contains() also accepts a repeated
    // write.
    QTRY_VERIFY(writes().contains(c_switchOn));
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    // The page keeps polling: once it has read the output again, the box
    // still shows the controller's own state, which the refusal left off.
    QTRY_VERIFY(readBack());
    QVERIFY(!m_peer.coil(c_outputCoil));
    QVERIFY(!switchShown());
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestTessaroPanelModbus)
#include "tst_tessaro_panel_modbus.moc"
