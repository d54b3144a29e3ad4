#include <utilities/models/d_proxy_files_model.h>

#include <utilities/logging/d_utilities_log.h>

DProxyFilesModel::DProxyFilesModel(
    const QString &fileNameRegExp, const QString &extensionRegExp, const QString &referenceGroup, QObject *parent)
    : QObject(parent)
    , m_filesModel(fileNameRegExp, extensionRegExp, referenceGroup, this)
    , m_filteredModel(this)
{
    connect(&m_filesModel, &DFilesModel::modelUpdating, this, &DProxyFilesModel::modelUpdating);
    // Queued: listeners hear of a new list from the event loop, never inside
    // the call that replaced it, and not at all from the list's destructor
    // while this object is going.
    connect(&m_filesModel, &DFilesModel::modelChanged, this, &DProxyFilesModel::modelChanged, Qt::QueuedConnection);
    connect(&m_filteredModel, &DSortFilterProxyModel::sortingStarted, this, &DProxyFilesModel::sortingStarted);
    connect(&m_filteredModel, &DSortFilterProxyModel::sortingFinished, this, &DProxyFilesModel::sortingFinished);

    m_filteredModel.setSourceModel(&m_filesModel);
    m_filteredModel.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filteredModel.setFilterRole(Qt::DisplayRole);
}

int DProxyFilesModel::listFiles(const QString &path, QDir::SortFlags sort)
{
    return m_filesModel.set(QDir(path), sort);
}

void DProxyFilesModel::setFilterWildcard(const QString &pattern)
{
    m_filteredModel.applyFilterWildcard(pattern);
}

QString DProxyFilesModel::getFilePathByReference(const QString &reference)
{
    QString filePath;
    if (!m_filesModel.getFilePathByReference(reference, filePath)) {
        D_LOG(critical) << "ERROR: Failure to find file with reference :" << reference;
        return QString();
    }
    return filePath;
}
