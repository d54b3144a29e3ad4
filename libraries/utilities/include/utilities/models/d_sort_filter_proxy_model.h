#pragma once

#include <utilities/utilslib_global.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

/*!
 * The sort-and-filter proxy of the station's list models.
 *
 * It sorts only when asked: dynamic sorting and filtering are off, so a
 * change of the source is not re-sorted on its own. Setting a filter
 * re-filters at once; when a sort has been configured (any sort role but
 * Qt::DisplayRole, or a descending order) the rows are re-sorted
 * afterwards, from the event loop, with the stored column and order.
 *
 * Every re-ordering of the rows (a sort, or a layout change passed on from
 * the source) is framed by sortingStarted() and sortingFinished(), so that
 * a view can show a busy state; a call of sort(int, Qt::SortOrder) also
 * announces itself first with sortingAboutToStart().
 *
 * The proxy belongs to its thread, which must run an event loop for the
 * deferred re-sort.
 */
class UTILSLIB_EXPORT DSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DSortFilterProxyModel(QObject *parent = nullptr);

    /*!
     * Sorts by \a role in \a order from the next sort on. The order is only
     * stored; a proxy that is already sorted is re-sorted by the new role at
     * once, as QSortFilterProxyModel::setSortRole() does.
     */
    void setSortField(int role, Qt::SortOrder order);

    //! Filters on the wildcard \a pattern, then schedules a re-sort.
    void applyFilterWildcard(const QString &pattern);
    //! Filters on \a expression, then schedules a re-sort.
    void applyFilterRegularExpression(const QRegularExpression &expression);
    /*!
     * Schedules a re-sort with the stored column and order, unless the
     * configured sort is the natural one (Qt::DisplayRole, ascending).
     */
    void ensureSortAfterFilter();

    //! Emits sortingAboutToStart(), stores \a column and \a order, then sorts.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    //! Resets the proxy, then sorts again with the stored column and order.
    void sort();

    //! The source model's role names; none without a source model.
    QHash<int, QByteArray> roleNames() const override;

signals:
    //! sort(int, Qt::SortOrder) was called and is about to re-order the rows.
    void sortingAboutToStart();
    //! The rows are being re-ordered.
    void sortingStarted();
    //! The rows have been re-ordered.
    void sortingFinished();

private slots:
    //! A layout change begins: starts the counter and emits sortingStarted().
    void sltSortingStarted();
    //! The layout change is over: invalidates the counter and emits sortingFinished().
    void sltSortingFinished();

private:
    void scheduleSort();

    // Runs while the rows are being re-ordered, invalid between two
    // re-orderings: a debugger can tell how long the current one has taken.
    QElapsedTimer m_sortingTimer;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
