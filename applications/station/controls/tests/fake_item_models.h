#pragma once

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QVariantList>

namespace StationQmlTest {

// An item-list model as the station's back-ends hand them to the choosing
// widgets: rows read with getItem(row), each a map (or whatever value the
// test puts in `items`).
class FakeItemListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

public:
    explicit FakeItemListModel(QObject *parent = nullptr);

    QVariantList items() const { return m_items; }
    void setItems(const QVariantList &items);
    int count() const { return m_items.size(); }

    // The row's value; undefined in QML beyond the last row.
    Q_INVOKABLE QVariant getItem(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void itemsChanged();

private:
    QVariantList m_items;
};

// A sort proxy that shows its source's rows in reverse order, so that a
// widget reading rows through it shows whether it maps them back.
class FakeReversingProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FakeReversingProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// Makes the fakes above creatable in the tests ("import StationTest 1.0").
void registerFakeItemModels();

} // namespace StationQmlTest
