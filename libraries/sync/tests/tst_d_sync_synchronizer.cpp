/*
 * Runs a directory synchroniser against real folders, a local one and a share one, and compares
 * the files, the tracking rows and the relayed signals with what is expected. Nearly every test
 * builds its own SyncFixture, so nothing carries over between tests. The usual path is to prepare
 * files and rows, start the fixture, notify a change or run a cycle, wait for the completions,
 * then look at the disk and the row. Rows are read as text joined by '|', status and error code by
 * default, and a missing row reads as an empty string. Work passes between the test's thread, the
 * synchroniser's and the worker's, so tests hold a thread or settle the signals before they check
 * that something did not happen.
 */
#include <sync/d_sync_database.h>
#include <sync/d_sync_synchronizer.h>
#include "sync_test_fixture.h"
#include "sync_worker_hold.h"
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using SyncTest::readFile;
using SyncTest::sql;
using SyncTest::SyncFixture;
using SyncTest::utcSecondsAgo;
using SyncTest::writeFile;
using StationTest::waitUntil;

namespace {

// Cuts the modification time to the second, because Qt::ISODate carries no milliseconds. The rows
// keep their two times in the same form, so both can be compared as text. A new QFileInfo is made
// on each call, so the time is the current one.
QString iso(const QString &path)
{
    return QFileInfo(path).lastModified().toString(Qt::ISODate);
}

// Makes a file longer without replacing what it holds. QVERIFY returns from this helper only: a
// failure is recorded, and the calling test goes on.
void append(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // The data is flushed when the QFile is closed by its destructor, so it is on disk once the
    // helper has returned.
    file.write(data);
}

// Dates the file's last change \a seconds back, as a file written that long ago.
void age(const QString &path, qint64 seconds)
{
    QFile file(path);
    // setFileTime() needs an open file, and ReadWrite, unlike WriteOnly alone, opens it without
    // emptying it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// Lets the relayed signals of the synchroniser arrive.
void settle(SyncFixture &fx)
{
    // The order matters: the empty call makes a round trip through the synchroniser's thread, so
    // whatever that thread emitted earlier is already queued here when processEvents() delivers
    // it. The other way round, signals emitted during the round trip would stay in the queue.
    fx.onSynchronizer([] {});
    QCoreApplication::processEvents();
}

// Lists the first argument of the recorded starts in order of arrival. It is the path the task
// reads from: the local file for a copy to the share, the old share name for a rename.
QStringList startedPaths(const SyncFixture &fx)
{
    QStringList paths;
    // Iterating a const reference keeps the range loop from detaching the shared list.
    for (const QList<QVariant> &arguments : fx.started)
        paths << arguments.constFirst().toString();
    return paths;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, apart from
// initTestCase(), which comes first, and the slot ending in _data, which feeds the test of the
// same name.
class TestDSyncSynchronizer : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the tests, so a machine without the sqlite3
    // program at this path stops here instead of failing test after test.
    void initTestCase() { QVERIFY(QFileInfo(QStringLiteral("/usr/bin/sqlite3")).isExecutable()); }

    // Passes.

    void newLocalFileIsCopied()
    {
        SyncFixture fx;
        writeFile(fx.localFile("a.csv"), "hello");
        // Dated a minute back, the file is clear of the few seconds within which two times pass as
        // equal, and the row is expected to hold its own time.
        age(fx.localFile("a.csv"), 60);
        fx.start();
        fx.cycle();
        QVERIFY(fx.waitForCompletions(1));
        QCOMPARE(fx.started.constFirst().constFirst().toString(), fx.localFile("a.csv"));
        QCOMPARE(fx.completed.constFirst(), (QList<QVariant>{fx.localFile("a.csv"), true}));
        QCOMPARE(readFile(fx.distantFile("a.csv")), QByteArray("hello"));
        // The 5 is the length of "hello". Both times are read from the disk, so the row has to
        // agree with the local file and with its copy.
        QCOMPARE(fx.row("a.csv", "status, error_code, size, local_lmd, distant_lmd"),
            QStringLiteral("17|0|5|%1|%2").arg(iso(fx.localFile("a.csv")), iso(fx.distantFile("a.csv"))));
    }

    // A copy stands for the version it read, and only for a version that a
    // later change cannot pass for: the row's time is kept to the second
    // and compared within a few seconds, and a database keeps its size
    // while it takes rows.

    void laterVersionOfTheSameSizeIsCopiedAgain_data()
    {
        // The test runs once per row below: with a first version written just now and no hold,
        // with one dated an hour back and both threads held, and with a fresh one and both threads
        // held.
        QTest::addColumn<qint64>("firstVersionAge");
        QTest::addColumn<bool>("changedBeforeTheCompletion");
        QTest::newRow("changed just after a copy") << qint64(0) << false;
        QTest::newRow("changed between the copy and its completion") << qint64(3600) << true;
        QTest::newRow("fresh, changed between the copy and its completion") << qint64(0) << true;
    }

    void laterVersionOfTheSameSizeIsCopiedAgain()
    {
        QFETCH(qint64, firstVersionAge);
        QFETCH(bool, changedBeforeTheCompletion);
        SyncFixture fx;
        fx.start();
        // "version 1" and "version 2" are both nine bytes long, so the size can never give the
        // change away.
        writeFile(fx.localFile("a.db"), "version 1");
        // With an age of 0 the two versions may fall within the same second. With 3600 their times
        // lie an hour apart, and the test then depends on which version the completion records.
        if (firstVersionAge > 0)
            age(fx.localFile("a.db"), firstVersionAge);
        QVERIFY(fx.notifyChanged("a.db"));
        if (changedBeforeTheCompletion) {
            // The synchroniser hears of the copy only once the file has changed again.
            SyncTest::WorkerHold synchronizer(&fx.synchronizerThread);
            QVERIFY(synchronizer.isHolding());
            // Only the synchroniser is held at this point. The worker still runs, so the copy
            // reaches the share while its completion waits to be taken in.
            QVERIFY(waitUntil([&] { return readFile(fx.distantFile("a.db")) == "version 1"; }));
            // Queued behind the copy: held once the copy has ended.
            SyncTest::WorkerHold worker(&fx.workerThread);
            QVERIFY(worker.isHolding());
            // Both holds end with this block, the worker's first since it was made last. When the
            // synchroniser takes in the completion, the local file already reads "version 2"
            // although the copy holds "version 1".
            writeFile(fx.localFile("a.db"), "version 2");
        } else {
            QVERIFY(fx.waitForCompletions(1));
            QCOMPARE(readFile(fx.distantFile("a.db")), QByteArray("version 1"));
            writeFile(fx.localFile("a.db"), "version 2");
        }
        // waitForCompletions() counts from the start of the test, not from the last call. Without
        // the holds the one completion has already been waited for above, and this returns at
        // once.
        QVERIFY(fx.waitForCompletions(1));
        // How many passes it takes is left open, so the cycle is run inside the wait and repeated
        // until the share holds the second version. No change is notified: the passes have to find
        // it by themselves.
        QVERIFY2(waitUntil([&] {
            fx.cycle();
            return readFile(fx.distantFile("a.db")) == "version 2";
        }),
            qPrintable(fx.row("a.db", "status, error_code, size, local_lmd")));
    }

    void laterVersionFollowsARename()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("run_P.db", "results: 0"));
        // Ten bytes like the first content, and not notified, so the share still holds "results:
        // 0" when the rename begins.
        writeFile(fx.localFile("run_P.db"), "results: 1");
        // The run closes: its file takes its final name, locally and then on the share.
        QVERIFY(fx.lockRename("run_P.db", "run_O.db"));
        // The local rename happens between lock and commit. While the lock is held, passes leave
        // both names alone, so the new name is not taken for a new file.
        QVERIFY(QFile::rename(fx.localFile("run_P.db"), fx.localFile("run_O.db")));
        QVERIFY(fx.commitRename("run_P.db", "run_O.db"));
        // The first completion is the copy made by synchronizeFile(), the second the rename on the
        // share.
        QVERIFY(fx.waitForCompletions(2));
        QVERIFY(!QFileInfo::exists(fx.distantFile("run_P.db")));
        // Renaming on the share moves the content it already had, here the old one. The row that
        // follows to the new name must therefore not pass for the newer local version, or no pass
        // would copy it.
        QVERIFY2(waitUntil([&] {
            fx.cycle();
            return readFile(fx.distantFile("run_O.db")) == "results: 1";
        }),
            qPrintable(fx.row("run_O.db", "status, error_code, size, local_lmd")));
    }

    void excludedNamesAreLeftAlone()
    {
        SyncFixture fx;
        writeFile(fx.localFile("data.db-wal"), "w");
        // A row left from before for a name that is excluded, as if the file had once been
        // synchronised.
        sql(fx.databasePath, QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status) VALUES "
                                            "('data.db-wal', %1, 17)")
                                 .arg(fx.directoryId));
        fx.start();
        // Checked before any cycle is run: the row is dropped as part of starting, not by a pass.
        QCOMPARE(fx.row("data.db-wal"), QString());
        fx.cycle();
        settle(fx);
        QCOMPARE(fx.started.count(), 0);
        QVERIFY(!QFileInfo::exists(fx.distantFile("data.db-wal")));
    }

    void temporaryFileOfACopyUnderWayIsLeftAlone()
    {
        SyncFixture fx;
        fx.start();
        // Old enough that its copy stands for it: no pass copies it again.
        writeFile(fx.localFile("f.csv"), "old");
        age(fx.localFile("f.csv"), 60);
        QVERIFY(fx.notifyChanged("f.csv"));
        QVERIFY(fx.waitForCompletions(1));
        // The baseline for the check below that the pass started nothing more.
        const int startedBefore = fx.started.count();

        // A copy that replaces the local file, held open mid-way: its source
        // is a pipe that the test feeds and closes.
        const QString source = fx.folder.filePath(QStringLiteral("incoming"));
        // Opening a pipe for reading waits for a writer, and reading ends only when the last
        // writer closes it, so the test decides how long the copy stays unfinished.
        QVERIFY(::mkfifo(QFile::encodeName(source).constData(), 0600) == 0);
        const pDSyncTask copy = DSyncTask::create(source, fx.localFile("f.csv"), ceStoCopy);
        QVERIFY(copy);
        // runTask() blocks on the pipe, so it needs a thread of its own. The lambda captures the
        // task pointer by value and does not depend on this scope for it.
        std::thread copying([copy] { copy->runTask(); });
        int writer = -1;
        // A failed QVERIFY returns early, so the clean-up hangs on the scope. The writer is closed
        // before the join, because the copy waits for the end of the pipe and join() would wait
        // for the copy. A std::thread destroyed while still joinable would end the program.
        const auto finishCopy = qScopeGuard([&] {
            if (writer >= 0)
                ::close(writer);
            if (copying.joinable())
                copying.join();
        });
        QVERIFY(waitUntil([&] {
            // With O_NONBLOCK, opening a pipe for writing fails as long as nobody has it open for
            // reading. The open is therefore repeated until the copying thread has reached its
            // source.
            writer = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        }));
        QCOMPARE(::write(writer, "new", 3), ssize_t(3));
        QStringList temporary;
        QVERIFY(waitUntil([&] {
            // The pattern needs a dot after the full name, so it matches the temporary file beside
            // the target but not "f.csv" itself.
            temporary = QDir(fx.local).entryList({QStringLiteral("f.csv.*")}, QDir::Files);
            return !temporary.isEmpty();
        }));
        QVERIFY(DSyncTask::isTemporaryFileInUse(fx.localFile(temporary.constFirst())));

        // The pass runs while the temporary file lies in the local folder, where it would
        // otherwise look like a new file to be copied.
        fx.onSynchronizer([&] { fx.synchronizer->synchronizeDirectory(fx.directoryId); });
        settle(fx);
        // The query has no filter, so a single name in the result shows that the temporary file
        // got no row.
        QCOMPARE(sql(fx.databasePath, QStringLiteral("SELECT file_name FROM file_tracking")), QStringLiteral("f.csv"));
        QCOMPARE(fx.started.count(), startedBefore);
        QVERIFY(!QFileInfo::exists(fx.distantFile(temporary.constFirst())));

        ::close(writer);
        // Marks the descriptor as closed, so that the scope guard does not close the same number
        // again. After the join below, the guard has nothing left to do.
        writer = -1;
        copying.join();
        QVERIFY(!DSyncTask::isTemporaryFileInUse(fx.localFile(temporary.constFirst())));
        QVERIFY(QDir(fx.local).entryList({QStringLiteral("f.csv.*")}, QDir::Files).isEmpty());
    }

    void distantCopyMissingTakesTwoPasses()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("a.csv", "a"));
        QVERIFY(QFile::remove(fx.distantFile("a.csv")));
        fx.cycle();
        // One pass that misses the share copy changes nothing in the row. Only the second one,
        // below, reports it.
        QCOMPARE(fx.row("a.csv"), QStringLiteral("17|0"));
        fx.cycle();
        QCOMPARE(fx.row("a.csv"), QStringLiteral("145|15"));
        settle(fx);
        // The loss is reported but not repaired: the one start is still the first copy.
        QCOMPARE(fx.started.count(), 1);
    }

    void missingFolders()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("up.csv", "u"));

        // No share folder: nothing starts, the rows keep their status.
        QVERIFY(QDir().rename(fx.distant, fx.distant + ".away"));
        writeFile(fx.localFile("new.csv"), "n");
        fx.cycle();
        settle(fx);
        QCOMPARE(fx.started.count(), 1);
        // The new file is not even recorded while the share is away, so a later pass meets it as
        // new.
        QCOMPARE(fx.row("new.csv"), QString());
        QCOMPARE(fx.row("up.csv"), QStringLiteral("17|0"));

        // No local folder: the tracked files are missing.
        QVERIFY(QDir().rename(fx.distant + ".away", fx.distant));
        QVERIFY(QDir().rename(fx.local, fx.local + ".away"));
        fx.cycle();
        // A single cycle is enough here, whereas a missing share copy takes two.
        QCOMPARE(fx.row("up.csv"), QStringLiteral("145|2"));
    }

    void saturatedWorkerSkipsCycles()
    {
        SyncFixture fx;
        for (int i = 0; i < 10; ++i) {
            writeFile(fx.localFile(QStringLiteral("f%1.csv").arg(i)), "0123456789");
            age(fx.localFile(QStringLiteral("f%1.csv").arg(i)), 60);
        }
        fx.start();
        // The ten copies stay in flight through the five cycles however fast
        // the machine copies: the worker is held until the cycles are done.
        SyncTest::WorkerHold hold(&fx.workerThread);
        QVERIFY(hold.isHolding());
        for (int i = 0; i < 10; ++i)
            QVERIFY(fx.notifyChanged(QStringLiteral("f%1.csv").arg(i)));
        // A probe for the skipped cycles: any pass that did look at the folder would find this
        // file and give it a row.
        writeFile(fx.localFile("extra.csv"), "x");
        for (int i = 0; i < 5; ++i)
            fx.cycle();
        // The worker has to be let go before the wait, since no copy can complete while it is
        // held.
        hold.release();
        QVERIFY(fx.waitForCompletions(10));
        settle(fx);
        QCOMPARE(fx.started.count(), 10);
        QCOMPARE(fx.row("extra.csv"), QString());

        // Had the skipped cycles been counted, this one would be the sixth and verify the grown copy.
        append(fx.distantFile("f0.csv"), "grown");
        fx.cycle();
        QVERIFY(fx.waitForCompletions(11));
        settle(fx);
        // mid(10) drops the ten copies made first, so what is left was started by the last cycle:
        // the probe file alone.
        QCOMPARE(startedPaths(fx).mid(10), QStringList{fx.localFile("extra.csv")});
        // The share copy keeps its 15 bytes. A verifying cycle would have compared it with the 10
        // bytes recorded and copied the file again.
        QCOMPARE(readFile(fx.distantFile("f0.csv")), QByteArray("0123456789grown"));
    }

    void directoryWithoutFolderIsLeftAlone()
    {
        SyncFixture fx;
        const QString other = fx.folder.filePath("other");
        QDir().mkpath(other);
        writeFile(other + "/o.csv", "o");
        const int id = fx.database->addDirectory("bad", other, QStringLiteral(""), fx.trashRoot + "/bad");
        QVERIFY(id > 0);
        fx.database->setDirectoryAvailable(id);
        fx.start();
        fx.onSynchronizer([&] { fx.synchronizer->synchronizeDirectory(id); });
        fx.cycle();
        settle(fx);
        // One error comes from the direct call and one from the cycle: the directory is reported
        // each time it is met, and it does not stop the cycle.
        QCOMPARE(fx.errors.count(), 2);
        QVERIFY(fx.errors.constFirst().constFirst().toString().endsWith("directoryId: " + QString::number(id)));
        QCOMPARE(sql(fx.databasePath, QStringLiteral("SELECT COUNT(*) FROM file_tracking WHERE directories_id = %1").arg(id)),
            QStringLiteral("0"));
    }

    void namesWithAPathAreRefused()
    {
        SyncFixture fx;
        // A file outside the synchronised folders. It must still be there at the end, whatever the
        // calls below were given as a name.
        writeFile(fx.folder.filePath("x.csv"), "outside");
        fx.start();
        // The three names go through four entry points: change, deletion, trash and rename lock.
        // The first three are called on the synchroniser's thread, the lock straight from the
        // test's.
        for (const QString &name : {QStringLiteral("../x.csv"), QStringLiteral("sub/x.csv"), QStringLiteral("..")}) {
            QVERIFY(!fx.notifyChanged(name));
            QVERIFY(!fx.onSynchronizer([&] { return fx.synchronizer->notifyLocalFileDeleted(fx.directoryId, name); }));
            QVERIFY(!fx.onSynchronizer([&] { return fx.synchronizer->moveToTrashFile(fx.directoryId, name); }));
            QVERIFY(!fx.synchronizer->lockRename(fx.directoryId, name, "y.csv"));
        }

        // A commit naming another new name than the locked one is checked as well.
        writeFile(fx.distantFile("a.csv"), "a");
        QVERIFY(fx.lockRename("a.csv", "b.csv"));
        // The refused commit leaves the lock in place, which is why the commit with the locked
        // name succeeds right after it.
        QVERIFY(!fx.commitRename("a.csv", "../y.csv"));
        QVERIFY(fx.commitRename("a.csv", "b.csv"));
        QVERIFY(fx.waitForCompletions(1));
        QCOMPARE(fx.completed.constFirst(), (QList<QVariant>{fx.distantFile("a.csv"), true}));
        QVERIFY(!QFileInfo::exists(fx.folder.filePath("y.csv")));
        QCOMPARE(readFile(fx.distantFile("b.csv")), QByteArray("a"));

        settle(fx);
        // The one start is the rename of the share file. None of the refused calls handed over a
        // task.
        QCOMPARE(fx.started.count(), 1);
        QVERIFY(QFileInfo::exists(fx.folder.filePath("x.csv")));
        // "a.csv" was written straight to the share and never had a row, and renaming it does not
        // create one.
        QCOMPARE(sql(fx.databasePath, "SELECT COUNT(*) FROM file_tracking"), QStringLiteral("0"));
    }

    // Renames.

    void lockRefusals()
    {
        SyncFixture fx;
        fx.start();
        DSyncSynchronizer *sync = fx.synchronizer;
        const int id = fx.directoryId;
        QVERIFY(!sync->lockRename(id, "", "b.csv"));
        QVERIFY(!sync->lockRename(id, "a.csv", "a.csv"));
        QVERIFY(sync->lockRename(id, "a.csv", "b.csv"));
        // With a.csv to b.csv locked, neither name can enter another lock: not a.csv as the old
        // name, nor b.csv as the new name, nor b.csv as the old name.
        QVERIFY(!sync->lockRename(id, "a.csv", "c.csv"));
        QVERIFY(!sync->lockRename(id, "c.csv", "b.csv"));
        QVERIFY(!sync->lockRename(id, "b.csv", "d.csv"));
        sync->abortRename(id, "a.csv", "b.csv");
        // Locking the same pair again shows that the abort freed both names.
        QVERIFY(sync->lockRename(id, "a.csv", "b.csv"));
        sync->abortRename(id, "a.csv", "b.csv");

        // No task exists for this name. The syncing status in its row is enough to refuse the
        // lock.
        fx.database->setFileStatus(id, "busy.csv", ceSfsSyncing, ceSecNone);
        QVERIFY(!sync->lockRename(id, "busy.csv", "e.csv"));
        // The lock was given back above, so the commit has nothing to act on and returns false.
        QVERIFY(!fx.onSynchronizer([&] { return sync->commitRename(id, "a.csv", "b.csv"); }));
    }

    void lockIsNeverHeldWhileACopyOfTheOldNameRuns()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("a.csv", "a"));
        const int id = fx.directoryId;
        const QString name = QStringLiteral("a.csv");
        const QString newName = QStringLiteral("b.csv");
        const auto inFlight = [&] { return fx.synchronizer->isFileInFlight(id, name); };

        // The lock first: the synchroniser hands no copy of the old name over.
        QVERIFY(fx.lockRename(name, newName));
        // The notice is accepted even though the name is locked. What the lock prevents is the
        // hand-over, so the number of starts stays at 1.
        QVERIFY(fx.notifyChanged(name));
        settle(fx);
        QCOMPARE(fx.started.count(), 1);
        QVERIFY(!inFlight());
        fx.synchronizer->abortRename(id, name, newName);

        // The copy first: no lock while it is in flight. Both run on the
        // synchroniser's thread, so its completion cannot be counted out
        // in between; the row is put back to "up to date" as a caller reads
        // it just before the hand-over, so that only the record of the task
        // in flight can refuse the lock.
        QVERIFY(fx.onSynchronizer([&] {
            // All steps share one call on the synchroniser's thread. Were they split up, the copy
            // could be counted out between them and the lock rightly granted.
            if (!fx.synchronizer->notifyLocalFileChanged(id, name) || !fx.synchronizer->isFileInFlight(id, name))
                return false;
            fx.database->setFileStatus(id, name, ceSfsUpToDate, ceSecNone);
            return !fx.synchronizer->lockRename(id, name, newName);
        }));
        QVERIFY(fx.waitForCompletions(2));
        QVERIFY(waitUntil([&] { return !inFlight(); }));
        QVERIFY(fx.lockRename(name, newName));
        fx.synchronizer->abortRename(id, name, newName);

        // Both sides at once: the caller's thread locks and releases again
        // and again until the synchroniser has dealt with a change of the
        // file. Whichever wins, no copy is handed over while the lock is
        // held: a lock granted before the change was dealt with is held
        // until it is, and the change must then have been skipped.
        QAtomicInt handOvers;
        // Connected without a context object, the lambda runs directly on the emitting thread. The
        // count therefore rises at the hand-over itself and not when this thread next handles its
        // events, which the loops below never do.
        const QMetaObject::Connection counting = QObject::connect(fx.synchronizer, &DSyncSynchronizer::syncStarted,
            [&handOvers](const QString &) { handOvers.fetchAndAddOrdered(1); });
        // The lambda refers to a local variable that is destroyed before the fixture, so the
        // connection is cut on every way out, a failed check included.
        const auto stopCounting = qScopeGuard([counting] { QObject::disconnect(counting); });
        for (int round = 0; round < 12; ++round) {
            QAtomicInt dealtWith;
            QMetaObject::invokeMethod(
                fx.synchronizer,
                [&fx, &dealtWith, id, name] {
                    fx.synchronizer->notifyLocalFileChanged(id, name);
                    // The release store pairs with loadAcquire() in the loops: a thread that reads
                    // 1 here also sees a hand-over counted before it.
                    dealtWith.storeRelease(1);
                },
                Qt::QueuedConnection);
            QElapsedTimer guard;
            guard.start();
            while (!dealtWith.loadAcquire()) {
                QVERIFY2(guard.elapsed() < StationTest::c_eventuallyMs, "the change was never dealt with");
                // Refused, so a copy is in flight or the row says syncing. The loop tries again
                // until the change is marked as dealt with.
                if (!fx.synchronizer->lockRename(id, name, newName))
                    continue;
                // The count is read before the flag. Say it is 3 and the flag is still 0: the lock
                // is then held until the flag turns 1, and the count must still be 3. Read after
                // the flag, a hand-over in between would already be included and go unnoticed.
                const int handedOverBefore = handOvers.loadAcquire();
                if (!dealtWith.loadAcquire()) {
                    // Not dealt with yet, so not handed over before the lock
                    // either (it would still be in flight and the lock refused).
                    while (!dealtWith.loadAcquire())
                        QVERIFY2(guard.elapsed() < StationTest::c_eventuallyMs, "the change was never dealt with");
                    QVERIFY2(handOvers.loadAcquire() == handedOverBefore, "a copy of a locked name was handed over");
                    QVERIFY(!inFlight());
                }
                // Released in either case, so that the next attempt and the next round can take
                // the lock again.
                fx.synchronizer->abortRename(id, name, newName);
            }
            settle(fx);
            QVERIFY(waitUntil([&] { return !inFlight(); }, StationTest::c_eventuallyMs));
            // A round may or may not start a copy, depending on who came first. The target is
            // therefore the number of starts seen so far, not a fixed one.
            QVERIFY(fx.waitForCompletions(fx.started.count()));
        }
    }

    void fileOfARemovedDirectoryGetsNoRowAndNoTask()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("a.csv", "a"));
        const int startedBefore = fx.started.count();
        writeFile(fx.localFile("b.csv"), "b");
        // The folders are still cached, as when a request queued before the
        // removal (or a wipe) arrives.
        QVERIFY(fx.database->removeDirectory(fx.directoryId));

        QVERIFY(!fx.notifyChanged("b.csv"));
        QVERIFY(!fx.onSynchronizer([&] { return fx.synchronizer->moveToTrashFile(fx.directoryId, "a.csv"); }));
        settle(fx);
        QCOMPARE(fx.started.count(), startedBefore);
        QVERIFY(!QFileInfo::exists(fx.distantFile("b.csv")));
        // The trash request was refused before anything was moved.
        QVERIFY(QFileInfo::exists(fx.localFile("a.csv")));
        QCOMPARE(sql(fx.databasePath, QStringLiteral("SELECT count(*) FROM file_tracking WHERE file_name = 'b.csv'")),
            QStringLiteral("0"));
    }

    void lockBeforeTheDatabaseIsSet()
    {
        DSyncSynchronizer sync(QStringLiteral("/nowhere"), 600000, {});
        QSignalSpy errors(&sync, &DSyncSynchronizer::errorOccurred);
        // The object lives on the test's own thread, so the error is recorded by the time the call
        // returns and needs no waiting.
        QVERIFY(!sync.lockRename(1, "a.csv", "b.csv"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.constFirst().constFirst().toString(),
            QStringLiteral("ERROR: Database not initialized in synchronizer"));
    }

    void commitWithoutDistantCopyRenamesTheRow()
    {
        SyncFixture fx;
        // A row without a share time, and no file on either side: there is nothing on the share to
        // rename.
        fx.database->recordFileSync(fx.directoryId, "a.csv", 1, QDateTime::currentDateTime(), QDateTime());
        fx.start();
        QVERIFY(fx.lockRename("a.csv", "b.csv"));
        // The row has its new name as soon as the commit returns. No task is handed over, so there
        // is no completion to wait for.
        QVERIFY(fx.commitRename("a.csv", "b.csv"));
        QCOMPARE(fx.row("a.csv"), QString());
        QCOMPARE(fx.row("b.csv"), QStringLiteral("17|0"));
        settle(fx);
        QCOMPARE(fx.started.count(), 0);

        // A row of the new name is never overwritten; the lock goes all the same.
        fx.database->recordFileSync(fx.directoryId, "c.csv", 1, QDateTime::currentDateTime(), QDateTime());
        QVERIFY(fx.lockRename("b.csv", "c.csv"));
        QVERIFY(!fx.commitRename("b.csv", "c.csv"));
        QCOMPARE(fx.row("b.csv"), QStringLiteral("17|0"));
        // Locking the pair again succeeds only because the failed commit gave the lock back.
        QVERIFY(fx.lockRename("b.csv", "c.csv"));
    }

    void commitRenamesTheDistantCopy()
    {
        SyncFixture fx;
        fx.start();
        // Old enough that its copy stands for it: the rename is all the share needs.
        writeFile(fx.localFile("a.db"), "results");
        age(fx.localFile("a.db"), 60);
        QVERIFY(fx.notifyChanged("a.db"));
        QVERIFY(fx.waitForCompletions(1));
        QVERIFY(fx.lockRename("a.db", "b.db"));
        QVERIFY(QFile::rename(fx.localFile("a.db"), fx.localFile("b.db")));
        // A pass while the lock is held leaves both names alone.
        fx.cycle();
        QCOMPARE(fx.row("b.db"), QString());
        QVERIFY(fx.commitRename("a.db", "b.db"));
        // With a copy on the share, the commit only queues the rename. The row keeps its old name
        // until that task has completed, so a failure leaves it matching the share.
        QCOMPARE(fx.row("a.db"), QStringLiteral("17|0"));
        QVERIFY(fx.waitForCompletions(2));
        QCOMPARE(fx.started.at(1).constFirst().toString(), fx.distantFile("a.db"));
        QCOMPARE(fx.completed.at(1), (QList<QVariant>{fx.distantFile("a.db"), true}));
        QVERIFY(!QFileInfo::exists(fx.distantFile("a.db")));
        QCOMPARE(readFile(fx.distantFile("b.db")), QByteArray("results"));
        QCOMPARE(fx.row("a.db"), QString());
        QCOMPARE(fx.row("b.db"), QStringLiteral("17|0"));
        // The completion released the lock, otherwise the same pair would be refused.
        QVERIFY(fx.lockRename("a.db", "b.db"));
    }

    void abortWhileTheRenameIsQueued()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("a.db", "results"));
        QVERIFY(fx.lockRename("a.db", "b.db"));
        QVERIFY(fx.commitRename("a.db", "b.db"));
        // The commit has already returned, but the task checks in too late to go ahead: it ends as
        // failed, and the row stays under the old name with its status unchanged.
        fx.synchronizer->abortRename(fx.directoryId, "a.db", "b.db");
        QVERIFY(fx.waitForCompletions(2));
        QCOMPARE(fx.completed.at(1), (QList<QVariant>{fx.distantFile("a.db"), false}));
        QCOMPARE(fx.row("a.db"), QStringLiteral("17|0"));
        QCOMPARE(fx.row("b.db"), QString());
    }

    // Completion.

    void deletionDuringACopyRemovesTheFreshCopy()
    {
        SyncFixture fx;
        writeFile(fx.localFile("a.csv"), "a");
        fx.start();
        QVERIFY(fx.notifyChanged("a.csv"));
        // The local file is still on disk, and only the notice says that it is gone. Whether the
        // notice comes before or after the copy has ended, no copy may remain on the share.
        QVERIFY(fx.onSynchronizer([&] { return fx.synchronizer->notifyLocalFileDeleted(fx.directoryId, "a.csv"); }));
        QVERIFY(fx.waitForCompletions(1));
        settle(fx);
        QVERIFY(!QFileInfo::exists(fx.distantFile("a.csv")));
    }

    void aCopyTheShareKeptWhileAwayGoesOnceItIsBack()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("run_P.sqlite", "pending run"));
        // The share goes away (its mount point empty) while the station deletes its file.
        const QString away = fx.distant + QStringLiteral(".away");
        QVERIFY(QDir().rename(fx.distant, away));
        QVERIFY(QFile::remove(fx.localFile("run_P.sqlite")));
        // 40 is the status that confirmFileDeletion() gives as well. It is written directly here,
        // so that the row already stands for a deleted file when the notice arrives.
        sql(fx.databasePath, QStringLiteral("UPDATE file_tracking SET status = 40 WHERE file_name = 'run_P.sqlite'"));
        QVERIFY(fx.onSynchronizer(
            [&] { return fx.synchronizer->notifyLocalFileDeleted(fx.directoryId, QStringLiteral("run_P.sqlite")); }));
        settle(fx);
        // Back: the next pass takes the stale copy away, and the file stays deleted.
        QVERIFY(QDir().rename(away, fx.distant));
        // The copy is still there right after the return, so it is the cycle below that removes
        // it.
        QVERIFY(QFileInfo::exists(fx.distantFile("run_P.sqlite")));
        fx.cycle();
        settle(fx);
        QVERIFY(!QFileInfo::exists(fx.distantFile("run_P.sqlite")));
        // The stale share copy must be removed, not taken as a source to bring the local file
        // back.
        QVERIFY(!QFileInfo::exists(fx.localFile("run_P.sqlite")));
        QCOMPARE(fx.row("run_P.sqlite", "status"), QStringLiteral("40"));
    }

    void foreignCompletionIsIgnored()
    {
        SyncFixture fx;
        writeFile(fx.distantFile("f.csv"), "f");
        fx.start();
        // A copy from the share, handed to the worker by someone else.
        const pDSyncTask foreign = DSyncTask::create(fx.distantFile("f.csv"), fx.localFile("f.csv"), ceStoCopy);
        // Its source lies in a registered local folder: only the record of handed tasks tells it apart.
        writeFile(fx.localFile("g.csv"), "g");
        const pDSyncTask foreignLocal = DSyncTask::create(fx.localFile("g.csv"), fx.distantFile("g.csv"), ceStoCopy);
        for (const pDSyncTask &task : {foreign, foreignLocal}) {
            // Both outcomes are reported for both tasks, from the worker's thread as a real run
            // would be. The call has to block, because the lambda refers to the loop variables,
            // which change with the next turn.
            for (bool success : {true, false})
                QMetaObject::invokeMethod(fx.worker, [&] { emit fx.worker->taskDone(task, success); },
                    Qt::BlockingQueuedConnection);
        }
        settle(fx);
        QCOMPARE(fx.completed.count(), 0);
        QCOMPARE(fx.row("f.csv"), QString());
        QCOMPARE(fx.row("g.csv"), QString());
    }

    void removedDirectoryStillCountsItsTaskOut()
    {
        SyncFixture fx;
        writeFile(fx.localFile("a.csv"), "a");
        // Without the share folder the copy fails and is tried again later, which leaves time to
        // remove the directory between two attempts.
        QVERIFY(QDir(fx.distant).removeRecursively());
        const QString local2 = fx.folder.filePath("local2");
        fx.addDirectory("res2", local2, fx.folder.filePath("distant2"));
        fx.start();
        QVERIFY(fx.notifyChanged("a.csv"));
        QVERIFY(fx.errors.wait(3000));
        QVERIFY(fx.errors.constFirst().constFirst().toString().startsWith("ERROR: Task can't run"));
        // The error may come before the run's end is handled: once the worker
        // has reported it and the synchroniser has taken it, the retry waits.
        QMetaObject::invokeMethod(fx.worker, [] {}, Qt::BlockingQueuedConnection);
        fx.onSynchronizer([] {});

        QVERIFY(fx.database->removeDirectory(fx.directoryId));
        // Drops the cached paths too, so that the waiting retry finds no directory at all.
        fx.onSynchronizer([&] { fx.synchronizer->invalidateDirPathCache(fx.directoryId); });
        QVERIFY(fx.waitForCompletions(1, 5000));
        QCOMPARE(fx.completed.constFirst(), (QList<QVariant>{fx.localFile("a.csv"), false}));
        QVERIFY(!fx.onSynchronizer([&] { return fx.synchronizer->isFileInFlight(fx.directoryId, "a.csv"); }));
        // The first error is the failed run. The second comes after the removal, when the task
        // ends without its directory.
        QCOMPARE(fx.errors.count(), 2);

        writeFile(local2 + "/b.csv", "b");
        // The other directory has to be served as before, with nothing left over from the removed
        // one.
        fx.cycle();
        QVERIFY(fx.waitForCompletions(2));
        QCOMPARE(fx.completed.at(1), (QList<QVariant>{QString(local2 + "/b.csv"), true}));
        QVERIFY(QFileInfo::exists(fx.folder.filePath("distant2/b.csv")));
    }

    // Errors and trash.

    void cyclesResolveWhatTheyMay()
    {
        SyncFixture fx;
        writeFile(fx.localFile("missing-distant.csv"), "m");
        writeFile(fx.localFile("short.csv"), "0123456789");
        writeFile(fx.distantFile("short.csv"), "01234");
        // The rows put one error each into a different situation: two have no file on either side,
        // one lacks its local file, one its share copy, and "short.csv" has a share copy of 5
        // bytes for the 10 recorded.
        sql(fx.databasePath,
            QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, size, local_lmd, status, error_code) "
                           "VALUES ('gone.csv', %1, 1, NULL, 146, 6), ('short-gone.csv', %1, 1, NULL, 146, 7), "
                           "('missing-local.csv', %1, 1, NULL, 145, 2), "
                           "('missing-distant.csv', %1, 1, NULL, 145, 15), ('short.csv', %1, 10, '%2', 145, 7)")
                .arg(fx.directoryId)
                .arg(iso(fx.localFile("short.csv"))));
        fx.start();
        fx.cycle();
        QCOMPARE(fx.row("gone.csv"), QString());
        // A copy that failed on its size is retried as any copy: without a local file, the row goes.
        QCOMPARE(fx.row("short-gone.csv"), QString());
        // These two errors stay through both cycles although "missing-distant.csv" could be copied
        // from its local file. They are settled by a request, as in userActionsOnErrors().
        QCOMPARE(fx.row("missing-local.csv"), QStringLiteral("145|2"));
        QCOMPARE(fx.row("missing-distant.csv"), QStringLiteral("145|15"));
        // A short share copy is replaced by the local one.
        QVERIFY(fx.waitForCompletions(1));
        QCOMPARE(readFile(fx.distantFile("short.csv")), QByteArray("0123456789"));
        QCOMPARE(fx.row("short.csv"), QStringLiteral("17|0"));
        fx.cycle();
        QCOMPARE(fx.row("missing-local.csv"), QStringLiteral("145|2"));
        QCOMPARE(fx.row("missing-distant.csv"), QStringLiteral("145|15"));
    }

    void userActionsOnErrors()
    {
        SyncFixture fx;
        writeFile(fx.localFile("restore.csv"), "r");
        writeFile(fx.localFile("drop.csv"), "d");
        sql(fx.databasePath,
            QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status, error_code) VALUES "
                           "('lost.csv', %1, 145, 2), ('restore.csv', %1, 145, 15), ('drop.csv', %1, 145, 15)")
                .arg(fx.directoryId));
        fx.start();
        const int id = fx.directoryId;
        // Accepting the loss of the local file turns the row into a dated record of a deletion. No
        // task is needed, so no completion follows.
        fx.onSynchronizer([&] { fx.synchronizer->confirmFileDeletion(id, "lost.csv"); });
        QCOMPARE(fx.row("lost.csv", "status, error_code, trashed_date IS NOT NULL"), QStringLiteral("40|0|1"));
        // The same error, 145 with 15, can be settled in two ways: a change notice copies the
        // local file to the share again, and the trash request below gives the file up.
        QVERIFY(fx.notifyChanged("restore.csv"));
        QVERIFY(fx.onSynchronizer([&] { return fx.synchronizer->moveToTrashFile(id, "drop.csv"); }));
        // One completion is for the copy and one for the move to the trash.
        QVERIFY(fx.waitForCompletions(2));
        QCOMPARE(readFile(fx.distantFile("restore.csv")), QByteArray("r"));
        QCOMPARE(fx.row("restore.csv"), QStringLiteral("17|0"));
        QCOMPARE(readFile(fx.trashFile("drop.csv")), QByteArray("d"));
        QVERIFY(!QFileInfo::exists(fx.localFile("drop.csv")));
        QCOMPARE(fx.row("drop.csv"), QStringLiteral("33|0"));
    }

    void expiredTrashIsPurged()
    {
        SyncFixture fx;
        writeFile(fx.trashFile("old.csv"), "o");
        writeFile(fx.trashFile("young.csv"), "y");
        // A folder that is not empty cannot be removed as a file, which makes the purge of this
        // entry fail each time.
        QDir().mkpath(fx.trashFile("stuck.csv"));
        writeFile(fx.trashFile("stuck.csv") + "/inside", "s");
        sql(fx.databasePath,
            QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status, trashed_date) VALUES "
                           "('old.csv', %1, 33, '%2'), ('young.csv', %1, 33, '%3'), ('stuck.csv', %1, 33, '%2')")
                .arg(fx.directoryId)
                .arg(utcSecondsAgo(31 * 86400), utcSecondsAgo(29 * 86400)));
        fx.start();
        fx.cycle();
        settle(fx);
        QVERIFY(!QFileInfo::exists(fx.trashFile("old.csv")));
        QCOMPARE(fx.row("old.csv"), QString());
        QVERIFY(QFileInfo::exists(fx.trashFile("young.csv")));
        QCOMPARE(fx.row("young.csv"), QStringLiteral("33|0"));
        QCOMPARE(fx.row("stuck.csv"), QStringLiteral("161|11"));
        QCOMPARE(fx.errors.count(), 1);
        QCOMPARE(fx.errors.constFirst().constFirst().toString(),
            QStringLiteral("ERROR: Failed to permanently delete file from trash: 'stuck.csv'"));

        // Every later cycle clears the error and tries again.
        fx.cycle();
        settle(fx);
        QCOMPARE(fx.errors.count(), 2);
        // The trash date survives the failure. Without it the entry would no longer count as
        // expired, and the next cycle would not try again.
        QCOMPARE(fx.row("stuck.csv", "status, error_code, trashed_date IS NOT NULL"), QStringLiteral("161|11|1"));
        QVERIFY(QDir(fx.trashFile("stuck.csv")).removeRecursively());
        fx.cycle();
        // With the obstacle gone, the next cycle drops the row without any other request.
        QCOMPARE(fx.row("stuck.csv"), QString());
    }

    void tombstonedFileComesBack()
    {
        SyncFixture fx;
        writeFile(fx.trashFile("back.csv"), "old");
        writeFile(fx.distantFile("back.csv"), "old");
        writeFile(fx.localFile("back.csv"), "new content");
        // The row records 3 bytes, the length of "old", and marks the file as deleted, while a
        // local file of 11 bytes has appeared under the same name.
        sql(fx.databasePath,
            QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, size, status, trashed_date) VALUES "
                           "('back.csv', %1, 3, 40, '%2')")
                .arg(fx.directoryId)
                .arg(utcSecondsAgo(60)));
        fx.start();
        fx.cycle();
        QVERIFY(fx.waitForCompletions(1));
        // Bringing the name back clears both leftovers: the old trash file is removed and the
        // share copy replaced. The row loses its trash date, so the purge cannot pick it up later.
        QVERIFY(!QFileInfo::exists(fx.trashFile("back.csv")));
        QCOMPARE(readFile(fx.distantFile("back.csv")), QByteArray("new content"));
        QCOMPARE(fx.row("back.csv", "status, error_code, trashed_date IS NULL"), QStringLiteral("17|0|1"));
    }

    // Verification.

    void verificationBudget()
    {
        // The budget is a fifth of the argument: 1000 / 5 = 200, 30000 / 5 = 6000 and 500 / 5 =
        // 100.
        QCOMPARE(DSyncSynchronizer::verifyBudgetMs(1000), 200);
        QCOMPARE(DSyncSynchronizer::verifyBudgetMs(30000), 6000);
        QCOMPARE(DSyncSynchronizer::verifyBudgetMs(500), 100);
    }

    void everySixthCycleVerifiesUpToDateFiles()
    {
        SyncFixture fx(1000);
        const QStringList names = {"grown.csv", "short.csv", "gone.csv"};
        for (const QString &name : names) {
            writeFile(fx.localFile(name), "0123456789");
            age(fx.localFile(name), 60);
        }
        fx.start();
        for (const QString &name : names)
            QVERIFY(fx.notifyChanged(name));
        QVERIFY(fx.waitForCompletions(3));

        // The share copies now have 20 and 5 bytes against the 10 recorded, while the local files
        // are unchanged. Only a look at the share's sizes can tell.
        append(fx.distantFile("grown.csv"), "0123456789");
        writeFile(fx.distantFile("short.csv"), "01234");
        // The first five cycles must leave the wrong sizes as they are, on the share and in the
        // rows.
        for (int cycle = 1; cycle <= 5; ++cycle) {
            fx.cycle();
            QCOMPARE(readFile(fx.distantFile("grown.csv")).size(), 20);
            QCOMPARE(readFile(fx.distantFile("short.csv")).size(), 5);
            QCOMPARE(fx.row("grown.csv", "status, size"), QStringLiteral("17|10"));
            QCOMPARE(fx.row("short.csv"), QStringLiteral("17|0"));
        }
        // Removed only now, because ordinary cycles notice a missing share copy by themselves on
        // the second pass and would have reported it before the verifying one.
        QVERIFY(QFile::remove(fx.distantFile("gone.csv")));
        fx.cycle();
        // The sixth cycle verifies what its time budget allows; on a loaded
        // machine the rest of the queue waits for the next verifying cycle.
        for (int round = 0; round < 20 && fx.row("gone.csv") != QStringLiteral("145|15"); ++round) {
            // Cycles are run in sixes, so that each round contains one that verifies. The outer
            // loop stops after 20 rounds and leaves the verdict to the comparison below.
            for (int cycle = 0; cycle < 6; ++cycle)
                fx.cycle();
        }
        QCOMPARE(fx.row("gone.csv"), QStringLiteral("145|15"));
        // Three first copies and two repairs make five. The missing copy is reported and not made
        // again, so it adds none.
        QVERIFY(fx.waitForCompletions(5));
        QCOMPARE(readFile(fx.distantFile("grown.csv")), QByteArray("0123456789"));
        QCOMPARE(readFile(fx.distantFile("short.csv")), QByteArray("0123456789"));
        QCOMPARE(fx.row("grown.csv", "status, size"), QStringLiteral("17|10"));
        QCOMPARE(fx.row("short.csv", "status, size"), QStringLiteral("17|10"));
    }
};

// Provides a main() with a QCoreApplication, which is enough for signals and timers and needs no
// display. The moc output is included below because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestDSyncSynchronizer)
#include "tst_d_sync_synchronizer.moc"
