#include <sequencer/model/sequence_files_model.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QtConcurrent>

namespace {

// Directory time stamps are coarser than the clock: a kernel tick on local
// disks, two seconds on FAT, the server's own clock on a share. A file
// written just after a reading started may leave the directory dated before
// that start, so only a directory dated well before it counts as read.
constexpr qint64 c_timeStampMarginMs = 2000;

// sequenceId + "_" + sequenceName → version → record; a later record of the
// same version replaces the earlier one.
using VersionGroups = QMap<QString, QMap<int, SequenceFileInfos>>;

VersionGroups readDirectory(const QString &directory)
{
    VersionGroups groups;
    const QFileInfoList entries = QDir(directory).entryInfoList({ QStringLiteral("*.seq") },
        QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        SequenceFileInfos record;
        if (!record.setFilePath(entry.canonicalFilePath()))
            continue;
        groups[record.sequenceId + QLatin1Char('_') + record.sequenceName].insert(record.version, record);
    }
    return groups;
}

QVector<SequenceFileInfos> newestAccepted(const VersionGroups &groups, const QStringList &acceptedStatuses)
{
    QMap<QString, SequenceFileInfos> rows;
    for (const auto &versions : groups) {
        // Only the newest version counts: an older accepted one is no fallback.
        const SequenceFileInfos &newest = versions.last();
        if (acceptedStatuses.isEmpty() || acceptedStatuses.contains(newest.status))
            rows.insert(newest.filePath, newest);
    }
    return rows.values().toVector();
}

} // namespace

SequenceFilesModel::SequenceFilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

SequenceFilesModel::~SequenceFilesModel()
{
    // The reading's result is posted to this object; its event dies with it.
    m_reading.waitForFinished();
}

int SequenceFilesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    QMutexLocker locker(&m_mutex);
    return m_files.size();
}

QVariant SequenceFilesModel::data(const QModelIndex &index, int role) const
{
    QMutexLocker locker(&m_mutex);
    if (!index.isValid() || index.row() < 0 || index.row() >= m_files.size())
        return {};
    return data(m_files.at(index.row()), role);
}

QVariant SequenceFilesModel::data(const SequenceFileInfos &record, int role)
{
    switch (role) {
    case BaseNameRole:
        return record.baseName;
    case FilePathRole:
        return record.filePath;
    case ReferenceRole:
    case IdRole:
        return record.sequenceId;
    case TitleRole:
        return record.sequenceName;
    case VersionRole:
        return record.version;
    case SortingValueRole:
        return record.sortingValue;
    case StatusRole:
        return record.status;
    default:
        return {};
    }
}

QHash<int, QByteArray> SequenceFilesModel::roleNames() const
{
    return {
        { BaseNameRole, "baseName" },
        { FilePathRole, "filePath" },
        { ReferenceRole, "reference" },
        { TitleRole, "title" },
        { IdRole, "id" },
        { VersionRole, "version" },
        { SortingValueRole, "sortingValue" },
        { StatusRole, "status" },
    };
}

void SequenceFilesModel::setStatusAccepted(const QStringList &statuses)
{
    if (statuses == m_acceptedStatuses)
        return;
    m_acceptedStatuses = statuses;
    m_directory.clear();
    m_lastUpdate = QDateTime();
}

void SequenceFilesModel::listFilesInDirectory(const QString &directory)
{
    // The stamp is taken when a reading starts, so a file written while the
    // directory is read makes the next request read again.
    if (directory == m_directory && m_lastUpdate.isValid()
        && QFileInfo(directory).lastModified() < m_lastUpdate.addMSecs(-c_timeStampMarginMs)) {
        Q_EMIT modelUpdated();
        return;
    }
    if (!m_updateRunning.testAndSetOrdered(0, 1)) {
        m_pendingDirectory = directory;
        return;
    }
    m_directory = directory;
    const QStringList accepted = m_acceptedStatuses;
    m_reading = QtConcurrent::run([this, directory, accepted] {
        const QDateTime readingStart = QDateTime::currentDateTime();
        const QVector<SequenceFileInfos> rows = newestAccepted(readDirectory(directory), accepted);
        QMetaObject::invokeMethod(
            this, [this, rows, readingStart] { finishBackgroundReading(rows, readingStart); }, Qt::QueuedConnection);
    });
}

void SequenceFilesModel::finishBackgroundReading(const QVector<SequenceFileInfos> &rows, const QDateTime &readingStart)
{
    // A status change during the reading already forgot this directory;
    // the rows are still the best ones there are until the next reading.
    swapRows(rows, readingStart);
    m_updateRunning.storeRelease(0);
    Q_EMIT modelUpdated();
    if (!m_pendingDirectory.isEmpty()) {
        const QString pending = m_pendingDirectory;
        m_pendingDirectory.clear();
        listFilesInDirectory(pending);
    }
}

void SequenceFilesModel::runUpdateModel(const QString &directory)
{
    const QDateTime readingStart = QDateTime::currentDateTime();
    swapRows(newestAccepted(readDirectory(directory), m_acceptedStatuses), readingStart);
    // The rows now belong to another directory than the one last listed:
    // listing that one again must read it, not answer with these rows.
    if (directory != m_directory)
        m_lastUpdate = QDateTime();
    Q_EMIT modelUpdated();
}

void SequenceFilesModel::swapRows(const QVector<SequenceFileInfos> &rows, const QDateTime &readingStart)
{
    beginResetModel();
    {
        QMutexLocker locker(&m_mutex);
        m_files = rows;
    }
    m_lastUpdate = readingStart;
    endResetModel();
}

QStringList SequenceFilesModel::getSequencesList(const QString &directory)
{
    runUpdateModel(directory);
    QMutexLocker locker(&m_mutex);
    QStringList baseNames;
    for (const SequenceFileInfos &record : qAsConst(m_files)) {
        if (!record.baseName.isEmpty())
            baseNames.append(record.baseName);
    }
    return baseNames;
}

int SequenceFilesModel::getIndexByBaseName(const QString &baseName) const
{
    QMutexLocker locker(&m_mutex);
    for (int row = 0; row < m_files.size(); ++row) {
        if (m_files.at(row).baseName == baseName)
            return row;
    }
    return -1;
}

bool SequenceFilesModel::getByBaseName(const QString &baseName, SequenceFileInfos &record) const
{
    QMutexLocker locker(&m_mutex);
    for (const SequenceFileInfos &row : m_files) {
        if (row.baseName == baseName) {
            record = row;
            return true;
        }
    }
    return false;
}

bool SequenceFilesModel::getIndexBySerialNumber(const QString &sequenceId, int version, int &row) const
{
    QMutexLocker locker(&m_mutex);
    for (row = 0; row < m_files.size(); ++row) {
        if (m_files.at(row).sequenceId == sequenceId && m_files.at(row).version == version)
            return true;
    }
    row = -1;
    return false;
}

QString SequenceFilesModel::getLastValidBaseName(const QString &fileName) const
{
    const QVariantMap parts = decomposeSequenceFileName(fileName);
    if (parts.isEmpty())
        return {};
    const QString sequenceId = parts.value(QStringLiteral("sequenceId")).toString();
    const QString sequenceName = parts.value(QStringLiteral("sequenceName")).toString();
    QMutexLocker locker(&m_mutex);
    for (const SequenceFileInfos &row : m_files) {
        if (row.sequenceId == sequenceId && row.sequenceName == sequenceName)
            return row.baseName;
    }
    return {};
}

void SequenceFilesModel::removeOldestSequenceVersions(const QString &directory, int keep, const QString &keepFilePath)
{
    const int kept = qMax(keep, 1);
    // Every file of a version counts, not only the one status the listing
    // shows: a version beyond the kept ones goes with all its statuses.
    QMap<QString, QMap<int, QVector<SequenceFileInfos>>> groups;
    const QFileInfoList entries = QDir(directory).entryInfoList({ QStringLiteral("*.seq") },
        QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        SequenceFileInfos record;
        if (record.setFilePath(entry.canonicalFilePath()))
            groups[record.sequenceId + QLatin1Char('_') + record.sequenceName][record.version].append(record);
    }
    // Records carry the resolved path: a link to a file elsewhere is
    // counted, but what it leads to is not this directory's to delete.
    const QString root = QFileInfo(directory).canonicalFilePath();
    const QString spared = keepFilePath.isEmpty() ? QString() : QFileInfo(keepFilePath).canonicalFilePath();
    for (const auto &versions : qAsConst(groups)) {
        // Versions are in ascending order: the first ones are the oldest.
        int excess = versions.size() - kept;
        for (auto it = versions.cbegin(); excess > 0; ++it, --excess) {
            for (const SequenceFileInfos &record : it.value()) {
                if (record.dirPath == root && record.filePath != spared)
                    QFile::remove(record.filePath);
            }
        }
    }
}
