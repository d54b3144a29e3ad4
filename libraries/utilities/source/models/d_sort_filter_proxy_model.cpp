/*
 * Sorts and filters a source model, with sorting done on request and announced by signals. A
 * filter change goes through scheduleSort(), which sorts later from the event loop with the column
 * and order stored at that moment. Layout signals of the base class are turned into sortingStarted
 * and sortingFinished.
 */
#include <utilities/models/d_sort_filter_proxy_model.h>

#include <QTimer>

DSortFilterProxyModel::DSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Without this the base class would re-sort by itself whenever source rows change.
    setDynamicSortFilter(false);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, &DSortFilterProxyModel::sltSortingStarted);
    connect(this, &QAbstractItemModel::layoutChanged, this, &DSortFilterProxyModel::sltSortingFinished);
}

void DSortFilterProxyModel::setSortField(int role, Qt::SortOrder order)
{
    setSortRole(role);
    m_sortOrder = order;
}

void DSortFilterProxyModel::applyFilterWildcard(const QString &pattern)
{
    setFilterWildcard(pattern);
    scheduleSort();
}

void DSortFilterProxyModel::applyFilterRegularExpression(const QRegularExpression &expression)
{
    setFilterRegularExpression(expression);
    scheduleSort();
}

void DSortFilterProxyModel::ensureSortAfterFilter()
{
    scheduleSort();
}

void DSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // Announced only on this path; a sort from scheduleSort() calls the base class directly and
    // gives just the started and finished signals.
    emit sortingAboutToStart();
    m_sortColumn = column;
    m_sortOrder = order;
    QSortFilterProxyModel::sort(column, order);
}

void DSortFilterProxyModel::sort()
{
    // The reset makes attached views read their rows again before the sort begins.
    beginResetModel();
    endResetModel();
    sort(m_sortColumn, m_sortOrder);
}

QHash<int, QByteArray> DSortFilterProxyModel::roleNames() const
{
    // Role names come from the source, so there are none until one is set.
    if (!sourceModel())
        return {};
    return sourceModel()->roleNames();
}

void DSortFilterProxyModel::sltSortingStarted()
{
    m_sortingTimer.start();
    emit sortingStarted();
}

void DSortFilterProxyModel::sltSortingFinished()
{
    m_sortingTimer.invalidate();
    emit sortingFinished();
}

void DSortFilterProxyModel::scheduleSort()
{
    // Ascending display order counts as the source's own order, so no sort is queued for it.
    if (sortRole() == Qt::DisplayRole && m_sortOrder == Qt::AscendingOrder)
        return;
    // Deferred to the event loop: the views take in the new filter first,
    // and the rows move only once the caller's change is complete.
    QTimer::singleShot(0, this, [this] { QSortFilterProxyModel::sort(m_sortColumn, m_sortOrder); });
}
