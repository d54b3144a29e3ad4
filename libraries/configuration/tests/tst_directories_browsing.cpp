/*
 * Checks one Directories object per test run against a small folder tree, one configured share and
 * faked share and sync managers. init() builds this set and cleanup() takes it down around each
 * test and each data row, so nothing picked, browsed or mounted carries over. Browsing calls hand
 * the folder to a worker, so the tests wait in listed() before they read rows or validity. The
 * tests on network addresses and network files first call writeMountTable(), which puts a written
 * table in place of the system's. The data functions run before init(), so they use static
 * functions and paths relative to a root that is added later.
 */
#include <utilities/storage/d_mount_table.h>
#include <configuration/directories.h>
#include <utilities/models/file_info.h>
#include <configuration/folder.h>
#include <test_support/held_folder.h>
#include "fake_share_manager.h"
#include "fake_sync_manager.h"
#include <test_support/log_capture.h>
#include "storage_roots.h"
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::TemporaryStation;
using SysconfigTest::FakeShareManager;
using SysconfigTest::FakeShareManagerFactory;
using SysconfigTest::FakeSyncManagerFactory;

namespace {

// Keeps the model's own row order, so a comparison with a list checks the sorting as well as the
// names.
QStringList rowNames(OLM_FileInfo *model)
{
    QStringList names;
    for (const QSharedPointer<FileInfo> &item : qAsConst(model->m_items))
        names.append(item->name());
    return names;
}

// Gives the row that changeDirectory() and selectDirectory() take. The name is compared exactly,
// and a name that is not listed gives -1, which is no row.
int rowOf(OLM_FileInfo *model, const QString &name)
{
    return rowNames(model).indexOf(name);
}

} // namespace

// The fixture owns what a test needs through its unique pointers. They are declared in the order
// init() fills them, so the implicit destruction, which runs backwards, also ends with the
// station, as cleanup() does.
class TestDirectoriesBrowsing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void browsingStartsAtTheRoot();
    void browsingEntersAndPicksSubDirectories();
    void parentOfTheRootIsTheRoot();
    void linksAreNotListed();
    void pickIsDroppedWithTheDirectory();
    void sharesAreNotBrowsed();
    void aFolderThatDoesNotAnswerLeavesTheBrowserFree();
    // Qt Test calls a slot ending in _data once before the test of the same name, then runs
    // init(), the test and cleanup() for each row. No Directories object or station exists while
    // the rows are made.
    void browsingStaysInsideTheRoot_data();
    void browsingStaysInsideTheRoot();
    void relativePathOfAType_data();
    void relativePathOfAType();
    void browsingFromQml();

    void templatesAreSortedByVersion();
    void filesForPathAreRegularFilesByName();
    void pathRelativeToItsAlias_data();
    void pathRelativeToItsAlias();
    void folderPathFromAlias();
    void shareAddressOfAPath();
    void mountedPathOfAShareAddress();
    void fileUrlsAndPaths();
    void storageSize();
    void storageCountsFollowTheShares();
    void selectedFolderFlags();

    void localDriveOfANetworkAddress_data();
    void localDriveOfANetworkAddress();
    void unreadableMountTable();
    void networkPathOfAFile_data();
    void networkPathOfAFile();
    void fileMatchingMode_data();
    void fileMatchingMode();
    void fileMatchingModeOnTheRealMountTable();

private:
    // Fills m_mountDir and redirects the mount table. It needs the station, so it can be called
    // from a test but not from a data function.
    void writeMountTable();
    // Waits for the look of the folder browsed, which runs on a worker.
    bool listed() const;

    // The pointer is not owned by the caller and is null when no living manager has the alias, so
    // the tests verify it before use.
    FakeShareManager *shareManager(const QString &aliasName) const;

    // Made once for the whole run and removed with the test object. The storage roots inside it
    // are shared by the tests, which is why cleanup() has to empty them.
    QTemporaryDir m_root;
    std::unique_ptr<FakeSyncManagerFactory> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
    std::unique_ptr<TemporaryStation> m_station;
    std::unique_ptr<Directories> m_directories;
    // Canonical path of the internal storage root, without links in it, so that links and files
    // made by the tests land at the real place.
    QString m_internal;
    // Set by writeMountTable() alone. In tests that do not call it, it is empty or left from an
    // earlier test.
    QString m_mountDir;
};

void TestDirectoriesBrowsing::initTestCase()
{
    // A failure here stops the whole run, since Qt Test skips the test functions when
    // initTestCase() fails. This matters because cleanup() deletes the storage directories
    // recursively: the roots must lie in the temporary directory first.
    QVERIFY(m_root.isValid());
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
}

// The station and both fake factories are in place before the Directories object is built and
// loads its settings. cleanup() releases them in the opposite order.
void TestDirectoriesBrowsing::init()
{
    m_station = std::make_unique<TemporaryStation>();
    m_sync = std::make_unique<FakeSyncManagerFactory>(true);
    m_shares = std::make_unique<FakeShareManagerFactory>();
    m_internal = QDir(Directories::getInternalStorageDirectoryPath()).canonicalPath();
    // canonicalPath() is empty for a directory that does not exist, and a QDir made from an empty
    // string means the working directory. Without this check the folders below would be created
    // there.
    QVERIFY(!m_internal.isEmpty());
    // The tree that the browsing tests count on: A holds B and C, so once A is browsed row 0 is B
    // and row 1 is C.
    QVERIFY(QDir(m_internal).mkpath(QStringLiteral("A/B")));
    QVERIFY(QDir(m_internal).mkpath(QStringLiteral("A/C")));

    m_directories = std::make_unique<Directories>(QString(), QString(), QString(), 60000, QStringList());
    // One enabled share with the alias NAS. The address tests expect its address and path joined
    // as nas/share/data, and the storage counts expect exactly one configured network storage.
    QJsonValue configuration = QJsonObject{
        {QStringLiteral("folders"),
            QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("{3f1d6a4e-8f63-4c1e-9d0e-1b2a3c4d5e6f}")},
                {QStringLiteral("type"), QStringLiteral("samba")}, {QStringLiteral("aliasName"), QStringLiteral("NAS")},
                {QStringLiteral("path"), QStringLiteral("share/data")},
                {QStringLiteral("address"), QStringLiteral("nas")}, {QStringLiteral("enabled"), true}}}},
    };
    m_directories->loadSettings(configuration);
}

// qWaitFor() runs the event loop while it waits, so the worker's answer can be delivered to this
// thread. It returns at once when no look is under way, and gives false on timeout, which the
// callers turn into a failure through QVERIFY.
bool TestDirectoriesBrowsing::listed() const
{
    return QTest::qWaitFor([this] { return !m_directories->property("currentDirectoryLooking").toBool(); });
}

// Takes the first manager whose settings carry exactly this alias. The list holds QPointers, which
// turn null when their manager is deleted, so each one is tested before it is read.
FakeShareManager *TestDirectoriesBrowsing::shareManager(const QString &aliasName) const
{
    for (const QPointer<FakeShareManager> &manager : m_shares->managers()) {
        if (manager && manager->settings().aliasName == aliasName)
            return manager;
    }
    return nullptr;
}

// Takes the objects down in the reverse order of init(): the Directories object goes while the
// fakes still exist, and the station goes last because the mount table in use may be a file inside
// it.
void TestDirectoriesBrowsing::cleanup()
{
    m_directories.reset();
    m_shares.reset();
    m_sync.reset();
    // An empty path brings back the system's table, as fileMatchingModeOnTheRealMountTable()
    // checks. Otherwise the next test would read a table whose file is removed with the station.
    setMountTablePath(QString());
    // The storage roots outlive a test: take back what it made there.
    QDir(m_internal).removeRecursively();
    QDir(Directories::getMountingStorageDirectoryPath()).removeRecursively();
    m_station.reset();
}

// The root has two spellings: currentRelativePath() gives "." for it while currentPath() gives an
// empty string. Callers must not take one for the other.
void TestDirectoriesBrowsing::browsingStartsAtTheRoot()
{
    QSignalSpy changed(m_directories.get(), &Directories::currentPathChanged);
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QString());
    QVERIFY(listed());
    QVERIFY(!changed.isEmpty());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("."));
    QCOMPARE(m_directories->currentPath(), QString());
    QVERIFY(!m_directories->currentPathHasParent());
    QVERIFY(m_directories->isCurrentDirectoryValid());
    // Asks only that A is among the rows, so other folders at the root do not matter here.
    QVERIFY(rowNames(m_directories->subDirectories()).contains(QStringLiteral("A")));

    // What the folder editor reads.
    QCOMPARE(m_directories->property("currentRelativePath").toString(), QStringLiteral("."));
    QCOMPARE(m_directories->property("currentPathHasParent").toBool(), false);
    // property() finds a property by its name, as QML does. An unknown name would give an invalid
    // value that converts to 0, so the -1 also shows that the property exists.
    QCOMPARE(m_directories->property("selectedDirectoryIndex").toInt(), -1);
    QCOMPARE(m_directories->property("subDirectories").value<OLM_FileInfo *>(), m_directories->subDirectories());
}

// Entering and picking are separate steps. changeDirectory() moves to another folder and needs a
// wait, while selectDirectory() marks a row of the current folder and its result is read straight
// away.
void TestDirectoriesBrowsing::browsingEntersAndPicksSubDirectories()
{
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QString());
    QVERIFY(listed());
    m_directories->changeDirectory(rowOf(m_directories->subDirectories(), QStringLiteral("A")));
    QVERIFY(listed());
    QCOMPARE(rowNames(m_directories->subDirectories()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("A"));
    QVERIFY(m_directories->currentPathHasParent());
    QCOMPARE(m_directories->selectedDirectoryIndex(), Directories::C_InvalidIndex);

    // Created after the move into A, so the signals of that move are not counted and the pick
    // alone must account for the single one.
    QSignalSpy changed(m_directories.get(), &Directories::currentPathChanged);
    m_directories->selectDirectory(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_directories->selectedDirectoryIndex(), 0);
    // A pick is appended to currentPath() but leaves currentRelativePath() alone: in A with row 0
    // picked they are A/B and A.
    QCOMPARE(m_directories->currentPath(), QStringLiteral("A/B"));
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("A"));

    // Row 7 is beyond the two rows of A. The earlier pick of row 0 is cleared rather than kept,
    // and the path falls back from A/B to A.
    m_directories->selectDirectory(7);
    QCOMPARE(m_directories->selectedDirectoryIndex(), Directories::C_InvalidIndex);
    QCOMPARE(m_directories->currentPath(), QStringLiteral("A"));

    // A row that is not there leaves the directory as it is and drops the pick.
    m_directories->selectDirectory(1);
    m_directories->changeDirectory(5);
    QVERIFY(listed());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("A"));
    QCOMPARE(m_directories->selectedDirectoryIndex(), Directories::C_InvalidIndex);
    QCOMPARE(m_directories->currentPath(), QStringLiteral("A"));
}

// Starts two levels down and goes up three times: A/B to A, A to ".", and "." to "." again. The
// last step must also leave the root a valid directory without a parent.
void TestDirectoriesBrowsing::parentOfTheRootIsTheRoot()
{
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A/B"));
    QVERIFY(listed());
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("A"));
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("."));
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("."));
    QVERIFY(!m_directories->currentPathHasParent());
    QVERIFY(m_directories->isCurrentDirectoryValid());
}

void TestDirectoriesBrowsing::linksAreNotListed()
{
    // One link stays inside the root and one leads out of it to the station. Both point to
    // directories, so a filter on directories alone would list them beside B and C.
    QVERIFY(QFile::link(m_internal + QStringLiteral("/A/B"), m_internal + QStringLiteral("/A/link")));
    QVERIFY(QFile::link(m_station->path(), m_internal + QStringLiteral("/A/outside")));
    m_station->writeFile(QStringLiteral("x"), "x");
    // A plain file in A, which must not turn up among the folders either.
    QFile file(m_internal + QStringLiteral("/A/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A"));
    QVERIFY(listed());
    QCOMPARE(rowNames(m_directories->subDirectories()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

void TestDirectoriesBrowsing::pickIsDroppedWithTheDirectory()
{
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A"));
    QVERIFY(listed());
    m_directories->selectDirectory(0);
    QCOMPARE(m_directories->currentPath(), QStringLiteral("A/B"));
    // Leaves A while B is picked. The path must come out empty for the root: a pick that survived
    // the move would still add a name to it.
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QCOMPARE(m_directories->currentPath(), QString());
    QCOMPARE(m_directories->selectedDirectoryIndex(), Directories::C_InvalidIndex);

    m_directories->changeDirectory(rowOf(m_directories->subDirectories(), QStringLiteral("A")));
    QVERIFY(listed());
    // Picks C and then sets A/B directly. If the pick were kept, currentPath() would be A/B/C
    // instead of A/B.
    m_directories->selectDirectory(1);
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A/B"));
    QVERIFY(listed());
    QCOMPARE(m_directories->currentPath(), QStringLiteral("A/B"));
}

// The type samba has no folder to browse. Setting it still signals one change, after which the
// directory is invalid and the relative path is ".", not the path passed in.
void TestDirectoriesBrowsing::sharesAreNotBrowsed()
{
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A"));
    QVERIFY(listed());
    const QStringList rows = rowNames(m_directories->subDirectories());
    QSignalSpy changed(m_directories.get(), &Directories::currentPathChanged);
    m_directories->setCurrentRelativePath(QStringLiteral("samba"), QStringLiteral("anything"));
    QVERIFY(listed());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!m_directories->isCurrentDirectoryValid());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("."));
    QVERIFY(!m_directories->currentPathHasParent());
    // The list keeps the rows of the directory shown before.
    QCOMPARE(rowNames(m_directories->subDirectories()), rows);
    // No directory to leave: going up browses nothing either.
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QVERIFY(!m_directories->isCurrentDirectoryValid());
}

// A drive that stops answering: every look into it waits until the test
// lets it go, as it would in the kernel. The browser shows it as not
// answering, with nothing in it, and is back to the folder once it answers.
void TestDirectoriesBrowsing::aFolderThatDoesNotAnswerLeavesTheBrowserFree()
{
    // Holds looks into A from here until answerAgain(). The root is not held, so the first listing
    // below still answers.
    StationTest::HeldFolder held(m_internal + QStringLiteral("/A"));

    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QString());
    QVERIFY(listed());
    QVERIFY(m_directories->property("currentDirectoryAnswers").toBool());
    // Times everything from entering A to the second unanswered look, so the limit checked further
    // down covers both looks together.
    QElapsedTimer clock;
    clock.start();
    QSignalSpy changed(m_directories.get(), &Directories::currentPathChanged);
    // Signals two changes: one during the call itself, when the new path is shown as being looked
    // into, and one when the look ends without an answer. The first is checked before listed()
    // runs the event loop, so the second cannot be mixed in with it.
    m_directories->changeDirectory(rowOf(m_directories->subDirectories(), QStringLiteral("A")));
    // The caller is not held: the browser says that it looks, and tells the answer later.
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_directories->property("currentDirectoryLooking").toBool());
    QVERIFY(!m_directories->isCurrentDirectoryValid());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("A"));
    QVERIFY(listed());
    QCOMPARE(changed.count(), 2);
    QVERIFY(rowNames(m_directories->subDirectories()).isEmpty());
    QVERIFY(!m_directories->property("currentDirectoryAnswers").toBool());
    QVERIFY(!m_directories->isCurrentDirectoryValid());
    // B lies below the held folder, so looking into it gets no answer either. The path asked for
    // is still shown, with no rows and not valid.
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A/B"));
    QVERIFY(listed());
    QVERIFY(rowNames(m_directories->subDirectories()).isEmpty());
    QVERIFY(!m_directories->isCurrentDirectoryValid());
    // Shows the elapsed milliseconds on failure. Both looks must have been given up within five
    // seconds in all, though A is still held.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("A/B"));

    // Up again: the root answers, and A once its look has returned.
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QVERIFY(m_directories->property("currentDirectoryAnswers").toBool());
    QVERIFY(m_directories->isCurrentDirectoryValid());
    // Must come before A is set again, or the next look would find the folder still held.
    // Afterwards the same path lists B and C as usual.
    QVERIFY(held.answerAgain());
    m_directories->setCurrentRelativePath(QStringLiteral("internal"), QStringLiteral("A"));
    QVERIFY(listed());
    QCOMPARE(rowNames(m_directories->subDirectories()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    QVERIFY(m_directories->property("currentDirectoryAnswers").toBool());
}

void TestDirectoriesBrowsing::browsingStaysInsideTheRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("relativePath");

    // Steps above the root stop at it: "../.." ends at "." and not at a folder outside.
    QTest::newRow("climbing out") << QStringLiteral("../..") << QStringLiteral(".");
    QTest::newRow("climbing out below") << QStringLiteral("A/../../..") << QStringLiteral(".");
    // Leaves the root and comes back by the root's own directory name, internal_storage, so the
    // result is A. Renaming that directory breaks this row.
    QTest::newRow("climbing out and back in") << QStringLiteral("../internal_storage/A") << QStringLiteral("A");
    // A leading separator is taken from the browsing root, so /etc means the folder etc inside it.
    // That folder need not exist for the path to be shown.
    QTest::newRow("absolute") << QStringLiteral("/etc") << QStringLiteral("etc");
    QTest::newRow("link out of the root") << QStringLiteral("A/outside") << QStringLiteral(".");
    // The last folder does not exist, so the path as a whole has no canonical form. The link in
    // its existing part must still be noticed, which sends the browser to the root.
    QTest::newRow("missing folder through a link out of the root")
        << QStringLiteral("A/outside/missing") << QStringLiteral(".");
    // Cleaned step by step: A/B/../C/ loses B through "..", then the closing separator, and gives
    // A/C.
    QTest::newRow("climbing inside") << QStringLiteral("A/B/../C/") << QStringLiteral("A/C");
    QTest::newRow("dots and doubled separators") << QStringLiteral("./A//B/.") << QStringLiteral("A/B");
}

void TestDirectoriesBrowsing::browsingStaysInsideTheRoot()
{
    QFETCH(QString, path);
    QFETCH(QString, relativePath);
    // Made for every row, though just the rows with A/outside in them follow it. The station lies
    // outside the browsing root, which makes it a link out.
    QVERIFY(QFile::link(m_station->path(), m_internal + QStringLiteral("/A/outside")));

    m_directories->setCurrentRelativePath(QStringLiteral("internal"), path);
    QVERIFY(listed());
    QCOMPARE(m_directories->currentRelativePath(), relativePath);
    // The deepest expected paths, A/C and A/B, have two levels. Two steps up reach the root and
    // the third checks that nothing above it can be reached.
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    m_directories->goToParentDirectory();
    QVERIFY(listed());
    QCOMPARE(m_directories->currentRelativePath(), QStringLiteral("."));
}

void TestDirectoriesBrowsing::relativePathOfAType_data()
{
    // These are static calls because m_directories is not there when rows are made. The roots
    // themselves were set in initTestCase().
    const QString internal = Directories::rootPath(QStringLiteral("internal"));
    const QString mounting = Directories::rootPath(QStringLiteral("samba"));
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("relative");

    QTest::newRow("internal") << QStringLiteral("internal") << internal + QStringLiteral("/A/B/") << QStringLiteral("A/B");
    // The root itself becomes an empty string here, not the "." that currentRelativePath() uses.
    QTest::newRow("internal root") << QStringLiteral("internal") << internal << QString();
    QTest::newRow("share") << QStringLiteral("samba") << mounting + QStringLiteral("/NAS") << QStringLiteral("NAS");
    // A path below the internal root asked for as samba is not below that type's root, so it comes
    // back unshortened.
    QTest::newRow("root of another type") << QStringLiteral("samba") << internal + QStringLiteral("/A")
                                          << internal + QStringLiteral("/A");
    // A type without a root changes nothing but the closing separator: /x/y/ becomes /x/y.
    QTest::newRow("unknown type") << QStringLiteral("tape") << QStringLiteral("/x/y/") << QStringLiteral("/x/y");
}

void TestDirectoriesBrowsing::relativePathOfAType()
{
    QFETCH(QString, type);
    QFETCH(QString, path);
    QFETCH(QString, relative);
    QCOMPARE(m_directories->getRelativePath(type, path), relative);
}

// Binds QML properties to the object and then changes it from both sides. The values follow only
// if the properties signal their changes, which reading them through C++ getters would not show.
void TestDirectoriesBrowsing::browsingFromQml()
{
    QQmlEngine engine;
    // Set before create(), since the bindings look the name up when the component is instantiated.
    // The fixture keeps the object alive beyond the engine, which is local to this test.
    engine.rootContext()->setContextProperty(QStringLiteral("directories"), m_directories.get());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property string relative: directories.currentRelativePath\n"
                      "    property string path: directories.currentPath\n"
                      "    property bool hasParent: directories.currentPathHasParent\n"
                      "    property int rows: directories.subDirectories.length\n"
                      "    property int picked: directories.selectedDirectoryIndex\n"
                      "    property int none: directories.C_InvalidIndex\n"
                      "    function open(folderPath) { directories.setCurrentRelativePath(\"internal\", folderPath) }\n"
                      "}\n",
        QUrl());
    // create() gives null when the QML text has an error, and the message then goes into the
    // failure below. Declared after the engine and the component, the created object is destroyed
    // before them.
    std::unique_ptr<QObject> editor(component.create());
    QVERIFY2(editor, qPrintable(component.errorString()));
    QCOMPARE(editor->property("none").toInt(), -1);

    // Functions written in QML without types take their arguments as QVariant, so the string is
    // passed as one.
    QMetaObject::invokeMethod(editor.get(), "open", Q_ARG(QVariant, QStringLiteral("A")));
    QCOMPARE(editor->property("relative").toString(), QStringLiteral("A"));
    QCOMPARE(editor->property("hasParent").toBool(), true);
    // The path changes within the call, but the rows arrive when the worker has answered. This is
    // therefore the one value here that has to be waited for.
    QTRY_COMPARE(editor->property("rows").toInt(), 2);
    m_directories->selectDirectory(1);
    QCOMPARE(editor->property("path").toString(), QStringLiteral("A/C"));
    QCOMPARE(editor->property("picked").toInt(), 1);
}

// Versions are compared number by number, highest first: 1.10.0 comes before 1.2.0 because 10 is
// more than 2, while a comparison as text would turn them round. Names without a version follow,
// and x.txt is left out by its ending.
void TestDirectoriesBrowsing::templatesAreSortedByVersion()
{
    const QString templates = m_directories->getTemplatesDirectoryPath();
    for (const QString &name : {QStringLiteral("basic.lrxml"), QStringLiteral("rep V1.2.0.lrxml"),
             QStringLiteral("rep V1.10.0.lrxml"), QStringLiteral("x.txt")}) {
        QFile file(templates + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(m_directories->templatesList(),
        (QStringList{QStringLiteral("rep V1.10.0.lrxml"), QStringLiteral("rep V1.2.0.lrxml"),
            QStringLiteral("basic.lrxml")}));

    // A directory with a matching name and the highest version. If it were listed it would come
    // first, so its absence is easy to see.
    QVERIFY(QDir(templates).mkdir(QStringLiteral("folder V9.9.9.lrxml")));
    // The version is found in the middle of a name too: 2.0.0 puts this file ahead of 1.10.0,
    // although text stands after it.
    QFile file(templates + QStringLiteral("/a V2.0.0 b.lrxml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(m_directories->templatesList(),
        (QStringList{QStringLiteral("a V2.0.0 b.lrxml"), QStringLiteral("rep V1.10.0.lrxml"),
            QStringLiteral("rep V1.2.0.lrxml"), QStringLiteral("basic.lrxml")}));

    QSignalSpy changed(m_directories.get(), &Directories::sigDirectoriesChanged);
    m_directories->updateTemplatesList();
    QCOMPARE(changed.count(), 1);
}

void TestDirectoriesBrowsing::filesForPathAreRegularFilesByName()
{
    const QString folder = m_station->makeFolder(QStringLiteral("files"));
    // Written before a.pdf, so that the order in the results comes from sorting and not from
    // creation.
    m_station->writeFile(QStringLiteral("files/b.pdf"), "b");
    m_station->writeFile(QStringLiteral("files/a.pdf"), "a");
    m_station->writeFile(QStringLiteral("files/c.txt"), "c");
    // A folder and, below, a link that both match *.pdf. Neither may appear, since the list is for
    // regular files.
    m_station->makeFolder(QStringLiteral("files/d.pdf"));
    QVERIFY(QFile::link(folder + QStringLiteral("/a.pdf"), folder + QStringLiteral("/link.pdf")));

    QCOMPARE(m_directories->getFilesForPath(folder, {QStringLiteral("*.pdf")}),
        (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    // Several patterns give one list sorted by name, with each file in it once.
    QCOMPARE(m_directories->getFilesForPath(folder, {QStringLiteral("*.pdf"), QStringLiteral("*.txt")}),
        (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.txt")}));
    // An empty path gives no files, even with a pattern that matches everything. Taken as a QDir
    // path it would mean the working directory.
    QVERIFY(m_directories->getFilesForPath(QString(), {QStringLiteral("*")}).isEmpty());

    // A folder on a share that stopped answering gives no files once the probe's bound is past.
    StationTest::HeldFolder held(folder);
    // While the folder is held the call returns an empty list, which looks the same as a folder
    // without matches. The call after answerAgain() shows that this result is not kept.
    QVERIFY(m_directories->getFilesForPath(folder, {QStringLiteral("*.pdf")}).isEmpty());
    QVERIFY(held.answerAgain());
    QCOMPARE(m_directories->getFilesForPath(folder, {QStringLiteral("*.pdf")}),
        (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
}

void TestDirectoriesBrowsing::pathRelativeToItsAlias_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("relative");

    const QString internal = Directories::getInternalStorageDirectoryPath();
    // The folder's own path is replaced by its alias and the rest is kept: SEQ/A/b.seq below the
    // internal root becomes SEQUENCES/A/b.seq.
    QTest::newRow("file below") << internal + QStringLiteral("/SEQ/A/b.seq") << QStringLiteral("SEQUENCES/A/b.seq");
    QTest::newRow("folder itself") << internal + QStringLiteral("/SEQ/") << QStringLiteral("SEQUENCES");
    // SEQ2 starts with SEQ but is another folder, so the match has to end at a separator and the
    // path stays as it is.
    QTest::newRow("name continuing the folder's")
        << internal + QStringLiteral("/SEQ2/x") << internal + QStringLiteral("/SEQ2/x");
    // The alias replaces the leading folder alone. A second SEQ further down remains, giving
    // SEQUENCES/SEQ/x.
    QTest::newRow("folder name again further down")
        << internal + QStringLiteral("/SEQ/SEQ/x") << QStringLiteral("SEQUENCES/SEQ/x");
    QTest::newRow("under no folder") << QStringLiteral("/elsewhere/x/") << QStringLiteral("/elsewhere/x");
    QTest::newRow("relative") << QStringLiteral("SEQ/x") << QStringLiteral("SEQ/x");
    QTest::newRow("empty") << QString() << QString();
}

void TestDirectoriesBrowsing::pathRelativeToItsAlias()
{
    QFETCH(QString, path);
    QFETCH(QString, relative);
    // An empty return string is the result expected when the alias is set. It is set again for
    // each row because init() has built a new object.
    QCOMPARE(m_directories->setFolderAlias(QStringLiteral("sequences"), QStringLiteral("sequences"),
                 QStringLiteral("internal"), QStringLiteral("SEQUENCES"), QStringLiteral("SEQ"), QString(), QString(),
                 QString(), QString(), true),
        QString());
    QCOMPARE(m_directories->getPathRelativeToItsAlias(path), relative);
}

// The second argument is what an unknown or empty alias gives back, and it is ignored when the
// alias is found. Without it an unknown alias gives an empty string.
void TestDirectoriesBrowsing::folderPathFromAlias()
{
    QCOMPARE(m_directories->getFolderPathFromAlias(QStringLiteral("NAS")), QStringLiteral("share/data"));
    QCOMPARE(m_directories->getFolderPathFromAlias(QStringLiteral("NAS"), QStringLiteral("d")), QStringLiteral("share/data"));
    // The alias name is compared exactly.
    QCOMPARE(m_directories->getFolderPathFromAlias(QStringLiteral("nas"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(m_directories->getFolderPathFromAlias(QString(), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(m_directories->getFolderPathFromAlias(QStringLiteral("NONE")), QString());
}

void TestDirectoriesBrowsing::shareAddressOfAPath()
{
    const QString mounting = Directories::getMountingStorageDirectoryPath();
    // The answer is the configured share, address and path together, whatever lies below the alias
    // folder: docs/a.pdf does not appear in nas/share/data.
    QCOMPARE(m_directories->getAddressFromPath(mounting + QStringLiteral("/NAS/docs/a.pdf")),
        QStringLiteral("nas/share/data"));
    QCOMPARE(m_directories->getAddressFromPath(mounting + QStringLiteral("/NAS")), QStringLiteral("nas/share/data"));
    // NAS_OLD begins with NAS but is not that alias. Paths that belong to no share come back
    // unchanged, as do the two below.
    QCOMPARE(m_directories->getAddressFromPath(mounting + QStringLiteral("/NAS_OLD/a.pdf")),
        mounting + QStringLiteral("/NAS_OLD/a.pdf"));
    QCOMPARE(m_directories->getAddressFromPath(QStringLiteral("/elsewhere/a.pdf")), QStringLiteral("/elsewhere/a.pdf"));
    QCOMPARE(m_directories->getAddressFromPath(QString()), QString());
}

void TestDirectoriesBrowsing::mountedPathOfAShareAddress()
{
    // Starts as true so that the call is seen to write false. While the share is not mounted the
    // result is its bare alias, not a path.
    bool connected = true;
    QCOMPARE(m_directories->getMountedPathFromAdress(QStringLiteral("nas/share/data"), connected), QStringLiteral("NAS"));
    QVERIFY(!connected);

    FakeShareManager *manager = shareManager(QStringLiteral("NAS"));
    QVERIFY(manager);
    manager->mount();
    // The count is polled until the mount has been noticed. From then on the same address gives
    // the full path of the mounted folder.
    QTRY_COMPARE_WITH_TIMEOUT(m_directories->connectedNetworkStorageNbr(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_directories->getMountedPathFromAdress(QStringLiteral("nas/share/data"), connected),
        Directories::getMountingStorageDirectoryPath() + QStringLiteral("/NAS"));
    QVERIFY(connected);

    // No address, a shorter path and another letter case: none is the configured share. The result
    // is empty and the flag keeps its value, so a caller cannot read it as an answer in these
    // cases.
    for (const QString &address : {QString(), QStringLiteral("nas/share"), QStringLiteral("NAS/share/data")}) {
        bool untouched = true;
        QCOMPARE(m_directories->getMountedPathFromAdress(address, untouched), QString());
        QVERIFY(untouched);
    }
}

void TestDirectoriesBrowsing::fileUrlsAndPaths()
{
    QCOMPARE(m_directories->getUrlOfFile(QString()), QUrl());
    // In a URL written as text, # would begin a fragment and ? a query. The path must survive the
    // round trip through toLocalFile() with both characters and the space in place.
    const QUrl url = m_directories->getUrlOfFile(QStringLiteral("/data/a b/report #1?.pdf"));
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QCOMPARE(url.toLocalFile(), QStringLiteral("/data/a b/report #1?.pdf"));
    // Text that already is a file URL is taken as it stands and does not get a second scheme.
    QCOMPARE(m_directories->getUrlOfFile(QStringLiteral("file:///data/a.pdf")), QUrl(QStringLiteral("file:///data/a.pdf")));

    // A file URL is decoded, so %20 becomes a space. Plain paths and URLs of another scheme pass
    // through unchanged.
    QCOMPARE(m_directories->uriToPath(QStringLiteral("file:///data/a%20b.pdf")), QStringLiteral("/data/a b.pdf"));
    QCOMPARE(m_directories->uriToPath(QStringLiteral("/data/a.pdf")), QStringLiteral("/data/a.pdf"));
    QCOMPARE(m_directories->uriToPath(QStringLiteral("http://host/a.pdf")), QStringLiteral("http://host/a.pdf"));

    QCOMPARE(m_directories->getPathOfFile(QStringLiteral("/data/a/b.pdf")), QStringLiteral("/data/a"));
    QCOMPARE(m_directories->getNameOfFile(QStringLiteral("/data/a/b.pdf")), QStringLiteral("b.pdf"));
}

void TestDirectoriesBrowsing::storageSize()
{
    // Starting at -1 makes the checks below fail for a value that was not written.
    qint64 total = -1;
    qint64 available = -1;
    QVERIFY(Directories::getStorageSize(total, available));
    QVERIFY(total > 0);
    QVERIFY(available >= 0);
    QVERIFY(available <= total);
}

void TestDirectoriesBrowsing::storageCountsFollowTheShares()
{
    // The share from init() counts as configured from the start, but as connected only once its
    // manager has mounted it.
    QCOMPARE(m_directories->configuredNetworkStorageNbr(), 1);
    QCOMPARE(m_directories->connectedNetworkStorageNbr(), 0);
    QCOMPARE(m_directories->configuredRemovableStorageNbr(), 0);
    QCOMPARE(m_directories->connectedRemovableStorageNbr(), 0);
    QCOMPARE(m_directories->property("C_InvalidIndex").toInt(), -1);

    QSignalSpy connected(m_directories.get(), &Directories::connectedNetworkStorageNbrChanged);
    FakeShareManager *manager = shareManager(QStringLiteral("NAS"));
    QVERIFY(manager);
    // The connected count is waited for, as the mount reaches the Directories object through its
    // manager. The spy then shows that the change was signalled as well.
    manager->mount();
    QTRY_COMPARE_WITH_TIMEOUT(
        m_directories->property("connectedNetworkStorageNbr").toInt(), 1, StationTest::c_eventuallyMs);
    QVERIFY(!connected.isEmpty());
}

void TestDirectoriesBrowsing::selectedFolderFlags()
{
    // With no folder selected both flags are false.
    QVERIFY(!m_directories->isSelectedFolderEditable());
    QVERIFY(!m_directories->isSelectedFolderDeletable());
    // A copy of the list, so the loop keeps its rows and the folders in them whatever
    // selectFolder() does to the model.
    const QList<QSharedPointer<Folder>> folders = m_directories->folders()->m_items;
    for (int row = 0; row < folders.size(); ++row) {
        m_directories->selectFolder(row);
        QVERIFY(m_directories->isSelectedFolderEditable());
        // Every folder can be edited, but only the one loaded from the configuration can be
        // deleted.
        QCOMPARE(m_directories->isSelectedFolderDeletable(), folders.at(row)->aliasName() == QLatin1String("NAS"));
    }
}

// Builds directories that merely stand in for mounts: nothing is mounted, and the written table
// alone says what lies on the network. The canonical root is used so that the table's mount points
// equal the resolved paths of files below them.
void TestDirectoriesBrowsing::writeMountTable()
{
    const QString root = QDir(m_station->path()).canonicalPath();
    m_mountDir = root + QStringLiteral("/mnt/my share");
    QVERIFY(QDir().mkpath(m_mountDir + QStringLiteral("/docs")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/local")));
    // A local link into the share: files behind it are on the share.
    QVERIFY(QFile::link(m_mountDir, root + QStringLiteral("/local/share link")));
    // The mount table separates its fields with spaces and writes a space inside a path as \040.
    // The root is escaped in the same way as "my share", or a temporary path with a space would
    // shift the fields.
    QByteArray escapedRoot = root.toUtf8();
    escapedRoot.replace(' ', "\\040");
    // The overlay entry at / covers all local files. The share2 entry stands before share, so a
    // lookup that took the first entry beginning with nas/share would pick the wrong mount.
    setMountTablePath(m_station->writeFile(QStringLiteral("mounts"),
        "overlay / overlay rw 0 0\n"
        "//nas/share2 " + escapedRoot + "/mnt/other cifs rw 0 0\n"
        "//nas/share " + escapedRoot + "/mnt/my\\040share cifs rw 0 0\n"));
}

void TestDirectoriesBrowsing::localDriveOfANetworkAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mountPoint");
    // The flag's value before the call. Rows with a definite answer start from the opposite value,
    // so the call must change it, and the rows named untouched start from the value they expect to
    // keep.
    QTest::addColumn<bool>("foundBefore");
    QTest::addColumn<bool>("found");

    // The answer is the mount point with a closing separator. The folder dir after the share name
    // is not added to it.
    QTest::newRow("share and folder") << QStringLiteral("nas/share/dir") << QStringLiteral("/mnt/my share/") << false << true;
    // Server and share are matched whatever their letter case, unlike the configured address in
    // mountedPathOfAShareAddress().
    QTest::newRow("other case") << QStringLiteral("NAS/SHARE/x") << QStringLiteral("/mnt/my share/") << false << true;
    QTest::newRow("share alone") << QStringLiteral("nas/share") << QStringLiteral("/mnt/my share/") << false << true;
    QTest::newRow("longer share name") << QStringLiteral("nas/share2") << QStringLiteral("/mnt/other/") << false << true;
    // nas/sha is a beginning of nas/share but a different share, so it must be reported as not
    // found.
    QTest::newRow("shorter share name") << QStringLiteral("nas/sha") << QString() << true << false;
    QTest::newRow("other server") << QStringLiteral("nas2/share") << QString() << true << false;
    // An address without a share part cannot be looked up, so the flag is left alone instead of
    // being set to false.
    QTest::newRow("no share, found untouched") << QStringLiteral("single") << QString() << true << true;
    QTest::newRow("empty, found untouched") << QString() << QString() << false << false;
}

void TestDirectoriesBrowsing::localDriveOfANetworkAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, mountPoint);
    QFETCH(bool, foundBefore);
    QFETCH(bool, found);
    writeMountTable();
    const QString root = QDir(m_station->path()).canonicalPath();

    bool answer = foundBefore;
    const QString drive = m_directories->networkAddressToLocalDrive(address, answer);
    // An empty mount point in the row stands for no drive and must not get the station's root in
    // front, which would make it a path.
    QCOMPARE(drive, mountPoint.isEmpty() ? QString() : root + mountPoint);
    QCOMPARE(answer, found);
}

void TestDirectoriesBrowsing::unreadableMountTable()
{
    // The share is in the table first, so that nothing read before is reused.
    writeMountTable();
    const QString file = m_mountDir + QStringLiteral("/docs/a.pdf");
    QVERIFY(!m_directories->getWindowsNetworkPath(file).isEmpty());

    setMountTablePath(m_station->filePath(QStringLiteral("missing")));
    // Tries both starting values, because a single one could not tell an untouched flag from one
    // set to that value.
    for (bool before : {false, true}) {
        bool found = before;
        QCOMPARE(m_directories->networkAddressToLocalDrive(QStringLiteral("nas/share/dir"), found), QString());
        QCOMPARE(found, before);
    }
    QVERIFY(m_directories->getWindowsNetworkPath(file).isEmpty());
    // Without a table no file is known to be on a network mount.
    QVERIFY(m_directories->isFileMatchingMode(file, false));
    QVERIFY(!m_directories->isFileMatchingMode(file, true));
}

void TestDirectoriesBrowsing::networkPathOfAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("link");

    // Builds the expected map. The maps are compared whole, so the keys must be spelled as here,
    // "adress" included.
    const auto link = [](const QString &address, const QString &path, const QString &name) {
        return QVariantMap{{QStringLiteral("adress"), address}, {QStringLiteral("path"), path},
            {QStringLiteral("name"), name}};
    };
    QTest::newRow("file in a folder") << QStringLiteral("/mnt/my share/docs/a.pdf")
                                      << link(QStringLiteral("nas/share"), QStringLiteral("docs/"), QStringLiteral("a.pdf"));
    // A file directly in the mount point has an empty folder part. Otherwise that part ends with a
    // separator, as in docs/.
    QTest::newRow("file at the share's root")
        << QStringLiteral("/mnt/my share/a.pdf") << link(QStringLiteral("nas/share"), QString(), QStringLiteral("a.pdf"));
    QTest::newRow("file URL") << QStringLiteral("file:///mnt/my%20share/docs/a.pdf")
                              << link(QStringLiteral("nas/share"), QStringLiteral("docs/"), QStringLiteral("a.pdf"));
    // The folder new does not exist, so the link has to be resolved through the part of the path
    // that does. The result names the share and not the local link.
    QTest::newRow("missing folder through a link to the share")
        << QStringLiteral("/local/share link/new/a.pdf")
        << link(QStringLiteral("nas/share"), QStringLiteral("new/"), QStringLiteral("a.pdf"));
    // "my share2" only begins like the mount point, so the file counts as local and the map is
    // empty.
    QTest::newRow("folder continuing the mount point") << QStringLiteral("/mnt/my share2/a.pdf") << QVariantMap();
    QTest::newRow("local file") << QStringLiteral("/local/a.pdf") << QVariantMap();
    QTest::newRow("relative") << QStringLiteral("docs/a.pdf") << QVariantMap();
}

void TestDirectoriesBrowsing::networkPathOfAFile()
{
    QFETCH(QString, path);
    QFETCH(QVariantMap, link);
    writeMountTable();
    const QString root = QDir(m_station->path()).canonicalPath();
    QString absolute = path;
    if (path.startsWith(QLatin1Char('/')))
        absolute = root + path;
    else if (path.startsWith(QLatin1String("file://")))
        absolute = QUrl::fromLocalFile(root).toString() + path.mid(7);
    QCOMPARE(m_directories->getWindowsNetworkPath(absolute), link);
}

void TestDirectoriesBrowsing::fileMatchingMode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("matching");

    // Written with C++ escapes, this is \\server\share\a.pdf. Such a path counts as external by
    // its form, without an entry in the mount table.
    QTest::newRow("UNC path, external") << QStringLiteral("\\\\server\\share\\a.pdf") << true << true;
    QTest::newRow("UNC path, local") << QStringLiteral("\\\\server\\share\\a.pdf") << false << false;
    QTest::newRow("on the share, external") << QStringLiteral("/mnt/my share/docs/a.pdf") << true << true;
    QTest::newRow("on the share, local") << QStringLiteral("/mnt/my share/docs/a.pdf") << false << false;
    // The folder none is not created, so the answer has to come from the existing part of the
    // path, here and in the row through the link.
    QTest::newRow("missing file on the share") << QStringLiteral("/mnt/my share/none/b.pdf") << true << true;
    QTest::newRow("through a link to the share") << QStringLiteral("/local/share link/docs/a.pdf") << true << true;
    QTest::newRow("missing file through a link to the share")
        << QStringLiteral("/local/share link/none/b.pdf") << true << true;
    QTest::newRow("local file, local") << QStringLiteral("/local/a.pdf") << false << true;
    QTest::newRow("local file, external") << QStringLiteral("/local/a.pdf") << true << false;
}

// A file matches when being on a network mount agrees with the external flag, so the same file
// gives opposite answers for the two modes.
void TestDirectoriesBrowsing::fileMatchingMode()
{
    QFETCH(QString, path);
    QFETCH(bool, external);
    QFETCH(bool, matching);
    writeMountTable();
    const QString root = QDir(m_station->path()).canonicalPath();
    m_station->writeFile(QStringLiteral("mnt/my share/docs/a.pdf"), "a");
    m_station->writeFile(QStringLiteral("local/a.pdf"), "a");

    // Starts capturing before the call, so that its message is caught. The message is expected for
    // the UNC rows and must be absent for the others.
    LogCapture log;
    // The root goes in front of paths beginning with a slash. A UNC path begins with a backslash
    // and is passed as it is.
    const QString file = path.startsWith(QLatin1Char('/')) ? root + path : path;
    QCOMPARE(m_directories->isFileMatchingMode(file, external), matching);
    QCOMPARE(log.contains(QStringLiteral("UNC path detected.")), path.startsWith(QLatin1Char('\\')));
    // A local-file URL stands for its path.
    if (path.startsWith(QLatin1Char('/')))
        QCOMPARE(m_directories->isFileMatchingMode(QUrl::fromLocalFile(file).toString(), external), matching);
}

// Leaves the system's table in place, which the reset in cleanup() makes possible after the tests
// that redirect it. It expects a Linux system whose own root is not a network mount.
void TestDirectoriesBrowsing::fileMatchingModeOnTheRealMountTable()
{
    QCOMPARE(mountTablePath(), QStringLiteral("/proc/mounts"));
    QVERIFY(m_directories->isFileMatchingMode(QStringLiteral("/"), false));
    QVERIFY(!m_directories->isFileMatchingMode(QStringLiteral("/"), true));
}

// Creates a QCoreApplication, which gives the waits an event loop without needing a display. The
// moc file is included after it because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestDirectoriesBrowsing)
#include "tst_directories_browsing.moc"
