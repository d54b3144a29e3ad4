#include <results_management/database.h>

#include <utilities/database/d_sqlite_database.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

DatabaseError::DatabaseError(const QString &text)
    : m_text(text)
{
}

namespace {

QString joinedConditions(const QVariantMap &conditions, const QString &placeholderSuffix,
                         Database::LogicalOperator logicalOperator, QVariantMap &bindings)
{
    QStringList parts;
    for (auto it = conditions.cbegin(); it != conditions.cend(); ++it) {
        parts << it.key() + QLatin1String(" = :") + it.key() + placeholderSuffix;
        bindings.insert(it.key() + placeholderSuffix, it.value());
    }
    return parts.join(logicalOperator == Database::Or ? QLatin1String(" OR ") : QLatin1String(" AND "));
}

// How many prepared statements an open connection keeps.
constexpr int c_preparedStatementsKept = 64;

} // namespace

Database::Database(const QString &path, QObject *parent)
    : QObject(parent)
    , m_connectionName(QUuid::createUuid().toString(QUuid::Id128))
    , m_databasePath(path)
    , m_closeTimer(this)
    , m_burstTimer(this)
{
    m_closeTimer.setSingleShot(true);
    m_burstTimer.setSingleShot(true);
    m_burstTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_closeTimer, &QTimer::timeout, this, &Database::closeDatabaseNow);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

Database::~Database()
{
    {
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        closeConnection(connection);
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::isOpen() const
{
    return sqlDatabase(false).isOpen();
}

bool Database::fail(const QString &message)
{
    m_lastError = message;
    D_LOG(critical).noquote() << "[Database]" << message;
    return false;
}

bool Database::open(bool foreignKeys, OpenMode mode)
{
    // Opening an open connection again would end the group's transaction.
    if (m_groupDepth > 0 && isOpen())
        return true;
    if (m_closeTimer.isActive()) {
        m_closeTimer.stop();
        // Past the burst, the connection answers as a fresh one would; the
        // schema stays read and no check runs again.
        if (foreignKeys != m_foreignKeys && !m_burstTimer.isActive())
            setForeignKeys(sqlDatabase(false), foreignKeys);
        return true;
    }

    // The connection is made again: what was prepared on it goes.
    m_prepared.clear();
    QSqlDatabase connection = sqlDatabase(false);
    connection.setDatabaseName(m_databasePath);
    const QFileInfo file(m_databasePath);

    switch (mode) {
    case CreateNew:
        if (file.exists()) {
            return fail(QStringLiteral("Cannot create database: file already exists: %1 (size: %2 bytes, modified: %3)")
                            .arg(m_databasePath)
                            .arg(file.size())
                            .arg(file.lastModified().toString(Qt::ISODate)));
        }
        if (!file.absoluteDir().exists()) {
            return fail(QStringLiteral("Cannot create database: parent directory does not exist: %1")
                            .arg(file.absolutePath()));
        }
        if (!connection.open()) {
            return fail(QStringLiteral("Cannot create database: SQLite error: %1 (file: %2)")
                            .arg(connection.lastError().text(), m_databasePath));
        }
        break;
    case OpenExisting:
        if (!openExisting(connection))
            return false;
        break;
    case OpenOrCreate:
        if (!connection.open()) {
            return fail(QStringLiteral("Cannot open or create database: SQLite error: %1 (file: %2)")
                            .arg(connection.lastError().text(), m_databasePath));
        }
        break;
    }

    if (connection.isOpen()) {
        setForeignKeys(connection, foreignKeys);
        // A result committed is a result kept, whatever cuts the power after it.
        DSqliteDatabase::keepCommitsSettings(connection);
    }
    m_lastError.clear();
    if (!connection.isOpen())
        m_lastError = connection.lastError().text();
    return connection.isOpen();
}

void Database::setForeignKeys(const QSqlDatabase &connection, bool foreignKeys)
{
    // The pragma's own outcome does not matter: within a transaction SQLite
    // ignores it, and the setting then stays what it was.
    QSqlQuery pragma(connection);
    pragma.exec(foreignKeys ? QStringLiteral("PRAGMA foreign_keys = ON;") : QStringLiteral("PRAGMA foreign_keys = OFF;"));
    m_foreignKeys = foreignKeys;
}

bool Database::openExisting(QSqlDatabase &connection)
{
    const QFileInfo file(m_databasePath);
    if (!file.exists())
        return fail(QStringLiteral("Cannot open database: file does not exist: %1").arg(m_databasePath));
    if (file.size() == 0)
        return fail(QStringLiteral("Cannot open database: file is empty (0 bytes): %1").arg(m_databasePath));
    if (file.size() < minimumFileSize) {
        return fail(QStringLiteral("Cannot open database: file is too small (%1 bytes, minimum %2 bytes required), "
                                   "likely corrupted: %3")
                        .arg(file.size())
                        .arg(minimumFileSize)
                        .arg(m_databasePath));
    }
    if (!connection.open()) {
        return fail(QStringLiteral("Cannot open database: SQLite error: %1 (file: %2)")
                        .arg(connection.lastError().text(), m_databasePath));
    }
    return runIntegrityCheck(connection);
}

bool Database::runIntegrityCheck(QSqlDatabase &connection)
{
    QString failure;
    {
        QSqlQuery check(connection);
        if (!check.exec(QStringLiteral("PRAGMA quick_check;")) || !check.next()) {
            failure = QStringLiteral("Cannot open database: integrity check query failed: %1 (file: %2)")
                          .arg(check.lastError().text(), m_databasePath);
        } else {
            const QString answer = check.value(0).toString();
            if (answer.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0) {
                failure = QStringLiteral("Cannot open database: integrity check failed (%1): %2")
                              .arg(answer, m_databasePath);
            }
        }
    }
    if (failure.isEmpty())
        return true;
    connection.close();
    return fail(failure);
}

void Database::closeDatabase()
{
    // A pending close stands for an open connection: open() trusts it.
    if (!isOpen())
        return;
    m_burstTimer.start(burstDelayMs);
    m_closeTimer.start(m_idleCloseDelayMs);
}

void Database::closeDatabaseSync()
{
    m_closeTimer.stop();
    m_burstTimer.stop();
    closeDatabaseNow();
}

void Database::closeDatabaseNow()
{
    QSqlDatabase connection = sqlDatabase(false);
    closeConnection(connection);
}

void Database::closeConnection(QSqlDatabase &connection)
{
    m_prepared.clear();
    if (connection.isOpen())
        connection.close();
}

QSqlDatabase Database::sqlDatabase(bool open) const
{
    return QSqlDatabase::database(m_connectionName, open);
}

bool Database::checkConnection()
{
    QSqlDatabase connection = sqlDatabase(true);
    const bool valid = connection.isValid() && connection.isOpen();
    m_lastError.clear();
    if (!valid)
        m_lastError = connection.lastError().text();
    closeConnection(connection);
    return valid;
}

bool Database::runTransactionStep(bool (QSqlDatabase::*step)(), bool clearsError)
{
    QSqlDatabase connection = sqlDatabase(false);
    if (!connection.driver() || !connection.driver()->hasFeature(QSqlDriver::Transactions))
        return true;
    if (clearsError)
        m_lastError.clear();
    if ((connection.*step)())
        return true;
    m_lastError = connection.lastError().text();
    return false;
}

bool Database::transaction()
{
    return runTransactionStep(&QSqlDatabase::transaction, true);
}

bool Database::commit()
{
    return runTransactionStep(&QSqlDatabase::commit, true);
}

bool Database::rollback()
{
    // A successful rollback keeps the error of the statement that caused it.
    return runTransactionStep(&QSqlDatabase::rollback, false);
}

bool Database::inOneTransaction(const std::function<bool()> &statements)
{
    if (m_groupDepth > 0) {
        ++m_groupDepth;
        const bool done = statements();
        --m_groupDepth;
        m_groupFailed = m_groupFailed || !done;
        return done;
    }
    if (!sqlDatabase(false).isOpen()) {
        m_lastError = QStringLiteral("Database not opened.");
        return false;
    }
    if (!transaction())
        return false;
    m_groupDepth = 1;
    m_groupFailed = false;
    m_groupError.clear();
    const bool done = statements() && !m_groupFailed;
    m_groupDepth = 0;
    m_groupFailed = false;
    if (done && commit())
        return true;
    // A commit that failed (the file busy, the disk full) leaves the
    // transaction open in SQLite: it ends here with nothing of it kept. The
    // error told is the first failure, not what the work did after it.
    const QString error = m_groupError.isEmpty() ? m_lastError : m_groupError;
    m_groupError.clear();
    rollback();
    if (!error.isEmpty())
        m_lastError = error;
    return false;
}

void Database::noteGroupFailure()
{
    if (m_groupDepth == 0)
        return;
    if (!m_groupFailed)
        m_groupError = m_lastError;
    m_groupFailed = true;
}

bool Database::execQuery(QSqlQuery &query, const QString &statement, const QVariantMap &bindings,
                         bool useTransaction, QVariant *lastInsertId)
{
    QSqlDatabase connection = sqlDatabase(false);
    m_lastError.clear();
    if (!connection.isOpen()) {
        m_lastError = QStringLiteral("Database not opened.");
        noteGroupFailure();
        return false;
    }
    // Within a group the statement is part of the group's transaction.
    if (m_groupDepth > 0)
        useTransaction = false;
    if (useTransaction && !transaction())
        return false;

    // A statement that does not prepare keeps the driver's reason (a missing
    // table, a syntax error) rather than the execution's "No query".
    bool executed = prepare(query, connection, statement);
    if (executed) {
        // A statement prepared before keeps the values bound then: those
        // not given now are bound as NULL, as on a fresh statement.
        if (query.boundValues().size() != bindings.size()) {
            const QMap<QString, QVariant> earlier = query.boundValues();
            for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
                query.bindValue(it.key(), QVariant());
        }
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
        executed = query.exec();
    }
    m_lastError.clear();
    if (!executed) {
        m_lastError = query.lastError().text();
        noteGroupFailure();
    }
    if (lastInsertId)
        *lastInsertId = query.lastInsertId();

    if (!useTransaction)
        return executed;
    if (executed)
        return commit();
    rollback();
    return false;
}

bool Database::prepare(QSqlQuery &query, const QSqlDatabase &connection, const QString &statement)
{
    // Preparing parses the statement again each time; a run repeats the
    // same few statements for every result, so each is prepared once.
    const auto prepared = m_prepared.constFind(statement);
    if (prepared != m_prepared.cend()) {
        query = *prepared;
        return true;
    }
    query = QSqlQuery(connection);
    if (!query.prepare(statement))
        return false;
    // Inserts of many rows differ by their number of rows: the set is bounded.
    if (m_prepared.size() >= c_preparedStatementsKept)
        m_prepared.clear();
    m_prepared.insert(statement, query);
    return true;
}

bool Database::exec(const QString &statement, const QVariantMap &bindings, bool useTransaction,
                    QVariant *lastInsertId)
{
    QSqlQuery query;
    return execQuery(query, statement, bindings, useTransaction, lastInsertId);
}

QList<QVariantMap> Database::select(const QString &table, const QStringList &columns, const QVariantMap &conditions,
                                    LogicalOperator logicalOperator, bool *error)
{
    m_lastError.clear();
    if (columns.isEmpty()) {
        m_lastError = QStringLiteral("SELECT query does not work without columns names.");
        if (error)
            *error = true;
        return {};
    }

    QString statement = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table);
    QVariantMap bindings;
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE %1;").arg(joinedConditions(conditions, QString(), logicalOperator, bindings));

    QSqlQuery query;
    if (!execQuery(query, statement, bindings, false)) {
        if (error)
            *error = true;
        return {};
    }

    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (const QString &column : columns) {
            // A NULL reads as an empty text, so that every value is a string.
            const QString text = record.value(column).toString();
            row.insert(column, text.isNull() ? QString(QLatin1String("")) : text);
        }
        rows << row;
    }
    return rows;
}

bool Database::update(const QString &table, const QVariantMap &values, const QVariantMap &conditions,
                      LogicalOperator logicalOperator)
{
    QVariantMap bindings;
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString placeholder = it.key() + QLatin1String("_uv");
        assignments << it.key() + QLatin1String(" = :") + placeholder;
        bindings.insert(placeholder, it.value());
    }
    QString statement = QStringLiteral("UPDATE %1 SET ").arg(table) + assignments.join(QLatin1Char(','));
    if (!conditions.isEmpty()) {
        statement += QStringLiteral(" WHERE %1")
                         .arg(joinedConditions(conditions, QStringLiteral("_wcb"), logicalOperator, bindings));
    }
    return exec(statement, bindings, true);
}

bool Database::insert(const QString &table, const QList<QVariantList> &rows, const QStringList &columns,
                      QVariant *lastInsertId)
{
    m_lastError.clear();
    if (rows.isEmpty() || rows.constFirst().size() != columns.size()) {
        m_lastError = QStringLiteral("Columns and row parameters have different numbers.");
        return false;
    }

    QVariantMap bindings;
    QStringList tuples;
    for (int k = 0; k < rows.size(); ++k) {
        const QVariantList &row = rows.at(k);
        QStringList placeholders;
        for (int i = 0; i < columns.size(); ++i) {
            const QString name = columns.at(i) + QLatin1Char('_') + QString::number(k);
            placeholders << QLatin1Char(':') + name;
            bindings.insert(name, row.value(i));
        }
        tuples << QLatin1Char('(') + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString statement = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                  .arg(table, columns.join(QLatin1Char(',')))
        + tuples.join(QLatin1Char(','));
    return exec(statement, bindings, true, lastInsertId);
}

void Database::setDatabasePath(const QString &path)
{
    closeDatabaseSync();
    m_databasePath = path;
    QSqlDatabase connection = sqlDatabase(false);
    connection.setDatabaseName(path);
}

bool Database::rename(const QString &newPath)
{
    // SQLite refuses to write through a connection whose file has moved
    // (its journal would be left under the old name): the connection closes
    // now, so that the next operation opens the file under its new name.
    closeDatabaseSync();

    QFile file(m_databasePath);
    if (!file.rename(newPath)) {
        D_LOG(critical) << "[Database] Failed to rename database file:" << m_databasePath << "->" << newPath
                        << ", reason:" << file.errorString();
        return false;
    }
    // The rename lasts across a power cut only once the folder is on the disk.
    syncFolderOf(newPath);
    m_databasePath = newPath;
    QSqlDatabase connection = sqlDatabase(false);
    connection.setDatabaseName(newPath);
    return true;
}
