// The half of Directories that talks to the file synchronisation and to
// network shares: registered folder pairs, availability, the reset of the
// synchronisation database and the connection test.

#include <configuration/directories.h>

#include <configuration/i_sync_manager.h>
#include "sysconfig_messages.h"

#include <core/d_directories_paths.h>
#include <utilities/storage/d_folder_probe.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

using SysconfigMessages::translated;

namespace {

constexpr int c_watchdogBaseMs = 5000;
constexpr int c_watchdogPerFileMs = 2000;
constexpr int c_watchdogMaximumMs = 300000;

} // namespace

void Directories::synchronizeFolderRole(const QString &role)
{
    if (!m_syncManager) {
        D_LOG(critical) << "synchronizeFolderRole: syncManager not available";
        return;
    }
    if (role.isEmpty())
        return;
    const QString folderId = m_folderRoles.value(role);
    if (folderId == role)
        return;

    QString localPath;
    QString currentAlias;
    QString distantPath;
    QString alias;
    QString syncedAlias;
    bool distantIsShare = false;
    bool distantMounted = false;
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (!folder)
            continue;
        if (folder->id() == role) {
            localPath = folder->mountedPath();
            currentAlias = m_syncManager->getLocalDirSynchronizedAlias(localPath);
        }
        if (folder->id() == folderId) {
            distantPath = folder->mountedPath();
            alias = folder->aliasName();
            distantIsShare = folder->type() == Folder::C_folderTypeNetwork;
            distantMounted = folder->isAvailable();
            if (m_syncManager->isAliasDirectorySynchronised(alias))
                syncedAlias = alias;
        }
    }
    if (localPath.isEmpty() || distantPath.isEmpty())
        return;
    if (syncedAlias != currentAlias) {
        if (!syncedAlias.isEmpty())
            m_syncManager->delDirectory(syncedAlias);
        if (!currentAlias.isEmpty())
            m_syncManager->delDirectory(currentAlias);
    }
    m_syncManager->addDirectory(alias, localPath, distantPath);
    // The manager takes a new pair as available when its distant folder
    // exists, and a share's mount point exists whether mounted or not.
    if (distantIsShare)
        m_syncManager->setDirectoryAvailability(alias, distantMounted);
}

void Directories::sltFolderAliasAvailabilityChanged(QString aliasName, bool available)
{
    if (m_removableStorages.contains(aliasName)) {
        m_removableStorages.insert(aliasName, available);
        emit connectedRemovableStorageNbrChanged();
        return;
    }
    if (!m_networkStorages.contains(aliasName))
        return;
    m_networkStorages.insert(aliasName, available);
    if (m_syncManager && !m_syncManager->isPausedAll()) {
        m_syncManager->setDirectoryAvailability(aliasName, available);
        bool found = false;
        const QSharedPointer<Folder> folder = available ? getFolderByName(aliasName, found) : QSharedPointer<Folder>();
        if (found) {
            for (const QString &role : c_synchronizedRoles) {
                if (m_folderRoles.value(role) == folder->id())
                    synchronizeFolderRole(role);
            }
        }
    }
    refreshDirectoriesPaths();
    emit connectedNetworkStorageNbrChanged();
}

void Directories::sltFolderConnectionFailed(QString aliasName, QString errorMessage, bool isPermanent)
{
    emit networkFolderConnectionError(aliasName, errorMessage, isPermanent);
}

void Directories::retryFolderConnection(const QString &aliasName)
{
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (folder && folder->aliasName() == aliasName) {
            folder->retryConnection();
            return;
        }
    }
}

void Directories::unmountAllNetworkShares()
{
    m_selectedFolder.reset();
    m_folders->clear();
    // A test still running at exit would leave its share mounted.
    m_connectionTestTimer->stop();
    if (m_testFolder) {
        disconnect(m_testFolder.data(), nullptr, this, nullptr);
        m_testFolder.reset();
    }
}

void Directories::pauseAllSync()
{
    if (m_syncManager)
        m_syncManager->pauseAll();
}

void Directories::resumeAllSync()
{
    if (!m_syncManager)
        return;
    reportShareAvailability();
    m_syncManager->resumeAll();
}

// A paused manager is not told when a share comes or goes. It must know
// before it resumes: the mount point of a share that went away meanwhile is
// a plain local directory, and files copied there never reach the share.
void Directories::reportShareAvailability()
{
    for (auto share = m_networkStorages.constBegin(); share != m_networkStorages.constEnd(); ++share)
        m_syncManager->setDirectoryAvailability(share.key(), share.value());
}

// The synchronisation reset -------------------------------------------------

void Directories::resetSyncDatabase()
{
    if (!m_syncManager) {
        D_LOG(critical) << "Directories::resetSyncDatabase: sync manager not available";
        emit syncDatabaseResetDone(false);
        return;
    }
    if (m_resetInProgress)
        return;
    m_resetInProgress = true;
    m_resetReady = false;
    m_resetMinimumElapsed = false;
    m_resetSuccess = false;
    m_resetWasPaused = m_syncManager->isPausedAll();
    m_resetMinimumTimer->start();
    if (!m_resetWasPaused)
        m_syncManager->pauseAll();
    startResetDrain();
}

void Directories::startResetDrain()
{
    if (m_syncManager->isIdle()) {
        QTimer::singleShot(0, this, &Directories::performWipeAndResync);
        return;
    }
    disconnect(m_drainConnection);
    m_drainConnection = connect(m_syncManager, &ISyncManager::idleChanged, this, [this](bool idle) {
        if (!idle || !m_resetInProgress)
            return;
        disconnect(m_drainConnection);
        m_resetIdleWaitTimer->stop();
        performWipeAndResync();
    });
    m_resetIdleWaitTimer->start();
}

void Directories::onResetIdleWaitExpired()
{
    if (!m_resetInProgress)
        return;
    disconnect(m_drainConnection);
    performWipeAndResync();
}

void Directories::performWipeAndResync()
{
    if (!m_resetInProgress || !m_syncManager)
        return;
    if (!m_syncManager->wipeSyncDatabaseFile()) {
        D_LOG(critical) << "Directories::performWipeAndResync: file wipe failed";
        if (!m_resetWasPaused)
            resumeAllSync();
        markResetSyncReady(false);
        return;
    }
    synchronizeFolderRole(Folder::C_folderRolePdfResults);
    synchronizeFolderRole(Folder::C_folderRoleRawResults);
    refreshDirectoriesPaths();
    if (!m_resetWasPaused)
        resumeAllSync();
    disconnect(m_resyncConnection);
    m_resyncConnection = connect(m_syncManager, &ISyncManager::idleChanged, this, [this](bool idle) {
        if (idle && m_resetInProgress)
            markResetSyncReady(true);
    });
    m_resetWatchdog->start(computeResetSyncWatchdogMs());
    m_syncManager->requestSync();
}

void Directories::markResetSyncReady(bool success)
{
    if (!m_resetInProgress)
        return;
    m_resetReady = true;
    m_resetSuccess = success;
    m_resetWatchdog->stop();
    disconnect(m_resyncConnection);
    tryFinalizeSyncDatabaseReset();
}

void Directories::onResetWatchdogExpired()
{
    // A resynchronisation still busy past the watchdog counts as done.
    if (m_resetInProgress)
        markResetSyncReady(true);
}

void Directories::onResetMinimumElapsed()
{
    if (!m_resetInProgress)
        return;
    m_resetMinimumElapsed = true;
    tryFinalizeSyncDatabaseReset();
}

void Directories::tryFinalizeSyncDatabaseReset()
{
    if (m_resetInProgress && m_resetReady && m_resetMinimumElapsed)
        finalizeSyncDatabaseReset(m_resetSuccess);
}

void Directories::finalizeSyncDatabaseReset(bool success)
{
    if (!m_resetInProgress)
        return;
    m_resetWatchdog->stop();
    m_resetIdleWaitTimer->stop();
    m_resetMinimumTimer->stop();
    disconnect(m_drainConnection);
    disconnect(m_resyncConnection);
    m_resetInProgress = false;
    m_resetReady = false;
    m_resetMinimumElapsed = false;
    m_resetSuccess = false;
    m_resetWasPaused = false;
    emit syncDatabaseResetDone(success);
}

int Directories::computeResetSyncWatchdogMs()
{
    qint64 files = 0;
    for (const QString &role : c_synchronizedRoles) {
        // A folder that does not answer is not listed here: the window would wait with it.
        const QString folder = getLocalFolderPathByRole(role);
        if (DFolderProbe::lookAt(folder) != DFolderProbe::Present)
            continue;
        const QFileInfoList entries = QDir(folder)
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.isFile() && !entry.isSymLink())
                ++files;
        }
    }
    return int(qMin<qint64>(c_watchdogBaseMs + c_watchdogPerFileMs * files, c_watchdogMaximumMs));
}

// The connection test -------------------------------------------------------

void Directories::setTestInProgress(bool inProgress)
{
    m_testInProgress = inProgress;
    emit testInProgressChanged();
}

void Directories::setTestResult(bool success, const QString &message)
{
    m_testOutcome = success;
    m_testMessage = message;
}

void Directories::testFolderConnection(const QString &address, const QString &domain, const QString &identifier,
    const QString &password, const QString &path)
{
    // A test still running keeps its time-out and its state: without them it would never end,
    // and every later test would be refused.
    const bool running = !m_testFolder.isNull();
    if (!running) {
        m_connectionTestTimer->stop();
        setTestInProgress(true);
    }
    if (running || m_testCleanupPending) {
        if (!running)
            setTestInProgress(false);
        //% "The previous test is still being cleaned up: try again in a moment"
        emit testConnectionResult(false, qtTrId("Directories_Previous_test_still_cleaning_up"));
        return;
    }
    // A test that ends before its own outcome is known must not report an earlier test's.
    //% "Connection failed"
    setTestResult(false, qtTrId("Directories_Connection_failed"));

    const QString orphan = getMountingStorageDirectoryPath() + QLatin1Char('/') + c_testFolderName;
    if (QFileInfo(orphan).isDir() && !QDir().rmdir(orphan)) {
        D_LOG(critical) << "[Directories] WARNING: Could not remove orphaned test directory:" << orphan
                        << "- it may not be empty. Manual cleanup required.";
    }

    // The dialog never reads a stored password back: an empty field tests an existing share with its own.
    const QString testPassword = password.isEmpty() ? storedSharePassword(address, domain, identifier) : password;
    const QSharedPointer<Folder> folder = Folder::configure(Folder::C_folderTypeNetwork, c_testFolderName,
        c_testFolderName, path, domain, address, identifier, testPassword, true, false,
        Folder::DefaultPollingIntervalMs);
    if (!folder) {
        D_LOG(critical) << "ERROR: Failed to create test folder";
        setTestInProgress(false);
        //% "Cannot create the test folder"
        emit testConnectionResult(false, qtTrId("Directories_Failed_to_create_test_folder"));
        return;
    }
    m_testFolder = folder;
    connect(folder.data(), &Folder::availabilityChanged, this, [this](const QString &, bool available) {
        if (available) {
            QTimer::singleShot(m_timings.connectionTestSettleMs, this, [this] {
                if (m_testFolder && m_testInProgress)
                    testFileOperations();
            });
        } else if (m_testInProgress) {
            cleanupTestFolder();
        }
    });
    connect(folder.data(), &Folder::folderConnectionFailed, this,
        [this](const QString &, const QString &errorMessage, bool) {
            setTestResult(false, translated(QT_TRID_NOOP("Directories_Connection_failed"), { errorMessage }));
            cleanupTestFolder();
        });
    m_connectionTestTimer->start(m_timings.connectionTestTimeoutMs);
    folder->make();
}

QString Directories::storedSharePassword(
    const QString &address, const QString &domain, const QString &identifier) const
{
    if (m_selectedFolder) {
        const QString password = m_selectedFolder->storedPasswordFor(address, domain, identifier);
        if (!password.isEmpty())
            return password;
    }
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        const QString password = folder ? folder->storedPasswordFor(address, domain, identifier) : QString();
        if (!password.isEmpty())
            return password;
    }
    return QString();
}

void Directories::onTestTimeout()
{
    if (!m_testFolder || !m_testInProgress)
        return;
    //% "The connection timed out"
    setTestResult(false, qtTrId("Directories_Connection_timeout"));
    cleanupTestFolder();
}

void Directories::testFileOperations()
{
    auto fail = [this](const char *id, const QStringList &arguments = QStringList()) {
        setTestResult(false, translated(id, arguments));
        cleanupTestFolder();
    };
    if (!m_testFolder) {
        D_LOG(critical) << "[testFileOperations] No test folder available";
        //% "Internal error: the test folder has disappeared"
        fail(QT_TRID_NOOP("Directories_Internal_error_test_folder_disappeared"));
        return;
    }
    const QString mount = m_testFolder->mountedPath();
    if (mount.isEmpty() || !QFileInfo(mount).isDir()) {
        D_LOG(critical) << "[testFileOperations] Mount point not available:" << mount;
        //% "The share is mounted but its folder cannot be reached"
        fail(QT_TRID_NOOP("Directories_Mount_point_not_accessible"));
        return;
    }

    QFile file(mount + QLatin1Char('/') + c_testFileName);
    const QString text = QStringLiteral("Tarvex connection test - ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        D_LOG(critical) << "[testFileOperations] Failed to write test file:" << file.errorString();
        //% "Cannot write to the share"
        fail(QT_TRID_NOOP("Directories_Cannot_write_to_share"), { file.errorString() });
        return;
    }
    QTextStream(&file) << text;
    file.close();
    if (file.error() != QFileDevice::NoError) {
        D_LOG(critical) << "[testFileOperations] Failed to write test file:" << file.errorString();
        file.remove();
        fail(QT_TRID_NOOP("Directories_Cannot_write_to_share"), { file.errorString() });
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_LOG(critical) << "[testFileOperations] Failed to read test file:" << file.errorString();
        //% "Cannot read from the share"
        fail(QT_TRID_NOOP("Directories_Cannot_read_from_share"), { file.errorString() });
        return;
    }
    const QString readBack = QTextStream(&file).readAll();
    file.close();
    if (readBack != text) {
        D_LOG(critical) << "[testFileOperations] Content mismatch";
        file.remove();
        //% "The file read back from the share differs from the one written"
        fail(QT_TRID_NOOP("Directories_Data_verification_failed"));
        return;
    }
    if (!file.remove()) {
        D_LOG(critical) << "[testFileOperations] Failed to delete test file:" << file.errorString();
        //% "Cannot delete from the share"
        fail(QT_TRID_NOOP("Directories_Cannot_delete_from_share"), { file.errorString() });
        return;
    }
    //% "Connection successful: the share can be written, read and cleaned"
    setTestResult(true, qtTrId("Directories_Connection_successful"));
    cleanupTestFolder();
}

void Directories::cleanupTestFolder()
{
    m_connectionTestTimer->stop();
    m_testInProgress = false;
    m_testCleanupPending = true;
    emit testInProgressChanged();
    if (!m_testFolder) {
        m_testCleanupPending = false;
        return;
    }
    const bool outcome = m_testOutcome;
    const QString message = m_testMessage;
    disconnect(m_testFolder.data(), nullptr, this, nullptr);
    // The folder's destruction unmounts the share. It is released on the next
    // turn of the event loop: the clean-up may run inside one of its own
    // signals, and the folder goes on after the emission.
    QTimer::singleShot(0, this, [released = std::move(m_testFolder)] { Q_UNUSED(released) });
    m_testFolder.reset();
    QTimer::singleShot(m_timings.connectionTestSettleMs, this, [this, outcome, message] {
        m_testCleanupPending = false;
        emit testConnectionResult(outcome, message);
    });
}
