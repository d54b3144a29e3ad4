/*
 * Drives one tool's maintenance back-end and panel and checks the result in the tool's element
 * record, in the map of edits and in the calls made to `application`. A single bench, with its
 * plug-in, tool and engine, is started in initTestCase and shared by the tests, so cleanup() puts
 * the record and the recorded calls back after each one. Most tests make a bare back-end and call
 * it by name, because its class lives in the plug-in; the last two show the whole panel and use
 * mouse and keys.
 */
#include "tool_panel_bench.h"

#include <test_support/log_capture.h>
#include <test_support/qml_type_check.h>
#include <test_support/quick_item_search.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ToolPanelTest::PanelNames;
using ToolPanelTest::RecordingApplication;
using ToolPanelTest::ToolPanelBench;

/*
 * A tool's maintenance panel, built for one tool plug-in (the names come
 * from the build): the panel text the plug-in serves through the real
 * plug-in manager, its back-end editing the tool's element record, and the
 * page shown offscreen over the station's own frame and widgets, driven
 * with mouse and key events as a technician does, with a recording
 * `application` taking the hand-over when it closes.
 */
class TestToolPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void thePluginServesThePanel();
    void theTypesAreRegistered_data();
    void theTypesAreRegistered();

    void settersChangeTheRecordAtOnce();
    void aLaterEditReplacesTheEarlierOne();
    void permanentValidity();
    void anInvalidDateIsRefused();
    void aHandWrittenDateIsShownAsItIs();
    void expiryAsTheRecordJudgesIt_data();
    void expiryAsTheRecordJudgesIt();
    void withoutARecordNothingChanges();
    void channelOperationsOnTheEmptyList();
    void resetForgetsTheRecordAndTheEdits();

    void thePanelEditsTheToolAndHandsOverOnClosing();
    void aPanelClosedWithoutEditsHandsOverAnEmptyMap();

private:
    // Static, because it is called to initialise m_names while the object is still being built.
    static PanelNames names();
    QString fieldName(const QString &suffix) const { return m_names.rootName + ".idColumn" + suffix; }
    //! A back-end for the tool, its notify signal watched.
    std::unique_ptr<QObject> backend(const QString &objectId = QString());
    QVariantMap modified(QObject *backend) const;
    void reset(const QString &validity = QString(), int days = 0);

    // Must stay declared before m_bench, which copies it on construction.
    const PanelNames m_names = names();
    ToolPanelBench m_bench { m_names };
};

// The values follow the order of PanelNames' members; two swapped texts would still compile.
PanelNames TestToolPanel::names()
{
    return { QStringLiteral(TOOL_PLUGIN_FILE), QUuid(QStringLiteral(TOOL_PLUGIN_ID)), QStringLiteral(TOOL_MODULE),
             QStringLiteral(TOOL_BACKEND), QStringLiteral(TOOL_CHANNEL), QStringLiteral(TOOL_PANEL_ROOT),
             QStringLiteral(TOOL_SERIAL_SUFFIX), QStringLiteral(TOOL_PERMANENT_TEXT),
             QStringLiteral(TOOL_CHANGED_SIGNAL) };
}

// If this fails, Qt Test runs none of the test functions. The record is checked here so that the
// tests can use it without a check of their own.
void TestToolPanel::initTestCase()
{
    QVERIFY(m_bench.start(QStringLiteral("Tool-1")));
    QVERIFY(m_bench.record());
}

// The panel goes first: closing it calls `application` once more, and those calls have to be
// cleared with the rest. The record is reset last, once no panel is left to edit it.
void TestToolPanel::cleanup()
{
    m_bench.discardPanel();
    m_bench.application().calls.clear();
    reset();
}

// Writes straight to the record, past the back-end, so it leaves no edit and no notification. The
// defaults give a tool with no serial number, a permanent validity and no alert.
void TestToolPanel::reset(const QString &validity, int days)
{
    const pDElement record = m_bench.record();
    record->setSerialNumber(QString());
    record->setValidityDate(validity);
    record->setStbExpiredDelay(days);
}

// An empty id stands for the bench's tool; any other is passed on as it is, which lets a test ask
// for a tool that doesn't exist.
std::unique_ptr<QObject> TestToolPanel::backend(const QString &objectId)
{
    return std::unique_ptr<QObject>(
        m_bench.createBackend(objectId.isEmpty() ? m_bench.tool().toString() : objectId));
}

QVariantMap TestToolPanel::modified(QObject *backend) const
{
    QVariantMap map;
    QMetaObject::invokeMethod(backend, "getModifiedParameters", Q_RETURN_ARG(QVariantMap, map));
    return map;
}

void TestToolPanel::thePluginServesThePanel()
{
    const QString text = QString::fromUtf8(m_bench.servedPanel(m_bench.tool()));
    QVERIFY(!text.isEmpty());
    QVERIFY(text.contains(QStringLiteral("objectName: \"%1\"").arg(m_names.rootName)));
    QVERIFY(text.contains(QStringLiteral("name: \"Tool-1\"")));
    QVERIFY(text.contains(QStringLiteral("objectId: \"%1\"").arg(m_bench.tool().toString())));
    QVERIFY(text.contains(QStringLiteral("import \"../panels\"")));
    QVERIFY(text.contains(QStringLiteral("import \"../widgets\"")));
    // The name and id checked above are filled in on serving; no placeholder of that form may be
    // left over.
    QVERIFY(!text.contains(QStringLiteral("{OBJECT_")));
}

void TestToolPanel::theTypesAreRegistered_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("className");
    QTest::newRow("back-end") << m_names.backend << m_names.backend;
    // The tool's own name for the library's plain channel item.
    if (!m_names.channel.isEmpty())
        QTest::newRow("channel") << m_names.channel << QStringLiteral("DToolPanelChannel");
}

void TestToolPanel::theTypesAreRegistered()
{
    QFETCH(QString, type);
    QFETCH(QString, className);
    // An empty text is the passing result; anything else shows up in the failure message.
    QCOMPARE(StationTest::createRegisteredType(m_names.module, type, className), QString());
}

void TestToolPanel::settersChangeTheRecordAtOnce()
{
    const auto be = backend();
    QVERIFY(be);
    // The signal's name is known only at run time, so the text that SIGNAL() would produce is
    // built by hand: "2", the name, then "()".
    QSignalSpy changed(be.get(), qPrintable(QStringLiteral("2%1()").arg(m_names.changedSignal)));
    const pDElement record = m_bench.record();

    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("SN-1"))));
    QCOMPARE(record->serialNumber(), QStringLiteral("SN-1"));
    QCOMPARE(be->property("serialNumber").toString(), QStringLiteral("SN-1"));
    // The map holds just the keys edited so far, not the whole record.
    QCOMPARE(modified(be.get()), (QVariantMap { { "serialNumber", "SN-1" } }));
    QCOMPARE(changed.count(), 1);

    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate(2030, 1, 31)),
                                      Q_ARG(bool, false)));
    QCOMPARE(record->validityDate(), QStringLiteral("2030-01-31"));
    QCOMPARE(be->property("validity").toString(), QStringLiteral("2030-01-31"));
    QCOMPARE(be->property("isPermanent").toBool(), false);
    QCOMPARE(changed.count(), 2);

    // Stored as given: only the panel keeps the days within 0 to 365.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setDaysBeforeExpiration", Q_ARG(int, 400)));
    QCOMPARE(record->stbExpiredDelay(), 400);
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setDaysBeforeExpiration", Q_ARG(int, 14)));
    QCOMPARE(record->stbExpiredDelay(), 14);
    QCOMPARE(be->property("daysBeforeExpiration").toInt(), 14);
    // One notification per setter call: serial number, date and two settings of the days make 4.
    QCOMPARE(changed.count(), 4);

    const QVariantMap map = modified(be.get());
    QCOMPARE(map, (QVariantMap { { "serialNumber", "SN-1" }, { "validityDate", "2030-01-31" },
                                 { "alertBeforeExpiration", 14 } }));
    // Comparing two QVariants may convert between text and number, so the comparison above could
    // pass with "14"; the type is checked by itself.
    QCOMPARE(map.value("alertBeforeExpiration").userType(), int(QMetaType::Int));
    // Reading emits nothing.
    be->property("validity");
    QCOMPARE(changed.count(), 4);
}

void TestToolPanel::aLaterEditReplacesTheEarlierOne()
{
    const auto be = backend();
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("A"))));
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("B"))));
    QCOMPARE(modified(be.get()), (QVariantMap { { "serialNumber", "B" } }));
    QCOMPARE(m_bench.record()->serialNumber(), QStringLiteral("B"));
}

void TestToolPanel::permanentValidity()
{
    // Starts from a dated record, so that the switch to permanent is a visible change.
    reset(QStringLiteral("2030-01-31"), 5);
    const auto be = backend();
    QCOMPARE(be->property("isPermanent").toBool(), false);
    // A valid date goes along with the permanent flag to show that the flag wins.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate(2031, 5, 1)),
                                      Q_ARG(bool, true)));
    QCOMPARE(m_bench.record()->validityDate(), QString());
    // The key is present with an empty text, which tells "made permanent" from "validity not
    // edited", where the key is missing.
    QCOMPARE(modified(be.get()), (QVariantMap { { "validityDate", "" } }));
    QCOMPARE(be->property("isPermanent").toBool(), true);
    // Shown as its text id, the empty text being what is stored.
    QCOMPARE(be->property("validity").toString(), m_names.permanentText);
    // A permanent tool is valid and isn't about to expire, even with the 5 days of alert still
    // set.
    QVERIFY(m_bench.record()->validityDateIsValid());
    QVERIFY(!m_bench.record()->validityDateSTBExpired());
}

void TestToolPanel::anInvalidDateIsRefused()
{
    reset(QStringLiteral("2030-01-31"));
    const auto be = backend();
    QSignalSpy changed(be.get(), qPrintable(QStringLiteral("2%1()").arg(m_names.changedSignal)));
    // Made just before the call, so that the count takes in the refusal alone.
    StationTest::LogCapture log;
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate()), Q_ARG(bool, false)));
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid validity date refused")), 1);
    // Not made permanent: the launch check still sees the date.
    QCOMPARE(m_bench.record()->validityDate(), QStringLiteral("2030-01-31"));
    QVERIFY(modified(be.get()).isEmpty());
    QCOMPARE(changed.count(), 0);
}

void TestToolPanel::aHandWrittenDateIsShownAsItIs()
{
    // Not an ISO date, as a configuration written by hand may hold.
    reset(QStringLiteral("31/12/2030"), 10);
    const auto be = backend();
    // The back-end doesn't parse the text: being non-empty is enough to be shown and to count as
    // not permanent. Judging it as a date is left to the record, which finds it invalid.
    QCOMPARE(be->property("validity").toString(), QStringLiteral("31/12/2030"));
    QCOMPARE(be->property("isPermanent").toBool(), false);
    QVERIFY(!m_bench.record()->validityDateIsValid());
}

void TestToolPanel::expiryAsTheRecordJudgesIt_data()
{
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<int>("alertDays");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("soonToExpire");

    // Soon to expire means fewer days left than days of alert, on a date not yet past: 9 < 10
    // holds, 10 < 10 doesn't. Yesterday is expired, hence neither valid nor soon to expire, and
    // today is still valid.
    QTest::newRow("yesterday") << -1 << 14 << false << false;
    QTest::newRow("3 days ahead, 14 days of alert") << 3 << 14 << true << true;
    QTest::newRow("9 days ahead, 10 days of alert") << 9 << 10 << true << true;
    QTest::newRow("10 days ahead, 10 days of alert") << 10 << 10 << true << false;
    QTest::newRow("today, 1 day of alert") << 0 << 1 << true << true;
    QTest::newRow("today, no alert") << 0 << 0 << true << false;
}

void TestToolPanel::expiryAsTheRecordJudgesIt()
{
    QFETCH(int, daysAhead);
    QFETCH(int, alertDays);
    QFETCH(bool, valid);
    QFETCH(bool, soonToExpire);

    const auto be = backend();
    // The dates are counted from the current day, so the rows stay right whenever the test runs.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate",
                                      Q_ARG(QDate, QDate::currentDate().addDays(daysAhead)), Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setDaysBeforeExpiration", Q_ARG(int, alertDays)));
    QCOMPARE(m_bench.record()->validityDateIsValid(), valid);
    QCOMPARE(m_bench.record()->validityDateSTBExpired(), soonToExpire);
}

void TestToolPanel::withoutARecordNothingChanges()
{
    // A fresh random id belongs to no tool, so the back-end finds no record.
    const auto be = backend(QUuid::createUuid().toString());
    QSignalSpy changed(be.get(), qPrintable(QStringLiteral("2%1()").arg(m_names.changedSignal)));
    StationTest::LogCapture log;
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("SN-1"))));
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate(2030, 1, 31)),
                                      Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setDaysBeforeExpiration", Q_ARG(int, 3)));
    // One line for each of the three setters, which all give up before storing or notifying.
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get element pointer")), 3);
    QVERIFY(modified(be.get()).isEmpty());
    QCOMPARE(changed.count(), 0);
    // The getters fall back to empty, 0 and permanent; validity stays empty here instead of
    // showing the permanent text.
    QCOMPARE(be->property("serialNumber").toString(), QString());
    QCOMPARE(be->property("validity").toString(), QString());
    QCOMPARE(be->property("daysBeforeExpiration").toInt(), 0);
    QCOMPARE(be->property("isPermanent").toBool(), true);
    // The bench's own tool must not have been edited in place of the unknown one.
    QCOMPARE(m_bench.record()->serialNumber(), QString());
}

void TestToolPanel::channelOperationsOnTheEmptyList()
{
    if (m_names.channel.isEmpty())
        QSKIP("This panel has no channels.");
    const auto be = backend();
    // Drops the messages of earlier steps, so that any instruction found below comes from this
    // test.
    m_bench.tools().relay().clear();
    StationTest::LogCapture log;
    QVERIFY(QMetaObject::invokeMethod(be.get(), "clickedOnChannel", Q_ARG(int, 0)));
    QCOMPARE(log.count(m_names.backend + QStringLiteral("::clickedOnChannel: channel is null at index 0")), 1);
    QVERIFY(QMetaObject::invokeMethod(be.get(), "updateChannelsValue"));
    // Still the single line from the click: with no channel to go through, the update neither logs
    // nor queues.
    QCOMPARE(log.lines().size(), 1);
    QObject *model = be->property("statusChannelsModel").value<QObject *>();
    QVERIFY(model);
    // A model without a `count` property is taken as empty.
    QCOMPARE(model->property("count").isValid() ? model->property("count").toInt() : 0, 0);
    // Nothing went to the tool.
    QVERIFY(!StationTest::waitUntil(
        [&] { return !m_bench.tools().relay().received(IMessenger::Instruction).isEmpty(); }, 100));
}

void TestToolPanel::resetForgetsTheRecordAndTheEdits()
{
    const auto be = backend();
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("SN-2"))));
    // Lets go of the record without undoing anything in it; the plug-in manager still holds it,
    // with "SN-2".
    QVERIFY(QMetaObject::invokeMethod(be.get(), "resetBackend"));
    QVERIFY(modified(be.get()).isEmpty());
    QCOMPARE(be->property("serialNumber").toString(), QString());
    StationTest::LogCapture log;
    // After a reset the back-end behaves as if it had found no record: the edit is refused and
    // logged.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("SN-3"))));
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get element pointer")), 1);
    QCOMPARE(m_bench.record()->serialNumber(), QStringLiteral("SN-2"));
    // A second reset has nothing to forget.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "resetBackend"));
}

void TestToolPanel::thePanelEditsTheToolAndHandsOverOnClosing()
{
    QQuickItem *panel = m_bench.showPanel();
    QVERIFY(panel);
    QCOMPARE(panel->objectName(), m_names.rootName);
    QCOMPARE(panel->property("name").toString(), QStringLiteral("Tool-1"));
    // The panel connects some time after it is made, so this is waited for.
    QTRY_VERIFY(panel->property("connected").toBool());
    RecordingApplication &application = m_bench.application();
    const pDElement record = m_bench.record();

    // The serial number is taken when the field commits (Enter).
    QQuickItem *serial = m_bench.item(fieldName(m_names.serialSuffix));
    QVERIFY(serial);
    QCOMPARE(serial->property("title").toString(), QStringLiteral("maintenance_panel_Serial_number"));
    QVERIFY(m_bench.click(serial));
    // Keys are sent to the window, which passes them to the item with focus; typing sooner would
    // lose letters.
    QTRY_VERIFY(serial->hasActiveFocus());
    for (const char key : QByteArray("SN-1"))
        QTest::keyClick(&m_bench.window(), key);
    // Typing alone must not touch the record, only the commit with Return.
    QCOMPARE(record->serialNumber(), QString());
    QTest::keyClick(&m_bench.window(), Qt::Key_Return);
    QTRY_COMPARE(record->serialNumber(), QStringLiteral("SN-1"));
    QCOMPARE(application.names(), QStringList { "setConfigChanged" });

    // Permanent at first: the alert days are hidden.
    QQuickItem *selector = m_bench.item(fieldName(QStringLiteral(".idValueSetValidityDate")));
    QQuickItem *days = m_bench.item(fieldName(QStringLiteral(".idExpirationInDays")));
    QVERIFY(selector);
    QVERIFY(days);
    QCOMPARE(selector->property("isPermanent").toBool(), true);
    QVERIFY(!days->isVisible());

    // A day picked in the calendar.
    QVERIFY(m_bench.click(selector));
    QTRY_VERIFY(selector->property("popupOpen").toBool());
    QQuickItem *permanentBox = m_bench.item(QStringLiteral("permanentCheckBox"));
    QVERIFY(m_bench.click(permanentBox));
    QQuickItem *calendar = nullptr;
    // Looked up afresh on each try, since the calendar may appear or be enabled a moment after the
    // box is unticked.
    QTRY_VERIFY((calendar = m_bench.item(QStringLiteral("validityCalendar"))) && calendar->isEnabled());
    // The signal is sent directly, as the place of a day in the grid depends on the month shown.
    // The hour is dropped and the date alone is stored.
    QVERIFY(QMetaObject::invokeMethod(calendar, "clicked", Q_ARG(QDateTime, QDateTime(QDate(2030, 1, 31), QTime(12, 0)))));
    QTRY_COMPARE(record->validityDate(), QStringLiteral("2030-01-31"));
    // Two changes so far, the serial number and the date: unticking the box reported none by
    // itself.
    QCOMPARE(application.names(), (QStringList { "setConfigChanged", "setConfigChanged" }));
    QTRY_VERIFY(days->isVisible());
    QCOMPARE(days->property("title").toString(), QStringLiteral("maintenance_panel_Alert_before_expiration"));

    // Steps of 1 up to 6, of 7 beyond; 7 steps down to 0.
    QQuickItem *plus = StationTest::findVisualItem(days, QStringLiteral("spinBoxIncrease"));
    QQuickItem *minus = StationTest::findVisualItem(days, QStringLiteral("spinBoxDecrease"));
    // Succeeds once the record holds the expected days, so the next click can't overtake the step
    // before it.
    auto press = [&](QQuickItem *button, int expected) {
        if (!m_bench.click(button))
            return false;
        return StationTest::waitUntil([&] { return record->stbExpiredDelay() == expected; });
    };
    for (const int expected : { 1, 2, 3, 4, 5, 6, 7, 14 })
        QVERIFY2(press(plus, expected), qPrintable(QString::number(expected)));
    QVERIFY(press(minus, 7));
    QVERIFY(press(minus, 0));
    QVERIFY(press(plus, 1));
    for (const int expected : { 2, 3, 4, 5, 6, 7, 14 })
        QVERIFY(press(plus, expected));
    QCOMPARE(days->property("value").toInt(), 14);
    // The 2 earlier changes plus 8 + 2 + 1 + 7 = 18 button presses, each reported once.
    QCOMPARE(application.names().count(QStringLiteral("setConfigChanged")), 2 + 18);

    // Closing hands the edits over, then asks for the save.
    application.calls.clear();
    // Deleting the panel is what closes it. The bench's guarded pointer turns null with it, so
    // cleanup() won't delete it twice.
    delete panel;
    QCOMPARE(application.names(), (QStringList { "updatePluginParameters", "saveMaintenanceToFile" }));
    const QVariantList handedOver = application.calls.first().second;
    QCOMPARE(handedOver.at(0).toString(), m_bench.tool().toString());
    // Only the last value of each key is handed over: 14 days, not the steps on the way.
    QCOMPARE(handedOver.at(1).toMap(), (QVariantMap { { "serialNumber", "SN-1" }, { "validityDate", "2030-01-31" },
                                                      { "alertBeforeExpiration", 14 } }));
}

void TestToolPanel::aPanelClosedWithoutEditsHandsOverAnEmptyMap()
{
    reset(QStringLiteral("2030-01-31"), 7);
    QQuickItem *panel = m_bench.showPanel();
    QVERIFY(panel);
    QQuickItem *days = m_bench.item(fieldName(QStringLiteral(".idExpirationInDays")));
    QVERIFY(days);
    QTRY_VERIFY(days->isVisible());
    QCOMPARE(days->property("value").toInt(), 7);
    // From 7 one step down gives 0.
    QVERIFY(m_bench.click(StationTest::findVisualItem(days, QStringLiteral("spinBoxDecrease"))));
    QTRY_COMPARE(m_bench.record()->stbExpiredDelay(), 0);
    // Put back behind the back-end's back, so the next panel opens on 7 while this one still holds
    // its edit of 0.
    m_bench.record()->setStbExpiredDelay(7);

    // The panel's own back-end forgets that edit only through a reset; a
    // fresh panel has none.
    delete panel;
    // Cleared after the deletion, because the first panel hands over its own edit as it closes.
    m_bench.application().calls.clear();
    panel = m_bench.showPanel();
    QVERIFY(panel);
    delete panel;
    // Both calls are made even with nothing edited; the map is simply empty.
    QCOMPARE(m_bench.application().names(), (QStringList { "updatePluginParameters", "saveMaintenanceToFile" }));
    QCOMPARE(m_bench.application().calls.first().second.at(1).toMap(), QVariantMap());
}

QTEST_MAIN(TestToolPanel)

#include "tst_tool_panel.moc"
