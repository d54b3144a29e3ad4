#include <sync/d_sync_synchronizer.h>

#include <sync/d_sync_database.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

bool DSyncSynchronizer::notifyLocalFileChanged(int directoryId, const QString &fileName)
{
    if (!hasDatabase() || !isPlainFileName(fileName, "notifyLocalFileChanged"))
        return false;
    return copyToDistant(directoryId, fileName);
}

bool DSyncSynchronizer::notifyLocalFileDeleted(int directoryId, const QString &fileName)
{
    if (!hasDatabase() || !isPlainFileName(fileName, "notifyLocalFileDeleted"))
        return false;
    const SyncFileKey key{directoryId, fileName};
    bool deferred = false;
    {
        // A copy in flight would bring the distant file back: its removal waits for the completion.
        QMutexLocker locker(&m_inFlightMutex);
        for (const InFlightTask &entry : qAsConst(m_inFlightTasks)) {
            if (!entry.detached && entry.key == key) {
                m_deferredDistantRemovals.insert(key);
                deferred = true;
                break;
            }
        }
    }
    if (!deferred)
        removeDistantCopy(key);
    emit errorStateChanged();
    return true;
}

void DSyncSynchronizer::removeDistantCopy(const SyncFileKey &key)
{
    const QString folder = distantPath(key.directoryId);
    if (folder.isEmpty())
        return;
    const QString copy = pathOf(folder, key.fileName);
    // A share out of reach shows no folder: its copy may be there all the same.
    const bool removed = QFileInfo::exists(folder) && (!QFileInfo::exists(copy) || QFile::remove(copy));
    if (removed) {
        m_failedDistantRemovals.remove(key);
        return;
    }
    if (!m_failedDistantRemovals.contains(key))
        D_LOG(warning) << "WARNING: The distant copy of the deleted file" << copy
                       << "could not be removed; it is tried again when the share is there";
    m_failedDistantRemovals.insert(key);
}

void DSyncSynchronizer::retryDistantRemovals(int directoryId)
{
    const QSet<SyncFileKey> failed = m_failedDistantRemovals;
    for (const SyncFileKey &key : failed) {
        if (key.directoryId != directoryId)
            continue;
        // Taken up again, or gone from the tracking: not deleted any more.
        const int status = m_database->getFileStatus(directoryId, key.fileName);
        if (status != ceSfsDeleted || QFileInfo::exists(pathOf(localPath(directoryId), key.fileName))) {
            m_failedDistantRemovals.remove(key);
            continue;
        }
        removeDistantCopy(key);
    }
}

bool DSyncSynchronizer::moveToTrashFile(int directoryId, const QString &fileName)
{
    if (!hasDatabase() || !isPlainFileName(fileName, "moveToTrashFile"))
        return false;
    return moveToTrash(directoryId, fileName);
}

bool DSyncSynchronizer::moveToTrash(int directoryId, const QString &fileName)
{
    return startTask(directoryId, fileName, ceSfsPendingDelete, trashPath(directoryId), ceStoMove);
}

void DSyncSynchronizer::confirmFileDeletion(int directoryId, const QString &fileName)
{
    if (!hasDatabase() || !isPlainFileName(fileName, "confirmFileDeletion"))
        return;
    m_database->setFileDeleted(directoryId, fileName);
    emit errorStateChanged();
}

bool DSyncSynchronizer::lockRename(int directoryId, const QString &oldFileName, const QString &newFileName)
{
    DSyncDatabase *database = nullptr;
    {
        // Runs on the caller's thread; initialize() sets the pointer on ours.
        QMutexLocker locker(&m_renameMutex);
        database = m_database;
    }
    if (!hasDatabase(database) || !isPlainFileName(oldFileName, "lockRename")
        || !isPlainFileName(newFileName, "lockRename") || oldFileName == newFileName)
        return false;
    if (DSyncDatabase::isProcessingStatus(database->getFileStatus(directoryId, oldFileName)))
        return false;
    const SyncFileKey oldKey{directoryId, oldFileName};
    const SyncFileKey newKey{directoryId, newFileName};
    // The synchroniser holds this lock from its check of the locks until the
    // task is recorded: a copy of the old name handed over since the row was
    // read is in the record now, and any later one will find the lock.
    QMutexLocker locker(&m_renameMutex);
    if (isFileInFlight(directoryId, oldFileName))
        return false;
    if (m_renameLocks.contains(oldKey) || m_renameLocks.contains(newKey))
        return false;
    m_renameLocks.insert(oldKey);
    m_renameLocks.insert(newKey);
    return true;
}

bool DSyncSynchronizer::commitRename(int directoryId, const QString &oldFileName, const QString &newFileName)
{
    // The new name may differ from the locked one: it is checked again, as
    // the distant rename would otherwise reach outside the share folder.
    if (!hasDatabase() || !isPlainFileName(newFileName, "commitRename"))
        return false;
    const SyncFileKey oldKey{directoryId, oldFileName};
    {
        QMutexLocker locker(&m_renameMutex);
        if (!m_renameLocks.contains(oldKey))
            return false;
        m_pendingRenames.insert(oldKey, newFileName);
    }
    const QString folder = distantPath(directoryId);
    if (folder.isEmpty()) {
        releaseRename(oldKey, newFileName);
        emitError(QStringLiteral("ERROR: Cannot commit rename, distant path unknown for dirId ")
                  + QString::number(directoryId));
        return false;
    }
    const pDSyncTask task =
        DSyncTask::create(pathOf(folder, oldFileName), pathOf(folder, newFileName), ceStoRename);
    if (task) {
        handOver(task, oldKey);
        return true;
    }
    // Never copied to the share: only the row changes its name.
    const bool renamed = m_database->renameFile(directoryId, oldFileName, newFileName);
    releaseRename(oldKey, newFileName);
    emit errorStateChanged();
    return renamed;
}

void DSyncSynchronizer::abortRename(int directoryId, const QString &oldFileName, const QString &newFileName)
{
    releaseRename({directoryId, oldFileName}, newFileName);
}

QString DSyncSynchronizer::takePendingRename(const SyncFileKey &oldKey)
{
    QMutexLocker locker(&m_renameMutex);
    return m_pendingRenames.take(oldKey);
}

void DSyncSynchronizer::releaseRename(const SyncFileKey &oldKey, const QString &newFileName)
{
    QMutexLocker locker(&m_renameMutex);
    m_pendingRenames.remove(oldKey);
    m_renameLocks.remove(oldKey);
    m_renameLocks.remove({oldKey.directoryId, newFileName});
}

bool DSyncSynchronizer::removeFromTrash(int directoryId, const QString &fileName)
{
    const QString path = pathOf(trashPath(directoryId), fileName);
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        emitError(QStringLiteral("ERROR: Failed to permanently delete file from trash: '") + fileName
                  + QLatin1Char('\''));
        m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecTrashDeleteFailed);
        emit errorStateChanged();
        return false;
    }
    m_database->removeFileSync(directoryId, fileName);
    return true;
}

void DSyncSynchronizer::purgeExpiredTrash()
{
    if (!m_database)
        return;
    // Tombstone dates are UTC: the limit is too, whatever the station's time zone.
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-c_trashRetentionDays);
    const QList<int> ids = m_database->getDirectoryIds(false);
    for (int id : ids) {
        const QStringList names = m_database->getExpiredTrashedFiles(id, limit);
        for (const QString &name : names) {
            if (!name.isEmpty())
                removeFromTrash(id, name);
        }
    }
}

void DSyncSynchronizer::removeFromLocalTrashIfExists(int directoryId, const QString &fileName)
{
    if (!m_database || fileName.isEmpty())
        return;
    const QString folder = trashPath(directoryId);
    if (!folder.isEmpty() && QFileInfo::exists(pathOf(folder, fileName)))
        QFile::remove(pathOf(folder, fileName));
}

bool DSyncSynchronizer::restoreFromTrash(int directoryId, const QString &fileName)
{
    // The task's source is the local file and its destination the trash
    // copy: a move back copies the trash copy over the local file and only
    // then removes the trash copy.
    return startTask(directoryId, fileName, ceSfsPendingRestore, trashPath(directoryId), ceStoMoveBack);
}
