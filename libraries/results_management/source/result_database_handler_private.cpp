/*
 * Opens and closes the connection to a results file, creates its schema, and reads its steps and
 * actions. The four statement helpers share one path: open, run, schedule the close, then record
 * the error, so a failed open ends the operation with its error already set. Typed reads choose
 * their columns first and then go through TypedReads, which is given this object to query with.
 * Creating the tables is the exception to the routine: it closes any connection left over and
 * opens a new one with the mode given at construction. The "sequence" row can only be added after
 * that.
 */
#include "result_database_handler_private.h"

#include "typed_reads.h"

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace RDD = ResultsDatabaseDefinition;

// The facade owns this object, so q is kept as a plain pointer and never deleted here. The open
// mode matters when the tables are created; the routine openDatabase() uses OpenOrCreate whatever
// was passed.
ResultDatabaseHandlerPrivate::ResultDatabaseHandlerPrivate(const QString &path, Database::OpenMode openMode,
                                                           ResultDatabaseHandler *q)
    : DatabaseHandlerInterface(path, openMode)
    , m_q(q)
{
}

ResultDatabaseHandlerPrivate::~ResultDatabaseHandlerPrivate() = default;

bool ResultDatabaseHandlerPrivate::openDatabase()
{
    // Only the creation of the tables makes the file. A routine operation
    // on a file that is not there (a new run not initialised yet, a file
    // removed under the run) could not succeed anyway; creating it would
    // leave an empty file that the run's creation then refuses.
    const QString path = database()->databasePath();
    // A connection that is already open, such as one awaiting its deferred close, skips the test,
    // since reusing it creates no file.
    if (!database()->isOpen() && !QFileInfo::exists(path)) {
        const QString message = QStringLiteral("Cannot open database: file does not exist: %1").arg(path);
        D_LOG(critical).noquote() << "[Database]" << message;
        return setLastError(false, message);
    }
    return openDatabase(true, Database::OpenOrCreate);
}

bool ResultDatabaseHandlerPrivate::openDatabase(bool foreignKeys, Database::OpenMode mode)
{
    const bool opened = database()->open(foreignKeys, mode);
    // setLastError() hands back the flag it is given, so the returned result and the recorded
    // error agree.
    return setLastError(opened, database()->lastError());
}

void ResultDatabaseHandlerPrivate::closeDatabase()
{
    database()->closeDatabase();
}

// For the moments when the file itself must be free or the next open must be a real one. Ordinary
// operations use the deferred close, which lets a following operation reuse the connection.
void ResultDatabaseHandlerPrivate::closeDatabaseSync()
{
    database()->closeDatabaseSync();
}

bool ResultDatabaseHandlerPrivate::initDatabase()
{
    // The order matters: the row needs its table, and initSequenceStatus() uses the routine open,
    // which refuses a file that does not exist yet. If the tables fail, no row is tried.
    return createTables() && initSequenceStatus();
}

bool ResultDatabaseHandlerPrivate::createTables()
{
    QFile schema(QStringLiteral(":/libresultsmanagementdb/queries/data/database_schema.sql"));
    // Read before the connection is touched, so a schema that cannot be read fails with the
    // results file left as it was.
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text))
        return setLastError(false, schema.errorString());
    // Line breaks become single spaces here, so a "--" comment in the schema would swallow
    // everything after it. The split below knows no SQL either: a semicolon inside a literal or a
    // trigger body would cut the statement in two.
    const QString text = QString::fromUtf8(schema.readAll()).simplified();
    const QStringList statements = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);

    // A connection still open from an earlier operation would be reused
    // without the open mode's checks, and the schema would wipe the run
    // recorded in the file: the tables are made on a connection of their own.
    closeDatabaseSync();
    // Foreign keys are off while the tables are replaced, so that their order in the schema is not
    // held up by references between them.
    if (!openDatabase(false, openMode()))
        return false;
    bool created = true;
    for (const QString &statement : statements) {
        const QString trimmed = statement.trimmed();
        // Two semicolons with only a space between them leave a blank piece that SkipEmptyParts
        // keeps, as it is not empty until trimmed.
        if (trimmed.isEmpty())
            continue;
        created = setLastError(database()->exec(trimmed, {}, true), database()->lastError());
        // Later statements may build on the one that failed, so the rest are not tried; the close
        // below still runs.
        if (!created)
            break;
    }
    closeDatabase();
    return created;
}

bool ResultDatabaseHandlerPrivate::initSequenceStatus()
{
    if (!openDatabase())
        return false;
    const bool inserted =
        database()->insert(RDD::Sequence::tableName,
                           {{ResultsDatabaseStatus::toString(ResultsDatabaseStatus::SequenceStatus::ToDo)}},
                           {RDD::Sequence::status});
    setLastError(inserted, database()->lastError());
    closeDatabase();
    return inserted;
}

QList<QVariantMap> ResultDatabaseHandlerPrivate::selectRows(const QString &table, const QStringList &columns,
                                                            const QVariantMap &conditions, bool *error)
{
    if (!openDatabase()) {
        // openDatabase() has already recorded the reason, so only the caller's flag is left to
        // set.
        if (error)
            *error = true;
        return {};
    }
    // A local flag, because the caller may pass no error pointer while the outcome is still needed
    // for the last error.
    bool failed = false;
    const QList<QVariantMap> rows = database()->select(table, columns, conditions, Database::And, &failed);
    closeDatabase();
    // Read after the close, here and in the helpers below, which relies on the deferred close
    // leaving the Database's last error alone.
    setLastError(!failed, database()->lastError());
    // Written on success as well, so the caller need not initialise the flag.
    if (error)
        *error = failed;
    return rows;
}

bool ResultDatabaseHandlerPrivate::insertRows(const QString &table, const QList<QVariantList> &rows,
                                              const QStringList &columns, QVariant *lastInsertId)
{
    if (!openDatabase())
        return false;
    const bool inserted = database()->insert(table, rows, columns, lastInsertId);
    closeDatabase();
    return setLastError(inserted, database()->lastError());
}

bool ResultDatabaseHandlerPrivate::updateRows(const QString &table, const QVariantMap &values,
                                              const QVariantMap &conditions)
{
    if (!openDatabase())
        return false;
    const bool updated = database()->update(table, values, conditions, Database::And);
    closeDatabase();
    return setLastError(updated, database()->lastError());
}

// For statements that the select, insert and update helpers cannot express; values belong in the
// bindings, not in the statement text.
bool ResultDatabaseHandlerPrivate::execStatement(const QString &statement, const QVariantMap &bindings,
                                                 bool useTransaction, QVariant *lastInsertId)
{
    if (!openDatabase())
        return false;
    const bool executed = database()->exec(statement, bindings, useTransaction, lastInsertId);
    closeDatabase();
    return setLastError(executed, database()->lastError());
}

RDD::Step::Rows ResultDatabaseHandlerPrivate::getSteps(const RDD::Step::Columns &columns, bool *error)
{
    using C = RDD::Step::Column;
    return TypedReads::read(*this, TypedReads::orDefault(columns, {C::StepId, C::PluginId, C::Name, C::Info, C::ExecutionMode}),
                            {}, error);
}

RDD::Action::Rows ResultDatabaseHandlerPrivate::getActions(const RDD::Action::Columns &columns, const QString &stepId,
                                                           bool *error)
{
    using C = RDD::Action::Column;
    RDD::Action::Columns wanted = TypedReads::orDefault(columns, {C::ActionId, C::Name, C::JsonData, C::StepId});
    QVariantMap conditions;
    if (!stepId.isEmpty()) {
        conditions.insert(RDD::Action::stepId, stepId);
        // Asking for the name alone with a step id still returns the step id in each row, beside
        // the name.
        wanted = TypedReads::including(wanted, {C::StepId});
    }
    return TypedReads::read(*this, wanted, conditions, error);
}

RDD::Action::Row ResultDatabaseHandlerPrivate::getAction(const QString &actionId, const QString &stepId,
                                                         const RDD::Action::Columns &columns, bool *error)
{
    using C = RDD::Action::Column;
    // The match below compares the action id, so it must be among the columns read: {Name} becomes
    // {Name, ActionId}. An empty list stays empty, because adding to it would turn "the default
    // columns" into "the id only"; the defaults hold the id already.
    const RDD::Action::Columns wanted = columns.isEmpty() ? columns : TypedReads::including(columns, {C::ActionId});
    return TypedReads::first(getActions(wanted, stepId, error),
                             [&](const RDD::Action::Row &row) { return row.value(C::ActionId).toString() == actionId; });
}

RDD::StepActions::Rows ResultDatabaseHandlerPrivate::getStepActions(int stepExecOrder,
                                                                    const RDD::StepActions::Columns &columns,
                                                                    bool *error)
{
    using C = RDD::StepActions::Column;
    const RDD::StepActions::Columns wanted =
        columns.isEmpty() ? columns : TypedReads::including(columns, {C::StepExecOrder});
    // The rows of all step executions are read and then narrowed down in memory. Values arrive as
    // text, so the order is compared through holdsNumber() and not as a plain integer.
    return TypedReads::filtered(getStepActions(wanted, error), [&](const RDD::StepActions::Row &row) {
        return TypedReads::holdsNumber(row.value(C::StepExecOrder), stepExecOrder);
    });
}

bool ResultDatabaseHandlerPrivate::updateStep(const QString &stepId, const QVariantMap &values)
{
    return updateRows(RDD::Step::tableName, values, {{RDD::Step::stepId, stepId}});
}
