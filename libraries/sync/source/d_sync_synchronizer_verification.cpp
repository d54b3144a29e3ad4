/*
 * Checks the files recorded as up to date against the disk, one time-limited slice per call. A
 * queue kept between calls holds the files still to check, and a snapshot of sizes, filled along
 * with it, gives the size to compare with. Differences end up in the file's row; no file is copied
 * here.
 */
#include <sync/d_sync_synchronizer.h>

#include <sync/d_sync_database.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

int DSyncSynchronizer::verifyBudgetMs(int syncIntervalMs)
{
    return std::max(c_verifyBudgetMinMs, int(c_verifyBudgetRatio * syncIntervalMs));
}

void DSyncSynchronizer::verifyUpToDateFilesBudgeted()
{
    if (!m_database)
        return;
    const int budgetMs = verifyBudgetMs(m_syncIntervalMs);
    QElapsedTimer elapsed;
    elapsed.start();
    bool refilled = false;
    // The time is looked at between files only, so a slow share or a long refill can overrun the
    // budget.
    while (elapsed.elapsed() < budgetMs) {
        if (m_verifyQueue.isEmpty()) {
            // One refill per call: with 3 files left over and 10 tracked, a call checks at most
            // 13, then stops even with time to spare.
            if (refilled)
                break;
            refilled = true;
            m_verifySnapshot.clear();
            const QList<int> ids = m_database->getDirectoryIds(true);
            for (int id : ids) {
                QHash<QString, qint64> sizes;
                const QList<QVariantMap> files = m_database->getUpToDateFiles(id);
                for (const QVariantMap &file : files) {
                    const QString name = file.value(QStringLiteral("fileName")).toString();
                    if (name.isEmpty())
                        continue;
                    m_verifyQueue.append({id, name});
                    sizes.insert(name, file.value(QStringLiteral("fileSize")).toLongLong());
                }
                if (!sizes.isEmpty())
                    m_verifySnapshot.insert(id, sizes);
            }
            if (m_verifyQueue.isEmpty())
                break;
        }
        const SyncFileKey key = m_verifyQueue.takeFirst();
        const auto sizes = m_verifySnapshot.constFind(key.directoryId);
        // The entry may have been queued by an earlier call: a file deleted, in error or being
        // copied since then is skipped.
        if (sizes == m_verifySnapshot.constEnd() || !sizes->contains(key.fileName)
            || m_database->getFileStatus(key.directoryId, key.fileName) != ceSfsUpToDate)
            continue;
        verifyOneUpToDateFile(key.directoryId, key.fileName, sizes->value(key.fileName));
    }
}

void DSyncSynchronizer::verifyOneUpToDateFile(int directoryId, const QString &fileName, qint64 recordedSize)
{
    if (isRenameLocked(directoryId, fileName))
        return;
    const QString localFolder = localPath(directoryId);
    const QString distantFolder = distantPath(directoryId);
    if (localFolder.isEmpty() || distantFolder.isEmpty())
        return;
    const SyncFileKey key{directoryId, fileName};
    const QFileInfo local(pathOf(localFolder, fileName));
    const QFileInfo distant(pathOf(distantFolder, fileName));

    if (!local.exists()) {
        m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecLocalFileMissing);
        emit errorStateChanged();
        return;
    }
    if (!distant.exists()) {
        // The count starts at zero and lasts across calls; finding the copy again drops it, so
        // only consecutive misses add up to an error.
        if (++m_distantMissingObservations[key] >= c_distantMissingObservationsMax) {
            m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecDistantFileMissing);
            emit errorStateChanged();
            m_distantMissingObservations.remove(key);
        }
        return;
    }
    m_distantMissingObservations.remove(key);
    // The local size is tested first: with 100 recorded, 120 local and 90 distant, the row becomes
    // unknown, not a size mismatch.
    if (local.size() != recordedSize) {
        m_database->setFileStatus(directoryId, fileName, ceSfsUnknown, ceSecNone);
    } else if (distant.size() > recordedSize) {
        // Another writer appended to the share copy: the row follows it, and
        // the next pass finds the local file different and copies it over.
        m_database->recordFileSync(directoryId, fileName, distant.size(), local.lastModified(), distant.lastModified());
    } else if (distant.size() < recordedSize) {
        // resolveFileError() looks for this code to copy the local file over the short one.
        m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecCopySizeMismatch);
        emit errorStateChanged();
    }
}
