/*
 * Drives the file browser, PDF import and destination popups through their QML and checks what
 * they return, what they leave on disk and what their back end still holds. initTestCase() makes
 * the process-wide settings once; init() builds folders, context objects, engine and window for
 * each test, and cleanup() takes them down in reverse order. In between, a test shows its popup
 * through makeHosted(), opens it by invoking a QML function and sends mouse and key events to the
 * window. Results come back through signal spies and through the host's "chosen" list. Opening,
 * listing and loading finish later than the call that starts them, so a test waits for a popup or
 * row before it relies on it.
 */
#include <station/maintenance/be_file_browser.h>
#include <utilities/kernel/station_timings.h>
#include <utilities/storage/d_folder_probe.h>
#include <test_support/wait_helpers.h>

#include <station/maintenance/tests/browser_test_folders.h>
#include <station/configuration/tests/configuration_test_application.h>
#include <configuration/directories.h>
#include <station/shell/glyph.h>
#include <utilities/models/file_info.h>
#include <test_support/quick_item_search.h>
#include <station/shell/station_qml_types.h>
#include "storage_roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <memory>

namespace {

// The single alias every test browses. Its "path" has to agree with the name archiveRoot() passes
// to internalRoot(), and its aliasName with the "{Archive}" prefix of the remembered folder in the
// settings.
const char c_folders[] = R"({"folders": [
    {"id": "{6c1f2e3a-0000-4000-8000-000000000002}", "type": "internal", "aliasName": "Archive", "path": "archive",
     "enabled": true}
]})";

//! The configuration screen's application stand-in, which also tells whether a file exists.
class FileCheckingApplication : public ConfigurationTest::StandInApplication
{
    Q_OBJECT

public:
    using StandInApplication::StandInApplication;
    // Invokable so that QML can call it on the "application" context property. A directory gives
    // false, as does a path that does not exist.
    Q_INVOKABLE bool isFileExists(const QString &filePath) const { return QFileInfo(filePath).isFile(); }
};

} // namespace

/*!
 * The browser popup of the program's resources over a real folders
 * configuration in a temporary storage root, driven offscreen by mouse and
 * keys, with a stand-in application and access manager.
 */
class TestBeFileBrowserPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, and init() and cleanup() around every test
    // function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void doubleClickOnAFileChoosesIt();
    void folderSelection_data();
    void folderSelection();
    void escapeRejectsOnceAndEmptiesTheBrowser();
    void deleteButtonFollowsTheRight_data();
    void deleteButtonFollowsTheRight();
    void confirmedDeletionRemovesTheFile();
    void failedDeletionIsNotified();
    void createFolderFromThePopup();
    void multiSelectionCountsAndReturnsTheRows();
    void longPressTogglesWithoutATap();

    void pdfPageIsImportedAsAnImage();
    void pdfImportEscapeRejectsOnce();
    void pdfPreviewImportsTheChosenPage();
    void pdfPreviewRefusesAFileOfTheOtherMode();
    void pdfPreviewEndsWithoutAResult_data();
    void pdfPreviewEndsWithoutAResult();

    void destinationFileName_data();
    void destinationFileName();
    void replacingAFileNeedsASecondOk();
    void folderDestination();

private:
    //! Shows a browser popup; \a properties are set before it opens.
    //! Shows \a popup (QML with the id "panel") in a host item; \a properties are set on it.
    QObject *makeHosted(const QByteArray &popup, const QVariantMap &properties);
    // The popup is created but still closed on return, so a test can attach its spies before
    // anything is opened.
    QObject *makePanel(const QVariantMap &properties = {});
    //! Shows a destination popup for the Archive root; \a properties are set before it opens.
    QObject *openDestination(const QVariantMap &properties);
    //! Writes a PDF of two pages into the Archive root and opens the PDF import popup on it.
    QObject *openPdfImport();
    void writeTwoPagePdf() const;
    //! Checks a result [file, page image, page number] of the second, black page of the PDF \a pdfPath.
    //! Shows the last page of the loaded two-page PDF, accepts it, and checks what came back.
    void acceptSecondPage(QObject *panel) const;
    // Static and void: the QCOMPARE and QVERIFY macros leave the function with a bare return, so a
    // helper that uses them cannot return a value.
    static void checkSecondPageImported(const QVariantList &result, const QString &pdfPath);
    //! Writes a PDF of two pages into the Archive root and asks the editor-only PDF import for a file.
    QObject *openPdfPreview(bool external);
    //! The system's dialog cannot be driven offscreen: its accept handler gets the file's URL.
    static void acceptInDialog(QObject *panel, const QString &filePath)
    {
        QVERIFY(QMetaObject::invokeMethod(
            panel, "processDialogSelection", Q_ARG(QVariant, QUrl::fromLocalFile(filePath).toString())));
    }
    void typeName(const QString &text);
    void openFiles(QObject *panel, const QStringList &filters = { QStringLiteral("*.txt") });
    // Searches the window's item tree anew at each call and gives null while no such item exists.
    // Rows appear only when the listing arrives, so wait for them with QTRY_VERIFY before
    // dereferencing the result.
    QQuickItem *item(const QString &objectName) const
    {
        return StationTest::findVisualItem(m_window->contentItem(), objectName);
    }
    // Both report false instead of failing by themselves, so wrap each call in QVERIFY; a click
    // that never happened would otherwise show up only as a later timeout.
    bool click(const QString &objectName) const;
    bool doubleClick(const QString &objectName) const;
    //! What the popup returned, read as it returned it: paths, or lists of names.
    QVariantList chosen() const { return m_host->property("chosen").toList(); }
    QString archiveRoot() const { return BrowserTestFolders::internalRoot("archive"); }
    // Null if the popup's "backEnd" property does not hold a BeFileBrowser.
    BeFileBrowser *backEnd(QObject *panel) const
    {
        return qobject_cast<BeFileBrowser *>(panel->property("backEnd").value<QObject *>());
    }

    // The storage roots are pointed here once for the whole run. The directory itself stays until
    // the test object is destroyed; cleanup() removes only the internal storage directory between
    // tests.
    QTemporaryDir m_root;
    // Registered once and handed to each new engine as a context property; nothing here deletes
    // it.
    QObject *m_glyph = nullptr;
    // From here to m_window the members are declared in the order init() builds them, each one
    // resting on those before it. The context properties are raw pointers into these objects, so
    // the engine has to go before them.
    std::unique_ptr<BrowserTestFolders> m_folders;
    std::unique_ptr<FileCheckingApplication> m_application;
    std::unique_ptr<ConfigurationTest::StandInAccessControlManager> m_access;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Holds the popup of the running test. makeHosted() replaces it, which destroys the popup
    // shown before and leaves earlier pointers to it dangling.
    std::unique_ptr<QObject> m_host;    //! A folder that answers is waited for as long as anything a test waits for: no verdict rides on the machine's speed.
    // Filled by initTestCase() and kept as long as the test object, so it covers all the tests.
    std::optional<StationTimings::Override> m_probeWaits;
};

void TestBeFileBrowserPanel::initTestCase()
{
    // Put in place before any browser exists, so that no probe starts with the ordinary waits.
    m_probeWaits.emplace(StationTimings::Override::Entries {
        { DFolderProbe::WaitTiming, StationTest::c_eventuallyMs }, { DFolderProbe::ReadWaitTiming, StationTest::c_eventuallyMs } });
    // A default-constructed QSettings takes its storage place from the organization and
    // application names, so these must be set before init() clears and writes settings.
    QCoreApplication::setOrganizationName(QStringLiteral("StationTest"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("station.test"));
    // Qt Quick accepts a scene graph backend only before the first QQuickWindow is made. The
    // software one renders without a graphics device.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QVERIFY(m_root.isValid());
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
    // The QML types have to be registered before an engine loads a popup that uses them.
    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
}

void TestBeFileBrowserPanel::init()
{
    // Confirming a choice writes the last folder to the settings, so they are emptied here;
    // otherwise a test would open where the one before it ended.
    QSettings().clear();
    // The opening then picks the Archive alias and starts at its root.
    QSettings().setValue(BeFileBrowser::SETTINGS_LAST_DIR_PREFIX + "default", "{Archive}/gone");
    // The folders configuration comes first, since archiveRoot() and the "directories" context
    // property both depend on it.
    m_folders = std::make_unique<BrowserTestFolders>(c_folders);
    // mkpath also creates missing parent directories, so this works after cleanup() has removed
    // the whole internal storage.
    QVERIFY(QDir(archiveRoot()).mkpath("sub"));
    // Three empty files: two match the "*.txt" filter of openFiles() and "c.png" does not, which
    // lets a test see the filter at work. Each QFile closes at the end of its loop pass.
    for (const char *name : { "a.txt", "b.txt", "c.png" }) {
        QFile file(archiveRoot() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_application = std::make_unique<FileCheckingApplication>(false);
    m_access = std::make_unique<ConfigurationTest::StandInAccessControlManager>();
    m_engine = std::make_unique<QQmlEngine>();
    // QML looks these names up while the popup is being created, so they are set on the root
    // context before makeHosted() is called.
    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty("application", m_application.get());
    context->setContextProperty("accessControlManager", m_access.get());
    context->setContextProperty("directories", &m_folders->directories);
    context->setContextProperty("glyphFont", m_glyph);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1600, 900);
    m_window->show();
    // Input is sent to the window by position, so a test must not begin before the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestBeFileBrowserPanel::cleanup()
{
    // The popup goes first, while the window, the engine and the context objects its bindings
    // refer to still exist.
    m_host.reset();
    // Objects released with deleteLater() would otherwise wait for the event loop and outlive the
    // engine; this delivers their deletion now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    m_engine.reset();
    m_access.reset();
    m_application.reset();
    m_folders.reset();
    // init() adds files but removes none, so a "NEW" folder or a "doc.pdf" left by one test would
    // turn up in the listing of the next.
    QDir(PreConfiguration::getInternalStorageDirectoryPath()).removeRecursively();
}

QObject *TestBeFileBrowserPanel::makeHosted(const QByteArray &popup, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    // keep() wraps its argument in an array because concat() flattens one level. Keeping the list
    // ["a.txt", "b.txt"] thus adds one entry, not two, and the size of "chosen" stays the number
    // of kept results.
    component.setData("import QtQuick 2.15\nimport \"qrc:/maintenance\"\n"
                      "Item { anchors.fill: parent; property alias panel: panel\n"
                      // The items live as long as the browser is open: read them when they come.
                      "    property var chosen: []\n"
                      "    function keep(item) { chosen = chosen.concat([item]) }\n"
            + popup + " }",
        QUrl(QStringLiteral("qrc:/tst_be_file_browser_panel.qml")));
    // Creation is split in two so that the host gets its parent before it is completed:
    // "anchors.fill: parent" then has an item to fill, and the popup is in the window when its
    // completion handlers run.
    auto *host = qobject_cast<QQuickItem *>(component.beginCreate(m_engine->rootContext()));
    // A QML error ends here with the engine's message in the log and a null result, leaving the
    // previous host in place.
    if (!host) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    host->setParentItem(m_window->contentItem());
    component.completeCreate();
    // Deletes the host of an earlier call, with its popup, and takes ownership of the new one.
    m_host.reset(host);
    QObject *panel = host->property("panel").value<QObject *>();
    // A key must name a property the popup declares; setProperty() would otherwise just add a
    // dynamic property that QML does not see. The map is walked in key order, not in the order the
    // caller wrote, so no property may rely on another having been set first.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        panel->setProperty(it.key().toUtf8().constData(), it.value());
    return panel;
}

QObject *TestBeFileBrowserPanel::makePanel(const QVariantMap &properties)
{
    // Each handler keeps plain data, a path or a list of names, rather than the item itself. A
    // selection without an item is kept as null.
    return makeHosted("FileBrowserPanel { id: panel\n"
                      "    onSelectionDone: keep(item ? item.fFPth : null)\n"
                      "    onMultiSelectionDone: keep(items.map(function(i) { return i.name })) }",
        properties);
}

void TestBeFileBrowserPanel::openFiles(QObject *panel, const QStringList &filters)
{
    // Parameters of a QML function appear as QVariant to the meta-object system, so each argument
    // is wrapped; a plain QString argument would not match the signature.
    QMetaObject::invokeMethod(panel, "browseFile", Q_ARG(QVariant, QStringLiteral("media")), Q_ARG(QVariant, QString()),
        Q_ARG(QVariant, QString()), Q_ARG(QVariant, filters), Q_ARG(QVariant, false));
}

bool TestBeFileBrowserPanel::click(const QString &objectName) const
{
    // The same demands a user meets: the item must be there, visible and enabled. The event goes
    // to its centre in scene coordinates, so an item 100 wide and 20 high is hit at its local
    // point (50, 10).
    QQuickItem *target = item(objectName);
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

bool TestBeFileBrowserPanel::doubleClick(const QString &objectName) const
{
    // Unlike click(), this does not ask whether the item is enabled.
    QQuickItem *target = item(objectName);
    if (!target || !target->isVisible())
        return false;
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

void TestBeFileBrowserPanel::doubleClickOnAFileChoosesIt()
{
    QObject *panel = makePanel();
    QVERIFY(panel);
    // The spies are attached before the browser opens, so no signal is missed. The local name
    // hides the method chosen(), which is why it is called through "this" below.
    QSignalSpy chosen(panel, SIGNAL(selectionDone(FileInfo *)));
    QSignalSpy rejected(panel, SIGNAL(rejected()));
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_b.txt"));
    QVERIFY(!item("fileRow_c.png"));
    // The alias box shows the alias the browser chose.
    QCOMPARE(item("aliasBox")->property("contentText").toString(), QStringLiteral("Archive"));

    QVERIFY(doubleClick("fileRow_b.txt"));

    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(this->chosen(), QVariantList { QVariant(archiveRoot() + "/b.txt") });
    QTRY_VERIFY(!panel->property("opened").toBool());
    QCOMPARE(rejected.count(), 0);
    // Closing after a choice empties the back end just as a rejection does.
    QVERIFY(backEnd(panel)->aliasesModel().isEmpty());
    // The choice was confirmed at the alias root: that is the usage's folder now.
    QCOMPARE(QSettings().value("FileBrowser/LastDirectory/default").toString(), QStringLiteral("{Archive}/."));
}

void TestBeFileBrowserPanel::folderSelection_data()
{
    QTest::addColumn<QString>("highlight");
    QTest::addColumn<QString>("expected");

    QTest::newRow("highlighted sub-folder") << "fileRow_sub"
                                            << "/sub";
    // With no row highlighted the expected suffix is empty, so the choice must be the folder being
    // shown, here the alias root itself.
    QTest::newRow("nothing highlighted") << QString() << QString();
}

void TestBeFileBrowserPanel::folderSelection()
{
    QFETCH(QString, highlight);
    QFETCH(QString, expected);

    QObject *panel = makePanel();
    QSignalSpy chosen(panel, SIGNAL(selectionDone(FileInfo *)));
    QMetaObject::invokeMethod(
        panel, "browseFolder", Q_ARG(QVariant, QStringLiteral("media")), Q_ARG(QVariant, QString()));
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_sub"));
    // Folders only.
    QVERIFY(!item("fileRow_a.txt"));
    if (!highlight.isEmpty())
        QVERIFY(click(highlight));
    // The choice is taken once the browser looked at it.
    QTRY_VERIFY(item("okButton")->isEnabled());

    // click() refuses a disabled button, so the wait above is needed: right after the highlight
    // the button may still be disabled.
    QVERIFY(click("okButton"));

    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(this->chosen(), QVariantList { QVariant(archiveRoot() + expected) });
}

void TestBeFileBrowserPanel::escapeRejectsOnceAndEmptiesTheBrowser()
{
    QObject *panel = makePanel();
    QSignalSpy chosen(panel, SIGNAL(selectionDone(FileInfo *)));
    QSignalSpy rejected(panel, SIGNAL(rejected()));
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    // Shows that the model was filled, without which the emptiness checked after the Escape would
    // prove nothing.
    QVERIFY(!backEnd(panel)->aliasesModel().isEmpty());

    QTest::keyClick(m_window.get(), Qt::Key_Escape);

    QTRY_VERIFY(!panel->property("opened").toBool());
    // The count is compared with exactly 1, so a popup that reports both the key and its closing
    // as a rejection would fail.
    QTRY_COMPARE(rejected.count(), 1);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(backEnd(panel)->aliasesModel().isEmpty());
    QCOMPARE(backEnd(panel)->folderContentModel()->length(), 0);
}

void TestBeFileBrowserPanel::deleteButtonFollowsTheRight_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("with the right") << true;
    QTest::newRow("without the right") << false;
}

void TestBeFileBrowserPanel::deleteButtonFollowsTheRight()
{
    QFETCH(bool, allowed);
    // Set before the popup is created, so that the first reading of the right already sees it.
    m_access->setAllowed(allowed);
    QObject *panel = makePanel();
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_a.txt"));
    QCOMPARE(item("deleteButton")->isVisible(), allowed);
    // The right is read again when the user changes.
    m_access->setAllowed(!allowed);
    // Compared without waiting: the button has to follow the change within the setAllowed() call
    // itself.
    QCOMPARE(item("deleteButton")->isVisible(), !allowed);
}

void TestBeFileBrowserPanel::confirmedDeletionRemovesTheFile()
{
    m_access->setAllowed(true);
    QObject *panel = makePanel();
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_a.txt"));
    // Nothing is highlighted yet, so there is nothing to delete even with the right.
    QVERIFY(!item("deleteButton")->isEnabled());
    QVERIFY(click("fileRow_a.txt"));
    QTRY_VERIFY(item("deleteButton")->isEnabled());

    QVERIFY(click("deleteButton"));
    // The confirmation button may not exist until its dialog is shown, so the pointer is tested
    // before its visibility.
    QTRY_VERIFY(item("confirmDeleteButton") && item("confirmDeleteButton")->isVisible());
    QVERIFY(click("confirmDeleteButton"));

    // The disk and the listing are awaited separately, since the row can vanish later than the
    // file.
    QTRY_VERIFY(!QFileInfo::exists(archiveRoot() + "/a.txt"));
    QTRY_VERIFY(!item("fileRow_a.txt"));
    QVERIFY(item("fileRow_b.txt"));
    QVERIFY(panel->property("opened").toBool());
}

void TestBeFileBrowserPanel::failedDeletionIsNotified()
{
    m_access->setAllowed(true);
    QObject *panel = makePanel();
    openFiles(panel);
    QTRY_VERIFY(item("fileRow_a.txt"));
    QVERIFY(click("fileRow_a.txt"));
    QTRY_VERIFY(item("deleteButton")->isEnabled());
    // Gone behind the page's back.
    QVERIFY(QFile::remove(archiveRoot() + "/a.txt"));

    QVERIFY(click("deleteButton"));
    QTRY_VERIFY(item("confirmDeleteButton") && item("confirmDeleteButton")->isVisible());
    QVERIFY(click("confirmDeleteButton"));

    // filter() keeps the recorded calls that contain the text. Exactly one is expected, and the
    // next check looks at how it begins.
    QTRY_COMPARE(m_application->calls().filter("notifyError").size(), 1);
    QVERIFY2(
        m_application->calls().filter("notifyError").first().startsWith("notifyError(FileBrowserPanel_Delete_failed"),
        qPrintable(m_application->calls().join('\n')));
}

void TestBeFileBrowserPanel::createFolderFromThePopup()
{
    QObject *panel = makePanel({ { "allowFolderCreation", true } });
    QMetaObject::invokeMethod(
        panel, "browseFolder", Q_ARG(QVariant, QStringLiteral("media")), Q_ARG(QVariant, QString()));
    QTRY_VERIFY(panel->property("opened").toBool());
    QVERIFY(click("createFolderButton"));
    // Key events go to the item with the active focus, so the typed letters would miss the field
    // if they were sent before it has it.
    QTRY_VERIFY(item("folderNameField") && item("folderNameField")->hasActiveFocus());
    QVERIFY(!item("createFolderOkButton")->isEnabled());
    // Typed one key at a time, as a user would; the three letters make up the folder name "NEW"
    // looked for below.
    for (const char *key : { "N", "E", "W" })
        QTest::keyClick(m_window.get(), key[0]);
    QTRY_VERIFY(item("createFolderOkButton")->isEnabled());

    QVERIFY(click("createFolderOkButton"));

    QTRY_VERIFY(QFileInfo(archiveRoot() + "/NEW").isDir());
    QTRY_VERIFY(item("fileRow_NEW"));
}

void TestBeFileBrowserPanel::multiSelectionCountsAndReturnsTheRows()
{
    // Multiple selection is switched on before the popup opens, and its result comes through
    // multiSelectionDone instead of selectionDone.
    QObject *panel = makePanel({ { "multiSelection", true } });
    QSignalSpy chosen(panel, SIGNAL(multiSelectionDone(QVariant)));
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_b.txt"));
    QVERIFY(!item("okButton")->isEnabled());
    QVERIFY(!item("selectionCounter")->isVisible());

    QVERIFY(click("fileRow_a.txt"));
    // A tap while a row is selected adds the row.
    QVERIFY(click("fileRow_b.txt"));

    QTRY_COMPARE(backEnd(panel)->selectedItems()->length(), 2);
    QVERIFY(item("selectionCounter")->isVisible());
    QTRY_VERIFY(item("okButton")->isEnabled());
    QVERIFY(click("okButton"));
    QTRY_COMPARE(chosen.count(), 1);
    // One entry, because both names arrive in a single signal and keep() stores the list whole.
    QCOMPARE(this->chosen().size(), 1);
    QCOMPARE(this->chosen().first().toStringList(), (QStringList { "a.txt", "b.txt" }));
}

void TestBeFileBrowserPanel::longPressTogglesWithoutATap()
{
    QObject *panel = makePanel({ { "multiSelection", true } });
    openFiles(panel);
    QTRY_VERIFY(item("fileRow_b.txt"));
    // The spies sit on the list itself, which tells a tap from a change of the selection; the back
    // end alone could not show that a tap was reported as well.
    QSignalSpy taps(item("filesList"), SIGNAL(singleClickedOnIndex(int)));
    QSignalSpy selection(item("filesList"), SIGNAL(selectionChanged(QVariant)));
    QQuickItem *row = item("fileRow_b.txt");
    // Worked out once and used for both long presses, so the row has to stay where it is.
    const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();

    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    // Held until the press counts as long.
    QTRY_COMPARE(selection.count(), 1);
    // The button is let go only after the selection has changed. This release ends the long press
    // and must not count as a tap, which would show in the "taps" spy.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);

    QCOMPARE(taps.count(), 0);
    QCOMPARE(backEnd(panel)->selectedItems()->length(), 1);
    QCOMPARE(backEnd(panel)->selectedItems()->m_items.first()->name(), QStringLiteral("b.txt"));
    // A long press again takes the row out.
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_COMPARE(selection.count(), 2);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(backEnd(panel)->selectedItems()->length(), 0);
    QCOMPARE(taps.count(), 0);
}

void TestBeFileBrowserPanel::writeTwoPagePdf() const
{
    // Two pages, the second drawn black, so that the image shows which page it is.
    QPdfWriter writer(archiveRoot() + "/doc.pdf");
    // At 72 dots per inch one unit is one point. An A4 page is then about 595 by 842 units, so the
    // 2000 by 2000 rectangle below covers it completely.
    writer.setResolution(72);
    {
        // The inner block ends the painter, and with it the document, while the writer still
        // exists. The file is complete when the method returns and can be opened at once.
        QPainter painter(&writer);
        painter.drawText(100, 100, "first");
        writer.newPage();
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::black);
    }
}

void TestBeFileBrowserPanel::acceptSecondPage(QObject *panel) const
{
    QObject *preview = panel->property("preview").value<QObject *>();
    // The page count and the page to go to are known only once the document is loaded.
    QTRY_VERIFY(preview->property("loaded").toBool());
    QCOMPARE(preview->property("pageCount").toInt(), 2);
    // Pages count from 1, so the last of two is number 2.
    QMetaObject::invokeMethod(preview, "goToLast");
    QTRY_COMPARE(preview->property("pageNumber").toInt(), 2);

    QVERIFY(click("okButton"));

    QTRY_COMPARE(chosen().size(), 1);
    // The first entry of chosen() is itself a list, the three values the popup's handler kept
    // together.
    checkSecondPageImported(chosen().first().toList(), archiveRoot() + "/doc.pdf");
}

void TestBeFileBrowserPanel::checkSecondPageImported(const QVariantList &result, const QString &pdfPath)
{
    QCOMPARE(result.size(), 3);
    QCOMPARE(result.at(0).toString(), pdfPath);
    // The number and the picture are checked separately: a correct number beside an image of the
    // first page would fail at the centre pixel, which is black only on the second.
    QCOMPARE(result.at(2).toInt(), 2);
    // Loads the file named in the result. QImage is null if that cannot be read, and the path is
    // then shown in the failure message.
    const QImage image(result.at(1).toString());
    QVERIFY2(!image.isNull(), qPrintable(result.at(1).toString()));
    QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(Qt::black));
}

QObject *TestBeFileBrowserPanel::openPdfImport()
{
    writeTwoPagePdf();
    // A rejection is kept in the same list as a result, so one look at chosen() tells what came
    // back, how often and in which order.
    QObject *panel = makeHosted("PdfFileImportPanel { id: panel\n"
                                "    onSelectionDone: keep([item ? item.fFPth : null, extractedItem, pageNum])\n"
                                "    onRejected: keep(\"rejected\") }",
        {});
    if (panel)
        openFiles(panel, { QStringLiteral("*.pdf") });
    return panel;
}

void TestBeFileBrowserPanel::pdfPageIsImportedAsAnImage()
{
    QObject *panel = openPdfImport();
    QVERIFY(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_doc.pdf"));
    QVERIFY(!item("fileRow_a.txt"));
    // No PDF is chosen yet, so there is no page to import.
    QVERIFY(!item("okButton")->isEnabled());
    QVERIFY(click("fileRow_doc.pdf"));
    acceptSecondPage(panel);
    // A failed check inside acceptSecondPage() returns only from that helper, so the test has to
    // stop itself here.
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!panel->property("opened").toBool());
    QVERIFY(backEnd(panel)->aliasesModel().isEmpty());
}

void TestBeFileBrowserPanel::pdfImportEscapeRejectsOnce()
{
    QObject *panel = openPdfImport();
    QTRY_VERIFY(panel->property("opened").toBool());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!panel->property("opened").toBool());
    // Compares the whole list, so a result beside the rejection, or a second rejection already
    // received, would fail.
    QTRY_COMPARE(chosen(), QVariantList { QVariant(QStringLiteral("rejected")) });
    QVERIFY(backEnd(panel)->aliasesModel().isEmpty());
}

QObject *TestBeFileBrowserPanel::openPdfPreview(bool external)
{
    writeTwoPagePdf();
    // The small "errors" object stands in for the notifier and writes to the same list as the
    // handlers, which makes the order of an error and the rejection after it checkable.
    QObject *panel = makeHosted("PdfFileImportPreviewPanel { id: panel; notifier: errors\n"
                                "    onSelectionDoneInWindows: keep([originalItem, extractedItem, pageNumber])\n"
                                "    onRejected: keep(\"rejected\") }\n"
                                "QtObject { id: errors; function showError(text) { keep([\"error\", text]) } }",
        {});
    if (!panel)
        return nullptr;
    // The last argument asks for external files only; openFiles() passes false in this place.
    QMetaObject::invokeMethod(panel, "browseFile", Q_ARG(QVariant, QStringLiteral("media")), Q_ARG(QVariant, QString()),
        Q_ARG(QVariant, QString()), Q_ARG(QVariant, QStringList { QStringLiteral("*.pdf") }), Q_ARG(QVariant, external));
    return panel;
}

void TestBeFileBrowserPanel::pdfPreviewImportsTheChosenPage()
{
    QObject *panel = openPdfPreview(false);
    QVERIFY(panel);
    // Asking for a file does not open the popup by itself; it opens once the dialog has delivered
    // an acceptable file.
    QVERIFY(!panel->property("opened").toBool());
    acceptInDialog(panel, archiveRoot() + "/doc.pdf");
    QTRY_VERIFY(panel->property("opened").toBool());
    QCOMPARE(panel->property("selectedItem").toString(), archiveRoot() + "/doc.pdf");
    acceptSecondPage(panel);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!panel->property("opened").toBool());
}

void TestBeFileBrowserPanel::pdfPreviewRefusesAFileOfTheOtherMode()
{
    // A local file in the external-only mode.
    QObject *panel = openPdfPreview(true);
    QVERIFY(panel);
    acceptInDialog(panel, archiveRoot() + "/doc.pdf");

    // The error comes first and the rejection second, two entries in all.
    QTRY_COMPARE(chosen().size(), 2);
    QCOMPARE(chosen().at(0).toList(),
        (QVariantList { QStringLiteral("error"), QStringLiteral("UiFileSelector_Err_local_file_slected_in_external_only") }));
    QCOMPARE(chosen().at(1), QVariant(QStringLiteral("rejected")));
    QVERIFY(!panel->property("opened").toBool());
    // A refused file leaves nothing behind: no selected path, and the mode asked for with "true"
    // is back to false for the next call.
    QCOMPARE(panel->property("selectedItem").toString(), QString());
    QCOMPARE(panel->property("isExternalFilesOnlyMode").toBool(), false);
}

void TestBeFileBrowserPanel::pdfPreviewEndsWithoutAResult_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel") << false;
    QTest::newRow("escape") << true;
}

void TestBeFileBrowserPanel::pdfPreviewEndsWithoutAResult()
{
    QFETCH(bool, escape);
    QObject *panel = openPdfPreview(false);
    QVERIFY(panel);
    acceptInDialog(panel, archiveRoot() + "/doc.pdf");
    QTRY_VERIFY(panel->property("opened").toBool());

    // Both ways out must end alike: one rejection, no result and the selected path cleared.
    if (escape)
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
    else
        QVERIFY(click("cancelButton"));

    QTRY_VERIFY(!panel->property("opened").toBool());
    QTRY_COMPARE(chosen(), QVariantList { QVariant(QStringLiteral("rejected")) });
    QCOMPARE(panel->property("selectedItem").toString(), QString());
}

QObject *TestBeFileBrowserPanel::openDestination(const QVariantMap &properties)
{
    QVariantMap all = properties;
    // Replaces any "path" the caller passed, so the tests can always expect archiveRoot() as the
    // first value of the signal.
    all.insert("path", archiveRoot());
    QObject *popup = makeHosted("SetFileDestinationPopup { id: panel }", all);
    if (popup)
        QMetaObject::invokeMethod(popup, "open");
    return popup;
}

void TestBeFileBrowserPanel::typeName(const QString &text)
{
    // The click gives the field the focus. Text already there stays, so typing "a" and later "b"
    // makes "ab".
    QVERIFY(click("destinationFileNameField"));
    // Use Latin-1 text only; toLatin1() turns any other character into 0.
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
}

void TestBeFileBrowserPanel::destinationFileName_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("extension added") << "csv"
                                     << "report"
                                     << "report.csv";
    // The extension is compared without regard to case: "REPORT.CSV" already ends in "csv" and
    // must not become "REPORT.CSV.csv".
    QTest::newRow("extension of another case kept") << "csv"
                                                    << "REPORT.CSV"
                                                    << "REPORT.CSV";
    QTest::newRow("no extension") << QString() << "notes"
                                  << "notes";
    // The slash and the space are dropped as they are typed and the rest is kept, so "a/b c" ends
    // up as "abc".
    QTest::newRow("characters refused") << QString() << "a/b c"
                                        << "abc";
}

void TestBeFileBrowserPanel::destinationFileName()
{
    QFETCH(QString, extension);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QObject *popup = openDestination({ { "extention", extension } });
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QSignalSpy destination(popup, SIGNAL(setDestination(QString, QString)));
    // An empty name cannot be accepted.
    QVERIFY(!item("destinationOkButton")->isEnabled());
    typeName(typed);

    QVERIFY(click("destinationOkButton"));

    QTRY_COMPARE(destination.count(), 1);
    // The signal carries the folder and the file name apart, not as one path.
    QCOMPARE(destination.first(), (QVariantList { archiveRoot(), expected }));
    QTRY_VERIFY(!popup->property("opened").toBool());
}

void TestBeFileBrowserPanel::replacingAFileNeedsASecondOk()
{
    QObject *popup = openDestination({ { "extention", "txt" } });
    QTRY_VERIFY(popup->property("opened").toBool());
    QSignalSpy destination(popup, SIGNAL(setDestination(QString, QString)));
    typeName("a");

    QVERIFY(click("destinationOkButton"));
    // "a" with the extension "txt" is "a.txt", which init() has created, so the first OK only
    // brings up the warning.
    QTRY_VERIFY(item("replaceWarning")->isVisible());
    QCOMPARE(destination.count(), 0);
    QVERIFY(popup->property("opened").toBool());
    // Editing the name asks again.
    typeName("b");
    // "ab.txt" does not exist, so after the edit the warning is gone and a single OK is enough.
    QVERIFY(!item("replaceWarning")->isVisible());
    QVERIFY(click("destinationOkButton"));
    QTRY_COMPARE(destination.count(), 1);
    QCOMPARE(destination.first(), (QVariantList { archiveRoot(), QStringLiteral("ab.txt") }));

    // "a.txt" again: the second OK confirms the replacement.
    popup = openDestination({ { "extention", "txt" } });
    QTRY_VERIFY(popup->property("opened").toBool());
    // The first popup was destroyed when the new host replaced it, so the new popup needs its own
    // spy.
    QSignalSpy replaced(popup, SIGNAL(setDestination(QString, QString)));
    typeName("a");
    QVERIFY(click("destinationOkButton"));
    QTRY_VERIFY(item("replaceWarning")->isVisible());
    QVERIFY(click("destinationOkButton"));
    QTRY_COMPARE(replaced.count(), 1);
    QCOMPARE(replaced.first(), (QVariantList { archiveRoot(), QStringLiteral("a.txt") }));
}

void TestBeFileBrowserPanel::folderDestination()
{
    QObject *popup = openDestination({ { "isFolderDestination", true } });
    QTRY_VERIFY(popup->property("opened").toBool());
    QSignalSpy destination(popup, SIGNAL(setDestination(QString, QString)));
    QVERIFY(!item("destinationFileNameField")->isVisible());
    QVERIFY(click("destinationOkButton"));
    QTRY_COMPARE(destination.count(), 1);
    // For a folder the name field is hidden, OK works without any typing, and the file name in the
    // signal is empty.
    QCOMPARE(destination.first(), (QVariantList { archiveRoot(), QString() }));
}

// Supplies main() with a GUI application. The moc output is included after it because the classes
// with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestBeFileBrowserPanel)
#include "tst_be_file_browser_panel.moc"
