/*
 * Runs the maintenance page of a Quendo device over a scripted driver and compares what the QML
 * items show with what the driver was asked. One bench with two devices is started for the whole
 * run; init() then gives each case default answers and empty records. A case sets the answers it
 * needs, loads the page, usually through openPanel(), and lets the page's own read cycle bring the
 * values in. Since the page updates from the event loop, results are awaited with the QTRY macros,
 * while plain compares are kept for states that must already hold. Cases share the bench and its
 * driver, but each loads its own page and cleanup() closes it.
 */
#include <device_panel/be_maintenance_device_panel.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/plugin_files.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

using DevicePanel::BeMaintenanceDevicePanel;
using DevicePanel::DDevicePanelChannel;
using StationTest::DeviceBench;
using StationTest::MaintenancePage;
using StationTest::ScriptedDriver;

namespace {

// Goes into each configuration section as "plgId" and into each addDevice() call; the two have to
// name the same plug-in.
const QUuid c_quendoPlugin(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QString c_read = QStringLiteral("read");
const QString c_write = QStringLiteral("write");
//! A first-generation controller's identification block.
const QByteArray c_identification = QByteArray::fromHex("00000001000305DCE707050C");

// Takes text values, so definition() builds its "register" entry by hand to keep the address an
// integer.
QVariantMap subEntry(const QString &id, const QString &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("value"), value } };
}

//! A channel definition: its register, read or written, then \a entries, all as sub-entries.
QVariantMap definition(const QString &id, int address, bool written, const QVariantList &entries)
{
    // For example, definition("motorRun", 44, false, { typed, shown }) gives the sub-entries
    // register 44, readRegisterType "holdingRegisters", then type and display, in that order.
    QVariantList fields { QVariantMap { { QStringLiteral("id"), QStringLiteral("register") },
                              { QStringLiteral("value"), address } },
        subEntry(written ? QStringLiteral("writeRegisterType") : QStringLiteral("readRegisterType"),
            written ? QStringLiteral("singleRegister") : QStringLiteral("holdingRegisters")) };
    // Both sides are QVariantList, so this appends the entries one by one instead of nesting the
    // whole list as a single element.
    fields << entries;
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), QString(id + QStringLiteral(" name")) },
        { QStringLiteral("value"), fields } };
}

// Builds a single reply holding the whole list: values({ 1, 0 }) is one read that returns two
// values, not two reads that return one each.
QVariantMap values(const QVariantList &list)
{
    return ScriptedDriver::replies({ { { QStringLiteral("values"), list } } });
}

} // namespace

/*
 * The Quendo controller's maintenance page as a technician uses it: served
 * by the device instance through the real plug-in manager and shown
 * offscreen over the station's own QML, its back-end reaching the real
 * Quendo device above the scripted test driver, which answers the
 * identification and the register reads.
 */
class TestQuendoPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first case, and init() and cleanup() around each case.
    // The cases run in the order they are declared here.
    void initTestCase();
    void init();
    void cleanup();
    void thePageListsTheInformationChannels();
    void aControllerWithoutMarkedRowsSaysSo();
    void theIdentificationIsAskedOnceWithTheReference();
    void readsShowInTheRows();
    void theDirectionReadsInTheStationsLanguage();
    void nothingIsReadWhileACommandWaits();
    void theCommandRowsReachTheController();
    void aClickOnABusyRowWaitsForItsRead();

private:
    // Null when the page has no back-end or one of another class, which is why the page loads test
    // it before a case uses the pointer.
    BeMaintenanceDevicePanel *backend() const { return qobject_cast<BeMaintenanceDevicePanel *>(m_page.backend()); }
    bool openPanel();
    ScriptedDriver &driver() { return m_bench.driver(m_device); }

    DeviceBench m_bench;
    // Random for each run but fixed within it: the configuration key, addDevice() and the page
    // fetch must all use the same identifier.
    const QUuid m_device = QUuid::createUuid();
    //! A controller whose configuration holds its registers only, none marked for the page.
    const QUuid m_unmarked = QUuid::createUuid();
    // Declared after the bench, so it is destroyed before it, while the manager and devices the
    // page was fetched from still exist.
    MaintenancePage m_page;
};

// The same element map is used twice, as a section of the configuration given to start() and as
// the argument of addDevice(), so a change to a channel here reaches both.
void TestQuendoPanel::initTestCase()
{
    // The element's channels come from the station's configuration, as the
    // station's records do.
    auto configuration = QSharedPointer<QJsonObject>::create();
    // The word "x" is no type name. The entry only has to be present; the channel's id then
    // decides, so motorRun becomes a bool while direction and currentPreset become strings.
    const QVariantMap typed = subEntry("type", "x");
    const QVariantMap shown = subEntry("display", "information");
    // The first four carry "display" and make rows 0 to 3; the last three must stay out of the
    // list. currentPreset has its two marks in the other order, to show that their order doesn't
    // matter, and alarmReset has no "type", which gives a row without a value. The command case
    // checks the addresses 40, 41 and 20.
    const QVariantList channels {
        definition("motorRun", 44, false, { typed, shown }),
        definition("direction", 45, false, { typed, shown }),
        definition("currentPreset", 46, false, { shown, typed }),
        definition("alarmReset", 47, true, { shown }),
        definition("lockChange", 40, true, { typed }),
        definition("directionChange", 41, true, {}),
        definition("presetChange", 20, true, {}),
    };
    const QVariantMap element { { "reference", "QUENDO QX 12" }, { "channels", channels } };
    const QVariantMap unmarked { { "reference", "QUENDO QX 12" },
        { "channels", QVariantList { definition("motorRun", 44, false, { typed }) } } };
    // A configuration section names its plug-in, or the instance refuses it.
    QJsonObject elements;
    // Sections are keyed by the device's identifier in its text form, the key under which each
    // device's channels are kept.
    for (const auto &entry : { qMakePair(m_device, element), qMakePair(m_unmarked, unmarked) }) {
        QJsonObject section = QJsonObject::fromVariantMap(entry.second);
        section.insert(QStringLiteral("plgId"), c_quendoPlugin.toString());
        elements.insert(entry.first.toString(), section);
    }
    configuration->insert(QStringLiteral("elements"), elements);
    // The configuration is filled in completely before the bench starts, and the devices are added
    // once the plug-in is loaded.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")) }, configuration));
    QVERIFY(m_bench.addDevice(c_quendoPlugin, m_device, element));
    QVERIFY(m_bench.addDevice(c_quendoPlugin, m_unmarked, unmarked));
}

// Undoes what an earlier case may have left on the shared bench, such as French texts or a write
// answer that never completes.
void TestQuendoPanel::init()
{
    // The page reads in the station's texts, as the program installs them; in English unless a case says otherwise.
    QVERIFY(StationTest::installStationTexts());
    driver().clearAnswers();
    driver().clearRecords();
    driver().setAnswer(QStringLiteral("deviceInformation"),
        ScriptedDriver::replies({ { { "deviceInformation", QVariantMap { { "info", c_identification } } } } }));
    // This reply releases a waiting command. nothingIsReadWhileACommandWaits() replaces it with an
    // empty map to keep the command pending.
    driver().setAnswer(c_write, ScriptedDriver::replies({ { { "doneOk", true } } }));
    // Every register answers unless a case says otherwise.
    driver().setAnswer(c_read, values({ 0 }));
}

void TestQuendoPanel::cleanup()
{
    // Qt Test runs cleanup() after a failed case too, so a case may stop at any check without
    // leaving its page open for the next one.
    m_page.close();
}

// Returns a bool because the QVERIFY macros leave with a plain return, which fits void functions;
// callers wrap the call in QVERIFY. On true, the back-end exists and is connected.
bool TestQuendoPanel::openPanel()
{
    if (!m_page.load(MaintenancePage::fetch(m_bench.manager(), m_device)) || !backend())
        return false;
    // Gives up after qWaitFor's default of five seconds and returns false.
    return QTest::qWaitFor([this] { return backend()->isConnected(); });
}

void TestQuendoPanel::thePageListsTheInformationChannels()
{
    QVERIFY(openPanel());
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_device_quendo"));
    // Checked right after loading, so a binding error in the QML fails here with its text and not
    // later as a missing item.
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    // The channels marked "information", in configuration order.
    QCOMPARE(backend()->statusChannelsModel()->length(), 4);
    QStringList ids;
    QList<int> types;
    for (int row = 0; row < 4; ++row) {
        ids << backend()->getChannelAt(row)->id();
        types << int(backend()->getChannelAt(row)->type());
    }
    QCOMPARE(ids, (QStringList { "motorRun", "direction", "currentPreset", "alarmReset" }));
    // alarmReset is unknown because it has no "type" entry, though it is marked for the page.
    QCOMPARE(types, (QList<int> { DDevicePanelChannel::CeCtBool, DDevicePanelChannel::CeCtString,
                        DDevicePanelChannel::CeCtString, DDevicePanelChannel::CeCtUnknown }));
    // The type picks what a row shows: a lamp for the bool in row 0, a text for the string in row
    // 1, neither for the untyped channel in row 3.
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_status_lamp_0"))->isVisible());
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_status_text_1"))->isVisible());
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_status_lamp_3"))->isVisible());
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_status_text_3"))->isVisible());
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_direction_row"))->isVisible());
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_status_none"))->isVisible());
}

// A controller configured without rows for the page: the page says so
// under its title instead of showing nothing.
void TestQuendoPanel::aControllerWithoutMarkedRowsSaysSo()
{
    // openPanel() loads m_device, so this case loads the other device itself and repeats the wait
    // for the connection.
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_unmarked)) && backend());
    QVERIFY(QTest::qWaitFor([this] { return backend()->isConnected(); }));
    QCOMPARE(backend()->statusChannelsModel()->length(), 0);
    QQuickItem *none = m_page.item(QStringLiteral("maintenance_panel_status_none"));
    QVERIFY(none);
    QVERIFY(none->isVisible());
    QVERIFY(!none->property("text").toString().isEmpty());
    // No row item exists at all, unlike row 3 of the other device, whose lamp and text exist but
    // are hidden.
    QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_status_0")));
}

void TestQuendoPanel::theIdentificationIsAskedOnceWithTheReference()
{
    // Asks the device directly to get the expected list. The page can match it only if its own
    // request leads to the same items, the screwdriver's model included.
    const QVariantList withReference = m_bench.ask(m_device, QStringLiteral("getInfo"), { { "reference", "QUENDO QX 12" } })
                                           .value(QStringLiteral("deviceInformation"))
                                           .toList();
    // The screwdriver's model is read through the reference.
    QVERIFY(!withReference.isEmpty());
    // Drops whatever the direct request above recorded, so that the count of one further down is
    // the page's own.
    driver().clearRecords();

    QVERIFY(openPanel());
    QTRY_COMPARE(m_page.backend()->property("deviceInfo").toList(), withReference);
    // Counted after the list has arrived, so a second request sent by then would show up.
    QCOMPARE(driver().records(QStringLiteral("deviceInformation")).size(), 1);
    QTRY_VERIFY(m_page.item(QStringLiteral("maintenance_panel_device_info_0")));
    const QVariantMap first = withReference.first().toMap();
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_device_info_0"))->property("infoName").toString(),
        first.value("name").toString());
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_device_info_0"))->property("infoValue").toString(),
        first.value("value").toString());
}

void TestQuendoPanel::readsShowInTheRows()
{
    // Set before the page opens, so the first read cycle already brings these values.
    driver().setAnswer(c_read, 44, values({ 1 }));
    driver().setAnswer(c_read, 45, values({ 1 }));
    driver().setAnswer(c_read, 46, values({ 7 }));
    QVERIFY(openPanel());
    QQuickItem *motor = m_page.item(QStringLiteral("maintenance_panel_status_0"));
    QQuickItem *direction = m_page.item(QStringLiteral("maintenance_panel_status_1"));
    QQuickItem *preset = m_page.item(QStringLiteral("maintenance_panel_status_2"));
    QTRY_VERIFY(motor->property("lit").toBool());
    QTRY_COMPARE(direction->property("shownText").toString(), QStringLiteral("Loosening"));
    QTRY_COMPARE(preset->property("shownText").toString(), QStringLiteral("7"));

    // Each read answers its own channel, one instruction per shown channel and cycle.
    const QList<ScriptedDriver::Record> reads = driver().records(c_read);
    // A lower bound, because cycles go on while the checks above wait. It also guards the at()
    // calls below.
    QVERIFY(reads.size() >= 3);
    // Neighbouring reads go to neighbouring registers, such as 44 and then 45, which would fail if
    // one register were read twice in a row.
    QCOMPARE(reads.at(0).parameters.value("register").toInt() + 1, reads.at(1).parameters.value("register").toInt());

    // The order of the steps matters. Step one turns the lamp off; in step two the pair { 1, 0 }
    // isn't a single value, so the lamp keeps that state, and code 2 has no text. In step three
    // code 9 lies outside the table and the text stays empty, so the lamp is what shows that the
    // new answers came in.
    const struct {
        QVariantList motor;
        QVariantList direction;
        bool lit;
        QString shown;
    } steps[] = {
        { { 0 }, { 0 }, false, QStringLiteral("Fastening") },
        { { 1, 0 }, { 2 }, false, QString() },
        { { 1 }, { 9 }, true, QString() },
    };
    for (const auto &step : steps) {
        driver().setAnswer(c_read, 44, values(step.motor));
        driver().setAnswer(c_read, 45, values(step.direction));
        QTRY_COMPARE(direction->property("shownText").toString(), step.shown);
        QTRY_COMPARE(motor->property("lit").toBool(), step.lit);
    }
}

void TestQuendoPanel::theDirectionReadsInTheStationsLanguage()
{
    // The controller's direction comes as an English word: a French station shows its own.
    QVERIFY(StationTest::installStationTexts(QStringLiteral("fr_FR")));
    driver().setAnswer(c_read, 45, values({ 1 }));
    QVERIFY(openPanel());
    QQuickItem *direction = m_page.item(QStringLiteral("maintenance_panel_status_1"));
    QTRY_COMPARE(direction->property("shownText").toString(), QStringLiteral("Desserrage"));
    // Changed while the page is open, to show that each newly read code is translated and not just
    // the first.
    driver().setAnswer(c_read, 45, values({ 0 }));
    QTRY_COMPARE(direction->property("shownText").toString(), QStringLiteral("Serrage"));
}

void TestQuendoPanel::nothingIsReadWhileACommandWaits()
{
    QVERIFY(openPanel());
    // An empty map instead of the doneOk reply leaves the write unanswered, so the lock command
    // waits until the end of the case.
    driver().setAnswer(c_write, QVariantMap());
    QVERIFY(driver().waitForRecords(c_read, 1));
    // Reads already under way must finish first, or one of them could be mixed up with reads sent
    // during the command.
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    backend()->setLock(true);
    QVERIFY(driver().waitForRecords(c_write, 1));
    const int reads = driver().records(c_read).size();
    // An unchanged read count proves something only if read cycles came due, so at least three
    // ticks are awaited before comparing.
    QSignalSpy ticks(m_page.panel(), SIGNAL(updateData()));
    QTRY_VERIFY(ticks.count() >= 3);
    // Index 100 is the lock command. Still pending here, it covered all the counted ticks.
    QVERIFY(backend()->isTreatmentPending(100));
    QCOMPARE(driver().records(c_read).size(), reads);
}

void TestQuendoPanel::theCommandRowsReachTheController()
{
    QVERIFY(openPanel());
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_lock_button")));
    QVERIFY(driver().waitForRecords(c_write, 1));
    // The lock command has to be released before the next press, so that the two writes arrive in
    // a known order.
    QTRY_VERIFY(!backend()->isTreatmentPending(100));
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_fastening_button")));
    // Loosening pressed while Fastening waits is dropped.
    backend()->setDirection(true);
    QVERIFY(driver().waitForRecords(c_write, 2));
    QTRY_VERIFY(!backend()->isTreatmentPending(300));
    const QList<ScriptedDriver::Record> writes = driver().records(c_write);
    // Fastening and Loosening both write register 41, so the count, not the address, shows that
    // the second press was dropped.
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0).parameters.value("register").toInt(), 40);
    QCOMPARE(writes.at(1).parameters.value("register").toInt(), 41);
    // The program is sent as a number; texts that are none send nothing.
    backend()->setProgram(QStringLiteral("12a"));
    backend()->setProgram(QStringLiteral("-1"));
    // Checked without a wait: neither "12a" nor "-1" may have put the program command, index 200,
    // in the waiting state.
    QVERIFY(!backend()->isTreatmentPending(200));
    backend()->setProgram(QStringLiteral("3"));
    QVERIFY(driver().waitForRecords(c_write, 3));
    QCOMPARE(driver().records(c_write).at(2).parameters.value("register").toInt(), 20);
}

void TestQuendoPanel::aClickOnABusyRowWaitsForItsRead()
{
    QVERIFY(openPanel());
    // Starts from an idle page, so that the pending read seen below comes from the explicit
    // update.
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QSignalSpy delayed(backend(), &BeMaintenanceDevicePanel::delayingClickedOnChannel);
    // The reads go out; the clicks on row 0 come while its read waits.
    backend()->updateChannelsValue();
    // From the update to the second click the test doesn't return to the event loop; it relies on
    // row 0's read still waiting throughout.
    QVERIFY(backend()->isTreatmentPending(0));
    backend()->clickedOnChannel(0);
    backend()->clickedOnChannel(0);
    // Two clicks give one signal, because the second finds a click already held for the row.
    QCOMPARE(delayed.count(), 1);
    QVERIFY(backend()->isClickHeld(0));
    // Sent once the read is released, and never re-posted meanwhile.
    QTRY_VERIFY(!backend()->isClickHeld(0));
    QTRY_VERIFY(!backend()->hasPendingTreatments());
    QCOMPARE(delayed.count(), 1);
}

// Creates the GUI application object that the page's Quick items need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestQuendoPanel)
#include "tst_quendo_panel.moc"
