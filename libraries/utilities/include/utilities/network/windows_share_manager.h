#pragma once

#include <utilities/utilslib_global.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DProcessRunner;
class Directory;
class QTemporaryFile;
class QTimer;
struct DProcessResult;

/*!
 * Keeps one SMB/CIFS share of a file server mounted on a local folder for
 * as long as the server can be reached.
 *
 * start() waits for a usable network, then pings the server with a growing
 * delay until it answers (server detection). A mount attempt hands the
 * mount point to a Directory watcher and runs the mount command, the
 * account in a credentials file private to the station's account that
 * lives only while the command runs; a failed command is retried, three
 * attempts in all, before a permanent error that waits for
 * retryConnection(). While mounted, the server is pinged every 5 s (every
 * 2 s once a ping failed) and the share is unmounted after five failures in
 * a row, after which detection starts again.
 *
 * The share counts as mounted only while the watcher finds the folder and
 * the mount table lists it as a mount point: the folder is created before
 * the mount command runs, and a failed mount would leave it behind.
 *
 * Every step is a status with a translated message (statusChanged()); the
 * owner follows the manager through its other signals. The password goes
 * into the credentials file only: never onto a command line, into a log
 * line, a status message or a signal.
 *
 * A manager runs on the thread of its owner. Its pings block that thread
 * for up to 1.1 s each, and an unmount for up to about 3 s.
 */
class UTILSLIB_EXPORT WindowsShareManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(EnWindowsShareManagerStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)

public:
    enum EnWindowsShareManagerStatus {
        CeWsmsError = -1, //!< a mount or unmount command reported an error
        CeWsmsUnmounted = 0,
        CeWsmsMounted = 1,
        CeWsmsUnmounting = 20,
        CeWsmsMounting = 21,
        CeWsmsDetectingServer = 22, //!< waiting for the server to answer a ping
        CeWsmsRetryingMount = 23, //!< waiting for the next mount attempt
        CeWsmsPermanentError = 24, //!< every mount attempt failed; see retryConnection()
    };
    Q_ENUM(EnWindowsShareManagerStatus)

    enum EnExecutionEnvironments {
        CeEeLinux = 0,
        CeEeWindows = 1,
        CeEeMacOs = 2,
    };
    Q_ENUM(EnExecutionEnvironments)

    //! The delays of the manager, in milliseconds.
    struct Timings
    {
        //! Between failed ping cycles, by failure; the last one repeats.
        QList<int> pingIntervalsMs { 5000, 10000, 20000, 40000, 60000, 120000 };
        //! Before the next mount attempt.
        int mountRetryDelayMs = 5000;
        //! Between health pings while the server answers.
        int healthyCheckPeriodMs = 5000;
        //! Between health pings once one failed.
        int suspectCheckPeriodMs = 2000;
    };

    //! Mount attempts before the permanent error.
    static constexpr int MaxMountAttempts = 3;
    //! Time-out of every ping of the server.
    static constexpr int PingTimeoutMs = 1000;
    //! Failed health pings in a row that give the share up.
    static constexpr int MaxHealthFailures = 5;
    //! How long an unmount may run before it is killed.
    static constexpr int UmountTimeoutMs = 2000;
    //! How long a mount may run before it is killed and counted as failed.
    static constexpr int MountTimeoutMs = 60000;

    /*!
     * A manager of the share \a sharePath of the server \a address, mounted
     * on \a mountPoint with the account \a domain, \a identifier and
     * \a password; \a aliasName names the folder in messages, and
     * \a pollingIntervalMs paces the mount checks. Nothing starts before
     * start().
     */
    WindowsShareManager(const QString &address, const QString &domain, const QString &identifier,
                        const QString &password, const QString &sharePath, const QString &mountPoint,
                        const QString &aliasName, int pollingIntervalMs, QObject *parent = nullptr);
    //! Unmounts a mounted share, blocking as umountWindowsShare() does.
    ~WindowsShareManager() override;

    EnWindowsShareManagerStatus status() const { return m_status; }
    //! The translated message of the latest status change.
    QString statusMessage() const { return m_statusMessage; }

    //! The delay the next failed ping cycle waits.
    int getCurrentPingInterval() const;

    //! Whether the station has a usable network (NetworkShareSystem::usableNetwork()).
    static bool checkNetworkInterface();

    /*!
     * Unmounts \a mountPath lazily, waiting at most \a timeoutMs; true when
     * the command ended with exit code 0 in time.
     */
    static bool umountOrphanMountPoint(const QString &mountPath, int timeoutMs);

    Timings timings() const { return m_timings; }
    //! Replaces the delays; for tests, which cannot wait for minutes.
    void setTimings(const Timings &timings);

public slots:
    //! Waits for a usable network (at most about as long as the polling interval), then detects the server.
    void start();
    //! One mount attempt.
    void mountWindowsShare();
    /*!
     * Unmounts the share if it is mounted, and stops detection, retries and
     * health pings in any case. A mount attempt under way is cancelled as
     * cancelRetry() cancels it: a command already running is left to end,
     * but its failure leads to CeWsmsUnmounted rather than a retry.
     */
    void umountWindowsShare();
    //! After an error or the permanent error: detection again, with a fresh count of attempts.
    void retryConnection();
    /*!
     * Stops detection and retries and returns to CeWsmsUnmounted, without
     * unmounting. A mount command already running is left to end, but its
     * failure no longer leads to a retry or the permanent error, and an
     * attempt still waiting for its Directory runs no command; the next
     * mount attempt counts again.
     */
    void cancelRetry();

signals:
    void statusChanged();
    void connectionChanged(const QString &mountPoint, bool connected);
    void serverDetectionStarted();
    void serverDetectionRetrying(int nextIntervalMs);
    void serverResponded();
    void mountAttemptStarted(int attemptNumber, int maxAttempts);
    void mountAttemptFailed(int attemptNumber, int maxAttempts, const QString &reason);
    void permanentMountFailure(const QString &reason);

private slots:
    void onSetMountPathDone(bool isMounted);
    void onDirectoryStatusChanged(bool isMounted);
    void onProcessFinished(const DProcessResult &result);
    void onPingTimerTimeout();
    void onMountRetryTimerTimeout();
    void onHealthCheckTimeout();

private:
    enum class Command { None, Mount, Umount };

    bool setStatus(EnWindowsShareManagerStatus status, int code);
    QString messageOf(EnWindowsShareManagerStatus status, int code) const;
    bool ensureDirectory();
    void onErrorOutput(const QByteArray &standardError);
    void applyMountedState(bool isMounted);
    bool runMountProcess();
    bool runUmountProcess();
    bool startCommand(Command command, const QStringList &commandLine, int timeoutMs);
    QString writeCredentialsFile(QString &failure);
    void removeCredentialsFile();
    void onMountProcessFinished(const DProcessResult &result);
    void onUmountProcessFinished(const DProcessResult &result);
    void failMountAttempt(const QString &reason, int code);
    void endCancelledAttempt();
    void removeMountPointIfEmpty();
    void startServerDetection();
    void schedulePingRetry();
    int getCurrentPingIntervalInternal() const;
    void scheduleNextMountAttempt();
    void startContinuousHealthMonitoring();
    void stopContinuousHealthMonitoring();
    void setDirectoryChecksEnabled(bool enabled);
    bool pingServerWithTimeout(int timeoutMs) const;
    QString mountPointName() const;

    DProcessRunner *m_process = nullptr;
    // The command running, or ended with its end not handled yet.
    Command m_command = Command::None;
    // Commands that ended while m_command moved on, their ends still queued; oldest first.
    QList<Command> m_endedCommands;
    std::unique_ptr<QTemporaryFile> m_credentialsFile;

    const QString m_address;
    const QString m_domain;
    const QString m_identifier;
    const QString m_password;
    const QString m_sharePath;
    const QString m_mountPoint;
    const QString m_aliasName;
    QString m_statusMessage;
    EnWindowsShareManagerStatus m_status = CeWsmsUnmounted;
    const int m_pollingIntervalMs;
    bool m_lastKnownMounted = false;
    // What the Directory itself said last: it reports changes only, so a
    // mount attempt that reuses it has to start from this.
    bool m_directoryReportsMounted = false;
    // Whether the Directory has been given the mount point, and so has
    // given the only first answer of its life.
    bool m_directoryAnswered = false;
    QPointer<Directory> m_directory;
    int m_networkDownCount = 0;
    int m_networkOkCount = 0;
    const EnExecutionEnvironments m_executionEnvironment = CeEeLinux;
    Timings m_timings;
    QTimer *m_pingTimer = nullptr;
    int m_pingAttemptIndex = 0;
    QTimer *m_mountRetryTimer = nullptr;
    int m_mountAttemptCount = 0;
    // Set by cancelRetry() and umountWindowsShare() for the attempt under way, cleared by the next one.
    bool m_attemptCancelled = false;
    QTimer *m_healthCheckTimer = nullptr;
    int m_healthFailureCount = 0;
};
