#include <results_management/d_results_files_model.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

namespace {

const QString c_folderKey = QStringLiteral("databasesDirectoryLoadPath");
const QString c_nameFilterKey = QStringLiteral("nameFilter");
const QString c_fileNameKey = QStringLiteral("fileName");
const QString c_defaultNameFilter = QStringLiteral("*.sqlite");

} // namespace

/*
 * What a listing running on the pool reaches when it ends. The model clears
 * the pointer in its destructor; holding the lock while the result is posted
 * keeps the model alive until the post is done, and a posted result whose
 * model is gone by delivery is dropped by Qt with the model's events.
 */
struct DResultsFilesModel::ListingTarget
{
    QMutex mutex;
    DResultsFilesModel *model = nullptr;
};

DResultsFilesModel::DResultsFilesModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_listing(0)
    , m_target(QSharedPointer<ListingTarget>::create())
{
    m_target->model = this;
}

DResultsFilesModel::~DResultsFilesModel()
{
    const QMutexLocker locker(&m_target->mutex);
    m_target->model = nullptr;
}

int DResultsFilesModel::rowCount(const QModelIndex &) const
{
    const QMutexLocker locker(&m_mutex);
    return m_items.size();
}

QVariant DResultsFilesModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount() || role < BaseNameRole || role > VersionRole)
        return QVariant();
    return data(getAt(index.row()), static_cast<Roles>(role));
}

QVariant DResultsFilesModel::data(const pDResultsFileInfo &item, Roles role)
{
    if (!item) {
        D_STATIC_LOG(critical) << "DResultsFilesModel::data: object is null";
        return QVariant();
    }
    switch (role) {
    case BaseNameRole:
        return item->getBaseName();
    case FileNameRole:
        return item->getResultsBaseName();
    case SerialNumberRole:
        return item->getSerialNumber();
    case SequenceIdRole:
        return item->getSequenceId();
    case StatusRole:
        return item->getStatus();
    case TitleRole:
        return item->getTitle();
    case LastModifiedDateRole:
        return item->getLastModifiedDate();
    case DbFileNameRole:
        return item->getResultsFileName();
    case SequenceNameRole:
        return item->getSequenceName();
    case VersionRole:
        return item->getVersion();
    }
    return QVariant();
}

QHash<int, QByteArray> DResultsFilesModel::roleNames() const
{
    return {
        { BaseNameRole, QByteArrayLiteral("baseName") },
        { FileNameRole, QByteArrayLiteral("fileName") },
        { SerialNumberRole, QByteArrayLiteral("serialNumber") },
        { SequenceIdRole, QByteArrayLiteral("sequenceId") },
        { StatusRole, QByteArrayLiteral("status") },
        { TitleRole, QByteArrayLiteral("title") },
        { LastModifiedDateRole, QByteArrayLiteral("lastModifiedDate") },
        { DbFileNameRole, QByteArrayLiteral("dbFileName") },
        { SequenceNameRole, QByteArrayLiteral("sequenceName") },
        { VersionRole, QByteArrayLiteral("version") },
    };
}

pDResultsFileInfo DResultsFilesModel::getAt(int row) const
{
    const QMutexLocker locker(&m_mutex);
    return row >= 0 && row < m_items.size() ? m_items.at(row) : pDResultsFileInfo();
}

void DResultsFilesModel::clearItems()
{
    replaceItemsInReset({});
}

void DResultsFilesModel::append(const pDResultsFileInfo &item)
{
    // Views react to the notifications at once, so the lock is never held across them.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    {
        const QMutexLocker locker(&m_mutex);
        m_items.append(item);
    }
    endInsertRows();
}

void DResultsFilesModel::listFilesInDirectory(const QVariantMap &parameters)
{
    const QStringList nameFilters { parameters.contains(c_nameFilterKey) ? parameters.value(c_nameFilterKey).toString()
                                                                         : c_defaultNameFilter };
    if (!m_listing.testAndSetOrdered(0, 1))
        return;
    const QSharedPointer<ListingTarget> target = m_target;
    QThread *const rowsThread = thread();
    QThreadPool::globalInstance()->start([target, parameters, nameFilters, rowsThread] {
        QList<pDResultsFileInfo> items;
        readFolder(parameters, nameFilters, rowsThread, items);
        const QMutexLocker locker(&target->mutex);
        if (DResultsFilesModel *model = target->model)
            QMetaObject::invokeMethod(
                model, [model, items] { model->finishListing(items, true); }, Qt::QueuedConnection);
    });
}

bool DResultsFilesModel::listFilesInDirectory(const QVariantMap &parameters, const QStringList &nameFilters)
{
    QList<pDResultsFileInfo> items;
    const bool readable = readFolder(parameters, nameFilters, thread(), items);
    if (QThread::currentThread() == thread())
        finishListing(items, false);
    else
        QMetaObject::invokeMethod(
            this, [this, items] { finishListing(items, false); }, Qt::QueuedConnection);
    return readable;
}

bool DResultsFilesModel::readFolder(
    const QVariantMap &parameters, const QStringList &nameFilters, QThread *rowsThread, QList<pDResultsFileInfo> &items)
{
    const QString folderPath = parameters.value(c_folderKey).toString();
    if (folderPath.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: the results folder is not defined";
        return false;
    }
    if (!QFileInfo(folderPath).isDir()) {
        D_STATIC_LOG(critical) << "ERROR: the results folder is not accessible";
        return false;
    }
    const QStringList filters = nameFilters.isEmpty() ? QStringList { c_defaultNameFilter } : nameFilters;
    const QFileInfoList entries = QDir(folderPath).entryInfoList(filters, QDir::Files, QDir::Time);

    items.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        QVariantMap data = parameters;
        data.insert(c_fileNameKey, entry.fileName());
        // A refused map still takes its row, as a null item, so every listed file counts.
        const pDResultsFileInfo item = DResultsFileInfo::create(data);
        // Pool threads come and go; the rows belong with the model that serves them.
        if (item)
            item->moveToThread(rowsThread);
        items.append(item);
    }
    return true;
}

void DResultsFilesModel::replaceItemsInReset(const QList<pDResultsFileInfo> &items)
{
    beginResetModel();
    {
        const QMutexLocker locker(&m_mutex);
        m_items = items;
    }
    endResetModel();
}

void DResultsFilesModel::finishListing(const QList<pDResultsFileInfo> &items, bool endsStartedListing)
{
    replaceItemsInReset(items);
    // A listing called directly must not let a second pool listing start beside the one running.
    if (endsStartedListing)
        m_listing.storeRelease(0);
    emit modelUpdated();
}

pDResultsFileInfo DResultsFilesModel::findRun(
    const QString &serialNumber, const QString &sequenceId, int version, const char *nullItemMessage) const
{
    const QMutexLocker locker(&m_mutex);
    for (const pDResultsFileInfo &item : m_items) {
        if (!item) {
            D_LOG(critical) << nullItemMessage;
            continue;
        }
        if (item->getSerialNumber() == serialNumber && item->getSequenceId() == sequenceId
            && item->getVersion() == version)
            return item;
    }
    return {};
}

bool DResultsFilesModel::checkContinueMode(const QString &serialNumber, const QString &sequenceId, int version) const
{
    const pDResultsFileInfo run
        = findRun(serialNumber, sequenceId, version, "DResultsFilesModel::checkContinueMode: item is null");
    return run && run->getStatus() == QLatin1String("P");
}

QString DResultsFilesModel::getStatusBySnIdAndVersion(
    const QString &serialNumber, const QString &sequenceId, int version, bool &found) const
{
    const pDResultsFileInfo run
        = findRun(serialNumber, sequenceId, version, "DResultsFilesModel::getResultFileStatus: item is null");
    found = !run.isNull();
    return found ? run->getStatus() : QString();
}

pDResultsFileInfo DResultsFilesModel::getDatabaseFileFromModel(
    const QVariantMap &parameters, const QString &sequenceId, const QString &sequenceName, const QString &serialNumber)
{
    const QStringList nameFilters = DResultsFileInfo::composeWildcardsFilterNames(
        QStringLiteral("sqlite"), QString(), sequenceId, sequenceName, serialNumber, -1);
    DResultsFilesModel model;
    if (!model.listFilesInDirectory(parameters, nameFilters))
        return {};

    pDResultsFileInfo latest;
    for (int row = 0; row < model.rowCount(); ++row) {
        const pDResultsFileInfo item = model.getAt(row);
        if (!item)
            continue;
        // The serial number may come from a plant system: wildcard characters in it must not
        // let the filter pick another product's database.
        if (item->getSerialNumber() != serialNumber || item->getSequenceId() != sequenceId)
            continue;
        if (!latest || item->getVersion() > latest->getVersion())
            latest = item;
    }
    return latest;
}
