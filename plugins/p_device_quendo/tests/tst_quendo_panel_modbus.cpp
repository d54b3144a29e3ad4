/*
 * Drives the maintenance page against a simulated controller over a local Modbus TCP connection,
 * so that values and presses pass through the real driver in both directions. initTestCase()
 * starts the controller, then the bench with both plug-ins, then the device and the page; each
 * step needs the one before it. The cases share that one page and connection: they set registers
 * on the controller and wait for the rows, or click buttons and wait for the controller's write
 * list. Nothing is reset between cases, so a case that counts writes clears the list first.
 */
#include <device_panel/be_maintenance_device_panel.h>

#include <device_bench.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/plugin_files.h>
#include <test_support/station_texts.h>
#include <controller_simulation/quendo_controller.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

using DevicePanel::BeMaintenanceDevicePanel;
using StationTest::DeviceBench;
using StationTest::MaintenancePage;
using ControllerSimulation::QuendoController;

namespace {

const QUuid c_quendoPlugin(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_modbusDriverPlugin(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));

// Takes any QVariant, so register numbers and other values from the controller's configuration
// keep their own type.
QVariantMap subEntry(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("value"), value } };
}

/*!
 * The controller's configuration in the station's list form, each channel's
 * fields as its sub-entries, and the panel's rows: motor run and direction
 * marked "information".
 */
QVariantMap panelConfiguration()
{
    // The simulation supplies its own register map, so the device is configured with the addresses
    // the controller really serves.
    const QVariantMap controller = QuendoController::deviceConfiguration();
    QVariantList channels;
    const QVariantMap registers = controller.value(QStringLiteral("channels")).toMap();
    // Turns nested maps into lists of id and value: { "a": { "f": 1 } } becomes one channel with
    // id "a" whose value is the list holding id "f", value 1. A QMap is walked in key order, so
    // these channels are sorted by id.
    for (auto it = registers.cbegin(); it != registers.cend(); ++it) {
        QVariantList fields;
        const QVariantMap map = it.value().toMap();
        for (auto field = map.cbegin(); field != map.cend(); ++field)
            fields << subEntry(field.key(), field.value());
        channels << QVariantMap { { QStringLiteral("id"), it.key() }, { QStringLiteral("value"), fields } };
    }
    // The display entries come after the registers, with motorRun first, which makes it status row
    // 0 and direction row 1. The type's word "x" only has to be present.
    for (const QString &id : { QStringLiteral("motorRun"), QStringLiteral("direction") }) {
        channels << QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("name"), id },
            { QStringLiteral("value"),
                QVariantList { subEntry(QStringLiteral("type"), QStringLiteral("x")),
                    subEntry(QStringLiteral("display"), QStringLiteral("information")) } } };
    }
    // The controller's parameters are passed on unchanged beside the rebuilt channel list.
    return { { QStringLiteral("reference"), QStringLiteral("QUENDO QX 12") }, { QStringLiteral("channels"), channels },
        { QStringLiteral("parameters"), controller.value(QStringLiteral("parameters")) } };
}

} // namespace

/*
 * The Quendo controller's maintenance page end to end: the device on the
 * real Modbus driver against the Quendo controller peer on 127.0.0.1. The
 * controller's identification fills the page, its motor-run and direction
 * registers feed the status rows, and its write record shows the presses.
 */
class TestQuendoPanelModbus : public QObject
{
    Q_OBJECT

private slots:
    // Loads the page once for all cases. If a check in it fails, Qt Test skips the cases, which
    // all need the open page.
    void initTestCase();
    void theIdentificationFillsThePage();
    void theStatusRowsFollowTheController();
    void thePressesReachTheController();

private:
    BeMaintenanceDevicePanel *backend() const { return qobject_cast<BeMaintenanceDevicePanel *>(m_page.backend()); }

    // Declared first and so destroyed last: the page and the bench, which talk to this controller,
    // go before it.
    QuendoController m_controller;
    DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    MaintenancePage m_page;
};

void TestQuendoPanelModbus::initTestCase()
{
    // The page reads in the station's texts, as the program installs them.
    QVERIFY(StationTest::installStationTexts());
    // Must come before addDeviceOnDriver() below, which needs the port of the running controller.
    QVERIFY(m_controller.start());
    const QVariantMap element = panelConfiguration();
    // The element's record takes its channels from the station's configuration.
    auto configuration = QSharedPointer<QJsonObject>::create();
    QJsonObject section = QJsonObject::fromVariantMap(element);
    section.insert(QStringLiteral("plgId"), c_quendoPlugin.toString());
    configuration->insert(QStringLiteral("elements"), QJsonObject { { m_device.toString(), section } });
    // Both plug-ins are loaded, since the device is created from one and its connection from the
    // other.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")),
                              StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) },
        configuration));
    QVERIFY(m_bench.addDeviceOnDriver(c_quendoPlugin, m_device, c_modbusDriverPlugin,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_controller.port() } },
        element));
    // Only the loading is checked here; the connection is made in the background and awaited two
    // lines further down.
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_device)));
    QVERIFY(backend());
    QTRY_VERIFY(backend()->isConnected());
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
}

void TestQuendoPanelModbus::theIdentificationFillsThePage()
{
    // The controller's 13-byte block gives the five identification items.
    QTRY_COMPARE(m_page.backend()->property("deviceInfo").toList().size(), 5);
    QStringList ids;
    for (const QVariant &item : m_page.backend()->property("deviceInfo").toList())
        ids << item.toMap().value(QStringLiteral("id")).toString();
    QCOMPARE(ids, (QStringList { "controllerModel", "screwdriverModel", "version", "screwdriverSN", "softwareVersion" }));
    // Items are created in their own time after the property changes, so the last one, index 4, is
    // awaited. Index 2, read next, is the "version" entry of the list above.
    QTRY_VERIFY(m_page.item(QStringLiteral("maintenance_panel_device_info_4")));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_device_info_2"))->property("infoValue").toString(),
        QStringLiteral("4.01.2"));
}

void TestQuendoPanelModbus::theStatusRowsFollowTheController()
{
    // The register channels carry no display mark of their own here, so just the two added rows
    // are listed.
    QCOMPARE(backend()->statusChannelsModel()->length(), 2);
    QQuickItem *motor = m_page.item(QStringLiteral("maintenance_panel_status_0"));
    QQuickItem *direction = m_page.item(QStringLiteral("maintenance_panel_status_1"));
    QVERIFY(motor && direction);
    // Both registers go to 1 and later back to 0. Seeing the rows change both ways shows that they
    // follow the controller and don't just hold their first value.
    m_controller.peer().setHoldingRegister(QuendoController::c_motorRunRegister, 1);
    m_controller.peer().setHoldingRegister(QuendoController::c_directionRegister, 1);
    QTRY_VERIFY(motor->property("lit").toBool());
    QTRY_COMPARE(direction->property("shownText").toString(), QStringLiteral("Loosening"));
    // Direction code 0 is a real value with its own text, "Fastening", and not an empty state.
    m_controller.peer().setHoldingRegister(QuendoController::c_motorRunRegister, 0);
    m_controller.peer().setHoldingRegister(QuendoController::c_directionRegister, 0);
    QTRY_VERIFY(!motor->property("lit").toBool());
    QTRY_COMPARE(direction->property("shownText").toString(), QStringLiteral("Fastening"));
}

void TestQuendoPanelModbus::thePressesReachTheController()
{
    // Writes left from before would otherwise stand ahead of the expected ones and fail the first
    // compare.
    m_controller.clearWrites();
    // The buttons form two pairs, each pair on one register, so the value alone tells them apart:
    // lock 1 and unlock 0, loosening 1 and fastening 0.
    const struct {
        const char *button;
        int address;
        quint16 value;
    } presses[] = {
        { "maintenance_panel_lock_button", QuendoController::c_lockRegister, 1 },
        { "maintenance_panel_unlock_button", QuendoController::c_lockRegister, 0 },
        { "maintenance_panel_fastening_button", QuendoController::c_directionChangeRegister, 0 },
        { "maintenance_panel_loosening_button", QuendoController::c_directionChangeRegister, 1 },
    };
    // Grows by one write per press and is compared as a whole. After the second press it holds
    // lock 1, then lock 0, so an extra, missing or reordered write fails the case.
    QList<QuendoController::Write> expected;
    for (const auto &press : presses) {
        // A press while the same command still waits is dropped: the next one goes once it was answered.
        QTRY_VERIFY(!backend()->isTreatmentPending(100) && !backend()->isTreatmentPending(300));
        QVERIFY(m_page.click(QString::fromLatin1(press.button)));
        expected << QuendoController::Write { press.address, press.value };
        // The controller may record a write before the page has received the reply, so the wait at
        // the top of the loop is still needed after this one.
        QTRY_COMPARE(m_controller.writes(), expected);
    }
}

QTEST_MAIN(TestQuendoPanelModbus)
#include "tst_quendo_panel_modbus.moc"
