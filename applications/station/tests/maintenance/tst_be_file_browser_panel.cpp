/*
 * Operates the file browser popup with simulated mouse and key input, then checks what it returns,
 * what changes on disk and what its back-end still holds. For each test, init() builds a folder
 * with known files, the objects that the QML code reaches by name, and a window. makePanel() then
 * puts the popup in that window, and browseFile or browseFolder opens it. The tests find items by
 * object name and poll for results, since listing, opening and closing take turns of the event
 * loop. cleanup() takes everything down in the reverse order.
 */
#include "be_file_browser.h"

#include "configuration_test_application.h"
#include "directories.h"
#include "fake_share_manager.h"
#include "glyph.h"
#include "models/file_info.h"
#include "quick_item_search.h"
#include "station_qml_types.h"
#include "storage_roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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

#include <memory>

using SysconfigTest::FakeShareManager;
using SysconfigTest::FakeShareManagerFactory;

namespace {

// The alias name must agree with the "{Archive}/gone" setting written in init(), and the path with
// archiveRoot(); changing one alone makes the popup open elsewhere.
const char c_folders[] = R"({"folders": [
    {"id": "{6c1f2e3a-0000-4000-8000-000000000002}", "type": "internal", "aliasName": "Archive", "path": "archive",
     "enabled": true}
]})";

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

private:
    //! Shows a browser popup; \a properties are set before it opens.
    QObject *makePanel(const QVariantMap &properties = {});
    // The default filter lets a.txt and b.txt through and leaves out c.png, which init() also
    // creates.
    void openFiles(QObject *panel, const QStringList &filters = { QStringLiteral("*.txt") });
    // Searches down from the window's content, so it needs m_window. The tests take a null result
    // as the absence of the item.
    QQuickItem *item(const QString &objectName) const
    {
        return StationTest::findVisualItem(m_window->contentItem(), objectName);
    }
    bool click(const QString &objectName) const;
    bool doubleClick(const QString &objectName) const;
    //! What the popup returned, read as it returned it: paths, or lists of names.
    QVariantList chosen() const { return m_host->property("chosen").toList(); }
    QString archiveRoot() const { return PreConfiguration::getInternalStorageDirectoryPath() + "/archive"; }
    // Null when the popup's backEnd property does not hold a BeFileBrowser.
    BeFileBrowser *backEnd(QObject *panel) const
    {
        return qobject_cast<BeFileBrowser *>(panel->property("backEnd").value<QObject *>());
    }

    // Lives for the whole run because the storage roots are set only once; between tests,
    // cleanup() removes the internal storage inside it.
    QTemporaryDir m_root;
    // Obtained once in initTestCase() and lent to each test's engine; it is not deleted here.
    QObject *m_glyph = nullptr;
    // From here on, the members stand in the order in which they are made. Their implicit
    // destruction therefore runs in the same order as cleanup(): host, window, engine, then the
    // objects that the engine's context points to.
    std::unique_ptr<QTemporaryDir> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
    std::unique_ptr<Directories> m_directories;
    std::unique_ptr<ConfigurationTest::StandInApplication> m_application;
    std::unique_ptr<ConfigurationTest::StandInAccessControlManager> m_access;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_host;
};

void TestBeFileBrowserPanel::initTestCase()
{
    // QSettings() without arguments finds its store through these names, so they are set before
    // init() first clears and writes settings.
    QCoreApplication::setOrganizationName(QStringLiteral("StationTest"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("station.test"));
    // The backend has to be chosen before the first QQuickWindow is made. Software rendering needs
    // no graphics hardware.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QVERIFY(m_root.isValid());
    // Has to succeed before any test runs: init() writes below the internal storage path, and
    // cleanup() deletes that directory with all its content.
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
}

void TestBeFileBrowserPanel::init()
{
    // Drops what the previous test stored, such as the last directory written when a choice is
    // confirmed.
    QSettings().clear();
    // The opening then picks the Archive alias and starts at its root.
    QSettings().setValue(BeFileBrowser::SETTINGS_LAST_DIR_PREFIX + "default", "{Archive}/gone");
    // Holds the database and trash paths given to Directories, so it is made before that object
    // and removed after it.
    m_sync = std::make_unique<QTemporaryDir>();
    m_shares = std::make_unique<FakeShareManagerFactory>(FakeShareManager::Behaviour::Silent);
    m_directories = std::make_unique<Directories>(
        m_sync->filePath("sync_tracker.db"), m_sync->filePath("trash"), QString(), 60000, QStringList());
    QJsonValue configuration(QJsonDocument::fromJson(c_folders).object());
    m_directories->loadSettings(configuration);
    // mkpath() also makes the missing parent, so the archive folder exists before the files are
    // created in it.
    QVERIFY(QDir(archiveRoot()).mkpath("sub"));
    // Two files that match the default filter and one that does not; together with "sub", they
    // cover the file and folder views.
    for (const char *name : { "a.txt", "b.txt", "c.png" }) {
        QFile file(archiveRoot() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_application = std::make_unique<ConfigurationTest::StandInApplication>(false);
    m_access = std::make_unique<ConfigurationTest::StandInAccessControlManager>();
    m_engine = std::make_unique<QQmlEngine>();
    QQmlContext *context = m_engine->rootContext();
    // The context does not take ownership of these objects: they have to be set before a component
    // is created and to outlive the engine.
    context->setContextProperty("application", m_application.get());
    context->setContextProperty("accessControlManager", m_access.get());
    context->setContextProperty("directories", m_directories.get());
    context->setContextProperty("glyphFont", m_glyph);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1600, 900);
    m_window->show();
    // Input is sent to this window later, so the test waits until it is really exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestBeFileBrowserPanel::cleanup()
{
    // The host goes first, while the window it is shown in and the engine that runs its bindings
    // still exist.
    m_host.reset();
    // Objects released with deleteLater() go only when this event is handled. Sending it now
    // deletes them while the engine and the context objects are still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    m_engine.reset();
    m_access.reset();
    m_application.reset();
    m_directories.reset();
    m_shares.reset();
    m_sync.reset();
    // Removes what a test left behind, such as the NEW folder, so that the next init() starts from
    // the same content.
    QDir(PreConfiguration::getInternalStorageDirectoryPath()).removeRecursively();
}

// Creates the host in two steps. beginCreate() returns it before its bindings are evaluated, it is
// placed under the window's content, and completeCreate() finishes it, so "anchors.fill: parent"
// finds a parent from the start. Returns null, with the component's errors as a warning, when no
// item can be made. A further call in the same test replaces the earlier host.
QObject *TestBeFileBrowserPanel::makePanel(const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    // The extra brackets around the mapped names matter: concat() flattens an array argument by
    // one level, so without them two chosen rows would add two entries instead of one list.
    component.setData(
        "import QtQuick 2.15\nimport \"qrc:/maintenance\"\n"
        "Item { anchors.fill: parent; property alias panel: panel\n"
        // The items live as long as the browser is open: read them when they come.
        "    property var chosen: []\n"
        "    FileBrowserPanel { id: panel\n"
        "        onSelectionDone: chosen = chosen.concat([item ? item.fFPth : null])\n"
        "        onMultiSelectionDone: chosen = chosen.concat([items.map(function(i) { return i.name })])\n"
        "    } }",
        QUrl(QStringLiteral("qrc:/tst_be_file_browser_panel.qml")));
    auto *host = qobject_cast<QQuickItem *>(component.beginCreate(m_engine->rootContext()));
    if (!host) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    host->setParentItem(m_window->contentItem());
    component.completeCreate();
    // setParentItem() sets only the visual parent; the owner is m_host, and the returned popup
    // lives no longer than this host.
    m_host.reset(host);
    QObject *panel = host->property("panel").value<QObject *>();
    // These are plain property writes after completion, so they replace the values the popup has
    // set itself, and they come before the caller opens it.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        panel->setProperty(it.key().toUtf8().constData(), it.value());
    return panel;
}

// A QML function takes its arguments as QVariant, hence the wrapping. The result of the call is
// not checked, so a mismatch in the arguments shows up only as a popup that does not open.
void TestBeFileBrowserPanel::openFiles(QObject *panel, const QStringList &filters)
{
    QMetaObject::invokeMethod(panel, "browseFile", Q_ARG(QVariant, QStringLiteral("media")), Q_ARG(QVariant, QString()),
        Q_ARG(QVariant, QString()), Q_ARG(QVariant, filters), Q_ARG(QVariant, false));
}

// Returns false without clicking when the item is missing, hidden or disabled, so a QVERIFY around
// it fails at the right place. The click goes to the item's centre in window coordinates: an
// unscaled item of 100 by 40 at (200, 60) is hit at (250, 80). Whatever lies on top at that point
// receives it.
bool TestBeFileBrowserPanel::click(const QString &objectName) const
{
    QQuickItem *target = item(objectName);
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

// Works like click(), but does not ask whether the item is enabled.
bool TestBeFileBrowserPanel::doubleClick(const QString &objectName) const
{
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
    // The signal is named as text because the popup is known here only as a QObject, with no C++
    // class to take a member pointer from.
    QSignalSpy chosen(panel, SIGNAL(selectionDone(FileInfo *)));
    QSignalSpy rejected(panel, SIGNAL(rejected()));
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_b.txt"));
    // Meaningful only after the wait for b.txt: before the list is filled, no row would be found
    // at all.
    QVERIFY(!item("fileRow_c.png"));

    QVERIFY(doubleClick("fileRow_b.txt"));

    QTRY_COMPARE(chosen.count(), 1);
    // "this->" is needed because the local spy hides the method of the same name.
    QCOMPARE(this->chosen(), QVariantList { QVariant(archiveRoot() + "/b.txt") });
    QTRY_VERIFY(!panel->property("opened").toBool());
    // Checked once the popup has closed, so a rejection sent by the closing itself would be
    // counted.
    QCOMPARE(rejected.count(), 0);
    QVERIFY(backEnd(panel)->aliasesModel().isEmpty());
    // The choice was confirmed at the alias root: that is the usage's folder now.
    QCOMPARE(QSettings().value("FileBrowser/LastDirectory/default").toString(), QStringLiteral("{Archive}/."));
}

void TestBeFileBrowserPanel::folderSelection_data()
{
    QTest::addColumn<QString>("highlight");
    QTest::addColumn<QString>("expected");

    // The expected text is appended to archiveRoot(): "/sub" gives the sub-folder, and an empty
    // text gives the alias root itself.
    QTest::newRow("highlighted sub-folder") << "fileRow_sub"
                                            << "/sub";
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

    // OK has to be enabled even without a highlighted row; the folder being shown is then the
    // choice.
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
    // Shows that there was something to empty; otherwise the check after the closing would prove
    // nothing.
    QVERIFY(!backEnd(panel)->aliasesModel().isEmpty());

    QTest::keyClick(m_window.get(), Qt::Key_Escape);

    QTRY_VERIFY(!panel->property("opened").toBool());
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
    // Set before the popup is made, so the first check covers the initial reading of the right.
    m_access->setAllowed(allowed);
    QObject *panel = makePanel();
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_a.txt"));
    QCOMPARE(item("deleteButton")->isVisible(), allowed);
    // The right is read again when the user changes.
    m_access->setAllowed(!allowed);
    QCOMPARE(item("deleteButton")->isVisible(), !allowed);
}

void TestBeFileBrowserPanel::confirmedDeletionRemovesTheFile()
{
    m_access->setAllowed(true);
    QObject *panel = makePanel();
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_a.txt"));
    // No row is selected yet, so there is nothing to delete.
    QVERIFY(!item("deleteButton")->isEnabled());
    QVERIFY(click("fileRow_a.txt"));
    QTRY_VERIFY(item("deleteButton")->isEnabled());

    QVERIFY(click("deleteButton"));
    // The item is looked up again at each poll, and the first half of the condition covers the
    // time before the confirmation exists.
    QTRY_VERIFY(item("confirmDeleteButton") && item("confirmDeleteButton")->isVisible());
    QVERIFY(click("confirmDeleteButton"));

    // The file and its row are waited for separately: the list may follow the disk a little later.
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

    // This wait also guards the next check, since first() must not be called on an empty list.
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
    // The key clicks go to the window, which passes them to the item with focus; typed earlier,
    // the letters would miss the field.
    QTRY_VERIFY(item("folderNameField") && item("folderNameField")->hasActiveFocus());
    QVERIFY(!item("createFolderOkButton")->isEnabled());
    for (const char *key : { "N", "E", "W" })
        QTest::keyClick(m_window.get(), key[0]);
    QTRY_VERIFY(item("createFolderOkButton")->isEnabled());

    QVERIFY(click("createFolderOkButton"));

    QTRY_VERIFY(QFileInfo(archiveRoot() + "/NEW").isDir());
    QTRY_VERIFY(item("fileRow_NEW"));
}

void TestBeFileBrowserPanel::multiSelectionCountsAndReturnsTheRows()
{
    QObject *panel = makePanel({ { "multiSelection", true } });
    QSignalSpy chosen(panel, SIGNAL(multiSelectionDone(QVariant)));
    openFiles(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    QTRY_VERIFY(item("fileRow_b.txt"));
    // In multi-selection, OK stays disabled until a row is selected, unlike in folder selection.
    QVERIFY(!item("okButton")->isEnabled());
    QVERIFY(!item("selectionCounter")->isVisible());

    QVERIFY(click("fileRow_a.txt"));
    // A tap while a row is selected adds the row.
    QVERIFY(click("fileRow_b.txt"));

    QTRY_COMPARE(backEnd(panel)->selectedItems()->length(), 2);
    QVERIFY(item("selectionCounter")->isVisible());
    QVERIFY(item("okButton")->isEnabled());
    QVERIFY(click("okButton"));
    QTRY_COMPARE(chosen.count(), 1);
    // Two rows, but one signal and so one entry: the list of both names.
    QCOMPARE(this->chosen().size(), 1);
    QCOMPARE(this->chosen().first().toStringList(), (QStringList { "a.txt", "b.txt" }));
}

// Creates a GUI application, which the window and its input events need.
QTEST_MAIN(TestBeFileBrowserPanel)
#include "tst_be_file_browser_panel.moc"
