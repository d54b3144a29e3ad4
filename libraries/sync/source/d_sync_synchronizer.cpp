#include <sync/d_sync_synchronizer.h>

#include <sync/d_sync_database.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

namespace {

const QString c_noDatabase = QStringLiteral("ERROR: Database not initialized in synchronizer");

} // namespace

DSyncSynchronizer::DSyncSynchronizer(const QString &trashRoot, int syncIntervalMs,
                                     const QStringList &excludedPatterns, QObject *parent)
    : QObject(parent)
    , m_trashRoot(trashRoot)
    , m_syncIntervalMs(syncIntervalMs)
{
    // The database reaches the synchroniser's thread through a queued initialize().
    qRegisterMetaType<DSyncDatabase *>("DSyncDatabase*");
    for (const QString &pattern : excludedPatterns) {
        if (pattern.isEmpty())
            continue;
        QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
            QRegularExpression::CaseInsensitiveOption);
        if (!expression.isValid()) {
            D_LOG(warning) << "DSyncSynchronizer: ignoring invalid exclusion pattern" << pattern << "reason:"
                           << expression.errorString();
            continue;
        }
        m_exclusionPatterns.push_back(expression);
    }
}

DSyncSynchronizer::~DSyncSynchronizer() = default;

void DSyncSynchronizer::initialize(DSyncDatabase *database)
{
    {
        // lockRename() reads the pointer on its caller's thread.
        QMutexLocker locker(&m_renameMutex);
        m_database = database;
    }
    if (!m_database)
        return;
    sweepExcludedRowsFromDatabase();
    m_database->cleanupInconsistentTrashedDates();
}

void DSyncSynchronizer::sweepExcludedRowsFromDatabase()
{
    if (m_exclusionPatterns.empty())
        return;
    bool removed = false;
    const QList<int> ids = m_database->getDirectoryIds(false);
    for (int id : ids) {
        const QSet<QString> names = m_database->getTrackedFileNames(id);
        for (const QString &name : names) {
            if (isExcluded(name) && m_database->removeFileSync(id, name))
                removed = true;
        }
    }
    if (removed)
        emit errorStateChanged();
}

QString DSyncSynchronizer::pathOf(const QString &folder, const QString &fileName)
{
    // A file of an unknown folder has no path, rather than one in the root folder.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

void DSyncSynchronizer::emitError(const QString &message)
{
    emit errorOccurred(message);
}

bool DSyncSynchronizer::hasDatabase()
{
    return hasDatabase(m_database);
}

bool DSyncSynchronizer::hasDatabase(const DSyncDatabase *database)
{
    if (database)
        return true;
    emitError(c_noDatabase);
    return false;
}

bool DSyncSynchronizer::isPlainFileName(const QString &fileName, const char *operation)
{
    // Names come from callers outside the library: a path in a name would
    // reach outside the directory's folders.
    if (fileName.isEmpty())
        return false;
    const bool plain = fileName != QLatin1String(".") && fileName != QLatin1String("..")
                       && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'));
    if (!plain)
        D_STATIC_LOG(critical) << qPrintable(QStringLiteral("ERROR: DSyncSynchronizer::%1: refused file name: '%2'")
                                                 .arg(QLatin1String(operation), fileName));
    return plain;
}

bool DSyncSynchronizer::isExcluded(const QString &name) const
{
    if (name.isEmpty())
        return false;
    for (const QRegularExpression &pattern : m_exclusionPatterns) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

bool DSyncSynchronizer::hasActiveSideCar(const QString &localFilePath) const
{
    if (m_exclusionPatterns.empty() || localFilePath.isEmpty())
        return false;
    const QFileInfo file(localFilePath);
    const QDir folder = file.absoluteDir();
    if (!folder.exists())
        return false;
    const QString ownName = file.fileName();
    const QStringList entries = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (entry != ownName && entry.startsWith(ownName) && isExcluded(entry))
            return true;
    }
    return false;
}

QString DSyncSynchronizer::cachedPath(QHash<int, QString> &cache, int directoryId,
                                      QString (DSyncDatabase::*read)(int))
{
    QMutexLocker locker(&m_pathCacheMutex);
    const auto found = cache.constFind(directoryId);
    if (found != cache.constEnd())
        return found.value();
    if (!m_database)
        return QString();
    const QString path = (m_database->*read)(directoryId);
    cache.insert(directoryId, path);
    return path;
}

QString DSyncSynchronizer::localPath(int directoryId)
{
    return cachedPath(m_localPathCache, directoryId, &DSyncDatabase::getDirectoryLocalPath);
}

QString DSyncSynchronizer::distantPath(int directoryId)
{
    return cachedPath(m_distantPathCache, directoryId, &DSyncDatabase::getDirectoryDistantPath);
}

QString DSyncSynchronizer::trashPath(int directoryId)
{
    return cachedPath(m_trashPathCache, directoryId, &DSyncDatabase::getDirectoryTrashPath);
}

void DSyncSynchronizer::invalidateDirPathCache(int directoryId)
{
    QMutexLocker locker(&m_pathCacheMutex);
    if (directoryId < 0) {
        m_localPathCache.clear();
        m_distantPathCache.clear();
        m_trashPathCache.clear();
        return;
    }
    m_localPathCache.remove(directoryId);
    m_distantPathCache.remove(directoryId);
    m_trashPathCache.remove(directoryId);
}

void DSyncSynchronizer::detachInFlightTasks()
{
    // A hand-over under way ends before the marking, so its task is detached too.
    QMutexLocker handOverLocker(&m_renameMutex);
    QMutexLocker locker(&m_inFlightMutex);
    m_databaseGeneration.fetchAndAddOrdered(1);
    for (InFlightTask &entry : m_inFlightTasks)
        entry.detached = true;
    // Every deferred removal belongs to a detached task.
    m_deferredDistantRemovals.clear();
}

bool DSyncSynchronizer::databaseWipedSince(int generation) const
{
    return m_databaseGeneration.loadAcquire() != generation;
}

bool DSyncSynchronizer::isRenameLocked(int directoryId, const QString &fileName)
{
    QMutexLocker locker(&m_renameMutex);
    return m_renameLocks.contains({directoryId, fileName});
}

bool DSyncSynchronizer::isFileInFlight(int directoryId, const QString &fileName)
{
    const SyncFileKey key{directoryId, fileName};
    QMutexLocker locker(&m_inFlightMutex);
    for (const InFlightTask &entry : qAsConst(m_inFlightTasks)) {
        if (!entry.detached && entry.key == key)
            return true;
    }
    return false;
}

int DSyncSynchronizer::sideCarDeferrals(int directoryId, const QString &fileName) const
{
    return m_sideCarRetries.value({directoryId, fileName});
}

int DSyncSynchronizer::inFlightCount() const
{
    QMutexLocker locker(&m_inFlightMutex);
    return m_inFlightTasks.size();
}

bool DSyncSynchronizer::startTask(int directoryId, const QString &fileName, int pendingStatus,
                                  const QString &destinationFolder, int operation)
{
    // From the check of the locks to the hand-over, so that lockRename()
    // finds the task recorded or the pass finds the lock.
    QMutexLocker handOverLocker(&m_renameMutex);
    // The caller may hold an id read before the directory was removed or the
    // database wiped, and the cached folders outlive both for a while: such
    // a file gets neither a row in the new file nor a task.
    if (m_database->getDirectoryLocalPath(directoryId).isEmpty())
        return false;
    bool skipped = false;
    if (!startProcessing(directoryId, fileName, pendingStatus, skipped))
        return skipped;
    return doTask(localPath(directoryId), destinationFolder, fileName, directoryId, operation);
}

bool DSyncSynchronizer::startProcessing(int directoryId, const QString &fileName, int newStatus, bool &skipped)
{
    if (m_renameLocks.contains({directoryId, fileName})) {
        skipped = true;
        return false;
    }
    const int status = m_database->getFileStatus(directoryId, fileName);
    if (DSyncDatabase::isPendingStatus(status) || DSyncDatabase::isProcessingStatus(status)) {
        skipped = true;
        return false;
    }
    if (QFileInfo::exists(pathOf(localPath(directoryId), fileName))) {
        m_database->setFileStatus(directoryId, fileName, newStatus, ceSecNone);
        return true;
    }
    emitError(QStringLiteral("ERROR: Impossible to process synchronization, local file does not exist: '") + fileName
              + QStringLiteral("'."));
    m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecLocalFileMissing);
    emit errorStateChanged();
    skipped = false;
    return false;
}

bool DSyncSynchronizer::doTask(const QString &sourceFolder, const QString &destinationFolder,
                               const QString &fileName, int directoryId, int operation)
{
    if (sourceFolder.isEmpty() || destinationFolder.isEmpty()) {
        emitError(QStringLiteral("ERROR: Failure to get folder for file: '") + fileName
                  + QStringLiteral("' in directoryId: ") + QString::number(directoryId));
        m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecTaskCreationFailed);
        return false;
    }
    const pDSyncTask task =
        DSyncTask::create(pathOf(sourceFolder, fileName), pathOf(destinationFolder, fileName), operation);
    if (!task) {
        emitError(QStringLiteral("ERROR: Failure to create task for operation '") + DSyncTask::operationName(operation)
                  + QStringLiteral("'."));
        m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecTaskCreationFailed);
        return false;
    }
    if (!m_database->updateStatusToProcess(directoryId, fileName)) {
        // The row left its pending state meanwhile: the copy fetched from the
        // share for a file-ready request is recorded up to date from another
        // thread, and its arrival in the local folder is what started this
        // task. The row is settled by whoever changed it; only one still
        // pending failed here.
        if (!DSyncDatabase::isPendingStatus(m_database->getFileStatus(directoryId, fileName)))
            return true;
        m_database->setFileStatus(directoryId, fileName, ceSfsError, ceSecTaskCreationFailed);
        return false;
    }
    handOver(task, {directoryId, fileName});
    return true;
}

void DSyncSynchronizer::handOver(const pDSyncTask &task, const SyncFileKey &key)
{
    connect(task.data(), &DSyncTask::errorOccurred, this, &DSyncSynchronizer::errorOccurred);
    {
        QMutexLocker locker(&m_inFlightMutex);
        m_inFlightTasks.insert(task.data(), {task, key, 0});
    }
    emit sigRunTask(task);
    emit syncStarted(task->srcFilePath());
}

bool DSyncSynchronizer::copyToDistant(int directoryId, const QString &fileName)
{
    const SyncFileKey key{directoryId, fileName};
    if (hasActiveSideCar(pathOf(localPath(directoryId), fileName))) {
        // An open SQLite database is not copied half-written; after ten
        // deferrals the next pass that finds the file tries again.
        const int deferrals = ++m_sideCarRetries[key];
        if (deferrals > c_sideCarMaxRetries) {
            m_sideCarRetries.remove(key);
            return false;
        }
        QTimer::singleShot(c_sideCarRetryDelayMs, this, [this, directoryId, fileName] {
            copyToDistant(directoryId, fileName);
        });
        return true;
    }
    m_sideCarRetries.remove(key);
    return startTask(directoryId, fileName, ceSfsPendingSync, distantPath(directoryId), ceStoCopy);
}

void DSyncSynchronizer::periodicSynchronization()
{
    if (m_running || inFlightCount() >= c_workerSaturationThreshold)
        return;
    ++m_cycleCount;
    m_running = true;
    if (!hasDatabase()) {
        m_running = false;
        return;
    }
    const int reset = m_database->cleanupStaleProcessingStates(
        [this](int directoryId, const QString &fileName) { return isFileInFlight(directoryId, fileName); });
    if (reset > 0)
        emit errorStateChanged();
    if (m_cycleCount % c_verifyEveryCycles == 0)
        verifyUpToDateFilesBudgeted();
    const int generation = m_databaseGeneration.loadAcquire();
    const QList<int> ids = m_database->getDirectoryIds(true);
    for (int id : ids) {
        if (databaseWipedSince(generation))
            break;
        resolveFilesError(id);
        synchronizeDirectory(id);
    }
    purgeExpiredTrash();
    m_running = false;
}

void DSyncSynchronizer::synchronizeDirectory(int directoryId)
{
    if (!hasDatabase())
        return;
    // After a wipe the id may name another directory, or none: what this
    // pass read belongs to the old file and must not be written to the new one.
    const int generation = m_databaseGeneration.loadAcquire();
    const QString localFolder = localPath(directoryId);
    const QString distantFolder = distantPath(directoryId);
    if (localFolder.isEmpty() || distantFolder.isEmpty()) {
        // An empty path would list the working directory instead.
        emitError(QStringLiteral("ERROR: No local or distant folder known for directoryId: ")
                  + QString::number(directoryId));
        return;
    }

    const QDir distantDir(distantFolder);
    const bool distantAccessible = distantDir.exists();
    if (distantAccessible)
        retryDistantRemovals(directoryId);
    const QSet<QString> tracked = m_database->getTrackedFileNames(directoryId);
    QSet<QString> distantNames;
    if (distantAccessible) {
        const QStringList names = distantDir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        distantNames = QSet<QString>(names.cbegin(), names.cend());
    }
    QHash<QString, QFileInfo> localFiles;
    const QFileInfoList localEntries =
        QDir(localFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : localEntries)
        localFiles.insert(entry.fileName(), entry);
    QSet<QString> lockedNames;
    {
        QMutexLocker locker(&m_renameMutex);
        for (const SyncFileKey &key : qAsConst(m_renameLocks)) {
            if (key.directoryId == directoryId)
                lockedNames.insert(key.fileName);
        }
    }

    const auto isTombstone = [](int status) { return status == ceSfsTrashed || status == ceSfsDeleted; };

    for (const QString &name : tracked) {
        if (databaseWipedSince(generation))
            return;
        const SyncFileKey key{directoryId, name};
        if (lockedNames.contains(name))
            continue;
        const int status = m_database->getFileStatus(directoryId, name);
        if (DSyncDatabase::isProcessingStatus(status) || isTombstone(status))
            continue;
        const auto local = localFiles.constFind(name);
        if (local == localFiles.constEnd()) {
            if (!DSyncDatabase::isErrorStatus(status)) {
                m_database->setFileStatus(directoryId, name, ceSfsError, ceSecLocalFileMissing);
                emit errorStateChanged();
            }
        } else if (!distantAccessible) {
            m_distantMissingObservations.remove(key);
        } else if (distantNames.contains(name)) {
            m_distantMissingObservations.remove(key);
            if (m_database->isLocalFileModified(directoryId, name, local.value()))
                copyToDistant(directoryId, name);
        } else if (DSyncDatabase::isErrorStatus(status)) {
            // Waits for the error resolution or the user.
        } else if (status == ceSfsUpToDate) {
            // One pass may run while the share is being written by another
            // station: the copy is missing only when two passes agree.
            if (++m_distantMissingObservations[key] >= c_distantMissingObservationsMax) {
                m_database->setFileStatus(directoryId, name, ceSfsError, ceSecDistantFileMissing);
                emit errorStateChanged();
                m_distantMissingObservations.remove(key);
            }
        } else {
            copyToDistant(directoryId, name);
        }
    }

    if (!distantAccessible)
        return;
    for (auto local = localFiles.constBegin(); local != localFiles.constEnd(); ++local) {
        if (databaseWipedSince(generation))
            return;
        const QString &name = local.key();
        if (isExcluded(name) || lockedNames.contains(name)
            || m_distantMissingObservations.contains({directoryId, name}))
            continue;
        // A copy replacing a local file writes a temporary file beside it;
        // once released, it has been renamed or removed since the listing.
        const QString filePath = local.value().filePath();
        if (DSyncTask::isTemporaryFileInUse(filePath) || !QFileInfo::exists(filePath))
            continue;
        const int status = m_database->getFileStatus(directoryId, name);
        if (DSyncDatabase::isErrorStatus(status) || DSyncDatabase::isProcessingStatus(status))
            continue;
        if (isTombstone(status))
            removeFromLocalTrashIfExists(directoryId, name);
        if (m_database->isLocalFileModified(directoryId, name, local.value()))
            copyToDistant(directoryId, name);
    }
}
