#pragma once

#include <sync/synclib_global.h>

#include <sync/d_sync_task.h>

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class DSyncDatabase;
class QFileInfo;

//! A tracked file: its directory id and its name inside the directory's folders.
struct SyncFileKey
{
    int directoryId = -1;
    QString fileName;

    friend bool operator==(const SyncFileKey &a, const SyncFileKey &b)
    {
        return a.directoryId == b.directoryId && a.fileName == b.fileName;
    }
    friend bool operator<(const SyncFileKey &a, const SyncFileKey &b)
    {
        return a.directoryId != b.directoryId ? a.directoryId < b.directoryId : a.fileName < b.fileName;
    }
};

inline uint qHash(const SyncFileKey &key, uint seed = 0)
{
    return qHash(key.fileName, seed) ^ ::qHash(key.directoryId, seed * 31u + 7u);
}

/*!
 * The rule engine of file synchronisation, living on its own thread.
 *
 * It brings each registered directory's local folder in line with its
 * distant folder: it decides file by file what has to happen, records the
 * decision in the tracking database, and hands every copy, move and rename
 * as a task to the worker through sigRunTask(). The only file-system
 * changes it makes itself are deletions (a distant copy after a deletion by
 * the program, trash copies).
 *
 * Every slot runs on the synchroniser's thread through queued calls, except
 * lockRename() and abortRename(), which callers make directly from their
 * own thread, and isFileInFlight(), which the database's watchdog calls.
 *
 * Each task handed to the worker is recorded with its file until its
 * completion has been counted out: every recorded task ends with exactly
 * one syncCompleted(), also when its directory was removed or the
 * database wiped meanwhile, and a completion of a task handed over by
 * someone else is ignored.
 */
class SYNCLIB_EXPORT DSyncSynchronizer : public QObject
{
    Q_OBJECT

public:
    //! At least this many tasks in flight skip a periodic cycle.
    static constexpr int c_workerSaturationThreshold = 10;
    static constexpr int c_distantMissingObservationsMax = 2;
    static constexpr int c_sideCarMaxRetries = 10;
    static constexpr int c_sideCarRetryDelayMs = 500;
    //! The verification of up-to-date files runs on cycles 6, 12, 18, ...
    static constexpr int c_verifyEveryCycles = 6;
    static constexpr double c_verifyBudgetRatio = 0.2;
    static constexpr int c_verifyBudgetMinMs = 100;
    static constexpr int c_trashRetentionDays = 30;
    //! A failed task is retried after n × c_taskRetryStepMs until its 5th failure.
    static constexpr int c_taskMaxAttempts = 5;
    static constexpr int c_taskRetryStepMs = 1000;

    /*!
     * \a excludedPatterns are wildcards matched case-insensitively against
     * whole file names (default "*-journal", "*-shm", "*-wal"); an invalid
     * one is logged and ignored.
     */
    DSyncSynchronizer(const QString &trashRoot, int syncIntervalMs, const QStringList &excludedPatterns,
                      QObject *parent = nullptr);
    ~DSyncSynchronizer() override;

    //! Time budget of one verification run for a synchronisation interval: a fifth of it, at least 100 ms.
    static int verifyBudgetMs(int syncIntervalMs);

    /*!
     * How often the copy of the file has been put off so far because a
     * companion of its open database was there; 0 when no copy waits for
     * it (none was put off, or the copy started or was given up). Only on
     * the synchroniser's thread.
     */
    int sideCarDeferrals(int directoryId, const QString &fileName) const;

public slots:
    //! Sets the database (not owned), drops rows of excluded names and stray tombstone dates.
    void initialize(DSyncDatabase *database);
    //! One pass over a directory: tracked rows first, then the local files.
    void synchronizeDirectory(int directoryId);
    //! One cycle: watchdog, verification every 6th cycle, error resolution and pass per directory, trash purge.
    void periodicSynchronization();
    //! Whether a task for the file has been handed over and not counted out yet. Thread-safe.
    bool isFileInFlight(int directoryId, const QString &fileName);
    //! Forgets the cached folders of a directory, or of all with a negative id. Thread-safe.
    void invalidateDirPathCache(int directoryId = -1);
    /*!
     * The tracking database was wiped: directory ids start again at 1, so
     * the tasks in flight no longer belong to any directory. Each ends with
     * syncCompleted(source, false), without retry and without touching a
     * row, and a pass under way stops. Thread-safe; the core calls it
     * directly right after the wipe, before any directory can be
     * registered again.
     */
    void detachInFlightTasks();

    //! The program wrote the file: copy it now.
    bool notifyLocalFileChanged(int directoryId, const QString &fileName);
    //! The program deleted the local file (its row is a tombstone already): remove the distant copy.
    bool notifyLocalFileDeleted(int directoryId, const QString &fileName);
    //! The user chose to delete the file: move the local file into the trash.
    bool moveToTrashFile(int directoryId, const QString &fileName);
    //! The user confirmed that a file missing locally is gone.
    void confirmFileDeletion(int directoryId, const QString &fileName);

    //! Keeps both names out of synchronisation until commitRename() or abortRename(). Thread-safe.
    bool lockRename(int directoryId, const QString &oldFileName, const QString &newFileName);
    //! The local rename succeeded: rename the distant copy, then the row.
    bool commitRename(int directoryId, const QString &oldFileName, const QString &newFileName);
    //! The local rename failed: release the lock. Thread-safe.
    void abortRename(int directoryId, const QString &oldFileName, const QString &newFileName);

    //! One run of a task has ended in the worker.
    void onTaskDone(pDSyncTask task, bool doneOk);
    //! Retries what may be retried among the directory's rows in error.
    void resolveFilesError(int directoryId);
    //! Clears a row's error and requests its operation again (\a rawStatus: the row's status as read).
    void resolveFileError(int directoryId, const QString &fileName, int rawStatus);

signals:
    //! Hands a task to the worker, at its first run and at every retry.
    void sigRunTask(pDSyncTask task);
    //! A task's first run was requested; \a filePath is its source.
    void syncStarted(const QString &filePath);
    //! A task ended for good.
    void syncCompleted(const QString &filePath, bool succeeded);
    void errorOccurred(const QString &message);
    //! The status or error of some row may have changed.
    void errorStateChanged();

private:
    struct InFlightTask
    {
        pDSyncTask task;
        SyncFileKey key;
        // Runs that failed, also those that recorded no message.
        int failedRuns;
        // Set by a wipe: the key's directory id names no directory any more.
        bool detached = false;
    };

    static QString pathOf(const QString &folder, const QString &fileName);
    void emitError(const QString &message);
    bool hasDatabase();
    bool hasDatabase(const DSyncDatabase *database);
    static bool isPlainFileName(const QString &fileName, const char *operation);
    int inFlightCount() const;
    bool isExcluded(const QString &name) const;
    bool hasActiveSideCar(const QString &localFilePath) const;
    QString localPath(int directoryId);
    QString distantPath(int directoryId);
    QString trashPath(int directoryId);
    QString cachedPath(QHash<int, QString> &cache, int directoryId, QString (DSyncDatabase::*read)(int));
    bool isRenameLocked(int directoryId, const QString &fileName);
    QString takePendingRename(const SyncFileKey &oldKey);
    //! Drops the pending entry and both locks of a rename.
    void releaseRename(const SyncFileKey &oldKey, const QString &newFileName);
    //! Checks, marks and hands over one file's task from the local folder to \a destinationFolder.
    bool startTask(int directoryId, const QString &fileName, int pendingStatus, const QString &destinationFolder,
                   int operation);
    //! The caller holds m_renameMutex.
    bool startProcessing(int directoryId, const QString &fileName, int newStatus, bool &skipped);
    bool doTask(const QString &sourceFolder, const QString &destinationFolder, const QString &fileName,
                int directoryId, int operation);
    void handOver(const pDSyncTask &task, const SyncFileKey &key);
    bool copyToDistant(int directoryId, const QString &fileName);
    void sweepExcludedRowsFromDatabase();
    /*!
     * Removes the distant copy of a file the station deleted. A share out of
     * reach, or a copy that would not go, keeps the removal for the passes
     * that find the share again (retryDistantRemovals()): a deleted file
     * leaves no stale copy behind.
     */
    void removeDistantCopy(const SyncFileKey &key);
    //! The removals removeDistantCopy() kept for \a directoryId, tried again while their files stay deleted.
    void retryDistantRemovals(int directoryId);

    bool moveToTrash(int directoryId, const QString &fileName);
    bool restoreFromTrash(int directoryId, const QString &fileName);
    bool removeFromTrash(int directoryId, const QString &fileName);
    void removeFromLocalTrashIfExists(int directoryId, const QString &fileName);
    void purgeExpiredTrash();

    void finishTask(const SyncFileKey &key, const pDSyncTask &task, bool succeeded);
    void retryTask(const pDSyncTask &task);
    //! The local time a finished copy's row records: invalid when the next pass must copy the file again.
    static QDateTime copiedVersionTime(const DSyncTask &task);
    //! Ends a task that has no directory any more: a failure, no row touched.
    void abandonTask(const SyncFileKey &key, const pDSyncTask &task);
    bool databaseWipedSince(int generation) const;
    void verifyUpToDateFilesBudgeted();
    void verifyOneUpToDateFile(int directoryId, const QString &fileName, qint64 recordedSize);

    const QString m_trashRoot;
    DSyncDatabase *m_database = nullptr;
    const int m_syncIntervalMs;
    bool m_running = false;
    // The tasks handed over and not yet counted out, keyed by task; for a
    // rename the key holds the old name. Its size is the in-flight count.
    QHash<const DSyncTask *, InFlightTask> m_inFlightTasks;
    /*
     * Lock order, so that no two threads wait on each other: m_renameMutex
     * first, then m_pathCacheMutex or m_inFlightMutex, then the database's
     * own lock. Nothing takes m_renameMutex while it holds another of them,
     * and m_inFlightMutex is never held while another is taken.
     */
    // Guards m_inFlightTasks and m_deferredDistantRemovals.
    mutable QMutex m_inFlightMutex;
    QSet<SyncFileKey> m_deferredDistantRemovals;
    // The distant removals that failed, on the synchroniser's thread only.
    QSet<SyncFileKey> m_failedDistantRemovals;
    // Counts the wipes, so that a pass reading directory ids of the old file stops.
    QAtomicInt m_databaseGeneration;
    quint64 m_cycleCount = 0;
    QList<SyncFileKey> m_verifyQueue;
    QMap<int, QHash<QString, qint64>> m_verifySnapshot;
    QSet<SyncFileKey> m_renameLocks;
    QMap<SyncFileKey, QString> m_pendingRenames;
    // Guards m_renameLocks and m_pendingRenames, and the setting of
    // m_database towards lockRename(). A task for a file is decided and
    // handed over under it, so that lockRename() and a hand-over of the
    // same file cannot interleave.
    QMutex m_renameMutex;
    QHash<SyncFileKey, int> m_distantMissingObservations;
    std::vector<QRegularExpression> m_exclusionPatterns;
    QHash<SyncFileKey, int> m_sideCarRetries;
    QHash<int, QString> m_localPathCache;
    QHash<int, QString> m_distantPathCache;
    QHash<int, QString> m_trashPathCache;
    // Guards the three path caches.
    QMutex m_pathCacheMutex;
};
