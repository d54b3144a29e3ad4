#include <sync/d_sync_manager.h>

#include <sync/d_sync_database.h>
#include "d_sync_manager_p.h"

#include <utilities/logging/d_utilities_log.h>

#include <QFile>

namespace {

// The names the callers hand in travel to the synchroniser, which joins them
// to the folders of the directory: a name that is no plain file name could
// reach outside them.
bool isPlainFileName(const QString &fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'));
}

} // namespace

// The operations below that check the core log this line without one; the
// core lives as long as the facade, so it is only a safety net.
#define D_SYNC_GUARD(operation, ...)                                                                                   \
    do {                                                                                                               \
        if (!d_ptr) {                                                                                                  \
            D_LOG(critical) << "DSyncManager::" operation ": private implementation is null";                          \
            return __VA_ARGS__;                                                                                        \
        }                                                                                                              \
    } while (false)

// Refuses a per-file request whose names are not plain file names.
#define D_SYNC_FILE_NAMES(operation, ...)                                                                              \
    do {                                                                                                               \
        for (const QString *name : { __VA_ARGS__ }) {                                                                  \
            if (!isPlainFileName(*name)) {                                                                             \
                D_LOG(critical) << "DSyncManager::" operation ": refused file name:" << *name;                         \
                return;                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
    } while (false)

DSyncManager::DSyncManager(const QString &databasePath, const QString &trashPath, int syncIntervalMs,
    const QStringList &excludedPatterns, QObject *parent)
    : QObject(parent)
    , d_ptr(new DSyncManagerPrivate(databasePath, trashPath, syncIntervalMs, excludedPatterns, this))
{
}

DSyncManager::~DSyncManager() = default;

bool DSyncManager::addDirectory(const QString &alias, const QString &localPath, const QString &distantPath)
{
    Q_D(DSyncManager);
    return d->addDirectory(alias, localPath, distantPath);
}

bool DSyncManager::delDirectory(const QString &alias)
{
    Q_D(DSyncManager);
    return d->removeDirectory(alias);
}

void DSyncManager::setDirectoryAvailability(const QString &alias, bool available)
{
    Q_D(DSyncManager);
    d->setDirectoryAvailability(alias, available);
}

bool DSyncManager::isAliasDirectorySynchronised(const QString &alias) const
{
    return d_ptr->isAliasDirectorySynchronised(alias);
}

bool DSyncManager::isLocalDirectorySynchronised(const QString &localPath) const
{
    return d_ptr->isLocalDirectorySynchronised(localPath);
}

QString DSyncManager::getLocalDirSynchronizedAlias(const QString &localPath) const
{
    return d_ptr->getLocalDirSynchronizedAlias(localPath);
}

void DSyncManager::pauseAll()
{
    Q_D(DSyncManager);
    d->pauseAll();
}

void DSyncManager::resumeAll()
{
    Q_D(DSyncManager);
    d->resumeAll();
}

bool DSyncManager::isPausedAll() const
{
    return d_ptr ? d_ptr->isPausedAll() : false;
}

bool DSyncManager::isIdle() const
{
    return d_ptr ? d_ptr->isIdle() : true;
}

int DSyncManager::inProgressCount() const
{
    return d_ptr ? d_ptr->inProgressCount() : 0;
}

int DSyncManager::pendingCount() const
{
    return d_ptr ? d_ptr->pendingCount() : 0;
}

int DSyncManager::errorCount() const
{
    return d_ptr ? d_ptr->errorCount() : 0;
}

int DSyncManager::doneCount() const
{
    return d_ptr ? d_ptr->doneCount() : 0;
}

QVariantList DSyncManager::recentEvents() const
{
    return d_ptr ? d_ptr->recentEvents() : QVariantList();
}

QVariantList DSyncManager::errorFiles() const
{
    return d_ptr ? d_ptr->errorFiles() : QVariantList();
}

void DSyncManager::retrySync(const QString &alias, const QString &fileName)
{
    D_SYNC_GUARD("retrySync");
    D_SYNC_FILE_NAMES("retrySync", &fileName);
    d_ptr->retrySync(alias, fileName);
}

void DSyncManager::retryAllErrors()
{
    D_SYNC_GUARD("retryAllErrors");
    d_ptr->retryAllErrors();
}

void DSyncManager::acknowledgeAllMissing()
{
    D_SYNC_GUARD("acknowledgeAllMissing");
    d_ptr->acknowledgeAllMissing();
}

void DSyncManager::deleteAllDistantMissing()
{
    D_SYNC_GUARD("deleteAllDistantMissing");
    d_ptr->deleteAllDistantMissing();
}

QString DSyncManager::errorCodeMessage(int code) const
{
    return DSyncDatabase::errorCodeToMessage(code);
}

bool DSyncManager::isAcknowledgeOnly(int code) const
{
    return code == ceSecLocalFileMissing;
}

bool DSyncManager::isRestoreOrDelete(int code) const
{
    return code == ceSecDistantFileMissing;
}

void DSyncManager::moveToTrashFile(const QString &alias, const QString &fileName)
{
    D_SYNC_GUARD("moveToTrashFile");
    D_SYNC_FILE_NAMES("moveToTrashFile", &fileName);
    d_ptr->moveToTrashFile(alias, fileName);
}

bool DSyncManager::lockForRename(const QString &alias, const QString &oldFileName, const QString &newFileName)
{
    D_SYNC_GUARD("lockForRename", false);
    if (!isPlainFileName(oldFileName) || !isPlainFileName(newFileName)) {
        D_LOG(critical) << "DSyncManager::lockForRename: refused file names:" << oldFileName << newFileName;
        return false;
    }
    return d_ptr->lockForRename(alias, oldFileName, newFileName);
}

void DSyncManager::commitRename(const QString &alias, const QString &oldFileName, const QString &newFileName)
{
    D_SYNC_GUARD("commitRename");
    D_SYNC_FILE_NAMES("commitRename", &oldFileName, &newFileName);
    d_ptr->commitRename(alias, oldFileName, newFileName);
}

void DSyncManager::abortRename(const QString &alias, const QString &oldFileName, const QString &newFileName)
{
    D_SYNC_GUARD("abortRename");
    D_SYNC_FILE_NAMES("abortRename", &oldFileName, &newFileName);
    d_ptr->abortRename(alias, oldFileName, newFileName);
}

void DSyncManager::notifyLocalFileChanged(const QString &alias, const QString &fileName)
{
    D_SYNC_GUARD("notifyLocalFileChanged");
    D_SYNC_FILE_NAMES("notifyLocalFileChanged", &fileName);
    d_ptr->notifyLocalFileChanged(alias, fileName);
}

void DSyncManager::notifyLocalFileDeleted(const QString &alias, const QString &fileName)
{
    D_SYNC_GUARD("notifyLocalFileDeleted");
    D_SYNC_FILE_NAMES("notifyLocalFileDeleted", &fileName);
    d_ptr->notifyLocalFileDeleted(alias, fileName);
}

void DSyncManager::tombstoneLocalFile(const QString &alias, const QString &fileName)
{
    D_SYNC_GUARD("tombstoneLocalFile");
    D_SYNC_FILE_NAMES("tombstoneLocalFile", &fileName);
    d_ptr->tombstoneLocalFile(alias, fileName);
}

bool DSyncManager::resetSyncDatabase(int drainTimeoutMs)
{
    D_SYNC_GUARD("resetSyncDatabase", false);
    return d_ptr->resetSyncDatabase(drainTimeoutMs);
}

bool DSyncManager::wipeSyncDatabaseFile()
{
    D_SYNC_GUARD("wipeSyncDatabaseFile", false);
    return d_ptr->wipeSyncDatabaseFile();
}

void DSyncManager::requestFileReady(const QString &path)
{
    if (!d_ptr) {
        D_LOG(critical) << "DSyncManager::requestFileReady: private implementation is null";
        // The caller waits for an answer: give it the path as it stands.
        emit fileReady(path, QFile::exists(path));
        return;
    }
    d_ptr->requestFileReady(path);
}

void DSyncManager::requestSync()
{
    D_SYNC_GUARD("requestSync");
    d_ptr->requestSync();
}
