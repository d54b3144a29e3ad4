#pragma once

// Internal to the synchronisation library: this header is not installed with
// the public ones. The class is exported only so that the library's own tests
// can reach it.

#include <sync/synclib_global.h>

#include <utilities/kernel/station_timings.h>

#include <QFileSystemWatcher>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

/*!
 * Tells the synchroniser when to look at the registered folders.
 *
 * Each watched local folder is reported once per burst of changes, by
 * directoryChanged(), when it has been quiet for 1000 ms; folders debounce
 * independently. A repeating timer asks for a full pass over all folders
 * with periodicSyncNeeded(). Only the watched folder itself is observed, not
 * its subfolders. The observer reads no database and touches no file.
 *
 * It is meant to live on a thread of its own and to be driven through
 * queued invocations of its slots. Folder paths are used exactly as given:
 * no normalisation, so a path must be passed the same way to watch and to
 * unwatch it.
 */
class SYNCLIB_EXPORT DSyncObserver : public QObject
{
    Q_OBJECT

public:
    //! Prepares the periodic timer with \a syncIntervalMs; starts nothing.
    explicit DSyncObserver(int syncIntervalMs, QObject *parent = nullptr);
    //! Cancels every pending burst without a signal and stops the periodic timer.
    ~DSyncObserver() override;

    //! The quiet period, 1000 ms by default, that a folder must keep after its
    //! last change before directoryChanged(). A test that tells a copy made at
    //! once from the watcher's pass lengthens it, so that no machine is slow
    //! enough to blur the two. Applies to bursts that begin afterwards.
    static constexpr StationTiming DebounceTiming { "sync.observer.debounce", 1000 };
    static int debounceInterval() { return DebounceTiming.ms(); }

public slots:
    /*!
     * Watches \a localDirPath as the folder of directory \a directoryId. A
     * folder the watcher refuses (missing, or already watched) is reported
     * by errorOccurred() and keeps the identifier it had, if any.
     */
    void addDirectoryToWatch(int directoryId, const QString &localDirPath);
    /*!
     * Stops watching \a localDirPath and cancels its pending burst, even when
     * the folder was not watched. \a directoryId is not used: the path alone
     * names the folder.
     */
    void removeDirectoryFromWatch(int directoryId, const QString &localDirPath);
    /*!
     * Starts the periodic timer if it is stopped. A positive \a interval
     * replaces the current one first (a running countdown then starts over);
     * zero or a negative value keeps it.
     */
    void startPeriodicSync(int interval);
    //! Stops the periodic timer; watched folders and pending bursts go on.
    void stopPeriodicSync();
    //! Starts the periodic timer if it is stopped; a running countdown is left alone.
    void startObserving();

signals:
    //! The folder of \a directoryId changed and has been quiet for debounceInterval() since.
    void directoryChanged(int directoryId);
    //! The periodic timer expired: every directory should be looked at.
    void periodicSyncNeeded();
    void errorOccurred(const QString &message);

private slots:
    void onDirectoryChanged(const QString &dirPath);
    void onDebounceTimerExpired();
    void onPeriodicSyncTimerExpired();

private:
    QFileSystemWatcher m_watcher;
    // The folders with a burst in progress; the timers are children of the observer.
    QHash<QString, QTimer *> m_debounceTimers;
    QHash<QString, int> m_watchedDirs;
    QTimer m_periodicTimer;
    // Callers are serialised on the observer's thread already; the lock keeps
    // the slots safe should one ever be called directly from elsewhere.
    QMutex m_mutex;
};
