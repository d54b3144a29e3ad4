/*
 * Drives the maintenance pages of two devices and checks what reaches the driver. Both devices are
 * added once; every test then opens a page of its own, which cleanup() closes, while init()
 * empties the scripted answers and records of the drivers. Tests that need a live panel go through
 * openPanel(), which returns once the back-end is connected. Commands finish through the event
 * loop, so a test can look at a treatment while it is pending, directly after the press, and has
 * to poll for its end.
 */
#include <device_panel/be_maintenance_device_panel.h>

#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtTest>

using DevicePanel::BeMaintenanceDevicePanel;
using StationTest::DeviceBench;
using StationTest::MaintenancePage;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_stanleyPlugin(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_genericPlugin(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));
const QString c_sendMid = QStringLiteral("sendMid");
constexpr int c_midDisableTool = 42;
constexpr int c_midEnableTool = 43;
constexpr int c_midParameterSetList = 10;
constexpr int c_midSelectParameterSet = 18;

// Builds one driver answer in the form the devices read: the MID of the answer and its fields. The
// empty default suits a plain acceptance, MID 5.
QVariantMap midAnswer(int responseId, const QVariantMap &parameters = QVariantMap())
{
    return { { QStringLiteral("response_id"), responseId }, { QStringLiteral("parameters"), parameters } };
}

} // namespace

/*
 * The maintenance pages of the STANLEY and the generic Open Protocol
 * devices as a technician uses them: served by the device instance through
 * the real plug-in manager, shown offscreen over the station's frame and
 * widgets, their back-end reaching the real device above the scripted test
 * driver. The MIDs the driver receives show what each press did.
 */
class TestOpDevicePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void thePageIsServedAndShown_data();
    void thePageIsServedAndShown();
    void applySendsTheTypedProgram_data();
    void applySendsTheTypedProgram();
    void aLockWaitingForItsAnswerDropsTheNextPresses();
    void aFailedCommandFreesItsIndex();
    void theEmptyStatusList();
    void eachPanelHoldsItsStatusListInItsOwnType_data();
    void eachPanelHoldsItsStatusListInItsOwnType();

private:
    bool openPanel(const QUuid &device);
    // Null when the page has no back-end or one that is no device panel, so it is tested before
    // the first use.
    BeMaintenanceDevicePanel *backend() const { return qobject_cast<BeMaintenanceDevicePanel *>(m_page.backend()); }
    QList<QVariantMap> sentMids(const QUuid &device) const;

    DeviceBench m_bench;
    const QUuid m_stanley = QUuid::createUuid();
    const QUuid m_generic = QUuid::createUuid();
    // Declared after the bench and so destroyed before it, as the page's back-end talks to a
    // device the bench holds.
    MaintenancePage m_page;
};

void TestOpDevicePanels::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_device_open_protocol")) }));
    QVERIFY(m_bench.addDevice(c_stanleyPlugin, m_stanley));
    QVERIFY(m_bench.addDevice(c_genericPlugin, m_generic));
}

void TestOpDevicePanels::init()
{
    // The drivers live as long as the bench. Answers left over would serve the next test, and old
    // records would satisfy its waits too early.
    for (ScriptedDriver *driver : m_bench.drivers()) {
        driver->clearAnswers();
        driver->clearRecords();
    }
}

void TestOpDevicePanels::cleanup()
{
    // Qt Test calls this after a failed test too, so a page left open by an early return does not
    // stay for the next one.
    m_page.close();
}

// Loads the device's page and waits for its connection. Failure is returned as false for the
// caller to wrap in QVERIFY, because a QVERIFY in here would leave only this helper and let the
// test run on.
bool TestOpDevicePanels::openPanel(const QUuid &device)
{
    const QByteArray text = MaintenancePage::fetch(m_bench.manager(), device);
    if (!m_page.load(text))
        return false;
    // The back-end is tested first, so the lambda never dereferences null.
    return backend() && QTest::qWaitFor([this] { return backend()->isConnected(); });
}

QList<QVariantMap> TestOpDevicePanels::sentMids(const QUuid &device) const
{
    QList<QVariantMap> mids;
    // driver() cannot be called on a const bench, hence the cast; the records are only read here.
    for (const ScriptedDriver::Record &record : const_cast<DeviceBench &>(m_bench).driver(device).records(c_sendMid))
        mids.append(record.parameters);
    return mids;
}

void TestOpDevicePanels::thePageIsServedAndShown_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QString>("objectName");
    // Qt Test turns a plain string literal into a QString, which is what the second column holds.
    // The column names have to match those used with QFETCH.
    QTest::newRow("STANLEY") << m_stanley << "maintenance_panel_device_stanley";
    QTest::newRow("generic") << m_generic << "maintenance_panel_device_open_protocol";
}

void TestOpDevicePanels::thePageIsServedAndShown()
{
    QFETCH(QUuid, device);
    QFETCH(QString, objectName);

    const QByteArray text = MaintenancePage::fetch(m_bench.manager(), device);
    QVERIFY(!text.isEmpty());
    // Placeholders left in the text would mean that the template was served without being filled
    // in for this device.
    QVERIFY(!text.contains("{OBJECT_NAME}"));
    QVERIFY(!text.contains("{OBJECT_ID}"));
    QVERIFY(text.contains(device.toString().toUtf8()));
    QVERIFY(text.contains("import \"../panels\""));
    QVERIFY(text.contains("import \"../widgets\""));

    QVERIFY(m_page.load(text));
    QCOMPARE(m_page.panel()->objectName(), objectName);
    QVERIFY(backend());
    QCOMPARE(backend()->objectId(), device.toString());
    // Loading the page does not wait for the device, so the connected state is polled.
    QTRY_VERIFY(m_page.panel()->property("connected").toBool());
    QCOMPARE(m_page.panel()->property("name").toString(), backend()->name());
    QVERIFY(!backend()->name().isEmpty());
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_commands_title"))->property("text").toString(),
        QStringLiteral("maintenance_panel_Controller_commands"));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_apply_button"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Apply"));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_lock_button"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Lock"));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_unlock_button"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Unlock"));
    // These controllers have no direction row.
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_direction_row"))->isVisible());
    // Checked last, to take in warnings raised while the page was loading and while its items were
    // read.
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
}

void TestOpDevicePanels::applySendsTheTypedProgram_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("selected");
    // The selection carries three digits: 007 goes out unchanged and 12 is padded to 012. The
    // second column needs an explicit QByteArray, as a bare literal would be stored as a QString.
    QTest::newRow("007") << "007" << QByteArray("007");
    QTest::newRow("12") << "12" << QByteArray("012");
}

void TestOpDevicePanels::applySendsTheTypedProgram()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, selected);

    ScriptedDriver &driver = m_bench.driver(m_generic);
    // Field 1 is the number of sets, 02, and the next fields are the sets 7 and 12. Since the list
    // says "7", a typed "007" can only match it as a number, not as text.
    driver.setAnswer(c_sendMid, c_midParameterSetList,
        ScriptedDriver::replies({ midAnswer(11, { { "1", QByteArray("02") }, { "2", QByteArray("7") },
            { "3", QByteArray("12") } }) }));
    driver.setAnswer(c_sendMid, c_midSelectParameterSet, ScriptedDriver::replies({ midAnswer(5) }));
    QVERIFY(openPanel(m_generic));

    QVERIFY(m_page.type(QStringLiteral("maintenance_panel_program_field"), typed));
    // The field keeps the leading zeros; changing the text to a number is left to what follows the
    // press.
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_program_field"))->property("text").toString(), typed);
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_apply_button")));
    // One press gives two MIDs in a fixed order: the list is asked for first, then the set is
    // selected.
    QVERIFY(driver.waitForRecords(c_sendMid, 2));
    const QList<QVariantMap> mids = sentMids(m_generic);
    QCOMPARE(mids.at(0).value("mid_id"), QVariant(c_midParameterSetList));
    QCOMPARE(mids.at(1).value("mid_id"), QVariant(c_midSelectParameterSet));
    // The program number travels under the key "0" of "mid_param".
    QCOMPARE(mids.at(1).value("mid_param").toMap().value("0").toByteArray(), selected);
}

void TestOpDevicePanels::aLockWaitingForItsAnswerDropsTheNextPresses()
{
    ScriptedDriver &driver = m_bench.driver(m_stanley);
    // No MID is named, so the same acceptance serves the Lock and the later Unlock.
    driver.setAnswer(c_sendMid, ScriptedDriver::replies({ midAnswer(5) }));
    QVERIFY(openPanel(m_stanley));
    StationTest::LogCapture log;

    // Nothing is answered before control returns to the event loop: the
    // second Lock and the Unlock come while the first Lock waits.
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_lock_button")));
    // Lock and Unlock share the treatment index 100. While it is pending, further calls are
    // dropped, not queued: three requests here lead to one MID 42.
    QVERIFY(backend()->isTreatmentPending(100));
    backend()->setLock(true);
    backend()->setLock(false);
    // Texts that are no whole number of 0 or more send nothing.
    for (const QString &text : { QStringLiteral("-1"), QStringLiteral("12a"), QString() })
        backend()->setProgram(text);
    // Index 200 belongs to setProgram(). It is checked before the event loop runs again, because a
    // treatment that had started and already ended would look the same as none.
    QVERIFY(!backend()->isTreatmentPending(200));
    QVERIFY(driver.waitForRecords(c_sendMid, 1));
    // The Unlock press below would be dropped as well if the first Lock were still pending.
    // Waiting also gives a wrongly sent MID time to show up in the count.
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QCOMPARE(sentMids(m_stanley).size(), 1);
    QCOMPARE(sentMids(m_stanley).at(0).value("mid_id"), QVariant(c_midDisableTool));

    // Answered: the next press goes out.
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_unlock_button")));
    QVERIFY(driver.waitForRecords(c_sendMid, 2));
    QCOMPARE(sentMids(m_stanley).at(1).value("mid_id"), QVariant(c_midEnableTool));
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    // The back-end starts its own messages with this prefix, so dropped presses and unusable texts
    // must pass without one.
    QVERIFY(!log.contains(QStringLiteral("BeMaintenanceDeviceStanley::")));
}

void TestOpDevicePanels::aFailedCommandFreesItsIndex()
{
    QVERIFY(openPanel(m_stanley));
    // The device has no "setDirection": the instruction ends in an error.
    backend()->setDirection(true);
    // Direction commands use index 300. It is pending at once, even for a command the device
    // lacks, because the error comes back through the event loop.
    QVERIFY(backend()->isTreatmentPending(300));
    QTRY_VERIFY(!backend()->isTreatmentPending(300));
    // The failed treatment was released, so the same command goes out again.
    backend()->setDirection(true);
    QVERIFY(backend()->isTreatmentPending(300));
    // The second failure has to free the index just like the first.
    QTRY_VERIFY(!backend()->isTreatmentPending(300));
}

void TestOpDevicePanels::theEmptyStatusList()
{
    QVERIFY(openPanel(m_generic));
    StationTest::LogCapture log;
    // Both indexes lie outside an empty list: -1 is below any range and 0 is already past its end.
    // The answer is null in both cases, not a crash.
    QVERIFY(!backend()->getChannelAt(-1));
    QVERIFY(!backend()->getChannelAt(0));
    // A click on a row that does not exist is only logged, with the index.
    backend()->clickedOnChannel(0);
    QVERIFY(log.contains(QStringLiteral("BeMaintenanceDeviceOpenProtocol::clickedOnChannel: channel is null at index 0")));
    // Every 200 ms refresh of the connected page sends nothing.
    QSignalSpy refreshes(m_page.panel(), SIGNAL(updateData()));
    // The string form of the signal is needed because updateData() belongs to the page's panel and
    // is no member of QQuickItem. The wait lets one refresh pass before the checks.
    QVERIFY(refreshes.wait());
    QVERIFY(!backend()->hasPendingTreatments());
    // init() emptied the records before the page was opened, so this covers the opening, the click
    // and the refresh together.
    QVERIFY(m_bench.driver(m_generic).records(c_sendMid).isEmpty());
    QCOMPARE(backend()->statusChannelsModel()->length(), 0);
    QCOMPARE(backend()->connectionPath(), QString());
    QCOMPARE(backend()->version(), QString());
}

void TestOpDevicePanels::eachPanelHoldsItsStatusListInItsOwnType_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QString>("listType");
    QTest::newRow("STANLEY") << m_stanley << "StanleyDevice::OLM_DStanleyChannel";
    QTest::newRow("generic") << m_generic << "OpenProtocolDevice::OLM_DOpenProtocolChannel";
}

void TestOpDevicePanels::eachPanelHoldsItsStatusListInItsOwnType()
{
    QFETCH(QUuid, device);
    QFETCH(QString, listType);

    QVERIFY(openPanel(device));
    const QMetaObject *meta = backend()->metaObject();
    // The lookup finds the most derived declaration of the property, so a back-end that declares
    // it again with its own list type is seen with that type.
    const QMetaProperty property = meta->property(meta->indexOfProperty("statusChannelsModel"));
    QCOMPARE(QString::fromLatin1(property.typeName()), listType + QLatin1Char('*'));
    // The page reads the list as its back-end declares it, the shared list model below.
    const QQmlProperty fromPage(backend(), QStringLiteral("statusChannelsModel"), qmlEngine(backend()));
    // The cast gives null if the page's value is no QObject, which the next check catches.
    auto *list = qvariant_cast<QObject *>(fromPage.read());
    QVERIFY(list);
    QCOMPARE(QString::fromLatin1(list->metaObject()->className()), listType);
    // The page and the C++ side must hold the same list object, not two lists of the same type.
    QCOMPARE(list, backend()->statusChannelsModel());
    QVERIFY(list->inherits("DevicePanel::OLM_DDevicePanelChannel"));
}

// Pages are Qt Quick items and need a GUI application, so the guiless variant would not do.
QTEST_MAIN(TestOpDevicePanels)
#include "tst_op_device_panels.moc"
