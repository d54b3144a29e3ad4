/*
 * Runs copy, move, move-back and rename tasks on real files and checks what they leave on disk,
 * what they return and which errors they record. init() gives each test, and each data row, its
 * own temporary tree with the folders local, distant and trash. Most tests build a task with
 * DSyncTask::create(), call runTask() on the test's own thread and compare folder listings, which
 * also shows up leftover temporary files. Two tests need a second thread: the one that withdraws a
 * copy in progress, and the last one, which feeds a DSyncWorker through its event loop.
 */
#include <sync/d_sync_database.h>
#include <sync/d_sync_task.h>
#include <sync/d_sync_worker.h>
#include "sync_test_fixture.h"
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>

using SyncTest::readFile;
using SyncTest::writeFile;

class TestDSyncTask : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    // Hidden entries are included so that no stray file escapes the comparison, and sorting by
    // name lets callers compare with a fixed list. A folder that doesn't exist also gives an empty
    // list.
    QStringList entries(const QString &folder) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // taskDone carries this type from the worker's thread to the test's, and a queued
        // connection can only deliver registered types.
        qRegisterMetaType<pDSyncTask>("pDSyncTask");
    }

    void init()
    {
        // Replacing the old QTemporaryDir deletes the previous test's tree. m_root must follow it
        // before path() is used again.
        m_folder.reset(new QTemporaryDir);
        m_root = m_folder->path();
        QDir().mkpath(path("local"));
        QDir().mkpath(path("distant"));
        QDir().mkpath(path("trash"));
    }

    void createNeedsASource()
    {
        QVERIFY(DSyncTask::create(path("local/none.csv"), path("distant/none.csv"), ceStoCopy).isNull());
        writeFile(path("local/a.csv"), "a");
        const pDSyncTask task = DSyncTask::create(path("local/a.csv"), path("distant/a.csv"), ceStoCopy);
        QVERIFY(task);
        QCOMPARE(task->errorCode(), int(ceSecNone));
        QCOMPARE(DSyncTask::operationName(ceStoMoveBack), QStringLiteral("ceStoMoveBack"));
        // 4 is not a named operation, so the name comes back empty. silentFailures() runs a task
        // with the same number.
        QCOMPARE(DSyncTask::operationName(4), QString());
    }

    void copyWritesTheDestination_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new destination") << false;
        QTest::newRow("existing destination") << true;
    }

    void copyWritesTheDestination()
    {
        QFETCH(bool, existing);
        // Several read blocks and a short last one, and a mode of its own.
        QByteArray content;
        // Stops at the first size of at least 196625 bytes. Numbers 0 to 34622 with their
        // separators give 196628, which is three times 64 KiB plus 20 bytes. As the numbers keep
        // changing, a lost, repeated or swapped block would break the comparison.
        for (int i = 0; content.size() < 3 * 64 * 1024 + 17; ++i)
            content += QByteArray::number(i) + ';';
        writeFile(path("local/a.csv"), content);
        // Qt reports the owner's and the current user's rights as separate flags, so both pairs
        // are needed for the later comparison to match. On disk this is mode 0640, which a newly
        // created file would not normally get.
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                        | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path("local/a.csv"), mode));
        if (existing)
            writeFile(path("distant/a.csv"), "old");
        const pDSyncTask task = DSyncTask::create(path("local/a.csv"), path("distant/a.csv"), ceStoCopy);
        QVERIFY(task->runTask());
        QCOMPARE(readFile(path("distant/a.csv")), content);
        QCOMPARE(QFile::permissions(path("distant/a.csv")), mode);
        // A single entry means that the temporary file is gone as well.
        QCOMPARE(entries("distant"), QStringList{"a.csv"});
        QVERIFY(task->errors().isEmpty());
    }

    void failedCopyKeepsTheOldDestination_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("code");
        QTest::newRow("source is a folder") << "folder" << int(ceSecLocalFileNotReadable);
        QTest::newRow("destination is a folder in use") << "busy" << int(ceSecRenameFailed);
        QTest::newRow("destination folder missing") << "missing" << int(ceSecDistantDirMissing);
    }

    // Each row makes the copy fail at a different stage: opening the source, replacing the
    // destination, or checking the destination folder before anything is written. Each failure
    // must be recorded and signalled exactly once.
    void failedCopyKeepsTheOldDestination()
    {
        QFETCH(QString, case_);
        QFETCH(int, code);
        QString source = path("local/a.csv");
        QString destination = path("distant/a.csv");
        QString message;
        if (case_ == "folder") {
            // A folder at the source path exists, so create() accepts it and the failure only
            // comes when runTask() opens it.
            QDir().mkpath(source);
            writeFile(destination, "old");
            message = "File can't be opened: '" + source + "'. Error: ";
        } else if (case_ == "busy") {
            writeFile(source, "new");
            QDir().mkpath(destination);
            // The file inside keeps the folder from being removed as an empty one, and shows
            // afterwards that its content was left alone.
            writeFile(destination + "/inside.txt", "kept");
            // The expected start ends at the dot because the temporary name continues with a
            // suffix that changes from run to run. The regular expression further down checks the
            // rest.
            message = "Failed to rename temporary file to destination: '" + destination + ".";
        } else {
            writeFile(source, "new");
            destination = path("nowhere/a.csv");
            message = "ERROR: Task can't run, destination path not available: '" + destination + "'.";
        }
        const pDSyncTask task = DSyncTask::create(source, destination, ceStoCopy);
        QSignalSpy errors(task.data(), &DSyncTask::errorOccurred);
        QVERIFY(!task->runTask());
        QCOMPARE(task->errorCode(), code);
        QCOMPARE(task->errors().size(), 1);
        QVERIFY2(task->lastError().startsWith(message), qPrintable(task->lastError()));
        QCOMPARE(errors.count(), 1);
        if (case_ == "folder")
            QCOMPARE(readFile(destination), QByteArray("old"));
        if (case_ == "busy") {
            QCOMPARE(readFile(destination + "/inside.txt"), QByteArray("kept"));
            // The temporary file sits next to the destination and adds a dot and four lowercase
            // hex digits, for example a.csv.3f0c for a.csv. The paths are escaped because their
            // dots would otherwise match any character.
            const QRegularExpression temporaryName("^Failed to rename temporary file to destination: '"
                + QRegularExpression::escape(destination) + "\\.[0-9a-f]{4}' to '"
                + QRegularExpression::escape(destination) + "'\\.$");
            QVERIFY2(temporaryName.match(task->lastError()).hasMatch(), qPrintable(task->lastError()));
        }
        // In the "missing" row the destination lies outside distant, which therefore stays empty.
        if (case_ != "missing")
            QCOMPARE(entries("distant"), QStringList{"a.csv"});
    }

    void withdrawnTaskTouchesNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new destination") << false;
        QTest::newRow("existing destination") << true;
    }

    void withdrawnTaskTouchesNothing()
    {
        QFETCH(bool, existing);
        writeFile(path("distant/a.csv"), "share");
        if (existing)
            writeFile(path("local/a.csv"), "station");
        const pDSyncTask task = DSyncTask::create(path("distant/a.csv"), path("local/a.csv"), ceStoCopy);
        QVERIFY(!task->isWithdrawn());
        // Withdrawing before the run makes runTask() return false without creating a destination
        // or a temporary file, and without changing a destination that is already there.
        task->withdraw();
        QVERIFY(task->isWithdrawn());
        QVERIFY(!task->runTask());
        QCOMPARE(entries("local"), existing ? QStringList{"a.csv"} : QStringList());
        if (existing)
            QCOMPARE(readFile(path("local/a.csv")), QByteArray("station"));
    }

    void copyWithdrawnMidwayKeepsTheDestination()
    {
        // A pipe holds the copy open until the test has withdrawn it.
        QVERIFY(::mkfifo(QFile::encodeName(path("distant/a.csv")).constData(), 0600) == 0);
        writeFile(path("local/a.csv"), "station");
        const pDSyncTask task = DSyncTask::create(path("distant/a.csv"), path("local/a.csv"), ceStoCopy);
        QVERIFY(task);
        // Starts as true so that the final check can only pass if runTask() itself returned false.
        std::atomic<bool> result{true};
        std::unique_ptr<QThread> runner(QThread::create([&] { result = task->runTask(); }));
        runner->start();
        // Opening blocks until the copy has opened its end.
        const int pipe = ::open(QFile::encodeName(path("distant/a.csv")).constData(), O_WRONLY);
        QVERIFY(pipe >= 0);
        // The pipe can open before the temporary file exists, so the test waits for two entries:
        // the old a.csv and the temporary file. Its name is unknown in advance and is found by
        // taking a.csv out of the list.
        QVERIFY(StationTest::waitUntil([&] { return entries("local").size() == 2; }));
        QStringList temporary = entries("local");
        temporary.removeOne(QStringLiteral("a.csv"));
        const QString temporaryPath = path("local/") + temporary.constFirst();
        // While the copy runs, its temporary file is known as in use under its full path. The last
        // check of this test expects that mark to be gone once the copy has ended.
        QVERIFY(DSyncTask::isTemporaryFileInUse(temporaryPath));
        // Must come before the pipe is closed. Closing gives the copy its end of file, and a copy
        // not yet withdrawn could then go on to replace the destination.
        task->withdraw();
        ::close(pipe);
        QVERIFY(runner->wait(StationTest::c_eventuallyMs));

        QVERIFY(!result);
        QVERIFY(task->lastError().startsWith(QStringLiteral("Copy withdrawn before it replaced: ")));
        QCOMPARE(entries("local"), QStringList{"a.csv"});
        QCOMPARE(readFile(path("local/a.csv")), QByteArray("station"));
        QVERIFY(!DSyncTask::isTemporaryFileInUse(temporaryPath));
    }

    // The associated folder is named after the file without its last suffix only: rep.v1.csv goes
    // with rep.v1, not with rep.
    void copyCarriesTheAssociatedFolder()
    {
        writeFile(path("local/rep.v1.csv"), "r");
        QDir().mkpath(path("local/rep.v1/sub/deep"));
        writeFile(path("local/rep.v1/a.txt"), "a");
        writeFile(path("local/rep.v1/.hidden"), "h");
        writeFile(path("local/rep.v1/sub/b.txt"), "b");
        writeFile(path("local/rep.v1/sub/deep/c.txt"), "c");
        QVERIFY(DSyncTask::create(path("local/rep.v1.csv"), path("distant/rep.v1.csv"), ceStoCopy)->runTask());
        // The listing would show hidden entries, so .hidden was not carried over. Folders are
        // followed one level down: sub arrives with b.txt, but sub/deep does not.
        QCOMPARE(entries("distant/rep.v1"), (QStringList{"a.txt", "sub"}));
        QCOMPARE(entries("distant/rep.v1/sub"), QStringList{"b.txt"});
        QCOMPARE(readFile(path("distant/rep.v1/sub/b.txt")), QByteArray("b"));

        writeFile(path("local/empty.csv"), "e");
        // An empty associated folder is still created at the destination.
        QDir().mkpath(path("local/empty"));
        QVERIFY(DSyncTask::create(path("local/empty.csv"), path("distant/empty.csv"), ceStoCopy)->runTask());
        QVERIFY(QFileInfo(path("distant/empty")).isDir());
    }

    void failureInsideTheAssociatedFolder()
    {
        writeFile(path("local/rep.csv"), "r");
        QDir().mkpath(path("local/rep"));
        writeFile(path("local/rep/a.txt"), "a");
        writeFile(path("local/rep/b.txt"), "b");
        // A folder with content takes the place where a.txt should go, so that one file can't be
        // written. b.txt must arrive all the same, while the task as a whole reports failure.
        QDir().mkpath(path("distant/rep/a.txt"));
        writeFile(path("distant/rep/a.txt/in-use"), "x");
        const pDSyncTask task = DSyncTask::create(path("local/rep.csv"), path("distant/rep.csv"), ceStoCopy);
        QVERIFY(!task->runTask());
        QCOMPARE(task->errorCode(), int(ceSecAssocDirCopyFailed));
        QCOMPARE(readFile(path("distant/rep/b.txt")), QByteArray("b"));
        QCOMPARE(entries("distant/rep"), (QStringList{"a.txt", "b.txt"}));
    }

    void moveAndMoveBack()
    {
        writeFile(path("local/m.csv"), "trashed content");
        QDir().mkpath(path("local/m"));
        writeFile(path("local/m/photo.png"), "p");
        QVERIFY(DSyncTask::create(path("local/m.csv"), path("trash/m.csv"), ceStoMove)->runTask());
        QCOMPARE(entries("local"), QStringList());
        QCOMPARE(entries("trash"), (QStringList{"m", "m.csv"}));

        // A restore: the trash copy replaces the local file, then leaves the trash.
        writeFile(path("local/m.csv"), "local content");
        // For ceStoMoveBack the arguments keep their places, local path first and trash path
        // second, but the content travels from the second to the first.
        QVERIFY(DSyncTask::create(path("local/m.csv"), path("trash/m.csv"), ceStoMoveBack)->runTask());
        QCOMPARE(readFile(path("local/m.csv")), QByteArray("trashed content"));
        QVERIFY(!QFileInfo::exists(path("trash/m.csv")));

        // A restore of a file missing locally: the trash copy is all there is.
        writeFile(path("trash/g.csv"), "gone locally");
        // Here create() accepts a missing first path because the trash copy exists. With neither
        // file present, as for h.csv below, it returns null.
        const pDSyncTask restore = DSyncTask::create(path("local/g.csv"), path("trash/g.csv"), ceStoMoveBack);
        QVERIFY(restore);
        QVERIFY(restore->runTask());
        QCOMPARE(readFile(path("local/g.csv")), QByteArray("gone locally"));
        QVERIFY(!QFileInfo::exists(path("trash/g.csv")));
        QVERIFY(!DSyncTask::create(path("local/h.csv"), path("trash/h.csv"), ceStoMoveBack));
        // Clears the restored file away so that the last listing of local holds only m.csv and
        // n.csv.
        QVERIFY(QFile::remove(path("local/g.csv")));

        // A restore that cannot write the local copy keeps the trash copy.
        writeFile(path("trash/n.csv"), "only copy");
        QDir().mkpath(path("local/n.csv/in-use"));
        const pDSyncTask blocked = DSyncTask::create(path("local/n.csv"), path("trash/n.csv"), ceStoMoveBack);
        QVERIFY(!blocked->runTask());
        QCOMPARE(blocked->errorCode(), int(ceSecRenameFailed));
        QCOMPARE(readFile(path("trash/n.csv")), QByteArray("only copy"));
        // m is still in the trash: moving m.csv back earlier did not bring its associated folder
        // along.
        QCOMPARE(entries("trash"), (QStringList{"m", "n.csv"}));
        QCOMPARE(entries("local"), (QStringList{"m.csv", "n.csv"}));
        QVERIFY(QFileInfo(path("local/n.csv/in-use")).isDir());
    }

    void renameOnTheShare()
    {
        writeFile(path("distant/old.db"), "o");
        QVERIFY(DSyncTask::create(path("distant/old.db"), path("distant/new.db"), ceStoRename)->runTask());
        QCOMPARE(entries("distant"), QStringList{"new.db"});

        writeFile(path("distant/old.db"), "o");
        // The entry inside makes busy.db a folder that can't simply be removed to make room for
        // the renamed file.
        QDir().mkpath(path("distant/busy.db/x"));
        const pDSyncTask blocked = DSyncTask::create(path("distant/old.db"), path("distant/busy.db"), ceStoRename);
        QVERIFY(!blocked->runTask());
        QCOMPARE(blocked->errorCode(), int(ceSecDistantRenameFailed));
        QCOMPARE(blocked->lastError(),
            "ERROR: Cannot remove existing destination before rename: '" + path("distant/busy.db") + "'.");

        const pDSyncTask nowhere = DSyncTask::create(path("distant/old.db"), path("moved/new.db"), ceStoRename);
        QVERIFY(!nowhere->runTask());
        QCOMPARE(nowhere->errorCode(), int(ceSecDistantDirMissing));
        QCOMPARE(nowhere->lastError(),
            "ERROR: Task can't run, destination path not available: '" + path("moved/new.db") + "'.");
        // Neither failed rename may lose the file under its old name.
        QVERIFY(QFileInfo::exists(path("distant/old.db")));

        // The old name already gone counts as done.
        const pDSyncTask gone = DSyncTask::create(path("distant/old.db"), path("distant/other.db"), ceStoRename);
        // Removed only after create(), since a task needs its source to exist when it is created.
        QVERIFY(QFile::remove(path("distant/old.db")));
        QVERIFY(gone->runTask());
        QVERIFY(gone->errors().isEmpty());
    }

    // The destination folder is looked for on each run, so the same task succeeds once the folder
    // exists. Success clears neither the three recorded errors nor the error code, so only the
    // return value of runTask() tells how the latest run went.
    void failuresAccumulateOverRuns()
    {
        writeFile(path("local/a.csv"), "a");
        const pDSyncTask task = DSyncTask::create(path("local/a.csv"), path("later/a.csv"), ceStoCopy);
        for (int run = 0; run < 3; ++run)
            QVERIFY(!task->runTask());
        QDir().mkpath(path("later"));
        QVERIFY(task->runTask());
        QCOMPARE(task->errors().size(), 3);
        QCOMPARE(task->errorCode(), int(ceSecDistantDirMissing));
    }

    // An empty destination and an unknown operation are both accepted by create() and refused by
    // runTask(), which returns false but records no error. A caller that looks only at errors()
    // would miss these failures.
    void silentFailures()
    {
        writeFile(path("local/a.csv"), "a");
        const pDSyncTask noDestination = DSyncTask::create(path("local/a.csv"), QString(), ceStoCopy);
        const pDSyncTask unknownOperation = DSyncTask::create(path("local/a.csv"), path("distant/a.csv"), 4);
        for (const pDSyncTask &task : {noDestination, unknownOperation}) {
            QVERIFY(!task->runTask());
            QVERIFY(task->errors().isEmpty());
            QCOMPARE(task->errorCode(), int(ceSecNone));
        }
        QCOMPARE(entries("distant"), QStringList());
    }

    void workerPacesAndSurvivesAThrowingTask()
    {
        QThread thread;
        thread.setObjectName("SyncWorkerThread");
        // Has no parent, because an object with a parent can't be moved to another thread. It is
        // deleted through deleteLater() when the thread finishes.
        auto *worker = new DSyncWorker;
        worker->moveToThread(&thread);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        // A failing QVERIFY returns from the test at once, and destroying a QThread that still
        // runs aborts the program. Being declared after the thread, this guard is destroyed first
        // and stops it on each way out.
        struct Stop
        {
            QThread &thread;
            ~Stop()
            {
                thread.quit();
                thread.wait();
            }
        } stop{thread};

        QList<QPair<pDSyncTask, bool>> done;
        QElapsedTimer clock;
        clock.start();
        // The receiver lives on the test's thread, so the calls are queued and done is only
        // touched there. It fills while that thread processes events.
        connect(worker, &DSyncWorker::taskDone, this,
            [&](pDSyncTask task, bool success) { done << qMakePair(task, success); });
        // Timed where the runs end, on the worker's thread, free of any delivery delay.
        std::atomic<qint64> doneAt[2] = {{-1}, {-1}};
        std::atomic<int> runs{0};
        connect(worker, &DSyncWorker::taskDone, worker,
            [&](pDSyncTask, bool) {
                // The count goes up when a run ends, and its old value picks the slot: 0 for the
                // first run, 1 for the second. Later runs, if any, must not write past the array.
                const int run = runs++;
                if (run < 2)
                    doneAt[run] = clock.elapsed();
            },
            Qt::DirectConnection);

        writeFile(path("local/a.csv"), "a");
        writeFile(path("local/b.csv"), "b");
        const pDSyncTask throwing = DSyncTask::create(path("local/a.csv"), path("nowhere/a.csv"), ceStoCopy);
        // The missing folder makes the task emit errorOccurred, and the direct connection throws
        // from inside runTask() on the worker's thread. The worker has to report this task as
        // failed and still run the next one.
        connect(throwing.data(), &DSyncTask::errorOccurred, this,
            [](const QString &) { throw std::runtime_error("task failure"); }, Qt::DirectConnection);
        const pDSyncTask second = DSyncTask::create(path("local/b.csv"), path("distant/b.csv"), ceStoCopy);

        // Both additions are timed on the worker's thread too. Whether the
        // second one comes within the pause before the first run depends on
        // the scheduler, so the test reads which way it went.
        std::atomic<qint64> firstAddedAt{-1};
        std::atomic<qint64> secondAddedAt{-1};
        std::atomic<bool> secondAddedBeforeFirstRun{false};
        QMetaObject::invokeMethod(worker, [&, worker] {
            firstAddedAt = clock.elapsed();
            worker->onAddTask(throwing);
        }, Qt::QueuedConnection);
        // Well below the 200 ms pause, so the second task normally arrives while the worker is
        // still waiting.
        QTest::qWait(50);
        QMetaObject::invokeMethod(worker, [&, worker] {
            // Read on the worker's thread before the task is added, so it tells whether the pause
            // before the first run was still open at that moment.
            secondAddedBeforeFirstRun = runs == 0;
            secondAddedAt = clock.elapsed();
            worker->onAddTask(second);
        }, Qt::QueuedConnection);

        QVERIFY(StationTest::waitUntil([&] { return done.size() == 2; }));
        QCOMPARE(done.at(0).first, throwing);
        QCOMPARE(done.at(0).second, false);
        // Only lower limits are checked, since a busy machine can delay a run but not bring it
        // forward. If the tasks are added at 10 and 60 ms, the first run may end no earlier than
        // 260 ms and the second no earlier than 460 ms.
        QVERIFY2(doneAt[0] >= firstAddedAt + 200, qPrintable(QString::number(doneAt[0] - firstAddedAt)));
        // A task added during the pause starts the pause again.
        if (secondAddedBeforeFirstRun)
            QVERIFY2(doneAt[0] >= secondAddedAt + 200, qPrintable(QString::number(doneAt[0] - secondAddedAt)));
        QCOMPARE(done.at(1).first, second);
        QCOMPARE(done.at(1).second, true);
        QVERIFY2(doneAt[1] - doneAt[0] >= 200, qPrintable(QString::number(doneAt[1] - doneAt[0])));
    }

private:
    // Owns the tree on disk, which is deleted along with this object.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_root;
};

// Needs no display, as it sets up only a core application. The .moc file has to be included after
// the class because Q_OBJECT is used in a source file here.
QTEST_GUILESS_MAIN(TestDSyncTask)
#include "tst_d_sync_task.moc"
