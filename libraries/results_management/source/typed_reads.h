#pragma once

#include "result_database_handler_private.h"
#include <results_management/results_database_definition.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <initializer_list>
#include <iterator>

/*!
 * The table scope of a Column enum of ResultsDatabaseDefinition, so that
 * one read serves every table.
 */
template<typename Column>
struct TableScope;

#define RESULTS_TABLE_SCOPE(Scope)                                                                           \
    template<>                                                                                               \
    struct TableScope<ResultsDatabaseDefinition::Scope::Column>                                              \
    {                                                                                                        \
        using Column = ResultsDatabaseDefinition::Scope::Column;                                             \
        static const QString &table() { return ResultsDatabaseDefinition::Scope::tableName; }                \
        static QString name(Column column) { return ResultsDatabaseDefinition::Scope::columnName(column); }  \
        static Column column(const QString &name) { return ResultsDatabaseDefinition::Scope::columnFromName(name); } \
    };

RESULTS_TABLE_SCOPE(Comments)
RESULTS_TABLE_SCOPE(Event)
RESULTS_TABLE_SCOPE(StepActions)
RESULTS_TABLE_SCOPE(SequenceData)
RESULTS_TABLE_SCOPE(Unit)
RESULTS_TABLE_SCOPE(StepExec)
RESULTS_TABLE_SCOPE(Step)
RESULTS_TABLE_SCOPE(Plugin)
RESULTS_TABLE_SCOPE(Action)
RESULTS_TABLE_SCOPE(Sequence)

#undef RESULTS_TABLE_SCOPE

namespace TypedReads {

//! \a columns, or \a defaults when \a columns is empty.
template<typename Column>
QList<Column> orDefault(const QList<Column> &columns, const QList<Column> &defaults)
{
    return columns.isEmpty() ? defaults : columns;
}

//! \a columns with \a required appended when missing.
template<typename Column>
QList<Column> including(QList<Column> columns, std::initializer_list<Column> required)
{
    for (Column column : required) {
        if (!columns.contains(column))
            columns << column;
    }
    return columns;
}

/*!
 * Selects \a columns of the scope's table inside the handler's discipline
 * and types the rows.
 */
template<typename Column>
QList<QMap<Column, QVariant>> read(ResultDatabaseHandlerPrivate &handler, const QList<Column> &columns,
                                   const QVariantMap &conditions = {}, bool *error = nullptr)
{
    using Scope = TableScope<Column>;
    QStringList names;
    for (Column column : columns)
        names << Scope::name(column);

    QList<QMap<Column, QVariant>> typedRows;
    const QList<QVariantMap> rows = handler.selectRows(Scope::table(), names, conditions, error);
    typedRows.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        QMap<Column, QVariant> typedRow;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            typedRow.insert(Scope::column(it.key()), it.value());
        typedRows << typedRow;
    }
    return typedRows;
}

//! Whether a stored text holds \a number, as SQLite writes it.
inline bool holdsNumber(const QVariant &text, int number)
{
    return text.toString() == QString::number(number);
}

//! The rows \a matches accepts, in order.
template<typename Row, typename Predicate>
QList<Row> filtered(const QList<Row> &rows, Predicate matches)
{
    QList<Row> kept;
    std::copy_if(rows.cbegin(), rows.cend(), std::back_inserter(kept), matches);
    return kept;
}

//! The first row \a matches accepts; an empty row when none does.
template<typename Row, typename Predicate>
Row first(const QList<Row> &rows, Predicate matches)
{
    const auto it = std::find_if(rows.cbegin(), rows.cend(), matches);
    return it != rows.cend() ? *it : Row();
}

} // namespace TypedReads
