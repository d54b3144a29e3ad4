#pragma once

#include <utilities/utilslib_global.h>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QSqlDatabase;
class QSqlQuery;
class QThread;

/*!
 * One SQLite file reached through Qt's "QSQLITE" driver, one statement per
 * call.
 *
 * No connection stays open between calls: every statement opens the file,
 * runs with its values bound by position ("?" placeholders), and closes the
 * file again, so a listener sees one databaseOpened()/databaseClosed() pair
 * per call that got the file open. Failures are never logged; each is
 * reported by databaseErrorOccurred() with the full diagnostic text and a
 * false result, and the object stays usable.
 *
 * \code
 * DSqliteDatabase database(path, "Tracking_Connection");
 * database.createTable("files", {"id INTEGER PRIMARY KEY", "name TEXT"}, {});
 * database.executeQuery("INSERT INTO files (name) VALUES (?)", {name});
 * QList<QVariantMap> rows;
 * database.executeQuery(rows, "SELECT id, name FROM files WHERE name = ?", {name});
 * \endcode
 *
 * Threads: the statement calls and resetFile() may be made from any thread;
 * one object's calls run one at a time under its mutex. Since Qt lets a
 * connection serve only the thread that made it, each calling thread gets a
 * connection of its own: the constructing thread the one registered under
 * the connection name, every other thread one registered under a derived
 * name on its first call and removed when that thread finishes. Signals
 * always carry the connection name given to the constructor, and are
 * emitted on the calling thread while the mutex is held. The object must
 * not be destroyed while another thread is still using it.
 *
 * Every connection runs under keepCommitsSettings(): a statement that
 * returned is on the disk, and a power cut after it loses nothing of it.
 */
class UTILSLIB_EXPORT DSqliteDatabase : public QObject
{
    Q_OBJECT

public:
    /*!
     * Registers a "QSQLITE" connection under \a connectionName for the file
     * at \a databasePath. Nothing is opened or created yet.
     */
    DSqliteDatabase(const QString &databasePath, const QString &connectionName, QObject *parent = nullptr);
    //! Closes a connection still open (emitting databaseClosed()) and removes the connections.
    ~DSqliteDatabase() override;

    //! The name given to the constructor; the first argument of every signal.
    QString connectionName() const { return m_connectionName; }
    QString databasePath() const { return m_databasePath; }

    /*!
     * Makes sure the calling thread's connection is open: emits
     * databaseOpened() and returns true when it is or now opens, else
     * reports "Database connection is invalid." (no usable driver) or
     * "Failed to open database: " and the driver's error text. Takes no lock;
     * the statement calls use it under theirs.
     */
    bool openDatabase();
    //! Closes the calling thread's connection when it is open and emits databaseClosed().
    void closeDatabase();

    /*!
     * Runs "CREATE TABLE IF NOT EXISTS <tableName> (<columns>, <constraints>)",
     * the lists joined with ", ". The texts go into the statement as they
     * stand: pass only the caller's own fixed schema, never outside input.
     */
    bool createTable(const QString &tableName, const QStringList &columns, const QStringList &constraints);

    //! Runs a statement whose rows, if any, are not wanted; \a values fill its placeholders in order.
    bool executeQuery(const QString &query, const QList<QVariant> &values);
    /*!
     * Runs a query and replaces \a results with the first column of every
     * row, in row order. On failure \a results is left as it was.
     */
    bool executeQuery(QList<QVariant> &results, const QString &query, const QList<QVariant> &values);
    /*!
     * Runs a query and replaces \a results with one map per row, from column
     * name to value (of two columns with one name the later wins), in row
     * order. On failure \a results is left as it was.
     */
    bool executeQuery(QList<QVariantMap> &results, const QString &query, const QList<QVariant> &values);

    /*!
     * Sets \a connection, open, to keep every committed transaction across a
     * power cut: a rollback journal deleted at each commit ("journal_mode
     * DELETE", which also ends a write-ahead log a file was left in, whose
     * "-wal" file would keep the old name of a file renamed), and
     * "synchronous EXTRA": the journal and the database synced at each
     * commit, as FULL does, and the folder once the journal is deleted, so
     * that the journal of a committed transaction cannot come back after the
     * cut and roll it back. Returns whether both settings took.
     */
    static bool keepCommitsSettings(const QSqlDatabase &connection);

    /*!
     * Deletes the database file and prepares a fresh connection to the same
     * path; SQLite creates the file again on the next statement. A file that
     * cannot be deleted is reported ("Failed to delete database file: ") but
     * does not make the result false: the result is whether the fresh
     * connection is usable.
     */
    bool resetFile();

signals:
    void databaseOpened(const QString &connectionName);
    void databaseClosed(const QString &connectionName);
    void databaseErrorOccurred(const QString &connectionName, const QString &message);

private:
    using RowReader = std::function<void(QSqlQuery &)>;

    QString threadConnectionName();
    void addThreadConnection(QThread *thread, const QString &name);
    QSqlDatabase addConnection(const QString &name) const;
    void releaseThreadConnection(QThread *thread);
    bool open(QSqlDatabase &database);
    void close(QSqlDatabase &database);
    bool runStatement(const QString &query, const QList<QVariant> &values, const RowReader &readRows);

    const QString m_connectionName;
    const QString m_databasePath;
    // Serialises the statements and resetFile().
    QMutex m_mutex;
    // Guards the table of per-thread connection names, which openDatabase() reaches unlocked.
    QMutex m_connectionsMutex;
    QHash<QThread *, QString> m_threadConnections;
    // Each thread's finished() hook, dropped with its connection so that a
    // thread started again does not gather one more hook per run.
    QHash<QThread *, QMetaObject::Connection> m_threadFinishedHooks;
    int m_lastConnectionNumber = 0;
};
