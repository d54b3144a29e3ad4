#pragma once

#include <utilities/kernel/station_timings.h>
#include <utilities/utilslib_global.h>

#include <QObject>
#include <QPointer>
#include <QString>

class DirectoryCheckerThread;
class QFileSystemWatcher;
class QTimer;

/*!
 * Watches one folder that may be a mount point (a USB key, the local folder
 * of a network share) and reports whether it is mounted, without ever
 * blocking the caller's thread.
 *
 * The folder is checked at once by setPath(), then whenever the check timer
 * ends and whenever the mounted folder changes. Without a remote source a
 * check is a plain existence test. With one, the check runs in a worker
 * thread and is abandoned, as not mounted, after checkTimeoutMs(): a hung
 * network mount never holds up the caller. Checks take the process-wide
 * check slot of DirectoriesAccessMutex; a refused check runs again when the
 * arbiter announces this folder.
 *
 * The first result after construction is reported by sigSetMountPathDone()
 * and directoryMountingChanged(); every later change of state by
 * directoryMountingChanged() alone.
 */
class UTILSLIB_EXPORT Directory : public QObject
{
    Q_OBJECT

public:
    //! How long a threaded check may take before it is abandoned, unless a test shortened CheckTimeoutTiming.
    static constexpr int DefaultCheckTimeoutMs = 10000;
    //! The time-out of threaded checks as a station timing; a value below 1 gives DefaultCheckTimeoutMs.
    static constexpr StationTiming CheckTimeoutTiming { "directory.check.timeout", DefaultCheckTimeoutMs };

    /*!
     * A Directory that checks every \a checkIntervalMs. A non-empty
     * \a remoteSource (the share behind the folder) selects the threaded,
     * time-limited check.
     */
    Directory(int checkIntervalMs, const QString &remoteSource, QObject *parent = nullptr);
    /*!
     * Abandons a check still running: the check slot it holds is released,
     * and its worker thread deletes itself when the check returns.
     */
    ~Directory() override;

    //! False lets threaded checks pass without testing, keeping the mount state; plain existence tests go on.
    void setCheckEnabled(bool enabled);
    bool isCheckEnabled() const { return m_checkEnabled; }

    //! The time-out of threaded checks for every Directory of the process (CheckTimeoutTiming).
    static int checkTimeoutMs();

public slots:
    //! Watches \a path. A new path is first reported as not mounted; the folder is then checked at once.
    void setPath(const QString &path);

signals:
    //! The first result of this Directory; emitted once in its life.
    void sigSetMountPathDone(bool isMounted);
    void directoryMountingChanged(bool isMounted);

private slots:
    void sltwatcherDirChanged(const QString &path);
    void sltCheckDirectoryMounted();
    void sltCheckTaskCompletion();
    void setIsMounted(bool isMounted);

private:
    void startThreadedCheck();
    void releaseCheckerThread();
    void releaseCheckSlot();

    QString m_remoteSource;
    QString m_path;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_checkTimeout = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    QPointer<DirectoryCheckerThread> m_checkerThread;
    bool m_isMounted = false;
    bool m_resultReported = false;
    bool m_checkEnabled = true;
    bool m_holdsCheckSlot = false;
};
