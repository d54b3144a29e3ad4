/*
 * Serves a test's list both as a Qt model and by row number, and adds a proxy that reverses its
 * source. registerFakeItemModels() has to run before QML that imports these types is loaded.
 */
#include <station/controls/tests/fake_item_models.h>

#include <QQmlEngine>

namespace StationQmlTest {

FakeItemListModel::FakeItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void FakeItemListModel::setItems(const QVariantList &items)
{
    // The reset brackets the swap so that attached views and proxies drop their old indexes;
    // itemsChanged() separately refreshes the items and count bindings.
    beginResetModel();
    m_items = items;
    endResetModel();
    emit itemsChanged();
}

QVariant FakeItemListModel::getItem(int row) const
{
    return m_items.value(row);
}

int FakeItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant FakeItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_items.at(index.row());
}

FakeReversingProxyModel::FakeReversingProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void FakeReversingProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    // Without this call the proxy would keep the source order.
    sort(0, Qt::DescendingOrder);
}

bool FakeReversingProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Compares positions, not values, so three rows appear as 2, 1, 0.
    return left.row() < right.row();
}

void registerFakeItemModels()
{
    qmlRegisterType<FakeItemListModel>("StationTest", 1, 0, "FakeItemListModel");
    qmlRegisterType<FakeReversingProxyModel>("StationTest", 1, 0, "FakeReversingProxyModel");
}

} // namespace StationQmlTest
