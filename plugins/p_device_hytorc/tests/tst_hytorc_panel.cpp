/*
 * Drives the HYTORC maintenance page as a user would: items are pressed by object name, and the
 * effect is read from the page, its back-end, the plugin instance and the frames the emulated tool
 * received. One bench and one device id serve the whole run, while init() loads a new page for
 * each test and cleanup() closes it. Commands finish asynchronously, so the tests wait for a
 * property, a signal or the end of the pending treatment before they count frames. The last two
 * tests need no page and work on DHytorcChannel alone.
 */
#include <device_panel/be_maintenance_device_panel.h>
#include "be_maintenance_plugin.h"
#include "hytorc_serial_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/hytorc_peer/hytorc_tool_emulator.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>

#include <QQuickItem>
#include <QtTest>

using HytorcDevice::BeMaintenanceDeviceHytorc;
using HytorcDevice::DHytorcChannel;
using HytorcDeviceTest::HytorcSerialBench;
using StationTest::HytorcToolEmulator;
using StationTest::MaintenancePage;

/*
 * The HYTORC device's maintenance page on the real serial driver, the tool
 * emulated on a pseudo-terminal pair: what each press makes the device say
 * to the tool, and the tool's identification as the page shows it.
 */
class TestHytorcPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void thePageIsServedAndShown();
    void lockAndUnlockReachTheTool();
    void applySelectsTheTypedProgram();
    void theToolInformationIsShownAsATable();
    void aFailedToolInformationFreesTheButton();
    void theEmptyStatusListSendsNothing();
    void channelValues_data();
    void channelValues();
    void aChannelTakesItsTypeAndSubValues();

private:
    //! The page's back-end, seen through the shared base (its own class is the plug-in file's).
    DevicePanel::BeMaintenanceDevicePanel *backend() const
    {
        return qobject_cast<DevicePanel::BeMaintenanceDevicePanel *>(m_page.backend());
    }
    // Read by property name, so no cast to the plug-in's own class is needed. The back-end pointer
    // is used unchecked: call this only while a page is loaded.
    QString toolInfo() const { return m_page.backend()->property("toolInfo").toString(); }
    // Reads the state kept by the device instance in the station, not what the page shows. Without
    // an instance the result is invalid, so a comparison with a real value fails instead of
    // crashing.
    QVariant property(const QString &name)
    {
        DAbstractPlugin *instance = m_bench.station().manager().instanceOf(m_device);
        return instance ? instance->getProperty(name) : QVariant();
    }

    // Declared before m_page, so it is destroyed after it.
    HytorcSerialBench m_bench;
    QUuid m_device = QUuid::createUuid();
    MaintenancePage m_page;
};

void TestHytorcPanel::initTestCase()
{
    // When this fails, Qt Test skips the test functions, since none of them can work without the
    // bench.
    QVERIFY(m_bench.start(m_device));
    m_bench.tool().setReply("SET FLAGS OPEN_PROTOCOL", { HytorcToolEmulator::replyPayload({}, {}) });
}

void TestHytorcPanel::init()
{
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.station().manager(), m_device)));
    QVERIFY(backend());
    QTRY_VERIFY(backend()->isConnected());
    // Cleared last, after the connection is up, so that frames recorded while the page loads do
    // not enter a test's counts.
    m_bench.tool().clear();
}

// Qt Test calls this after a failed test too, so a page left open by an early return is still
// closed.
void TestHytorcPanel::cleanup()
{
    m_page.close();
}

void TestHytorcPanel::thePageIsServedAndShown()
{
    const QByteArray text = MaintenancePage::fetch(m_bench.station().manager(), m_device);
    QVERIFY(text.contains(m_device.toString().toUtf8()));
    // A remaining "{OBJECT_" would be a placeholder that was not filled in for this device.
    QVERIFY(!text.contains("{OBJECT_"));
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_device_hytorc"));
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_tool_info_button"))->property("title").toString(),
        QStringLiteral("Get Tool Info"));
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_tool_info_table"))->isVisible());
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_direction_row"))->isVisible());
}

void TestHytorcPanel::lockAndUnlockReachTheTool()
{
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_lock_button")));
    // A second press while the first waits is refused.
    QVERIFY(backend()->isTreatmentPending(100));
    // Sent straight to the back-end while the lock still waits. If it were accepted, a second
    // command frame would break the count of 1 below.
    backend()->setLock(false);
    QTRY_COMPARE(property(QStringLiteral("lock")), QVariant(true));
    // The property can change before the treatment ends. The unlock press must wait for this, or
    // it would be refused like the second press above.
    QTRY_VERIFY(!backend()->isTreatmentPending(100));
    QCOMPARE(m_bench.tool().commandFrames().size(), 1);
    QVERIFY(m_bench.tool().commandFrames().first().payload.contains("OPEN_PROTOCOL_LOCK"));

    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_unlock_button")));
    QTRY_COMPARE(property(QStringLiteral("lock")), QVariant(false));
    QTRY_VERIFY(!backend()->isTreatmentPending(100));
    // The frames were not cleared in between, so this is the running total and last() is the
    // unlock's frame.
    QCOMPARE(m_bench.tool().commandFrames().size(), 2);
    QVERIFY(!m_bench.tool().commandFrames().last().payload.contains("OPEN_PROTOCOL_LOCK"));
}

void TestHytorcPanel::applySelectsTheTypedProgram()
{
    // The listing is made with the page closed and the page is then loaded again, so it opens on
    // an instance that already holds the two profiles.
    m_page.close();
    QCOMPARE(m_bench.listPrograms(m_device, { "P1,TQ,NM,100", "B,TQ,FTLB,55.5,30,5,LH" }).value("cmd_success"),
        QVariant(true));
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.station().manager(), m_device)));
    QTRY_VERIFY(backend()->isConnected());
    // Drops the frames of the listing, so that only the selection is counted below.
    m_bench.tool().clear();

    // Texts that are no whole number of 0 or more, an empty field included, send nothing.
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_apply_button")));
    backend()->setProgram(QStringLiteral("-3"));
    QVERIFY(!backend()->isTreatmentPending(200));

    // The number is the position in the listing, counted from 1: 2 selects
    // "B,TQ,FTLB,55.5,30,5,LH", and the whole profile goes to the tool.
    QVERIFY(m_page.type(QStringLiteral("maintenance_panel_program_field"), QStringLiteral("2")));
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_apply_button")));
    QTRY_COMPARE(property(QStringLiteral("currentProgId")), QVariant(2));
    // One frame in all also proves that the empty field and "-3" sent nothing.
    QCOMPARE(m_bench.tool().commandFrames().size(), 1);
    QCOMPARE(m_bench.tool().commandFrames().first().payload, QByteArray("SET JOBS PROFILE\r\nB,TQ,FTLB,55.5,30,5,LH\r\n"));
}

void TestHytorcPanel::theToolInformationIsShownAsATable()
{
    m_bench.tool().setReply("GET ADMIN TOOL_INFO", { HytorcToolEmulator::replyPayload({}, { "HX", "S: 1" }) });
    // The spy must exist before the press. SIGNAL() finds the signal on the object's real class at
    // run time, as backend() only gives the shared base.
    QSignalSpy changed(backend(), SIGNAL(toolInfoChanged()));
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_tool_info_button")));
    // The busy state is checked before changed.wait() lets the reply in; afterwards the button is
    // free again.
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_tool_info_button"))->isEnabled());
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_tool_info_busy"))->isVisible());
    QVERIFY(changed.wait());
    // The two answer lines get their names by position, one "name: value" per text line. The page
    // has to split at the first ": " only: "serial: S: 1" gives "serial" and "S: 1".
    QCOMPARE(toolInfo(), QStringLiteral("model: HX\nserial: S: 1"));
    QTRY_VERIFY(m_page.item(QStringLiteral("maintenance_panel_tool_info_table"))->isVisible());
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_tool_info_property_0"))->property("text").toString(),
        QStringLiteral("model"));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_tool_info_value_0"))->property("text").toString(),
        QStringLiteral("HX"));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_tool_info_property_1"))->property("text").toString(),
        QStringLiteral("serial"));
    // A value holding ": " is shown whole.
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_tool_info_value_1"))->property("text").toString(),
        QStringLiteral("S: 1"));
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_tool_info_button"))->isEnabled());
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_tool_info_busy"))->isVisible());
}

void TestHytorcPanel::aFailedToolInformationFreesTheButton()
{
    m_bench.tool().setReply("GET ADMIN TOOL_INFO", { "RESPONSE\r\nFAILED\r\n" });
    QSignalSpy failed(backend(), SIGNAL(toolInfoFailed()));
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_tool_info_button")));
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_tool_info_button"))->isEnabled());
    QVERIFY(failed.wait());
    QCOMPARE(toolInfo(), QString());
    QTRY_VERIFY(m_page.item(QStringLiteral("maintenance_panel_tool_info_button"))->isEnabled());
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_tool_info_busy"))->isVisible());

    // A reply without success ends the same way.
    BeMaintenanceDeviceHytorc unplaced;
    QSignalSpy unplacedFailed(&unplaced, &BeMaintenanceDeviceHytorc::toolInfoFailed);
    // The reply carries information but no success, so the text must stay empty. The return value
    // is still true: the failure is told by the signal, not by the result.
    QVERIFY(unplaced.cbToolInfoReply(5, { { "deviceInformation", QVariantMap { { "model", "X" } } } }));
    QCOMPARE(unplacedFailed.count(), 1);
    QCOMPARE(unplaced.toolInfo(), QString());
    // So does a request that cannot be sent (no element to send it to).
    unplaced.refreshToolInfo();
    // The count includes the failure above. Nothing runs the event loop in between, so the signal
    // has to come from within refreshToolInfo().
    QCOMPARE(unplacedFailed.count(), 2);
}

void TestHytorcPanel::theEmptyStatusListSendsNothing()
{
    StationTest::LogCapture log;
    QSignalSpy refreshes(m_page.panel(), SIGNAL(updateData()));
    // Waits for a refresh the page starts by itself; the direct call below then repeats the case
    // without the page.
    QVERIFY(refreshes.wait());
    backend()->updateChannelsValue();
    QVERIFY(!backend()->hasPendingTreatments());
    // And nothing while a treatment waits.
    backend()->setLock(true);
    backend()->updateChannelsValue();
    QVERIFY(backend()->isTreatmentPending(100));
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    // The lock is the one command sent: neither the refreshes nor the update during the wait added
    // a frame.
    QCOMPARE(m_bench.tool().commandFrames().size(), 1);
    backend()->clickedOnChannel(0);
    QVERIFY(log.contains(QStringLiteral("BeMaintenanceDeviceHytorc::clickedOnChannel: channel is null at index 0")));
    QVERIFY(!backend()->getChannelAt(-1));
}

void TestHytorcPanel::channelValues_data()
{
    // "stored" is the value expected afterwards, where an invalid one means that the channel must
    // end up without a value. "accepted" is what setValue() must return.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("accepted");
    // A list of one is unwrapped first. On "direction", 1 and 0 become words and other numbers an
    // empty text, while "motorRun" keeps its number as it is.
    QTest::newRow("[1] on direction") << "direction" << QVariant(QVariantList { 1 }) << QVariant("Loosening") << true;
    QTest::newRow("[0] on direction") << "direction" << QVariant(QVariantList { 0 }) << QVariant("Fastening") << true;
    QTest::newRow("[7] on direction") << "direction" << QVariant(QVariantList { 7 }) << QVariant(QString()) << true;
    QTest::newRow("[-1] on direction") << "direction" << QVariant(QVariantList { -1 }) << QVariant(QString()) << true;
    QTest::newRow("[3] on motorRun") << "motorRun" << QVariant(QVariantList { 3 }) << QVariant(3) << true;
    QTest::newRow("true") << "direction" << QVariant(true) << QVariant("Loosening") << true;
    QTest::newRow("false") << "direction" << QVariant(false) << QVariant("Fastening") << true;
    // A list of two is accepted but leaves no value, unlike the map below, which is refused and
    // leaves the old value in place.
    QTest::newRow("[1, 2]") << "direction" << QVariant(QVariantList { 1, 2 }) << QVariant() << true;
    QTest::newRow("a map") << "motorRun" << QVariant(QVariantMap { { "a", 1 } }) << QVariant("unchanged") << false;
}

void TestHytorcPanel::channelValues()
{
    QFETCH(QString, id);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(bool, accepted);
    const QSharedPointer<DHytorcChannel> channel = DHytorcChannel::create({ { "id", id } });
    // A value that differs from any result, so that "unchanged" shows.
    QVERIFY(channel->setValue(QVariantList { QStringLiteral("unchanged") }));
    QCOMPARE(channel->setValue(value), accepted);
    if (stored.isValid())
        QCOMPARE(channel->value(), stored);
    else
        QVERIFY(!channel->value().isValid());
}

void TestHytorcPanel::aChannelTakesItsTypeAndSubValues()
{
    // Without an "id" no channel is made.
    QVERIFY(!DHytorcChannel::create({}));
    const QSharedPointer<DHytorcChannel> channel = DHytorcChannel::create(
        { { "id", "motorRun" }, { "name", "Motor" }, { "value", QVariantList { QVariantMap { { "id", "type" }, { "value", "x" } } } } });
    // Compared as a number, so renumbering the enum fails here even if its names stay.
    QCOMPARE(int(channel->type()), 2);
    QCOMPARE(channel->name(), QStringLiteral("Motor"));
    // The list of id and value pairs becomes one map keyed by id. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    QCOMPARE(channel->subValues(), (QVariantMap { { "type", "x" } }));
    QCOMPARE(DHytorcChannel::c_channelTypesMap,
        (QMap<QString, DHytorcChannel::EnChannelType> { { "direction", DHytorcChannel::CeCtString },
            { "motorRun", DHytorcChannel::CeCtBool }, { "currentPreset", DHytorcChannel::CeCtString } }));
    // With the id alone the type stays unknown, although the map above has an entry for
    // "motorRun".
    QCOMPARE(DHytorcChannel::create({ { "id", "motorRun" } })->type(), DHytorcChannel::CeCtUnknown);
}

QTEST_MAIN(TestHytorcPanel)
#include "tst_hytorc_panel.moc"
