#include "d_sync_manager_p.h"

#include <sync/d_sync_manager.h>
#include "d_sync_observer.h"
#include <sync/d_sync_synchronizer.h>
#include <sync/d_sync_worker.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

namespace {

constexpr int c_startPacingMs = 100;
constexpr int c_fileReadyTimeoutMs = 15000;
constexpr int c_threadStopWaitMs = 2000;
constexpr int c_recentEventsMax = 5;
// Two copies of one file taken within this margin count as the same version.
constexpr qint64 c_modificationMarginMs = 3000;

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QThread *makeThread(const QString &name, QObject *object, QObject *parent)
{
    auto *thread = new QThread(parent);
    thread->setObjectName(name);
    object->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, object, &QObject::deleteLater);
    return thread;
}

} // namespace

DSyncManagerPrivate::DSyncManagerPrivate(const QString &databasePath, const QString &trashRootPath, int syncIntervalMs,
    const QStringList &excludedPatterns, DSyncManager *facade)
    : QObject(facade)
    , q_ptr(facade)
    , m_startTimer(this)
    , m_trashRootPath(trashRootPath)
    , m_database(databasePath)
    , m_fileReadyTimer(this)
{
    connect(&m_database, &DSyncDatabase::errorOccurred, this, &DSyncManagerPrivate::onDbError);
    m_database.initialize();

    connect(&m_startTimer, &QTimer::timeout, this, &DSyncManagerPrivate::startDirectorySync, Qt::QueuedConnection);
    m_startTimer.setSingleShot(true);
    // The pacing is a minimum between two starts; a coarse timer may fire early.
    m_startTimer.setTimerType(Qt::PreciseTimer);
    m_startTimer.setInterval(c_startPacingMs);

    connect(&m_fileReadyTimer, &QTimer::timeout, this, &DSyncManagerPrivate::onFileReadyTimeout);
    m_fileReadyTimer.setSingleShot(true);
    // A coarse timer of this length may fire most of a second early.
    m_fileReadyTimer.setTimerType(Qt::PreciseTimer);
    m_fileReadyTimer.setInterval(c_fileReadyTimeoutMs);

    qRegisterMetaType<pDSyncTask>("pDSyncTask");
    qRegisterMetaType<DSyncDatabase *>("DSyncDatabase*");

    auto *worker = new DSyncWorker();
    m_worker = worker;
    m_workerThread = makeThread(QStringLiteral("SyncWorkerThread"), worker, this);

    auto *synchronizer = new DSyncSynchronizer(m_trashRootPath, syncIntervalMs, excludedPatterns);
    m_synchronizer = synchronizer;
    m_synchronizerThread = makeThread(QStringLiteral("SyncSynchronizerThread"), synchronizer, this);
    connect(synchronizer, &DSyncSynchronizer::syncStarted, this, &DSyncManagerPrivate::onSynchronizerSyncStarted,
        Qt::QueuedConnection);
    connect(synchronizer, &DSyncSynchronizer::syncCompleted, this, &DSyncManagerPrivate::onSynchronizerSyncCompleted,
        Qt::QueuedConnection);
    connect(synchronizer, &DSyncSynchronizer::errorOccurred, this, &DSyncManagerPrivate::onSynchronizerErrorOccurred,
        Qt::QueuedConnection);
    connect(synchronizer, &DSyncSynchronizer::errorStateChanged, this, &DSyncManagerPrivate::refreshDatabaseCounters,
        Qt::QueuedConnection);
    connect(synchronizer, &DSyncSynchronizer::sigRunTask, worker, &DSyncWorker::onAddTask, Qt::QueuedConnection);
    connect(this, &DSyncManagerPrivate::sigAddTask, worker, &DSyncWorker::onAddTask, Qt::QueuedConnection);
    connect(worker, &DSyncWorker::taskDone, synchronizer, &DSyncSynchronizer::onTaskDone, Qt::QueuedConnection);
    // The file-ready service hears every completion and keeps only its own copy's.
    connect(worker, &DSyncWorker::taskDone, this, &DSyncManagerPrivate::onFileReadyTaskDone, Qt::QueuedConnection);

    auto *observer = new DSyncObserver(syncIntervalMs);
    m_observer = observer;
    m_observerThread = makeThread(QStringLiteral("SyncObserverThread"), observer, this);
    connect(observer, &DSyncObserver::directoryChanged, synchronizer, &DSyncSynchronizer::synchronizeDirectory,
        Qt::QueuedConnection);
    connect(observer, &DSyncObserver::periodicSyncNeeded, synchronizer, &DSyncSynchronizer::periodicSynchronization,
        Qt::QueuedConnection);
    connect(observer, &DSyncObserver::errorOccurred, this, &DSyncManagerPrivate::onObserverErrorOccurred,
        Qt::QueuedConnection);

    QMetaObject::invokeMethod(synchronizer, "initialize", Qt::QueuedConnection, Q_ARG(DSyncDatabase *, &m_database));

    // Work left in progress by the previous run cannot still be running: no thread runs yet.
    m_database.cleanupOrphanedProcessingStates();
    m_database.cleanupStaleProcessingStates();

    m_workerThread->start();
    m_synchronizerThread->start();
    m_observerThread->start();
    QMetaObject::invokeMethod(observer, "startObserving", Qt::QueuedConnection);

    refreshDatabaseCounters();
}

DSyncManagerPrivate::~DSyncManagerPrivate()
{
    stopThread(m_workerThread, QStringLiteral("ERROR: Failed to stop worker thread"));
    stopThread(m_synchronizerThread, QStringLiteral("ERROR: Failed to stop synchronizer thread"));
    stopThread(m_observerThread, QStringLiteral("ERROR: Failed to stop observer thread"));
}

void DSyncManagerPrivate::stopThread(QThread *thread, const QString &failureMessage)
{
    if (!thread)
        return;
    thread->quit();
    if (thread->wait(c_threadStopWaitMs))
        return;
    emitError(failureMessage);
    // A thread is never terminated: its copy in progress finishes, and the
    // objects it still uses (the tracking database among them) must outlive it.
    thread->wait();
}

// ---------------------------------------------------------------------------
// Directories

bool DSyncManagerPrivate::addDirectory(const QString &alias, const QString &localPath, const QString &distantPath)
{
    if (!QFileInfo(localPath).isDir()) {
        emitError(QStringLiteral("ERROR: Given local path for alias: '") + alias
            + QStringLiteral("' does not exist or is not a directory"));
        return false;
    }
    const QString trashPath = addLastPathSepIfNeeded(m_trashRootPath) + alias;
    if (!QFileInfo(trashPath).isDir() && !QDir().mkpath(trashPath)) {
        emitError(
            QStringLiteral("ERROR: Failure to create trash directory for alias: '") + alias + QStringLiteral("'."));
        return false;
    }
    const int id = m_database.addDirectory(alias, localPath, distantPath, trashPath);
    if (id < 0) {
        emitError(
            QStringLiteral("ERROR: Failure to add directory in database for alias: '") + alias + QStringLiteral("'."));
        return false;
    }
    if (m_synchronizer)
        QMetaObject::invokeMethod(m_synchronizer, "invalidateDirPathCache", Qt::QueuedConnection, Q_ARG(int, id));

    if (QFileInfo(distantPath).isDir()) {
        resumeDirectorySync(alias);
    } else {
        emitError(QStringLiteral("Warning: Given distant path for alias: '") + alias
            + QStringLiteral("' does not exist or is not a directory"));
        suspendDirectorySync(alias);
    }
    return true;
}

bool DSyncManagerPrivate::removeDirectory(const QString &alias)
{
    const int id = m_database.getDirectoryIdByAlias(alias);
    if (id < 0) {
        emitError(
            QStringLiteral("Warning: Directory not found in database for alias: '") + alias + QStringLiteral("'."));
        return false;
    }
    const QString localPath = m_database.getDirectoryLocalPath(id);
    if (localPath.isEmpty()) {
        emitError(QStringLiteral("Warning: Directory local path not found in database for alias: '") + alias
            + QStringLiteral("'."));
        return false;
    }
    if (m_observer)
        QMetaObject::invokeMethod(
            m_observer, "removeDirectoryFromWatch", Qt::QueuedConnection, Q_ARG(int, id), Q_ARG(QString, localPath));
    if (!m_database.removeDirectory(id)) {
        emitError(QStringLiteral("ERROR: Failure to remove directory from database for alias: '") + alias
            + QStringLiteral("'."));
        return false;
    }
    if (m_synchronizer)
        QMetaObject::invokeMethod(m_synchronizer, "invalidateDirPathCache", Qt::QueuedConnection, Q_ARG(int, id));
    // Its file rows went with it.
    refreshDatabaseCounters();
    return true;
}

void DSyncManagerPrivate::setDirectoryAvailability(const QString &alias, bool available)
{
    if (available)
        resumeDirectorySync(alias);
    else
        suspendDirectorySync(alias);
}

void DSyncManagerPrivate::resumeDirectorySync(const QString &alias)
{
    QMutexLocker locker(&m_pendingStartsMutex);
    if (!m_pendingStarts.contains(alias))
        m_pendingStarts.append(alias);
    m_startTimer.start();
}

void DSyncManagerPrivate::startDirectorySync()
{
    QMutexLocker locker(&m_pendingStartsMutex);
    if (m_pendingStarts.isEmpty())
        return;
    // An alias removed while it waited is simply dropped here.
    const int id = m_database.getDirectoryIdByAlias(m_pendingStarts.takeFirst());
    if (id >= 0) {
        m_database.setDirectoryAvailable(id);
        const QString localPath = m_database.getDirectoryLocalPath(id);
        if (m_observer)
            QMetaObject::invokeMethod(
                m_observer, "addDirectoryToWatch", Qt::QueuedConnection, Q_ARG(int, id), Q_ARG(QString, localPath));
        if (m_synchronizer)
            QMetaObject::invokeMethod(m_synchronizer, "synchronizeDirectory", Qt::QueuedConnection, Q_ARG(int, id));
    }
    if (!m_pendingStarts.isEmpty())
        m_startTimer.start();
}

void DSyncManagerPrivate::suspendDirectorySync(const QString &alias)
{
    QMutexLocker locker(&m_pendingStartsMutex);
    if (m_pendingStarts.removeAll(alias) > 0 && m_pendingStarts.isEmpty())
        m_startTimer.stop();
    const int id = m_database.getDirectoryIdByAlias(alias);
    if (id < 0)
        return;
    const QString localPath = m_database.getDirectoryLocalPath(id);
    if (m_observer)
        QMetaObject::invokeMethod(
            m_observer, "removeDirectoryFromWatch", Qt::QueuedConnection, Q_ARG(int, id), Q_ARG(QString, localPath));
    m_database.setDirectoryUnavailable(id);
}

bool DSyncManagerPrivate::isAliasDirectorySynchronised(const QString &alias)
{
    return m_database.getDirectoryIdByAlias(alias) >= 0;
}

bool DSyncManagerPrivate::isLocalDirectorySynchronised(const QString &localPath)
{
    return m_database.getDirectoryIdByLocalPath(localPath) >= 0;
}

QString DSyncManagerPrivate::getLocalDirSynchronizedAlias(const QString &localPath)
{
    const int id = m_database.getDirectoryIdByLocalPath(localPath);
    return id >= 0 ? m_database.getDirectoryAlias(id) : QString();
}

// ---------------------------------------------------------------------------
// Pause and resume

void DSyncManagerPrivate::pauseAll()
{
    if (m_pausedAll)
        return;
    m_pausedAll = true;
    m_pausedAliases.clear();
    const QList<int> ids = m_database.getDirectoryIds(false);
    for (int id : ids) {
        const QString alias = m_database.getDirectoryAlias(id);
        if (alias.isEmpty())
            continue;
        suspendDirectorySync(alias);
        m_pausedAliases.append(alias);
    }
    if (m_observer)
        QMetaObject::invokeMethod(m_observer, "stopPeriodicSync", Qt::QueuedConnection);
}

void DSyncManagerPrivate::resumeAll()
{
    if (!m_pausedAll)
        return;
    if (m_observer)
        QMetaObject::invokeMethod(m_observer, "startObserving", Qt::QueuedConnection);
    for (const QString &alias : qAsConst(m_pausedAliases))
        resumeDirectorySync(alias);
    m_pausedAliases.clear();
    m_pausedAll = false;
}

void DSyncManagerPrivate::requestSync()
{
    if (m_pausedAll)
        return;
    if (!m_synchronizer) {
        D_LOG(critical) << "DSyncManagerPrivate::requestSync: synchronizer is null";
        return;
    }
    QMetaObject::invokeMethod(m_synchronizer, "periodicSynchronization", Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Per-file requests

int DSyncManagerPrivate::synchronizerDirectoryId(const char *operation, const QString &alias)
{
    if (!m_synchronizer) {
        D_LOG(critical) << qUtf8Printable(QStringLiteral("DSyncManagerPrivate::") + QLatin1String(operation)
            + QStringLiteral(": synchronizer is null"));
        return -1;
    }
    return m_database.getDirectoryIdByAlias(alias);
}

template<typename... Args>
void DSyncManagerPrivate::queueOnSynchronizer(const char *slot, Args... args)
{
    QMetaObject::invokeMethod(m_synchronizer, slot, Qt::QueuedConnection, args...);
}

bool DSyncManagerPrivate::lockForRename(const QString &alias, const QString &oldFileName, const QString &newFileName)
{
    const int id = synchronizerDirectoryId("lockForRename", alias);
    if (id < 0)
        return false;
    return m_synchronizer->lockRename(id, oldFileName, newFileName);
}

void DSyncManagerPrivate::commitRename(const QString &alias, const QString &oldFileName, const QString &newFileName)
{
    const int id = synchronizerDirectoryId("commitRename", alias);
    if (id >= 0)
        queueOnSynchronizer("commitRename", Q_ARG(int, id), Q_ARG(QString, oldFileName), Q_ARG(QString, newFileName));
}

void DSyncManagerPrivate::abortRename(const QString &alias, const QString &oldFileName, const QString &newFileName)
{
    const int id = synchronizerDirectoryId("abortRename", alias);
    if (id >= 0)
        m_synchronizer->abortRename(id, oldFileName, newFileName);
}

void DSyncManagerPrivate::notifyLocalFileChanged(const QString &alias, const QString &fileName)
{
    const int id = synchronizerDirectoryId("notifyLocalFileChanged", alias);
    if (id >= 0)
        queueOnSynchronizer("notifyLocalFileChanged", Q_ARG(int, id), Q_ARG(QString, fileName));
}

void DSyncManagerPrivate::notifyLocalFileDeleted(const QString &alias, const QString &fileName)
{
    // The tombstone first, and whether the synchroniser is there or not: a
    // deleted file without one would be taken back from its distant copy.
    tombstoneLocalFile(alias, fileName);
    const int id = synchronizerDirectoryId("notifyLocalFileDeleted", alias);
    if (id < 0)
        return;
    queueOnSynchronizer("notifyLocalFileDeleted", Q_ARG(int, id), Q_ARG(QString, fileName));
}

void DSyncManagerPrivate::tombstoneLocalFile(const QString &alias, const QString &fileName)
{
    // Only the database is touched, so this works without the synchroniser.
    const int id = m_database.getDirectoryIdByAlias(alias);
    if (id >= 0)
        m_database.setFileDeleted(id, fileName);
}

void DSyncManagerPrivate::moveToTrashFile(const QString &alias, const QString &fileName)
{
    const int id = synchronizerDirectoryId("moveToTrashFile", alias);
    if (id >= 0)
        queueOnSynchronizer("moveToTrashFile", Q_ARG(int, id), Q_ARG(QString, fileName));
}

// ---------------------------------------------------------------------------
// Errors

void DSyncManagerPrivate::emitError(const QString &message)
{
    Q_Q(DSyncManager);
    emit q->errorOccurred(message);
}

void DSyncManagerPrivate::onDbError(const QString &message)
{
    emitError(message);
}

void DSyncManagerPrivate::onObserverErrorOccurred(const QString &message)
{
    emitError(QStringLiteral("Observer error: ") + message);
}

void DSyncManagerPrivate::onSynchronizerErrorOccurred(const QString &message)
{
    emitError(QStringLiteral("Synchronizer error: ") + message);
}

// ---------------------------------------------------------------------------
// Wipe and reset

bool DSyncManagerPrivate::wipeSyncDatabaseFile()
{
    Q_Q(DSyncManager);
    const bool wiped = m_database.reset();
    // Directory ids start again at 1: the tasks in flight must be detached
    // before a directory can be registered again under an id they carry,
    // so this call is direct, not queued.
    if (m_synchronizer)
        m_synchronizer->detachInFlightTasks();
    m_inProgressCount = 0;
    m_fileReadyDirId = -1;
    refreshDatabaseCounters();
    if (!m_recentEvents.isEmpty()) {
        m_recentEvents.clear();
        emit q->recentEventsChanged();
    }
    emit q->countersChanged();
    if (m_synchronizer)
        QMetaObject::invokeMethod(m_synchronizer, "invalidateDirPathCache", Qt::QueuedConnection, Q_ARG(int, -1));
    return wiped;
}

bool DSyncManagerPrivate::resetSyncDatabase(int drainTimeoutMs)
{
    const bool wasPaused = m_pausedAll;
    if (!wasPaused)
        pauseAll();
    QElapsedTimer elapsed;
    elapsed.start();
    // The completions that drain the work arrive as this thread's events.
    while (m_inProgressCount != 0 || m_fileReadyDirId >= 0) {
        if (elapsed.elapsed() >= drainTimeoutMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    const bool wiped = wipeSyncDatabaseFile();
    if (!wasPaused)
        resumeAll();
    return wiped;
}

// ---------------------------------------------------------------------------
// Status and error list

void DSyncManagerPrivate::refreshDatabaseCounters()
{
    Q_Q(DSyncManager);
    const int pending
        = m_database.countFilesByStatuses({ ceSfsUnknown, ceSfsPendingSync, ceSfsPendingDelete, ceSfsPendingRestore });
    const int errors = m_database.countFilesInError();
    const int done = m_database.countFilesByStatus(ceSfsUpToDate);
    if (pending == m_pendingCount && errors == m_errorCount && done == m_doneCount && errors == 0)
        return;

    const int previousErrors = m_errorCount;
    m_pendingCount = pending;
    m_errorCount = errors;
    m_doneCount = done;
    // While files are in error the list is rebuilt at every refresh: which
    // files are in error may change without any count changing.
    if (errors > 0 || errors != previousErrors) {
        m_errorFiles.clear();
        if (errors > 0) {
            const QList<QVariantMap> rows = m_database.getErrorFiles();
            for (const QVariantMap &row : rows) {
                m_errorFiles.append(QVariantMap {
                    { QStringLiteral("aliasName"), row.value(QStringLiteral("aliasName")).toString() },
                    { QStringLiteral("fileName"), row.value(QStringLiteral("fileName")).toString() },
                    { QStringLiteral("errorCode"), row.value(QStringLiteral("errorCode")).toInt() },
                    { QStringLiteral("status"), row.value(QStringLiteral("status")).toInt() },
                });
            }
        }
    }
    emit q->countersChanged();
}

void DSyncManagerPrivate::onSynchronizerSyncStarted(const QString &filePath)
{
    Q_Q(DSyncManager);
    if (m_inProgressCount++ == 0)
        emit q->idleChanged(false);
    refreshDatabaseCounters();
    emit q->countersChanged();
    emit q->syncStarted(filePath);
}

void DSyncManagerPrivate::onSynchronizerSyncCompleted(const QString &filePath, bool succeeded)
{
    Q_Q(DSyncManager);
    // A completion counted out already (by a wipe) must not make the count negative.
    if (m_inProgressCount > 0 && --m_inProgressCount == 0)
        emit q->idleChanged(true);
    refreshDatabaseCounters();
    emit q->countersChanged();
    addRecentEvent(filePath, QStringLiteral("sync"), succeeded);
    emit q->syncCompleted(filePath, succeeded);
}

void DSyncManagerPrivate::addRecentEvent(const QString &filePath, const QString &action, bool succeeded)
{
    Q_Q(DSyncManager);
    m_recentEvents.prepend(QVariantMap {
        { QStringLiteral("filePath"), filePath },
        { QStringLiteral("fileName"), fileNameOf(filePath) },
        { QStringLiteral("action"), action },
        { QStringLiteral("succeeded"), succeeded },
        { QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODate) },
    });
    while (m_recentEvents.size() > c_recentEventsMax)
        m_recentEvents.removeLast();
    emit q->recentEventsChanged();
}

bool DSyncManagerPrivate::isIdle() const
{
    return m_inProgressCount == 0 && m_fileReadyDirId < 0;
}

void DSyncManagerPrivate::retrySync(const QString &alias, const QString &fileName)
{
    const int id = synchronizerDirectoryId("retrySync", alias);
    if (id < 0)
        return;
    bool found = false;
    const int status = m_database.getFileStatus(id, fileName, &found);
    if (!found || !DSyncDatabase::isErrorStatus(status))
        return;
    switch (m_database.getFileErrorCode(id, fileName)) {
    case ceSecLocalFileMissing:
        queueOnSynchronizer("confirmFileDeletion", Q_ARG(int, id), Q_ARG(QString, fileName));
        break;
    case ceSecDistantFileMissing:
        queueOnSynchronizer("notifyLocalFileChanged", Q_ARG(int, id), Q_ARG(QString, fileName));
        break;
    default:
        queueOnSynchronizer("resolveFileError", Q_ARG(int, id), Q_ARG(QString, fileName), Q_ARG(int, status));
        break;
    }
}

void DSyncManagerPrivate::forEachErrorFile(const std::function<bool(int errorCode)> &selected,
    void (DSyncManagerPrivate::*action)(const QString &, const QString &))
{
    // A copy: the actions refresh the list while it is walked.
    const QVariantList entries = m_errorFiles;
    for (const QVariant &entry : entries) {
        const QVariantMap file = entry.toMap();
        if (selected(file.value(QStringLiteral("errorCode")).toInt()))
            (this->*action)(
                file.value(QStringLiteral("aliasName")).toString(), file.value(QStringLiteral("fileName")).toString());
    }
}

void DSyncManagerPrivate::retryAllErrors()
{
    forEachErrorFile([](int code) { return code != ceSecLocalFileMissing; }, &DSyncManagerPrivate::retrySync);
}

void DSyncManagerPrivate::acknowledgeAllMissing()
{
    forEachErrorFile([](int code) { return code == ceSecLocalFileMissing; }, &DSyncManagerPrivate::retrySync);
}

void DSyncManagerPrivate::deleteAllDistantMissing()
{
    forEachErrorFile([](int code) { return code == ceSecDistantFileMissing; }, &DSyncManagerPrivate::moveToTrashFile);
}

// ---------------------------------------------------------------------------
// File-ready service

void DSyncManagerPrivate::requestFileReady(const QString &path)
{
    if (!q_ptr) {
        D_LOG(critical) << "DSyncManagerPrivate::requestFileReady: null public pointer";
        return;
    }
    // One copy at a time: a request made meanwhile waits for its turn, so
    // every answer carries its own path, in the order of the requests.
    if (m_fileReadyTask || !m_fileReadyQueue.isEmpty()) {
        m_fileReadyQueue.enqueue(path);
        return;
    }
    startFileReady(path);
}

void DSyncManagerPrivate::startFileReady(const QString &path)
{
    const QFileInfo distant(path);
    const QString fileName = distant.fileName();
    const int id = m_database.getDirectoryIdByDistantPath(distant.absolutePath());
    if (id < 0) {
        answerFileReady(path, QFile::exists(path));
        return;
    }

    const QString localFolder = m_database.getDirectoryLocalPath(id);
    const QString localCopy = localFolder + QLatin1Char('/') + fileName;
    const QFileInfo local(localCopy);
    const bool localExists = local.exists();
    if (!distant.exists()) {
        answerFileReady(localCopy, localExists);
        return;
    }
    // A file the station deleted stays deleted: the copy a user's deletion
    // leaves on the share, or one a deletion could not remove yet, is no
    // copy to fetch.
    if (!localExists) {
        const int status = m_database.getFileStatus(id, fileName);
        if (status == ceSfsDeleted || status == ceSfsTrashed) {
            answerFileReady(localCopy, false);
            return;
        }
    }
    if (localExists) {
        QVariantMap record;
        if (!m_database.getFileInfo(record, localFolder, fileName, ceDirLocalPath)) {
            answerFileReady(localCopy, true);
            return;
        }
        const QDateTime recordedLocal
            = QDateTime::fromString(record.value(QStringLiteral("localLmd")).toString(), Qt::ISODate);
        const QDateTime recordedDistant
            = QDateTime::fromString(record.value(QStringLiteral("distantLmd")).toString(), Qt::ISODate);
        // Results appended within the margin change the size: they are no
        // less the station's own and are not overwritten either.
        const bool modifiedLocally
            = (recordedLocal.isValid() && recordedLocal.msecsTo(local.lastModified()) > c_modificationMarginMs)
            || local.size() != record.value(QStringLiteral("fileSize")).toLongLong();
        const bool distantNewer
            = recordedDistant.isValid() && recordedDistant.msecsTo(distant.lastModified()) > c_modificationMarginMs;
        // The local side wins: a local change is never overwritten here.
        if (!distantNewer || modifiedLocally) {
            answerFileReady(localCopy, true);
            return;
        }
    }

    // The local copy is not deleted first: the copy replaces it through a
    // temporary file, so a failed or late copy leaves the station its old one.
    m_fileReadyPath = localCopy;
    m_fileReadyDirId = id;
    const pDSyncTask task = DSyncTask::create(path, localCopy, ceStoCopy);
    if (!task || !m_worker) {
        finishFileReady(localCopy, false);
        return;
    }
    m_fileReadyTask = task;
    emit sigAddTask(task);
    m_fileReadyTimer.start();
}

void DSyncManagerPrivate::onFileReadyTaskDone(pDSyncTask task, bool success)
{
    if (!m_fileReadyTask || task != m_fileReadyTask)
        return;
    m_fileReadyTimer.stop();
    const QString localCopy = m_fileReadyPath;
    if (!success) {
        finishFileReady(localCopy, false);
        return;
    }
    const QFileInfo local(localCopy);
    if (m_fileReadyDirId >= 0 && local.exists()) {
        const QFileInfo distant(
            m_database.getDirectoryDistantPath(m_fileReadyDirId) + QLatin1Char('/') + local.fileName());
        m_database.recordFileSync(
            m_fileReadyDirId, local.fileName(), local.size(), local.lastModified(), distant.lastModified());
    }
    finishFileReady(localCopy, local.exists());
}

void DSyncManagerPrivate::onFileReadyTimeout()
{
    D_LOG(critical) << qUtf8Printable(
        QStringLiteral("DSyncManagerPrivate::onFileReadyTimeout: Copy operation timed out for:") + m_fileReadyPath);
    // The caller goes on with the local copy it has: a late copy must not
    // replace what it writes there meanwhile. The withdrawn task still
    // reaches the worker, and its completion matches no request.
    if (m_fileReadyTask)
        m_fileReadyTask->withdraw();
    finishFileReady(m_fileReadyPath, false);
}

void DSyncManagerPrivate::finishFileReady(QString resolvedPath, bool found)
{
    m_fileReadyTask.reset();
    m_fileReadyPath.clear();
    m_fileReadyDirId = -1;
    answerFileReady(resolvedPath, found);
    while (!m_fileReadyTask && !m_fileReadyQueue.isEmpty())
        startFileReady(m_fileReadyQueue.dequeue());
}

void DSyncManagerPrivate::answerFileReady(const QString &resolvedPath, bool found)
{
    Q_Q(DSyncManager);
    emit q->fileReady(resolvedPath, found);
}
