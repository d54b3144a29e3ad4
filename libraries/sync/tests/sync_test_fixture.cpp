/*
 * Builds a worker and a synchroniser in two real threads over a temporary folder and database, and
 * lets a test drive them from its own thread. Tasks go from the synchroniser to the worker and
 * their results back through queued signals, while the synchroniser's reports reach the spies
 * through the relay. The constructor only prepares and wires; calls that go through onSynchronizer
 * block until that thread answers, so they need start() first. Rows are read by a separate sqlite3
 * process, which sees only what has been committed.
 */
#include "sync_test_fixture.h"

#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace SyncTest {

QString sql(const QString &databasePath, const QString &statement)
{
    QProcess sqlite;
    // The synchroniser may hold the file for a moment: wait instead of failing.
    sqlite.start(QStringLiteral("sqlite3"),
        {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), databasePath, statement});
    if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0) {
        qWarning() << "sqlite3 failed:" << statement << sqlite.readAllStandardError();
        // Not empty, so that a failed query cannot pass for a missing row, which gives an empty
        // text.
        return QStringLiteral("<sqlite3 failed>");
    }
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

QString utcSecondsAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failed check ends this helper only: the calling test records the failure and runs on.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker tells a missing file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

SyncFixture::SyncFixture(int intervalMs, const QStringList &patterns)
{
    qRegisterMetaType<pDSyncTask>("pDSyncTask");
    local = folder.filePath(QStringLiteral("local"));
    distant = folder.filePath(QStringLiteral("distant"));
    trashRoot = folder.filePath(QStringLiteral("trash"));
    trash = trashRoot + QStringLiteral("/res");
    databasePath = folder.filePath(QStringLiteral("sync_tracker.db"));
    database = std::make_unique<DSyncDatabase>(databasePath);
    database->initialize();
    directoryId = addDirectory(QStringLiteral("res"), local, distant);

    workerThread.setObjectName(QStringLiteral("SyncWorkerThread"));
    synchronizerThread.setObjectName(QStringLiteral("SyncSynchronizerThread"));
    // Created without a parent, since moveToThread() refuses an object that has one; the worker's
    // pacing timer is its child and moves with it.
    worker = new DSyncWorker;
    worker->moveToThread(&workerThread);
    QObject::connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    synchronizer = new DSyncSynchronizer(trashRoot, intervalMs, patterns);
    synchronizer->moveToThread(&synchronizerThread);
    QObject::connect(&synchronizerThread, &QThread::finished, synchronizer, &QObject::deleteLater);

    QObject::connect(synchronizer, &DSyncSynchronizer::sigRunTask, worker, &DSyncWorker::onAddTask,
        Qt::QueuedConnection);
    QObject::connect(worker, &DSyncWorker::taskDone, synchronizer, &DSyncSynchronizer::onTaskDone,
        Qt::QueuedConnection);
    // The relay lives in the thread that built the fixture, so these emissions are queued to it: a
    // spy's count grows only while that thread processes events.
    QObject::connect(synchronizer, &DSyncSynchronizer::syncStarted, &relay, &Relay::syncStarted);
    QObject::connect(synchronizer, &DSyncSynchronizer::syncCompleted, &relay, &Relay::syncCompleted);
    QObject::connect(synchronizer, &DSyncSynchronizer::errorOccurred, &relay, &Relay::errorOccurred);
    QObject::connect(synchronizer, &DSyncSynchronizer::errorStateChanged, &relay, &Relay::errorStateChanged);
}

SyncFixture::~SyncFixture()
{
    if (!workerThread.isRunning() && !synchronizerThread.isRunning() && !workerThread.isFinished()) {
        // Never started: nothing will delete them when their threads finish.
        delete worker;
        delete synchronizer;
        return;
    }
    // The threads must end before the members go, because the synchroniser holds a bare pointer to
    // the database. quit() takes effect once the running slot returns, so a copy under way is
    // finished first.
    for (QThread *thread : {&workerThread, &synchronizerThread}) {
        thread->quit();
        thread->wait();
    }
}

int SyncFixture::addDirectory(const QString &alias, const QString &localPath, const QString &distantPath,
                              bool createFolders)
{
    const QString trashPath = trashRoot + QLatin1Char('/') + alias;
    if (createFolders) {
        QDir().mkpath(localPath);
        QDir().mkpath(distantPath);
    }
    QDir().mkpath(trashPath);
    const int id = database->addDirectory(alias, localPath, distantPath, trashPath);
    // Set even when the folders were not created, so a test can have a directory recorded as
    // available whose folders are absent.
    database->setDirectoryAvailable(id);
    return id;
}

void SyncFixture::start()
{
    workerThread.start();
    synchronizerThread.start();
    DSyncDatabase *shared = database.get();
    onSynchronizer([this, shared] { synchronizer->initialize(shared); });
}

void SyncFixture::cycle()
{
    // The pass has ended on return, but the tasks it sent may still be waiting in the worker's
    // queue.
    onSynchronizer([this] { synchronizer->periodicSynchronization(); });
}

bool SyncFixture::notifyChanged(const QString &fileName)
{
    return onSynchronizer([this, fileName] { return synchronizer->notifyLocalFileChanged(directoryId, fileName); });
}

bool SyncFixture::synchronizeFile(const QString &fileName, const QByteArray &content)
{
    writeFile(localFile(fileName), content);
    // Counted before the notification so that a quick completion is not missed: with 2 so far, it
    // waits for 3. Another file's completion, or an unsuccessful one, counts as well.
    const int before = completed.count();
    return notifyChanged(fileName) && waitForCompletions(before + 1);
}

bool SyncFixture::lockRename(const QString &oldName, const QString &newName)
{
    // Runs on the calling thread, whereas commitRename() waits its turn in the synchroniser's
    // event loop.
    return synchronizer->lockRename(directoryId, oldName, newName);
}

bool SyncFixture::commitRename(const QString &oldName, const QString &newName)
{
    return onSynchronizer([=] { return synchronizer->commitRename(directoryId, oldName, newName); });
}

QString SyncFixture::row(const QString &fileName, const QString &columns) const
{
    return sql(databasePath,
        QStringLiteral("SELECT %1 FROM file_tracking WHERE file_name = '%2' AND directories_id = %3")
            .arg(columns, fileName)
            .arg(directoryId));
}

bool SyncFixture::waitForCompletions(int count, int timeoutMs)
{
    return StationTest::waitUntil([this, count] { return completed.count() >= count; }, timeoutMs);
}

} // namespace SyncTest
