/*
 * Runs SQL statements on one SQLite file and gives each calling thread a Qt connection of its own,
 * made at first use and removed when the thread finishes. A statement takes m_mutex, opens the
 * thread's connection, runs and closes it again, so an explicit openDatabase() ends at the latest
 * with that thread's next statement. m_connectionsMutex guards the table of threads and connection
 * names. A failed statement is told by a false result and by databaseErrorOccurred(), emitted
 * while m_mutex is still held.
 */
#include <utilities/database/d_sqlite_database.h>

#include <utilities/tools/d_utilities_conversions.h>

#include <QFile>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace {

const QString c_driver = QStringLiteral("QSQLITE");

QString statementError(const QString &kind, const QSqlQuery &query, const QString &statement)
{
    // The error text is taken from the query itself, so this has to be called while the query
    // still lives and before it runs anything else.
    return kind + query.lastError().text() + QStringLiteral(" ; query = ") + statement;
}

QString statementError(
    const QString &kind, const QSqlQuery &query, const QString &statement, const QList<QVariant> &values)
{
    return statementError(kind, query, statement) + QStringLiteral(", variables = ") + convVariantListToString(values);
}

const QString c_preparationError = QStringLiteral("❌ SQL Preparation Error: ");
const QString c_executionError = QStringLiteral("❌ SQL Execution Error: ");

} // namespace

DSqliteDatabase::DSqliteDatabase(const QString &databasePath, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
    , m_databasePath(databasePath)
{
    // addThreadConnection() expects this lock to be held. The creating thread gets the plain
    // connection name; other threads get numbered ones.
    QMutexLocker locker(&m_connectionsMutex);
    addThreadConnection(QThread::currentThread(), m_connectionName);
}

DSqliteDatabase::~DSqliteDatabase()
{
    QHash<QThread *, QString> connections;
    {
        QMutexLocker locker(&m_connectionsMutex);
        // Emptying the table under the lock means that a thread finishing now finds no name in
        // releaseThreadConnection() and removes nothing twice.
        connections.swap(m_threadConnections);
    }
    const QString own = connections.value(QThread::currentThread());
    if (!own.isEmpty()) {
        // The handle lives in this block only: removeDatabase() below must not meet a QSqlDatabase
        // that still uses the connection.
        QSqlDatabase database = QSqlDatabase::database(own, false);
        close(database);
    }
    for (const QString &name : qAsConst(connections))
        QSqlDatabase::removeDatabase(name);
}

bool DSqliteDatabase::openDatabase()
{
    QSqlDatabase database = QSqlDatabase::database(threadConnectionName(), false);
    return open(database);
}

void DSqliteDatabase::closeDatabase()
{
    QSqlDatabase database = QSqlDatabase::database(threadConnectionName(), false);
    close(database);
}

// An existing table counts as success and keeps its columns, even when they differ from the ones
// given. Names and definitions go into the statement as text, since SQLite binds values only.
bool DSqliteDatabase::createTable(const QString &tableName, const QStringList &columns, const QStringList &constraints)
{
    QMutexLocker locker(&m_mutex);
    QSqlDatabase database = QSqlDatabase::database(threadConnectionName(), false);
    if (!open(database))
        return false;

    // For table "t", columns "id INTEGER" and "name TEXT" and constraint "UNIQUE(name)" the
    // statement ends in "t (id INTEGER, name TEXT, UNIQUE(name))".
    QString definitions = columns.join(QStringLiteral(", "));
    if (!constraints.isEmpty())
        definitions += QStringLiteral(", ") + constraints.join(QStringLiteral(", "));
    const QString statement = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(tableName, definitions);

    bool succeeded = false;
    {
        QSqlQuery query(database);
        succeeded = query.exec(statement);
        if (!succeeded)
            emit databaseErrorOccurred(m_connectionName, statementError(c_executionError, query, statement));
    }
    close(database);
    return succeeded;
}

bool DSqliteDatabase::executeQuery(const QString &query, const QList<QVariant> &values)
{
    return runStatement(query, values, RowReader());
}

bool DSqliteDatabase::executeQuery(QList<QVariant> &results, const QString &query, const QList<QVariant> &values)
{
    return runStatement(query, values, [&results](QSqlQuery &rows) {
        // Runs only after a successful execution, so a failed statement leaves the caller's list
        // as it was.
        results.clear();
        while (rows.next())
            results << rows.value(0);
    });
}

bool DSqliteDatabase::executeQuery(QList<QVariantMap> &results, const QString &query, const QList<QVariant> &values)
{
    return runStatement(query, values, [&results](QSqlQuery &rows) {
        results.clear();
        const QSqlRecord columns = rows.record();
        while (rows.next()) {
            QVariantMap row;
            // Columns are keyed by name: of two columns with the same name the later one stays, so
            // "SELECT 1 AS a, 2 AS a" gives a row with a = 2 only.
            for (int column = 0; column < columns.count(); ++column)
                row.insert(columns.fieldName(column), rows.value(column));
            results << row;
        }
    });
}

// Drops the file and the calling thread's connection, then registers the connection anew under the
// same name, so the thread table and the finished hook stay valid. A file that cannot be removed
// is reported by the signal alone; the result tells only whether the new connection is valid.
// SQLite makes the new file at a later open.
bool DSqliteDatabase::resetFile()
{
    QMutexLocker locker(&m_mutex);
    const QString name = threadConnectionName();
    {
        QSqlDatabase database = QSqlDatabase::database(name, false);
        close(database);
    }
    QSqlDatabase::removeDatabase(name);

    if (!m_databasePath.isEmpty() && QFile::exists(m_databasePath)) {
        QFile file(m_databasePath);
        if (!file.remove())
            emit databaseErrorOccurred(
                m_connectionName, QStringLiteral("Failed to delete database file: ") + file.errorString());
    }

    const bool valid = addConnection(name).isValid();
    if (!valid)
        emit databaseErrorOccurred(
            m_connectionName, QStringLiteral("Fresh database connection is invalid after reset"));
    return valid;
}

QString DSqliteDatabase::threadConnectionName()
{
    QThread *thread = QThread::currentThread();
    QMutexLocker locker(&m_connectionsMutex);
    QString name = m_threadConnections.value(thread);
    if (!name.isEmpty())
        return name;

    // Connection "log" with the counter going to 3 gives "log@thread3". The counter only grows, so
    // the name of a finished thread is not given out again.
    name = QStringLiteral("%1@thread%2").arg(m_connectionName).arg(++m_lastConnectionNumber);
    addThreadConnection(thread, name);
    return name;
}

// The caller holds m_connectionsMutex. The hook is kept so that releaseThreadConnection() can
// disconnect it.
void DSqliteDatabase::addThreadConnection(QThread *thread, const QString &name)
{
    addConnection(name);
    m_threadConnections.insert(thread, name);
    // The connection goes with its thread: Qt would refuse it to any other.
    m_threadFinishedHooks.insert(thread,
        connect(
            thread, &QThread::finished, this, [this, thread] { releaseThreadConnection(thread); },
            Qt::DirectConnection));
}

QSqlDatabase DSqliteDatabase::addConnection(const QString &name) const
{
    QSqlDatabase database = QSqlDatabase::addDatabase(c_driver, name);
    database.setDatabaseName(m_databasePath);
    return database;
}

// Runs in the finishing thread itself, through the direct connection, while the connection still
// belongs to it.
void DSqliteDatabase::releaseThreadConnection(QThread *thread)
{
    QString name;
    {
        QMutexLocker locker(&m_connectionsMutex);
        name = m_threadConnections.take(thread);
        disconnect(m_threadFinishedHooks.take(thread));
    }
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

bool DSqliteDatabase::open(QSqlDatabase &database)
{
    // No file would be a temporary database of the system's, lost at the close.
    if (m_databasePath.isEmpty()) {
        emit databaseErrorOccurred(m_connectionName, QStringLiteral("No database file: the database is not opened."));
        return false;
    }
    if (!database.isValid()) {
        emit databaseErrorOccurred(m_connectionName, QStringLiteral("Database connection is invalid."));
        return false;
    }
    // An already open connection is announced as opened again, and its settings are not applied a
    // second time.
    if (database.isOpen()) {
        emit databaseOpened(m_connectionName);
        return true;
    }
    if (database.open()) {
        keepCommitsSettings(database);
        emit databaseOpened(m_connectionName);
        return true;
    }
    emit databaseErrorOccurred(
        m_connectionName, QStringLiteral("Failed to open database: ") + database.lastError().text());
    return false;
}

bool DSqliteDatabase::keepCommitsSettings(const QSqlDatabase &connection)
{
    QSqlQuery journal(connection);
    const bool deleted = journal.exec(QStringLiteral("PRAGMA journal_mode = DELETE;")) && journal.next()
        && journal.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    QSqlQuery synchronous(connection);
    // EXTRA also syncs the folder once the rollback journal is deleted, so a commit is not undone
    // by a journal that reappears after a power loss. The setting belongs to the connection, not
    // to the file, hence its place at each opening.
    const bool synced = synchronous.exec(QStringLiteral("PRAGMA synchronous = EXTRA;"));
    return deleted && synced;
}

void DSqliteDatabase::close(QSqlDatabase &database)
{
    if (!database.isOpen())
        return;
    database.close();
    emit databaseClosed(m_connectionName);
}

bool DSqliteDatabase::runStatement(const QString &statement, const QList<QVariant> &values, const RowReader &readRows)
{
    QMutexLocker locker(&m_mutex);
    QSqlDatabase database = QSqlDatabase::database(threadConnectionName(), false);
    if (!open(database))
        return false;

    bool succeeded = false;
    {
        // The query must be destroyed before close() below, or its statement would still be in use
        // on the connection.
        QSqlQuery query(database);
        // Rows are read once from first to last, so Qt need not cache them. It has to be set
        // before the statement is executed.
        query.setForwardOnly(true);
        if (!query.prepare(statement)) {
            emit databaseErrorOccurred(m_connectionName, statementError(c_preparationError, query, statement, values));
        } else {
            // Values are bound by position: the first one goes to the first "?" of the statement.
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i), QSql::In);
            if (!query.exec()) {
                emit databaseErrorOccurred(
                    m_connectionName, statementError(c_executionError, query, statement, values));
            } else {
                // The executeQuery() without results passes an empty reader, which must not be
                // called.
                if (readRows)
                    readRows(query);
                succeeded = true;
            }
        }
    }
    close(database);
    return succeeded;
}
