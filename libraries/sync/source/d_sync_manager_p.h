#pragma once

// Internal to the synchronisation library: the core behind DSyncManager.

#include <sync/d_sync_database.h>
#include <sync/d_sync_task.h>

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <functional>

class DSyncManager;
class DSyncObserver;
class DSyncSynchronizer;
class DSyncWorker;
class QThread;

/*!
 * The core of the synchronisation manager.
 *
 * It owns the tracking database and three threads, one object on each: the
 * task worker, the synchroniser and the directory observer. It registers and
 * removes directories, starts queued directories one per 100 ms, pauses and
 * resumes everything, and passes every per-file request on to the
 * synchroniser's thread. It also keeps the counters, the recent events and
 * the list of files in error, and serves the file-ready requests.
 *
 * The core lives on the thread that creates the facade (the owner thread);
 * every signal of the other threads reaches it through queued connections,
 * so its members are touched on that thread only, apart from the start
 * queue, which has a lock of its own. The synchroniser is reached through
 * queued invocations, except for the rename lock and its abort, which are
 * called directly so that the caller gets the answer at once.
 */
class DSyncManagerPrivate : public QObject
{
    Q_OBJECT
    Q_DECLARE_PUBLIC(DSyncManager)

public:
    DSyncManagerPrivate(const QString &databasePath, const QString &trashRootPath, int syncIntervalMs,
        const QStringList &excludedPatterns, DSyncManager *facade);
    ~DSyncManagerPrivate() override;

    // Directories.
    bool addDirectory(const QString &alias, const QString &localPath, const QString &distantPath);
    bool removeDirectory(const QString &alias);
    void setDirectoryAvailability(const QString &alias, bool available);
    void resumeDirectorySync(const QString &alias);
    void suspendDirectorySync(const QString &alias);
    bool isAliasDirectorySynchronised(const QString &alias);
    bool isLocalDirectorySynchronised(const QString &localPath);
    QString getLocalDirSynchronizedAlias(const QString &localPath);

    // Pause and resume.
    void pauseAll();
    void resumeAll();
    bool isPausedAll() const { return m_pausedAll; }
    void requestSync();

    // Per-file requests.
    bool lockForRename(const QString &alias, const QString &oldFileName, const QString &newFileName);
    void commitRename(const QString &alias, const QString &oldFileName, const QString &newFileName);
    void abortRename(const QString &alias, const QString &oldFileName, const QString &newFileName);
    void notifyLocalFileChanged(const QString &alias, const QString &fileName);
    void notifyLocalFileDeleted(const QString &alias, const QString &fileName);
    void tombstoneLocalFile(const QString &alias, const QString &fileName);
    void moveToTrashFile(const QString &alias, const QString &fileName);

    void emitError(const QString &message);

    // Wipe and reset of the tracking database.
    bool wipeSyncDatabaseFile();
    bool resetSyncDatabase(int drainTimeoutMs);

    // Status and error list.
    int inProgressCount() const { return m_inProgressCount; }
    int pendingCount() const { return m_pendingCount; }
    int errorCount() const { return m_errorCount; }
    int doneCount() const { return m_doneCount; }
    QVariantList recentEvents() const { return m_recentEvents; }
    QVariantList errorFiles() const { return m_errorFiles; }
    bool isIdle() const;
    void addRecentEvent(const QString &filePath, const QString &action, bool succeeded);
    void retrySync(const QString &alias, const QString &fileName);
    void retryAllErrors();
    void acknowledgeAllMissing();
    void deleteAllDistantMissing();

    // File-ready service.
    void requestFileReady(const QString &path);

signals:
    void sigAddTask(pDSyncTask task);

private slots:
    void onDbError(const QString &message);
    void startDirectorySync();
    void onObserverErrorOccurred(const QString &message);
    void onSynchronizerSyncStarted(const QString &filePath);
    void onSynchronizerSyncCompleted(const QString &filePath, bool succeeded);
    void onSynchronizerErrorOccurred(const QString &message);
    void refreshDatabaseCounters();
    void onFileReadyTaskDone(pDSyncTask task, bool success);
    void onFileReadyTimeout();

private:
    //! The directory of \a alias when the synchroniser can take a request for it, else -1.
    int synchronizerDirectoryId(const char *operation, const QString &alias);
    template<typename... Args>
    void queueOnSynchronizer(const char *slot, Args... args);
    void stopThread(QThread *thread, const QString &failureMessage);
    //! Runs \a action on every listed file in error whose code is \a selected, in list order.
    void forEachErrorFile(const std::function<bool(int errorCode)> &selected,
        void (DSyncManagerPrivate::*action)(const QString &, const QString &));

    void startFileReady(const QString &path);
    // By value: the path may be the pending request's own, which this clears.
    void finishFileReady(QString resolvedPath, bool found);
    void answerFileReady(const QString &resolvedPath, bool found);

    DSyncManager *const q_ptr;
    bool m_pausedAll = false;
    QStringList m_pausedAliases;
    int m_inProgressCount = 0;
    QTimer m_startTimer;
    QStringList m_pendingStarts;
    QMutex m_pendingStartsMutex;
    const QString m_trashRootPath;
    DSyncDatabase m_database;
    QPointer<DSyncSynchronizer> m_synchronizer;
    QPointer<DSyncObserver> m_observer;
    QPointer<DSyncWorker> m_worker;
    QPointer<QThread> m_synchronizerThread;
    QPointer<QThread> m_observerThread;
    QPointer<QThread> m_workerThread;
    QString m_fileReadyPath;
    int m_fileReadyDirId = -1;
    QTimer m_fileReadyTimer;
    // The copy of the pending request: only its own completion answers it,
    // since the worker reports the synchroniser's tasks on the same signal.
    pDSyncTask m_fileReadyTask;
    // Requests made while a copy is pending, answered one at a time in this order.
    QQueue<QString> m_fileReadyQueue;
    int m_pendingCount = 0;
    int m_errorCount = 0;
    int m_doneCount = 0;
    QVariantList m_recentEvents;
    QVariantList m_errorFiles;
};
