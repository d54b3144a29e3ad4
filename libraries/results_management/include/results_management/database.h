#pragma once

#include <results_management/resultslib_global.h>

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

/*!
 * The text of the last failure of a results database handler; empty when
 * the last operation succeeded.
 */
class RESULTSLIB_EXPORT DatabaseError
{
public:
    DatabaseError() = default;
    explicit DatabaseError(const QString &text);

    QString text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    bool operator==(const DatabaseError &other) const { return m_text == other.m_text; }
    bool operator!=(const DatabaseError &other) const { return !(*this == other); }

private:
    QString m_text;
};

Q_DECLARE_METATYPE(DatabaseError)

/*!
 * One named Qt SQL connection ("QSQLITE") to one results file.
 *
 * The connection name is a fresh UUID, so no two objects, even on one
 * path, share a connection. closeDatabase() does not close the file at
 * once: it stays open while the statements of a run follow each other, so
 * that each of them finds the schema read and the file open, and it is
 * closed once the connection has been left idle for idleCloseDelay()
 * (longer than a run's step takes), or at once by closeDatabaseSync() and
 * rename(). Between two transactions the file is whole and unlocked:
 * another process may read or copy it while it is open. The delayed close
 * runs on the thread that owns the object, which must run an event loop.
 *
 * Statements that follow a closeDatabase() within burstDelayMs (and
 * without a turn of the event loop that ends that delay) form one burst:
 * they reuse the connection exactly as it stands, its foreign-key setting
 * included. A later open() sets foreign keys as it asks, as a fresh
 * connection would.
 *
 * Every operation answers its success and keeps the text of its failure in
 * lastError(). Values always go to the statements as bound values; the
 * table and column names of select(), update() and insert() go into the
 * statement text as they stand, so they must be the library's own
 * catalogue names (ResultsDatabaseDefinition), never outside input.
 *
 * Not thread-safe: use the object on the thread that created it.
 */
class RESULTSLIB_EXPORT Database : public QObject
{
    Q_OBJECT

public:
    enum OpenMode {
        //! Open a file that must exist, after checking its size and its integrity.
        OpenExisting = 0,
        //! Create a file that must not exist yet, in a folder that must.
        CreateNew = 1,
        //! Open the file, creating it when missing; no check.
        OpenOrCreate = 2
    };
    Q_ENUM(OpenMode)

    //! The word joining the equality conditions of select() and update().
    enum LogicalOperator { And = 0, Or = 1 };
    Q_ENUM(LogicalOperator)

    //! The time within which the statements after a closeDatabase() keep the connection as it stands.
    static constexpr int burstDelayMs = 10;
    //! How long a connection left by closeDatabase() stays open while nothing uses it.
    static constexpr int defaultIdleCloseDelayMs = 30000;
    //! The size below which an existing file cannot be an SQLite database.
    static constexpr qint64 minimumFileSize = 512;

    //! Registers a connection for the file at \a path; the file is not touched.
    explicit Database(const QString &path, QObject *parent = nullptr);
    //! Closes the connection when open and removes it from Qt's registry.
    ~Database() override;

    QString connectionName() const { return m_connectionName; }
    QString databasePath() const { return m_databasePath; }
    QString lastError() const { return m_lastError; }

    //! Whether the connection is open (a close may be pending).
    bool isOpen() const;
    //! Whether a deferred close is pending.
    bool isClosePending() const { return m_closeTimer.isActive(); }
    //! How long the connection stays open, idle, after closeDatabase().
    int idleCloseDelay() const { return m_idleCloseDelayMs; }
    //! Sets idleCloseDelay(); a close already pending keeps its time.
    void setIdleCloseDelay(int milliseconds) { m_idleCloseDelayMs = milliseconds; }

    /*!
     * Opens the connection in \a mode and sets SQLite's foreign-key
     * enforcement as \a foreignKeys says. While a deferred close is pending
     * the connection is kept, without the mode's checks, and the result is
     * true at once; within burstDelayMs of the closeDatabase() it keeps its
     * foreign-key setting too.
     *
     * OpenExisting refuses a missing, empty or shorter than 512-byte file
     * and runs "PRAGMA quick_check;": a file that fails it leaves the
     * connection closed. CreateNew refuses an existing file and a missing
     * folder.
     */
    bool open(bool foreignKeys, OpenMode mode);
    //! Arms the deferred close: the file closes after idleCloseDelay() without use.
    void closeDatabase();
    //! Cancels a pending deferred close and closes the connection now.
    void closeDatabaseSync();

    //! The connection, opened first when \a open is true and it is closed.
    QSqlDatabase sqlDatabase(bool open = false) const;
    //! Whether the connection can be opened; it is closed again afterwards.
    bool checkConnection();

    bool transaction();
    bool commit();
    //! Rolls back; a successful rollback keeps the last error of the statement that failed.
    bool rollback();

    /*!
     * Runs \a statements, the work of one record, in one transaction on
     * the open connection: the statements that would each commit on their
     * own (update(), insert(), exec() with a transaction) join it instead,
     * so the record costs one commit and is kept whole or not at all. When
     * \a statements answers false, or one of its statements fails, the
     * whole is rolled back and the result is false; the last error is that
     * of the first statement that failed. Reopening the connection from within
     * keeps it as it is. A group run from within a group joins it.
     */
    bool inOneTransaction(const std::function<bool()> &statements);
    //! Whether a group of inOneTransaction() is running.
    bool isInGroup() const { return m_groupDepth > 0; }

    /*!
     * Prepares \a statement on \a query, binds each entry of \a bindings to
     * the placeholder ":" + its name, and executes it, within a transaction
     * of its own when \a useTransaction is true (rolled back on failure).
     * \a lastInsertId, when given, receives the query's last insert id.
     */
    bool execQuery(QSqlQuery &query, const QString &statement, const QVariantMap &bindings = {},
                   bool useTransaction = false, QVariant *lastInsertId = nullptr);
    //! execQuery() with a query of its own.
    bool exec(const QString &statement, const QVariantMap &bindings = {}, bool useTransaction = false,
              QVariant *lastInsertId = nullptr);

    /*!
     * "SELECT c1,c2 FROM table[ WHERE c1 = :c1 AND …;]": one map per row,
     * in the order SQLite returns them, every value as text. On failure
     * \a error, when given, becomes true and the result is empty; on
     * success \a error is left as it was.
     */
    QList<QVariantMap> select(const QString &table, const QStringList &columns, const QVariantMap &conditions = {},
                              LogicalOperator logicalOperator = And, bool *error = nullptr);
    //! "UPDATE table SET c = :c_uv,… [WHERE c = :c_wcb …]", in a transaction of its own.
    bool update(const QString &table, const QVariantMap &values, const QVariantMap &conditions = {},
                LogicalOperator logicalOperator = And);
    /*!
     * "INSERT INTO table (c1,c2) VALUES (:c1_0,:c2_0),(:c1_1,:c2_1)…": all
     * \a rows in one statement, in a transaction of its own. Every row
     * holds one value per column.
     */
    bool insert(const QString &table, const QList<QVariantList> &rows, const QStringList &columns,
                QVariant *lastInsertId = nullptr);

    /*!
     * Closes the connection, then renames the file to \a newPath and follows
     * it; the next open() reopens it under the new name. A failure is logged
     * and leaves the file, the path and the last error as they were.
     */
    bool rename(const QString &newPath);

    /*!
     * Names the file the next open() opens, the connection closed first;
     * nothing is renamed or created.
     */
    void setDatabasePath(const QString &path);

private slots:
    void closeDatabaseNow();

private:
    bool fail(const QString &message);
    bool runTransactionStep(bool (QSqlDatabase::*step)(), bool clearsError);
    bool openExisting(QSqlDatabase &connection);
    void setForeignKeys(const QSqlDatabase &connection, bool foreignKeys);
    //! \a statement prepared on \a connection, once for as long as the connection stays open.
    bool prepare(QSqlQuery &query, const QSqlDatabase &connection, const QString &statement);
    void closeConnection(QSqlDatabase &connection);
    bool runIntegrityCheck(QSqlDatabase &connection);
    //! Within a group, marks it failed and keeps the first failure's text.
    void noteGroupFailure();

    QString m_connectionName;
    QString m_databasePath;
    QString m_lastError;
    QTimer m_closeTimer;
    //! The statements prepared on the open connection, by their text.
    QHash<QString, QSqlQuery> m_prepared;
    //! Runs for burstDelayMs after closeDatabase(); ends only on a turn of the thread's event loop.
    QTimer m_burstTimer;
    int m_idleCloseDelayMs = defaultIdleCloseDelayMs;
    bool m_foreignKeys = false;
    int m_groupDepth = 0;
    bool m_groupFailed = false;
    QString m_groupError;
};
