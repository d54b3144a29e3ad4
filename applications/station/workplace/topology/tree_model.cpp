/*
 * Exposes a tree of TreeItem nodes through Qt's item model interface and brackets structural
 * changes with the matching begin and end calls. Each index stores its item's pointer: itemOf()
 * reads it back, and indexOf() builds the index for an item. The root is represented by the
 * invalid index in both directions, so top-level rows need no special case when rows are
 * announced. Rows are read from the child lists before a change, because the announcements need
 * the positions as they were.
 */
#include <station/workplace/topology/tree_model.h>

#include <station/workplace/topology/json_entry.h>
#include <station/workplace/topology/tree_item.h>

#include <utilities/logging/d_utilities_log.h>

#include <QQmlEngine>

#include <mutex>

TreeModel::TreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new TreeItem)
{
}

TreeModel::~TreeModel()
{
    delete m_root;
}

void TreeModel::registerClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        JsonEntry::registerType();
        qmlRegisterUncreatableType<TreeModel>("App", 1, 0, "TreeModel", QStringLiteral("interface"));
    });
}

void TreeModel::addItem(TreeItem *parent, TreeItem *item)
{
    if (!item) {
        D_LOG(critical) << "TreeModel::addItem: child is null";
        return;
    }
    if (!parent) {
        D_LOG(critical) << "TreeModel::addItem: parent is null";
        return;
    }
    if (TreeItem *oldParent = item->parentItem()) {
        const int row = item->row();
        if (row >= 0) {
            beginRemoveRows(indexOf(oldParent), row, row);
            oldParent->removeChild(item);
            item->setParentItem(nullptr);
            endRemoveRows();
        } else {
            // The parent pointer was set but the parent's list lacks the item, so no visible row
            // disappears and only the pointer is reset.
            item->setParentItem(nullptr);
        }
    }
    // Counted after the removal above, because moving within one parent shortens its list first.
    // With children A, B, C, adding A again removes row 0 and then inserts at row 2, not 3.
    const int row = parent->childCount();
    beginInsertRows(indexOf(parent), row, row);
    item->setParentItem(parent);
    parent->appendChild(item);
    endInsertRows();
}

void TreeModel::addTopLevelItem(TreeItem *item)
{
    if (item)
        addItem(m_root, item);
}

void TreeModel::removeItem(TreeItem *item)
{
    if (!item)
        return;
    TreeItem *parent = item->parentItem();
    if (!parent)
        return;
    // Must be read before removeChild(): once the item has left the list, row() would give -1.
    const int row = item->row();
    if (row < 0) {
        item->setParentItem(nullptr);
        return;
    }
    beginRemoveRows(indexOf(parent), row, row);
    parent->removeChild(item);
    item->setParentItem(nullptr);
    endRemoveRows();
}

void TreeModel::updateLayout()
{
    Q_EMIT layoutAboutToBeChanged();
    Q_EMIT layoutChanged();
}

bool TreeModel::isEmpty() const
{
    return m_root->childCount() == 0;
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root->childCount();
    // Children hang under column 0 only, the usual convention for Qt tree models.
    if (parent.column() != 0)
        return 0;
    const TreeItem *item = itemOf(parent);
    return item ? item->childCount() : 0;
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), so a row equal to the child count,
    // or column 1, ends here.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeItem *parentItem = m_root;
    if (parent.isValid()) {
        parentItem = itemOf(parent);
        if (!parentItem) {
            D_LOG(critical) << "TreeModel::index: item is null after internalPointer";
            return QModelIndex();
        }
    }
    TreeItem *child = parentItem->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    const TreeItem *child = itemOf(index);
    if (!child) {
        D_LOG(critical) << "TreeModel::parent: childItem is null";
        return QModelIndex();
    }
    TreeItem *parentItem = child->parentItem();
    // A top-level item does have a parent item, but the hidden root must not appear as an index,
    // or views would see an extra level.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

QVariant TreeModel::data(const QModelIndex &index) const
{
    if (!index.isValid())
        return QVariant();
    const TreeItem *item = itemOf(index);
    return item ? item->data() : QVariant();
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const QVariant value = data(index);
    if (value.userType() == qMetaTypeId<JsonEntry>())
        return value.value<JsonEntry>().key();
    return value;
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid())
        return false;
    TreeItem *item = itemOf(index);
    if (!item)
        return false;
    item->setData(value);
    Q_EMIT dataChanged(index, index, {Qt::EditRole});
    return true;
}

int TreeModel::depth(const QModelIndex &index) const
{
    int depth = 0;
    // Walks indexes rather than items, so the root is not counted: a child of a top-level row
    // gives 1 here but 2 from TreeItem::depth().
    for (QModelIndex up = parent(index); up.isValid(); up = parent(up))
        ++depth;
    return depth;
}

void TreeModel::editIndex(const QModelIndex &index, const QModelIndex &parentIndex, const QJSValue &itemData)
{
    Q_EMIT sigEditIndex(index, parentIndex, itemData);
}

void TreeModel::clear()
{
    beginResetModel();
    // Frees every attached item with the root. Pointers obtained earlier, including the one from
    // rootItem(), dangle afterwards and must be fetched again.
    delete m_root;
    m_root = new TreeItem;
    endResetModel();
    // The QML tree views re-read their rows on a layout change only.
    Q_EMIT layoutChanged();
}

TreeItem *TreeModel::itemOf(const QModelIndex &index) const
{
    // An invalid index yields null. The cast relies on the index having been made by this model.
    return static_cast<TreeItem *>(index.internalPointer());
}

QModelIndex TreeModel::indexOf(TreeItem *item) const
{
    if (!item || item == m_root)
        return QModelIndex();
    const int row = item->row();
    return row >= 0 ? createIndex(row, 0, item) : QModelIndex();
}
