/*
 * Drives Directories through fake share and sync managers to check connection tests of network
 * shares, resets of the sync database, and how mount states and folder roles reach the sync
 * manager and the read paths. The fake factories are installed before a test builds its
 * Directories, so the managers it creates can be scripted and their recorded calls inspected.
 * Outcomes mostly arrive as signals, so a test attaches its spy first, triggers the action and
 * then waits. All tests share one temporary root, and clean-up empties the storage and mount
 * directories between them. One test drops the sync fake and works with a real sync manager.
 */
#include <configuration/directories.h>
#include "fake_share_manager.h"
#include "fake_sync_manager.h"
#include <configuration/i_sync_manager.h>
#include "storage_roots.h"
#include <test_support/wait_helpers.h>

#include <core/d_directories_paths.h>
#include <test_support/log_capture.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using SysconfigTest::FakeShareManager;
using SysconfigTest::FakeShareManagerFactory;
using SysconfigTest::FakeSyncManager;
using SysconfigTest::FakeSyncManagerFactory;


namespace {

// Both shares are enabled, but only NAS holds a role (results), so tests can tell a share with a
// role from one without. NAS is also a prefix of NAS2, which would expose any lookup by prefix.
const char c_shareFolders[] = R"({"folders": [
    {"id": "{2a1d5c9e-0000-4000-8000-000000000001}", "type": "samba", "aliasName": "NAS", "path": "data",
     "address": "10.0.0.5", "enabled": true},
    {"id": "{2a1d5c9e-0000-4000-8000-000000000002}", "type": "samba", "aliasName": "NAS2", "path": "data",
     "address": "10.0.0.6", "enabled": true}
], "foldersRoles": {"results": "{2a1d5c9e-0000-4000-8000-000000000001}"}})";

// Creates empty files f0.txt, f1.txt and so on. A count of 0 still creates the directory, which
// callers rely on when they add entries to it afterwards. A second call for the same directory
// reuses the names, so counts do not add up.
void writeFiles(const QString &directory, int count)
{
    QDir().mkpath(directory);
    for (int i = 0; i < count; ++i) {
        QFile file(directory + QStringLiteral("/f%1.txt").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

} // namespace

// Each test keeps its Directories in a local, so it is destroyed when the test returns, before
// cleanup() takes the factories down.
class TestDirectoriesSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultTimings();

    void connectionTestSucceeds();
    void connectionTestFailures_data();
    void connectionTestFailures();
    void secondTestIsRefusedUntilTheFirstIsCleanedUp();
    void testOfAStoredShareUsesItsPassword();

    void resetReportsAfterTheMinimumDuration();
    void resetKeepsAPausedManagerPaused();
    void resetWithAFailedWipe();
    void resetWithoutManager();
    void editorOnlyHasNoSyncManager();
    void resetWaitsForABusyManager();
    void watchdogCountsFilesOnly_data();
    void watchdogCountsFilesOnly();

    void retryReachesOnlyTheExactAlias();
    void availabilityRegistersConfiguredSharesOnly();
    void anUnmountedShareIsReadLocally();
    void aShareIsRegisteredAsAvailableOnlyWhenMounted();
    void resumingTellsWhatChangedWhilePaused();
    void realSyncManagerRegistersAndResets();
    void deletingAShareGivesItsRolesBack();

private:
    std::unique_ptr<Directories> makeDirectories(const char *configuration = "{}", bool shortTimings = true);
    QString mountRoot() const { return PreConfiguration::getMountingStorageDirectoryPath(); }

    // Lives as long as the test object, so whatever lies outside the two directories removed by
    // cleanup() stays on disk from one test to the next.
    QTemporaryDir m_root;
    // Owns the installed fake. Tests that need another kind of manager replace or drop it before
    // they call makeDirectories().
    std::unique_ptr<FakeSyncManagerFactory> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
};

// Runs once, before any Directories exists, so that the storage paths already point below the
// temporary root when the first one is built. A failure here makes Qt Test skip the test
// functions.
void TestDirectoriesSync::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
}

void TestDirectoriesSync::init()
{
    // New factories for each test, and for each data row, start their counters at zero. Checks
    // such as createdCount() == 1 depend on that.
    m_sync = std::make_unique<FakeSyncManagerFactory>();
    // Shares mount at once unless a test calls setBehaviour(), which it has to do before the share
    // in question is created.
    m_shares = std::make_unique<FakeShareManagerFactory>(FakeShareManager::Behaviour::MountOnStart);
}

void TestDirectoriesSync::cleanup()
{
    m_shares.reset();
    m_sync.reset();
    // Mount points and test files left on disk would change the next test, since several tests
    // check what Directories makes of an existing but unmounted directory.
    QDir(PreConfiguration::getInternalStorageDirectoryPath()).removeRecursively();
    QDir(mountRoot()).removeRecursively();
}

// Builds a Directories and loads the given JSON into it. When it returns, the managers of the
// configured shares exist already: c_shareFolders gives two of them. Pass false for shortTimings
// to keep the built-in delays.
std::unique_ptr<Directories> TestDirectoriesSync::makeDirectories(const char *configuration, bool shortTimings)
{
    auto directories = std::make_unique<Directories>(m_root.filePath("sync_tracker.db"), m_root.filePath("trash"),
        QString(), 60000, QStringList());
    if (shortTimings) {
        // Only three values are shortened. The settle time keeps its default of 100 ms, and the
        // lower bounds in connectionTestSucceeds() are computed from that.
        Directories::Timings timings;
        timings.connectionTestTimeoutMs = 300;
        timings.resetMinimumDurationMs = 50;
        timings.resetIdleWaitMs = 100;
        directories->setTimings(timings);
    }
    // Text that is not valid JSON would yield an empty object here, and the test would run without
    // shares instead of failing at this point.
    QJsonValue root(QJsonDocument::fromJson(configuration).object());
    directories->loadSettings(root);
    return directories;
}

void TestDirectoriesSync::defaultTimings()
{
    const Directories::Timings timings;
    QCOMPARE(timings.connectionTestTimeoutMs, 10000);
    QCOMPARE(timings.connectionTestSettleMs, 100);
    QCOMPARE(timings.resetMinimumDurationMs, 2000);
    QCOMPARE(timings.resetIdleWaitMs, 5000);
    // The struct defaults alone do not prove what an instance uses, so one is also built with its
    // timings left untouched.
    QCOMPARE(makeDirectories("{}", false)->timings().connectionTestTimeoutMs, 10000);
}

void TestDirectoriesSync::connectionTestSucceeds()
{
    const auto directories = makeDirectories();
    QSignalSpy result(directories.get(), &Directories::testConnectionResult);
    // The test leaves testInProgress as soon as its file operations end.
    QElapsedTimer sinceFileOperations;
    // The result signal comes only after clean-up, so the end of the file operations has to be
    // caught through the progress flag. The timer started here then measures the clean-up phase
    // alone.
    connect(directories.get(), &Directories::testInProgressChanged, this, [&] {
        if (!directories->testInProgress())
            sinceFileOperations.start();
    });
    QElapsedTimer clock;
    clock.start();
    directories->testFolderConnection(QStringLiteral("10.0.0.5"), QStringLiteral("WG"), QStringLiteral("op"),
        QStringLiteral("pw"), QStringLiteral("data"));
    // Checked without returning to the event loop: the flag is set and the manager created within
    // the call itself.
    QVERIFY(directories->testInProgress());
    QCOMPARE(m_shares->createdCount(), 1);
    const FakeShareManager *manager = m_shares->last();
    QCOMPARE(manager->settings().mountPoint, mountRoot() + QStringLiteral("/__TEST_CONNECTION__"));
    QCOMPARE(manager->settings().password, QStringLiteral("pw"));

    QVERIFY(result.wait(StationTest::c_eventuallyMs));
    // 100 ms between the mount and the file operations, 100 ms between clean-up and result.
    QVERIFY(clock.elapsed() >= 200);
    // The timer is valid only if the progress flag fell before the result arrived. Without this
    // check the elapsed time below would mean nothing.
    QVERIFY(sinceFileOperations.isValid());
    QVERIFY(sinceFileOperations.elapsed() >= 100);
    QCOMPARE(result.first(), (QVariantList { true, "Directories_Connection_successful" }));
    QVERIFY(!directories->testInProgress());
    // The file written to probe the share must not stay behind on it.
    QVERIFY(!QFileInfo::exists(mountRoot() + QStringLiteral("/__TEST_CONNECTION__/__TEST_CONNECTION__.txt")));
    // The manager may outlive the result signal for a while, so its destruction is polled for.
    QTRY_COMPARE_WITH_TIMEOUT(m_shares->destroyedCount(), 1, StationTest::c_eventuallyMs);
}

// The message column holds only the start of the expected text, because some failures append a
// reason to the key.
void TestDirectoriesSync::connectionTestFailures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");

    QTest::newRow("permanent failure") << "fail" << "Directories_Connection_failed";
    QTest::newRow("silence") << "silent" << "Directories_Connection_timeout";
    QTest::newRow("blocked file") << "blocked" << "Directories_Cannot_write_to_share";
    QTest::newRow("gone after an earlier success") << "gone" << "Directories_Connection_failed";
    QTest::newRow("mounted without its directory") << "no directory" << "Directories_Connection_failed";
}

void TestDirectoriesSync::connectionTestFailures()
{
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    const auto directories = makeDirectories();
    QSignalSpy result(directories.get(), &Directories::testConnectionResult);
    // Every scenario uses the same login, so the outcome depends only on how the fake behaves and
    // on what lies on disk.
    auto runTest = [&] {
        directories->testFolderConnection(QStringLiteral("10.0.0.5"), QString(), QStringLiteral("op"),
            QStringLiteral("pw"), QStringLiteral("data"));
    };

    if (scenario == QLatin1String("fail")) {
        m_shares->setBehaviour(FakeShareManager::Behaviour::FailOnStart);
    } else if (scenario == QLatin1String("silent")) {
        m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    } else if (scenario == QLatin1String("blocked")) {
        // mkpath creates a directory that bears the name of the test file. Opening that path for
        // writing then fails although the share mounts, and it does so whatever rights the user
        // has.
        QVERIFY(QDir().mkpath(mountRoot() + QStringLiteral("/__TEST_CONNECTION__/__TEST_CONNECTION__.txt")));
    } else if (scenario == QLatin1String("gone")) {
        // A complete successful run comes first, to show that its outcome does not leak into the
        // next one. takeFirst() empties the spy, so the count of 1 checked further down refers to
        // the second run alone.
        runTest();
        QVERIFY(result.wait(StationTest::c_eventuallyMs));
        QCOMPARE(result.takeFirst().first().toBool(), true);
        // From here on the fake does nothing by itself, so the second run mounts and drops exactly
        // when told to.
        m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    }

    StationTest::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    runTest();
    if (scenario == QLatin1String("gone")) {
        // Both calls happen before the event loop runs again. The share is therefore gone within
        // the 100 ms settle time, before any file operation starts, and the mount seen a moment
        // earlier must not count as success.
        m_shares->last()->mount();
        m_shares->last()->drop();
    } else if (scenario == QLatin1String("no directory")) {
        // The fake reports a mount while the mount point is absent from disk. The key is then the
        // general failure, with the more precise reason after it, as checked below.
        m_shares->last()->mountWithoutDirectory();
    }
    QVERIFY(result.wait(StationTest::c_eventuallyMs));
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.first().at(0).toBool(), false);
    QVERIFY2(result.first().at(1).toString().startsWith(message), qPrintable(result.first().at(1).toString()));
    // With the shortened timings the timeout may not be reported before 300 ms have passed. The
    // other scenarios have no lower bound.
    if (scenario == QLatin1String("silent"))
        QVERIFY(clock.elapsed() >= directories->timings().connectionTestTimeoutMs);
    if (scenario == QLatin1String("fail"))
        QVERIFY(result.first().at(1).toString().contains(QStringLiteral("access denied")));
    if (scenario == QLatin1String("no directory"))
        QVERIFY(result.first().at(1).toString().contains(QStringLiteral("Folder_Mounted_but_path_not_found__1")));
    if (scenario == QLatin1String("blocked")) {
        QVERIFY(log.contains(QStringLiteral("[Directories] WARNING: Could not remove orphaned test directory:")));
        QVERIFY(result.first().at(1).toString().size() > message.size()); // the system's reason follows
    }
    QVERIFY(!directories->testInProgress());
    // Two managers were created in the "gone" scenario and one in each of the others. None may be
    // left over.
    QTRY_COMPARE_WITH_TIMEOUT(m_shares->destroyedCount(), m_shares->createdCount(), StationTest::c_eventuallyMs);
}

// Looks at the gap between the end of a test and its result: the progress flag is already down
// while clean-up still runs, and a new test has to be refused during that time.
void TestDirectoriesSync::secondTestIsRefusedUntilTheFirstIsCleanedUp()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::FailOnStart);
    const auto directories = makeDirectories();
    QSignalSpy result(directories.get(), &Directories::testConnectionResult);
    directories->testFolderConnection(QStringLiteral("10.0.0.5"), QString(), QString(), QString(), QString());
    // Waiting for the flag instead of the result stops inside that gap. The zero count on the next
    // line confirms that the result has not been sent yet.
    QTRY_VERIFY_WITH_TIMEOUT(!directories->testInProgress(), StationTest::c_eventuallyMs);
    QCOMPARE(result.count(), 0);

    directories->testFolderConnection(QStringLiteral("10.0.0.5"), QString(), QString(), QString(), QString());
    // The refusal is emitted within the call, so no wait is needed. The unchanged manager count
    // below shows that the refused test never got as far as creating one.
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.first(), (QVariantList { false, "Directories_Previous_test_still_cleaning_up" }));
    QCOMPARE(m_shares->createdCount(), 1);
    // The first test still delivers its own result, as the second entry after the refusal.
    QVERIFY(result.wait(StationTest::c_eventuallyMs));
    QVERIFY(result.last().at(1).toString().startsWith(QStringLiteral("Directories_Connection_failed")));

    // A second test while one runs is refused and leaves the running one to its end.
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    result.clear();
    directories->testFolderConnection(QStringLiteral("10.0.0.5"), QString(), QString(), QString(), QString());
    QVERIFY(directories->testInProgress());
    directories->testFolderConnection(QStringLiteral("10.0.0.6"), QString(), QString(), QString(), QString());
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.first(), (QVariantList { false, "Directories_Previous_test_still_cleaning_up" }));
    QVERIFY(directories->testInProgress());
    QCOMPARE(m_shares->createdCount(), 2);
    QVERIFY(result.wait(StationTest::c_eventuallyMs));
    QCOMPARE(result.last(), (QVariantList { false, "Directories_Connection_timeout" }));
    QVERIFY(!directories->testInProgress());

    // Leaving the application unmounts the shares, the one of a running test too.
    QTRY_COMPARE_WITH_TIMEOUT(m_shares->destroyedCount(), m_shares->createdCount(), StationTest::c_eventuallyMs);
    directories->testFolderConnection(QStringLiteral("10.0.0.5"), QString(), QString(), QString(), QString());
    // invokeMethod calls the method by name and returns whether the call could be made, so QVERIFY
    // covers only the lookup. The effect is checked by the lines that follow.
    QVERIFY(QMetaObject::invokeMethod(directories.get(), "unmountAllNetworkShares"));
    QCOMPARE(directories->folders()->length(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_shares->destroyedCount(), m_shares->createdCount(), StationTest::c_eventuallyMs);
}

// Covers when the stored password of a share may stand in for an empty one, and that it appears in
// neither results nor log.
void TestDirectoriesSync::testOfAStoredShareUsesItsPassword()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    const auto directories = makeDirectories();
    QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("undefined"), QStringLiteral("samba"),
                 QStringLiteral("NAS"), QStringLiteral("data"), QStringLiteral("WG"), QStringLiteral("10.0.0.5"),
                 QStringLiteral("op"), QStringLiteral("s3cret"), true),
        QString());
    QSignalSpy result(directories.get(), &Directories::testConnectionResult);
    StationTest::LogCapture log;

    // The dialog of an existing share leaves the password field empty.
    directories->testFolderConnection(
        QStringLiteral("10.0.0.5"), QStringLiteral("WG"), QStringLiteral("op"), QString(), QStringLiteral("data"));
    // The stored share and the connection test have separate managers. The mount point proves that
    // last() is the one of the test, so the password checked next is the one the test would use.
    QCOMPARE(m_shares->last()->settings().mountPoint, mountRoot() + QStringLiteral("/__TEST_CONNECTION__"));
    QCOMPARE(m_shares->last()->settings().password, QStringLiteral("s3cret"));
    // The password has been checked by now, so the fake fails the test by hand to end it without
    // sitting out the timeout.
    m_shares->last()->failPermanently(QStringLiteral("access denied"));
    QVERIFY(result.wait(StationTest::c_eventuallyMs));

    // A typed password wins, and another server or login never gets the stored one.
    const QList<QStringList> logins {
        { QStringLiteral("10.0.0.5"), QStringLiteral("WG"), QStringLiteral("op"), QStringLiteral("typed") },
        { QStringLiteral("10.6.6.6"), QStringLiteral("WG"), QStringLiteral("op"), QString() },
        { QStringLiteral("10.0.0.5"), QStringLiteral("WG"), QStringLiteral("other"), QString() },
    };
    for (const QStringList &login : logins) {
        directories->testFolderConnection(login.at(0), login.at(1), login.at(2), login.at(3), QStringLiteral("data"));
        // For the last two logins the expected password is the empty one that was passed in. The
        // server differs in one and the user name in the other, so a match on just one of the two
        // would hand out "s3cret".
        QCOMPARE(m_shares->last()->settings().password, login.at(3));
        m_shares->last()->failPermanently(QStringLiteral("access denied"));
        // One result came from the test before the loop, so the login at index 0 waits for 2
        // results and the one at index 2 for 4. The wait is needed, as a test started before the
        // previous result would be refused.
        QTRY_COMPARE_WITH_TIMEOUT(result.count(), 1 + logins.indexOf(login) + 1, StationTest::c_eventuallyMs);
    }
    for (const QList<QVariant> &outcome : qAsConst(result))
        QVERIFY(!outcome.at(1).toString().contains(QStringLiteral("s3cret")));
    QVERIFY(!log.contains(QStringLiteral("s3cret")));
}

// Uses the built-in timings, so the 2000 ms minimum itself is measured. The doubled reset has to
// end in a single wipe and a single report.
void TestDirectoriesSync::resetReportsAfterTheMinimumDuration()
{
    const auto directories = makeDirectories("{}", false);
    FakeSyncManager *sync = m_sync->manager();
    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    QElapsedTimer clock;
    clock.start();
    directories->resetSyncDatabase();
    directories->resetSyncDatabase();
    QVERIFY(done.wait(StationTest::c_eventuallyMs));
    QVERIFY(clock.elapsed() >= 2000);
    QCOMPARE(done.first(), QVariantList { true });
    QVERIFY(sync->calls.contains(QStringLiteral("pauseAll()")));
    // indexOf() gives -1 for a call that was never made, and -1 would pass this comparison for a
    // missing wipe. The count of exactly one wipe below rules that out.
    QVERIFY(sync->calls.indexOf(QStringLiteral("wipeSyncDatabaseFile()"))
        < sync->calls.indexOf(QStringLiteral("resumeAll()")));
    QVERIFY(sync->calls.contains(QStringLiteral("requestSync()")));
    QCOMPARE(sync->calls.count(QStringLiteral("wipeSyncDatabaseFile()")), 1);
    QVERIFY(!sync->isPausedAll());
    QTest::qWait(100); // would show a second report of the doubled call
    QCOMPARE(done.count(), 1);
}

void TestDirectoriesSync::resetKeepsAPausedManagerPaused()
{
    const auto directories = makeDirectories();
    FakeSyncManager *sync = m_sync->manager();
    // Sets the state on the fake directly, so a pauseAll() or resumeAll() found in the calls later
    // can only come from the reset.
    sync->setPaused(true);
    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    directories->resetSyncDatabase();
    QVERIFY(done.wait(StationTest::c_eventuallyMs));
    QCOMPARE(done.first(), QVariantList { true });
    QVERIFY(sync->isPausedAll());
    QVERIFY(!sync->calls.contains(QStringLiteral("pauseAll()")));
    QVERIFY(!sync->calls.contains(QStringLiteral("resumeAll()")));
}

// A failed wipe is reported as false, yet the manager that the reset paused still has to be
// resumed. Only the new synchronisation is left out.
void TestDirectoriesSync::resetWithAFailedWipe()
{
    const auto directories = makeDirectories();
    FakeSyncManager *sync = m_sync->manager();
    sync->setWipeResult(false);
    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    StationTest::LogCapture log;
    directories->resetSyncDatabase();
    QVERIFY(done.wait(StationTest::c_eventuallyMs));
    QCOMPARE(done.first(), QVariantList { false });
    QVERIFY(log.contains(QStringLiteral("Directories::performWipeAndResync: file wipe failed")));
    QCOMPARE(sync->calls.count(QStringLiteral("resumeAll()")), 1);
    QVERIFY(!sync->calls.contains(QStringLiteral("requestSync()")));
}

void TestDirectoriesSync::resetWithoutManager()
{
    // The old factory must be gone before the new one is built. A plain assignment would construct
    // the new factory first and destroy the old one afterwards, and that destructor would undo the
    // new installation.
    m_sync.reset(); // its destructor restores the station's factory
    m_sync = std::make_unique<FakeSyncManagerFactory>(true);
    const auto directories = makeDirectories();
    QVERIFY(!directories->syncManager());
    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    StationTest::LogCapture log;
    directories->resetSyncDatabase();
    // Without a manager there is nothing to wait for: the failure is reported inside the call,
    // with no minimum duration.
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first(), QVariantList { false });
    QVERIFY(log.contains(QStringLiteral("Directories::resetSyncDatabase: sync manager not available")));
}

void TestDirectoriesSync::editorOnlyHasNoSyncManager()
{
    // The setting has to be in place while Directories is being built and loaded, since that is
    // when the decision about a sync manager is made.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true));
    const auto directories = makeDirectories(c_shareFolders);
    // Switched back before the other checks. A failing QVERIFY leaves the function, and the
    // setting would otherwise carry over into the tests that follow.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false));
    QVERIFY(!m_sync->manager());
    QVERIFY(!directories->syncManager());
    QVERIFY(!directories->property("syncManager").value<QObject *>());
    StationTest::LogCapture log;
    // Asking for a role to be synchronised has to end in a log entry when there is no manager.
    directories->synchronizeFolderRole(QStringLiteral("results"));
    QVERIFY(log.contains(QStringLiteral("synchronizeFolderRole: syncManager not available")));
}

void TestDirectoriesSync::resetWaitsForABusyManager()
{
    const auto directories = makeDirectories();
    FakeSyncManager *sync = m_sync->manager();
    sync->setIdle(false);
    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    directories->resetSyncDatabase();
    // 20 ms lies well below the shortened idle wait of 100 ms, so a wipe seen here would mean that
    // the busy state was ignored.
    QTest::qWait(20);
    QVERIFY(!sync->calls.contains(QStringLiteral("wipeSyncDatabaseFile()")));
    // Going idle starts the wipe directly, within this call, which is why the next line checks
    // without waiting.
    sync->setIdle(true);
    QVERIFY(sync->calls.contains(QStringLiteral("wipeSyncDatabaseFile()")));
    QVERIFY(done.wait(StationTest::c_eventuallyMs));
    QCOMPARE(done.first(), QVariantList { true });

    // A manager that never goes idle: the wipe starts after the idle wait.
    done.clear();
    // Removes the wipe recorded by the first half, which would otherwise satisfy the check below
    // at once.
    sync->calls.clear();
    sync->setIdle(false);
    directories->resetSyncDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(
        sync->calls.contains(QStringLiteral("wipeSyncDatabaseFile()")), StationTest::c_eventuallyMs);
}

// From 0 to 20 files the expected time grows from 5000 to 45000 ms, which is 2000 ms a file. At
// that rate 200 files would come to 405000 ms, so the last row pins the upper limit of 300000 ms.
void TestDirectoriesSync::watchdogCountsFilesOnly_data()
{
    QTest::addColumn<int>("resultsFiles");
    QTest::addColumn<int>("pdfFiles");
    QTest::addColumn<int>("watchdogMs");

    QTest::newRow("no files") << 0 << 0 << 5000;
    QTest::newRow("10 in each") << 10 << 10 << 45000;
    QTest::newRow("200 in all") << 150 << 50 << 300000;
}

void TestDirectoriesSync::watchdogCountsFilesOnly()
{
    QFETCH(int, resultsFiles);
    QFETCH(int, pdfFiles);
    const auto directories = makeDirectories();
    const QString results = directories->getLocalDatabasesDirectoryPath();
    writeFiles(results, resultsFiles);
    writeFiles(directories->getLocalPdfReportsDirectoryPath(), pdfFiles);
    // The subdirectory, its three files and the two links may not count. In the first row they are
    // all present and the expected value is still the one for no files. Neither mkdir nor link
    // accepts an existing name, so each row needs the results directory emptied by cleanup().
    QVERIFY(QDir(results).mkdir(QStringLiteral("sub")));
    writeFiles(results + QStringLiteral("/sub"), 3);
    // Lies outside the counted directories and provides a real file as link target. The second
    // link points to nothing, so a valid and a broken link are both covered.
    writeFiles(m_root.path() + QStringLiteral("/elsewhere"), 1);
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("elsewhere/f0.txt")), results + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("missing.txt")), results + QStringLiteral("/broken.txt")));
    QTEST(directories->computeResetSyncWatchdogMs(), "watchdogMs");
}

void TestDirectoriesSync::retryReachesOnlyTheExactAlias()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    const auto directories = makeDirectories(c_shareFolders);
    QCOMPARE(m_shares->createdCount(), 2);
    // One alias differs only in case and the other is a prefix of both configured names. Neither
    // may reach any manager.
    directories->retryFolderConnection(QStringLiteral("nas"));
    directories->retryFolderConnection(QStringLiteral("NA"));
    for (const auto &manager : m_shares->managers())
        QCOMPARE(manager->retryCount(), 0);
    directories->retryFolderConnection(QStringLiteral("NAS"));
    // Counts the managers that were asked to retry. Together with the alias check this shows that
    // NAS was reached and NAS2 was not.
    int retried = 0;
    for (const auto &manager : m_shares->managers()) {
        if (manager->retryCount() == 1) {
            QCOMPARE(manager->settings().aliasName, QStringLiteral("NAS"));
            ++retried;
        }
    }
    QCOMPARE(retried, 1);
}

void TestDirectoriesSync::availabilityRegistersConfiguredSharesOnly()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    const auto directories = makeDirectories(c_shareFolders);
    FakeSyncManager *sync = m_sync->manager();
    // A configured share is made known to the sync manager while loading, as unavailable for as
    // long as it is not mounted.
    QVERIFY(sync->calls.contains(QStringLiteral("setDirectoryAvailability(NAS,false)")));
    QSignalSpy connected(directories.get(), &Directories::connectedNetworkStorageNbrChanged);
    QSignalSpy failed(directories.get(), &Directories::networkFolderConnectionError);

    // Drops the calls made while loading, so the availability checked below stems from the mount.
    sync->calls.clear();
    FakeShareManager *nas = m_shares->latestFor(QStringLiteral("NAS"));
    QVERIFY(nas);
    nas->mount();
    QCOMPARE(connected.count(), 1);
    QVERIFY(sync->calls.contains(QStringLiteral("setDirectoryAvailability(NAS,true)")));
    // The fake keeps a pair for each alias, the local directory first and the mount point second.
    // NAS is paired with the local results directory because it holds the results role.
    QCOMPARE(sync->directories.value(QStringLiteral("NAS")),
        qMakePair(directories->getLocalDatabasesDirectoryPath(), nas->settings().mountPoint));
    QCOMPARE(directories->directoriesPaths()->getPath(QStringLiteral("results"), QStringLiteral("load")),
        nas->settings().mountPoint);

    nas->failPermanently(QStringLiteral("gone"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("NAS"));
    QCOMPARE(failed.first().at(2).toBool(), true);

    // A share created since start-up changes no count and registers nothing.
    QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("undefined"), QStringLiteral("samba"),
                 QStringLiteral("LATE"), QStringLiteral("d"), QString(), QStringLiteral("10.0.0.7"), QString(),
                 QString(), true),
        QString());
    sync->calls.clear();
    // last() is the manager of LATE here, created by the call to setFolderAlias() just above.
    m_shares->last()->mount();
    // Still the one signal from the mount of NAS: neither its failure nor the mount of the new
    // share added another.
    QCOMPARE(connected.count(), 1);
    QVERIFY(sync->calls.isEmpty());
}

void TestDirectoriesSync::anUnmountedShareIsReadLocally()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    const auto directories = makeDirectories(c_shareFolders);
    FakeShareManager *nas = m_shares->latestFor(QStringLiteral("NAS"));
    QVERIFY(nas);
    const QString local = directories->getLocalDatabasesDirectoryPath();
    // The share manager makes the mount point before it mounts, and an outage leaves it behind.
    QVERIFY(QDir().mkpath(nas->settings().mountPoint));
    QSignalSpy unavailable(directories.get(), &Directories::folderAliasUnavailable);
    // Asking for the path of an unmounted share falls back to the local directory and reports the
    // share as unavailable in the same call.
    QCOMPARE(directories->getDatabasesDirectoryPath(), local);
    QCOMPARE(unavailable.count(), 1);

    nas->mount();
    QCOMPARE(directories->getDatabasesDirectoryPath(), nas->settings().mountPoint);
    QCOMPARE(directories->directoriesPaths()->getPath(QStringLiteral("results"), QStringLiteral("load")),
        nas->settings().mountPoint);

    nas->drop();
    // Makes sure the directory outlives the drop. Without it the fallback below would prove
    // nothing, since a missing directory could cause it as well.
    QVERIFY(QFileInfo(nas->settings().mountPoint).isDir());
    QCOMPARE(directories->getDatabasesDirectoryPath(), local);
    QCOMPARE(directories->directoriesPaths()->getPath(QStringLiteral("results"), QStringLiteral("load")), local);
}

void TestDirectoriesSync::aShareIsRegisteredAsAvailableOnlyWhenMounted()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    // Left behind by an outage or a crash: the mount point exists, nothing is mounted there.
    QVERIFY(QDir().mkpath(mountRoot() + QStringLiteral("/NAS")));
    const auto directories = makeDirectories(c_shareFolders);
    // A reference, not a copy, so the calls made by the later mount show up in it too.
    const QStringList &calls = m_sync->manager()->calls;
    // The list search matches whole entries, hence the trailing ".*". The comma after NAS keeps
    // entries of NAS2 out.
    const QRegularExpression addNas(QStringLiteral("addDirectory\\(NAS,.*"));
    int added = calls.lastIndexOf(addNas);
    QVERIFY(added >= 0);
    // The availability must be the very next call after the registration, so the manager is
    // corrected before anything else reaches it. value() gives an empty string past the end, which
    // makes the check fail without reading out of range.
    QCOMPARE(calls.value(added + 1), QStringLiteral("setDirectoryAvailability(NAS,false)"));

    m_shares->latestFor(QStringLiteral("NAS"))->mount();
    // Searched again, because mounting may register the share anew and the last registration is
    // the one that counts.
    added = calls.lastIndexOf(addNas);
    QVERIFY(added >= 0);
    QCOMPARE(calls.value(added + 1), QStringLiteral("setDirectoryAvailability(NAS,true)"));
}

void TestDirectoriesSync::resumingTellsWhatChangedWhilePaused()
{
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    const auto directories = makeDirectories(c_shareFolders);
    FakeSyncManager *sync = m_sync->manager();
    FakeShareManager *nas = m_shares->latestFor(QStringLiteral("NAS"));
    QVERIFY(nas);
    nas->mount();

    QVERIFY(QMetaObject::invokeMethod(directories.get(), "pauseAllSync"));
    sync->calls.clear();
    nas->drop();
    // While paused, the loss of the share is held back from the manager. It is passed on only at
    // the resume below.
    QVERIFY(!sync->calls.contains(QStringLiteral("setDirectoryAvailability(NAS,false)")));
    QVERIFY(QMetaObject::invokeMethod(directories.get(), "resumeAllSync"));
    const int told = sync->calls.indexOf(QStringLiteral("setDirectoryAvailability(NAS,false)"));
    QVERIFY2(told >= 0, qPrintable(sync->calls.join(QLatin1Char(' '))));
    // The states have to arrive before resumeAll(), or the manager would start working with NAS
    // still marked as available.
    QVERIFY(told < sync->calls.indexOf(QStringLiteral("resumeAll()")));
    // NAS2 did not change during the pause but is announced as well: resuming passes on the state
    // of the other share too.
    QVERIFY(sync->calls.contains(QStringLiteral("setDirectoryAvailability(NAS2,false)")));

    // A reset resumes the manager it paused in the same way.
    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    directories->resetSyncDatabase();
    nas->mount();
    // Cleared after the mount, so the availability found later must come from the resume at the
    // end of the reset and not from the mount itself.
    sync->calls.clear();
    QVERIFY(done.wait(StationTest::c_eventuallyMs));
    const int resumed = sync->calls.indexOf(QStringLiteral("resumeAll()"));
    QVERIFY(resumed >= 0);
    const int available = sync->calls.indexOf(QStringLiteral("setDirectoryAvailability(NAS,true)"));
    QVERIFY2(available >= 0 && available < resumed, qPrintable(sync->calls.join(QLatin1Char(' '))));
}

void TestDirectoriesSync::realSyncManagerRegistersAndResets()
{
    // Dropping the fake puts the regular factory back, so the Directories built below gets a real
    // sync manager. The shares stay fake and silent, so nothing is mounted.
    m_sync.reset();
    m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
    const auto directories = makeDirectories(c_shareFolders);
    QVERIFY(directories->syncManager());
    QVERIFY(directories->property("syncManager").value<QObject *>()->inherits("DSyncManager"));
    QVERIFY(QFileInfo::exists(m_root.filePath("sync_tracker.db")));
    QVERIFY(directories->syncManager()->isAliasDirectorySynchronised(QStringLiteral("NAS")));
    // The reverse lookup has to agree with the check by alias: the local results directory leads
    // back to NAS.
    QCOMPARE(directories->syncManager()->getLocalDirSynchronizedAlias(directories->getLocalDatabasesDirectoryPath()),
        QStringLiteral("NAS"));

    QSignalSpy done(directories.get(), &Directories::syncDatabaseResetDone);
    directories->resetSyncDatabase();
    QVERIFY(done.wait(20000));
    QCOMPARE(done.first(), QVariantList { true });
    // A reset that began with a running manager has to leave it running.
    QVERIFY(!directories->syncManager()->isPausedAll());
}

void TestDirectoriesSync::deletingAShareGivesItsRolesBack()
{
    const auto directories = makeDirectories(c_shareFolders);
    QVERIFY(directories->hasSynchronizedDistantFolder());
    QVERIFY(m_sync->manager()->directories.contains(QStringLiteral("NAS")));
    // Read before the deletion, to compare with the path used once the role has fallen back.
    const QString localResults = directories->getLocalDatabasesDirectoryPath();

    bool found = false;
    // The shared pointer keeps the folder alive after its removal from the list, so its id can
    // still be queried below.
    const QSharedPointer<Folder> nas = directories->getFolderByName(QStringLiteral("NAS"), found);
    QVERIFY(found);
    // Deletion works on the current selection, so the folder has to be selected by its index
    // first.
    directories->selectFolder(directories->folders()->m_items.indexOf(nas));
    // The spies are attached after loading and selecting, so they count only what the deletion
    // causes.
    QSignalSpy unavailable(directories.get(), &Directories::folderAliasUnavailable);
    QSignalSpy configuredChanged(directories.get(), &Directories::configuredNetworkStorageNbrChanged);
    QCOMPARE(directories->configuredNetworkStorageNbr(), 2);
    directories->deleteSelectedFolder();
    // Only the other share is left to connect.
    QCOMPARE(directories->configuredNetworkStorageNbr(), 1);
    QCOMPARE(configuredChanged.count(), 1);
    // Still true from the first lookup, so the call has to set the flag back itself when nothing
    // is found.
    directories->getFolderByName(QStringLiteral("NAS"), found);
    QVERIFY(!found);

    // A role without a share maps to its own name, and a folder without a role reports
    // "undefined". Both directions are checked, so no half of the assignment survives.
    QCOMPARE(directories->folderRoles().value(QStringLiteral("results")), QStringLiteral("results"));
    QCOMPARE(directories->getRoleOfFolder(nas->id()), QStringLiteral("undefined"));
    QVERIFY(!directories->hasSynchronizedDistantFolder());
    QVERIFY(!m_sync->manager()->directories.contains(QStringLiteral("NAS")));
    QVERIFY(m_sync->manager()->calls.contains(QStringLiteral("delDirectory(NAS)")));
    // The results are read where they are written again, with nothing reported missing.
    QCOMPARE(directories->getDatabasesDirectoryPath(), localResults);
    QCOMPARE(directories->directoriesPaths()->getPath(QStringLiteral("results"), DDirectoriesPaths::C_pathTypeLoad),
        localResults);
    QCOMPARE(unavailable.count(), 0);

    QJsonObject saved;
    directories->saveSettings(saved);
    // Results was the only role given to a share, so after its return the saved settings have no
    // entry for roles at all.
    QVERIFY(!saved.contains(QStringLiteral("foldersRoles")));
    const QJsonArray folders = saved.value(QStringLiteral("folders")).toArray();
    QCOMPARE(folders.size(), 1);
    QCOMPARE(folders.first().toObject().value(QStringLiteral("aliasName")).toString(), QStringLiteral("NAS2"));
}

// Runs on a core application without a GUI, which still provides the event loop that the signals,
// timers and waits need. The moc include has to follow because the test class is declared in this
// source file.
QTEST_GUILESS_MAIN(TestDirectoriesSync)
#include "tst_directories_sync.moc"
