/*
 * Holds a table as plain strings, copied out of an item model so that later lookups no longer need
 * the model.
 */
#include <report_engine/report_table.h>

#include <QAbstractItemModel>

ReportTable::ReportTable(const QStringList &columns, const QVector<QStringList> &rows)
    : m_columns(columns), m_rows(rows)
{
}

// Rows are fetched before they are counted, since a model that loads lazily reports just the rows
// it has so far.
ReportTable ReportTable::fromModel(QAbstractItemModel &model)
{
    // A model that claims more rows without ever giving them must not hold the caller forever.
    while (model.canFetchMore(QModelIndex())) {
        const int before = model.rowCount();
        model.fetchMore(QModelIndex());
        if (model.rowCount() == before)
            break;
    }

    const int columnCount = model.columnCount();
    QStringList columns;
    columns.reserve(columnCount);
    for (int column = 0; column < columnCount; ++column)
        columns.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());

    QVector<QStringList> rows;
    rows.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        cells.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column)
            cells.append(model.data(model.index(row, column), Qt::DisplayRole).toString());
        rows.append(cells);
    }
    return ReportTable(columns, rows);
}

int ReportTable::columnIndex(const QString &name) const
{
    return m_columns.indexOf(name);
}

QString ReportTable::value(int row, int column) const
{
    // A row out of range reads as empty text, and so does a column out of range, through
    // QStringList::value(). The -1 of columnIndex() or findRow() can therefore be passed straight
    // in.
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(column);
}

// Scans from the top and compares first cells, so the first of several equal keys wins.
int ReportTable::findRow(const QString &key) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_rows.at(row).isEmpty() && m_rows.at(row).first() == key)
            return row;
    }
    return -1;
}
