#pragma once

#include <report_engine/report_engine_global.h>

#include <QString>
#include <QStringList>
#include <QVector>

class QAbstractItemModel;

/*!
 * The rows of one data source of a report, copied as text.
 *
 * A table is a snapshot: it keeps no link to the model it was read from, so
 * it stays valid after that model, its query or its database connection are
 * gone. Copies are cheap (implicitly shared).
 *
 * Columns are addressed by the name the model shows in its horizontal
 * header; for an SQL query model that is the result name of the column.
 */
class REPORT_ENGINE_EXPORT ReportTable
{
public:
    ReportTable() = default;
    ReportTable(const QStringList &columns, const QVector<QStringList> &rows);

    /*!
     * Reads every row of \a model, fetching until the model has no more to
     * give, with the header names as columns and each cell's display text
     * (an empty text for a null value).
     */
    static ReportTable fromModel(QAbstractItemModel &model);

    QStringList columns() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    int rowCount() const { return m_rows.size(); }

    //! The index of the first column named \a name, -1 when there is none.
    int columnIndex(const QString &name) const;
    //! The text of a cell, empty outside the table.
    QString value(int row, int column) const;

    /*!
     * The first row whose first column holds exactly \a key, -1 when none
     * does. This is how a keyed placeholder such as a named run value
     * ("name" is the first column of the run values) picks its row.
     */
    int findRow(const QString &key) const;

private:
    QStringList m_columns;
    QVector<QStringList> m_rows;
};
