#include <sync/d_sync_synchronizer.h>

#include <sync/d_sync_database.h>

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

void DSyncSynchronizer::onTaskDone(pDSyncTask task, bool doneOk)
{
    if (!task || !m_database)
        return;
    InFlightTask entry;
    {
        QMutexLocker locker(&m_inFlightMutex);
        const auto found = m_inFlightTasks.find(task.data());
        // Someone else's task (the file-ready copy): not ours to count.
        if (found == m_inFlightTasks.end())
            return;
        if (!doneOk)
            ++found->failedRuns;
        entry = found.value();
    }
    const SyncFileKey &key = entry.key;
    const int id = key.directoryId;
    const QString &name = key.fileName;
    const bool renaming = task->operation() == ceStoRename;

    // The directory was removed (or registered again under a new id), or
    // the database wiped, while its task was under way: the task ends
    // here, and touches no row.
    if (entry.detached || m_database->getDirectoryLocalPath(id).isEmpty()) {
        abandonTask(key, task);
        return;
    }

    // The program or the user deleted the file while its copy ran: the row
    // stays the tombstone they wrote, neither recorded as up to date (the
    // next pass would then report the local file missing) nor retried
    // without a source. A deletion by the program removes the fresh distant
    // copy once the task is counted out.
    if (task->operation() == ceStoCopy) {
        const int status = DSyncDatabase::baseStatus(m_database->getFileStatus(id, name));
        if (status == ceSfsDeleted || status == ceSfsTrashed) {
            finishTask(key, task, doneOk);
            return;
        }
    }

    bool result = false;
    // The name a finished rename gave the file, to be compared with the local file once the task is counted out.
    QString renamedTo;
    if (doneOk) {
        switch (task->operation()) {
        case ceStoCopy: {
            const QFileInfo distant(pathOf(distantPath(id), name));
            result = m_database->recordFileSync(
                id, name, distant.size(), copiedVersionTime(*task), distant.lastModified());
            break;
        }
        case ceStoMove:
            result = m_database->setFileTrashed(id, name);
            break;
        case ceStoMoveBack:
            result = m_database->unmarkFileTrashed(id, name);
            break;
        case ceStoRename: {
            // Without a pending entry the rename was aborted meanwhile, and
            // its names may be locked again by another rename.
            const QString newName = takePendingRename(key);
            if (!newName.isEmpty()) {
                result = m_database->renameFile(id, name, newName);
                releaseRename(key, newName);
                emit errorStateChanged();
                if (result)
                    renamedTo = newName;
            }
            break;
        }
        }
    } else {
        // A run that recorded no message still counts as one failure.
        const int failures = qMax(int(task->errors().size()), entry.failedRuns);
        if (failures < c_taskMaxAttempts) {
            QTimer::singleShot(failures * c_taskRetryStepMs, Qt::PreciseTimer, this, [this, task] { retryTask(task); });
            return;
        }
        const int code = task->errorCode() != ceSecNone ? task->errorCode() : int(ceSecMaxRetriesExceeded);
        m_database->setFileStatus(id, name, ceSfsError, code);
        if (renaming)
            releaseRename(key, takePendingRename(key));
        emit errorStateChanged();
    }
    finishTask(key, task, result);
    // The share's copy took the new name as it was: the local file may have
    // changed since that copy (a run's database takes its results, then its
    // final name), and no change of the folder may follow to tell.
    if (!renamedTo.isEmpty()) {
        const QFileInfo local(pathOf(localPath(id), renamedTo));
        if (local.exists() && m_database->isLocalFileModified(id, renamedTo, local))
            copyToDistant(id, renamedTo);
    }
}

QDateTime DSyncSynchronizer::copiedVersionTime(const DSyncTask &task)
{
    // The row must describe the bytes the copy read, not the local file as
    // it is by now: a write since would otherwise pass for copied.
    const QDateTime copied = task.copiedLastModified();
    // The row's time is kept to the second and compared with a tolerance:
    // a later write of the same size within it would pass for this version.
    // Only a version older than that when the copy began is safe from it;
    // a younger one (and one that changed while it was read) is recorded
    // without a time, and the next pass copies the file again.
    const qint64 margin = DSyncDatabase::c_localTimeToleranceSecs + 1;
    if (!copied.isValid() || copied.toSecsSinceEpoch() + margin >= task.copyStartedAt().toSecsSinceEpoch())
        return QDateTime();
    return copied;
}

void DSyncSynchronizer::retryTask(const pDSyncTask &task)
{
    InFlightTask entry;
    {
        QMutexLocker locker(&m_inFlightMutex);
        entry = m_inFlightTasks.value(task.data());
    }
    // A wipe came while the retry waited: no further run.
    if (entry.detached)
        abandonTask(entry.key, task);
    else
        emit sigRunTask(task);
}

void DSyncSynchronizer::abandonTask(const SyncFileKey &key, const pDSyncTask &task)
{
    if (task->operation() == ceStoRename)
        releaseRename(key, takePendingRename(key));
    finishTask(key, task, false);
}

void DSyncSynchronizer::finishTask(const SyncFileKey &key, const pDSyncTask &task, bool succeeded)
{
    bool removalDeferred = false;
    {
        QMutexLocker locker(&m_inFlightMutex);
        // A detached task's key may name a file of a directory registered after the wipe.
        const bool detached = m_inFlightTasks.take(task.data()).detached;
        removalDeferred = !detached && m_deferredDistantRemovals.remove(key);
    }
    if (removalDeferred)
        removeDistantCopy(key);
    emit syncCompleted(task->srcFilePath(), succeeded);
}

void DSyncSynchronizer::resolveFilesError(int directoryId)
{
    if (!hasDatabase())
        return;
    const QList<QVariantMap> files = m_database->getFilesInError(directoryId);
    for (const QVariantMap &file : files)
        resolveFileError(directoryId, file.value(QStringLiteral("fileName")).toString(),
            file.value(QStringLiteral("status")).toInt());
}

void DSyncSynchronizer::resolveFileError(int directoryId, const QString &fileName, int rawStatus)
{
    if (!hasDatabase() || !isPlainFileName(fileName, "resolveFileError"))
        return;
    const int code = m_database->getFileErrorCode(directoryId, fileName);
    // These two wait for the user's decision.
    if (code == ceSecLocalFileMissing || code == ceSecDistantFileMissing)
        return;
    const int base = DSyncDatabase::baseStatus(rawStatus);
    m_database->clearFileError(directoryId, fileName);

    const auto retryIfPresent = [&](const QString &folder, const auto &retry) {
        if (QFileInfo::exists(pathOf(folder, fileName)))
            retry();
        else
            m_database->removeFileSync(directoryId, fileName);
    };
    switch (base) {
    case ceSfsPendingSync:
    case ceSfsSyncing:
        retryIfPresent(localPath(directoryId), [&] { copyToDistant(directoryId, fileName); });
        break;
    case ceSfsTrashed:
        retryIfPresent(trashPath(directoryId), [] {});
        break;
    case ceSfsPendingDelete:
    case ceSfsDeleting:
        retryIfPresent(localPath(directoryId), [&] { moveToTrash(directoryId, fileName); });
        break;
    case ceSfsPendingRestore:
    case ceSfsRestoring:
        retryIfPresent(trashPath(directoryId), [&] { restoreFromTrash(directoryId, fileName); });
        break;
    case ceSfsUpToDate:
        // A short distant copy is replaced by the local one: the row alone
        // would claim the file up to date for good.
        if (code == ceSecCopySizeMismatch)
            copyToDistant(directoryId, fileName);
        break;
    default:
        break;
    }
}
