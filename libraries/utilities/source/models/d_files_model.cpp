#include <utilities/models/d_files_model.h>

#include <utilities/logging/d_utilities_log.h>

#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

QHash<int, QByteArray> buildRoleNames(const QString &fileNameRegExp)
{
    QHash<int, QByteArray> roles {
        { Qt::DisplayRole, DFileInfo::c_keyBaseName },
        { Qt::UserRole, DFileInfo::c_keyReference },
        { Qt::UserRole + 1, DFileInfo::c_keyFilePath },
        { Qt::UserRole + 2, DFileInfo::c_keyDirectory },
        { Qt::UserRole + 3, DFileInfo::c_keyExtension },
        { Qt::UserRole + 4, DFileInfo::c_keyLastModifiedDate },
    };
    const QStringList groups = QRegularExpression(fileNameRegExp).namedCaptureGroups();
    for (int group = 0; group < groups.size(); ++group)
        roles.insert(DFilesModel::c_firstGroupRole + group, groups.at(group).toLatin1());
    return roles;
}

} // namespace

DFilesModel::DFilesModel(
    const QString &fileNameRegExp, const QString &extensionRegExp, const QString &referenceGroup, QObject *parent)
    : QAbstractListModel(parent)
    , m_fileNameRegExp(fileNameRegExp)
    , m_extensionRegExp(extensionRegExp)
    , m_referenceGroup(referenceGroup)
{
}

DFilesModel::~DFilesModel()
{
    clearItems(true);
}

int DFilesModel::set(const QDir &dir, QDir::SortFlags sort)
{
    emit modelUpdating();

    const QRegularExpression fileName(m_fileNameRegExp);
    const QRegularExpression extension(m_extensionRegExp);
    Items items;
    QMap<QString, QString> referenceMap;
    const QFileInfoList entries = dir.entryInfoList(QStringList(), QDir::Files, sort);
    for (const QFileInfo &entry : entries) {
        QSharedPointer<DFileInfo> item = DFileInfo::createIfValid(fileName, extension, m_referenceGroup, entry);
        if (!item)
            continue;
        referenceMap.insert(item->reference(), item->filePath());
        items.append(item);
    }
    const int count = items.size();

    {
        QMutexLocker locker(&m_referenceLock);
        m_referenceMap.swap(referenceMap);
    }
    if (QThread::currentThread() == thread()) {
        replaceItems(std::move(items));
    } else {
        // Views read the rows on the model's thread: the new ones go in there,
        // between two of its events. Posted with the model as context, the
        // call dies with it.
        QMetaObject::invokeMethod(
            this, [this, items = std::move(items)]() mutable { replaceItems(std::move(items)); },
            Qt::QueuedConnection);
    }
    return count;
}

void DFilesModel::replaceItems(Items items)
{
    beginResetModel();
    m_items.swap(items);
    endResetModel();

    // Posted rather than emitted, so that whoever called set() has its
    // answer before listeners start reading the new rows.
    QTimer::singleShot(0, this, &DFilesModel::modelChanged);
}

bool DFilesModel::getFilePathByReference(const QString &reference, QString &filePath) const
{
    QMutexLocker locker(&m_referenceLock);
    const auto found = m_referenceMap.constFind(reference);
    if (found == m_referenceMap.constEnd())
        return false;
    filePath = found.value();
    return true;
}

void DFilesModel::clearItems(bool notify)
{
    if (notify)
        emit modelUpdating();
    beginResetModel();
    m_items.clear();
    {
        QMutexLocker locker(&m_referenceLock);
        m_referenceMap.clear();
    }
    endResetModel();
    if (notify)
        emit modelChanged();
}

int DFilesModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: counting the files under a row would make
    // every row look like a folder to views and proxies that walk trees.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant DFilesModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_items.size())
        return QVariant();
    const QSharedPointer<DFileInfo> &item = m_items.at(row);
    if (!item) {
        D_LOG(critical) << "DFilesModel::data: Item at index" << row << "is null";
        return QVariant();
    }
    const QHash<int, QByteArray> roles = roleNames();
    const auto name = roles.constFind(role);
    // A role outside the table is not served at all: views ask for roles
    // such as the size hint or the font and must not get text for them.
    if (name == roles.constEnd())
        return QVariant();
    return item->value(QString::fromLatin1(name.value())).toString();
}

QHash<int, QByteArray> DFilesModel::roleNames() const
{
    static const QHash<int, QByteArray> roles = buildRoleNames(m_fileNameRegExp);
    return roles;
}
