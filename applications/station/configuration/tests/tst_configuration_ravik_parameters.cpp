// The customer parameters popup as a set-up engineer uses it: opened from
// the General tab, the switch, the spin box, the exception lists with their
// dialogs, and the pictures imported and exported through the station's own
// file browser and destination popup. Checked in the files on disk.
#include <station/configuration/be_config_ravik_parameters.h>

#include <station/configuration/tests/configuration_page_fixture.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Each test puts its files and folders in place, opens the popup through openPopup(), works it
// with clicks and keys, and compares the state of the back end and the files on disk. The order
// matters: what a test wants the popup to show must be written before openPopup(), and m_popup
// must be set before backEnd() or takeResultMessage() is used. The station is started once for all
// the tests, while init() clears the files and the page is closed after each.
class TestConfigurationRavikParameters : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { closePage(); }
    void cleanupTestCase() { stopStation(); }

    void showsTheFilesAndSavesOnClose();
    void exceptionListsThroughTheirDialogs();
    void editDialogRefusesBlankAndCloses();
    void deletionAsksFirst();
    void importThroughTheFileBrowser();
    void importFromTheDetailsFolderIsRefused();
    void exportThroughTheDestinationPopup();

private:
    //! Opens the popup from the General tab; null when it did not open.
    QObject *openPopup();
    // The popup owns the way to its back end; there is none before openPopup() or once the popup
    // has been destroyed, and then this gives null.
    BeConfigRavikParameters *backEnd() const
    {
        return m_popup ? qobject_cast<BeConfigRavikParameters *>(m_popup->property("backEnd").value<QObject *>())
                       : nullptr;
    }
    // The columns list and the values list have buttons of the same names, so the search starts
    // from the list that is meant.
    QQuickItem *listCommand(const QString &list, const QString &command) const
    {
        return StationTest::findVisualItem(item(list), command);
    }
    //! Opens the edit dialog with \a opener and waits until its field has the focus.
    bool openEditDialog(QQuickItem *opener, bool doubleClicked = false);
    //! Picks \a folderName in the open file browser and confirms.
    bool pickFolderInBrowser(const QString &folderName);
    //! The message the result popup shows, once it is open; then closes it with its button.
    QString takeResultMessage();
    QString filePath(const QString &name) const { return QDir(configurationDirectory()).filePath(name); }
    // A file that is missing or holds no JSON object gives an empty object, so a failed save shows
    // up as a failed comparison in the test.
    QJsonObject readJson(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // Builds on the media directory that initTestCase() has loaded and checked.
    QString mediaFolder(const QString &name) const
    {
        return QDir(configuration()->mediaDirectoryPath()).absoluteFilePath(name);
    }
    // Returns nothing because QVERIFY leaves a function with a plain return. The format of each
    // picture follows from the suffix of its name.
    static void writeImages(const QString &folder, const QStringList &names)
    {
        QVERIFY(QDir().mkpath(folder));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor(Qt::darkCyan));
        for (const QString &name : names)
            QVERIFY(image.save(QDir(folder).filePath(name)));
    }
    static QStringList fileNames(const QString &folder)
    {
        // Sorted by name, so the result can be compared with a list written out in order. A folder
        // that does not exist gives an empty list.
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The popup belongs to the page. The guarded pointer turns null when closePage() destroys it,
    // so a test cannot reach the popup of the one before.
    QPointer<QObject> m_popup;
};

void TestConfigurationRavikParameters::initTestCase()
{
    startStation();
    // The station's folders as the program loads them, so that the file
    // browser offers the media folder.
    configuration()->loadDirectories();
    // mediaFolder() would build its paths in the working directory if this were empty, and init()
    // deletes folders by those paths. A failure here keeps the tests, and with them init(), from
    // running.
    QVERIFY(!configuration()->mediaDirectoryPath().isEmpty());
}

// Puts the disk back to a start without parameters, exceptions or pictures. It runs before each
// test rather than after, so what a failed test leaves behind does no harm to the next.
void TestConfigurationRavikParameters::init()
{
    QFile::remove(filePath(BeConfigRavikParameters::c_configRavikFileName));
    QFile::remove(filePath(BeConfigRavikParameters::c_exceptionsFileName));
    for (const QString &folder : { "disjoncteurs", "import_set", "export_target" })
        QDir(mediaFolder(folder)).removeRecursively();
}

QObject *TestConfigurationRavikParameters::openPopup()
{
    if (!showPage(QStringLiteral("ConfigurationGeneral.qml")))
        return nullptr;
    if (!click(item(QStringLiteral("ravikParametersButton"))))
        return nullptr;
    QObject *loader = item(QStringLiteral("ravikParametersLoader"));
    // The popup is the loader's item, so it is looked up after the click on the button. Waiting
    // for "opened" lets later clicks meet a popup that is fully shown.
    m_popup = loader ? loader->property("item").value<QObject *>() : nullptr;
    if (!m_popup || !QTest::qWaitFor([this] { return m_popup->property("opened").toBool(); }))
        return nullptr;
    return m_popup;
}

// The tests send their text with typeText(), which names no field, so the keys would be lost or go
// elsewhere if the edit field did not have the focus yet.
bool TestConfigurationRavikParameters::openEditDialog(QQuickItem *opener, bool doubleClicked)
{
    if (!(doubleClicked ? doubleClick(opener) : click(opener)))
        return false;
    QQuickItem *field = item(QStringLiteral("ravikEditField"));
    return field && QTest::qWaitFor([field] { return field->hasActiveFocus(); });
}

bool TestConfigurationRavikParameters::pickFolderInBrowser(const QString &folderName)
{
    const QString row = QStringLiteral("fileRow_") + folderName;
    // The rows appear as the browser lists the folder, so the item is looked up again at each turn
    // of the wait instead of being kept from the first one.
    if (!QTest::qWaitFor([&] { return item(row) && item(row)->isVisible(); }))
        return false;
    if (!click(item(row)))
        return false;
    // The browser takes a pick once it has looked at it off the window's
    // thread: its OK stays grey until then, as the operator sees it.
    if (!QTest::qWaitFor([&] { return item(QStringLiteral("okButton")) && item(QStringLiteral("okButton"))->isEnabled(); }))
        return false;
    return click(item(QStringLiteral("okButton")));
}

// A failure comes back as a text in angle brackets. It cannot equal an expected message, so the
// caller's QCOMPARE fails and prints what went wrong.
QString TestConfigurationRavikParameters::takeResultMessage()
{
    QObject *result = m_popup->property("resultPopup").value<QObject *>();
    if (!result || !QTest::qWaitFor([result] { return result->property("opened").toBool(); }))
        return QStringLiteral("<no result popup>");
    // Read before the button is clicked, while the popup still shows it.
    const QString message = result->property("messageText").toString();
    if (!click(item(QStringLiteral("validateButton")))
        || !QTest::qWaitFor([result] { return !result->property("opened").toBool(); }))
        return QStringLiteral("<result popup not closed>");
    return message;
}

void TestConfigurationRavikParameters::showsTheFilesAndSavesOnClose()
{
    QFile file(filePath(BeConfigRavikParameters::c_configRavikFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Starting values that differ from what the test leaves behind: the switch goes from
    // electrical to mechanical and the factor from 42 to 43. The key "old" is there to be dropped,
    // and to tell the first file from the saved one.
    file.write(R"({"workstation_mode": "electrical", "control_torque_factor": 42, "old": 1})");
    file.close();
    QVERIFY(openPopup());
    QQuickItem *modeSwitch = item(QStringLiteral("workstationModeSwitch"));
    QQuickItem *factor = item(QStringLiteral("controlTorqueFactorSpinBox"));
    QVERIFY(modeSwitch && factor);
    // Unchecked stands for the electrical mode and checked for the mechanical one.
    QVERIFY(!modeSwitch->property("checked").toBool());
    QCOMPARE(factor->property("value").toInt(), 42);

    // The click goes to the track inside the switch, as the step button inside the spin box is
    // clicked below, so the controls are worked as with a mouse and not by setting their
    // properties.
    QVERIFY(click(StationTest::findVisualItem(modeSwitch, QStringLiteral("switchTrack"))));
    QVERIFY(backEnd()->isMecanicalMode());
    QVERIFY(click(StationTest::findVisualItem(factor, QStringLiteral("spinBoxIncrease"))));
    QTRY_COMPARE(backEnd()->controlTorqueFactor(), 43);
    // Nothing is written before the save.
    QCOMPARE(readJson(BeConfigRavikParameters::c_configRavikFileName).value("old").toInt(), 1);

    QVERIFY(click(item(QStringLiteral("ravikSaveButton"))));
    QTRY_VERIFY(!m_popup->property("opened").toBool());
    const QJsonObject saved = readJson(BeConfigRavikParameters::c_configRavikFileName);
    QCOMPARE(saved.value("workstation_mode").toString(), QStringLiteral("mechanical"));
    QCOMPARE(saved.value("control_torque_factor").toInt(), 43);
    // The save writes the file anew instead of merging into it, so a key that the station does not
    // use is gone afterwards.
    QVERIFY(!saved.contains("old"));
    // init() removed this file and the test adds no exception, so the save writes the exceptions
    // file even when there are none.
    QVERIFY(QFileInfo(filePath(BeConfigRavikParameters::c_exceptionsFileName)).isFile());
    QCOMPARE(m_application->logLines().filter(QStringLiteral("ERROR")), QStringList());
}

void TestConfigurationRavikParameters::exceptionListsThroughTheirDialogs()
{
    QVERIFY(openPopup());
    QObject *dialog = m_popup->property("editDialog").value<QObject *>();
    // The dialog is one object for adding and editing, columns and values; its title tells the
    // cases apart. No translation is loaded, so the titles are the bare text ids joined by a
    // space.
    QVERIFY(dialog);
    // Values need a column.
    QVERIFY(!listCommand(QStringLiteral("exceptionsValuesList"), QStringLiteral("addButton"))->isEnabled());

    QVERIFY(openEditDialog(listCommand(QStringLiteral("exceptionsColumnsList"), QStringLiteral("addButton"))));
    QCOMPARE(dialog->property("title").toString(),
        QStringLiteral("ConfigurationRavikParameters_Add_a ConfigurationRavikParameters_column"));
    // The spaces around the name are dropped on saving, as the comparison with "Zone" shows.
    typeText(QStringLiteral("  Zone  "));
    pressKey(Qt::Key_Return);
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QCOMPARE(backEnd()->exceptionsColumns(), QStringList { "Zone" });
    // A new entry becomes the selected one, which is what lets the values list accept its first
    // value.
    QCOMPARE(backEnd()->selectedColumn(), 0);
    QTRY_COMPARE(item(QStringLiteral("exceptionsColumnsList"))->property("currentIndex").toInt(), 0);

    // The same value twice on purpose: duplicates are kept, and the second is selected at index 1.
    for (const QString &value : { "v1", "v1" }) {
        QVERIFY(openEditDialog(listCommand(QStringLiteral("exceptionsValuesList"), QStringLiteral("addButton"))));
        QCOMPARE(dialog->property("title").toString(),
            QStringLiteral("ConfigurationRavikParameters_Add_a ConfigurationRavikParameters_value"));
        typeText(value);
        QVERIFY(click(item(QStringLiteral("ravikEditSaveButton"))));
        QTRY_VERIFY(!dialog->property("opened").toBool());
    }
    QCOMPARE(backEnd()->exceptionsValues(), (QStringList { "v1", "v1" }));
    QTRY_COMPARE(item(QStringLiteral("exceptionsValuesList"))->property("currentIndex").toInt(), 1);

    // A double click edits the row, its text selected for retyping.
    QTRY_VERIFY(item(QStringLiteral("valueRow0")));
    QVERIFY(openEditDialog(item(QStringLiteral("valueRow0")), true));
    QCOMPARE(dialog->property("title").toString(),
        QStringLiteral("ConfigurationRavikParameters_Modify_the ConfigurationRavikParameters_value"));
    QCOMPARE(item(QStringLiteral("ravikEditField"))->property("text").toString(), QStringLiteral("v1"));
    // Typed without deleting first: the selected "v1" is replaced as a whole, where an unselected
    // one would end up mixed with "first".
    typeText(QStringLiteral("first"));
    pressKey(Qt::Key_Return);
    QTRY_VERIFY(!dialog->property("opened").toBool());
    // Both values read "v1", yet just row 0 changes, so the edit goes by the row and not by the
    // text.
    QCOMPARE(backEnd()->exceptionsValues(), (QStringList { "first", "v1" }));
    QCOMPARE(backEnd()->selectedValue(), 0);

    // The edit button renames the selected column.
    QVERIFY(openEditDialog(listCommand(QStringLiteral("exceptionsColumnsList"), QStringLiteral("editButton"))));
    typeText(QStringLiteral("Area"));
    pressKey(Qt::Key_Return);
    QTRY_COMPARE(backEnd()->exceptionsColumns(), QStringList { "Area" });
    // The values stay with their column when it is renamed from "Zone" to "Area".
    QCOMPARE(backEnd()->exceptionsValues(), (QStringList { "first", "v1" }));

    QVERIFY(click(item(QStringLiteral("ravikSaveButton"))));
    QTRY_VERIFY(!m_popup->property("opened").toBool());
    QCOMPARE(readJson(BeConfigRavikParameters::c_exceptionsFileName),
        (QJsonObject { { "Area", QJsonArray { "first", "v1" } } }));
}

void TestConfigurationRavikParameters::editDialogRefusesBlankAndCloses()
{
    QVERIFY(openPopup());
    QObject *dialog = m_popup->property("editDialog").value<QObject *>();
    QVERIFY(openEditDialog(listCommand(QStringLiteral("exceptionsColumnsList"), QStringLiteral("addButton"))));
    QQuickItem *save = item(QStringLiteral("ravikEditSaveButton"));
    QVERIFY(!save->isEnabled());
    // Three spaces are a text but count as blank, so the button stays grey. The "x" below is added
    // to them and makes the text valid.
    typeText(QStringLiteral("   "));
    QVERIFY(!save->isEnabled());
    // Return on a blank text saves nothing and stays.
    pressKey(Qt::Key_Return);
    QVERIFY(dialog->property("opened").toBool());
    typeText(QStringLiteral("x"));
    QVERIFY(save->isEnabled());

    // The two ways out without saving are tried in turn, Escape and then the cancel button. By
    // then the field holds text that could be saved, so the empty columns at the end show that
    // Escape drops it.
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QVERIFY(click(listCommand(QStringLiteral("exceptionsColumnsList"), QStringLiteral("addButton"))));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(click(item(QStringLiteral("ravikEditCancelButton"))));
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QCOMPARE(backEnd()->exceptionsColumns(), QStringList());
}

void TestConfigurationRavikParameters::deletionAsksFirst()
{
    QFile file(filePath(BeConfigRavikParameters::c_exceptionsFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written before the popup opens, since it reads the file then. The test goes from column "b"
    // and its value "b2", both at index 1, to what is left once they are deleted.
    file.write(R"({"a": ["a1"], "b": ["b1", "b2"]})");
    file.close();
    QVERIFY(openPopup());
    QObject *confirmation = m_popup->property("deleteConfirmation").value<QObject *>();
    QVERIFY(confirmation);
    QTRY_VERIFY(item(QStringLiteral("columnRow1")));
    QVERIFY(click(item(QStringLiteral("columnRow1"))));
    QCOMPARE(backEnd()->selectedColumn(), 1);
    QTRY_VERIFY(item(QStringLiteral("valueRow1")));
    QVERIFY(click(item(QStringLiteral("valueRow1"))));
    QCOMPARE(backEnd()->selectedValue(), 1);

    QVERIFY(click(listCommand(QStringLiteral("exceptionsValuesList"), QStringLiteral("deleteButton"))));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    // The question names the entry itself, "b2", so a wrong selection would be seen here before
    // anything is deleted.
    QCOMPARE(item(QStringLiteral("ravikDeleteText"))->property("text").toString(),
        QStringLiteral("ConfigurationRavikParameters_Are_you_sure_you_want_to_delete_the "
                       "ConfigurationRavikParameters_value:\n\"b2\" ?"));
    QVERIFY(click(item(QStringLiteral("ravikDeleteCancelButton"))));
    QTRY_VERIFY(!confirmation->property("opened").toBool());
    QCOMPARE(backEnd()->exceptionsValues(), (QStringList { "b1", "b2" }));

    QVERIFY(click(listCommand(QStringLiteral("exceptionsValuesList"), QStringLiteral("deleteButton"))));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    QVERIFY(click(item(QStringLiteral("ravikDeleteConfirmButton"))));
    QTRY_VERIFY(!confirmation->property("opened").toBool());
    QCOMPARE(backEnd()->exceptionsValues(), QStringList { "b1" });
    // The selection was at index 1, which is gone; it moves to the remaining "b1" at 0 rather than
    // pointing past the end.
    QCOMPARE(backEnd()->selectedValue(), 0);

    QVERIFY(click(listCommand(QStringLiteral("exceptionsColumnsList"), QStringLiteral("deleteButton"))));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    QVERIFY(item(QStringLiteral("ravikDeleteText"))->property("text").toString().endsWith(
        QStringLiteral("ConfigurationRavikParameters_column:\n\"b\" ?")));
    QVERIFY(click(item(QStringLiteral("ravikDeleteConfirmButton"))));
    // With "b" its values go too. The selection falls back to column "a", and the values list
    // follows it and shows "a1".
    QTRY_COMPARE(backEnd()->exceptionsColumns(), QStringList { "a" });
    QCOMPARE(backEnd()->selectedColumn(), 0);
    QCOMPARE(backEnd()->exceptionsValues(), QStringList { "a1" });
}

void TestConfigurationRavikParameters::importThroughTheFileBrowser()
{
    // Five old pictures against three new ones under other names: a merge would leave eight, while
    // the import is expected to replace the folder's content and leave three.
    writeImages(mediaFolder("disjoncteurs"), { "o1.png", "o2.png", "o3.png", "o4.png", "o5.png" });
    writeImages(mediaFolder("import_set"), { "n1.png", "n2.png", "n3.png" });
    QVERIFY(openPopup());
    QQuickItem *selector = item(QStringLiteral("importDetailsImagesSelector"));
    QVERIFY(selector);
    QCOMPARE(selector->property("targetUsage").toString(), QStringLiteral("detailsFile"));

    QVERIFY(click(StationTest::findVisualItem(selector, QStringLiteral("chooseButton"))));
    QVERIFY(pickFolderInBrowser(QStringLiteral("import_set")));

    // The import reports with the same text id as the export, with the number of copied files in
    // it.
    QCOMPARE(takeResultMessage(), QStringLiteral("BeConfigRavikParameters_Exportation_succeeded_with_3_file_s"));
    QCOMPARE(fileNames(mediaFolder("disjoncteurs")), (QStringList { "n1.png", "n2.png", "n3.png" }));
}

// The import replaces what is in the folder, so importing the folder into itself has to be refused
// before a file is touched. Both pictures must still be there afterwards.
void TestConfigurationRavikParameters::importFromTheDetailsFolderIsRefused()
{
    writeImages(mediaFolder("disjoncteurs"), { "o1.png", "o2.png" });
    QVERIFY(openPopup());
    QQuickItem *selector = item(QStringLiteral("importDetailsImagesSelector"));

    QVERIFY(click(StationTest::findVisualItem(selector, QStringLiteral("chooseButton"))));
    QVERIFY(pickFolderInBrowser(QStringLiteral("disjoncteurs")));

    QObject *result = m_popup->property("resultPopup").value<QObject *>();
    // The error flag is read while the popup is open, because takeResultMessage() closes it.
    QTRY_VERIFY(result->property("opened").toBool());
    QVERIFY(result->property("isErrorMessage").toBool());
    QCOMPARE(takeResultMessage(), QStringLiteral("BeConfigRavikParameters_Source_is_destination_disjoncteurs"));
    QCOMPARE(fileNames(mediaFolder("disjoncteurs")), (QStringList { "o1.png", "o2.png" }));
}

void TestConfigurationRavikParameters::exportThroughTheDestinationPopup()
{
    writeImages(mediaFolder("disjoncteurs"), { "a.png", "b.png" });
    // The target must exist beforehand, as the browser offers folders to pick and the test creates
    // none in it.
    QVERIFY(QDir().mkpath(mediaFolder("export_target")));
    QVERIFY(openPopup());
    QObject *destination = m_popup->property("destinationPopup").value<QObject *>();
    QVERIFY(destination);
    QVERIFY(destination->property("isFolderDestination").toBool());
    QCOMPARE(destination->property("targetUsage").toString(), QStringLiteral("detailsFile"));

    // The same export runs twice. The first round copies both pictures into the empty folder; the
    // second finds them there, does not overwrite them, and names both in its message.
    for (const QString &expected : { QStringLiteral("BeConfigRavikParameters_Exportation_succeeded_with_2_file_s"),
             QStringLiteral("BeConfigRavikParameters_Failed_to_copy_2_file_s_a.png, b.png_from_disjoncteurs_to_"
                            "export_target") }) {
        QVERIFY(click(item(QStringLiteral("exportDetailsImagesButton"))));
        QTRY_VERIFY(destination->property("opened").toBool());
        QQuickItem *folderSelector = item(QStringLiteral("destinationFolderSelector"));
        // The import selector on the popup has a "chooseButton" as well, so the search is limited
        // to the selector of the destination popup.
        QVERIFY(click(StationTest::findVisualItem(folderSelector, QStringLiteral("chooseButton"))));
        QVERIFY(pickFolderInBrowser(QStringLiteral("export_target")));
        // The OK of the destination popup is a second one after that of the browser, and it is
        // enabled once the picked folder has arrived.
        QTRY_VERIFY(item(QStringLiteral("destinationOkButton"))->isEnabled());
        QVERIFY(click(item(QStringLiteral("destinationOkButton"))));
        QTRY_VERIFY(!destination->property("opened").toBool());
        QCOMPARE(takeResultMessage(), expected);
    }
    // The failed second round leaves the copies of the first in place, and an export leaves the
    // source as it was.
    QCOMPARE(fileNames(mediaFolder("export_target")), (QStringList { "a.png", "b.png" }));
    QCOMPARE(fileNames(mediaFolder("disjoncteurs")), (QStringList { "a.png", "b.png" }));
}

QTEST_MAIN(TestConfigurationRavikParameters)
#include "tst_configuration_ravik_parameters.moc"
