#pragma once

#include <sync/synclib_global.h>

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DSyncManagerPrivate;

/*!
 * The station's file synchronisation: registered local folders are mirrored
 * to folders on a remote share, and the state of every file is kept in a
 * tracking database.
 *
 * A directory is registered under an alias with addDirectory(); from then
 * on new and changed files of its local folder are copied to its distant
 * folder by a pass when the folder changes, periodically, and at once when
 * the station reports a change (notifyLocalFileChanged(),
 * notifyLocalFileDeleted(), the rename protocol lockForRename(),
 * commitRename() and abortRename()). Files that cannot be synchronised are
 * put in error and listed in errorFiles(), with the actions retrySync(),
 * retryAllErrors(), acknowledgeAllMissing() and deleteAllDistantMissing().
 *
 * The work runs on three threads of the manager's own ("SyncWorkerThread",
 * "SyncSynchronizerThread", "SyncObserverThread"); the manager itself and
 * every one of its signals belong to the thread that creates it. File names
 * are names inside a registered folder: a name that is empty, "." or "..",
 * or that holds a path separator ("/" or "\"), is refused with a critical
 * log line and changes nothing.
 *
 * The tracking database is reached under a fixed connection name, so only
 * one manager may exist in a process at a time.
 */
class SYNCLIB_EXPORT DSyncManager : public QObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(DSyncManager)

    //! Files handed to the worker whose synchronisation has not completed yet.
    Q_PROPERTY(int inProgressCount READ inProgressCount NOTIFY countersChanged)
    //! Tracked files waiting for work.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY countersChanged)
    //! Tracked files in error.
    Q_PROPERTY(int errorCount READ errorCount NOTIFY countersChanged)
    //! Tracked files up to date.
    Q_PROPERTY(int doneCount READ doneCount NOTIFY countersChanged)
    /*!
     * The last five completed synchronisations, newest first; maps with
     * "filePath", "fileName", "action" ("sync"), "succeeded" and "timestamp"
     * (local time, ISO 8601 without offset).
     */
    Q_PROPERTY(QVariantList recentEvents READ recentEvents NOTIFY recentEventsChanged)
    /*!
     * The files in error, by alias then file name; maps with "aliasName",
     * "fileName", "errorCode" and "status".
     */
    Q_PROPERTY(QVariantList errorFiles READ errorFiles NOTIFY countersChanged)

public:
    /*!
     * Opens the tracking database at \a databasePath and starts the three
     * threads; no directory is started yet. Each directory gets its trash
     * folder under \a trashPath, named after its alias. \a syncIntervalMs is
     * the period of the full passes; files whose names match one of the
     * wildcard \a excludedPatterns are left alone by the passes.
     */
    DSyncManager(const QString &databasePath, const QString &trashPath, int syncIntervalMs,
        const QStringList &excludedPatterns, QObject *parent = nullptr);
    /*!
     * Stops the threads. A thread that has not stopped after 2000 ms is
     * reported by errorOccurred() and then waited for: a copy in progress
     * finishes first.
     */
    ~DSyncManager() override;

    /*!
     * Registers the directory \a alias and creates its trash folder. A
     * missing local folder refuses it. A missing distant folder registers it
     * suspended, with a warning; otherwise it starts about 100 ms after the
     * last start request, one directory after the other.
     */
    bool addDirectory(const QString &alias, const QString &localPath, const QString &distantPath);
    //! Unregisters the directory \a alias with its tracking rows; its files stay.
    bool delDirectory(const QString &alias);
    //! Starts (queues the start of) or suspends the directory \a alias, as its share comes and goes.
    void setDirectoryAvailability(const QString &alias, bool available);
    bool isAliasDirectorySynchronised(const QString &alias) const;
    //! Whether a directory is registered with exactly \a localPath (compared as text).
    bool isLocalDirectorySynchronised(const QString &localPath) const;
    //! The alias of the directory registered with exactly \a localPath, or an empty text.
    QString getLocalDirSynchronizedAlias(const QString &localPath) const;

    //! Suspends every registered directory and the periodic passes; a second call does nothing.
    void pauseAll();
    //! Starts again exactly the directories that pauseAll() suspended.
    void resumeAll();
    bool isPausedAll() const;
    //! Nothing is in flight and no file-ready copy is pending.
    bool isIdle() const;

    int inProgressCount() const;
    int pendingCount() const;
    int errorCount() const;
    int doneCount() const;
    QVariantList recentEvents() const;
    QVariantList errorFiles() const;

    /*!
     * Retries the file in error \a fileName of \a alias by its error's
     * class: a missing local file is confirmed as deleted, a missing distant
     * copy is restored from the local file, any other error is resolved again.
     */
    Q_INVOKABLE void retrySync(const QString &alias, const QString &fileName);
    //! retrySync() for every listed file but those whose local file is missing.
    Q_INVOKABLE void retryAllErrors();
    //! retrySync() for every listed file whose local file is missing: each deletion is confirmed.
    Q_INVOKABLE void acknowledgeAllMissing();
    //! Moves every listed file whose distant copy is missing into its trash folder.
    Q_INVOKABLE void deleteAllDistantMissing();
    //! The user's text of the error \a code; empty for an unknown code.
    Q_INVOKABLE QString errorCodeMessage(int code) const;
    //! Whether the user can only acknowledge an error of \a code (the local file is missing).
    Q_INVOKABLE bool isAcknowledgeOnly(int code) const;
    //! Whether the user restores or deletes on an error of \a code (the distant copy is missing).
    Q_INVOKABLE bool isRestoreOrDelete(int code) const;
    //! Moves the local file \a fileName of \a alias, with its associated folder, into the trash folder.
    Q_INVOKABLE void moveToTrashFile(const QString &alias, const QString &fileName);
    /*!
     * Keeps \a oldFileName and \a newFileName of \a alias out of
     * synchronisation while the caller renames the local file; the caller
     * then calls commitRename() or abortRename(). False when the rename
     * cannot be protected (a name already locked, a copy in progress, …).
     */
    Q_INVOKABLE bool lockForRename(const QString &alias, const QString &oldFileName, const QString &newFileName);
    //! The local rename succeeded: the distant copy and the tracking row follow it, then the lock goes.
    Q_INVOKABLE void commitRename(const QString &alias, const QString &oldFileName, const QString &newFileName);
    //! The local rename failed: the lock goes and nothing is renamed.
    Q_INVOKABLE void abortRename(const QString &alias, const QString &oldFileName, const QString &newFileName);
    //! The station wrote \a fileName of \a alias: it is copied now.
    Q_INVOKABLE void notifyLocalFileChanged(const QString &alias, const QString &fileName);
    //! The station deleted \a fileName of \a alias: it is recorded as deleted and its distant copy removed.
    Q_INVOKABLE void notifyLocalFileDeleted(const QString &alias, const QString &fileName);
    //! The user deleted \a fileName of \a alias: it is recorded as deleted; the distant copy stays.
    Q_INVOKABLE void tombstoneLocalFile(const QString &alias, const QString &fileName);

    /*!
     * Pauses (unless paused already), waits up to \a drainTimeoutMs for the
     * work in flight by running this thread's events, wipes the tracking
     * database and resumes when it paused. Returns the wipe's result.
     */
    bool resetSyncDatabase(int drainTimeoutMs);
    /*!
     * Deletes and recreates the tracking database at once; the counters
     * start again from the empty file. Returns whether the old file was
     * deleted and the new one is usable.
     */
    bool wipeSyncDatabaseFile();
    /*!
     * Asks for the freshest local copy of \a path. When \a path lies in the
     * distant folder of a registered directory, the local copy is brought up
     * to date from it first if it is missing or older than the share's;
     * otherwise \a path is used as it stands. Every request is answered once
     * by fileReady(), at once when no copy is needed, else after the copy or
     * its 15 s time-out; requests are answered in the order they were made.
     * A copy that timed out is withdrawn: it never replaces the local copy
     * the caller goes on with.
     */
    void requestFileReady(const QString &path);

public slots:
    //! Runs a full pass over all started directories now, unless paused.
    void requestSync();

signals:
    //! The answer to requestFileReady(): the path to open, and whether a file is there.
    void fileReady(const QString &resolvedPath, bool found);
    void syncStarted(const QString &filePath);
    void syncCompleted(const QString &filePath, bool succeeded);
    //! Texts beginning "ERROR: " tell a refused operation, "Warning: " one only partly done.
    void errorOccurred(const QString &message);
    //! The number of files in flight reached 0 (true) or left it (false).
    void idleChanged(bool idle);
    void countersChanged();
    void recentEventsChanged();

private:
    QScopedPointer<DSyncManagerPrivate> d_ptr;
};
