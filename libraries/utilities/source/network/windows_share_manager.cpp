/*
 * Keeps a network share mounted by moving through the states of m_status. start() waits for the
 * network, detection pings the server until it answers, and mountWindowsShare() then asks a
 * Directory about the mount point before a mount command is run. Command ends and Directory
 * reports arrive as queued calls; the reports, checked against the mount table, decide whether the
 * share counts as mounted. While it does, a health check pings the server and, after repeated
 * failures, unmounts and goes back to detection. m_command allows one mount or unmount command at
 * a time.
 */
#include <utilities/network/windows_share_manager.h>

#include <utilities/processes/d_process_runner.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/storage/directory.h>
#include <utilities/network/network_share_system.h>
#include <utilities/network/ping_process_handler.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <new>
#include <utility>

#include <unistd.h>

namespace {

// The unmount waits for the mount point to leave the mount table, or to
// empty, this many times.
constexpr int c_removalPasses = 5;
// Slept between passes only: 5 passes wait at most 4 x 100 = 400 ms.
constexpr int c_removalPassDelayMs = 100;
// Time for a killed unmount to be reaped.
constexpr int c_umountKillWaitMs = 500;

// Fills the placeholders a text really holds: a message without its
// translation is the bare identifier, which has none.
QString fillPlaceholders(const QString &text, const QString &first, const QString &second = QString())
{
    const bool hasFirst = text.contains(QLatin1String("%1"));
    const bool hasSecond = !second.isNull() && text.contains(QLatin1String("%2"));
    // Both are filled in one call, so a "%2" inside the first value is not replaced. "%1: error
    // %2" with "Office" and "32" gives "Office: error 32".
    if (hasFirst && hasSecond)
        return text.arg(first, second);
    if (hasFirst)
        return text.arg(first);
    if (hasSecond)
        return text.arg(second);
    return text;
}

// A folder only the station's account can enter.
bool isPrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One permission bit for group or others is enough to refuse: mode 0700 passes, 0750 does not.
    return info.isDir() && info.ownerId() == ::geteuid() && !(info.permissions() & shared);
}

// The mount point's last component as a plain file-name prefix: the path of
// the credentials file is a mount option, where a comma would end it.
QString credentialsFilePrefix(const QString &mountPoint)
{
    // cleanPath() drops a trailing slash, which would otherwise leave an empty file name.
    // "/mnt/My,Share/" becomes "My_Share_credentials", and "/" falls back to "share_credentials".
    QString name = QFileInfo(QDir::cleanPath(mountPoint)).fileName();
    for (QChar &c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return (name.isEmpty() ? QStringLiteral("share") : name) + QStringLiteral("_credentials");
}

bool removeEmptyFolder(const QString &path)
{
    const QFileInfo info(path);
    // rmdir() refuses a folder with content, so nothing in it can be lost here.
    return info.dir().rmdir(info.fileName());
}

} // namespace

// Only wires up the parts; nothing runs until start() or another method is called. The process
// runner and the timers are children of this object and go with it.
WindowsShareManager::WindowsShareManager(const QString &address, const QString &domain, const QString &identifier,
                                         const QString &password, const QString &sharePath,
                                         const QString &mountPoint, const QString &aliasName, int pollingIntervalMs,
                                         QObject *parent)
    : QObject(parent)
    , m_process(new DProcessRunner(this))
    , m_address(address)
    , m_domain(domain)
    , m_identifier(identifier)
    , m_password(password)
    , m_sharePath(sharePath)
    , m_mountPoint(mountPoint)
    , m_aliasName(aliasName)
    , m_pollingIntervalMs(pollingIntervalMs)
    , m_pingTimer(new QTimer(this))
    , m_mountRetryTimer(new QTimer(this))
    , m_healthCheckTimer(new QTimer(this))
{
    m_pingTimer->setObjectName(QStringLiteral("pingTimer"));
    m_mountRetryTimer->setObjectName(QStringLiteral("mountRetryTimer"));
    m_healthCheckTimer->setObjectName(QStringLiteral("healthCheckTimer"));
    // Single shots, because each handler decides whether and after what delay it runs again.
    for (QTimer *timer : { m_pingTimer, m_mountRetryTimer, m_healthCheckTimer })
        timer->setSingleShot(true);
    connect(m_pingTimer, &QTimer::timeout, this, &WindowsShareManager::onPingTimerTimeout);
    connect(m_mountRetryTimer, &QTimer::timeout, this, &WindowsShareManager::onMountRetryTimerTimeout);
    connect(m_healthCheckTimer, &QTimer::timeout, this, &WindowsShareManager::onHealthCheckTimeout);
    // Queued even when the command ends inside the unmount's wait, so that
    // its end is handled once the unmount has returned.
    connect(m_process, &DProcessRunner::finished, this, &WindowsShareManager::onProcessFinished,
        Qt::QueuedConnection);
}

WindowsShareManager::~WindowsShareManager()
{
    m_pingTimer->stop();
    m_mountRetryTimer->stop();
    m_healthCheckTimer->stop();
    // Can block for the unmount's time-out and the removal passes. The runner is still alive here,
    // as children are deleted after this body.
    umountWindowsShare();
}

int WindowsShareManager::getCurrentPingInterval() const
{
    return getCurrentPingIntervalInternal();
}

int WindowsShareManager::getCurrentPingIntervalInternal() const
{
    const QList<int> &intervals = m_timings.pingIntervalsMs;
    // The index may run past the list and is held at the last entry: with three intervals, attempt
    // index 7 uses entry 2. The list must not be empty, which setTimings() ensures.
    return intervals.at(qBound(0, m_pingAttemptIndex, intervals.size() - 1));
}

bool WindowsShareManager::checkNetworkInterface()
{
    return NetworkShareSystem::usableNetwork();
}

void WindowsShareManager::setTimings(const Timings &timings)
{
    m_timings = timings;
    // An empty list would leave getCurrentPingIntervalInternal() without an entry to pick.
    if (m_timings.pingIntervalsMs.isEmpty())
        m_timings.pingIntervalsMs = Timings().pingIntervalsMs;
}

// Status

bool WindowsShareManager::setStatus(EnWindowsShareManagerStatus status, int code)
{
    // A repeated status changes nothing, not even the message when the code differs.
    // mountWindowsShare() relies on the false result.
    if (status == m_status)
        return false;
    // Message and status are both in place before the signal, so a listener reads a matching pair.
    m_statusMessage = messageOf(status, code);
    m_status = status;
    emit statusChanged();
    return true;
}

QString WindowsShareManager::messageOf(EnWindowsShareManagerStatus status, int code) const
{
    struct StatusText
    {
        EnWindowsShareManagerStatus status;
        const char *id;
        bool withCode;
    };
    // The table holds only marked identifiers; the translation is looked up at each call, in the
    // language loaded by then.
    static const StatusText texts[] = {
        //% "%1: error %2"
        { CeWsmsError, QT_TRID_NOOP("WindowsShareManager_Mount_point__1___Error__2_occurred"), true },
        //% "%1 unmounted"
        { CeWsmsUnmounted, QT_TRID_NOOP("WindowsShareManager_Mount_point__1_unmounted"), false },
        //% "%1 mounted"
        { CeWsmsMounted, QT_TRID_NOOP("WindowsShareManager_Mount_point__1_mounted"), false },
        //% "Unmounting %1..."
        { CeWsmsUnmounting, QT_TRID_NOOP("WindowsShareManager_Unmounting_mount_point__1"), false },
        //% "Mounting %1..."
        { CeWsmsMounting, QT_TRID_NOOP("WindowsShareManager_Mounting_mount_point__1"), false },
        //% "Looking for the server of %1..."
        { CeWsmsDetectingServer, QT_TRID_NOOP("WindowsShareManager_Detecting_server_for_mount_point__1"), false },
        //% "Mounting %1 again..."
        { CeWsmsRetryingMount, QT_TRID_NOOP("WindowsShareManager_Retrying_mount_for_mount_point__1"), false },
        //% "%1: permanent error %2"
        { CeWsmsPermanentError, QT_TRID_NOOP("WindowsShareManager_Mount_point__1___Permanent_error__2"), true },
    };
    for (const StatusText &text : texts) {
        if (text.status == status)
            return fillPlaceholders(qtTrId(text.id), m_aliasName, text.withCode ? QString::number(code) : QString());
    }
    // A status without an entry gets an empty message.
    return QString();
}

void WindowsShareManager::onErrorOutput(const QByteArray &standardError)
{
    // Set directly rather than through setStatus(), because the message comes from the program and
    // listeners must hear of it even if the status was an error already.
    m_status = CeWsmsError;
    QByteArray output = standardError;
    // Text after a null character is dropped, so that it does not end up in the message.
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    QString text = QString::fromUtf8(output);
    // A program may echo what it was given; the message is logged and shown.
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("********"));
    //% "Error with %1: %2"
    m_statusMessage = fillPlaceholders(qtTrId("WindowsShareManager_Error_with_mount_point__1___2"), m_aliasName, text);
    D_LOG(critical) << m_statusMessage;
    emit statusChanged();
}

// Network gate and server detection

void WindowsShareManager::start()
{
    // Three good checks are needed: the first two raise the count to 1 and 2 and wait, the third
    // goes on. With a polling interval of 3000 ms the waits are 1000 ms each, so detection starts
    // after about 2 s.
    if (checkNetworkInterface()) {
        if (m_networkOkCount <= 1) {
            ++m_networkOkCount;
            m_networkDownCount = 0;
            QTimer::singleShot(m_pollingIntervalMs / 3, this, &WindowsShareManager::start);
            return;
        }
    } else if (m_networkDownCount <= 2) {
        // Three failed checks wait; the fourth goes on to detection without a network, where
        // onPingTimerTimeout() tests the network again before each ping.
        ++m_networkDownCount;
        QTimer::singleShot(m_pollingIntervalMs / 3, this, &WindowsShareManager::start);
        return;
    }
    // Cleared so that a later start() goes through the same waits.
    m_networkOkCount = 0;
    m_networkDownCount = 0;
    ensureDirectory();
    startServerDetection();
}

void WindowsShareManager::startServerDetection()
{
    m_pingAttemptIndex = 0;
    // Must come before the first ping: onPingTimerTimeout() gives up at once while the status is
    // still mounted.
    setStatus(CeWsmsDetectingServer, 0);
    emit serverDetectionStarted();
    // The first ping is made right here rather than after an interval, and holds up the caller
    // until it ends.
    onPingTimerTimeout();
}

void WindowsShareManager::onPingTimerTimeout()
{
    if (m_status == CeWsmsMounted) {
        m_pingTimer->stop();
        return;
    }
    // The network is tested first, which spares the wait for a ping that could not get out.
    if (checkNetworkInterface() && pingServerWithTimeout(PingTimeoutMs)) {
        m_pingTimer->stop();
        emit serverResponded();
        m_pingAttemptIndex = 0;
        // An answering server opens a new round with the full number of mount attempts.
        m_mountAttemptCount = 0;
        mountWindowsShare();
        return;
    }
    schedulePingRetry();
}

void WindowsShareManager::schedulePingRetry()
{
    // Read before the index moves on, so the first retry uses the first interval. Intervals of 1,
    // 2 and 5 s give waits of 1, 2, 5, 5 s and so on.
    const int delay = getCurrentPingIntervalInternal();
    emit serverDetectionRetrying(delay);
    m_pingTimer->start(delay);
    ++m_pingAttemptIndex;
}

bool WindowsShareManager::pingServerWithTimeout(int timeoutMs) const
{
    return pingNetworkHost(m_address, timeoutMs);
}

void WindowsShareManager::retryConnection()
{
    m_pingTimer->stop();
    m_mountRetryTimer->stop();
    m_pingAttemptIndex = 0;
    m_mountAttemptCount = 0;
    if (m_status != CeWsmsPermanentError && m_status != CeWsmsError)
        return;
    // Leaves the error states, from which mountWindowsShare() would refuse to begin.
    setStatus(CeWsmsUnmounted, 0);
    startServerDetection();
}

void WindowsShareManager::cancelRetry()
{
    m_pingTimer->stop();
    m_mountRetryTimer->stop();
    m_pingAttemptIndex = 0;
    m_mountAttemptCount = 0;
    // A mount command already running is not stopped; the flag makes its failure end quietly,
    // without a retry.
    m_attemptCancelled = true;
    setStatus(CeWsmsUnmounted, 0);
}

// Mounting

bool WindowsShareManager::ensureDirectory()
{
    // An existing Directory is kept, together with its connections and its last report.
    if (m_directory)
        return true;
    m_directory = new (std::nothrow) Directory(m_pollingIntervalMs, m_address, this);
    if (!m_directory)
        return false;
    // A new Directory has reported nothing yet, so the record of the previous one must not carry
    // over.
    m_directoryAnswered = false;
    m_directoryReportsMounted = false;
    // Queued, so that a report sent from inside setPath() is handled after the calling method has
    // finished.
    connect(m_directory.data(), &Directory::directoryMountingChanged, this,
        &WindowsShareManager::onDirectoryStatusChanged, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(m_directory.data(), &Directory::sigSetMountPathDone, this, &WindowsShareManager::onSetMountPathDone,
        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    return true;
}

void WindowsShareManager::mountWindowsShare()
{
    if (m_pingTimer->isActive())
        m_pingTimer->stop();
    // Mounting, mounted, unmounting and the error states are left out, which keeps a second
    // attempt from starting beside one under way.
    const bool mayMount
        = m_status == CeWsmsUnmounted || m_status == CeWsmsDetectingServer || m_status == CeWsmsRetryingMount;
    // setStatus() stands last because it acts: the status moves to mounting only when the other
    // conditions hold.
    if (!mayMount || m_mountPoint.isEmpty() || m_address.isEmpty() || m_sharePath.isEmpty()
        || !setStatus(CeWsmsMounting, 0))
        return;

    // A cancellation applies to the attempt it hit, not to this new one.
    m_attemptCancelled = false;
    ++m_mountAttemptCount;
    emit mountAttemptStarted(m_mountAttemptCount, MaxMountAttempts);

    // runUmountProcess() drops the Directory, so the first mount after an unmount needs a new one.
    if (!m_directory) {
        D_LOG(critical) << "[WSM] Re-creating Directory after unmount cycle for" << m_aliasName;
        if (!ensureDirectory()) {
            D_LOG(critical) << "[WSM] CRITICAL: Failed to re-create Directory for" << m_aliasName;
            return;
        }
    }

    // Remembered before the flag is set, as it decides below whether an answer will come by
    // itself.
    const bool answeredBefore = m_directoryAnswered;
    m_directoryAnswered = true;
    m_directory->setPath(m_mountPoint);
    if (answeredBefore) {
        // A Directory answers first once in its life and then reports only
        // changes: an attempt that reuses it starts from its last report.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the call runs: a report may have arrived meanwhile and started
            // the mount or changed the status.
            if (m_status == CeWsmsMounting && m_command == Command::None)
                onSetMountPathDone(m_directoryReportsMounted);
        });
    }
}

void WindowsShareManager::onSetMountPathDone(bool isMounted)
{
    m_directoryReportsMounted = isMounted;
    // Both must agree, since a plain folder at the mount point is not a share. A share found
    // mounted already is taken over without running a command.
    if (isMounted && NetworkShareSystem::isActiveMountPoint(m_mountPoint)) {
        m_mountAttemptCount = 0;
        m_pingAttemptIndex = 0;
        applyMountedState(true);
        startContinuousHealthMonitoring();
    } else if (!m_attemptCancelled) {
        runMountProcess();
    } else {
        endCancelledAttempt();
    }
}

bool WindowsShareManager::runMountProcess()
{
    QStringList commandLine;
    // Filled when a command cannot be built; it then becomes the reason passed to
    // failMountAttempt().
    QString failure;
    if (m_executionEnvironment == CeEeLinux) {
        // These three values go onto the command line, so they are checked before the credentials
        // file is written.
        if (!NetworkShareSystem::isValidHost(m_address) || !NetworkShareSystem::isValidSharePath(m_sharePath)
            || !NetworkShareSystem::isValidMountPoint(m_mountPoint)) {
            failure = QStringLiteral("Refused server address, share path or mount point");
        } else {
            const QString credentialsPath = writeCredentialsFile(failure);
            if (!credentialsPath.isEmpty())
                commandLine = NetworkShareSystem::mountCommand(m_address, m_sharePath, m_mountPoint, credentialsPath);
        }
    }
    if (commandLine.isEmpty()) {
        D_LOG(critical) << "ERROR: Failure to mount network folder:" << m_aliasName << failure;
        // A command that cannot be built will not be built on a later try
        // either; counting the attempt leads to the permanent error rather
        // than leaving the manager in CeWsmsMounting.
        if (!failure.isEmpty())
            failMountAttempt(failure, -1);
        return false;
    }

    // Failure here is only logged; the mount command still runs and its own result decides the
    // attempt.
    if (!QFileInfo::exists(m_mountPoint) && !QDir().mkpath(m_mountPoint))
        D_LOG(critical) << "[WSM::runMountProcess] Failed to create mount point directory:" << m_mountPoint;

    if (!startCommand(Command::Mount, commandLine, MountTimeoutMs)) {
        D_LOG(critical) << "ERROR: Failure to mount network folder:" << m_aliasName;
        // The command never started, so no end will arrive to remove the file. The code -1 below
        // stands in for an exit code that does not exist.
        removeCredentialsFile();
        failMountAttempt(QStringLiteral("Another mount or unmount command is still running"), -1);
        return false;
    }
    return true;
}

QString WindowsShareManager::writeCredentialsFile(QString &failure)
{
    // Checked before anything is written, because each field becomes one line of the file.
    for (const QString *field : { &m_identifier, &m_password, &m_domain }) {
        if (!NetworkShareSystem::isValidAccountField(*field)) {
            failure = QStringLiteral("The account holds a line break");
            return QString();
        }
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The file holds the password, so without a private folder the attempt fails rather than using
    // another place.
    if (folder.isEmpty() || !isPrivateFolder(folder)) {
        failure = QStringLiteral("No private folder for the credentials file");
        return QString();
    }

    // Created exclusively, under a unique name and readable by its owner only.
    auto file = std::make_unique<QTemporaryFile>(
        folder + QLatin1Char('/') + credentialsFilePrefix(m_mountPoint) + QStringLiteral(".XXXXXX"));
    if (!file->open()) {
        failure = QStringLiteral("Cannot create the credentials file: ") + file->errorString();
        return QString();
    }
    // One entry per line, for example "username=anna", then "password=..." and, if a domain is
    // set, "domain=OFFICE".
    QByteArray content = "username=" + m_identifier.toUtf8() + "\npassword=" + m_password.toUtf8() + '\n';
    if (!m_domain.isEmpty())
        content += "domain=" + m_domain.toUtf8() + '\n';
    // Writing is buffered; flush() brings out an error such as a full disk while it can still be
    // reported.
    const bool written = file->write(content) == content.size() && file->flush();
    // Overwrites the password in this buffer, whether or not the write succeeded.
    content.fill('\0');
    if (!written) {
        failure = QStringLiteral("Cannot write the credentials file: ") + file->errorString();
        return QString();
    }
    file->close();
    const QString path = file->fileName();
    // credentialsFilePrefix() cleans just the file name, so the folder part can still hold a
    // comma, which would split the mount option.
    if (path.contains(QLatin1Char(','))) {
        failure = QStringLiteral("The folder of the credentials file holds a comma");
        return QString();
    }
    // A QTemporaryFile deletes its file when destroyed. Keeping the object keeps the file for the
    // mount command, while the early returns above remove theirs by dropping it.
    m_credentialsFile = std::move(file);
    return path;
}

void WindowsShareManager::removeCredentialsFile()
{
    if (!m_credentialsFile)
        return;
    // A file that is already gone is no failure and is not logged.
    if (QFileInfo::exists(m_credentialsFile->fileName()) && !m_credentialsFile->remove())
        D_LOG(critical) << "[WSM] Failure to remove credentials file for" << mountPointName();
    m_credentialsFile.reset();
}

bool WindowsShareManager::startCommand(Command command, const QStringList &commandLine, int timeoutMs)
{
    // The slot is held until onProcessFinished() handles the end, or until the unmount moves an
    // ended mount to m_endedCommands. The command line must not be empty, as its first entry is
    // the program.
    if (m_command != Command::None)
        return false;
    m_command = command;
    // A program that cannot start still ends in finished(), as FailedToStart.
    m_process->start(commandLine.first(), commandLine.mid(1), timeoutMs);
    return true;
}

void WindowsShareManager::onProcessFinished(const DProcessResult &result)
{
    // The ends come in the order the commands ended: a command that ended
    // inside an unmount's wait comes before the unmount.
    Command command = Command::None;
    if (!m_endedCommands.isEmpty())
        command = m_endedCommands.takeFirst();
    else
        command = std::exchange(m_command, Command::None);
    // Comes before the outcome: the error status set here is then replaced by what the handler
    // decides, such as retrying after a failed mount.
    if (!result.standardError.isEmpty())
        onErrorOutput(result.standardError);
    if (command == Command::Mount)
        onMountProcessFinished(result);
    else if (command == Command::Umount)
        onUmountProcessFinished(result);
}

void WindowsShareManager::onMountProcessFinished(const DProcessResult &result)
{
    // It holds the password: it goes whatever the outcome.
    removeCredentialsFile();

    if (!result.succeeded()) {
        QString reason;
        if (result.status == DProcessResult::FailedToStart)
            reason = QStringLiteral("Mount program could not be started");
        else if (result.timedOut())
            reason = QStringLiteral("Mount did not finish within %1 ms").arg(MountTimeoutMs);
        else
            reason = QStringLiteral("Mount failed with exit code %1").arg(result.exitCode);
        // The exit code is shown only if this turns out to be the last attempt.
        failMountAttempt(reason, result.exitCode);
        return;
    }

    m_mountAttemptCount = 0;
    m_pingAttemptIndex = 0;
    m_mountRetryTimer->stop();
    m_pingTimer->stop();
    // Success of the command does not set the mounted status. onDirectoryStatusChanged() does
    // that, once the mount table lists the share as well.
    if (!m_mountPoint.isEmpty() && m_directory) {
        m_directory->setPath(m_mountPoint);
        // The Directory may have found the folder, made before the mount,
        // and then has nothing new to report now that the share is on it.
        if (m_directoryReportsMounted)
            onDirectoryStatusChanged(true);
    }
}

void WindowsShareManager::failMountAttempt(const QString &reason, int code)
{
    // A cancelled attempt sends no failure signal and is not retried.
    if (m_attemptCancelled) {
        D_LOG(critical) << "[WSM]" << reason << "for" << m_aliasName << "(attempt cancelled)";
        endCancelledAttempt();
        return;
    }
    D_LOG(critical) << "[WSM]" << reason << "for" << m_aliasName << "(attempt" << m_mountAttemptCount << "/"
                    << MaxMountAttempts << ")";
    emit mountAttemptFailed(m_mountAttemptCount, MaxMountAttempts, reason);
    // The count was raised when the attempt began. With a limit of 3, failures 1 and 2 schedule
    // another attempt and failure 3 ends in the permanent error.
    if (m_mountAttemptCount < MaxMountAttempts) {
        scheduleNextMountAttempt();
        return;
    }
    D_LOG(critical) << "[WSM] Maximum mount attempts reached (" << MaxMountAttempts << ") for" << m_aliasName
                    << "- Manual intervention required";
    setStatus(CeWsmsPermanentError, code);
    emit permanentMountFailure(reason);
}

void WindowsShareManager::endCancelledAttempt()
{
    // Nothing is under way any more; after umountWindowsShare() the status
    // would otherwise stay at mounting, where no new attempt may begin.
    if (m_status == CeWsmsMounting)
        setStatus(CeWsmsUnmounted, 0);
}

void WindowsShareManager::scheduleNextMountAttempt()
{
    // This status is one that mountWindowsShare() accepts; left at mounting, the retry would be
    // refused when the timer fires. The retry goes straight to mounting, without a new ping.
    setStatus(CeWsmsRetryingMount, 0);
    m_mountRetryTimer->start(m_timings.mountRetryDelayMs);
}

void WindowsShareManager::onMountRetryTimerTimeout()
{
    mountWindowsShare();
}

void WindowsShareManager::onDirectoryStatusChanged(bool isMounted)
{
    m_directoryReportsMounted = isMounted;
    // An existing folder is no mount: the folder is made before the mount
    // command runs, and a failed command leaves it behind.
    applyMountedState(isMounted && NetworkShareSystem::isActiveMountPoint(m_mountPoint));
}

void WindowsShareManager::applyMountedState(bool isMounted)
{
    // connectionChanged is sent for real changes only, as repeated reports of the same state are
    // common.
    if (isMounted != m_lastKnownMounted) {
        m_lastKnownMounted = isMounted;
        emit connectionChanged(m_mountPoint, isMounted);
    } else if (!isMounted || m_status == CeWsmsMounted) {
        return;
    }
    // Past here when mounted, either newly or by an attempt on a share that
    // never went away (after cancelRetry(), say), which ends mounted too.

    if (isMounted) {
        m_pingTimer->stop();
        setStatus(CeWsmsMounted, 0);
        m_pingAttemptIndex = 0;
        m_mountAttemptCount = 0;
        // A running check is left alone: starting it anew would clear its count of failures.
        if (!m_healthCheckTimer->isActive())
            startContinuousHealthMonitoring();
        return;
    }
    // The end of a wanted unmount comes through here with the status at unmounting, and detection
    // is not started again.
    if (m_status != CeWsmsMounted) {
        setStatus(CeWsmsUnmounted, 0);
        return;
    }
    // Here the share was lost while in use. If the mount table still lists it, the mount must be
    // cleared before a new one can take its place.
    if (NetworkShareSystem::isActiveMountPoint(m_mountPoint)) {
        D_LOG(critical) << "[WSM] Stale CIFS mount detected for" << m_aliasName
                        << "- scheduling lazy unmount + reconnection";
        QTimer::singleShot(0, this, [this] {
            // The status may have changed before this call runs, for instance through an unmount
            // asked for in the meantime.
            if (m_status != CeWsmsMounted)
                return;
            umountWindowsShare();
            startServerDetection();
        });
        return;
    }
    // Removes the plain folder left behind, if empty; runMountProcess() makes it again.
    if (QFileInfo(m_mountPoint).isDir())
        removeEmptyFolder(m_mountPoint);
    startServerDetection();
}

// Unmounting

void WindowsShareManager::umountWindowsShare()
{
    // Both timers could otherwise start a new attempt after the unmount.
    m_pingTimer->stop();
    m_mountRetryTimer->stop();
    stopContinuousHealthMonitoring();
    m_pingAttemptIndex = 0;
    m_mountAttemptCount = 0;
    if (m_status == CeWsmsMounting) {
        // The owner unmounts before it renames or drops the folder: the
        // attempt under way must not go on to a retry of its own.
        m_attemptCancelled = true;
    }
    // Other states have no mounted share to release, so the cleared timers and counters are the
    // whole effect.
    if (m_status != CeWsmsMounted)
        return;

    if (m_command == Command::Mount) {
        // The share can show up mounted before its mount command returns.
        // That command must end first: the unmount could not start beside
        // it, and the status would stay at unmounting.
        m_attemptCancelled = true;
        m_process->stop();
        // The command slot is freed only if the mount really ended; otherwise the unmount is
        // refused by startCommand().
        if (m_process->waitForFinished()) {
            // Its end is still on its way, and is handled as the mount's
            // once the unmount has returned.
            m_endedCommands.append(Command::Mount);
            m_command = Command::None;
        }
    }

    // Set before the command runs, because onUmountProcessFinished() tells a plain unmount from a
    // later detection by this status.
    setStatus(CeWsmsUnmounting, 0);
    runUmountProcess();
    // The unmount is killed at its time-out; this only waits for that.
    if (m_process->isRunning())
        m_process->waitForFinished(UmountTimeoutMs + c_umountKillWaitMs);

    // Nothing left to remove, so the passes below are not needed.
    if (!QFileInfo::exists(m_mountPoint))
        return;
    int entryCount = 0;
    bool stillMounted = false;
    for (int pass = 1; pass <= c_removalPasses; ++pass) {
        stillMounted = NetworkShareSystem::isActiveMountPoint(m_mountPoint);
        // The folder is listed only once the mount is gone, since listing it earlier would reach
        // for the server.
        if (!stillMounted) {
            const QDir folder(m_mountPoint);
            entryCount = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
            if (entryCount == 0 && removeEmptyFolder(m_mountPoint))
                return;
        }
        if (pass < c_removalPasses)
            QThread::msleep(c_removalPassDelayMs);
    }
    if (stillMounted) {
        D_LOG(critical) << "[WSM::umountWindowsShare] CRITICAL: Mount point directory cannot be removed -"
                        << "path is still an active mount point in /proc/mounts after" << c_removalPasses
                        << "attempts. Manual cleanup required:" << m_mountPoint;
    } else {
        D_LOG(critical) << "[WSM::umountWindowsShare] WARNING: Could not remove mount point directory after"
                        << c_removalPasses << "attempts. The directory is not mounted but is not empty ("
                        << entryCount << "entries). Manual cleanup required:" << m_mountPoint;
    }
}

bool WindowsShareManager::runUmountProcess()
{
    if (m_directory) {
        // Dropped before the command, so that it stops reporting and does not work on the mount
        // point during the unmount. deleteLater() is used because one of its own calls may still
        // be on the stack.
        m_directory->disconnect(this);
        m_directory->deleteLater();
        m_directory.clear();
    }
    // The next Directory starts without an answer, so mountWindowsShare() waits for its first
    // report.
    m_directoryAnswered = false;
    m_directoryReportsMounted = false;

    QStringList commandLine;
    if (m_executionEnvironment == CeEeLinux)
        commandLine = NetworkShareSystem::umountCommand(m_mountPoint);
    else
        D_LOG(debug) << "[WSM::runUmountProcess] Windows/MacOS not implemented";
    // startCommand() refuses while another command holds the slot; the caller then finds no
    // unmount to wait for and goes on to its removal passes.
    if (commandLine.isEmpty() || !startCommand(Command::Umount, commandLine, UmountTimeoutMs)) {
        D_LOG(critical) << "ERROR: Failure to unmount network folder:" << m_aliasName;
        return false;
    }
    return true;
}

void WindowsShareManager::onUmountProcessFinished(const DProcessResult &result)
{
    if (!result.succeeded()) {
        if (result.status == DProcessResult::FailedToStart)
            D_LOG(critical) << "ERROR: Failure to unmount network folder:" << m_aliasName << result.errorText;
        setStatus(CeWsmsError, result.exitCode);
        return;
    }
    // Still unmounting means nothing else has begun, so applyMountedState(false) can send the
    // signal and set the status to unmounted.
    if (m_status == CeWsmsUnmounting) {
        applyMountedState(false);
    } else if (m_lastKnownMounted) {
        // Detection (or a new attempt) has begun since the unmount returned;
        // its status stands.
        m_lastKnownMounted = false;
        emit connectionChanged(m_mountPoint, false);
    }
}

// Works without the state of a manager: it runs its own command, waits for it up to timeoutMs, and
// returns true only on success. The folder itself is left in place.
bool WindowsShareManager::umountOrphanMountPoint(const QString &mountPath, int timeoutMs)
{
    if (mountPath.isEmpty()) {
        D_STATIC_LOG(critical) << "[WSM::umountOrphanMountPoint] empty mount path";
        return false;
    }
    if (!NetworkShareSystem::isValidMountPoint(mountPath)) {
        D_STATIC_LOG(critical) << "[WSM::umountOrphanMountPoint] refused mount path:" << mountPath;
        return false;
    }
    const QStringList commandLine = NetworkShareSystem::umountCommand(mountPath);
    const DProcessResult result = DProcessRunner().run(commandLine.first(), commandLine.mid(1), timeoutMs);
    if (result.timedOut()) {
        D_STATIC_LOG(critical) << "[WSM::umountOrphanMountPoint] timed out on:" << mountPath;
        return false;
    }
    return result.succeeded();
}

// Health monitoring

void WindowsShareManager::startContinuousHealthMonitoring()
{
    // A new round begins without old failures and with the Directory's checks on again, as an
    // earlier silence may have turned them off. The first ping comes one healthy period later.
    m_healthFailureCount = 0;
    setDirectoryChecksEnabled(true);
    m_healthCheckTimer->start(m_timings.healthyCheckPeriodMs);
}

void WindowsShareManager::stopContinuousHealthMonitoring()
{
    m_healthCheckTimer->stop();
    m_healthFailureCount = 0;
}

void WindowsShareManager::onHealthCheckTimeout()
{
    if (pingServerWithTimeout(PingTimeoutMs)) {
        // The checks were locked at the first failure, so the first good ping afterwards unlocks
        // them and forgets the failures.
        if (m_healthFailureCount > 0) {
            setDirectoryChecksEnabled(true);
            m_healthFailureCount = 0;
        }
        m_healthCheckTimer->start(m_timings.healthyCheckPeriodMs);
        return;
    }

    if (m_healthFailureCount == 0) {
        D_LOG(critical) << "[WSM] First ping failure detected for" << m_address << "- locking Directory access";
        // Nothing may touch the mount point while the server is silent.
        setDirectoryChecksEnabled(false);
    }
    ++m_healthFailureCount;
    // With a limit of 3, the first two failures each wait the suspect period and the third
    // unmounts. One good ping in between starts the count again.
    if (m_healthFailureCount >= MaxHealthFailures) {
        D_LOG(critical) << "[WSM] Server" << m_address << "not responding after" << MaxHealthFailures
                        << "consecutive failures - unmounting";
        m_healthCheckTimer->stop();
        m_healthFailureCount = 0;
        umountWindowsShare();
        // Detection then pings until the server is back, which leads to a new mount.
        startServerDetection();
        return;
    }
    m_healthCheckTimer->start(m_timings.suspectCheckPeriodMs);
}

void WindowsShareManager::setDirectoryChecksEnabled(bool enabled)
{
    // There is no Directory between an unmount and the next mount attempt.
    if (m_directory)
        m_directory->setCheckEnabled(enabled);
}

QString WindowsShareManager::mountPointName() const
{
    // cleanPath() removes a trailing slash: "/mnt/data/" gives "data" instead of an empty name.
    return QFileInfo(QDir::cleanPath(m_mountPoint)).fileName();
}
