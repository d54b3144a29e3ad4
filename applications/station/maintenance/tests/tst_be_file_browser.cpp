/*
 * Checks BeFileBrowser against real folders and links below a temporary root, with a real folders
 * configuration and its tracking database. The storage roots are set once for the program, while
 * the settings, the configuration and the folder trees are made anew for each test function or
 * data row and removed after it. A test lays out its files, opens a browser on an alias, acts on
 * rows found by name, and compares signals, selection, listing and disk. The browser looks at
 * folders on a worker, so a test has to let that look settle before it reads the outcome. Several
 * tests change the disk between listing and acting, because a row describes what was there when it
 * was listed.
 */
#include <station/maintenance/be_file_browser.h>
#include <utilities/kernel/station_timings.h>
#include <utilities/storage/d_folder_probe.h>
#include <test_support/wait_helpers.h>
#include <test_support/held_folder.h>
#include <test_support/station_texts.h>

#include <station/maintenance/tests/browser_test_folders.h>
#include <configuration/directories.h>
#include <configuration/i_sync_manager.h>
#include "storage_roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <memory>

namespace {

//! Waits for the browser's look at its folder to be answered; false when it does not answer.
bool settled(const BeFileBrowser &browser)
{
    // Waits up to 10 s while running the event loop, which the worker's answer needs to get
    // through. The result is not used: the state read afterwards gives false both for a look still
    // under way and for a folder that does not answer.
    QTest::qWaitFor([&browser] { return browser.folderState() != BeFileBrowser::CeFolderLooking; }, 10000);
    return browser.folderState() == BeFileBrowser::CeFolderShown;
}

// A network share holding the results (so the internal results folder is
// synchronised with it) and an internal folder of no role.
const char c_folders[] = R"({"folders": [
    {"id": "{5b0f1e2a-0000-4000-8000-000000000001}", "type": "samba", "aliasName": "NAS", "path": "data",
     "address": "10.0.0.5", "enabled": true},
    {"id": "{5b0f1e2a-0000-4000-8000-000000000002}", "type": "internal", "aliasName": "Archive", "path": "archive",
     "enabled": true}
], "foldersRoles": {"results": "{5b0f1e2a-0000-4000-8000-000000000001}"}})";

// The role the tests open the browser for. In c_folders it belongs to the NAS share, so a browser
// that remembers nothing starts on NAS and not on Archive.
const QString c_role = QStringLiteral("results");

// Keeps the order of the model, so the position of a name in the result is the index that
// selectAlias() takes.
QStringList aliasNames(const BeFileBrowser &browser)
{
    QStringList names;
    for (const QVariant &alias : browser.aliasesModel())
        names << alias.toMap().value(QStringLiteral("name")).toString();
    return names;
}

// Reads the model's entries in row order, so that tests can compare the sorting as well as the
// contents.
QStringList listedNames(const BeFileBrowser &browser)
{
    QStringList names;
    for (const QSharedPointer<FileInfo> &entry : browser.folderContentModel()->m_items)
        names << entry->name();
    return names;
}

// The row of the entry called name, or -1 when it is not listed. The row is only good for the
// current listing: look it up again after the folder has been listed anew.
int rowOf(const BeFileBrowser &browser, const QString &name)
{
    return listedNames(browser).indexOf(name);
}

// Takes the alias out of the shown folder's recording path: recordedDirPath() fills it in through
// its second argument, and its return value is not needed here. Empty when no folder is shown.
QString currentAliasName(const BeFileBrowser &browser)
{
    const FileInfo *folder = browser.selectedFolderSystemItem();
    if (!folder)
        return QString();
    QString alias;
    FileInfo::recordedDirPath(folder->recordingDirPath(), alias);
    return alias;
}

// Makes the missing parent folders first, then writes the file, replacing what it held. False when
// it cannot be opened or not every byte is taken, so callers wrap it in QVERIFY.
bool touch(const QString &path, const QByteArray &contents = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

class TestBeFileBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aliasesOfTheRole_data();
    void aliasesOfTheRole();
    void listing_data();
    void listing();
    void multiSelectionSkipsRowsOutOfRange();

    void createFolder_data();
    void createFolder();

    void startFolderStaysBelowTheRoot_data();
    void startFolderStaysBelowTheRoot();
    void parentStopsAtTheRoot();
    void enteringAFolderReplacedByALinkIsRefused();
    void selectingAFileReplacedByALinkIsRefused();

    void deletionRefusals_data();
    void deletionRefusals();
    void deletingASynchronisedFileWritesItsTombstone();
    void deletingAFileOutsideSynchronisationWritesNoTombstone();
    void aShareThatHangsNeverHoldsTheCaller();
    void aShareThatStopsAnsweringWhileShownIsAskedOnlyOnTheWorker();

    void rememberedFolderReopens();
    void rememberedFolderThatLeavesTheRootIsForgotten();
    void closingKeepsEveryUsage();

private:
    // The default filter "*" lists files beside the folders. An empty filter list is something
    // else: it lists folders only and makes a folder the thing to pick.
    std::unique_ptr<BeFileBrowser> openedBrowser(const QString &usage, const QString &alias,
        const QString &currentFilePath = QString(), const QStringList &filters = { QStringLiteral("*") });
    // The internal folder without a role, where most tests work: what is deleted here leaves no
    // record in the tracking database.
    QString archiveRoot() const { return BrowserTestFolders::internalRoot("archive"); }
    // The local results folder, which is synchronised with the NAS share because that share holds
    // the role. The deletion test needs it to get a record.
    QString resultsRoot() const { return m_directories->getLocalDatabasesDirectoryPath(); }
    //! The status of \a fileName of \a alias in the tracking database, read through a connection of its own.
    int trackedStatus(const QString &alias, const QString &fileName, bool *found);

    QTemporaryDir m_root;
    // Owns the configuration and its tracking database. Made in init() and dropped in cleanup(),
    // so no test sees the records of another.
    std::unique_ptr<BrowserTestFolders> m_folders;
    // Points into m_folders, so it is valid only from init() to cleanup().
    Directories *m_directories = nullptr;    //! A folder that answers is waited for as long as anything a test waits for: no verdict rides on the machine's speed.
    std::optional<StationTimings::Override> m_probeWaits;
};

void TestBeFileBrowser::initTestCase()
{
    // Kept in a member because the override has to last for the whole program. It is set before
    // the first browser exists, so that the first look already uses these waits.
    m_probeWaits.emplace(StationTimings::Override::Entries {
        { DFolderProbe::WaitTiming, StationTest::c_eventuallyMs }, { DFolderProbe::ReadWaitTiming, StationTest::c_eventuallyMs } });
    // The refusals are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    // QSettings objects made without arguments find their store through these names. They are set
    // before init() first clears it, so that the clearing hits the store of this test program
    // only.
    QCoreApplication::setOrganizationName(QStringLiteral("StationTest"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("station.test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_be_file_browser"));
    QVERIFY(m_root.isValid());
    // Has to come before init(): BrowserTestFolders loads its folders from the storage roots set
    // here.
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
    BeFileBrowser::registerClass();
}

void TestBeFileBrowser::init()
{
    // A folder remembered by an earlier test would choose the alias and the start folder of the
    // next one.
    QSettings().clear();
    m_folders = std::make_unique<BrowserTestFolders>(c_folders);
    m_directories = &m_folders->directories;
    // Both levels are checked here, so that a configuration without synchronisation stops in
    // init() and not on a null pointer in the deletion test.
    QVERIFY(m_directories->syncManager());
    QVERIFY(m_directories->syncManager()->syncManager());
    // The fake shares do not mount, so a plain folder takes the place of the mounted share;
    // without it the NAS alias would have no folder to show.
    QVERIFY(QDir().mkpath(PreConfiguration::getMountingStorageDirectoryPath() + "/NAS"));
    QVERIFY(QDir().mkpath(archiveRoot()));
}

void TestBeFileBrowser::cleanup()
{
    // Cleared before its owner goes, so that it does not dangle between two tests.
    m_directories = nullptr;
    m_folders.reset();
    // trackedStatus() leaves its connection registered when the database cannot be opened. For a
    // name that is not registered this call does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("tracking-read-back"));
    // Takes away the archive, its "-other" sibling and the local results together. Links inside
    // are removed as links and not followed, so "outside" needs a removal of its own.
    QDir(PreConfiguration::getInternalStorageDirectoryPath()).removeRecursively();
    QDir(PreConfiguration::getMountingStorageDirectoryPath()).removeRecursively();
    QDir(m_root.filePath("outside")).removeRecursively();
}

std::unique_ptr<BeFileBrowser> TestBeFileBrowser::openedBrowser(
    const QString &usage, const QString &alias, const QString &currentFilePath, const QStringList &filters)
{
    // A remembered folder of \a alias that is gone: the opening picks the
    // alias, forgets the folder and starts in currentFilePath.
    QSettings().setValue(BeFileBrowser::SETTINGS_LAST_DIR_PREFIX + (usage.isEmpty() ? "default" : usage),
        QStringLiteral("{%1}/gone").arg(alias));
    auto browser = std::make_unique<BeFileBrowser>();
    // The configuration and the usage go in before the opening, which needs the first to find the
    // aliases and the second to find the remembered entry.
    browser->setFoldersConfig(m_directories);
    browser->setTargetUsage(usage);
    browser->openingFileSystemBrowser(c_role, currentFilePath, QString(), filters);
    // The result is dropped on purpose: callers check the folder, the listing or the state that
    // matters to them.
    settled(*browser);
    return browser;
}

// Gives the status of the record, or -1 when there is none or the database cannot be read. Note
// that found does not mean that a record exists: it turns true only for a record that also has a
// trashed date.
int TestBeFileBrowser::trackedStatus(const QString &alias, const QString &fileName, bool *found)
{
    *found = false;
    int status = -1;
    {
        // The database and query objects live in this inner block so that they are gone before
        // removeDatabase() below; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tracking-read-back"));
        db.setDatabaseName(m_folders->trackingDatabasePath());
        if (!db.open())
            return -1;
        QSqlQuery query(db);
        // The same file name can be tracked under several aliases, so the record is looked up by
        // the alias of its directory as well as by its name.
        query.prepare(QStringLiteral("SELECT f.status, f.trashed_date FROM file_tracking f "
                                     "JOIN directories d ON d.id = f.directories_id "
                                     "WHERE d.alias_name = ? AND f.file_name = ?"));
        query.addBindValue(alias);
        query.addBindValue(fileName);
        if (query.exec() && query.next()) {
            *found = !query.value(1).isNull();
            status = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tracking-read-back"));
    return status;
}

// Aliases and listing

void TestBeFileBrowser::aliasesOfTheRole_data()
{
    QTest::addColumn<bool>("externalOnly");
    // Names that have to be offered, in no particular order; the list may hold more, such as the
    // "RAW_RESULTS" alias used by a deletion test.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("start");

    // The share holds the role, so it is chosen although it is not first.
    QTest::newRow("all") << false << QStringList { "NAS", "Archive" } << "NAS";
    QTest::newRow("external only") << true << QStringList { "NAS" } << "NAS";
}

void TestBeFileBrowser::aliasesOfTheRole()
{
    QFETCH(bool, externalOnly);
    QFETCH(QStringList, expected);
    QFETCH(QString, start);

    BeFileBrowser browser;
    browser.setFoldersConfig(m_directories);
    // Set before the opening, as the aliases are gathered there.
    browser.setExternalFileOnlyMode(externalOnly);
    // Made after the setters, so the one signal expected below belongs to the opening: the browser
    // must not first show one alias and then change to another.
    QSignalSpy aliasChanged(&browser, &BeFileBrowser::selectedAliasChanged);
    browser.openingFileSystemBrowser(c_role, QString());
    QVERIFY(settled(browser));

    const QStringList names = aliasNames(browser);
    for (const QString &name : expected)
        QVERIFY2(names.contains(name), qPrintable(names.join(',')));
    for (const QVariant &alias : browser.aliasesModel()) {
        bool found = false;
        // Looks each offered alias up by its name in the configuration, so that an entry pairing
        // the name of one folder with the id of another is noticed.
        const QSharedPointer<Folder> folder
            = m_directories->getFolderByName(alias.toMap().value("name").toString(), found);
        QVERIFY(found);
        QCOMPARE(alias.toMap().value("id").toString(), folder->id());
        // The expected names only prove that NAS is there; this proves that no internal folder
        // slipped in beside it.
        if (externalOnly)
            QCOMPARE(folder->type(), QStringLiteral("samba"));
    }
    QCOMPARE(aliasChanged.count(), 1);
    QCOMPARE(currentAliasName(browser), start);
    // The root of an alias is written "." and not as an empty path; the other tests rely on the
    // same form.
    QCOMPARE(browser.currentFolderRelativePath(), QStringLiteral("."));
    QVERIFY(!browser.currentFolderHasParent());
}

void TestBeFileBrowser::listing_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("validPick");
    QTest::addColumn<QString>("invalidPick");

    // Without filters no file is listed and a folder is a valid pick. Names sort by character
    // code, so "Bdir" comes before "adir" (B is 0x42, a is 0x61).
    QTest::newRow("folders only") << QStringList() << QStringList { "Bdir", "adir", "c.png.d" } << "adir" << QString();
    // The filter applies to files only: "adir" stays listed although it does not match, and
    // "c.png.d" stands among the folders in spite of its name. Folders come first, then files,
    // each group sorted by itself. A folder is no valid pick here.
    QTest::newRow("png files") << QStringList { "*.png" } << QStringList { "Bdir", "adir", "c.png.d", "B.png", "a.png" }
                               << "a.png"
                               << "adir";
}

void TestBeFileBrowser::listing()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, expected);
    QFETCH(QString, validPick);
    QFETCH(QString, invalidPick);

    const QString root = archiveRoot();
    for (const char *folder : { "adir", "Bdir", "c.png.d", ".hidden" })
        QVERIFY(QDir(root).mkpath(folder));
    for (const char *file : { "a.png", "B.png", "notes.txt", ".h.png" })
        QVERIFY(touch(root + '/' + file));
    // Both links lead to entries inside the root and are still missing from the expected lists:
    // links are left out whatever they point to, just like the hidden entries.
    QVERIFY(QFile::link(root + "/adir", root + "/link-dir"));
    QVERIFY(QFile::link(root + "/a.png", root + "/link.png"));

    const auto browser = openedBrowser(QString(), "Archive", QString(), filters);
    QCOMPARE(listedNames(*browser), expected);

    browser->selectFileSystemItem(rowOf(*browser, validPick));
    QVERIFY(settled(*browser));
    QVERIFY(browser->isValidSelection());
    QCOMPARE(browser->selectedFileName(), validPick);
    // When only folders are offered, a valid pick has a name but no file URL, so code that takes
    // the URL gets an empty one.
    if (filters.isEmpty())
        QVERIFY(browser->selectedFileUrl().isEmpty());
    else
        QCOMPARE(browser->selectedFileUrl(), QUrl::fromLocalFile(root + '/' + validPick));
    if (!invalidPick.isEmpty()) {
        browser->selectFileSystemItem(rowOf(*browser, invalidPick));
        QVERIFY(settled(*browser));
        QVERIFY(!browser->isValidSelection());
    }
    // A row beyond the end clears the selection at once, so nothing has to settle before the
    // checks.
    browser->selectFileSystemItem(99);
    QCOMPARE(browser->selectedFileSystemItemIndex(), -1);
    QVERIFY(!browser->selectedFileSystemItem());
}

void TestBeFileBrowser::multiSelectionSkipsRowsOutOfRange()
{
    for (const char *file : { "a.txt", "b.txt", "c.txt" })
        QVERIFY(touch(archiveRoot() + '/' + file));
    const auto browser = openedBrowser(QString(), "Archive");
    QSignalSpy changed(browser.get(), &BeFileBrowser::selectedItemsChanged);
    // Rows 0 and 2 are "a.txt" and "c.txt"; 99 and -1 are dropped without spoiling the rest. The
    // whole list makes a single change signal, not one per row.
    browser->setSelectedItems({ 0, 2, 99, -1 });
    // The signal comes through the event loop once the worker has looked at the files; reading
    // selectedItems() straight after the call would be too early.
    QVERIFY(changed.wait());
    QVERIFY(settled(*browser));
    QCOMPARE(changed.count(), 1);
    QStringList picked;
    for (const QSharedPointer<FileInfo> &item : browser->selectedItems()->m_items)
        picked << item->name();
    QCOMPARE(picked, (QStringList { "a.txt", "c.txt" }));
}

// Folder creation

void TestBeFileBrowser::createFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("error");

    // The outer spaces are cut off, then "<" and ">" become "_" one by one: "  a<b>c  " gives
    // "a_b_c".
    QTest::newRow("forbidden characters") << "  a<b>c  "
                                          << "a_b_c" << QString();
    QTest::newRow("slashes") << "///"
                             << "___" << QString();
    QTest::newRow("absolute") << "/etc"
                              << "_etc" << QString();
    // The separators are replaced, which leaves ".." as plain characters inside one name: "a/../b"
    // gives the single folder "a_.._b" and climbs nowhere.
    QTest::newRow("climbing") << "a/../b"
                              << "a_.._b" << QString();
    // Spaces are not an empty name to begin with, they only become one when trimmed, hence a text
    // different from the one for "".
    QTest::newRow("spaces only") << "   " << QString() << "Invalid folder name after sanitization";
    QTest::newRow("empty") << "" << QString() << "Invalid folder name";
    // Refused after trimming: " .. " becomes "..", which has no forbidden character to replace and
    // would name the parent folder.
    QTest::newRow("parent") << " .. " << QString() << "Invalid folder name";
    QTest::newRow("existing") << "kept" << QString() << "Folder 'kept' already exists";
    // A file of that name blocks the folder too, and the text still calls it a folder.
    QTest::newRow("existing file") << "file.txt" << QString() << "Folder 'file.txt' already exists";
}

void TestBeFileBrowser::createFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(QString, error);

    QVERIFY(QDir(archiveRoot()).mkpath("sub/kept"));
    QVERIFY(touch(archiveRoot() + "/sub/file.txt"));
    // Opened one level below the root, so that a name that climbed would leave a trace in the
    // archive root, where the test can see it.
    const auto browser = openedBrowser(QString(), "Archive", archiveRoot() + "/sub");
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("sub"));
    // Taken after the opening and before createFolder(), so that any difference found later comes
    // from the creation.
    const QStringList before = QDir(archiveRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QSignalSpy done(browser.get(), &BeFileBrowser::folderCreated);
    QSignalSpy failed(browser.get(), &BeFileBrowser::folderCreationFailed);

    browser->createFolder(name);
    QVERIFY(settled(*browser));

    const bool ok = error.isEmpty();
    // Nothing ever appears beside the current folder.
    QCOMPARE(QDir(archiveRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (ok) {
        const QString path = archiveRoot() + "/sub/" + created;
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(done.count(), 1);
        // The signal carries the full path with the cleaned name, not the name that was asked for.
        QCOMPARE(done.first().first().toString(), path);
        QVERIFY(listedNames(*browser).contains(created));
        QCOMPARE(failed.count(), 0);
    } else {
        QCOMPARE(done.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), error);
        // A refusal leaves the folder as it was: no half-made entry, and the existing file and
        // folder still there.
        QCOMPARE(QDir(archiveRoot() + "/sub").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList { "file.txt", "kept" }));
    }
}

// Confinement below the alias root

void TestBeFileBrowser::startFolderStaysBelowTheRoot_data()
{
    // The rows are built before the paths of the test function are put together, so they carry
    // "{root}" and "{outside}", which the test replaces.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside") << "{root}/x/y"
                            << "x/y";
    QTest::newRow("outside") << "{outside}"
                             << ".";
    QTest::newRow("climbing out") << "{root}/x/../../../outside"
                                  << ".";
    QTest::newRow("link to outside") << "{root}/out-link"
                                     << ".";
    // "archive-other" begins with the text "archive". A plain comparison of path beginnings would
    // take it for a folder of the root; the comparison has to end at a separator.
    QTest::newRow("sibling with the root's name as prefix") << "{root}-other"
                                                            << ".";
    // A file as the start leads to the root, not to the folder that holds it: "x/file.txt" gives
    // "." and not "x".
    QTest::newRow("not a folder") << "{root}/x/file.txt"
                                  << ".";
    QTest::newRow("missing") << "{root}/nope"
                             << ".";
    // What counts is where the path really ends: this link lies outside, but its target is in the
    // root, so the folder is opened under its place there, "x/y".
    QTest::newRow("link from outside into the root") << "{outside}/to-y"
                                                     << "x/y";
    QTest::newRow("link inside the root") << "{root}/in-link"
                                          << "x/y";
}

void TestBeFileBrowser::startFolderStaysBelowTheRoot()
{
    QFETCH(QString, start);
    QFETCH(QString, expected);

    const QString outside = m_root.filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(touch(outside + "/victim.txt"));
    QVERIFY(QDir().mkpath(archiveRoot() + "-other"));
    QVERIFY(QDir(archiveRoot()).mkpath("x/y"));
    QVERIFY(touch(archiveRoot() + "/x/file.txt"));
    QVERIFY(QFile::link(outside, archiveRoot() + "/out-link"));
    QVERIFY(QFile::link(archiveRoot() + "/x/y", outside + "/to-y"));
    QVERIFY(QFile::link(archiveRoot() + "/x/y", archiveRoot() + "/in-link"));
    start.replace("{root}", archiveRoot()).replace("{outside}", outside);

    const auto browser = openedBrowser(QString(), "Archive", start);
    QCOMPARE(currentAliasName(*browser), QStringLiteral("Archive"));
    QCOMPARE(browser->currentFolderRelativePath(), expected);
    QCOMPARE(browser->currentFolderHasParent(), expected != ".");
    // The current folder is named by its place below the root, whatever way led there.
    QCOMPARE(browser->selectedFolderSystemItem()->fFPth(),
        expected == "." ? archiveRoot() : archiveRoot() + '/' + expected);
    // The listing is checked as well as the path, since a browser that reported "." but listed the
    // link's target would pass the checks above.
    QVERIFY(!listedNames(*browser).contains("victim.txt"));
    // The deepest start is "x/y", so two steps up reach the root from there. For the rows that
    // start at "." both steps have to stay where they are.
    browser->goToFileSystemItemParent();
    QVERIFY(settled(*browser));
    browser->goToFileSystemItemParent();
    QVERIFY(settled(*browser));
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("."));
}

void TestBeFileBrowser::parentStopsAtTheRoot()
{
    QVERIFY(QDir(archiveRoot()).mkpath("x/y"));
    // A root given with a trailing separator and a ".." part is still the root.
    const auto browser = openedBrowser(QString(), "Archive", archiveRoot() + "/x/y/");
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("x/y"));
    browser->goToFileSystemItemParent();
    QVERIFY(settled(*browser));
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("x"));
    browser->goToFileSystemItemParent();
    QVERIFY(settled(*browser));
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("."));
    QVERIFY(!browser->currentFolderHasParent());
    // Made once the root is reached, so that it sees only the surplus step: this must neither move
    // the browser nor signal a move.
    QSignalSpy moved(browser.get(), &BeFileBrowser::currentFileSystemItemChanged);
    browser->goToFileSystemItemParent();
    QVERIFY(settled(*browser));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(browser->selectedFolderSystemItem()->fFPth(), archiveRoot());
}

void TestBeFileBrowser::enteringAFolderReplacedByALinkIsRefused()
{
    const QString outside = m_root.filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(touch(outside + "/victim.txt"));
    QVERIFY(QDir(archiveRoot()).mkpath("x"));
    QVERIFY(QDir(archiveRoot()).mkpath("inner"));
    const auto browser = openedBrowser(QString(), "Archive");
    // The row is kept from before the swap. The model still lists "x" as a folder then, which is
    // just the situation to test.
    const int row = rowOf(*browser, "x");
    QVERIFY(row >= 0);

    // Listed as a folder, then swapped for a link that leads out of the root.
    QVERIFY(QDir(archiveRoot() + "/x").removeRecursively());
    QVERIFY(QFile::link(outside, archiveRoot() + "/x"));
    // False is returned for a refused folder and for an entered one alike, as the second half
    // shows. Only the current folder tells the two apart.
    QVERIFY(!browser->chooseFileSystemItem(row));
    QVERIFY(settled(*browser));
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("."));
    QVERIFY(!listedNames(*browser).contains("victim.txt"));

    // A folder inside is entered, leaving no selection.
    QVERIFY(!browser->chooseFileSystemItem(rowOf(*browser, "inner")));
    QVERIFY(settled(*browser));
    QCOMPARE(browser->currentFolderRelativePath(), QStringLiteral("inner"));
    QCOMPARE(browser->selectedFileSystemItemIndex(), -1);
}

void TestBeFileBrowser::selectingAFileReplacedByALinkIsRefused()
{
    const QString victim = m_root.filePath("outside/victim.txt");
    QVERIFY(touch(victim));
    QVERIFY(touch(archiveRoot() + "/a.png"));
    QVERIFY(touch(archiveRoot() + "/b.png"));
    const auto browser = openedBrowser(QString(), "Archive", QString(), { "*.png" });
    // Both rows are taken while both files are real. Row a keeps describing a plain file after the
    // swap, so the refusal has to come from a new look at the disk.
    const int a = rowOf(*browser, "a.png");
    const int b = rowOf(*browser, "b.png");
    QVERIFY(a >= 0 && b >= 0);

    // Listed as a file of the root, then swapped for a link that leads out of it.
    QVERIFY(QFile::remove(archiveRoot() + "/a.png"));
    QVERIFY(QFile::link(victim, archiveRoot() + "/a.png"));

    // Lives through the refused choice of a and the accepted choice of b; the count of 1 at the
    // end covers both.
    QSignalSpy chosen(browser.get(), &BeFileBrowser::fileChosen);
    browser->selectFileSystemItem(a);
    // Not a valid selection before the worker looked at it.
    QVERIFY(browser->selectedFileUrl().isEmpty());
    QVERIFY(!browser->isValidSelection());
    QVERIFY(settled(*browser));
    QCOMPARE(browser->selectedFileSystemItemIndex(), -1);
    QVERIFY(browser->selectedFileUrl().isEmpty());
    QVERIFY(!browser->isValidSelection());
    browser->chooseFileSystemItem(a);
    QVERIFY(settled(*browser));
    QCOMPARE(browser->selectedFileSystemItemIndex(), -1);
    QCOMPARE(chosen.count(), 0);
    // True says that the row is a file to be chosen, not that the choice is done: fileChosen comes
    // later, when the worker has looked at the file.
    QVERIFY(browser->chooseFileSystemItem(b));
    QVERIFY(chosen.wait());
    QVERIFY(settled(*browser));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), archiveRoot() + "/b.png");
    QCOMPARE(browser->selectedFileUrl(), QUrl::fromLocalFile(archiveRoot() + "/b.png"));

    QSignalSpy items(browser.get(), &BeFileBrowser::selectedItemsChanged);
    // In a multiple selection the replaced file is dropped and the good one kept, so one bad row
    // does not empty the selection.
    browser->setSelectedItems({ a, b });
    QVERIFY(items.wait());
    QCOMPARE(browser->selectedItems()->m_items.size(), 1);
    QCOMPARE(browser->selectedItems()->m_items.first()->name(), QStringLiteral("b.png"));
}

// Deletion

void TestBeFileBrowser::deletionRefusals_data()
{
    // "pick" is the entry to select, "change" what happens to it on disk after that, "path" and
    // "error" the two arguments of the failure signal.
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    // The path in the signal is empty when nothing is selected.
    QTest::newRow("no selection") << QString() << QString() << QString() << "No file selected";
    QTest::newRow("folder") << "dir" << QString() << "{root}/dir"
                            << "Only files can be deleted, not folders";
    QTest::newRow("vanished") << "a.txt"
                              << "remove"
                              << "{root}/a.txt"
                              << "File no longer exists";
    // The link is refused for where it leads, although its own place is still inside the root.
    QTest::newRow("replaced by a link") << "a.txt"
                                        << "link"
                                        << "{root}/a.txt"
                                        << "File is outside the storage folder";
}

void TestBeFileBrowser::deletionRefusals()
{
    QFETCH(QString, pick);
    QFETCH(QString, change);
    QFETCH(QString, path);
    QFETCH(QString, error);

    const QString victim = m_root.filePath("outside/victim.txt");
    QVERIFY(touch(victim, "keep me"));
    QVERIFY(QDir(archiveRoot()).mkpath("dir"));
    QVERIFY(touch(archiveRoot() + "/a.txt"));
    const auto browser = openedBrowser(QString(), "Archive");
    if (!pick.isEmpty()) {
        browser->selectFileSystemItem(rowOf(*browser, pick));
        // The selection has to be accepted before the file is changed; otherwise the selection
        // itself would be refused and the row would end as "no selection".
        QVERIFY(settled(*browser));
    }
    if (change == "remove") {
        QVERIFY(QFile::remove(archiveRoot() + "/a.txt"));
    } else if (change == "link") {
        QVERIFY(QFile::remove(archiveRoot() + "/a.txt"));
        QVERIFY(QFile::link(victim, archiveRoot() + "/a.txt"));
    }
    QSignalSpy deleted(browser.get(), &BeFileBrowser::fileDeleted);
    QSignalSpy failed(browser.get(), &BeFileBrowser::fileDeletionFailed);

    // Told at once without a selection, else once the worker looked at the file.
    QCOMPARE(browser->deleteSelectedFile(), !pick.isEmpty());
    QVERIFY(settled(*browser));

    QCOMPARE(deleted.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), path.replace("{root}", archiveRoot()));
    QCOMPARE(failed.first().at(1).toString(), error);
    // Read on each row, so that a deletion that followed the link and emptied or removed its
    // target would be noticed.
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    QVERIFY(QFileInfo(archiveRoot() + "/dir").isDir());
}

void TestBeFileBrowser::deletingASynchronisedFileWritesItsTombstone()
{
    const QString results = resultsRoot();
    // The test makes sense only if the results folder is synchronised with NAS, so this is settled
    // first. The record is later looked up under that alias.
    QCOMPARE(m_directories->syncManager()->getLocalDirSynchronizedAlias(results), QStringLiteral("NAS"));
    QVERIFY(touch(results + "/run.db"));
    QVERIFY(touch(results + "/other.db"));
    // The local results folder is offered under the alias "RAW_RESULTS", while its records are
    // kept under "NAS".
    const auto browser = openedBrowser(QString(), "RAW_RESULTS");
    QCOMPARE(browser->selectedFolderSystemItem()->fFPth(), results);
    browser->selectFileSystemItem(rowOf(*browser, "run.db"));
    QCOMPARE(browser->selectedFileName(), QStringLiteral("run.db"));
    QVERIFY(settled(*browser));

    QSignalSpy deleted(browser.get(), &BeFileBrowser::fileDeleted);
    // Made after the selection has settled, so that the single change counted below is the one
    // back to no selection.
    QSignalSpy selection(browser.get(), &BeFileBrowser::selectedFileSystemItemChanged);

    QVERIFY(browser->deleteSelectedFile());
    QVERIFY(settled(*browser));

    QVERIFY(!QFileInfo::exists(results + "/run.db"));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().first().toString(), results + "/run.db");
    QCOMPARE(selection.count(), 1);
    QCOMPARE(browser->selectedFileSystemItemIndex(), -1);
    // The listing is refreshed by the deletion itself: the test does not open the folder again.
    QCOMPARE(listedNames(*browser), QStringList { "other.db" });
    bool found = false;
    // Recorded as deleted by the user (0x28), with its date; the distant copy is left alone.
    QCOMPARE(trackedStatus("NAS", "run.db", &found), 0x28);
    QVERIFY(found);
    // The neighbour has no record at all (-1), so the deletion recorded just the one file and not
    // its folder.
    QCOMPARE(trackedStatus("NAS", "other.db", &found), -1);
}

void TestBeFileBrowser::deletingAFileOutsideSynchronisationWritesNoTombstone()
{
    QVERIFY(touch(archiveRoot() + "/a.txt"));
    const auto browser = openedBrowser(QString(), "Archive");
    browser->selectFileSystemItem(rowOf(*browser, "a.txt"));
    QVERIFY(settled(*browser));
    QSignalSpy deleted(browser.get(), &BeFileBrowser::fileDeleted);
    QVERIFY(browser->deleteSelectedFile());
    QVERIFY(settled(*browser));
    QCOMPARE(deleted.count(), 1);
    QVERIFY(!QFileInfo::exists(archiveRoot() + "/a.txt"));
    bool found = false;
    // Looked up under both aliases, since a record written by mistake could stand under that of
    // the share or that of the folder itself.
    QCOMPARE(trackedStatus("NAS", "a.txt", &found), -1);
    QCOMPARE(trackedStatus("Archive", "a.txt", &found), -1);
}

// Remembered folders

void TestBeFileBrowser::rememberedFolderReopens()
{
    QVERIFY(QDir(archiveRoot()).mkpath("x/y"));
    {
        // This browser is destroyed at the end of the block, so the next one can know the folder
        // only from the settings.
        const auto browser = openedBrowser("logo", "Archive", archiveRoot() + "/x/y");
        browser->rememberCurrentDirectory();
        // The entry is the alias in braces followed by the path below its root. It holds no
        // absolute path, so it does not depend on where the storage lies.
        QCOMPARE(QSettings().value("FileBrowser/LastDirectory/logo").toString(), QStringLiteral("{Archive}/x/y"));
    }
    // The share holds the role and comes first, yet the remembered alias wins.
    BeFileBrowser browser;
    browser.setFoldersConfig(m_directories);
    browser.setTargetUsage("logo");
    browser.openingFileSystemBrowser(c_role, QString());
    QVERIFY(settled(browser));
    QCOMPARE(currentAliasName(browser), QStringLiteral("Archive"));
    QCOMPARE(browser.currentFolderRelativePath(), QStringLiteral("x/y"));

    // Once the folder is gone the usage is forgotten, in the settings too:
    // the alias is still the remembered one, at its root.
    QVERIFY(QDir(archiveRoot() + "/x").removeRecursively());
    // A new browser again, as the first one is still open on the folder that was just removed.
    BeFileBrowser again;
    again.setFoldersConfig(m_directories);
    again.setTargetUsage("logo");
    again.openingFileSystemBrowser(c_role, QString());
    QVERIFY(settled(again));
    QCOMPARE(currentAliasName(again), QStringLiteral("Archive"));
    QCOMPARE(again.currentFolderRelativePath(), QStringLiteral("."));
    QVERIFY(!QSettings().contains("FileBrowser/LastDirectory/logo"));
}

void TestBeFileBrowser::rememberedFolderThatLeavesTheRootIsForgotten()
{
    QVERIFY(QDir().mkpath(m_root.filePath("outside")));
    // Written by hand, as a damaged or edited entry would be. The alias part is still honoured,
    // while the path that climbs out is dropped and its entry removed.
    QSettings().setValue("FileBrowser/LastDirectory/default", "{Archive}/../../outside");
    BeFileBrowser browser;
    browser.setFoldersConfig(m_directories);
    browser.openingFileSystemBrowser(c_role, QString());
    QVERIFY(settled(browser));
    QCOMPARE(currentAliasName(browser), QStringLiteral("Archive"));
    QCOMPARE(browser.currentFolderRelativePath(), QStringLiteral("."));
    QCOMPARE(browser.selectedFolderSystemItem()->fFPth(), archiveRoot());
    QVERIFY(!QSettings().contains("FileBrowser/LastDirectory/default"));
}

void TestBeFileBrowser::closingKeepsEveryUsage()
{
    QVERIFY(QDir(archiveRoot()).mkpath("x"));
    QVERIFY(QDir(archiveRoot()).mkpath("y"));
    // An entry for a usage that this test does not open. It has to come through both rounds and
    // the closing unchanged, even though no folder "kept" exists.
    QSettings().setValue("FileBrowser/LastDirectory/untouched", "{Archive}/kept");
    BeFileBrowser browser;
    browser.setFoldersConfig(m_directories);
    // One browser serves both usages in turn: the empty one stores "x" under "default", the second
    // stores "y" under "report". Neither may overwrite the other.
    for (const QString &usage : { QString(), QStringLiteral("report") }) {
        browser.setTargetUsage(usage);
        browser.openingFileSystemBrowser(c_role, QString());
        QVERIFY(settled(browser));
        // Nothing is remembered for these usages yet, so the browser has opened on the share of
        // the role and has to be moved to Archive first.
        browser.selectAlias(aliasNames(browser).indexOf("Archive"));
        QVERIFY(settled(browser));
        QVERIFY(!browser.chooseFileSystemItem(rowOf(browser, usage.isEmpty() ? "x" : "y")));
        QVERIFY(settled(browser));
        browser.rememberCurrentDirectory();
    }
    // Closing comes last, after both entries are stored. It empties the browser's aliases, listing
    // and folder, but must leave the settings alone.
    browser.closeFileSystemBrowser();

    QSettings settings;
    QCOMPARE(settings.value("FileBrowser/LastDirectory/default").toString(), QStringLiteral("{Archive}/x"));
    QCOMPARE(settings.value("FileBrowser/LastDirectory/report").toString(), QStringLiteral("{Archive}/y"));
    QCOMPARE(settings.value("FileBrowser/LastDirectory/untouched").toString(), QStringLiteral("{Archive}/kept"));
    QVERIFY(browser.aliasesModel().isEmpty());
    QCOMPARE(browser.folderContentModel()->length(), 0);
    QVERIFY(!browser.selectedFolderSystemItem());
}


// Opened on a share that stopped answering, the browser answers its caller
// at once and says it is looking, then that the folder does not answer;
// what would write there is refused at once. Once the share answers again,
// the browser lists it.
void TestBeFileBrowser::aShareThatHangsNeverHoldsTheCaller()
{
    QVERIFY(touch(archiveRoot() + "/a.png"));
    QSettings().remove(BeFileBrowser::SETTINGS_LAST_DIR_PREFIX + "default");
    BeFileBrowser browser;
    browser.setFoldersConfig(m_directories);
    browser.openingFileSystemBrowser(c_role, QString(), QString(), { "*.png" });
    QVERIFY(settled(browser));
    const int archive = aliasNames(browser).indexOf("Archive");
    QVERIFY(archive >= 0);
    // Index -1 stands for no entry of the list, so the selection that follows is a change of alias
    // and not a repeat.
    browser.selectAlias(-1);
    // Held before the alias is selected, so that the first look already meets a folder that does
    // not answer.
    auto held = std::make_unique<StationTest::HeldFolder>(archiveRoot());
    browser.selectAlias(archive);
    // Read with no event loop run in between: the state can be "looking" only if selectAlias()
    // returned without waiting for the folder.
    QCOMPARE(browser.folderState(), int(BeFileBrowser::CeFolderLooking));
    // False here is the expected outcome: the look ends by giving up. The next line tells that
    // apart from a look that is still under way.
    QVERIFY(!settled(browser));
    QCOMPARE(browser.folderState(), int(BeFileBrowser::CeFolderNotAnswering));
    QVERIFY(listedNames(browser).isEmpty());
    QSignalSpy refused(&browser, &BeFileBrowser::folderCreationFailed);
    // The state is known by now, so the refusal comes within the call: false is returned and the
    // signal is already counted, with no waiting.
    QVERIFY(!browser.createFolder("new"));
    QCOMPARE(refused.count(), 1);
    QVERIFY(!browser.isValidSelection());

    // The folder is let go before the alias is selected anew; a look started earlier would give up
    // again.
    QVERIFY(held->answerAgain());
    held.reset();
    browser.selectAlias(-1);
    browser.selectAlias(archive);
    QVERIFY(settled(browser));
    QCOMPARE(listedNames(browser), QStringList { "a.png" });
}

// A share that stops answering while its folder is shown: selecting an
// entry, making a folder and deleting a file all ask it on the worker, so
// none is taken on the word of a share that may be gone, and each tells
// that the folder does not answer. Choosing the same alias again looks at
// the share again once it answers.
void TestBeFileBrowser::aShareThatStopsAnsweringWhileShownIsAskedOnlyOnTheWorker()
{
    QVERIFY(touch(archiveRoot() + "/a.png"));
    QVERIFY(touch(archiveRoot() + "/b.png"));
    // Opened and listed while the folder still answers; this is what sets this test apart from the
    // one above.
    const auto browser = openedBrowser(QString(), "Archive", QString(), { "*.png" });
    const int archive = aliasNames(*browser).indexOf("Archive");
    QCOMPARE(listedNames(*browser), (QStringList { "a.png", "b.png" }));
    auto held = std::make_unique<StationTest::HeldFolder>(archiveRoot());
    const QString notAnswering = QStringLiteral("The folder does not answer: its share may be gone");
    // The share answers again, and the alias is chosen again.
    const auto retried = [&] {
        if (!held->answerAgain())
            return false;
        held.reset();
        browser->selectAlias(archive);
        return settled(*browser);
    };

    browser->selectFileSystemItem(rowOf(*browser, "a.png"));
    QCOMPARE(browser->folderState(), int(BeFileBrowser::CeFolderLooking));
    // Until the worker has answered, the row does not count as selected, so no caller can act on a
    // file that may be out of reach.
    QVERIFY(!browser->isValidSelection());
    QVERIFY(!settled(*browser));
    QCOMPARE(browser->folderState(), int(BeFileBrowser::CeFolderNotAnswering));
    QCOMPARE(browser->selectedFileSystemItemIndex(), -1);
    QVERIFY(!browser->isValidSelection());

    // Known not to answer now: refused at once.
    QSignalSpy notMade(browser.get(), &BeFileBrowser::folderCreationFailed);
    // The failed selection has already marked the folder as not answering, so this one is refused
    // within the call and returns false.
    QVERIFY(!browser->createFolder("new"));
    QCOMPARE(notMade.count(), 1);
    QCOMPARE(notMade.first().first().toString(), notAnswering);

    // The alias chosen again, the share answering again: shown once more.
    QVERIFY(retried());
    QCOMPARE(listedNames(*browser), (QStringList { "a.png", "b.png" }));

    // Made and deleted on the worker while the share is held: told once it did not answer.
    held = std::make_unique<StationTest::HeldFolder>(archiveRoot());
    QSignalSpy made(browser.get(), &BeFileBrowser::folderCreated);
    // The same call as above, but now the folder counts as shown: it returns true, and the failure
    // is told only when the worker gives up.
    QVERIFY(browser->createFolder("new"));
    QVERIFY(!settled(*browser));
    QCOMPARE(made.count(), 0);
    // The spy has been counting since the refusal further up: one signal from there and one from
    // this attempt.
    QCOMPARE(notMade.count(), 2);
    QCOMPARE(notMade.last().first().toString(), notAnswering);
    QVERIFY(retried());
    // Selected while the folder answers, because the deletion needs a valid selection; the folder
    // is held only after that.
    browser->selectFileSystemItem(rowOf(*browser, "b.png"));
    QVERIFY(settled(*browser));
    QVERIFY(browser->isValidSelection());
    held = std::make_unique<StationTest::HeldFolder>(archiveRoot());
    QSignalSpy notDeleted(browser.get(), &BeFileBrowser::fileDeletionFailed);
    QVERIFY(browser->deleteSelectedFile());
    QVERIFY(!settled(*browser));
    QCOMPARE(notDeleted.count(), 1);
    QCOMPARE(notDeleted.first().at(1).toString(), notAnswering);
    // Let go before the test looks at the file itself, as that look runs on the test's own thread
    // and not on the worker.
    QVERIFY(held->answerAgain());
    held.reset();
    QVERIFY(QFileInfo::exists(archiveRoot() + "/b.png"));
}

// Makes a QCoreApplication but no GUI. The tests need its event loop, through which the worker's
// answers and the signals they wait for arrive.
QTEST_GUILESS_MAIN(TestBeFileBrowser)
#include "tst_be_file_browser.moc"
