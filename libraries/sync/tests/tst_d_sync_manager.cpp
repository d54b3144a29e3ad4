/*
 * Drives the sync manager through its public calls and checks the outcome in its signals, in the
 * files on both sides and in the tracking database. A ManagerFixture supplies folders, signal
 * spies and SQL access to the tests that run a manager. Copies happen on other threads, so their
 * results are awaited, while values that a call writes before it returns are compared at once. To
 * show that something did not happen, several tests send a later request as a marker and check
 * once it has been served. WorkerHold blocks the worker where a copy must be pending at a known
 * moment.
 */
#include <sync/d_sync_manager.h>
#include "d_sync_observer.h"
#include <test_support/log_capture.h>
#include "sync_manager_fixture.h"
#include <test_support/wait_helpers.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <atomic>

using StationTest::LogCapture;
using StationTest::waitUntil;
using SyncTest::ManagerFixture;
using SyncTest::WorkerHold;

namespace {

// Reads the stored flag, not the manager's memory. While the alias has no row the result is an
// empty string, which equals neither "1" nor "0", so a waiting loop simply goes on.
QString availability(const ManagerFixture &fixture, const QString &alias)
{
    return fixture
        .sql(QStringLiteral("SELECT available FROM directories WHERE alias_name = '") + alias + QStringLiteral("'"))
        .value(0);
}

// Whole seconds, with the trailing Z that Qt writes for UTC times in ISO format.
QString nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test of its own: it fills the table for the slot of the same name, which then
// runs once per row.
class TestDSyncManager : public QObject
{
    Q_OBJECT

private slots:
    // Facade, threads, directories.
    void threadsAreNamedAndSignalsArriveOnCreatingThread();
    void addDirectoryStartsAndCopiesWithoutRequest();
    void addDirectoryWithMissingDistantFolderStaysSuspended();
    void addDirectoryRefusesFileAsLocalFolder();
    void delDirectoryOfUnknownAliasWarns();
    void delDirectoryTakesItsRowsAlong();
    void aliasOfLocalFolderIsMatchedExactly();
    void directoriesStartOneAfterAnotherInOrder();
    void observerErrorsArrivePrefixed();
    void destructionWaitsForBusyThreadAfterReport();

    // Pause and resume.
    void pauseAllSuspendsEverything();
    void secondPauseAllChangesNothing();
    void resumeAllRestartsExactlyThePausedAliases();
    void resumeAllWithoutPauseDoesNothing();

    // Per-file requests.
    void notifyLocalFileChangedCopiesAtOnce_data();
    void notifyLocalFileChangedCopiesAtOnce();
    void notifyLocalFileChangedOfMissingFileIsAnError();
    void notifyLocalFileDeletedRemovesDistantCopy();
    void tombstoneLocalFileKeepsDistantCopy();
    void deletionDuringACopyKeepsTheTombstone_data();
    void deletionDuringACopyKeepsTheTombstone();
    void moveToTrashFileMovesFileAndAssociatedFolder();
    void requestsForUnknownAliasChangeNothing();
    void namesThatAreNoPlainFileNamesAreRefused();

    // Completions are always counted out.
    void delDirectoryWhileCopyIsFailingStillCompletes();
    void wipeEndsTasksInFlightWithoutCreditingNewDirectory();

    // Status and error list.
    void idleChangesOnceForTwoFiles();
    void completionCountedOutByWipeStillAddsEvent();
    void recentEventsKeepTheLastFiveNewestFirst();
    void countersAndErrorListComeFromDatabase();
    void bulkActionsActOnTheirOwnClass();
    void errorClassesAndMessages();
    void resetSyncDatabaseDrainsThenWipes();
    void resetSyncDatabaseKeepsPause();
    void propertiesAreReadOnly();
};

// ---------------------------------------------------------------------------
// Facade, threads, directories

void TestDSyncManager::threadsAreNamedAndSignalsArriveOnCreatingThread()
{
    // The file is there before the directory is registered, so that the registration below has
    // something to copy and the signals around a copy are emitted.
    ManagerFixture fixture;
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");
    DSyncManager *manager = fixture.start(QString());

    QStringList names;
    const QList<QThread *> threads = manager->findChildren<QThread *>();
    for (QThread *thread : threads)
        names << thread->objectName();
    // findChildren() promises no useful order here, so the names are sorted before the comparison.
    // An additional QThread child of the manager would make the list longer and fail the test.
    names.sort();
    QCOMPARE(names,
        (QStringList { QStringLiteral("SyncObserverThread"), QStringLiteral("SyncSynchronizerThread"),
            QStringLiteral("SyncWorkerThread") }));

    // Every signal of the facade, with the thread it arrived on.
    QMultiHash<QByteArray, QThread *> arrivals;
    // Builds one slot per signal. The name is captured by value because the returned lambda
    // outlives the call of record(); the hash is captured by reference and collects the arrivals
    // of all connections.
    const auto record = [&arrivals](const char *name) {
        return [&arrivals, name] { arrivals.insert(name, QThread::currentThread()); };
    };
    // Direct connections are the point of the check: the slot then runs on whichever thread emits.
    // A queued connection would move the call to the manager's thread and hide a signal emitted
    // from the worker.
    connect(manager, &DSyncManager::fileReady, manager, record("fileReady"), Qt::DirectConnection);
    connect(manager, &DSyncManager::syncStarted, manager, record("syncStarted"), Qt::DirectConnection);
    connect(manager, &DSyncManager::syncCompleted, manager, record("syncCompleted"), Qt::DirectConnection);
    connect(manager, &DSyncManager::errorOccurred, manager, record("errorOccurred"), Qt::DirectConnection);
    connect(manager, &DSyncManager::idleChanged, manager, record("idleChanged"), Qt::DirectConnection);
    connect(manager, &DSyncManager::countersChanged, manager, record("countersChanged"), Qt::DirectConnection);
    connect(manager, &DSyncManager::recentEventsChanged, manager, record("recentEventsChanged"), Qt::DirectConnection);
    QStringList declared;
    const QMetaObject &meta = DSyncManager::staticMetaObject;
    // Starting at methodOffset() leaves out what QObject declares, such as destroyed(). The list
    // comes from the meta object, so a signal added to the facade fails the test until it is
    // connected and provoked here too.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            declared << QString::fromLatin1(meta.method(i).name());
    }
    declared.sort();

    // The following calls are chosen to provoke all the signals between them: the registration and
    // the copy give the start, completion, idle, counter and event signals, the missing ghost.csv
    // gives an error, and the request for f.db gives fileReady.
    QVERIFY(manager->addDirectory(QStringLiteral("res"), fixture.local, fixture.distant));
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("ghost.csv"));
    // Answered from the worker's completion of the copy.
    ManagerFixture::write(fixture.distant + QStringLiteral("/f.db"), "f");
    manager->requestFileReady(fixture.distant + QStringLiteral("/f.db"));
    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    // The first completion does not show that the error and the answer for f.db have arrived as
    // well, so both are awaited before the signal names are compared.
    QVERIFY(waitUntil([&] { return !fixture.errors->isEmpty() && arrivals.contains("fileReady"); }));

    QStringList arrived;
    for (const QByteArray &name : arrivals.uniqueKeys())
        arrived << QString::fromLatin1(name);
    arrived.sort();
    QCOMPARE(arrived, declared);
    // The hash keeps each arrival, not just one per name, so a signal that comes from the right
    // thread once and from a wrong one later is still caught.
    for (auto it = arrivals.cbegin(); it != arrivals.cend(); ++it)
        QVERIFY2(it.value() == QThread::currentThread(), it.key().constData());
}

// The test itself sends neither requestSync() nor a notification, so the copy has to follow from
// the registration. The registration also has to create the alias's own folder in the trash.
void TestDSyncManager::addDirectoryStartsAndCopiesWithoutRequest()
{
    ManagerFixture fixture;
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "first");
    fixture.start();

    QVERIFY(QFileInfo(fixture.trash + QStringLiteral("/res")).isDir());
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("res")) == QLatin1String("1"); }));
    QVERIFY(waitUntil(
        [&] { return QFile::exists(fixture.distant + QStringLiteral("/a.csv")); }, StationTest::c_eventuallyMs));
    // The file on the share does not yet show that the result has been recorded, hence a second
    // wait. The text holds status and error code, joined by a bar: a row stored with status 145
    // and code 2 reads as "145|2".
    QVERIFY(fixture.waitForRow(QStringLiteral("a.csv"), QStringLiteral("17|0")));
    QCOMPARE(ManagerFixture::read(fixture.distant + QStringLiteral("/a.csv")), QByteArray("first"));
}

// A share that cannot be reached is no reason to refuse a registration: addDirectory() returns
// true, gives a warning and leaves the directory unavailable. A bad local folder, in contrast, is
// refused.
void TestDSyncManager::addDirectoryWithMissingDistantFolderStaysSuspended()
{
    ManagerFixture fixture;
    const QString local2 = fixture.folder(QStringLiteral("local2"));
    const QString missing = fixture.path(QStringLiteral("missing"));
    ManagerFixture::write(local2 + QStringLiteral("/b.csv"), "b");
    DSyncManager *manager = fixture.start(QString());

    QVERIFY(manager->addDirectory(QStringLiteral("res2"), local2, missing));
    QCOMPARE(fixture.errorTexts(),
        QStringList {
            QStringLiteral("Warning: Given distant path for alias: 'res2' does not exist or is not a directory") });
    // A directory added afterwards starts: a start of the suspended one would have come first.
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");
    QVERIFY(manager->addDirectory(QStringLiteral("res"), fixture.local, fixture.distant));
    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    // The list of starts holds a.csv alone. Had the suspended directory been started, b.csv from
    // local2 would appear before it.
    QCOMPARE(ManagerFixture::paths(*fixture.started), QStringList { fixture.local + QStringLiteral("/a.csv") });
    QCOMPARE(availability(fixture, QStringLiteral("res2")), QStringLiteral("0"));
    // The registration must not create the missing share folder either.
    QVERIFY(!QFileInfo::exists(missing));
}

// A local path that exists but is a plain file counts as no directory. The refusal has to leave
// nothing behind: no row in the directories table and no alias that the manager reports as
// synchronised.
void TestDSyncManager::addDirectoryRefusesFileAsLocalFolder()
{
    ManagerFixture fixture;
    const QString file = fixture.path(QStringLiteral("plain-file"));
    ManagerFixture::write(file, "not a folder");
    DSyncManager *manager = fixture.start(QString());

    QVERIFY(!manager->addDirectory(QStringLiteral("x"), file, fixture.distant));
    QCOMPARE(fixture.errorTexts(),
        QStringList { QStringLiteral("ERROR: Given local path for alias: 'x' does not exist or is not a directory") });
    QCOMPARE(fixture.sql(QStringLiteral("SELECT COUNT(*) FROM directories")), QStringList { QStringLiteral("0") });
    QVERIFY(!manager->isAliasDirectorySynchronised(QStringLiteral("x")));
}

// One finished file and one failed file are set up first, so that removing the directory is seen
// to bring both the done and the error counter from 1 to 0.
void TestDSyncManager::delDirectoryTakesItsRowsAlong()
{
    ManagerFixture fixture;
    QVERIFY(fixture.startSynchronised(QStringLiteral("a.csv"), "a"));
    DSyncManager *manager = fixture.manager.get();
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("ghost.csv"));
    QVERIFY(fixture.waitForRow(QStringLiteral("ghost.csv"), QStringLiteral("128|2")));
    // The row can be in the database before the manager has refreshed its counter, so the counter
    // is polled as well.
    QTRY_COMPARE_WITH_TIMEOUT(manager->errorCount(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(manager->doneCount(), 1);

    // A row left without its directory is listed nowhere and resolved by
    // nothing: the counters would never come back to 0.
    QVERIFY(manager->delDirectory(QStringLiteral("res")));
    QCOMPARE(fixture.sql(QStringLiteral("SELECT COUNT(*) FROM file_tracking")), QStringList { QStringLiteral("0") });
    QCOMPARE(manager->errorCount(), 0);
    QCOMPARE(manager->doneCount(), 0);
    QCOMPARE(manager->errorFiles(), QVariantList());
    // Only the tracking goes: the user's files stay on both sides.
    QVERIFY(QFile::exists(fixture.local + QStringLiteral("/a.csv")));
    QVERIFY(QFile::exists(fixture.distant + QStringLiteral("/a.csv")));

    // Registered again, the folder is tracked afresh.
    QVERIFY(manager->addDirectory(QStringLiteral("res"), fixture.local, fixture.distant));
    QVERIFY(fixture.waitForRow(QStringLiteral("a.csv"), QStringLiteral("17|0")));
    // The old rows must not be counted in again: a.csv gives 1, and the earlier error of ghost.csv
    // does not return.
    QTRY_COMPARE_WITH_TIMEOUT(manager->doneCount(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(manager->errorCount(), 0);
}

// An unknown alias gives false and a warning and leaves the registered directory alone. The second
// half shows the successful case, after which neither the alias nor its local folder is found any
// more.
void TestDSyncManager::delDirectoryOfUnknownAliasWarns()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();

    QVERIFY(!manager->delDirectory(QStringLiteral("nope")));
    QCOMPARE(fixture.errorTexts(),
        QStringList { QStringLiteral("Warning: Directory not found in database for alias: 'nope'.") });
    QVERIFY(manager->isAliasDirectorySynchronised(QStringLiteral("res")));

    QVERIFY(manager->delDirectory(QStringLiteral("res")));
    QVERIFY(!manager->isAliasDirectorySynchronised(QStringLiteral("res")));
    QVERIFY(!manager->isLocalDirectorySynchronised(fixture.local));
}

// The lookup compares the path as it was registered and does not normalise it. The same folder
// with a slash at the end gives an empty alias, so callers must pass the path in the registered
// form.
void TestDSyncManager::aliasOfLocalFolderIsMatchedExactly()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();

    QCOMPARE(manager->getLocalDirSynchronizedAlias(fixture.local), QStringLiteral("res"));
    QCOMPARE(manager->getLocalDirSynchronizedAlias(fixture.local + QStringLiteral("/")), QString());
    QVERIFY(manager->isLocalDirectorySynchronised(fixture.local));
    QVERIFY(!manager->isLocalDirectorySynchronised(fixture.local + QStringLiteral("/")));
}

void TestDSyncManager::directoriesStartOneAfterAnotherInOrder()
{
    ManagerFixture fixture;
    const QStringList aliases { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") };
    DSyncManager *manager = fixture.start(QString());
    QHash<QString, qint64> firstStart;
    QElapsedTimer clock;
    clock.start();
    // The alias is taken from the folder that holds the file: for a path ending in "/two/f.csv",
    // absolutePath() ends in "/two" and its last part is "two". Later starts of the same directory
    // are ignored, as only the first one shows the pacing.
    connect(manager, &DSyncManager::syncStarted, manager, [&](const QString &path) {
        const QString alias = QFileInfo(QFileInfo(path).absolutePath()).fileName();
        if (!firstStart.contains(alias))
            firstStart.insert(alias, clock.elapsed());
    });

    for (const QString &alias : aliases) {
        const QString local = fixture.folder(alias);
        ManagerFixture::write(local + QStringLiteral("/f.csv"), alias.toUtf8());
        // Timed from just before the last request, which restarts the pacing.
        clock.start();
        // The fixture's folder carries the alias as its name, which the handler above depends on.
        // The registrations follow each other directly, so the pauses between the starts cannot
        // come from this loop.
        QVERIFY(manager->addDirectory(alias, local, fixture.folder(QStringLiteral("share/") + alias)));
    }
    QVERIFY(waitUntil([&] { return firstStart.size() == 3; }, StationTest::c_eventuallyMs));
    // The starts are paced where they are asked of the synchroniser; its
    // reports can come late and close together on a busy machine, so each is
    // checked against the earliest time it may come, not against the other.
    qint64 previous = 0;
    for (int i = 0; i < aliases.size(); ++i) {
        const qint64 start = firstStart.value(aliases.at(i));
        // The directories are expected 100 ms apart, the first one 100 ms after the last
        // registration. With 10 ms of tolerance the earliest times are 90, 190 and 290 ms for
        // "one", "two" and "three".
        QVERIFY2(start >= 90 + 100 * i, qPrintable(aliases.at(i) + QLatin1Char(' ') + QString::number(start)));
        // The time bounds alone would let "two" report before a late "one", so the order is
        // checked on its own.
        QVERIFY2(start >= previous, qPrintable(aliases.at(i) + QLatin1Char(' ') + QString::number(start)));
        previous = start;
    }
}

// The manager puts the name of the source before a message it passes on, here "Observer error: ".
// The test for a missing local file sees "Synchronizer error: " in the same way.
void TestDSyncManager::observerErrorsArrivePrefixed()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start(QString());

    // The local folder goes before the directory's start, when the observer is to watch it.
    QVERIFY(manager->addDirectory(QStringLiteral("res"), fixture.local, fixture.distant));
    // The removal has to come right after the registration. addDirectory() still finds the folder
    // and accepts it, and the start follows only after the pacing delay of about 100 ms, when the
    // folder is gone.
    QVERIFY(QDir(fixture.local).removeRecursively());
    const QString expected
        = QStringLiteral("Observer error: Failed to add directory to watch: '") + fixture.local + QStringLiteral("'");
    // The list is searched instead of compared as a whole, because the missing folder may lead to
    // other errors besides this one.
    QVERIFY(waitUntil([&] { return fixture.errorTexts().contains(expected); }));
}

void TestDSyncManager::destructionWaitsForBusyThreadAfterReport()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();
    QThread *worker = SyncTest::workerThread(manager);
    QVERIFY(worker);
    QStringList reports;
    // The report is emitted while this thread is blocked in the destruction and runs no event
    // loop. A queued slot would not be called in time, so the connection is direct.
    connect(manager, &DSyncManager::errorOccurred, manager,
        [&reports](const QString &message) { reports << message; }, Qt::DirectConnection);
    // The flag is atomic because finished() is emitted from the worker thread and a lambda
    // connected without a context object runs on the emitting thread.
    std::atomic<bool> workerFinished { false };
    connect(worker, &QThread::finished, [&workerFinished] { workerFinished = true; });

    // The worker stays busy for 3 s, beyond the 2000 ms that the destruction
    // waits before it reports; the release comes from a thread of its own,
    // since this one is inside the destruction meanwhile.
    WorkerHold hold(worker);
    QVERIFY(hold.isHolding());
    QThread releaser;
    // The lambda has no context object either, so it runs on the releaser's thread when started()
    // is emitted there. The timer then belongs to that thread's event loop, which keeps running
    // while the test's thread is blocked.
    connect(&releaser, &QThread::started, [&hold] {
        QTimer::singleShot(3000, Qt::PreciseTimer, [&hold] { hold.release(); });
    });
    QElapsedTimer clock;
    clock.start();
    releaser.start();
    // Destroys the manager and returns only when its threads have ended, which is what the clock
    // measures.
    fixture.stop();
    const qint64 destruction = clock.elapsed();
    // The releaser must have ended before its QThread object goes out of scope, since destroying a
    // running QThread aborts the program.
    releaser.quit();
    QVERIFY(releaser.wait(StationTest::c_eventuallyMs));

    QCOMPARE(reports, QStringList { QStringLiteral("ERROR: Failed to stop worker thread") });
    // The thread was waited for until it ended, not left running or terminated.
    QVERIFY2(destruction >= 2900, qPrintable(QString::number(destruction)));
    QVERIFY(workerFinished);
}

// ---------------------------------------------------------------------------
// Pause and resume

void TestDSyncManager::pauseAllSuspendsEverything()
{
    // The sources of a copy are tried together during the pause: an explicit request, the folder
    // watcher and the periodic timer.
    ManagerFixture fixture;
    // An interval short enough that the periodic timer would start copies while paused.
    QVERIFY(fixture.startSynchronised(QStringLiteral("a.csv"), "a", 300));
    DSyncManager *manager = fixture.manager.get();

    manager->pauseAll();
    // Pauses do not nest: the single resumeAll() further down has to lift both calls.
    manager->pauseAll();
    QVERIFY(manager->isPausedAll());
    QCOMPARE(availability(fixture, QStringLiteral("res")), QStringLiteral("0"));
    // A pass under way when the pause came may still list the folder: wait
    // until the synchroniser has taken a request made after the pause.
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("barrier.csv"));
    QVERIFY(waitUntil(
        [&] { return fixture.errorTexts().join(QLatin1Char('\n')).contains(QLatin1String("'barrier.csv'")); }));

    // Starts from before the pause must not be mistaken for new ones, so the spy is emptied only
    // after the marker has been answered.
    fixture.started->clear();
    ManagerFixture::write(fixture.local + QStringLiteral("/new.csv"), "new");
    manager->requestSync();
    // Neither the request, nor the watcher (1000 ms after the change), nor the 300 ms timer starts a copy.
    QVERIFY(!fixture.started->wait(1600));
    QVERIFY(!QFile::exists(fixture.distant + QStringLiteral("/new.csv")));

    manager->resumeAll();
    QVERIFY(!manager->isPausedAll());
    // A change made during the pause is not lost: new.csv is copied after the resume without being
    // written or notified again.
    QVERIFY(waitUntil(
        [&] { return QFile::exists(fixture.distant + QStringLiteral("/new.csv")); }, StationTest::c_eventuallyMs));
    QCOMPARE(availability(fixture, QStringLiteral("res")), QStringLiteral("1"));
}

void TestDSyncManager::secondPauseAllChangesNothing()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();
    // The pause should meet a directory that has really started; otherwise the "0" found later
    // could be the value from before the start.
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("res")) == QLatin1String("1"); }));
    manager->pauseAll();

    // A registration starts its directory even during a pause; a second
    // pause would suspend it again if it were not ignored.
    const QString local2 = fixture.folder(QStringLiteral("local2"));
    QVERIFY(manager->addDirectory(QStringLiteral("res2"), local2, fixture.folder(QStringLiteral("distant2"))));
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("res2")) == QLatin1String("1"); }));
    manager->pauseAll();
    QVERIFY(manager->isPausedAll());
    // The two values together tell the cases apart: "res", suspended by the first pause, stays at
    // 0, while "res2", started during the pause, keeps its 1.
    QCOMPARE(availability(fixture, QStringLiteral("res2")), QStringLiteral("1"));
    QCOMPARE(availability(fixture, QStringLiteral("res")), QStringLiteral("0"));

    manager->resumeAll();
    QVERIFY(!manager->isPausedAll());
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("res")) == QLatin1String("1"); }));
}

// A directory that was switched off before the pause is restarted along with the others. "res2"
// goes from 1 to 0 by setDirectoryAvailability(), is still 0 during the pause and is back at 1
// after resumeAll().
void TestDSyncManager::resumeAllRestartsExactlyThePausedAliases()
{
    ManagerFixture fixture;
    const QString local2 = fixture.folder(QStringLiteral("local2"));
    const QString distant2 = fixture.folder(QStringLiteral("distant2"));
    DSyncManager *manager = fixture.start();
    QVERIFY(manager->addDirectory(QStringLiteral("res2"), local2, distant2));
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("res2")) == QLatin1String("1"); }));
    manager->setDirectoryAvailability(QStringLiteral("res2"), false);
    // The flag is compared without waiting, so setDirectoryAvailability() must have stored it by
    // the time it returns.
    QCOMPARE(availability(fixture, QStringLiteral("res2")), QStringLiteral("0"));

    manager->pauseAll();
    QCOMPARE(fixture.sql(QStringLiteral("SELECT available FROM directories ORDER BY id")),
        (QStringList { QStringLiteral("0"), QStringLiteral("0") }));
    // Written while both directories are suspended, the file can reach the share only if "res2" is
    // really running again, which the flag alone would not prove.
    ManagerFixture::write(local2 + QStringLiteral("/b.csv"), "b");
    manager->resumeAll();

    QVERIFY(waitUntil([&] { return QFile::exists(distant2 + QStringLiteral("/b.csv")); }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.sql(QStringLiteral("SELECT available FROM directories ORDER BY id")),
        (QStringList { QStringLiteral("1"), QStringLiteral("1") }));
}

// Without a preceding pause there is nothing to restart, so a directory switched off by hand must
// stay off. This is the counterpart of the test above, where a pause came in between.
void TestDSyncManager::resumeAllWithoutPauseDoesNothing()
{
    ManagerFixture fixture;
    const QString local2 = fixture.folder(QStringLiteral("local2"));
    DSyncManager *manager = fixture.start();
    QVERIFY(manager->addDirectory(QStringLiteral("res2"), local2, fixture.folder(QStringLiteral("distant2"))));
    manager->setDirectoryAvailability(QStringLiteral("res2"), false);

    manager->resumeAll();
    // A directory started afterwards comes after anything resumeAll() would have queued.
    const QString local3 = fixture.folder(QStringLiteral("local3"));
    QVERIFY(manager->addDirectory(QStringLiteral("res3"), local3, fixture.folder(QStringLiteral("distant3"))));
    // Directories start in the order they were asked for, so once "res3" is available a start
    // queued earlier for "res2" would already have set its flag to 1.
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("res3")) == QLatin1String("1"); }));
    QCOMPARE(availability(fixture, QStringLiteral("res2")), QStringLiteral("0"));
    QCOMPARE(availability(fixture, QStringLiteral("res")), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------
// Per-file requests

// A manager whose first pass is over: it has copied a probe file of its own.
static void startWithProbe(ManagerFixture &fixture)
{
    // The tests that follow count from empty spies: after the probe, two copied files give two
    // starts, not three. The probe does remain in the tracking table as probe.txt, next to the
    // files of the test.
    QVERIFY(fixture.startSynchronised(QStringLiteral("probe.txt"), "probe"));
}

void TestDSyncManager::notifyLocalFileChangedCopiesAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("tracked name") << QStringLiteral("a.csv");
    // The exclusion does not apply to a file named in a notification: this one has to reach the
    // share just like the tracked name.
    QTest::newRow("excluded name") << QStringLiteral("a.csv-wal");
}

void TestDSyncManager::notifyLocalFileChangedCopiesAtOnce()
{
    QFETCH(QString, name);
    // The watcher's pass waits for the folder to be quiet; with that wait
    // longer than any wait of this test, only the notification can copy.
    QCOMPARE(DSyncObserver::debounceInterval(), 1000);
    // Declared before the fixture, the override is in place when the manager is created and is
    // removed only after the fixture has been destroyed.
    const StationTimings::Override longDebounce { { DSyncObserver::DebounceTiming, 10 * StationTest::c_eventuallyMs } };
    ManagerFixture fixture;
    startWithProbe(fixture);
    const QString file = fixture.local + QLatin1Char('/') + name;

    ManagerFixture::write(file, "content");
    fixture.manager->notifyLocalFileChanged(QStringLiteral("res"), name);
    QVERIFY(fixture.started->wait(StationTest::c_eventuallyMs));
    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    QCOMPARE(ManagerFixture::emissions(*fixture.completed), QStringList { file + QStringLiteral("|true") });
    QCOMPARE(ManagerFixture::read(fixture.distant + QLatin1Char('/') + name), QByteArray("content"));
}

// The caller gets no return value, so the failure shows in two places: an error signal that names
// the file, and a row with code 2, which is created although the file was never there.
void TestDSyncManager::notifyLocalFileChangedOfMissingFileIsAnError()
{
    ManagerFixture fixture;
    startWithProbe(fixture);

    fixture.manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("ghost.csv"));
    QVERIFY(waitUntil([&] { return !fixture.errors->isEmpty(); }));
    QCOMPARE(fixture.errorTexts(),
        QStringList { QStringLiteral("Synchronizer error: ERROR: Impossible to process synchronization, local "
                                     "file does not exist: 'ghost.csv'.") });
    QVERIFY(fixture.waitForRow(QStringLiteral("ghost.csv"), QStringLiteral("128|2")));
}

// The caller removes the local file itself and then reports it. The manager's part is to mark the
// row and to remove the copy on the share.
void TestDSyncManager::notifyLocalFileDeletedRemovesDistantCopy()
{
    ManagerFixture fixture;
    QVERIFY(fixture.startSynchronised(QStringLiteral("a.csv"), "a"));

    QVERIFY(QFile::remove(fixture.local + QStringLiteral("/a.csv")));
    fixture.manager->notifyLocalFileDeleted(QStringLiteral("res"), QStringLiteral("a.csv"));
    // The row is compared without waiting, so the deletion is recorded before the call returns.
    // The removal on the share happens later on another thread and is awaited below.
    QCOMPARE(fixture.row(QStringLiteral("a.csv")), QStringLiteral("40|0"));
    QVERIFY(!fixture
                 .sql(QStringLiteral("SELECT trashed_date FROM file_tracking WHERE file_name = 'a.csv' AND "
                                     "trashed_date IS NOT NULL"))
                 .isEmpty());
    QVERIFY(waitUntil([&] { return !QFile::exists(fixture.distant + QStringLiteral("/a.csv")); }));
}

// The row ends up as "40|0", exactly as after notifyLocalFileDeleted(). The two calls differ in
// what becomes of the copy on the share, which stays here.
void TestDSyncManager::tombstoneLocalFileKeepsDistantCopy()
{
    ManagerFixture fixture;
    QVERIFY(fixture.startSynchronised(QStringLiteral("a.csv"), "a"));

    QVERIFY(QFile::remove(fixture.local + QStringLiteral("/a.csv")));
    fixture.manager->tombstoneLocalFile(QStringLiteral("res"), QStringLiteral("a.csv"));
    QCOMPARE(fixture.row(QStringLiteral("a.csv")), QStringLiteral("40|0"));

    // Two passes; the second copies a new file, so both have looked at the tombstone by then.
    fixture.manager->requestSync();
    ManagerFixture::write(fixture.local + QStringLiteral("/b.csv"), "b");
    fixture.manager->requestSync();
    QVERIFY(fixture.waitForRow(QStringLiteral("b.csv"), QStringLiteral("17|0")));
    // The file is checked only after the passes, because a copy that a later pass removed would
    // still be there right after the call.
    QVERIFY(QFile::exists(fixture.distant + QStringLiteral("/a.csv")));
    QCOMPARE(fixture.row(QStringLiteral("a.csv")), QStringLiteral("40|0"));
}

void TestDSyncManager::deletionDuringACopyKeepsTheTombstone_data()
{
    QTest::addColumn<bool>("byProgram");
    QTest::addColumn<bool>("localGoneBeforeCopy");
    QTest::addColumn<bool>("distantKept");

    // The copy read the local file before it went, or found it gone.
    QTest::newRow("program, copied") << true << false << false;
    QTest::newRow("program, source gone") << true << true << false;
    QTest::newRow("user, copied") << false << false << true;
    QTest::newRow("user, source gone") << false << true << true;
}

void TestDSyncManager::deletionDuringACopyKeepsTheTombstone()
{
    QFETCH(bool, byProgram);
    QFETCH(bool, localGoneBeforeCopy);
    QFETCH(bool, distantKept);

    ManagerFixture fixture;
    QVERIFY(fixture.startSynchronised(QStringLiteral("a.csv"), "a"));
    const QString localFile = fixture.local + QStringLiteral("/a.csv");
    const QString distantFile = fixture.distant + QStringLiteral("/a.csv");

    // With the worker blocked, the copy is handed over but cannot run, so the deletion below is
    // sure to fall between the request and the copy.
    WorkerHold hold(SyncTest::workerThread(fixture.manager.get()));
    QVERIFY(hold.isHolding());
    ManagerFixture::write(localFile, "a, longer");
    fixture.manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("a.csv"));
    // The signal arrives although the worker is held: it marks the handing over of the copy, not
    // the moment when data is read.
    QVERIFY(fixture.started->wait());
    if (localGoneBeforeCopy)
        QVERIFY(QFile::remove(localFile));
    if (byProgram)
        fixture.manager->notifyLocalFileDeleted(QStringLiteral("res"), QStringLiteral("a.csv"));
    else
        fixture.manager->tombstoneLocalFile(QStringLiteral("res"), QStringLiteral("a.csv"));
    // The tombstone is in place before the worker goes on. The copy that now finishes must not
    // overwrite it.
    QCOMPARE(fixture.row(QStringLiteral("a.csv")), QStringLiteral("40|0"));
    hold.release();

    // One run: a copy without its source is not retried for a file deleted meanwhile.
    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    QVERIFY(waitUntil([&] { return fixture.manager->isIdle(); }));
    QCOMPARE(fixture.completed->count(), 1);
    // The result of the copy is still reported truthfully: true if the source was there to be
    // read, false if it had gone. Neither result may change the row.
    QCOMPARE(fixture.completed->at(0).at(1).toBool(), !localGoneBeforeCopy);
    // Recorded as up to date, the row would turn into an error of a missing local file at the next pass.
    QCOMPARE(fixture.row(QStringLiteral("a.csv")), QStringLiteral("40|0"));
    // The result is ignored on purpose: in the rows where the source went first there is nothing
    // left to remove. The file must be gone in the other rows too before the next passes look at
    // the folder.
    QFile::remove(localFile);
    fixture.manager->requestSync();
    ManagerFixture::write(fixture.local + QStringLiteral("/b.csv"), "b");
    fixture.manager->requestSync();
    // As b.csv is written after the first request, its finished row shows that a pass has run
    // since the deletion, and a.csv can be judged.
    QVERIFY(fixture.waitForRow(QStringLiteral("b.csv"), QStringLiteral("17|0")));
    QCOMPARE(fixture.row(QStringLiteral("a.csv")), QStringLiteral("40|0"));
    QCOMPARE(QFile::exists(distantFile), distantKept);
}

void TestDSyncManager::moveToTrashFileMovesFileAndAssociatedFolder()
{
    ManagerFixture fixture;
    ManagerFixture::write(fixture.local + QStringLiteral("/m.csv"), "m");
    // The folder m belongs to m.csv because it has the file's name without the extension. It has
    // to move along although the request names just the file.
    fixture.folder(QStringLiteral("local/m"));
    ManagerFixture::write(fixture.local + QStringLiteral("/m/inner.txt"), "inner");
    fixture.start();
    QVERIFY(fixture.waitForRow(QStringLiteral("m.csv"), QStringLiteral("17|0")));

    fixture.manager->moveToTrashFile(QStringLiteral("res"), QStringLiteral("m.csv"));
    QVERIFY(fixture.waitForRow(QStringLiteral("m.csv"), QStringLiteral("33|0")));
    QCOMPARE(ManagerFixture::read(fixture.trash + QStringLiteral("/res/m.csv")), QByteArray("m"));
    // The inner file shows that the folder arrived with its content and not merely as an empty
    // directory.
    QCOMPARE(ManagerFixture::read(fixture.trash + QStringLiteral("/res/m/inner.txt")), QByteArray("inner"));
    QVERIFY(!QFile::exists(fixture.local + QStringLiteral("/m.csv")));
    QVERIFY(!QFileInfo::exists(fixture.local + QStringLiteral("/m")));
}

void TestDSyncManager::requestsForUnknownAliasChangeNothing()
{
    ManagerFixture fixture;
    startWithProbe(fixture);
    // The file exists in "res", so a request that fell back to the only registered directory would
    // find something to copy, move or mark.
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");
    DSyncManager *manager = fixture.manager.get();
    // The rows are taken whole and in a fixed order, so a change in a column that no other check
    // looks at is noticed too.
    const QString before = fixture.sql(QStringLiteral("SELECT * FROM file_tracking ORDER BY file_name")).join(';');

    QVERIFY(!manager->lockForRename(QStringLiteral("nope"), QStringLiteral("a.csv"), QStringLiteral("b.csv")));
    manager->commitRename(QStringLiteral("nope"), QStringLiteral("a.csv"), QStringLiteral("b.csv"));
    manager->abortRename(QStringLiteral("nope"), QStringLiteral("a.csv"), QStringLiteral("b.csv"));
    manager->notifyLocalFileChanged(QStringLiteral("nope"), QStringLiteral("a.csv"));
    manager->notifyLocalFileDeleted(QStringLiteral("nope"), QStringLiteral("a.csv"));
    manager->tombstoneLocalFile(QStringLiteral("nope"), QStringLiteral("a.csv"));
    manager->moveToTrashFile(QStringLiteral("nope"), QStringLiteral("a.csv"));
    manager->retrySync(QStringLiteral("nope"), QStringLiteral("a.csv"));

    // The wait has to stay below the watcher's 1000 ms: after that a.csv would be copied in the
    // regular way and the check would fail for the wrong reason.
    QVERIFY(!fixture.started->wait(500));
    QCOMPARE(fixture.sql(QStringLiteral("SELECT * FROM file_tracking ORDER BY file_name")).join(';'), before);
    QVERIFY(QFile::exists(fixture.local + QStringLiteral("/a.csv")));
}

void TestDSyncManager::namesThatAreNoPlainFileNamesAreRefused()
{
    ManagerFixture fixture;
    // What the names would reach: a file beside the folders and one in a subfolder of each.
    ManagerFixture::write(fixture.path(QStringLiteral("x.csv")), "outside");
    // Both sides get a file in the subfolder, with different contents, so a copy in either
    // direction would be visible at the end.
    fixture.folder(QStringLiteral("local/sub"));
    fixture.folder(QStringLiteral("distant/sub"));
    ManagerFixture::write(fixture.local + QStringLiteral("/sub/x.csv"), "local sub");
    ManagerFixture::write(fixture.distant + QStringLiteral("/sub/x.csv"), "distant sub");
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    const QString res = QStringLiteral("res");

    LogCapture log;
    // The backslash is refused as a separator on every platform, including those where it may be
    // part of a file name. The current folder, the parent folder and an empty name are refused
    // too.
    const QStringList names { QStringLiteral("../x.csv"), QStringLiteral("sub/x.csv"), QStringLiteral(".."),
        QStringLiteral("sub\\x.csv"), QStringLiteral("."), QString() };
    for (const QString &name : names) {
        QVERIFY(!manager->lockForRename(res, name, QStringLiteral("y.csv")));
        // Here the old name is valid and only the new one is not. A lock taken before the second
        // name was checked would remain on probe.txt, which the end of the test looks for.
        QVERIFY(!manager->lockForRename(res, QStringLiteral("probe.txt"), name));
        manager->commitRename(res, name, QStringLiteral("y.csv"));
        manager->abortRename(res, name, QStringLiteral("y.csv"));
        manager->notifyLocalFileChanged(res, name);
        manager->notifyLocalFileDeleted(res, name);
        manager->tombstoneLocalFile(res, name);
        manager->moveToTrashFile(res, name);
        manager->retrySync(res, name);
    }
    // The facade refuses them itself: none reaches the core or the synchroniser.
    int refusals = 0;
    for (const auto &line : log.linesContaining(QStringLiteral("refused file name"))) {
        // The scope marks the layer: a message from "DSyncManagerPrivate::" does not contain
        // "DSyncManager::", so a refusal that came only from the inner class fails here.
        QVERIFY2(line.text.contains(QLatin1String("DSyncManager::")), qPrintable(line.text));
        QCOMPARE(line.type, QtCriticalMsg);
        ++refusals;
    }
    // Each name goes through nine calls, two of them lockForRename(), so six names give 54
    // refusals. A call that refuses silently, or one that reports twice, changes the number.
    QCOMPARE(refusals, names.size() * 9);

    // A request made afterwards is served after anything the refused ones could have queued.
    ManagerFixture::write(fixture.local + QStringLiteral("/later.csv"), "later");
    manager->notifyLocalFileChanged(res, QStringLiteral("later.csv"));
    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    QCOMPARE(ManagerFixture::paths(*fixture.started), QStringList { fixture.local + QStringLiteral("/later.csv") });
    QCOMPARE(ManagerFixture::read(fixture.path(QStringLiteral("x.csv"))), QByteArray("outside"));
    QCOMPARE(ManagerFixture::read(fixture.local + QStringLiteral("/sub/x.csv")), QByteArray("local sub"));
    QCOMPARE(ManagerFixture::read(fixture.distant + QStringLiteral("/sub/x.csv")), QByteArray("distant sub"));
    // The table holds the two valid names alone: a refused name must not leave a row behind, not
    // even one with an error.
    QCOMPARE(fixture.sql(QStringLiteral("SELECT file_name FROM file_tracking ORDER BY file_name")),
        (QStringList { QStringLiteral("later.csv"), QStringLiteral("probe.txt") }));
    // The rename lock of the probe was never taken.
    QVERIFY(manager->lockForRename(res, QStringLiteral("probe.txt"), QStringLiteral("y.csv")));
    // The lock was taken only to show that it was free, so it is given back.
    manager->abortRename(res, QStringLiteral("probe.txt"), QStringLiteral("y.csv"));
}

// ---------------------------------------------------------------------------
// Completions are always counted out

// The share of "res" goes away: the copy of a.csv fails and waits for a retry.
static void failCopyOfA(ManagerFixture &fixture)
{
    // Renaming the folder away makes the copy fail while the directory stays registered, and keeps
    // the files already copied out of the manager's reach.
    QVERIFY(QDir().rename(fixture.distant, fixture.path(QStringLiteral("distant-away"))));
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");
    fixture.manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("a.csv"));
    QVERIFY(fixture.started->wait(StationTest::c_eventuallyMs));
    // The helper leaves one copy that has started and failed but is not completed. The manager
    // stays busy meanwhile, and the callers build on this state.
    QVERIFY(!fixture.manager->isIdle());
    QVERIFY(waitUntil([&] { return !fixture.errors->isEmpty(); }));
}

// The second directory has to survive: removing "res" ends its pending copy but must not stop the
// worker or the synchroniser for "other".
void TestDSyncManager::delDirectoryWhileCopyIsFailingStillCompletes()
{
    ManagerFixture fixture;
    const QString local2 = fixture.folder(QStringLiteral("local2"));
    const QString distant2 = fixture.folder(QStringLiteral("distant2"));
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    QVERIFY(manager->addDirectory(QStringLiteral("other"), local2, distant2));
    QVERIFY(waitUntil([&] { return availability(fixture, QStringLiteral("other")) == QLatin1String("1"); }));

    failCopyOfA(fixture);
    // A failing QVERIFY returns from the helper only, not from the test, so the test has to ask
    // for itself whether to go on.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(manager->delDirectory(QStringLiteral("res")));

    QVERIFY(waitUntil([&] { return !fixture.completed->isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(
        ManagerFixture::emissions(*fixture.completed), QStringList { fixture.local + QStringLiteral("/a.csv|false") });
    QVERIFY(waitUntil([&] { return manager->isIdle(); }));
    QCOMPARE(manager->inProgressCount(), 0);

    ManagerFixture::write(local2 + QStringLiteral("/b.csv"), "b");
    // The copy for the other directory shows that the queue goes on after the aborted one.
    manager->requestSync();
    QVERIFY(waitUntil([&] { return QFile::exists(distant2 + QStringLiteral("/b.csv")); }, StationTest::c_eventuallyMs));
}

void TestDSyncManager::wipeEndsTasksInFlightWithoutCreditingNewDirectory()
{
    ManagerFixture fixture;
    startWithProbe(fixture);
    // The copy of "res" waits for its retry when the database is wiped.
    failCopyOfA(fixture);
    if (QTest::currentTestFailed())
        return;
    DSyncManager *manager = fixture.manager.get();
    QVERIFY(manager->wipeSyncDatabaseFile());
    const QString local2 = fixture.folder(QStringLiteral("local2"));
    const QString distant2 = fixture.folder(QStringLiteral("distant2"));

    // The first directory registered afterwards gets the id the old task carries.
    QVERIFY(manager->addDirectory(QStringLiteral("res2"), local2, distant2));
    QCOMPARE(fixture.sql(QStringLiteral("SELECT id FROM directories WHERE alias_name = 'res2'")),
        QStringList { QStringLiteral("1") });

    // It ends at its next retry at the latest, not after its fifth failure.
    QVERIFY(waitUntil([&] { return !fixture.completed->isEmpty(); }, 4000));
    QCOMPARE(
        ManagerFixture::emissions(*fixture.completed), QStringList { fixture.local + QStringLiteral("/a.csv|false") });
    QVERIFY(waitUntil([&] { return manager->isIdle(); }));
    QCOMPARE(manager->inProgressCount(), 0);
    // The table is empty although the old task has ended: neither a finished row nor an error for
    // a.csv may turn up under the new directory.
    QCOMPARE(fixture.sql(QStringLiteral("SELECT file_name FROM file_tracking")), QStringList());
    QVERIFY(manager->errorFiles().isEmpty());

    // The new directory's own files go their way.
    ManagerFixture::write(local2 + QStringLiteral("/b.csv"), "b");
    manager->notifyLocalFileChanged(QStringLiteral("res2"), QStringLiteral("b.csv"));
    QVERIFY(fixture.waitForRow(QStringLiteral("b.csv"), QStringLiteral("17|0")));
    QCOMPARE(ManagerFixture::read(distant2 + QStringLiteral("/b.csv")), QByteArray("b"));
    // The two completions are a.csv with false and b.csv with true. The two starts below belong to
    // the same files, so a retry is not announced as a new start.
    QVERIFY(waitUntil([&] { return fixture.completed->size() == 2; }));
    QCOMPARE(fixture.started->size(), 2);
}

// ---------------------------------------------------------------------------
// Status and error list

void TestDSyncManager::idleChangesOnceForTwoFiles()
{
    // Only the notifications copy: the watcher's pass, once the folder has
    // been quiet a second, would copy the files as well on a slow machine.
    const StationTimings::Override longDebounce { { DSyncObserver::DebounceTiming, 10 * StationTest::c_eventuallyMs } };
    ManagerFixture fixture;
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    QSignalSpy idle(manager, &DSyncManager::idleChanged);
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");
    ManagerFixture::write(fixture.local + QStringLiteral("/b.csv"), "b");

    // Both requests are made before the test waits for events, so the two tasks overlap in the
    // manager's count.
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("a.csv"));
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("b.csv"));
    QVERIFY(waitUntil([&] { return fixture.completed->size() == 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.started->size(), 2);
    // The manager becomes busy with the first file and idle after the second. A second pair of
    // changes would mean that the count had dropped to 0 between the two.
    QCOMPARE(ManagerFixture::emissions(idle), (QStringList { QStringLiteral("false"), QStringLiteral("true") }));
    QVERIFY(manager->isIdle());
    QCOMPARE(manager->inProgressCount(), 0);
}

void TestDSyncManager::completionCountedOutByWipeStillAddsEvent()
{
    ManagerFixture fixture;
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    QSignalSpy idle(manager, &DSyncManager::idleChanged);
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");

    // The copy must be in progress when the database is wiped, hence the wait for the start and
    // the check that the count is 1.
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("a.csv"));
    QVERIFY(fixture.started->wait(StationTest::c_eventuallyMs));
    QCOMPARE(manager->inProgressCount(), 1);
    QVERIFY(manager->wipeSyncDatabaseFile());
    // The wipe sets the count back at once and does not wait for the copy to end.
    QCOMPARE(manager->inProgressCount(), 0);
    QVERIFY(manager->recentEvents().isEmpty());

    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    // The wipe has already taken this copy out of the count. If the completion were subtracted
    // again, the count would go from 0 to -1.
    QCOMPARE(manager->inProgressCount(), 0);
    // The copy did happen, so it is listed, although the list was empty right after the wipe.
    QCOMPARE(manager->recentEvents().size(), 1);
    QCOMPARE(ManagerFixture::emissions(idle), QStringList { QStringLiteral("false") });
}

void TestDSyncManager::recentEventsKeepTheLastFiveNewestFirst()
{
    ManagerFixture fixture;
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    QSignalSpy eventsChanged(manager, &DSyncManager::recentEventsChanged);
    // One file more than the list holds, so that the oldest entry has to drop out. Each file
    // contains its own name.
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("f%1.csv").arg(i);
        ManagerFixture::write(fixture.local + QLatin1Char('/') + name, name.toUtf8());
        manager->notifyLocalFileChanged(QStringLiteral("res"), name);
    }
    QVERIFY(waitUntil([&] { return fixture.completed->size() == 6; }, StationTest::c_eventuallyMs));
    // The sixth event replaces an entry and leaves the length at five, yet it has to be announced
    // like the others.
    QCOMPARE(eventsChanged.size(), 6);

    const QVariantList events = manager->recentEvents();
    QCOMPARE(events.size(), 5);
    // The pattern is anchored at both ends: a trailing Z, an offset or milliseconds would not
    // match.
    const QRegularExpression isoWithoutOffset(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    for (int i = 0; i < events.size(); ++i) {
        const QVariantMap event = events.at(i).toMap();
        // Newest first means that index 0 is f6.csv and index 4 is f2.csv; f1.csv has dropped out.
        const QString name = QStringLiteral("f%1.csv").arg(6 - i);
        QStringList keys = event.keys();
        keys.sort();
        // The key set is compared as a whole, so a key that is renamed, added or dropped is
        // noticed by this test before the users of the list are affected.
        QCOMPARE(keys,
            (QStringList { QStringLiteral("action"), QStringLiteral("fileName"), QStringLiteral("filePath"),
                QStringLiteral("succeeded"), QStringLiteral("timestamp") }));
        QCOMPARE(event.value(QStringLiteral("fileName")).toString(), name);
        QCOMPARE(event.value(QStringLiteral("filePath")).toString(), fixture.local + QLatin1Char('/') + name);
        QCOMPARE(event.value(QStringLiteral("action")).toString(), QStringLiteral("sync"));
        QCOMPARE(event.value(QStringLiteral("succeeded")), QVariant(true));
        QVERIFY2(isoWithoutOffset.match(event.value(QStringLiteral("timestamp")).toString()).hasMatch(),
            qPrintable(event.value(QStringLiteral("timestamp")).toString()));
    }
}

// Rows of every kind the counters tell apart, written before the manager starts.
static void seedRows(ManagerFixture &fixture)
{
    const QString alpha = fixture.folder(QStringLiteral("alpha"));
    // The order of registration fixes the ids used below: "res" comes first and gets 1, "alpha"
    // second and gets 2.
    fixture.start();
    QVERIFY(
        fixture.manager->addDirectory(QStringLiteral("alpha"), alpha, fixture.folder(QStringLiteral("alpha-share"))));
    // The manager is stopped before the rows are written, so that it cannot work on them and the
    // next start finds them exactly as inserted.
    fixture.stop();

    const QString now = nowUtc();
    const QString rows
        = QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status, error_code, status_changed_at) "
                         "VALUES ('u.csv', 1, 0, 0, '%1'), ('p.csv', 1, 18, 0, '%1'), ('d.csv', 1, 34, 0, '%1'), "
                         "('r.csv', 1, 66, 0, '%1'), ('ok1.csv', 1, 17, 0, '%1'), ('ok2.csv', 1, 17, 0, '%1'), "
                         "('z6.csv', 1, 146, 6, '%1'), ('e15.csv', 1, 145, 15, '%1'), ('e2.csv', 1, 145, 2, '%1'), "
                         "('noerr.csv', 1, 146, 0, '%1'), ('a7.csv', 2, 145, 7, '%1')")
              .arg(now);
    QCOMPARE(fixture.sql(rows), QStringList());
}

void TestDSyncManager::countersAndErrorListComeFromDatabase()
{
    ManagerFixture fixture;
    seedRows(fixture);
    DSyncManager *manager = fixture.start(QString());

    // Of the eleven rows, u, p, d and r count as pending, ok1 and ok2 as done, and z6, e15, e2 and
    // a7 as errors. That makes ten: noerr.csv has the status of z6.csv but error code 0 and is
    // counted nowhere.
    QCOMPARE(manager->pendingCount(), 4);
    QCOMPARE(manager->doneCount(), 2);
    QCOMPARE(manager->errorCount(), 4);
    QCOMPARE(manager->inProgressCount(), 0);

    const QVariantList files = manager->errorFiles();
    QStringList listed;
    for (const QVariant &entry : files) {
        const QVariantMap file = entry.toMap();
        QCOMPARE(file.size(), 4);
        // Each entry is folded into one string, such as "res/e2.csv:2:145" for alias, name, error
        // code and status, so that content and order are checked in one comparison.
        listed << file.value(QStringLiteral("aliasName")).toString() + QLatin1Char('/')
                + file.value(QStringLiteral("fileName")).toString() + QLatin1Char(':')
                + QString::number(file.value(QStringLiteral("errorCode")).toInt()) + QLatin1Char(':')
                + QString::number(file.value(QStringLiteral("status")).toInt());
    }
    QCOMPARE(listed,
        (QStringList { QStringLiteral("alpha/a7.csv:7:145"), QStringLiteral("res/e15.csv:15:145"),
            QStringLiteral("res/e2.csv:2:145"), QStringLiteral("res/z6.csv:6:146") }));
}

void TestDSyncManager::bulkActionsActOnTheirOwnClass()
{
    ManagerFixture fixture;
    seedRows(fixture);
    // Three of the four failed files get a local source again. For e2.csv there is none, which
    // suits its code 2: it can only be acknowledged.
    ManagerFixture::write(fixture.local + QStringLiteral("/e15.csv"), "restored");
    ManagerFixture::write(fixture.local + QStringLiteral("/z6.csv"), "z6");
    ManagerFixture::write(fixture.path(QStringLiteral("alpha/a7.csv")), "a7");
    DSyncManager *manager = fixture.start(QString());
    QCOMPARE(manager->errorFiles().size(), 4);

    // Everything but the acknowledge-only entry is retried by its class.
    manager->retryAllErrors();
    QVERIFY(fixture.waitForRow(QStringLiteral("e15.csv"), QStringLiteral("17|0")));
    QCOMPARE(ManagerFixture::read(fixture.distant + QStringLiteral("/e15.csv")), QByteArray("restored"));
    QVERIFY(fixture.waitForRow(QStringLiteral("a7.csv"), QStringLiteral("17|0")));
    // The row leaves the error list by a change from 146 with code 6 to 18 with code 0, whereas
    // e15.csv and a7.csv, which started from 145, end at 17.
    QVERIFY(fixture.waitForRow(QStringLiteral("z6.csv"), QStringLiteral("18|0")));
    // Checked after the other three have been dealt with, the unchanged row shows that the retry
    // passed over this entry.
    QCOMPARE(fixture.row(QStringLiteral("e2.csv")), QStringLiteral("145|2"));

    manager->acknowledgeAllMissing();
    // An acknowledged missing file ends with the same row as a deleted one, so it no longer counts
    // as an error.
    QVERIFY(fixture.waitForRow(QStringLiteral("e2.csv"), QStringLiteral("40|0")));
    QVERIFY(waitUntil([&] { return manager->errorCount() == 0 && manager->errorFiles().isEmpty(); }));
    // The second action must not touch what the first one has handled.
    QCOMPARE(fixture.row(QStringLiteral("z6.csv")), QStringLiteral("18|0"));
}

void TestDSyncManager::errorClassesAndMessages()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start(QString());

    QVERIFY(manager->isAcknowledgeOnly(2));
    QVERIFY(manager->isRestoreOrDelete(15));
    // Code 15 is tested against the first class and code 2 against the second, so the two do not
    // overlap on them. Codes 0 and 7 belong to neither.
    for (int code : { 0, 7, 15 })
        QVERIFY(!manager->isAcknowledgeOnly(code));
    for (int code : { 0, 7, 2 })
        QVERIFY(!manager->isRestoreOrDelete(code));
    QCOMPARE(manager->errorCodeMessage(6), QStringLiteral("DSyncDatabase_error_copy_failed"));
    // A code without a message gives an empty string, not a general text.
    QCOMPARE(manager->errorCodeMessage(16), QString());
}

// The copy is started first, so the reset has something to wait for. The argument limits this wait
// to 10000 ms.
void TestDSyncManager::resetSyncDatabaseDrainsThenWipes()
{
    ManagerFixture fixture;
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    ManagerFixture::write(fixture.local + QStringLiteral("/a.csv"), "a");
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("a.csv"));
    QVERIFY(fixture.started->wait(StationTest::c_eventuallyMs));

    // The copy in flight completes while the reset waits, before the wipe.
    QVERIFY(manager->resetSyncDatabase(10000));
    // The completion is already in the spy when the call returns, without a further wait in the
    // test. It has thus been delivered during the reset.
    QCOMPARE(fixture.completed->size(), 1);
    QCOMPARE(ManagerFixture::read(fixture.distant + QStringLiteral("/a.csv")), QByteArray("a"));
    QVERIFY(!manager->isPausedAll());
    QVERIFY(manager->isIdle());
    // Both tables are emptied: the registrations go as well as the files, so directories have to
    // be added again before anything is synchronised.
    QCOMPARE(fixture.sql(QStringLiteral("SELECT COUNT(*) FROM file_tracking")), QStringList { QStringLiteral("0") });
    QCOMPARE(fixture.sql(QStringLiteral("SELECT COUNT(*) FROM directories")), QStringList { QStringLiteral("0") });
    QCOMPARE(manager->doneCount(), 0);
    QVERIFY(manager->recentEvents().isEmpty());
}

// The reset must not lift a pause set by the user. With no copy in flight it also succeeds with a
// waiting time of 0.
void TestDSyncManager::resetSyncDatabaseKeepsPause()
{
    ManagerFixture fixture;
    startWithProbe(fixture);
    DSyncManager *manager = fixture.manager.get();
    manager->pauseAll();

    QVERIFY(manager->resetSyncDatabase(0));
    QVERIFY(manager->isPausedAll());
    QCOMPARE(fixture.sql(QStringLiteral("SELECT COUNT(*) FROM directories")), QStringList { QStringLiteral("0") });
}

void TestDSyncManager::propertiesAreReadOnly()
{
    const QMetaObject &meta = DSyncManager::staticMetaObject;
    const QStringList names { QStringLiteral("inProgressCount"), QStringLiteral("pendingCount"),
        QStringLiteral("errorCount"), QStringLiteral("doneCount"), QStringLiteral("recentEvents"),
        QStringLiteral("errorFiles") };
    for (const QString &name : names) {
        const QMetaProperty property = meta.property(meta.indexOfProperty(qPrintable(name)));
        // For an unknown name indexOfProperty() returns -1, and the property fetched with it is
        // invalid. A renamed property therefore fails here and not with a misleading message
        // further down.
        QVERIFY2(property.isValid(), qPrintable(name));
        QVERIFY2(!property.isWritable(), qPrintable(name));
        const QByteArray notify = property.notifySignal().name();
        // Bindings refresh only on the notify signal, so it has to be the right one: recentEvents
        // has its own, and the other five names share countersChanged.
        QCOMPARE(notify,
            name == QLatin1String("recentEvents") ? QByteArray("recentEventsChanged") : QByteArray("countersChanged"));
    }
}

// Creates a QCoreApplication without a GUI, which is enough for the event loop that queued signals
// and timers need.
QTEST_GUILESS_MAIN(TestDSyncManager)
#include "tst_d_sync_manager.moc"
