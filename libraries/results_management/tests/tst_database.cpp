#include <results_management/database.h>
#include "sqlite_probe.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QtTest finds the private slots by name. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row, with init() and cleanup() around every run.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openExistingRefusesUnusableFiles_data();
    void openExistingRefusesUnusableFiles();
    void openExistingFailsTheIntegrityCheck_data();
    void openExistingFailsTheIntegrityCheck();
    void openExistingAcceptsASoundFile();
    void createNewRefusesAnExistingFileOrAMissingFolder();
    void openOrCreateCreatesTheFile();
    void everyOpeningKeepsItsCommits();

    void deferredCloseKeepsTheConnectionUntilIdle();
    void reopeningWithinTheDelayKeepsTheForeignKeySetting();
    void reopeningAfterTheBurstSetsForeignKeysAsAsked();
    void closeDatabaseSyncClosesAtOnce();

    void statementsNeedAnOpenConnection();
    void selectGivesTextRows();
    void selectJoinsConditions();
    void selectWithoutColumnsFails();
    void updateSetsValuesWhereConditionsHold();
    void updateWithoutValuesFails();
    void insertWritesEveryRowInOneStatement();
    void insertRefusesRowsOfTheWrongLength();
    void failedStatementKeepsItsErrorAfterRollback();
    void oneTransactionKeepsAllOrNothing_data();
    void oneTransactionKeepsAllOrNothing();
    void repeatedStatementsRunAsFreshOnes();

    void renameFollowsTheFile();
    void failedRenameKeepsThePath();
    void connectionsAreOwnedPerObject();

private:
    // Builds a path without creating anything, so a test decides for itself whether the file
    // exists. It dereferences m_folder and is therefore valid only between init() and cleanup().
    QString path(const QString &name) const { return m_folder->filePath(name); }
    //! A real database of many pages, each row in a page of its own.
    void writeSoundDatabase(const QString &file) const;

    // Replaced for every run, which is why nearly all tests can use the same name, run.sqlite,
    // without meeting a file left by an earlier one.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// If the check fails here, QtTest skips the test function, so no test works with an unusable
// folder.
void TestDatabase::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Destroying the QTemporaryDir deletes the folder with its contents. The Database objects are
// locals of the test functions, so they are already gone by then and hold no file open.
void TestDatabase::cleanup()
{
    m_folder.reset();
}

// Fills a table and an index through a connection of its own, independent of Database. A failed
// QVERIFY in here returns from this helper alone; the calling test runs on, though it is marked as
// failed.
void TestDatabase::writeSoundDatabase(const QString &file) const
{
    const QString name = QStringLiteral("fixture");
    {
        // The inner block ends the lives of db and query before removeDatabase() is called; Qt
        // warns about a connection still in use if a handle or query outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, text TEXT)")));
        // The index holds a second copy of every text, which roughly doubles the file and gives
        // the integrity check a structure to compare with the table.
        QVERIFY(query.exec(QStringLiteral("CREATE INDEX filler_text ON filler (text)")));
        // One transaction around the loop makes a single commit instead of 400, each of which
        // would wait for the disk.
        QVERIFY(db.transaction());
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO filler (text) VALUES (?)")));
        for (int i = 0; i < 400; ++i) {
            // The letter repeats every 26 rows, the number keeps the texts distinct: row 27 is 300
            // times 'b' followed by "27". The 400 texts come to 121,090 characters, and with the
            // index copy to 242,180, well above the 163,840 bytes that the overwriting test asks
            // for.
            query.addBindValue(QString(QString(QLatin1Char('a' + i % 26)).repeated(300) + QString::number(i)));
            QVERIFY(query.exec());
        }
        QVERIFY(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A size of -1 stands for no file at all. The %1 left in the messages is filled with the path by
// the test, as the folder differs from run to run.
void TestDatabase::openExistingRefusesUnusableFiles_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing") << -1 << QStringLiteral("Cannot open database: file does not exist: %1");
    QTest::newRow("empty") << 0 << QStringLiteral("Cannot open database: file is empty (0 bytes): %1");
    // One byte below the limit, so that an off-by-one in the size comparison shows.
    QTest::newRow("511 bytes") << 511
                               << QStringLiteral("Cannot open database: file is too small (511 bytes, minimum 512 "
                                                 "bytes required), likely corrupted: %1");
}

// Covers the refusals that need no look inside the file: it is absent, empty or too short. Each
// must be told once, as a critical log line, and in lastError() word for word.
void TestDatabase::openExistingRefusesUnusableFiles()
{
    QFETCH(int, size);
    QFETCH(QString, message);

    const QString file = path(QStringLiteral("run.sqlite"));
    // The row with -1 skips this block and leaves the path without a file. In the others the QFile
    // closes at the end of the block, so the bytes are on file before Database looks.
    if (size >= 0) {
        QFile fixture(file);
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        fixture.write(QByteArray(size, 'x'));
    }

    // Created ahead of the Database, so that whatever open() logs falls within its lifetime.
    StationTest::LogCapture log;
    Database database(file);
    QVERIFY(!database.open(true, Database::OpenExisting));
    QCOMPARE(database.lastError(), message.arg(file));
    QVERIFY(!database.isOpen());
    QCOMPARE(log.linesContaining(QStringLiteral("[Database]")).size(), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("[Database]")).constFirst().type, QtCriticalMsg);
    // A refused file keeps its length. QFileInfo gives 0 for a file that does not exist, hence
    // qMax turns the -1 of that row into 0.
    QCOMPARE(QFileInfo(file).size(), qMax<qint64>(size, 0));
}

// The two rows fail at different depths: the first is no database at all, the second has an intact
// start and broken pages further in.
void TestDatabase::openExistingFailsTheIntegrityCheck_data()
{
    QTest::addColumn<bool>("junk");
    QTest::newRow("512 bytes of junk") << true;
    QTest::newRow("middle pages overwritten") << false;
}

// Both files are long enough to pass the size limit, the junk one exactly at 512 bytes, so the
// refusal has to come from reading the content.
void TestDatabase::openExistingFailsTheIntegrityCheck()
{
    QFETCH(bool, junk);

    const QString file = path(QStringLiteral("run.sqlite"));
    if (junk) {
        QFile fixture(file);
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // A fixed pattern, the same on every run: it begins 11, 48, 85, which is not the "SQLite
        // format 3" text that a database file starts with.
        for (int i = 0; i < 512; ++i)
            bytes.append(char((i * 37 + 11) % 251));
        fixture.write(bytes);
    } else {
        writeSoundDatabase(file);
        QFile fixture(file);
        // ReadWrite keeps the content; WriteOnly alone would truncate the file to nothing before
        // the overwrite.
        QVERIFY(fixture.open(QIODevice::ReadWrite));
        const qint64 size = fixture.size();
        // With more than 40 pages of 4096 bytes, the eight overwritten from the middle stay clear
        // of the header page and of the end of the file.
        QVERIFY(size > 40 * 4096);
        // Clearing the low twelve bits rounds the middle down to a multiple of 4096. A file of
        // 249,856 bytes has its middle at 124,928, and writing starts at 122,880, that is 30 whole
        // pages in.
        QVERIFY(fixture.seek((size / 2) & ~qint64(4095)));
        // Eight whole pages are replaced and the length stays as it was, so the damage can be seen
        // in the content alone.
        fixture.write(QByteArray(8 * 4096, '\xA5'));
    }

    StationTest::LogCapture log;
    Database database(file);
    QVERIFY(!database.open(true, Database::OpenExisting));
    // Compared by its beginning, because what follows depends on how the check failed; the two
    // rows need not give the same text.
    QVERIFY2(database.lastError().startsWith(QStringLiteral("Cannot open database: integrity check")),
             qPrintable(database.lastError()));
    QVERIFY(database.lastError().contains(file));
    QVERIFY(!database.isOpen());
    // A failed open must leave no close pending either, or a later open could take the object for
    // one with a connection to reuse.
    QVERIFY(!database.isClosePending());
    QVERIFY(log.contains(QStringLiteral("[Database] Cannot open database: integrity check")));
}

// The counterpart of the refusals: the same generated file, left undamaged, has to pass the check
// and leave no error text.
void TestDatabase::openExistingAcceptsASoundFile()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    writeSoundDatabase(file);

    Database database(file);
    QVERIFY(database.open(true, Database::OpenExisting));
    QVERIFY(database.isOpen());
    QVERIFY(database.lastError().isEmpty());
    QSqlQuery pragma(database.sqlDatabase());
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA foreign_keys;")) && pragma.next());
    QCOMPARE(pragma.value(0).toInt(), 1);
}

// CreateNew is tried on a file that exists, in a folder that does not, and on a free path. The
// refusals must neither touch the existing file nor create the missing folder's file.
void TestDatabase::createNewRefusesAnExistingFileOrAMissingFolder()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    {
        QFile fixture(file);
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        fixture.write(QByteArray(1000, 'x'));
    }
    Database existing(file);
    QVERIFY(!existing.open(true, Database::CreateNew));
    // The expected text stops before the modification time, which changes with every run.
    QVERIFY(existing.lastError().startsWith(QStringLiteral("Cannot create database: file already exists: ") + file
                                            + QStringLiteral(" (size: 1000 bytes, modified: ")));
    QCOMPARE(QFileInfo(file).size(), 1000);

    const QString nowhere = path(QStringLiteral("missing/run.sqlite"));
    Database orphan(nowhere);
    QVERIFY(!orphan.open(true, Database::CreateNew));
    // The message names the folder, not the database file, since the folder is what the user has
    // to provide.
    QCOMPARE(orphan.lastError(),
             QStringLiteral("Cannot create database: parent directory does not exist: ") + path(QStringLiteral("missing")));
    QVERIFY(!QFileInfo::exists(nowhere));

    const QString fresh = path(QStringLiteral("fresh.sqlite"));
    Database created(fresh);
    QVERIFY(created.open(false, Database::CreateNew));
    QVERIFY(QFileInfo::exists(fresh));
}

// OpenOrCreate makes a missing file but not a missing folder; in that case the error carries the
// mode's own prefix and then SQLite's text, which is not compared.
void TestDatabase::openOrCreateCreatesTheFile()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    Database database(file);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    QVERIFY(QFileInfo::exists(file));

    Database unreachable(path(QStringLiteral("missing/run.sqlite")));
    QVERIFY(!unreachable.open(true, Database::OpenOrCreate));
    QVERIFY(unreachable.lastError().startsWith(QStringLiteral("Cannot open or create database: SQLite error: ")));
}

// A result committed is on the disk, its journal's removal included: a
// power cut after it can neither lose it nor roll it back. A file left in a
// write-ahead log (whose "-wal" file the run's rename would leave under the
// old name) is taken back to a rollback journal.
void TestDatabase::everyOpeningKeepsItsCommits()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    writeSoundDatabase(file);
    {
        QSqlDatabase wal = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
        wal.setDatabaseName(file);
        QVERIFY(wal.open());
        QSqlQuery pragma(wal);
        // WAL mode is stored in the database file and outlives this connection, so the Database
        // below meets a file that is already in that mode.
        QVERIFY(pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL;")) && pragma.next());
        QCOMPARE(pragma.value(0).toString(), QStringLiteral("wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wal"));

    // Both modes open the same file in turn, so the second one starts from what the first left.
    // The object is destroyed at the end of each pass.
    for (const Database::OpenMode mode : { Database::OpenExisting, Database::OpenOrCreate }) {
        Database database(file);
        QVERIFY(database.open(true, mode));
        QSqlQuery pragma(database.sqlDatabase());
        QVERIFY(pragma.exec(QStringLiteral("PRAGMA journal_mode;")) && pragma.next());
        QCOMPARE(pragma.value(0).toString(), QStringLiteral("delete"));
        QVERIFY(pragma.exec(QStringLiteral("PRAGMA synchronous;")) && pragma.next());
        // In SQLite 3 means EXTRA: beyond the syncs of FULL, the folder is synced after the
        // rollback journal is deleted, so that the deletion itself survives a power cut.
        QCOMPARE(pragma.value(0).toInt(), 3);
        // Closed at once rather than deferred, so that the look for the "-wal" file comes after
        // the connection has let go of the database.
        database.closeDatabaseSync();
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    }
}

namespace {

//! Lets \a milliseconds pass while the thread's event loop runs.
void letTimePass(int milliseconds)
{
    // The wait has to process events, because a plain sleep would keep the deferred close's timers
    // from firing. Milliseconds must stay below c_eventuallyMs, or the check times out and fails
    // the test.
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_VERIFY_WITH_TIMEOUT(elapsed.hasExpired(milliseconds), StationTest::c_eventuallyMs);
}

//! Whether \a database still runs on the connection that made its marker table.
bool isTheMarkedConnection(Database &database)
{
    // A temp table exists only in the connection that created it and goes when that closes. On a
    // connection opened anew the SELECT fails, even on the same file. The caller must have created
    // temp.marker first.
    return database.exec(QStringLiteral("SELECT a FROM temp.marker"));
}

} // namespace

// Follows one connection through closeDatabase(), a wait longer than a burst, a reopening and at
// last a real idle close. The marker table proves that it is the same connection, which isOpen()
// alone could not.
void TestDatabase::deferredCloseKeepsTheConnectionUntilIdle()
{
    QCOMPARE(Database::defaultIdleCloseDelayMs, 30000);
    Database database(path(QStringLiteral("run.sqlite")));
    QCOMPARE(database.idleCloseDelay(), Database::defaultIdleCloseDelayMs);
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TEMP TABLE marker (a INTEGER)")));

    // The results of a run come further apart than a burst: the file stays
    // open between them, on the same connection.
    database.closeDatabase();
    // Goes past the burst delay but stays far within the idle delay, so the close must still be
    // pending afterwards.
    letTimePass(5 * Database::burstDelayMs);
    QVERIFY(database.isOpen());
    QVERIFY(database.isClosePending());
    QVERIFY(database.open(true, Database::OpenOrCreate));
    // Reopening has to call off the pending close; otherwise it would strike later, in the middle
    // of the new work.
    QVERIFY(!database.isClosePending());
    QVERIFY2(isTheMarkedConnection(database), qPrintable(database.lastError()));

    // Left idle for its delay, it closes on the thread's event loop.
    database.setIdleCloseDelay(50);
    database.closeDatabase();
    // With the delay cut to 50 ms the close comes soon instead of after 30 seconds. The macro runs
    // the event loop while it polls, which is what lets the close happen.
    QTRY_VERIFY_WITH_TIMEOUT(!database.isOpen(), StationTest::c_eventuallyMs);
    QVERIFY(!database.isClosePending());
}

void TestDatabase::reopeningWithinTheDelayKeepsTheForeignKeySetting()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(false, Database::OpenOrCreate));
    database.closeDatabase();
    // A pending close is cancelled and the connection reused as it stands.
    QVERIFY(database.open(true, Database::OpenExisting));
    QVERIFY(!database.isClosePending());
    QSqlQuery pragma(database.sqlDatabase());
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA foreign_keys;")) && pragma.next());
    QCOMPARE(pragma.value(0).toInt(), 0);
}

void TestDatabase::reopeningAfterTheBurstSetsForeignKeysAsAsked()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(false, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TEMP TABLE marker (a INTEGER)")));
    database.closeDatabase();
    letTimePass(5 * Database::burstDelayMs);

    // The next command finds the connection as a fresh one would be, without reopening it.
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(isTheMarkedConnection(database));
    QSqlQuery pragma(database.sqlDatabase());
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA foreign_keys;")) && pragma.next());
    QCOMPARE(pragma.value(0).toInt(), 1);
}

// Called while a deferred close is pending, closeDatabaseSync() must both close and clear the
// pending state, without waiting for the event loop.
void TestDatabase::closeDatabaseSyncClosesAtOnce()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    database.closeDatabase();
    database.closeDatabaseSync();
    QVERIFY(!database.isOpen());
    QVERIFY(!database.isClosePending());
}

void TestDatabase::statementsNeedAnOpenConnection()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(!database.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    QCOMPARE(database.lastError(), QStringLiteral("Database not opened."));
    // An empty list is also what a SELECT without matches gives, so the flag is what tells a
    // failure apart. It starts as false to make the change visible.
    bool error = false;
    QVERIFY(database.select(QStringLiteral("t"), {QStringLiteral("a")}, {}, Database::And, &error).isEmpty());
    QVERIFY(error);
    QCOMPARE(database.lastError(), QStringLiteral("Database not opened."));

    // Closing what is not open leaves nothing pending that a later open
    // could take for an open connection.
    database.closeDatabase();
    QVERIFY(!database.isClosePending());
    // The path was never created, so this open has to get as far as the file check and fail there.
    // Had it taken the earlier closeDatabase() for a pending one, it would have reported success.
    QVERIFY(!database.open(true, Database::OpenExisting));
    QVERIFY(database.lastError().startsWith(QStringLiteral("Cannot open database: file does not exist: ")));
}

// The rows hold text whatever the column's type: the integer 12 comes back as a QString "12".
// Callers have to convert, as the transaction test does with toInt().
void TestDatabase::selectGivesTextRows()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (n INTEGER, s TEXT, x TEXT)")));
    QVERIFY(database.exec(QStringLiteral("INSERT INTO t VALUES (12, 'b', NULL), (7, 'a', 'z')")));

    bool error = false;
    const QList<QVariantMap> rows =
        database.select(QStringLiteral("t"), {QStringLiteral("n"), QStringLiteral("x")}, {}, Database::And, &error);
    QVERIFY(!error);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(QStringLiteral("n")).userType(), int(QMetaType::QString));
    QCOMPARE(rows.at(0).value(QStringLiteral("n")).toString(), QStringLiteral("12"));
    // A row has keys for the requested columns only; s exists in the table but was not asked for.
    QVERIFY(!rows.at(0).contains(QStringLiteral("s")));
    // A NULL reads as an empty text, not as a null value.
    QVERIFY(!rows.at(0).value(QStringLiteral("x")).isNull());
    // QString() compares equal to an empty string, so this line could not tell null from empty;
    // the isNull() check above does that.
    QCOMPARE(rows.at(0).value(QStringLiteral("x")).toString(), QString());
    QCOMPARE(rows.at(1).value(QStringLiteral("x")).toString(), QStringLiteral("z"));

    // Success leaves a caller's flag alone.
    bool untouched = true;
    // Because success does not reset the flag, a caller has to set it to false before each call it
    // wants to judge.
    database.select(QStringLiteral("t"), {QStringLiteral("n")}, {}, Database::And, &untouched);
    QVERIFY(untouched);
}

void TestDatabase::selectJoinsConditions()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT)")));
    QVERIFY(database.exec(QStringLiteral("INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'x')")));

    // No row has both a = 2 and b = 'x', so And finds nothing. Or finds 2 through a, and 1 and 3
    // through b.
    const QVariantMap conditions{{QStringLiteral("a"), 2}, {QStringLiteral("b"), QStringLiteral("x")}};
    const auto values = [&](Database::LogicalOperator op) {
        QStringList found;
        for (const QVariantMap &row : database.select(QStringLiteral("t"), {QStringLiteral("a")}, conditions, op))
            found << row.value(QStringLiteral("a")).toString();
        return found;
    };
    QCOMPARE(values(Database::And), QStringList());
    QCOMPARE(values(Database::Or), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // A value is bound, never spliced into the statement.
    const QList<QVariantMap> none = database.select(QStringLiteral("t"), {QStringLiteral("a")},
                                                    {{QStringLiteral("b"), QStringLiteral("x' OR '1'='1")}});
    QVERIFY(none.isEmpty());
    // Tells an honest "no match" from a statement that failed, which would give an empty list too.
    QVERIFY(database.lastError().isEmpty());
}

void TestDatabase::selectWithoutColumnsFails()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    bool error = false;
    QVERIFY(database.select(QStringLiteral("t"), {}, {}, Database::And, &error).isEmpty());
    QVERIFY(error);
    QCOMPARE(database.lastError(), QStringLiteral("SELECT query does not work without columns names."));

    // Reset by hand, as the failed call above left it true and the next check would pass without
    // proving anything.
    error = false;
    QVERIFY(database.select(QStringLiteral("no_such_table"), {QStringLiteral("a")}, {}, Database::And, &error).isEmpty());
    QVERIFY(error);
    // Here the text comes from SQLite itself, unlike the missing columns, which Database refuses
    // with its own message.
    QVERIFY2(database.lastError().contains(QStringLiteral("no such table")), qPrintable(database.lastError()));
}

// Two values are set under one condition. S1 is checked as well, since an update that lost its
// condition would rename both rows.
void TestDatabase::updateSetsValuesWhereConditionsHold()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE steps (step_id TEXT, name TEXT, info TEXT)")));
    QVERIFY(database.exec(QStringLiteral("INSERT INTO steps VALUES ('S1', 'a', ''), ('S2', 'b', '')")));

    QVERIFY(database.update(QStringLiteral("steps"),
                            {{QStringLiteral("name"), QStringLiteral("renamed")}, {QStringLiteral("info"), QStringLiteral("i")}},
                            {{QStringLiteral("step_id"), QStringLiteral("S2")}}));
    const QList<QVariantMap> rows =
        database.select(QStringLiteral("steps"), {QStringLiteral("step_id"), QStringLiteral("name"), QStringLiteral("info")});
    QCOMPARE(rows.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("a"));
    QCOMPARE(rows.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("renamed"));
    QCOMPARE(rows.at(1).value(QStringLiteral("info")).toString(), QStringLiteral("i"));
}

// The table and the condition are valid, so the empty set of values is the one reason to fail. The
// wording of the error is left open.
void TestDatabase::updateWithoutValuesFails()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    QVERIFY(!database.update(QStringLiteral("t"), {}, {{QStringLiteral("a"), 1}}));
    QVERIFY(!database.lastError().isEmpty());
}

void TestDatabase::insertWritesEveryRowInOneStatement()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE units (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT, value TEXT)")));

    // Twelve rows: the placeholders of row 1 are prefixes of those of rows 10 and 11.
    QList<QVariantList> rows;
    for (int k = 0; k < 12; ++k)
        rows << QVariantList{QStringLiteral("type%1").arg(k), QStringLiteral("value%1").arg(k)};
    QVariant lastId;
    QVERIFY(database.insert(QStringLiteral("units"), rows, {QStringLiteral("type"), QStringLiteral("value")}, &lastId));
    // The ids of a fresh table start at 1, so 12 is the id of the last row written, not of the
    // first.
    QCOMPARE(lastId.toInt(), 12);

    const QList<QVariantMap> stored =
        database.select(QStringLiteral("units"), {QStringLiteral("type"), QStringLiteral("value")});
    QCOMPARE(stored.size(), 12);
    // Comparing row by row shows a value bound to the wrong place: a mix-up of placeholders 1 and
    // 10 would surface at k = 1 or k = 10, where the count of 12 would still be right.
    for (int k = 0; k < 12; ++k) {
        QCOMPARE(stored.at(k).value(QStringLiteral("type")).toString(), QStringLiteral("type%1").arg(k));
        QCOMPARE(stored.at(k).value(QStringLiteral("value")).toString(), QStringLiteral("value%1").arg(k));
    }
}

// No rows at all, and a row of one value for two columns, are refused with the same message; the
// final SELECT confirms that nothing was written.
void TestDatabase::insertRefusesRowsOfTheWrongLength()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER, b INTEGER)")));
    const QString message = QStringLiteral("Columns and row parameters have different numbers.");

    QVERIFY(!database.insert(QStringLiteral("t"), {}, {QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(database.lastError(), message);
    QVERIFY(!database.insert(QStringLiteral("t"), {{1}}, {QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(database.lastError(), message);
    QVERIFY(database.select(QStringLiteral("t"), {QStringLiteral("a")}).isEmpty());
}

void TestDatabase::failedStatementKeepsItsErrorAfterRollback()
{
    Database database(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER CHECK(a > 0))")));

    // The first row is valid and the second breaks the CHECK. As both go in one statement, the 1
    // must not stay either.
    QVERIFY(!database.insert(QStringLiteral("t"), {{1}, {-1}}, {QStringLiteral("a")}));
    // The rollback that follows the failure must not replace the constraint's message with its own
    // outcome.
    QVERIFY2(database.lastError().contains(QStringLiteral("CHECK constraint failed")), qPrintable(database.lastError()));
    // Nothing of the statement stays, and the connection takes new work.
    QVERIFY(database.select(QStringLiteral("t"), {QStringLiteral("a")}).isEmpty());
    QVERIFY(database.insert(QStringLiteral("t"), {{2}}, {QStringLiteral("a")}));
    QCOMPARE(database.select(QStringLiteral("t"), {QStringLiteral("a")}).size(), 1);
}

// The work column picks a branch in the test, done is the expected result of the group, and kept
// lists the values left in the table. "plain" and "give up" match no branch: they differ in the
// final return alone.
void TestDatabase::oneTransactionKeepsAllOrNothing_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QVariantList>("kept");

    QTest::newRow("every statement succeeds") << "plain" << true << QVariantList { 2 };
    QTest::newRow("the connection reopened within") << "reopen" << true << QVariantList { 2, 3 };
    QTest::newRow("a group within") << "nested" << true << QVariantList { 2, 3 };
    QTest::newRow("the work gives up") << "give up" << false << QVariantList {};
    QTest::newRow("a failed statement the work ignores") << "ignore failure" << false << QVariantList {};
    QTest::newRow("a failed statement in a group within") << "nested failure" << false << QVariantList {};
}

void TestDatabase::oneTransactionKeepsAllOrNothing()
{
    QFETCH(QString, work);
    QFETCH(bool, done);
    QFETCH(QVariantList, kept);

    const QString file = path(QStringLiteral("run.sqlite"));
    Database database(file);
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER CHECK(a > 0))")));
    const QStringList columns { QStringLiteral("a") };
    // SQLite raises the change counter in the file's header when a write transaction commits. Read
    // after the CREATE TABLE, it makes later differences count just the commits made from here on.
    const quint32 before = SqliteProbe::changeCounter(file);

    // The work returns whether it wants its changes kept, but true is not enough: a failed
    // statement inside still undoes the group. The common part inserts 1 and turns it into 2, so
    // the rows that succeed keep a 2.
    const bool result = database.inOneTransaction([&] {
        // Each of these would commit on its own outside a group.
        if (!database.insert(QStringLiteral("t"), { { 1 } }, columns)
            || !database.update(QStringLiteral("t"), { { QStringLiteral("a"), 2 } }, { { QStringLiteral("a"), 1 } }))
            return false;
        // Opening again inside a group must not commit or drop what the group has done so far; 2
        // and 3 are then kept in one commit.
        if (work == QLatin1String("reopen"))
            return database.open(true, Database::OpenOrCreate) && database.insert(QStringLiteral("t"), { { 3 } }, columns);
        // The inner group joins the outer one: three statements at two levels still raise the
        // counter by one.
        if (work == QLatin1String("nested"))
            return database.inOneTransaction([&] { return database.insert(QStringLiteral("t"), { { 3 } }, columns); });
        // The -1 breaks the CHECK and both results are ignored. The valid 4 must not survive
        // either, or half of the work would be left in the file.
        if (work == QLatin1String("ignore failure")) {
            database.insert(QStringLiteral("t"), { { -1 } }, columns);
            database.insert(QStringLiteral("t"), { { 4 } }, columns);
        }
        if (work == QLatin1String("nested failure"))
            database.inOneTransaction([&] {
                // The inner work hides its failure by returning true, and the outer work ignores
                // the inner result. The outer group must fail all the same.
                database.insert(QStringLiteral("t"), { { -1 } }, columns);
                return true;
            });
        return work != QLatin1String("give up");
    });

    QCOMPARE(result, done);
    // Checked for failures too, as a group left marked as running would swallow the commits of
    // later statements.
    QVERIFY(!database.isInGroup());
    // The failure is told, even when the work ran on after it.
    if (work.contains(QLatin1String("failure")))
        QVERIFY2(database.lastError().contains(QStringLiteral("CHECK constraint failed")),
            qPrintable(database.lastError()));
    // select() gives text, while kept holds integers, so the values are converted before the
    // comparison.
    QVariantList values;
    for (const QVariantMap &row : database.select(QStringLiteral("t"), columns))
        values.append(row.value(QStringLiteral("a")).toInt());
    QCOMPARE(values, kept);
    // The whole group is one commit, or none.
    QCOMPARE(SqliteProbe::changeCounter(file) - before, done ? 1u : 0u);
    // No transaction is left open: the next statement commits on its own.
    QVERIFY(database.insert(QStringLiteral("t"), { { 5 } }, columns));
    // For "nested" the counter is 1 ahead after the group and 2 ahead after this insert; for "give
    // up" it goes from 0 to 1.
    QCOMPARE(SqliteProbe::changeCounter(file) - before, done ? 2u : 1u);
}

// Runs one INSERT text four times, with a value left out, with the schema changed from outside and
// with the connection made anew in between. None of these may let state from an earlier run show
// through.
void TestDatabase::repeatedStatementsRunAsFreshOnes()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    Database database(file);
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER, b INTEGER)")));
    const QString insert = QStringLiteral("INSERT INTO t (a, b) VALUES (:a, :b)");
    QVERIFY(database.exec(insert, { { QStringLiteral("a"), 1 }, { QStringLiteral("b"), 2 } }, true));
    // A value not given this time is NULL, not the one given before.
    QVERIFY(database.exec(insert, { { QStringLiteral("a"), 3 } }, true));

    // Another process changes the schema under the open connection: the
    // statement runs against the file as it now is.
    QVERIFY(SqliteProbe(file).exec(QStringLiteral(
        "CREATE TRIGGER doubled AFTER INSERT ON t BEGIN UPDATE t SET b = NEW.a * 2 WHERE rowid = NEW.rowid; END")));
    // The trigger overwrites the given b: 5 and 0 are stored as 5 and 10. A b of 0 would mean that
    // the statement ran without the new trigger.
    QVERIFY2(database.exec(insert, { { QStringLiteral("a"), 5 }, { QStringLiteral("b"), 0 } }, true),
             qPrintable(database.lastError()));

    // A connection made again prepares its statements again.
    database.closeDatabaseSync();
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY2(database.exec(insert, { { QStringLiteral("a"), 7 }, { QStringLiteral("b"), 0 } }, true),
             qPrintable(database.lastError()));
    bool error = false;
    // The row with 3 went in before the trigger existed, so its b was not doubled to 6. It shows
    // as "" here because select() turns NULL into empty text.
    QCOMPARE(database.select(QStringLiteral("t"), { QStringLiteral("a"), QStringLiteral("b") }, {}, Database::And, &error),
             (QList<QVariantMap> { { { "a", "1" }, { "b", "2" } }, { { "a", "3" }, { "b", "" } },
                                   { { "a", "5" }, { "b", "10" } }, { { "a", "7" }, { "b", "14" } } }));
    QVERIFY(!error);
    // Asks SQLite directly, since select() cannot tell a stored NULL from a stored empty string.
    QVERIFY(SqliteProbe(file).value(QStringLiteral("SELECT b IS NULL FROM t WHERE a = 3")).toBool());
}

// The rename is done while the connection is open, so rename() has to close it itself, and at once
// rather than deferred.
void TestDatabase::renameFollowsTheFile()
{
    const QString oldPath = path(QStringLiteral("A_P.sqlite"));
    const QString newPath = path(QStringLiteral("A_O.sqlite"));
    Database database(oldPath);
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));

    QVERIFY(database.rename(newPath));
    QCOMPARE(database.databasePath(), newPath);
    QVERIFY(!QFileInfo::exists(oldPath));
    QVERIFY(QFileInfo::exists(newPath));
    // A connection left on the moved file could no longer write.
    QVERIFY(!database.isOpen());
    QVERIFY(!database.isClosePending());

    QVERIFY(database.open(true, Database::OpenOrCreate));
    // OpenOrCreate would quietly make an empty file if the path were wrong. The insert succeeds
    // only where table t already exists, which proves that the renamed file was opened.
    QVERIFY2(database.exec(QStringLiteral("INSERT INTO t VALUES (1)"), {}, true), qPrintable(database.lastError()));
    QCOMPARE(database.sqlDatabase().databaseName(), newPath);
    QVERIFY(!QFileInfo::exists(oldPath));
}

void TestDatabase::failedRenameKeepsThePath()
{
    const QString oldPath = path(QStringLiteral("A_P.sqlite"));
    Database database(oldPath);
    QVERIFY(database.open(true, Database::OpenOrCreate));
    QVERIFY(database.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    // Fails on purpose, for want of columns, to put a known text in lastError() that the failed
    // rename could overwrite.
    QVERIFY(!database.select(QStringLiteral("t"), {}).size());
    const QString errorBefore = database.lastError();

    StationTest::LogCapture log;
    // The target folder does not exist, so the file cannot be moved. The failure is told by the
    // return value and the log, while path, file and lastError() stay as they were.
    QVERIFY(!database.rename(path(QStringLiteral("missing/A_O.sqlite"))));
    QCOMPARE(database.databasePath(), oldPath);
    QVERIFY(QFileInfo::exists(oldPath));
    QCOMPARE(database.lastError(), errorBefore);
    QVERIFY(log.contains(QStringLiteral("[Database] Failed to rename database file:")));
}

// Two objects on one file must not share a connection, or closing one would cut off the other. The
// name is copied out because it is needed after both objects are gone.
void TestDatabase::connectionsAreOwnedPerObject()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    QString firstName;
    {
        Database first(file);
        Database second(file);
        firstName = first.connectionName();
        QVERIFY(firstName != second.connectionName());
        QCOMPARE(firstName.size(), 32);
        // The connection is registered with Qt from construction on, before open();
        // checkConnection() therefore succeeds while isOpen() is still false.
        QVERIFY(QSqlDatabase::contains(firstName));
        QVERIFY(first.checkConnection());
        QVERIFY(!first.isOpen());
        QVERIFY(first.open(true, Database::OpenOrCreate));
    }
    // The destructor has to unregister the connection even though it was left open; otherwise
    // names would pile up in Qt's global list.
    QVERIFY(!QSqlDatabase::contains(firstName));
}

// The guiless main creates a QCoreApplication, which gives the event loop that deferred closing
// needs, without a display. The moc file is included below because a Q_OBJECT class defined in a
// .cpp needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
