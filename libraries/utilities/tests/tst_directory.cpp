/*
 * Checks how the mounted state of folders is found, shared between threads and announced.
 * DirectoriesAccessMutex grants turns for checks and synchronisations and announces refused paths
 * once a turn ends; Directory asks it for a turn, then tests a local folder directly or, with a
 * remote source, probes on a worker thread. DMountedDirectoryWatcher and the mount table look-up
 * are tested on their own. The arbiter, the probe and the table path are shared by the whole
 * process, so cleanup() resets them after each test.
 */
#include <utilities/storage/d_mount_table.h>
#include <utilities/storage/d_mounted_directory_watcher.h>
#include <utilities/storage/directories_access_mutex.h>
#include <utilities/storage/directory.h>
#include <utilities/storage/directory_checker.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Long enough that no periodic check runs while a test looks.
constexpr int c_quietInterval = 600000;
// A remote source that is not empty makes Directory check on a worker thread; the tests combine it
// with local folders.
const QString c_share = QStringLiteral("//server/share");

// Stands in for the file system probe of threaded checks: every path is
// mounted, and the checks of one chosen path stay in the probe until the
// test opens the gate.
class ProbeStub
{
public:
    // Without an argument the blocked path is empty and no real path matches it, so checks pass
    // straight through. Calls recorded so far are kept.
    void install(const QString &blockedPath = QString())
    {
        {
            QMutexLocker locker(&m_mutex);
            m_blockedPath = blockedPath;
        }
        // The lambda points to this object, which therefore has to outlive the checks; cleanup()
        // waits for the blocked ones through finish().
        DirectoryChecker::setProbe([this](const QString &path) { return probe(path); });
    }

    //! Waits until a check of the blocked path is inside the probe.
    bool waitEntered() { return m_entered.tryAcquire(1, StationTest::c_eventuallyMs); }

    //! Lets every blocked check return.
    void open() { m_gate.release(c_manyChecks); }

    //! Opens the gate and waits until the threads of all blocked checks are deleted.
    bool finish()
    {
        open();
        // The mutex is locked afresh in each poll and not around the wait, as the poll itself and
        // probe() on worker threads need it. A pointer turns null when its thread object is
        // deleted, not merely when the thread ends.
        const bool gone = StationTest::waitUntil([this] {
            QMutexLocker locker(&m_mutex);
            return std::all_of(m_blockedThreads.cbegin(), m_blockedThreads.cend(),
                [](const QPointer<QThread> &thread) { return thread.isNull(); });
        });
        QMutexLocker locker(&m_mutex);
        m_blockedPath.clear();
        m_blockedThreads.clear();
        m_calls.clear();
        // Takes back the unused permits. After one blocked check 999 of the 1000 are left, and the
        // next test's check would walk through the gate.
        m_gate.tryAcquire(m_gate.available());
        // Entries nobody waited for are dropped too, or the next waitEntered() would return before
        // a check has arrived.
        m_entered.tryAcquire(m_entered.available());
        // The state is reset even if the wait ran out; the caller learns of that through this
        // result.
        return gone;
    }

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    //! The worker thread of the latest blocked check.
    QPointer<QThread> blockedThread() const
    {
        // Returned as a QPointer because the thread may be deleted while the test still holds the
        // result.
        QMutexLocker locker(&m_mutex);
        return m_blockedThreads.isEmpty() ? nullptr : m_blockedThreads.last();
    }

private:
    // Far more than the checks blocked by one test; finish() removes the surplus.
    static constexpr int c_manyChecks = 1000;

    // Runs on the checker's worker thread, while the other methods are called from the test's
    // thread.
    bool probe(const QString &path)
    {
        {
            QMutexLocker locker(&m_mutex);
            m_calls.append(path);
            if (path != m_blockedPath)
                return true;
            // Recorded before m_entered is released, so blockedThread() has an answer as soon as
            // waitEntered() returns.
            m_blockedThreads.append(QThread::currentThread());
        }
        m_entered.release();
        // The mutex is already free here; held across this wait, it would block calls() and
        // blockedThread() for as long as the gate is shut.
        m_gate.acquire();
        return true;
    }

    mutable QMutex m_mutex;
    QString m_blockedPath;
    QStringList m_calls;
    QList<QPointer<QThread>> m_blockedThreads;
    QSemaphore m_entered;
    QSemaphore m_gate;
};

// Reduces the recorded signals to their first argument, so a test can compare the whole history of
// states, order included.
QList<bool> mountStates(const QSignalSpy &spy)
{
    QList<bool> states;
    for (const QList<QVariant> &arguments : spy)
        states.append(arguments.at(0).toBool());
    return states;
}

} // namespace

class TestDirectory : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void emptyPathIsRefusedAndNotQueued();
    void checkSlotIsHeldByItsThread();
    void checkSlotServesOneThreadAtATime();
    void syncRefusesCheckOfItsPath();
    void checkRefusedBySyncRunsAfterIt_data();
    void checkRefusedBySyncRunsAfterIt();

    void firstSetPathReportsNotMountedAtOnce_data();
    void firstSetPathReportsNotMountedAtOnce();
    void removedFolderIsReportedByTheWatcher();
    void defaultProbe_data();
    void defaultProbe();
    void threadedCheckReportsMounted();
    void refusedChecksRunInTurnAfterTheRunningOne();
    void otherDirectoryOfTheThreadKeepsTheRunningCheck();
    void timedOutCheckReportsNotMountedAndIgnoresItsLateResult_data();
    void timedOutCheckReportsNotMountedAndIgnoresItsLateResult();
    void destroyedDirectoryFreesTheCheckSlot();
    void disabledCheckKeepsStateAndFreesTheSlot();
    void defaultTimeout();

    void watcherSignalsOnlyChanges();
    void watcherIgnoresSameAndEmptyFolder();

    void mountPointFromTable_data();
    void mountPointFromTable();
    void unreadableTableAnswersFalse();
    void realMountTable();
    void realTmpfsMount();

private:
    // A member, so that it lives longer than the Directory objects local to the tests.
    ProbeStub m_probe;
};

void TestDirectory::cleanup()
{
    // Comes first, since a check still held at the gate has to end before the probe is replaced
    // below.
    QVERIFY(m_probe.finish());
    // Refusals left queued by a test would be announced in the next one.
    DirectoriesAccessMutex *arbiter = DirectoriesAccessMutex::instance();
    QSignalSpy announced(arbiter, &DirectoriesAccessMutex::allowCheck);
    // Each pass takes the slot and gives it back, which announces refused paths. One that
    // announced something may have left more in the queue, so the loop runs until a pass stays
    // silent.
    do {
        announced.clear();
        QVERIFY(arbiter->canCheck(QStringLiteral("/drain")));
        arbiter->checkFinished(QStringLiteral("/drain"));
    } while (!announced.isEmpty());
    // The empty function and the empty path bring the defaults back; realMountTable() expects the
    // default path.
    DirectoryChecker::setProbe({});
    setMountTablePath(QString());
}

void TestDirectory::emptyPathIsRefusedAndNotQueued()
{
    DirectoriesAccessMutex *arbiter = DirectoriesAccessMutex::instance();
    QSignalSpy allowCheck(arbiter, &DirectoriesAccessMutex::allowCheck);
    QSignalSpy allowSync(arbiter, &DirectoriesAccessMutex::allowSync);

    // A refused path is normally queued and announced later. The empty one must not be, so the
    // grants and releases below stay silent.
    QVERIFY(!arbiter->canCheck(QString()));
    QVERIFY(!arbiter->canSync(QString()));

    QVERIFY(arbiter->canCheck(QStringLiteral("/a")));
    arbiter->checkFinished(QStringLiteral("/a"));
    QVERIFY(arbiter->canSync(QStringLiteral("/a")));
    arbiter->syncFinished(QStringLiteral("/a"));
    QCOMPARE(allowCheck.count(), 0);
    QCOMPARE(allowSync.count(), 0);
}

void TestDirectory::checkSlotIsHeldByItsThread()
{
    DirectoriesAccessMutex *arbiter = DirectoriesAccessMutex::instance();
    QSignalSpy allowCheck(arbiter, &DirectoriesAccessMutex::allowCheck);
    const QString a = QStringLiteral("/a");
    const QString b = QStringLiteral("/b");

    QVERIFY(arbiter->canCheck(a));
    QVERIFY(!arbiter->canCheck(b));
    // Asked twice on purpose: the path may stand in the queue once only, which the count of
    // announcements shows below.
    QVERIFY(!arbiter->canCheck(b));
    QVERIFY(arbiter->canSync(b)); // a running check does not hold up a synchronisation
    arbiter->syncFinished(b);

    // The slot belongs to the thread that took it, so the release from another thread has no
    // effect even with the right path.
    std::unique_ptr<QThread> other(QThread::create([&] { arbiter->checkFinished(a); }));
    other->start();
    // Waits for the end of the thread, so that the vain release has happened before its effect is
    // checked.
    QVERIFY(other->wait(StationTest::c_eventuallyMs));
    QVERIFY(!arbiter->canCheck(b));
    QCOMPARE(allowCheck.count(), 0);

    // Released by its owner under any name; the refused path, queued once, is announced.
    arbiter->checkFinished(QStringLiteral("/elsewhere"));
    QCOMPARE(allowCheck.count(), 1);
    QCOMPARE(allowCheck.at(0).at(0).toString(), b);
    QVERIFY(arbiter->canCheck(b));
    arbiter->checkFinished(b);
    // The grant has used up the announcement: giving the slot back does not announce the path
    // again.
    QCOMPARE(allowCheck.count(), 1);
}

// Threads racing for the check slot: it is held by one at a time, each
// holder releases its own, and every thread gets it now and then.
void TestDirectory::checkSlotServesOneThreadAtATime()
{
    DirectoriesAccessMutex *arbiter = DirectoriesAccessMutex::instance();
    constexpr int c_threads = 8;
    constexpr int c_grantsPerThread = 200;
    // The worker threads just count what goes wrong; the counts are compared on the main thread
    // after all of them have ended.
    QAtomicInt holders;
    QAtomicInt overlaps;
    QAtomicInt starved;

    const auto contender = [&](int number) {
        const QString path = QStringLiteral("/race/%1").arg(number);
        int grants = 0;
        // The limit on attempts ends the loop of a thread that never gets its turns; it is then
        // counted as starved.
        for (int attempt = 0; attempt < 1000000 && grants < c_grantsPerThread; ++attempt) {
            if (!arbiter->canCheck(path)) {
                QThread::yieldCurrentThread();
                continue;
            }
            // The call returns the value before the addition: 0 for a sole holder, 1 or more if
            // another thread is inside as well.
            if (holders.fetchAndAddOrdered(1) != 0)
                overlaps.ref();
            // A second request of the holder itself is refused as well.
            if (arbiter->canCheck(path))
                overlaps.ref();
            // Lowered before the slot is given back. The other way round, the next holder could
            // enter while the count is still 1 and an overlap would be reported that never was.
            holders.fetchAndAddOrdered(-1);
            arbiter->checkFinished(path);
            ++grants;
        }
        if (grants < c_grantsPerThread)
            starved.ref();
    };

    std::vector<std::unique_ptr<QThread>> threads;
    for (int number = 0; number < c_threads; ++number) {
        threads.emplace_back(QThread::create(contender, number));
        threads.back()->start();
    }
    for (const std::unique_ptr<QThread> &thread : threads)
        QVERIFY(thread->wait(60000));

    QCOMPARE(overlaps.loadRelaxed(), 0);
    QCOMPARE(starved.loadRelaxed(), 0);
    // Every holder gave the slot back.
    QVERIFY(arbiter->canCheck(QStringLiteral("/after")));
    arbiter->checkFinished(QStringLiteral("/after"));

    // A slot taken on a worker thread is not released by this one.
    QSemaphore taken;
    // One semaphore tells that the worker holds the slot, the other keeps it there until the main
    // thread has tried to release it.
    QSemaphore release;
    std::unique_ptr<QThread> owner(QThread::create([&] {
        const bool granted = arbiter->canCheck(QStringLiteral("/owned"));
        taken.release();
        release.acquire();
        if (granted)
            arbiter->checkFinished(QStringLiteral("/owned"));
    }));
    owner->start();
    QVERIFY(taken.tryAcquire(1, StationTest::c_eventuallyMs));
    // The path is the right one but the thread is not, so the slot stays taken and the request
    // below is refused.
    arbiter->checkFinished(QStringLiteral("/owned"));
    QVERIFY(!arbiter->canCheck(QStringLiteral("/main")));
    release.release();
    QVERIFY(owner->wait(StationTest::c_eventuallyMs));
    QVERIFY(arbiter->canCheck(QStringLiteral("/main")));
    arbiter->checkFinished(QStringLiteral("/main"));
}

void TestDirectory::syncRefusesCheckOfItsPath()
{
    DirectoriesAccessMutex *arbiter = DirectoriesAccessMutex::instance();
    QSignalSpy allowCheck(arbiter, &DirectoriesAccessMutex::allowCheck);
    QSignalSpy allowSync(arbiter, &DirectoriesAccessMutex::allowSync);
    const QString p = QStringLiteral("/mnt/share");
    const QString q = QStringLiteral("/mnt/other");

    QVERIFY(arbiter->canSync(p));
    // A synchronisation bars checks of its own path and also a synchronisation of another path;
    // both refusals are queued.
    QVERIFY(!arbiter->canCheck(p));
    QVERIFY(!arbiter->canSync(q));

    // Like the check slot, a synchronisation can be ended only by the thread that began it.
    std::unique_ptr<QThread> other(QThread::create([&] { arbiter->syncFinished(p); }));
    other->start();
    QVERIFY(other->wait(StationTest::c_eventuallyMs));
    // Refused for the second time, yet the path is announced once below.
    QVERIFY(!arbiter->canCheck(p));
    QCOMPARE(allowSync.count(), 0);

    // The end of the synchronisation announces both kinds of refusal: the waiting synchronisation
    // of q and the check of p.
    arbiter->syncFinished(p);
    QCOMPARE(allowSync.count(), 1);
    QCOMPARE(allowSync.at(0).at(0).toString(), q);
    // The check refused for the synchronised path is announced with its end.
    QCOMPARE(allowCheck.count(), 1);
    QCOMPARE(allowCheck.at(0).at(0).toString(), p);

    QVERIFY(arbiter->canCheck(p));
    arbiter->checkFinished(p);
    QCOMPARE(allowCheck.count(), 1);
}

void TestDirectory::checkRefusedBySyncRunsAfterIt_data()
{
    QTest::addColumn<QString>("remoteSource");

    QTest::newRow("existence test") << QString();
    QTest::newRow("threaded check") << c_share;
}

void TestDirectory::checkRefusedBySyncRunsAfterIt()
{
    QFETCH(QString, remoteSource);
    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("share"));
    DirectoriesAccessMutex *arbiter = DirectoriesAccessMutex::instance();
    // Taken before the Directory exists, so its first check is sure to be refused.
    QVERIFY(arbiter->canSync(folder));

    Directory directory(c_quietInterval, remoteSource);
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);
    directory.setPath(folder);
    // Delivers pending events, so a check that ran in spite of the synchronisation would have its
    // chance to show up as true.
    QCoreApplication::processEvents();
    QCOMPARE(mountStates(changed), QList<bool> { false });

    // No other check runs that could announce it: the end of the
    // synchronisation has to.
    arbiter->syncFinished(folder);
    // The refused check runs after the announcement; the threaded one needs the event loop to
    // deliver its result, hence the repeated comparison.
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(changed), (QList<bool> { false, true }), StationTest::c_eventuallyMs);
}

void TestDirectory::firstSetPathReportsNotMountedAtOnce_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QList<bool>>("changes");

    // An existing folder is first reported as not mounted and then as mounted; a missing one stops
    // at the first report.
    QTest::newRow("existing folder") << true << QList<bool> { false, true };
    QTest::newRow("missing folder") << false << QList<bool> { false };
}

void TestDirectory::firstSetPathReportsNotMountedAtOnce()
{
    QFETCH(bool, exists);
    QFETCH(QList<bool>, changes);
    TemporaryStation station;
    const QString folder = exists ? station.makeFolder(QStringLiteral("usb")) : station.filePath(QStringLiteral("usb"));

    Directory directory(c_quietInterval, QString());
    QSignalSpy done(&directory, &Directory::sigSetMountPathDone);
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);
    // Two spies cannot show which signal came first, so both connections write to one list.
    QStringList heard;
    connect(&directory, &Directory::sigSetMountPathDone, this, [&heard] { heard << "done"; });
    connect(&directory, &Directory::directoryMountingChanged, this, [&heard] { heard << "changed"; });

    directory.setPath(folder);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    // Compared without running the event loop: the existence test of a local folder is finished
    // when setPath() returns.
    QCOMPARE(mountStates(changed), changes);
    // Only the first two entries matter, as an existing folder adds a second "changed".
    QCOMPARE(heard.mid(0, 2), QStringList({ "done", "changed" }));

    // The same path checks again and reports nothing new.
    directory.setPath(folder);
    QCOMPARE(done.count(), 1);
    QCOMPARE(mountStates(changed), changes);
}

void TestDirectory::removedFolderIsReportedByTheWatcher()
{
    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("usb"));
    Directory directory(c_quietInterval, QString());
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);
    directory.setPath(folder);
    QCOMPARE(mountStates(changed), (QList<bool> { false, true }));

    // The periodic check is ten minutes away, so a report within the waiting time has to come from
    // the watcher.
    QVERIFY(QDir(folder).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(changed), (QList<bool> { false, true, false }), StationTest::c_eventuallyMs);
}

void TestDirectory::defaultProbe_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("mounted");

    QTest::newRow("folder") << QStringLiteral("folder") << true;
    // Links are followed: this one leads to a folder and counts as mounted, while the dangling one
    // leads nowhere and does not.
    QTest::newRow("link to a folder") << QStringLiteral("folder-link") << true;
    // Being there is not enough; the entry has to be a folder.
    QTest::newRow("regular file") << QStringLiteral("file") << false;
    QTest::newRow("dangling link") << QStringLiteral("dangling") << false;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
}

void TestDirectory::defaultProbe()
{
    QFETCH(QString, entry);
    QFETCH(bool, mounted);
    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("folder"));
    station.writeFile(QStringLiteral("file"), "x");
    QVERIFY(QFile::link(folder, station.filePath(QStringLiteral("folder-link"))));
    // The target "nowhere" is never created, which makes this link dangle.
    QVERIFY(QFile::link(station.filePath(QStringLiteral("nowhere")), station.filePath(QStringLiteral("dangling"))));

    QCOMPARE(DirectoryChecker::defaultProbe(station.filePath(entry)), mounted);
}

void TestDirectory::threadedCheckReportsMounted()
{
    TemporaryStation station;
    // No stub is installed, so the default probe examines the real temporary folder on the worker
    // thread.
    Directory directory(c_quietInterval, c_share);
    QSignalSpy done(&directory, &Directory::sigSetMountPathDone);
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);

    directory.setPath(station.path());
    // The result of the thread arrives through the event loop, which has not run yet, so nothing
    // but the first report is there.
    QCOMPARE(mountStates(changed), QList<bool> { false });
    QVERIFY(changed.wait());
    QCOMPARE(mountStates(changed), (QList<bool> { false, true }));
    QCOMPARE(done.count(), 1);
}

void TestDirectory::refusedChecksRunInTurnAfterTheRunningOne()
{
    TemporaryStation station;
    const QString a = station.makeFolder(QStringLiteral("a"));
    const QString b = station.makeFolder(QStringLiteral("b"));
    const QString c = station.makeFolder(QStringLiteral("c"));
    // The check of a stays in the probe and keeps the slot taken until the gate opens.
    m_probe.install(a);

    Directory first(c_quietInterval, c_share);
    Directory second(c_quietInterval, c_share);
    Directory third(c_quietInterval, c_share);
    QSignalSpy firstChanged(&first, &Directory::directoryMountingChanged);
    QSignalSpy secondChanged(&second, &Directory::directoryMountingChanged);
    QSignalSpy thirdChanged(&third, &Directory::directoryMountingChanged);

    first.setPath(a);
    // The first check must hold the slot before the other two ask, or their places in the queue
    // would be left to chance.
    QVERIFY(m_probe.waitEntered());
    second.setPath(b);
    third.setPath(c);
    QCOMPARE(mountStates(secondChanged), QList<bool> { false });
    QCOMPARE(mountStates(thirdChanged), QList<bool> { false });
    // The refused paths have not reached the probe.
    QCOMPARE(m_probe.calls(), QStringList { a });

    m_probe.open();
    // The check of c is the last in turn, so once it has reported, the other two have as well.
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(thirdChanged), (QList<bool> { false, true }), StationTest::c_eventuallyMs);
    QCOMPARE(mountStates(firstChanged), (QList<bool> { false, true }));
    QCOMPARE(mountStates(secondChanged), (QList<bool> { false, true }));
    // The order of the probe calls shows that the refused paths were served in the order they were
    // queued.
    QCOMPARE(m_probe.calls(), (QStringList { a, b, c }));
}

void TestDirectory::otherDirectoryOfTheThreadKeepsTheRunningCheck()
{
    TemporaryStation station;
    const QString a = station.makeFolder(QStringLiteral("a"));
    const QString b = station.makeFolder(QStringLiteral("b"));
    const QString b2 = station.makeFolder(QStringLiteral("b2"));
    m_probe.install(a);

    Directory running(c_quietInterval, c_share);
    // Has no remote source, so it starts no thread of its own but still asks the arbiter for the
    // slot.
    Directory other(c_quietInterval, QString());
    QSignalSpy runningChanged(&running, &Directory::directoryMountingChanged);
    QSignalSpy otherChanged(&other, &Directory::directoryMountingChanged);
    running.setPath(a);
    QVERIFY(m_probe.waitEntered());

    // Leaving a path reports it as not mounted, which must not end a check
    // that another Directory of the same thread started.
    other.setPath(b);
    other.setPath(b2);
    // Both checks are refused while the slot is taken, so no true appears; the second path adds no
    // second false because the state has not changed.
    QCOMPARE(mountStates(otherChanged), QList<bool> { false });

    m_probe.open();
    // The result of the held check still counts after the other object has changed its path.
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(runningChanged), (QList<bool> { false, true }), StationTest::c_eventuallyMs);
}

void TestDirectory::timedOutCheckReportsNotMountedAndIgnoresItsLateResult_data()
{
    QTest::addColumn<bool>("mountedBefore");
    QTest::addColumn<QList<bool>>("states");

    QTest::newRow("first check hangs") << false << QList<bool> { false };
    // Starts from a finished check that reported mounted, so the time-out has a state to take
    // back; in the first row it is already false and no signal follows.
    QTest::newRow("check of a mounted folder hangs") << true << QList<bool> { false, true, false };
}

void TestDirectory::timedOutCheckReportsNotMountedAndIgnoresItsLateResult()
{
    QFETCH(bool, mountedBefore);
    QFETCH(QList<bool>, states);
    TemporaryStation station;
    Directory directory(c_quietInterval, c_share);
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);
    if (mountedBefore) {
        // Blocks nothing, so this preparing check ends at once and under the normal time limit.
        m_probe.install();
        directory.setPath(station.path());
        QTRY_COMPARE_WITH_TIMEOUT(mountStates(changed), (QList<bool> { false, true }), StationTest::c_eventuallyMs);
    }

    m_probe.install(station.path());
    // Made after the preparing check, which therefore cannot time out, and before setPath(), so
    // the check started there gets the 20 ms. The normal limit returns when this object goes out
    // of scope.
    const StationTimings::Override shortCheck { { Directory::CheckTimeoutTiming, 20 } };
    LogCapture log;
    directory.setPath(station.path()); // the same path is checked again at once
    QVERIFY(m_probe.waitEntered());
    // Taken while the thread hangs in the probe; the pointer later shows whether the thread object
    // has been deleted.
    const QPointer<QThread> zombie = m_probe.blockedThread();
    QVERIFY(zombie);

    QTRY_COMPARE_WITH_TIMEOUT(
        log.count(QStringLiteral("[Directory] Check timed out for")), 1, StationTest::c_eventuallyMs);
    const LogCapture::Line line = log.linesContaining(QStringLiteral("[Directory] Check timed out for")).first();
    QCOMPARE(line.type, QtCriticalMsg);
    QVERIFY(line.message().contains(station.path()));
    QVERIFY(line.message().contains(QStringLiteral("- disconnecting zombie DirectoryCheckerThread")));
    // The time-out alone has changed the state here, as the gate is still shut.
    QCOMPARE(mountStates(changed), states);

    // The slot is free again although the zombie still hangs.
    QVERIFY(DirectoriesAccessMutex::instance()->canCheck(QStringLiteral("/x")));
    DirectoriesAccessMutex::instance()->checkFinished(QStringLiteral("/x"));

    // Its result, mounted, comes after the time-out, before the thread is deleted.
    QVERIFY(m_probe.finish());
    QVERIFY(zombie.isNull());
    QCOMPARE(mountStates(changed), states);
}

void TestDirectory::destroyedDirectoryFreesTheCheckSlot()
{
    TemporaryStation station;
    const QString a = station.makeFolder(QStringLiteral("a"));
    const QString b = station.makeFolder(QStringLiteral("b"));
    m_probe.install(a);

    auto doomed = std::make_unique<Directory>(c_quietInterval, c_share);
    doomed->setPath(a);
    QVERIFY(m_probe.waitEntered());
    // Destroyed in the middle of the check with the gate shut: waiting here for the thread would
    // never end, so the object has to leave it behind and still free the slot.
    doomed.reset();

    Directory next(c_quietInterval, c_share);
    QSignalSpy changed(&next, &Directory::directoryMountingChanged);
    next.setPath(b);
    // This check gets the slot and completes although the probe of a has not returned.
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(changed), (QList<bool> { false, true }), StationTest::c_eventuallyMs);

    // The abandoned thread ends and deletes itself once its probe returns.
    QVERIFY(m_probe.finish());
}

void TestDirectory::disabledCheckKeepsStateAndFreesTheSlot()
{
    TemporaryStation station;
    // Used here as a record of calls, to prove that the disabled check never reaches the probe.
    m_probe.install();
    Directory directory(c_quietInterval, c_share);
    directory.setCheckEnabled(false);
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);

    directory.setPath(station.path());
    // Asked right after setPath(): if the disabled check had kept the slot, this request would be
    // refused.
    QVERIFY(DirectoriesAccessMutex::instance()->canCheck(QStringLiteral("/x")));
    DirectoriesAccessMutex::instance()->checkFinished(QStringLiteral("/x"));
    // This false belongs to setting the path, not to a check.
    QCOMPARE(mountStates(changed), QList<bool> { false });
    QVERIFY(m_probe.calls().isEmpty());

    directory.setCheckEnabled(true);
    // Setting the same path again starts a check at once instead of waiting for the periodic one.
    directory.setPath(station.path());
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(changed), (QList<bool> { false, true }), StationTest::c_eventuallyMs);
}

void TestDirectory::defaultTimeout()
{
    QCOMPARE(Directory::DefaultCheckTimeoutMs, 10000);
    QCOMPARE(Directory::checkTimeoutMs(), 10000);
    {
        // The override ends with its block, so the next one starts from the default again.
        const StationTimings::Override shortCheck { { Directory::CheckTimeoutTiming, 30 } };
        QCOMPARE(Directory::checkTimeoutMs(), 30);
    }
    {
        // A limit of 0 is not taken as it stands: the default of 10000 applies instead.
        const StationTimings::Override noCheck { { Directory::CheckTimeoutTiming, 0 } };
        QCOMPARE(Directory::checkTimeoutMs(), 10000);
    }
    QCOMPARE(Directory::checkTimeoutMs(), 10000);
}

void TestDirectory::watcherSignalsOnlyChanges()
{
    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("usb"));
    DMountedDirectoryWatcher watcher;
    QSignalSpy changed(&watcher, &DMountedDirectoryWatcher::mountStateChanged);

    watcher.setMountDir(folder);
    QCOMPARE(changed.count(), 1);
    // The signal carries the new state and the folder it is about.
    QCOMPARE(changed.at(0), (QList<QVariant> { true, folder }));
    QVERIFY(watcher.mountingState());
    QCOMPARE(watcher.mountDir(), folder);

    QVERIFY(QDir(folder).removeRecursively());
    // The second signal comes from the removal of the folder, without another call to the watcher.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(changed.at(1), (QList<QVariant> { false, folder }));
    QVERIFY(!watcher.mountingState());
}

void TestDirectory::watcherIgnoresSameAndEmptyFolder()
{
    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("usb"));
    DMountedDirectoryWatcher watcher;
    QSignalSpy changed(&watcher, &DMountedDirectoryWatcher::mountStateChanged);

    // A new watcher already counts as not mounted, so an absent folder changes nothing and is not
    // signalled.
    watcher.setMountDir(station.filePath(QStringLiteral("absent")));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!watcher.mountingState());

    watcher.setMountDir(folder);
    watcher.setMountDir(folder);
    QCOMPARE(changed.count(), 1);

    // The empty path clears the folder but keeps the last state, here mounted, and emits nothing.
    watcher.setMountDir(QString());
    QCOMPARE(changed.count(), 1);
    QVERIFY(watcher.mountingState());
    QVERIFY(watcher.mountDir().isEmpty());
}

void TestDirectory::mountPointFromTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mounted");
    // The look-up runs with the root folder as the current folder.
    QTest::newRow("relative mount point") << QStringLiteral("mnt/share") << true;
    // Joined with the current folder and cleaned, this becomes "/mnt/share", which the table
    // lists.
    QTest::newRow("relative dot-dot part") << QStringLiteral("mnt/x/../share") << true;
    QTest::newRow("relative prefix") << QStringLiteral("mnt") << false;
    QTest::newRow("dot is the root") << QStringLiteral(".") << true;

    // The table writes a blank as \040, so its entry has to be decoded before it can match this
    // path.
    QTest::newRow("escaped blank") << QStringLiteral("/mnt/usb key") << true;
    // Paths have to match as a whole: neither the start of a mount point nor a folder below it
    // counts.
    QTest::newRow("prefix of a mount point") << QStringLiteral("/mnt/usb") << false;
    QTest::newRow("below a mount point") << QStringLiteral("/mnt/usb key/sub") << false;
    // Trailing and doubled separators and dot-dot parts are cleaned from the asked path before the
    // comparison.
    QTest::newRow("trailing separator") << QStringLiteral("/mnt/usb key/") << true;
    QTest::newRow("doubled separator") << QStringLiteral("/mnt//share") << true;
    QTest::newRow("dot-dot part") << QStringLiteral("/mnt/x/../share") << true;
    QTest::newRow("escaped tab") << QStringLiteral("/mnt/tab\tname") << true;
    QTest::newRow("escaped line feed") << QStringLiteral("/mnt/line\nfeed") << true;
    QTest::newRow("escaped back-slash") << QStringLiteral("/mnt/back\\slash") << true;
    // The asked path is not decoded: this names a folder with a back-slash in it, not "/mnt/usb
    // key".
    QTest::newRow("escape left as written") << QStringLiteral("/mnt/usb\\040key") << false;
    QTest::newRow("root") << QStringLiteral("/") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestDirectory::mountPointFromTable()
{
    QFETCH(QString, path);
    QFETCH(bool, mounted);
    TemporaryStation station;
    // The doubled back-slashes put single ones into the file, as in \040. The empty line and the
    // one-word line at the end must be passed over without spoiling the answers for the others.
    setMountTablePath(station.writeFile(QStringLiteral("mounts"),
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "tmpfs /mnt/usb\\040key tmpfs rw 0 0\n"
        "//server/share /mnt/share cifs rw 0 0\n"
        "tmpfs /mnt/tab\\011name tmpfs rw 0 0\n"
        "tmpfs /mnt/line\\012feed tmpfs rw 0 0\n"
        "tmpfs /mnt/back\\134slash tmpfs rw 0 0\n"
        "\n"
        "malformed\n"));
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral("/")));
    const bool answer = isActiveMountPoint(path);
    // Put back before the comparison, since a failing one returns at once and the current folder
    // is shared by the whole process.
    QDir::setCurrent(previousFolder);
    QCOMPARE(answer, mounted);
}

void TestDirectory::unreadableTableAnswersFalse()
{
    TemporaryStation station;
    setMountTablePath(station.filePath(QStringLiteral("missing")));
    // The root is listed in a normal table, so false here can only mean that the table was not
    // read.
    QVERIFY(!isActiveMountPoint(QStringLiteral("/")));
    // A folder exists but cannot be read as a file, which has to end in the same answer.
    setMountTablePath(station.path()); // a folder
    QVERIFY(!isActiveMountPoint(QStringLiteral("/")));
}

void TestDirectory::realMountTable()
{
    // Holds because cleanup() has reset the path that earlier tests replaced.
    QCOMPARE(mountTablePath(), QStringLiteral("/proc/mounts"));
    QVERIFY(isActiveMountPoint(QStringLiteral("/")));
    TemporaryStation station;
    // The folder exists, yet it is no mount point itself, which sets this look-up apart from the
    // existence test.
    QVERIFY(!isActiveMountPoint(station.path()));
}

// Run by the private-mount CTest entry, which mounts a tmpfs in a mount
// namespace of this process alone and names it in STATION_TEST_TMPFS_MOUNT.
void TestDirectory::realTmpfsMount()
{
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    // A normal run has no such mount, so the test is skipped there and not counted as failed.
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    QVERIFY(isActiveMountPoint(mountPoint));
    QVERIFY(isActiveMountPoint(mountPoint + QLatin1Char('/')));
    QVERIFY(!isActiveMountPoint(mountPoint + QStringLiteral("/sub")));
    // Expects the tmpfs to be mounted in an ordinary folder that is not a mount point of its own.
    QVERIFY(!isActiveMountPoint(QFileInfo(mountPoint).path()));

    // Runs the threaded check with the default probe, as cleanup() has removed the stub of earlier
    // tests.
    Directory directory(c_quietInterval, c_share);
    QSignalSpy changed(&directory, &Directory::directoryMountingChanged);
    directory.setPath(mountPoint);
    QTRY_COMPARE_WITH_TIMEOUT(mountStates(changed), (QList<bool> { false, true }), StationTest::c_eventuallyMs);
}

QTEST_GUILESS_MAIN(TestDirectory)
#include "tst_directory.moc"
