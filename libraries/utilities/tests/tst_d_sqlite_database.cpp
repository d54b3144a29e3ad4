/*
 * Drives a DSqliteDatabase through its public calls and checks return values and result lists, the
 * signals emitted, and the file as a second connection sees it. The tests share one temporary
 * station and one connection name, so a wrapper is destroyed before the next one is built. Signals
 * records a wrapper's emissions, while Reader opens the file under a separate connection name. The
 * case without a driver has to come first, because later cases load the SQLite driver. The last
 * two cases call the wrapper from worker threads and check that the workers' connections vanish
 * with them.
 */
#include <utilities/database/d_sqlite_database.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

/*!
 * A second connection to the file, independent of the wrapper, to see what
 * really reached the disk.
 */
class Reader
{
public:
    explicit Reader(const QString &path)
    {
        // This handle goes out of scope with the constructor, so it no longer holds the connection
        // when the destructor calls removeDatabase(), which expects no live handle or query.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        database.setDatabaseName(path);
        // qFatal() ends the whole run, not just the current test: a constructor cannot return a
        // test failure.
        if (!database.open())
            qFatal("reader cannot open %s", qPrintable(path));
    }
    ~Reader() { QSqlDatabase::removeDatabase(name()); }

    //! Every row of \a statement, its columns joined with "|".
    QStringList rows(const QString &statement) const
    {
        QStringList result;
        // Passing false keeps database() from opening the connection itself; the constructor has
        // done that. The query is local, so it is gone before the connection is removed.
        QSqlQuery query(QSqlDatabase::database(name(), false));
        // A failed statement comes back as one row naming it, so the caller's comparison fails and
        // shows which statement it was.
        if (!query.exec(statement))
            return { QStringLiteral("failed: ") + statement };
        while (query.next()) {
            QStringList columns;
            // A NULL turns into an empty string but keeps its separator: the row (3, NULL) reads
            // "3|".
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }

private:
    // The name is fixed, so two Readers must not live at once. It also shows up in
    // connectionNames(), which is why the tests comparing that list do so while no Reader exists.
    static QString name() { return QStringLiteral("test_reader"); }
};

// The signals of one wrapper, recorded.
struct Signals
{
    // The spies record from here on; signals emitted before construction are not counted.
    explicit Signals(DSqliteDatabase *database)
        : opened(database, &DSqliteDatabase::databaseOpened)
        , closed(database, &DSqliteDatabase::databaseClosed)
        , errors(database, &DSqliteDatabase::databaseErrorOccurred)
    {
    }

    // Picks argument 1, the message text; argument 0 of the same signal is the connection name,
    // which tests compare separately.
    QStringList errorMessages() const
    {
        QStringList messages;
        for (const QList<QVariant> &arguments : errors)
            messages << arguments.at(1).toString();
        return messages;
    }

    QSignalSpy opened;
    QSignalSpy closed;
    QSignalSpy errors;
};

const QString c_connection = QStringLiteral("TestDB_Connection");

// A worker thread that runs one statement per start and tells how many
// slots still listen to its end.
class StatementThread : public QThread
{
public:
    // The thread borrows the wrapper, which must outlive every run.
    explicit StatementThread(DSqliteDatabase *database)
        : m_database(database)
    {
    }

    // receivers() is protected in QObject, so counting the slots on finished() takes a subclass.
    int finishedListeners() const { return receivers(SIGNAL(finished())); }
    // Written by the worker in run() and overwritten on each start; read it after wait() has
    // returned.
    bool succeeded = false;

protected:
    // Runs on the new thread, so the wrapper is called from a thread other than the one that built
    // it. Each successful run adds one row.
    void run() override { succeeded = m_database->executeQuery(QStringLiteral("INSERT INTO t (a) VALUES (?)"), { 1 }); }

private:
    DSqliteDatabase *m_database;
};

} // namespace

class TestDSqliteDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots in the order of their declaration, so this one has to stay at the
    // top. The "_data" slots are not tests; they supply the rows for the test of the same name.
    void withoutDriver();
    void createTable_data();
    void createTable();
    void statementsAndResults();
    void everyConnectionKeepsItsCommits_data();
    void everyConnectionKeepsItsCommits();
    void preparationError();
    void executionError();
    void openFailure();
    void resetFile();
    void resetFileCannotDelete();
    void destruction();
    void twoThreads();
    void threadStartedAgain();

private:
    // Lives as long as the test object, so files persist from one test to the next. Tests
    // therefore use different file names.
    TemporaryStation m_station;
};

void TestDSqliteDatabase::withoutDriver()
{
    // Runs first, before any test loads the driver: with no plug-in folder
    // the connection has no driver at all.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    // This replaces the whole search list, not just an entry. The saved list is put back at the
    // end, as the other tests need the driver.
    QCoreApplication::setLibraryPaths({ m_station.makeFolder(QStringLiteral("no-plugins")) });
    {
        LogCapture capture;
        DSqliteDatabase database(m_station.filePath(QStringLiteral("nodriver.db")), c_connection);
        Signals spies(&database);
        // All three calls must return false. The first two report the same message, while
        // resetFile() has its own, which fixes the order of the expected list below.
        QVERIFY(!database.executeQuery(QStringLiteral("SELECT 1"), {}));
        QVERIFY(!database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER") }, {}));
        QVERIFY(!database.resetFile());
        QCOMPARE(spies.errorMessages(),
            QStringList({ "Database connection is invalid.", "Database connection is invalid.",
                "Fresh database connection is invalid after reset" }));
        QCOMPARE(spies.errors.first().at(0).toString(), c_connection);
        QCOMPARE(spies.opened.count(), 0);
        // Without a driver, not even an empty database file may appear.
        QVERIFY(!QFile::exists(database.databasePath()));
    }
    QCoreApplication::setLibraryPaths(libraryPaths);
}

void TestDSqliteDatabase::createTable_data()
{
    QTest::addColumn<QStringList>("constraints");
    QTest::addColumn<QString>("stored");

    // The expected text lacks IF NOT EXISTS, although the wrapper sends it: SQLite drops those
    // words when it stores a table's SQL in sqlite_master.
    QTest::newRow("no constraints") << QStringList() << "CREATE TABLE t (a INTEGER, b TEXT)";
    QTest::newRow("constraints") << QStringList { "PRIMARY KEY (a)", "UNIQUE (b)" }
                                 << "CREATE TABLE t (a INTEGER, b TEXT, PRIMARY KEY (a), UNIQUE (b))";
}

void TestDSqliteDatabase::createTable()
{
    QFETCH(QStringList, constraints);
    QFETCH(QString, stored);

    // The row's tag becomes the file name, so each data row starts with a file of its own.
    const QString path = m_station.filePath(QStringLiteral("create/%1.db").arg(QTest::currentDataTag()));
    QDir().mkpath(QFileInfo(path).path());
    DSqliteDatabase database(path, c_connection);
    Signals spies(&database);
    QVERIFY(database.createTable(
        QStringLiteral("t"), { QStringLiteral("a INTEGER"), QStringLiteral("b TEXT") }, constraints));
    // Existing tables are left alone.
    QVERIFY(database.createTable(QStringLiteral("t"), { QStringLiteral("x REAL") }, {}));
    // One open and one close per call, even for the second call, which creates nothing.
    QCOMPARE(spies.opened.count(), 2);
    QCOMPARE(spies.closed.count(), 2);
    QCOMPARE(spies.opened.first().at(0).toString(), c_connection);
    QCOMPARE(spies.errors.count(), 0);

    Reader reader(path);
    // The stored SQL still shows columns a and b and not "x REAL", which proves the second
    // createTable() changed nothing.
    QCOMPARE(reader.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 't'")), QStringList { stored });
}

void TestDSqliteDatabase::statementsAndResults()
{
    const QString path = m_station.filePath(QStringLiteral("statements.db"));
    DSqliteDatabase database(path, c_connection);
    Signals spies(&database);
    QVERIFY(database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER"), QStringLiteral("b TEXT") }, {}));

    // Values are bound, never spliced into the statement.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    const QString insert = QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)");
    // The rows go in as 2, 1, 3, so the results below come back in order because of ORDER BY and
    // not by insertion.
    QVERIFY(database.executeQuery(insert, { 2, QStringLiteral("two") }));
    QVERIFY(database.executeQuery(insert, { 1, hostile }));
    QVERIFY(database.executeQuery(insert, { 3, QVariant() }));

    // The old entry must be replaced, not appended to: three rows give a size of 3, not 4.
    QList<QVariant> column { QStringLiteral("stale") };
    // The list overload keeps just the first column of a row. With b selected before a, the list
    // holds texts and no numbers.
    QVERIFY(database.executeQuery(column, QStringLiteral("SELECT b, a FROM t ORDER BY a"), {}));
    QCOMPARE(column.size(), 3);
    QCOMPARE(column.at(0), QVariant(hostile));
    QCOMPARE(column.at(1), QVariant(QStringLiteral("two")));
    QVERIFY(column.at(2).isNull());

    QList<QVariantMap> rows { QVariantMap { { "stale", 1 } } };
    // Two result columns are named b, and the later one wins in the map: for a = 2 the text "two"
    // gives way to 2 * 10 = 20.
    QVERIFY(
        database.executeQuery(rows, QStringLiteral("SELECT a, b, a * 10 AS b FROM t WHERE a >= ? ORDER BY a"), { 2 }));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), (QVariantMap { { "a", 2 }, { "b", 20 } }));
    QCOMPARE(rows.at(1), (QVariantMap { { "a", 3 }, { "b", 30 } }));

    QVERIFY(database.executeQuery(rows, QStringLiteral("SELECT COUNT(*) AS n FROM t"), {}));
    QCOMPARE(rows, QList<QVariantMap>({ QVariantMap { { "n", 3 } } }));

    // No rows empties the caller's list.
    QVERIFY(database.executeQuery(column, QStringLiteral("SELECT a FROM t WHERE a > ?"), { 10 }));
    QVERIFY(column.isEmpty());
    QVERIFY(database.executeQuery(rows, QStringLiteral("SELECT a FROM t WHERE a > ?"), { 10 }));
    QVERIFY(rows.isEmpty());

    QCOMPARE(spies.errors.count(), 0);
    // One createTable(), three inserts and five selects make nine calls, each with its own open
    // and close.
    QCOMPARE(spies.opened.count(), 9);
    QCOMPARE(spies.closed.count(), 9);

    Reader reader(path);
    QCOMPARE(
        reader.rows(QStringLiteral("SELECT a, b FROM t ORDER BY a")), QStringList({ "1|" + hostile, "2|two", "3|" }));
}

void TestDSqliteDatabase::everyConnectionKeepsItsCommits_data()
{
    QTest::addColumn<QString>("journalBefore");
    QTest::newRow("a new file") << QString();
    // A write-ahead log keeps its "-wal" file under the file's old name when it is renamed.
    QTest::newRow("a file left in a write-ahead log") << "wal";
}

// A committed statement is on the disk, its journal's removal included:
// a power cut after it can neither lose it nor roll it back.
void TestDSqliteDatabase::everyConnectionKeepsItsCommits()
{
    QFETCH(QString, journalBefore);
    const QString path = m_station.filePath(QStringLiteral("durable.db"));
    // Both data rows use this path, so the file left by the previous row has to go first.
    QFile::remove(path);
    if (!journalBefore.isEmpty()) {
        Reader writer(path);
        QCOMPARE(writer.rows(QStringLiteral("PRAGMA journal_mode = %1").arg(journalBefore)), QStringList { journalBefore });
    }
    DSqliteDatabase database(path, c_connection);
    QList<QVariant> answer;
    // Asking through the wrapper matters, as a Reader would report its own connection's settings.
    // In the "wal" row, the answer "delete" shows that opening the file switched it back.
    QVERIFY(database.executeQuery(answer, QStringLiteral("PRAGMA journal_mode"), {}));
    QCOMPARE(answer, QList<QVariant> { QStringLiteral("delete") });
    // 3: EXTRA, the folder synced once the journal is deleted.
    QVERIFY(database.executeQuery(answer, QStringLiteral("PRAGMA synchronous"), {}));
    QCOMPARE(answer, QList<QVariant> { 3 });
    QVERIFY(database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER") }, {}));
    QVERIFY(database.executeQuery(QStringLiteral("INSERT INTO t (a) VALUES (?)"), { 1 }));
    // Checked after a committed insert: neither journal file may remain beside the database.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
}

void TestDSqliteDatabase::preparationError()
{
    DSqliteDatabase database(m_station.filePath(QStringLiteral("prepare.db")), c_connection);
    Signals spies(&database);
    // A failed query must leave the caller's list as it was, whereas a successful one without rows
    // empties it.
    QList<QVariant> results { QStringLiteral("kept") };
    QVERIFY(!database.executeQuery(results, QStringLiteral("SELEC 1"), { 1, QStringLiteral("a") }));
    QCOMPARE(results, QList<QVariant> { QStringLiteral("kept") });

    const QList<QVariantMap> kept { QVariantMap { { "kept", 1 } } };
    QList<QVariantMap> rows = kept;
    QVERIFY(!database.executeQuery(rows, QStringLiteral("SELEC 1"), { 1, QStringLiteral("a") }));
    QCOMPARE(rows, kept);

    QCOMPARE(spies.errors.count(), 2);
    for (const QString &message : spies.errorMessages()) {
        QVERIFY2(message.startsWith(QStringLiteral("❌ SQL Preparation Error: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("syntax error")), qPrintable(message));
        // The message ends with the statement and its bound values as text. The integer 1 is
        // written with its type, the string a as it stands.
        QVERIFY2(message.endsWith(QStringLiteral(" ; query = SELEC 1, variables = LIST([managed: int(1)], a)")),
            qPrintable(message));
    }
    QCOMPARE(spies.errors.first().at(0).toString(), c_connection);
    // The connection is closed again after a failure.
    QCOMPARE(spies.opened.count(), 2);
    QCOMPARE(spies.closed.count(), 2);
}

void TestDSqliteDatabase::executionError()
{
    DSqliteDatabase database(m_station.filePath(QStringLiteral("execute.db")), c_connection);
    Signals spies(&database);
    QVERIFY(database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER NOT NULL") }, {}));
    // A null QVariant binds as NULL, which prepares without trouble and breaks the NOT NULL rule
    // only on execution. The message shows it as "_".
    QVERIFY(!database.executeQuery(QStringLiteral("INSERT INTO t (a) VALUES (?)"), { QVariant() }));
    // The trailing comma makes the SQL invalid, yet createTable() reports an execution error, and
    // its message carries no variables part.
    QVERIFY(!database.createTable(QStringLiteral("u"), { QStringLiteral("a INTEGER,") }, {}));

    const QStringList messages = spies.errorMessages();
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages.at(0).startsWith(QStringLiteral("❌ SQL Execution Error: ")), qPrintable(messages.at(0)));
    QVERIFY2(messages.at(0).contains(QStringLiteral("NOT NULL")), qPrintable(messages.at(0)));
    QVERIFY2(messages.at(0).endsWith(QStringLiteral(" ; query = INSERT INTO t (a) VALUES (?), variables = LIST(_)")),
        qPrintable(messages.at(0)));
    QVERIFY2(messages.at(1).startsWith(QStringLiteral("❌ SQL Execution Error: ")), qPrintable(messages.at(1)));
    QVERIFY2(messages.at(1).endsWith(QStringLiteral(" ; query = CREATE TABLE IF NOT EXISTS u (a INTEGER,)")),
        qPrintable(messages.at(1)));
    QCOMPARE(spies.opened.count(), 3);
    QCOMPARE(spies.closed.count(), 3);
}

void TestDSqliteDatabase::openFailure()
{
    // The database path runs through a plain file as if it were a folder, so it can never be
    // opened.
    const QString file = m_station.writeFile(QStringLiteral("plain-file"), "not a folder");
    DSqliteDatabase database(file + QStringLiteral("/sub.db"), c_connection);
    Signals spies(&database);
    QList<QVariant> results { 7 };
    QVERIFY(!database.executeQuery(results, QStringLiteral("SELECT 1"), {}));
    QCOMPARE(results, QList<QVariant> { 7 });
    QVERIFY(!database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER") }, {}));
    QVERIFY(!database.openDatabase());

    const QStringList messages = spies.errorMessages();
    QCOMPARE(messages.size(), 3);
    // The prefix is 25 characters long, so a longer message must also give a reason.
    for (const QString &message : messages)
        QVERIFY2(message.startsWith(QStringLiteral("Failed to open database: ")) && message.size() > 25,
            qPrintable(message));
    // A connection that never opened announces neither an opening nor a closing.
    QCOMPARE(spies.opened.count(), 0);
    QCOMPARE(spies.closed.count(), 0);
}

void TestDSqliteDatabase::resetFile()
{
    const QString path = m_station.filePath(QStringLiteral("reset.db"));
    DSqliteDatabase database(path, c_connection);
    Signals spies(&database);

    // Nothing to delete yet.
    QVERIFY(database.resetFile());
    QCOMPARE(spies.errors.count(), 0);

    QVERIFY(database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER") }, {}));
    QVERIFY(database.executeQuery(QStringLiteral("INSERT INTO t (a) VALUES (?)"), { 1 }));
    QVERIFY(QFile::exists(path));

    // A connection left open by hand is closed by the reset.
    QVERIFY(database.openDatabase());
    // Drops the closes of the two statements above, so the count of 1 below belongs to the reset
    // alone.
    spies.closed.clear();
    QVERIFY(database.resetFile());
    QCOMPARE(spies.closed.count(), 1);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(spies.errors.count(), 0);
    // The name must be registered again, exactly once, after the reset.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList { c_connection });

    // The same name serves the fresh, empty file.
    QVERIFY(database.createTable(QStringLiteral("u"), { QStringLiteral("b TEXT") }, {}));
    Reader reader(path);
    // The table t is gone and u stands alone, so the file was really recreated.
    QCOMPARE(reader.rows(QStringLiteral("SELECT name FROM sqlite_master")), QStringList { "u" });
}

void TestDSqliteDatabase::resetFileCannotDelete()
{
    // A folder with a file in it stands where the database should be, and deleting it as a file
    // fails.
    const QString path = m_station.makeFolder(QStringLiteral("folder.db"));
    m_station.writeFile(QStringLiteral("folder.db/inside"), "x");
    DSqliteDatabase database(path, c_connection);
    Signals spies(&database);
    // resetFile() returns true even though the deletion failed; the failure shows in the error
    // signal alone. A caller who needs the file gone cannot rely on the return value.
    QVERIFY(database.resetFile());
    const QStringList messages = spies.errorMessages();
    QCOMPARE(messages.size(), 1);
    // The prefix is 32 characters long, so a reason has to follow it.
    QVERIFY2(
        messages.first().startsWith(QStringLiteral("Failed to delete database file: ")) && messages.first().size() > 32,
        qPrintable(messages.first()));
    QVERIFY(QFile::exists(path + QStringLiteral("/inside")));
}

void TestDSqliteDatabase::destruction()
{
    const QString path = m_station.filePath(QStringLiteral("destruction.db"));
    {
        auto database = std::make_unique<DSqliteDatabase>(path, c_connection);
        // The spies outlive the wrapper and keep what it emitted while being destroyed.
        Signals spies(database.get());
        QVERIFY(database->executeQuery(QStringLiteral("SELECT 1"), {}));
        database.reset();
        QCOMPARE(spies.closed.count(), 1); // the statement's own close only
    }
    QVERIFY(!QSqlDatabase::contains(c_connection));
    {
        auto database = std::make_unique<DSqliteDatabase>(path, c_connection);
        Signals spies(database.get());
        // Here the connection is still open at destruction, so the destructor itself must close it
        // and emit the signal. In the block above it was already closed, and no second signal may
        // come.
        QVERIFY(database->openDatabase());
        database.reset();
        QCOMPARE(spies.closed.count(), 1);
        QCOMPARE(spies.closed.first().at(0).toString(), c_connection);
    }
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestDSqliteDatabase::twoThreads()
{
    const QString path = m_station.filePath(QStringLiteral("threads.db"));
    LogCapture capture;
    DSqliteDatabase database(path, c_connection);
    QVERIFY(database.createTable(
        QStringLiteral("t"), { QStringLiteral("thread INTEGER"), QStringLiteral("n INTEGER") }, {}));

    // Both threads and this one write at once through the one wrapper.
    constexpr int rowsPerThread = 60;
    // Workers count failures atomically and the main thread checks the total after both have
    // ended, as a QVERIFY inside the lambda would merely return from it.
    QAtomicInt failures;
    const auto writer = [&](int thread) {
        for (int n = 0; n < rowsPerThread; ++n) {
            QList<QVariant> count;
            // A thread must see its own insert at once: after n = 0 it counts 1 row, after n = 59
            // it counts 60. An empty result reads as 0 and is a failure too.
            if (!database.executeQuery(QStringLiteral("INSERT INTO t (thread, n) VALUES (?, ?)"), { thread, n })
                || !database.executeQuery(count, QStringLiteral("SELECT COUNT(*) FROM t WHERE thread = ?"), { thread })
                || count.value(0).toInt() != n + 1)
                failures.ref();
        }
    };
    std::unique_ptr<QThread> first(QThread::create(writer, 1));
    std::unique_ptr<QThread> second(QThread::create(writer, 2));
    first->start();
    second->start();
    // The calling thread writes as well, as thread 0, while the two workers run.
    writer(0);
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));
    QCOMPARE(failures.loadRelaxed(), 0);

    // Each worker's connection went with its thread; Qt never had to refuse one.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList { c_connection });
    QVERIFY(capture.lines().isEmpty());

    Reader reader(path);
    // Each thread wrote n from 0 to 59, hence 60 rows with a maximum of 59; a lost row would lower
    // the count.
    QCOMPARE(reader.rows(QStringLiteral("SELECT thread, COUNT(*), MAX(n) FROM t GROUP BY thread ORDER BY thread")),
        QStringList({ "0|60|59", "1|60|59", "2|60|59" }));

    // A failure on a worker thread carries the wrapper's own name.
    Signals spies(&database);
    std::unique_ptr<QThread> failing(
        QThread::create([&database] { database.executeQuery(QStringLiteral("SELEC 1"), {}); }));
    failing->start();
    // The worker has to end before the spy is read, so that its signal has been recorded.
    QVERIFY(failing->wait(StationTest::c_eventuallyMs));
    QCOMPARE(spies.errors.count(), 1);
    QCOMPARE(spies.errors.first().at(0).toString(), c_connection);
}

void TestDSqliteDatabase::threadStartedAgain()
{
    const QString path = m_station.filePath(QStringLiteral("restarted.db"));
    DSqliteDatabase database(path, c_connection);
    QVERIFY(database.createTable(QStringLiteral("t"), { QStringLiteral("a INTEGER") }, {}));

    // One thread object is started three times, so a slot left on finished() would pile up: 1
    // after the first run, 2 after the second.
    StatementThread thread(&database);
    for (int run = 1; run <= 3; ++run) {
        thread.start();
        QVERIFY(thread.wait(StationTest::c_eventuallyMs));
        QVERIFY(thread.succeeded);
        // Each run's connection and its hook on the thread's end are gone with the run.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList { c_connection });
        QCOMPARE(thread.finishedListeners(), 0);
    }

    Reader reader(path);
    // Three runs insert one row each, so 3 shows that none was lost or repeated.
    QCOMPARE(reader.rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList { "3" });
}

// Supplies a main() with a QCoreApplication and no GUI. The .moc include after it is needed
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDSqliteDatabase)
#include "tst_d_sqlite_database.moc"
