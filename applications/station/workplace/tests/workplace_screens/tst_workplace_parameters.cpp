// The right-hand pane of the workplace page offscreen, as an operator uses
// it: the selected element's trees and their tap rules, the parameter
// editor (a number that is not one cannot be confirmed), the number of
// modules, the USB adapter and paired-tool sections with stand-in
// detectors, and the ART template popups over a real template folder; what
// the element records of the real workspace then hold.

#include <station/workplace/tests/workplace_screens/workplace_screen_fixture.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace WorkplaceTest;

namespace {

// The same URL is passed to showQml() by each test of this file, next to the QML of the workplace
// page.
const QString c_pageUrl = QStringLiteral("qrc:/view-configuration/tst_workplace_parameters_root.qml");

//! The entry of \a section of \a element whose "id" is \a id.
QJsonObject entryOf(const QSharedPointer<Element> &element, const QString &section, const QString &id)
{
    // A section the configuration lacks gives an empty array here, so the loop is skipped. With a
    // repeated id the first entry wins.
    for (const QJsonValue &value : element->configuration.value(section).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    // An empty object makes the callers' value("value") undefined, which equals none of the JSON
    // values they expect. An entry that went missing therefore shows up as a failed comparison,
    // not as a crash.
    return {};
}

} // namespace

// Each test starts from the station that init() has loaded, shows the page, selects an element by
// clicking its node and then works the pane. The outcome is read in two places: in the items on
// the screen, and in the element's configuration through entryOf(). How often setConfigChanged()
// was recorded tells whether a step counted as a change of the configuration.
class TestWorkplaceParameters : public ScreenFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treesShowTheShownEntries();
    void tapsOpenTheEditorThatFits();
    void valueRowBelowAChannelOpensItsEditor();
    void numberCannotBeConfirmedUntilItIsOne();
    void booleanAndHeaderNameAreWrittenBack();
    void modulesNumberRefusesZeroAndResizes();
    void usbSectionShowsTheStoredAdapter_data();
    void usbSectionShowsTheStoredAdapter();
    void usbSetupCancelWritesNothing();
    void pairedToolIsScannedAndStored();
    void disconnectedDeviceIsNotScanned();
    void artTemplatesAreImportedListedAndDeleted();

private:
    // Holds a QVERIFY, which on failure returns from this helper only and marks the running test
    // as failed. When that happens during init(), QtTest skips the test function.
    void loadStation(const QJsonArray &driverParameters);
    //! The tree row of the list \a list whose key reads \a key (the n-th such row), or null.
    QQuickItem *row(const QString &list, const QString &key, int n = 0) const;
    // Searches all descendants of the window by object name and gives null while no such popup
    // exists. The two checks below turn that null into false.
    QObject *popup(const QString &name) const { return m_window->findChild<QObject *>(name); }
    // A popup's "opened" turns true only when its enter transition has ended, while "visible"
    // stays true until the exit transition is over. So opened() and closed() are not opposites:
    // during a transition both are false, and tests wait for the one they need before they click
    // on.
    bool opened(const QString &name) const { return popup(name) && popup(name)->property("opened").toBool(); }
    //! Closed and gone: its modal overlay no longer takes the clicks.
    bool closed(const QString &name) const { return popup(name) && !popup(name)->property("visible").toBool(); }
    // False when the node could not be clicked or the editor did not take over the selection in
    // time.
    bool selectElement(const QUuid &id);

    // Identifiers of the elements of the loaded station, renewed before each test. loadStation()
    // reads them, so they must be set before it is called.
    QUuid m_driver, m_end, m_hytorcEnd, m_device, m_tool, m_modular, m_art, m_hytorc;
    // Plays the operator's USB key for the template import. It lives as long as the test object
    // and is deleted with it.
    QTemporaryDir m_usbKey;
};

void TestWorkplaceParameters::initTestCase()
{
    // The folder is created together with the test object; creation can fail without a message, so
    // it is checked before the import test relies on it.
    QVERIFY(m_usbKey.isValid());
    startBench();
}

void TestWorkplaceParameters::init()
{
    // New identifiers for each test keep a lookup from matching an element of the station loaded
    // before.
    for (QUuid *id : { &m_driver, &m_end, &m_hytorcEnd, &m_device, &m_tool, &m_modular, &m_art, &m_hytorc })
        *id = QUuid::createUuid();
    // The path has four fields parted by semicolons, with the serial number SN42 first.
    // usbSetupCancelWritesNothing() compares with exactly this text after a cancel, so change both
    // together.
    loadStation({ parameter("usbPath", "Path", "SN42;1-2;ttyUSB0;0403"), parameter("productId", "Product", "6001") });
}

void TestWorkplaceParameters::cleanup()
{
    // The screen is closed first, so that no page still shows the station's elements while they
    // are unloaded.
    closeScreen();
    m_bench.unload();
}

// Builds one station for all tests: the rack hangs on the driver, and the wrench, the modular tool
// and the ART tool hang on the rack, while the Hytorc device has an end of its own. Only the
// driver's parameters vary, which lets the USB test try several stored paths.
void TestWorkplaceParameters::loadStation(const QJsonArray &driverParameters)
{
    // Each parameter stands for one case of the tree: p1 an editable number, p2 read-only, p3
    // hidden, "arr" an array with sub-entries of which one has no id, "anon" an entry without a
    // name, and "bare" one without a value, hence a header with no value row.
    const QJsonObject toolSections {
        { "parameters",
            QJsonArray { parameter("p1", "Torque", 5), parameter("p2", "Mode", "fixed", "readonly"),
                parameter("p3", "Secret", 1, "hidden"),
                parameter("arr", "Limits",
                    QJsonArray { parameter("low", "Low", 1), QJsonObject { { "name", "No id" }, { "value", 2 }, { "visibility", "public" } },
                        parameter("high", "High", 9, "readonly") }),
                QJsonObject { { "id", "anon" }, { "value", "v" }, { "visibility", "public" } },
                QJsonObject { { "id", "bare" }, { "name", "Bare" }, { "visibility", "public" } } } },
        { "channels", QJsonArray { channel("I1", "Input 1", "digitalInput") } },
        { "presets", QJsonArray { parameter("enabled", "Enabled", true), parameter("since", "Since", "2026-01-05") } },
    };
    QJsonObject since = parameter("since", "Since", "2026-01-05");
    // The value itself is only a string; the type is added so that
    // booleanAndHeaderNameAreWrittenBack() can expect the date selector instead of the text field.
    since.insert("varType", "date");
    QJsonObject presets = toolSections;
    // insert() replaces the whole section under an existing key, so the wrench gets exactly these
    // two presets, "since" being the one with the type. The other sections are carried over from
    // the copy.
    presets.insert("presets", QJsonArray { parameter("enabled", "Enabled", true), since });

    // A channel model of four entries, the tool carrying one module of it.
    QJsonArray model;
    QJsonArray firstModule;
    // In the model the percent sign stands where a module has its number: "m%_a" named "A" becomes
    // "m1_a" named "A1" in the first module. modulesNumberRefusesZeroAndResizes() expects the
    // added modules to follow the same pattern.
    for (const QString &letter : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") }) {
        model.append(parameter("m%_" + letter, letter.toUpper(), QJsonArray {}, "public"));
        firstModule.append(parameter("m1_" + letter, letter.toUpper() + "1", QJsonArray {}, "public"));
    }
    // The wrench gets no channel model, the modular tool gets the model and one module of it. The
    // Hytorc device starts out linked to SN1, the serial number the pairing tests begin with.
    QVERIFY(m_bench.load(
        { element(m_driver, c_serialDriverPluginId, "Line", m_end, QString(), { { "parameters", driverParameters } }),
            endOf(m_end), endOf(m_hytorcEnd),
            element(m_device, WorkspaceBench::c_devicePluginId, "Rack", m_driver, "XAB-12"),
            element(m_tool, WorkspaceBench::c_toolPluginId, "Wrench", m_device, "T-XAB", presets),
            element(m_modular, WorkspaceBench::c_toolPluginId, "Modules", m_device, "T-XAB2",
                { { "channelModel", model }, { "channels", firstModule } }),
            element(m_art, WorkspaceBench::c_artPluginId, "Tool A", m_device, QString(),
                { { "parameters", QJsonArray { parameter("pos", "Position", 1) } } }),
            element(m_hytorc, c_hytorcDevicePluginId, "Hytorc", m_hytorcEnd, QString(),
                { { "parameters", QJsonArray { parameter("serialId", "Serial", "SN1") } } }) },
        { m_device, m_tool, m_modular, m_art, m_hytorc }));
}

// Walks the items below the list breadth first. A header and the value row it opens carry the same
// key, so n = 0 finds the header and n = 1 its value row once the header is open.
QQuickItem *TestWorkplaceParameters::row(const QString &list, const QString &key, int n) const
{
    QQuickItem *listItem = item(list);
    // Null stands both for a list that is not there and for a key that is not found. A check that
    // a row is absent therefore says something only after another row of that list has been seen.
    if (!listItem)
        return nullptr;
    QList<QQuickItem *> pending { listItem };
    while (!pending.isEmpty()) {
        QQuickItem *current = pending.takeFirst();
        // The countdown comes last in the condition, so n drops only on a visible item with the
        // right key. For "Torque" and n = 1 the header takes n from 1 to 0 without being returned,
        // and the next match is the value row. isVisible() also covers hidden parents, so rows
        // inside a hidden list do not count.
        if (current->objectName() == QLatin1String("parameterKey") && current->isVisible()
            && current->property("text").toString() == key && n-- == 0)
            return current;
        // Children go to the end of the queue, which keeps the search breadth first.
        pending.append(current->childItems());
    }
    return nullptr;
}

bool TestWorkplaceParameters::selectElement(const QUuid &id)
{
    // Without a successful click there is nothing to wait for, so the timeout is not spent.
    if (!click(node(id)))
        return false;
    // The editor may take the selection after the click has returned. Waiting here lets the tests
    // look at the pane of the right element. The text compared is the form with braces that
    // QUuid::toString() gives.
    return StationTest::waitUntil([&] { return m_editor->currentNodeUid() == id.toString(); });
}

void TestWorkplaceParameters::treesShowTheShownEntries()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_tool));
    // The rows are created some time after the selection, hence the waiting checks for what must
    // appear.
    QTRY_VERIFY(item(QStringLiteral("parametersList"))->isVisible());
    // p3 is hidden; the parameter without a name has its fixed header.
    for (const char *key : { "Torque", "Mode", "Limits", "Un-named parameter", "Bare" })
        QTRY_VERIFY2(row(QStringLiteral("parametersList"), QString::fromLatin1(key)), key);
    // Stands after the loop on purpose: once the other five rows are there, a missing "Secret"
    // means hidden and not merely not yet loaded.
    QVERIFY(!row(QStringLiteral("parametersList"), QStringLiteral("Secret")));
    QVERIFY(item(QStringLiteral("channelsList"))->isVisible());
    // The wrench has no channel model and is no ART tool. The modular tool and the ART tool, which
    // have something to edit through this button, show it in the later tests.
    QVERIFY(!item(QStringLiteral("parameterListEditButton"))->isVisible());

    // Opening the array header shows its shown sub-entries with an id.
    QVERIFY(click(row(QStringLiteral("parametersList"), QStringLiteral("Limits"))));
    // Waits for the first sub-entry; only then do the immediate checks for "High" and against "No
    // id" look at an opened array. "High" is read-only and still listed.
    QTRY_VERIFY(row(QStringLiteral("parametersList"), QStringLiteral("Low")));
    QVERIFY(row(QStringLiteral("parametersList"), QStringLiteral("High")));
    QVERIFY(!row(QStringLiteral("parametersList"), QStringLiteral("No id")));

    // An element with no presets hides its presets list; the driver has only parameters.
    QVERIFY(selectElement(m_driver));
    // Waits, because the lists still show the wrench until the pane has followed the selection.
    QTRY_VERIFY(!item(QStringLiteral("presetsList"))->isVisible());
    QVERIFY(!item(QStringLiteral("channelsList"))->isVisible());
}

void TestWorkplaceParameters::tapsOpenTheEditorThatFits()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_tool));
    const QString parameters = QStringLiteral("parametersList");
    QTRY_VERIFY(row(parameters, QStringLiteral("Mode")));

    // A read-only value row opens nothing.
    QVERIFY(click(row(parameters, QStringLiteral("Mode"))));
    // The first click opened the header, so "Mode" now occurs twice and index 1 is the value row
    // below it.
    QTRY_VERIFY(row(parameters, QStringLiteral("Mode"), 1));
    QVERIFY(click(row(parameters, QStringLiteral("Mode"), 1)));
    QVERIFY(!opened(QStringLiteral("PopupEditParameter")));

    // A header without value rows opens its rename.
    QVERIFY(click(row(parameters, QStringLiteral("Bare"))));
    // "Bare" has no value and so nothing to unfold; a single tap goes straight to the rename.
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    QVERIFY(popup(QStringLiteral("PopupEditParameter"))->property("isRename").toBool());
    QVERIFY(click(item(QStringLiteral("editParameterCancel"))));
    QTRY_VERIFY(closed(QStringLiteral("PopupEditParameter")));

    // In the channels list a header opens nothing on a single tap, its rename on a double tap.
    const QString channels = QStringLiteral("channelsList");
    QVERIFY(click(row(channels, QStringLiteral("Input 1"))));
    // Seeing "Type" proves that the single tap unfolded the header, so that the absence of a popup
    // is not just a click that missed.
    QTRY_VERIFY(row(channels, QStringLiteral("Type")));
    QVERIFY(!opened(QStringLiteral("PopupEditParameter")));
    QVERIFY(doubleClick(row(channels, QStringLiteral("Input 1"))));
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    QVERIFY(popup(QStringLiteral("PopupEditParameter"))->property("isRename").toBool());
    QVERIFY(click(item(QStringLiteral("editParameterCancel"))));
    QTRY_VERIFY(closed(QStringLiteral("PopupEditParameter")));

    // The double tap's first tap closed the header again.
    QVERIFY(!row(channels, QStringLiteral("Type")));
}

// The counterpart of the taps on a channel's header: the header offers a rename, the row below it
// edits the value.
void TestWorkplaceParameters::valueRowBelowAChannelOpensItsEditor()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_tool));
    const QString channels = QStringLiteral("channelsList");
    QTRY_VERIFY(row(channels, QStringLiteral("Input 1")));
    // A single tap on a public value row below a channel opens its value's editor.
    QVERIFY(click(row(channels, QStringLiteral("Input 1"))));
    QTRY_VERIFY(row(channels, QStringLiteral("Type")));
    QVERIFY(click(row(channels, QStringLiteral("Type"))));
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    // The same popup serves both purposes; this flag tells a value edit from a rename.
    QVERIFY(!popup(QStringLiteral("PopupEditParameter"))->property("isRename").toBool());
    QCOMPARE(item(QStringLiteral("editParameterText"))->property("text").toString(), QStringLiteral("digitalInput"));
    // The title joins the entry's name with the type of its value, here a string, as opposed to
    // "Torque (number)" in the next test.
    QCOMPARE(item(QStringLiteral("editParameterTitle"))->property("text").toString(), QStringLiteral("Type (string)"));
}

void TestWorkplaceParameters::numberCannotBeConfirmedUntilItIsOne()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_tool));
    const QString parameters = QStringLiteral("parametersList");
    QTRY_VERIFY(row(parameters, QStringLiteral("Torque")));
    QVERIFY(click(row(parameters, QStringLiteral("Torque"))));
    // The header has to be unfolded before its value row exists and can be clicked.
    QTRY_VERIFY(row(parameters, QStringLiteral("Torque"), 1));
    QVERIFY(click(row(parameters, QStringLiteral("Torque"), 1)));
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    QCOMPARE(item(QStringLiteral("editParameterTitle"))->property("text").toString(), QStringLiteral("Torque (number)"));
    QQuickItem *field = item(QStringLiteral("editParameterText"));
    QQuickItem *ok = item(QStringLiteral("editParameterOk"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("5"));
    // The stored 5 is a valid number, so OK is available before anything is typed. This gives the
    // later disabled states a starting point to differ from.
    QVERIFY(ok->isEnabled());

    // Text that is no number (it would be stored as null) cannot be confirmed.
    QVERIFY(replaceText(field, QStringLiteral("abc")));
    QTRY_VERIFY(!ok->isEnabled());
    // The click helper reports false for the disabled button, which shows that the operator's tap
    // is refused as well.
    QVERIFY(!click(ok));
    // An empty field is no number either and must not be stored.
    QVERIFY(replaceText(field, QString()));
    QTRY_VERIFY(!ok->isEnabled());
    QVERIFY(replaceText(field, QStringLiteral("7.5")));
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));
    QTRY_VERIFY(closed(QStringLiteral("PopupEditParameter")));
    // QJsonValue compares the type too: the string "7.5" would fail here, so the typed text must
    // have been turned into a number.
    QCOMPARE(entryOf(m_bench.elementOf(m_tool), QStringLiteral("parameters"), QStringLiteral("p1")).value("value"),
        QJsonValue(7.5));
    // Exactly one change: neither the refused inputs nor the opening of the popup may count.
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 1);
    // The row shows the new value at once.
    QTRY_VERIFY(row(parameters, QStringLiteral("Torque"), 1));
    // The key and the value are looked up under one common parent, so this is the value text of
    // this very row and not that of another parameter.
    const QQuickItem *valueText = itemIn(row(parameters, QStringLiteral("Torque"), 1)->parentItem(),
        QStringLiteral("parameterValue"));
    QTRY_COMPARE(valueText->property("text").toString(), QStringLiteral("7.5"));
}

void TestWorkplaceParameters::booleanAndHeaderNameAreWrittenBack()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_tool));
    const QString presets = QStringLiteral("presetsList");
    QTRY_VERIFY(row(presets, QStringLiteral("Enabled")));
    QVERIFY(click(row(presets, QStringLiteral("Enabled"))));
    QTRY_VERIFY(row(presets, QStringLiteral("Enabled"), 1));
    QVERIFY(click(row(presets, QStringLiteral("Enabled"), 1)));
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    QQuickItem *box = item(QStringLiteral("editParameterCheckBox"));
    QVERIFY(box->isVisible());
    QVERIFY(box->property("checked").toBool());
    // The box starts ticked because the preset is stored as true; one click makes it false, which
    // is only written on OK.
    QVERIFY(click(box));
    QTRY_VERIFY(!box->property("checked").toBool());
    QVERIFY(click(item(QStringLiteral("editParameterOk"))));
    QTRY_VERIFY(closed(QStringLiteral("PopupEditParameter")));
    // The comparison demands a JSON boolean; a text "false" or a number 0 would not be equal.
    QCOMPARE(entryOf(m_bench.elementOf(m_tool), QStringLiteral("presets"), QStringLiteral("enabled")).value("value"),
        QJsonValue(false));

    // A date opens the date selector; a rename writes the name and keeps the id.
    QVERIFY(click(row(presets, QStringLiteral("Since"))));
    QTRY_VERIFY(row(presets, QStringLiteral("Since"), 1));
    QVERIFY(click(row(presets, QStringLiteral("Since"), 1)));
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    QVERIFY(item(QStringLiteral("editParameterDate"))->isVisible());
    QVERIFY(!item(QStringLiteral("editParameterText"))->isVisible());
    // Cancelling keeps the date as it is and must not add to the number of changes counted at the
    // end.
    QVERIFY(click(item(QStringLiteral("editParameterCancel"))));
    QTRY_VERIFY(closed(QStringLiteral("PopupEditParameter")));

    const QString parameters = QStringLiteral("parametersList");
    QVERIFY(click(row(parameters, QStringLiteral("Bare"))));
    QTRY_VERIFY(opened(QStringLiteral("PopupEditParameter")));
    QVERIFY(replaceText(item(QStringLiteral("editParameterText")), QStringLiteral("Zeta")));
    QVERIFY(click(item(QStringLiteral("editParameterOk"))));
    QTRY_VERIFY(closed(QStringLiteral("PopupEditParameter")));
    // The entry is looked up by its id "bare" after the rename, so finding it at all shows that
    // only the name was replaced.
    const QJsonObject renamed = entryOf(m_bench.elementOf(m_tool), QStringLiteral("parameters"), QStringLiteral("bare"));
    QCOMPARE(renamed.value("name").toString(), QStringLiteral("Zeta"));
    QTRY_VERIFY(row(parameters, QStringLiteral("Zeta")));
    // Two changes: the boolean and the rename. The cancelled date popup added none.
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 2);
}

void TestWorkplaceParameters::modulesNumberRefusesZeroAndResizes()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_modular));
    // The tool carries four channels and its model has four entries, which makes one module.
    QCOMPARE(m_editor->currentModulesNumber(), 1);
    // Searched within the channels list because the parameters list has a button of the same name,
    // which opens the template import for an ART tool.
    QQuickItem *edit = itemIn(item(QStringLiteral("channelsList")), QStringLiteral("parameterListEditButton"));
    QTRY_VERIFY(edit->isVisible());
    QVERIFY(click(edit));
    QTRY_VERIFY(opened(QStringLiteral("PopupModulesNumber")));
    QQuickItem *field = item(QStringLiteral("modulesNumberField"));
    QQuickItem *ok = item(QStringLiteral("modulesNumberOk"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("1"));
    QVERIFY(replaceText(field, QStringLiteral("0")));
    // Zero modules is refused at the input, in the same way as text that is no number in the
    // parameter editor.
    QTRY_VERIFY(!ok->isEnabled());
    QVERIFY(replaceText(field, QStringLiteral("3")));
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));
    QTRY_VERIFY(closed(QStringLiteral("PopupModulesNumber")));
    const QJsonArray channels = m_bench.elementOf(m_modular)->configuration.value("channels").toArray();
    // Three modules of four entries each give 12 channels. Module k starts at index (k - 1) * 4,
    // so "m2_a" is at 4, "m3_a" at 8, and the last channel, index 11, is the fourth entry of
    // module 3, "D3".
    QCOMPARE(channels.size(), 12);
    QCOMPARE(channels.at(4).toObject().value("id").toString(), QStringLiteral("m2_a"));
    QCOMPARE(channels.at(8).toObject().value("id").toString(), QStringLiteral("m3_a"));
    QCOMPARE(channels.at(11).toObject().value("name").toString(), QStringLiteral("D3"));
    QCOMPARE(m_editor->currentModulesNumber(), 3);
    // Adding two modules is one confirmed step and is reported as one change.
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 1);
}

// The rows cover the three readings of a stored path: the word "bluetooth" instead of an adapter,
// a complete path of four fields, and one with a field too few, for which no serial number is
// expected.
void TestWorkplaceParameters::usbSectionShowsTheStoredAdapter_data()
{
    QTest::addColumn<QJsonArray>("driverParameters");
    QTest::addColumn<bool>("bluetooth");
    QTest::addColumn<QString>("serialNumberText");
    QTest::newRow("bluetooth first")
        << QJsonArray { parameter("usbPath", "Path", "bluetooth"), parameter("productId", "Product", "6001") } << true
        << QString();
    QTest::newRow("four fields")
        << QJsonArray { parameter("usbPath", "Path", "SN42;1-2;ttyUSB0;0403"), parameter("productId", "Product", "6001") }
        << false << QStringLiteral("usb_device_configuration_Serial number: SN42");
    // SN42 is in the text, but with three fields the path is not taken apart, so no serial number
    // may be shown.
    QTest::newRow("three fields")
        << QJsonArray { parameter("usbPath", "Path", "SN42;1-2;ttyUSB0"), parameter("productId", "Product", "6001") }
        << false << QString();
}

void TestWorkplaceParameters::usbSectionShowsTheStoredAdapter()
{
    QFETCH(QJsonArray, driverParameters);
    QFETCH(bool, bluetooth);
    QFETCH(QString, serialNumberText);
    // init() has already loaded the station with the default path. It must be unloaded and built
    // again with this row's driver parameters, under new identifiers.
    m_bench.unload();
    m_driver = QUuid::createUuid();
    for (QUuid *id : { &m_end, &m_hytorcEnd, &m_device, &m_tool, &m_modular, &m_art, &m_hytorc })
        *id = QUuid::createUuid();
    loadStation(driverParameters);

    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_driver));
    QQuickItem *section = item(QStringLiteral("usbDeviceSection"));
    QTRY_VERIFY(section->isVisible());
    // The driver gets the USB section only; the section for paired tools belongs to the Hytorc
    // device.
    QVERIFY(!item(QStringLiteral("serialDeviceSection"))->isVisible());
    // Waits for the section to take in the stored path; the checks after it can then compare at
    // once.
    QTRY_COMPARE(itemIn(section, QStringLiteral("usbBluetoothText"))->isVisible(), bluetooth);
    // Over Bluetooth there is no adapter to set up, so the button and the status row are hidden
    // together.
    QCOMPARE(itemIn(section, QStringLiteral("usbSetupButton"))->isVisible(), !bluetooth);
    QCOMPARE(itemIn(section, QStringLiteral("usbStatusRow"))->isVisible(), !bluetooth);
    QQuickItem *serial = itemIn(section, QStringLiteral("usbSerialNumberText"));
    QCOMPARE(serial->isVisible(), !serialNumberText.isEmpty());
    if (!serialNumberText.isEmpty()) {
        QCOMPARE(serial->property("text").toString(), serialNumberText);
        QCOMPARE(itemIn(section, QStringLiteral("usbStatusText"))->property("text").toString(),
            QStringLiteral("usb_device_configuration_Device_set"));
    }
    // The detector holds the serial number part alone; without the setup offered the button stays disabled.
    if (!bluetooth)
        QVERIFY(m_application->usb.calls.contains(
            QStringLiteral("setUsbPath(%1)").arg(serialNumberText.isEmpty() ? QString() : QStringLiteral("SN42"))));
    QVERIFY(!itemIn(section, QStringLiteral("usbSetupButton"))->isEnabled());
}

void TestWorkplaceParameters::usbSetupCancelWritesNothing()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    // Done before the driver is selected, so that the section finds the setup on offer when it
    // appears.
    m_application->usb.setEnabled(true);
    QVERIFY(selectElement(m_driver));
    QQuickItem *section = item(QStringLiteral("usbDeviceSection"));
    QTRY_VERIFY(section->isVisible());
    QVERIFY(click(itemIn(section, QStringLiteral("usbSetupButton"))));
    QTRY_VERIFY(opened(QStringLiteral("usbSetupPopup")));
    // A path is stored: no listening at opening.
    QVERIFY(m_application->usb.calls.filter(QStringLiteral("startUsbListening")).isEmpty());
    // Plays the detector reporting an adapter that was just plugged in. The section takes the
    // first of the four fields, NEW9, as the serial number.
    emit m_application->usb.sigRcvLastConnectedUsb(QStringLiteral("NEW9;3-1;ttyUSB3;0403"));
    QTRY_COMPARE(section->property("serialNumber").toString(), QStringLiteral("NEW9"));

    // Cancel keeps the stored path and the configuration unchanged.
    QVERIFY(click(item(QStringLiteral("usbSetupCancel"))));
    QTRY_VERIFY(closed(QStringLiteral("usbSetupPopup")));
    // Closing the popup also has to end the listening, even though none was started at its
    // opening.
    QVERIFY(m_application->usb.calls.contains(QStringLiteral("stopUsbListening()")));
    QCOMPARE(entryOf(m_bench.elementOf(m_driver), QStringLiteral("parameters"), QStringLiteral("usbPath")).value("value"),
        QJsonValue(QStringLiteral("SN42;1-2;ttyUSB0;0403")));
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 0);

    // OK stores what the detection gave.
    QVERIFY(click(itemIn(section, QStringLiteral("usbSetupButton"))));
    QTRY_VERIFY(opened(QStringLiteral("usbSetupPopup")));
    // Sent again for the second opening, since the first detection was discarded by the cancel.
    emit m_application->usb.sigRcvLastConnectedUsb(QStringLiteral("NEW9;3-1;ttyUSB3;0403"));
    QVERIFY(click(item(QStringLiteral("usbSetupOk"))));
    QTRY_VERIFY(closed(QStringLiteral("usbSetupPopup")));
    // All four fields are stored as they were received, not just the serial number that is shown.
    QCOMPARE(entryOf(m_bench.elementOf(m_driver), QStringLiteral("parameters"), QStringLiteral("usbPath")).value("value"),
        QJsonValue(QStringLiteral("NEW9;3-1;ttyUSB3;0403")));
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 1);
}

void TestWorkplaceParameters::pairedToolIsScannedAndStored()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_hytorc));
    QQuickItem *section = item(QStringLiteral("serialDeviceSection"));
    QTRY_VERIFY(section->isVisible());
    QQuickItem *status = itemIn(section, QStringLiteral("serialStatusText"));
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("serial_device_selection_Linked_to: SN1"));

    QVERIFY(click(itemIn(section, QStringLiteral("serialDetectButton"))));
    QTRY_VERIFY(opened(QStringLiteral("serialSetupPopup")));
    // Other calls are recorded in the same list, so it is filtered by name; comparing with a list
    // of one entry also proves that the connection was checked just once.
    QCOMPARE(m_application->calls.filter(QStringLiteral("checkToolConnectionStatus(")),
        QStringList { QStringLiteral("checkToolConnectionStatus(%1)").arg(m_hytorc.toString()) });
    QCOMPARE(m_application->serial.calls, QStringList { QStringLiteral("startScan(%1)").arg(m_hytorc.toString()) });
    QQuickItem *ok = item(QStringLiteral("serialSetupOk"));
    // OK is offered but stays disabled until a found tool has been picked.
    QVERIFY(ok->isVisible() && !ok->isEnabled());

    // The second tool comes without a signal strength and must be listed and selectable all the
    // same. The rows count from 0, so serialFoundTool_1 is T-18.
    emit m_application->serial.sigResultsUpdated({ QVariantMap { { "sn", "T-17" }, { "mac", "00:11:22:33:44:55" }, { "rssi", -61 } },
        QVariantMap { { "sn", "T-18" }, { "mac", "00:11:22:33:44:56" } } });
    QTRY_VERIFY(item(QStringLiteral("serialFoundTool_1")));
    QVERIFY(click(item(QStringLiteral("serialFoundTool_1"))));
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));
    QTRY_VERIFY(closed(QStringLiteral("serialSetupPopup")));
    QCOMPARE(m_application->serial.calls.last(), QStringLiteral("stopScan()"));
    // Only the serial number of the picked tool goes into the configuration, not its address.
    QCOMPARE(entryOf(m_bench.elementOf(m_hytorc), QStringLiteral("parameters"), QStringLiteral("serialId")).value("value"),
        QJsonValue(QStringLiteral("T-18")));
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("serial_device_selection_Linked_to: T-18"));
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 1);
}

void TestWorkplaceParameters::disconnectedDeviceIsNotScanned()
{
    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    // Has to be set before the detect button is clicked, since the setup popup asks for the
    // connection when it opens.
    m_application->toolConnected = false;
    QVERIFY(selectElement(m_hytorc));
    QQuickItem *section = item(QStringLiteral("serialDeviceSection"));
    QTRY_VERIFY(section->isVisible());
    QVERIFY(click(itemIn(section, QStringLiteral("serialDetectButton"))));
    QTRY_VERIFY(opened(QStringLiteral("serialSetupPopup")));
    QQuickItem *text = item(QStringLiteral("serialDisconnectedText"));
    QTRY_VERIFY(text->isVisible());
    QCOMPARE(text->property("text").toString(), QStringLiteral("serial_device_selection_Device_name_is_disconnected"));
    QVERIFY(m_application->serial.calls.filter(QStringLiteral("startScan")).isEmpty());
    // With nothing to pick, OK is hidden here, while for a connected device it is visible but
    // disabled.
    QVERIFY(!item(QStringLiteral("serialSetupOk"))->isVisible());
    QVERIFY(click(item(QStringLiteral("serialSetupCancel"))));
    QTRY_VERIFY(closed(QStringLiteral("serialSetupPopup")));
    // The device stays linked to the tool it had before.
    QCOMPARE(entryOf(m_bench.elementOf(m_hytorc), QStringLiteral("parameters"), QStringLiteral("serialId")).value("value"),
        QJsonValue(QStringLiteral("SN1")));
}

void TestWorkplaceParameters::artTemplatesAreImportedListedAndDeleted()
{
    const QDir templates(m_bench.templatesFolder());
    QDir().mkpath(templates.path());
    // Compares the number of written bytes with the content's size, so a short write counts as a
    // failure. The file is closed when the lambda returns and can then be read by others.
    const auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    // The text inside the file, not the file name, ties a template to an element: "Tool_A_1" and
    // "Tool_A_2" belong to the element named "Tool A", "Tool_B_1" to another. All three files
    // therefore have names that say nothing about it.
    QVERIFY(write(templates.filePath("earlier.atti"), "name=Tool_A_1"));
    QVERIFY(write(templates.filePath("other.atti"), "name=Tool_B_1"));
    QVERIFY(write(QDir(m_usbKey.path()).filePath("new.atti"), "name=Tool_A_2"));

    QVERIFY(showQml(c_workplacePageQml, c_pageUrl));
    QVERIFY(selectElement(m_art));
    QQuickItem *edit = itemIn(item(QStringLiteral("parametersList")), QStringLiteral("parameterListEditButton"));
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    QVERIFY(click(edit));
    QTRY_VERIFY(opened(QStringLiteral("PopupArtTemplateImport")));
    QQuickItem *ok = item(QStringLiteral("artImportOk"));
    QVERIFY(ok);
    QVERIFY(!ok->isEnabled());
    // What the file browser hands over when the operator picks the key's file.
    QQuickItem *selector = item(QStringLiteral("artTemplateFileSelector"));
    QVERIFY(selector);
    QVariant picked;
    const QVariantMap file { { "fFPth", QDir(m_usbKey.path()).filePath("new.atti") }, { "name", "new.atti" },
        { "fPath", m_usbKey.path() } };
    // A QML function without declared types takes and returns QVariant, so the arguments must be
    // wrapped exactly like this; otherwise the method is not found and the call gives false.
    QVERIFY(QMetaObject::invokeMethod(
        selector, "processBrowserSelection", Q_RETURN_ARG(QVariant, picked), Q_ARG(QVariant, file)));
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));
    QTRY_VERIFY(closed(QStringLiteral("PopupArtTemplateImport")));
    // The element's earlier template went; the other element's stayed.
    QCOMPARE(templates.entryList({ "*.atti" }, QDir::Files, QDir::Name), (QStringList { "new.atti", "other.atti" }));
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 1);
    QVERIFY(!popup(QStringLiteral("PopupArtTemplateImport"))->property("errorShown").toBool());

    // The list shows the installed files; deleting one asks first.
    QVERIFY(click(edit));
    QTRY_VERIFY(opened(QStringLiteral("PopupArtTemplateImport")));
    QVERIFY(click(item(QStringLiteral("artShowInstalledButton"))));
    QTRY_VERIFY(opened(QStringLiteral("PopupArtTemplatesList")));
    QTRY_VERIFY(item(QStringLiteral("installedTemplateRow_1")));
    // Nothing is selected yet, so there is nothing to delete.
    QVERIFY(!item(QStringLiteral("installedTemplateDelete"))->isEnabled());
    // Row 1 is the second template, counted from 0; it has to be other.atti, as the folder check
    // after the deletion expects new.atti to remain.
    QVERIFY(click(item(QStringLiteral("installedTemplateRow_1"))));
    QTRY_VERIFY(item(QStringLiteral("installedTemplateDelete"))->isEnabled());
    QVERIFY(click(item(QStringLiteral("installedTemplateDelete"))));
    QTRY_VERIFY(opened(QStringLiteral("deleteTemplateConfirmation")));
    // The first button of the confirmation is the one that agrees to the deletion. It is searched
    // within the button row, where its name is looked up.
    QVERIFY(click(itemIn(item(QStringLiteral("buttonsRow")), QStringLiteral("choiceButton0"))));
    QTRY_COMPARE(templates.entryList({ "*.atti" }, QDir::Files, QDir::Name), QStringList { "new.atti" });
    QTRY_VERIFY(!item(QStringLiteral("installedTemplateRow_1")));
    // The import was one change and the deletion is the second.
    QCOMPARE(m_application->count(QStringLiteral("setConfigChanged()")), 2);
}

// Supplies main() and runs the private slots in the order of their declaration. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestWorkplaceParameters)
#include "tst_workplace_parameters.moc"
