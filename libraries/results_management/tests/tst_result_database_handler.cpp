/*
 * Tests the results database handler and its private counterpart on real SQLite files in a
 * temporary folder that is new for each test. A test first writes a file through the library's
 * schema or through plain SQL on a separate connection, then reads it back through a handler, a
 * raw query or python3. Handlers keep their connection open for a while after a read, so a test
 * that changes the file in between closes the handler synchronously first. The read tests look at
 * the result together with the error flag, because an empty result stands both for "nothing
 * stored" and for "could not read".
 */
#include <results_management/result_database_handler.h>
#include "result_database_handler_private.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace RDD = ResultsDatabaseDefinition;
using ResultsDatabaseStatus::ActionStatus;
using ResultsDatabaseStatus::SequenceStatus;
using ResultsDatabaseStatus::StepStatus;

namespace {

// An absolute path, so PATH plays no part; initTestCase checks that it can be run. Reading a file
// back with another SQLite client keeps the schema checks independent of the Qt driver and of the
// handler under test.
const QString python = QStringLiteral("/usr/bin/python3");

// Runs a python3 script with its arguments and gives what it printed.
QString runPython(const QString &script, const QStringList &arguments)
{
    QProcess process;
    // With -c, Python puts "-c" itself in sys.argv[0], so the first entry of arguments is
    // sys.argv[1] in the script.
    process.start(python, QStringList{QStringLiteral("-c"), script} + arguments);
    // Covers an interpreter that does not start, one still running after 20 seconds and a script
    // that ends with an error. QVERIFY cannot be used in a function that returns a value, so the
    // failure travels as text and shows up in the caller's comparison.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(process.readAllStandardError());
    // Trimming drops the newline after the last print, so splitting the text on newlines gives one
    // entry per printed line and no empty one at the end.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Runs statements on a file through a connection of the test's own.
void execOnFile(const QString &path, const QStringList &statements)
{
    // One fixed name is enough because the connection is unregistered before the function returns;
    // two calls must not overlap.
    const QString name = QStringLiteral("test-fixture");
    {
        // The inner block destroys the query and the database object before removeDatabase runs.
        // Qt warns that the connection is still in use if either is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A failing QVERIFY here marks the test as failed but returns from this helper alone; the
        // calling test carries on with its next line.
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Statements run in list order, each committed on its own. Foreign keys are not switched
        // on here and SQLite normally leaves them off, so a fixture may store actions whose steps
        // do not exist, as lastExecutedActions does.
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement + QStringLiteral(": ") + query.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A results file made by the schema of the library, empty but for its "sequence" row.
void createRun(const QString &path)
{
    // CreateNew refuses a path that already exists, so a test can call this once per file name.
    ResultDatabaseHandlerPrivate handler(path, Database::CreateNew, nullptr);
    QVERIFY2(handler.initDatabase(), qPrintable(handler.lastError().text()));
    // Closes at once instead of after the close delay, so the caller can open the file with other
    // connections straight away.
    handler.closeDatabaseSync();
}

// Gives the names of the columns present in a row. QMap iterates by ascending key, so the names
// come in the order of the enum's values, whatever order the columns were asked for; the expected
// lists in the tests follow that order.
template<typename Column>
QStringList keysOf(const QMap<Column, QVariant> &row)
{
    QStringList keys;
    const QMetaEnum names = QMetaEnum::fromType<Column>();
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        keys << QString::fromLatin1(names.valueToKey(int(it.key())));
    return keys;
}

// "table:column,column,…" with the catalogue's names, in the order of the scope's Column enum.
template<typename Column>
QString tableLine(const QString &table, QString (*columnName)(Column))
{
    // Column is deduced from the columnName function that is passed in. The loop goes through the
    // enum's keys by index and takes the value of each, so the values need not start at zero or be
    // contiguous.
    const QMetaEnum columns = QMetaEnum::fromType<Column>();
    QStringList names;
    for (int i = 0; i < columns.keyCount(); ++i)
        names << columnName(Column(columns.value(i)));
    return table + QLatin1Char(':') + names.join(QLatin1Char(','));
}


// The report's event query as the results library runs it: its resource, simplified.
QString eventStatement()
{
    // The resource is compiled into the results library, so the tests run the very statement that
    // the library ships.
    QFile resource(QStringLiteral(":/libresultsmanagementdb/queries/data/join_events_data.sql"));
    // simplified() turns line breaks into single spaces, so an SQL comment starting with two
    // dashes would swallow the rest of the statement. If the resource cannot be opened the result
    // is an empty string, which callers check before running it.
    return resource.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(resource.readAll()).simplified()
                                                                : QString();
}

} // namespace

// QtTest runs the private slots in the order of declaration: initTestCase once, then init and
// cleanup around each test, and around each data row of a test with a _data slot. Tests therefore
// share no files and can reuse names such as run.sqlite; what they do share is the time zone set
// at the start.
class TestResultDatabaseHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The schema.
    void newRunHoldsTheTenTablesAndPassesQuickCheck();
    void catalogueNamesTheSchemaColumns();
    void schemaChecksRefuseWhatNoRunHolds_data();
    void schemaChecksRefuseWhatNoRunHolds();
    void newRunRefusesAnExistingFile();
    void statementsAfterTheSchemaRunWithoutForeignKeys();
    void eventQueryListsExecutedActionsInLocalTime();
    void eventQueryKeepsTheRecordingOrderWithinASecond();

    // Opening and closing.
    void validateDatabaseChecksAndClosesAtOnce();
    void validateDatabaseRefusesAJunkFile();
    void readsShareOneConnectionForTheCloseDelay();
    void destructionClosesAndUnregistersTheConnection();

    // Reads.
    void sequenceStatusReads();
    void stepAndActionStatusReads();
    void stepExecutionReads();
    void stepsAndActionsReads();
    void pluginsUnitsAndSequenceData();
    void eventReads();
    void executedActionsJoinStepActionsWithActions();
    void lastExecutedActions();
    void readsReportAFileThatCannotOpen();
    void readsReportAMissingTable();
    void typedRowsTravelInVariants();
    void updateStepChangesOneStep();

private:
    // Builds a path inside the current test's folder without creating anything there, so it also
    // serves for files that are meant to be missing.
    QString path(const QString &name) const { return m_folder->filePath(name); }
    //! A run with steps S1 (sequential) and S2, actions A1, A2 (S1) and B1 (S2) and a plug-in P1.
    QString createRecordedRun();

    // Owns the folder of the running test; resetting it deletes the folder with all the files in
    // it.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestResultDatabaseHandler::initTestCase()
{
    // A failure in initTestCase makes QtTest skip all the tests, so a missing interpreter is
    // reported once and not as a series of odd comparisons.
    QVERIFY2(QFileInfo(python).isExecutable(), "python3 is needed to read results files back");
    // A zone away from UTC shows the event query's conversion to local time.
    qputenv("TZ", "Asia/Kolkata");
    // Makes the C library read TZ again, since SQLite's local time conversion goes through it. The
    // zone has a fixed offset of 5:30 without daylight saving, so the expected times do not depend
    // on the date.
    tzset();
}

void TestResultDatabaseHandler::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestResultDatabaseHandler::cleanup()
{
    // Runs after a failed test too, so its files do not stay behind. Handlers local to the test
    // are already destroyed by then.
    m_folder.reset();
}

// The rows are chosen to tell cases apart. Event 2 has an earlier time than event 1, so recording
// order and time order differ. B1 has an event although its action is still PENDING. The COMMENT
// entry exists with a NULL value, which is not the same as a missing entry. Many tests rely on
// these exact values and row counts.
QString TestResultDatabaseHandler::createRecordedRun()
{
    const QString file = path(QStringLiteral("A1234_SEQ7_3_frontdoor_P.sqlite"));
    createRun(file);
    // Rows that others refer to come first: plug-ins, then steps, then actions. The step_exec
    // insert gives no execution order, so SQLite numbers the two rows 1 and 2, and steps_actions
    // and events use those numbers: 1 stands for the run of S1, 2 for the run of S2.
    execOnFile(file,
               {QStringLiteral("INSERT INTO plugins (plugin_id, name) VALUES ('P1', 'Tightening')"),
                QStringLiteral("INSERT INTO steps (step_id, plugin_id, name, info, execution_mode, tools) VALUES "
                               "('S1', 'P1', 'First', 'i1', 'SEQUENTIAL', '{}'), "
                               "('S2', 'P1', 'Second', 'i2', 'NON_SEQUENTIAL', '{}')"),
                QStringLiteral("INSERT INTO actions (action_id, name, json_data, step_id) VALUES "
                               "('A1', 'Screw 1', '{\"id\":\"A1\"}', 'S1'), ('A2', 'Screw 2', '{}', 'S1'), "
                               "('B1', 'Check', NULL, 'S2')"),
                QStringLiteral("INSERT INTO units (type, value) VALUES ('torque', 'N.m'), ('angle', 'deg')"),
                QStringLiteral("INSERT INTO step_exec (step_id, status, next_step_exec_order) VALUES "
                               "('S1', 'OK', 2), ('S2', 'IN_PROGRESS', NULL)"),
                QStringLiteral("INSERT INTO steps_actions (step_exec_order, action_id, exec_order, status, "
                               "retriesLeft, abstract) VALUES (1, 'A1', 1, 'DONE', 0, 'a1'), "
                               "(1, 'A2', 2, 'FAILED', 0, ''), (2, 'B1', 0, 'PENDING', 2, NULL)"),
                QStringLiteral("INSERT INTO events (id, step_exec_order, action_id, datetime, status, screw_in_place, "
                               "user_id, kestrin_name, json_data) VALUES "
                               "(1, 1, 'A1', '2026-03-01 10:00:05', 'OK', 1, 'op', 'ST1', '{\"t\":1}'), "
                               "(2, 1, 'A2', '2026-03-01 10:00:01', 'NOK', 0, 'op', 'ST1', '{\"t\":2}'), "
                               "(3, 2, 'B1', '2026-03-01 10:01:00', 'NOK', 0, 'op', 'ST1', NULL)"),
                QStringLiteral("INSERT INTO sequence_data (name, value, visible) VALUES "
                               "('sequence_json', '[{\"id\":\"S1\"}]', 0), ('JOB_ID', '42', 1), "
                               "('COMMENT', NULL, 1)"),
                QStringLiteral("UPDATE sequence SET status = 'IN_PROGRESS'")});
    // Both the creating handler and the fixture connection are closed here, so the test starts
    // with a file nobody holds open.
    return file;
}

void TestResultDatabaseHandler::newRunHoldsTheTenTablesAndPassesQuickCheck()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    createRun(file);

    // Prints three lines: the result of quick_check, the sorted table names and the sequence rows.
    // The LIKE filter leaves out SQLite's internal tables, such as the one it keeps for
    // AUTOINCREMENT.
    const QString script = QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "print(c.execute('PRAGMA quick_check;').fetchone()[0])\n"
        "print(','.join(r[0] for r in c.execute(\"SELECT name FROM sqlite_master WHERE type='table' "
        "AND name NOT LIKE 'sqlite_%' ORDER BY name\")))\n"
        "print(c.execute('SELECT id, status FROM sequence').fetchall())\n");
    const QStringList lines = runPython(script, {file}).split(QLatin1Char('\n'));
    // Checked before the at() calls below, which need three entries.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("ok"));
    QCOMPARE(lines.at(1), QStringLiteral("actions,comments,events,plugins,sequence,sequence_data,step_exec,steps,"
                                         "steps_actions,units"));
    QCOMPARE(lines.at(2), QStringLiteral("[(1, 'TODO')]"));
}

void TestResultDatabaseHandler::catalogueNamesTheSchemaColumns()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    createRun(file);

    const QString script = QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "for t in sys.argv[2:]:\n"
        "    print(t + ':' + ','.join(r[1] for r in c.execute('PRAGMA table_info(\"%s\")' % t)))\n");

    const QStringList expected{
        tableLine(RDD::Comments::tableName, RDD::Comments::columnName),
        tableLine(RDD::Event::tableName, RDD::Event::columnName),
        tableLine(RDD::StepActions::tableName, RDD::StepActions::columnName),
        tableLine(RDD::SequenceData::tableName, RDD::SequenceData::columnName),
        tableLine(RDD::Unit::tableName, RDD::Unit::columnName),
        tableLine(RDD::StepExec::tableName, RDD::StepExec::columnName),
        tableLine(RDD::Step::tableName, RDD::Step::columnName),
        tableLine(RDD::Plugin::tableName, RDD::Plugin::columnName),
        tableLine(RDD::Sequence::tableName, RDD::Sequence::columnName)};
    // The table names are taken from the expected lines, so Python prints its lines in the same
    // order and the two texts can be compared as a whole. A difference then shows the table and
    // column concerned.
    QStringList tables;
    for (const QString &line : expected)
        tables << line.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(runPython(script, QStringList{file} + tables), expected.join(QLatin1Char('\n')));

    // The actions table stores its step before its definition; the catalogue numbers them the other way.
    QCOMPARE(runPython(script, {file, RDD::Action::tableName}), QStringLiteral("actions:action_id,name,json_data,step_id"));
}

// Each row is a statement that a new run must refuse. Apart from the value or the omission it is
// named after, it is meant to be well formed, since a misspelt column would also make exec fail,
// but with another error text.
void TestResultDatabaseHandler::schemaChecksRefuseWhatNoRunHolds_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("second sequence row") << QStringLiteral("INSERT INTO sequence (id, status) VALUES (2, 'TODO')");
    QTest::newRow("undefined run status") << QStringLiteral("UPDATE sequence SET status = 'UNDEFINED'");
    QTest::newRow("undefined step status") << QStringLiteral("INSERT INTO step_exec (step_id, status) VALUES ('S', 'UNDEFINED')");
    QTest::newRow("undefined action status")
        << QStringLiteral("INSERT INTO steps_actions (step_exec_order, action_id, exec_order, status) VALUES (1, 'A', 1, 'UNDEFINED')");
    QTest::newRow("undefined event status")
        << QStringLiteral("INSERT INTO events (step_exec_order, action_id, status, screw_in_place, user_id, kestrin_name) "
                          "VALUES ('1', 'A', 'UNDEFINED', 0, 'u', 'k')");
    QTest::newRow("unknown execution mode")
        << QStringLiteral("INSERT INTO steps (step_id, plugin_id, name, info, execution_mode) VALUES ('S', 'P', 'n', 'i', 'ANY')");
    // user_id is left out altogether, so this row covers a missing value where the rows above
    // cover wrong ones.
    QTest::newRow("event without user")
        << QStringLiteral("INSERT INTO events (step_exec_order, action_id, status, screw_in_place, kestrin_name) "
                          "VALUES ('1', 'A', 'OK', 0, 'k')");
}

void TestResultDatabaseHandler::schemaChecksRefuseWhatNoRunHolds()
{
    // The test runs once for each row of the _data slot, with init and cleanup in between, so
    // createRun finds no earlier run.sqlite.
    QFETCH(QString, statement);
    const QString file = path(QStringLiteral("run.sqlite"));
    createRun(file);

    Database database(file);
    QVERIFY(database.open(false, Database::OpenExisting));
    QVERIFY(!database.exec(statement, {}, true));
    // SQLite puts these words in its messages for the various kinds of constraint, so one check
    // serves all rows, while an error such as an unknown table would not match.
    QVERIFY(database.lastError().contains(QStringLiteral("constraint failed")));
}

void TestResultDatabaseHandler::newRunRefusesAnExistingFile()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    createRun(file);

    // The first handler has closed the file by now, so the refusal comes from the file's existence
    // and not from a lock.
    ResultDatabaseHandlerPrivate again(file, Database::CreateNew, nullptr);
    QVERIFY(!again.initDatabase());
    // Compares the beginning of the message; the rest after the colon is left open.
    QVERIFY(again.lastError().text().startsWith(QStringLiteral("Cannot create database: file already exists:")));
}

void TestResultDatabaseHandler::statementsAfterTheSchemaRunWithoutForeignKeys()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    // Does not use createRun, because that closes the connection, and this test depends on the one
    // that built the schema still being open.
    ResultDatabaseHandlerPrivate handler(file, Database::CreateNew, nullptr);
    QVERIFY(handler.initDatabase());
    // Within the close delay the schema's connection is reused, foreign keys still off:
    // an action whose step is not stored yet is accepted.
    QVERIFY(handler.database()->isClosePending());
    // Goes through the connection that created the schema. Step S is not stored anywhere in this
    // file, so with foreign keys on this insert would fail.
    QVERIFY(handler.insertRows(RDD::Action::tableName, {{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("S")}},
                               {RDD::Action::actionId, RDD::Action::name, RDD::Action::stepId}));
    // Closing now instead of waiting for the delay forces the next insert to open a new
    // connection.
    handler.closeDatabaseSync();

    // A fresh connection enforces them.
    QVERIFY(!handler.insertRows(RDD::Action::tableName,
                                {{QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("S")}},
                                {RDD::Action::actionId, RDD::Action::name, RDD::Action::stepId}));
    // The second action has the new id B, so the refusal cannot come from a duplicate of A; the
    // missing step S is the sole difference from a valid row.
    QVERIFY(handler.lastError().text().contains(QStringLiteral("FOREIGN KEY constraint failed")));
}

// Follows three actions through the query. A1 is DONE with an event and is listed with its time.
// A2 is FAILED, loses its event below and is still listed, with an empty time. B1 has an event but
// is PENDING, so it is left out.
void TestResultDatabaseHandler::eventQueryListsExecutedActionsInLocalTime()
{
    const QString file = createRecordedRun();
    // B1 has an event but is still planned: it stays out. A2 ends without an event.
    execOnFile(file, {QStringLiteral("DELETE FROM events WHERE id = 2")});

    const QString statement = eventStatement();
    QVERIFY(!statement.isEmpty());

    const QString name = QStringLiteral("event-query");
    {
        // The statement runs on a plain Qt connection, without the handler, so the outcome depends
        // on the SQL and the file alone. The block again ends the query's life before the
        // connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        // The record describes the result's columns as soon as the query has run, before next() is
        // called. Names and order are both compared, so renaming or moving a column in the SQL
        // means updating this list.
        const QSqlRecord record = query.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        const QStringList expected{
            "step_name",       "action_type",      "step_info",       "step_id",      "step_execution_mode",
            "tools",           "plugin_id",        "plugin_name",     "plugin_description", "step_exec_order",
            "next_step_exec_order", "step_status", "step_comment",    "action_name",  "action_id",
            "action_json_data", "action_exec_order", "action_status", "datetime",     "status",
            "screw_in_place",  "user_id",          "kestrin_name",    "event_json_data", "event_binary_data",
            "event_comment"};
        QCOMPARE(columns, expected);

        // Each entry is action, time and plug-in name joined by bars. A2 has no event, hence the
        // empty middle part, and comes first. For A1, 10:00:05 plus 5:30 gives 15:30:05.
        QStringList rows;
        while (query.next()) {
            rows << query.value(QStringLiteral("action_id")).toString() + QLatin1Char('|')
                    + query.value(QStringLiteral("datetime")).toString() + QLatin1Char('|')
                    + query.value(QStringLiteral("plugin_name")).toString();
        }
        // Stored in UTC, shown in local time (UTC+5:30 here).
        QCOMPARE(rows, (QStringList{QStringLiteral("A2||Tightening"), QStringLiteral("A1|2026-03-01 15:30:05|Tightening")}));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestResultDatabaseHandler::eventQueryKeepsTheRecordingOrderWithinASecond()
{
    // A NOK, its retry and the next screw, recorded within one second: the
    // times alone do not tell them apart, and the screw tightened first has
    // the action id that sorts last.
    const QString file = createRecordedRun();
    // The event ids 1 to 3 give the recording order, and the number in json_data repeats it so
    // that the result can be read off. Two events belong to the same planned action A2, which must
    // therefore yield two rows.
    execOnFile(file, {QStringLiteral("DELETE FROM events"),
                      QStringLiteral("INSERT INTO events (id, step_exec_order, action_id, datetime, status, "
                                     "screw_in_place, user_id, kestrin_name, json_data) VALUES "
                                     "(1, 1, 'A2', '2026-03-01 10:00:05', 'NOK', 0, 'op', 'ST1', '{\"t\":1}'), "
                                     "(2, 1, 'A2', '2026-03-01 10:00:05', 'OK', 1, 'op', 'ST1', '{\"t\":2}'), "
                                     "(3, 1, 'A1', '2026-03-01 10:00:05', 'OK', 1, 'op', 'ST1', '{\"t\":3}')")});

    const QString statement = eventStatement();
    QVERIFY(!statement.isEmpty());
    const QString name = QStringLiteral("event-order");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        // Expected is 1, 2, 3. Sorting equal times by action id would put A1's event, number 3,
        // first.
        QStringList rows;
        while (query.next())
            rows << query.value(QStringLiteral("event_json_data")).toString();
        QCOMPARE(rows, (QStringList{QStringLiteral("{\"t\":1}"), QStringLiteral("{\"t\":2}"), QStringLiteral("{\"t\":3}")}));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestResultDatabaseHandler::validateDatabaseChecksAndClosesAtOnce()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    QVERIFY(handler.validateDatabase());
    QVERIFY(handler.lastError().isEmpty());
    // Unlike a read, validation leaves no connection waiting for the close delay: it is already
    // closed and no close is pending.
    QVERIFY(!handler.database()->isOpen());
    QVERIFY(!handler.database()->isClosePending());
    QCOMPARE(handler.databasePath(), file);
}

void TestResultDatabaseHandler::validateDatabaseRefusesAJunkFile()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    {
        // The block ends the QFile's life, which flushes and closes it, so the handler sees all
        // 512 bytes.
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // A run of equal bytes does not start with the header of an SQLite file. SQLite reads the
        // header on first use and not on opening, so it takes a check of the content to notice it.
        junk.write(QByteArray(512, '\x5a'));
    }
    // Declared before the handlers, so it is destroyed after them and is still there while they
    // close.
    StationTest::LogCapture log;
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    QVERIFY(!handler.validateDatabase());
    QVERIFY(handler.lastError().text().startsWith(QStringLiteral("Cannot open database: integrity check")));
    QVERIFY(!handler.database()->isOpen());

    // A missing file is reported with a different text from a damaged one. The whole message is
    // compared, as it consists of fixed words and the path.
    ResultDatabaseHandler missing(path(QStringLiteral("missing.sqlite")), Database::OpenExisting);
    QVERIFY(!missing.validateDatabase());
    QCOMPARE(missing.lastError().text(),
             QStringLiteral("Cannot open database: file does not exist: ") + path(QStringLiteral("missing.sqlite")));
}

void TestResultDatabaseHandler::readsShareOneConnectionForTheCloseDelay()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    // Starts as true, so the check below shows that a successful read clears the flag and does not
    // merely leave it alone. The other tests set it to the opposite of the expected value in the
    // same way.
    bool error = true;
    QCOMPARE(handler.getUnits(&error).size(), 2);
    QVERIFY(!error);
    // The read has finished but its connection is still open with a close pending; the next read
    // falls within that delay.
    QVERIFY(handler.database()->isClosePending());
    QCOMPARE(handler.getPlugins(&error).size(), 1);
    // Shortens the delay to 50 ms before asking for another close, so the test need not sit out
    // the usual one. The QTRY macro keeps processing events while it polls, which a delayed close
    // needs.
    handler.database()->setIdleCloseDelay(50);
    handler.database()->closeDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(!handler.database()->isOpen(), StationTest::c_eventuallyMs);
}

void TestResultDatabaseHandler::destructionClosesAndUnregistersTheConnection()
{
    const QString file = createRecordedRun();
    auto handler = std::make_unique<ResultDatabaseHandler>(file, Database::OpenExisting);
    QCOMPARE(handler->getUnits().size(), 2);
    // Taken before the handler is destroyed, since there is nothing left to ask afterwards.
    const QString connection = handler->database()->connectionName();
    QVERIFY(QSqlDatabase::contains(connection));
    // Destroys the handler soon after a read, without an explicit close, so destruction has to
    // deal with an open connection. The check that follows polls, which leaves room for a removal
    // that is not finished when reset() returns.
    handler.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!QSqlDatabase::contains(connection), StationTest::c_eventuallyMs);
}

void TestResultDatabaseHandler::sequenceStatusReads()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    bool error = true;
    QCOMPARE(int(handler.getSequenceStatus(&error)), int(SequenceStatus::InProgress));
    QVERIFY(!error);
    QCOMPARE(handler.getSequenceStatusText(), QStringLiteral("IN_PROGRESS"));
    // The file is about to be changed through another connection. Closing first means that the
    // next read opens the file again.
    handler.closeDatabaseSync();

    execOnFile(file, {QStringLiteral("UPDATE sequence SET status = 'DONE'")});
    QCOMPARE(int(handler.getSequenceStatus()), int(SequenceStatus::Done));
    QCOMPARE(handler.getSequenceStatusText(), QStringLiteral("DONE"));
    handler.closeDatabaseSync();

    // Without a sequence row the status is Undefined, yet the flag stays false: a missing row is
    // an answer, not a failure.
    execOnFile(file, {QStringLiteral("DELETE FROM sequence")});
    error = true;
    QCOMPARE(int(handler.getSequenceStatus(&error)), int(SequenceStatus::Undefined));
    QVERIFY(!error);
    error = true;
    // "Undefined" is a fallback and not a stored text; the schema refuses UNDEFINED as a run
    // status.
    QCOMPARE(handler.getSequenceStatusText(&error), QStringLiteral("Undefined"));
    QVERIFY(!error);
}

void TestResultDatabaseHandler::stepAndActionStatusReads()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    bool error = true;
    // The number is the execution order from step_exec, not a step id: 1 is the run of S1, 2 that
    // of S2, and 9 has no row, which gives Undefined without an error.
    QCOMPARE(int(handler.getStepStatus(1, &error)), int(StepStatus::Ok));
    QVERIFY(!error);
    QCOMPARE(int(handler.getStepStatus(2)), int(StepStatus::InProgress));
    error = true;
    QCOMPARE(int(handler.getStepStatus(9, &error)), int(StepStatus::Undefined));
    QVERIFY(!error);

    // Action id and execution order must both match. A2 was planned in execution 1, so asking for
    // it in execution 2 finds nothing and gives Undefined.
    QCOMPARE(int(handler.getActionStatus(QStringLiteral("A2"), 1)), int(ActionStatus::Failed));
    QCOMPARE(int(handler.getActionStatus(QStringLiteral("A2"), 2)), int(ActionStatus::Undefined));
    QCOMPARE(int(handler.getActionStatus(QStringLiteral("B1"), 2)), int(ActionStatus::Pending));
}

void TestResultDatabaseHandler::stepExecutionReads()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    using C = RDD::StepExec::Column;

    // Without a column list a row holds all five columns, including those whose value is NULL.
    const RDD::StepExec::Rows executions = handler.getStepExecs();
    QCOMPARE(executions.size(), 2);
    QCOMPARE(keysOf(executions.at(0)), (QStringList{"StepExecOrder", "StepId", "Status", "Comment", "NextStepExecOrder"}));
    QCOMPARE(executions.at(0).value(C::NextStepExecOrder).toString(), QStringLiteral("2"));
    // A NULL comes back as an empty text.
    QCOMPARE(executions.at(1).value(C::NextStepExecOrder), QVariant(QStringLiteral("")));

    // S2 is the one execution with status IN_PROGRESS. Once the update below sets all rows to OK,
    // the same call gives an empty row and no error.
    const RDD::StepExec::Row inProgress = handler.getLastStepExecInProgress();
    QCOMPARE(inProgress.value(C::StepId).toString(), QStringLiteral("S2"));
    QCOMPARE(inProgress.size(), 5);
    handler.closeDatabaseSync();

    execOnFile(file, {QStringLiteral("UPDATE step_exec SET status = 'OK'")});
    bool error = true;
    QVERIFY(handler.getLastStepExecInProgress(&error).isEmpty());
    QVERIFY(!error);

    // The list read returns just the requested column and adds no key of its own, unlike the
    // single-row reads such as getStep.
    const RDD::StepExec::Rows orders = handler.getStepExecs({C::StepId});
    QCOMPARE(keysOf(orders.at(1)), QStringList{"StepId"});
}

void TestResultDatabaseHandler::stepsAndActionsReads()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);

    const RDD::Step::Rows steps = handler.getStepIds();
    QCOMPARE(steps.size(), 2);
    QCOMPARE(keysOf(steps.at(0)), QStringList{"StepId"});

    // The column used for the lookup is added to the requested ones, so the row has StepId
    // although ExecutionMode alone was asked for.
    const RDD::Step::Row second = handler.getStep(QStringLiteral("S2"), {RDD::Step::Column::ExecutionMode});
    QCOMPARE(keysOf(second), (QStringList{"StepId", "ExecutionMode"}));
    QCOMPARE(second.value(RDD::Step::Column::ExecutionMode).toString(), QStringLiteral("NON_SEQUENTIAL"));
    QVERIFY(handler.getStep(QStringLiteral("S9")).isEmpty());

    const RDD::Action::Rows actions = handler.getActions();
    QCOMPARE(actions.size(), 3);
    // Enum order again: JsonData comes last here, while the table stores json_data before step_id.
    QCOMPARE(keysOf(actions.at(0)), (QStringList{"ActionId", "Name", "StepId", "JsonData"}));

    const RDD::StepActions::Row stepAction =
        handler.getStepAction(QStringLiteral("A2"), 1, {RDD::StepActions::Column::Status});
    // This lookup has two keys, execution order and action id, and both are added to the requested
    // Status.
    QCOMPARE(keysOf(stepAction), (QStringList{"StepExecOrder", "ActionId", "Status"}));
    QCOMPARE(stepAction.value(RDD::StepActions::Column::Status).toString(), QStringLiteral("FAILED"));
    QVERIFY(handler.getStepAction(QStringLiteral("A2"), 2).isEmpty());
    QCOMPARE(handler.getStepActions().size(), 3);
    QCOMPARE(handler.getStepActions().at(0).size(), 6);
}

void TestResultDatabaseHandler::pluginsUnitsAndSequenceData()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    bool error = true;

    const RDD::Plugin::Rows plugins = handler.getPlugins();
    QCOMPARE(keysOf(plugins.at(0)), (QStringList{"PluginId", "Name"}));
    QCOMPARE(handler.getPlugin(QStringLiteral("P1")).value(RDD::Plugin::Column::Name).toString(),
             QStringLiteral("Tightening"));
    // An unknown plug-in gives an empty row with the flag false; the flag was still true from its
    // declaration until this call.
    QVERIFY(handler.getPlugin(QStringLiteral("P9"), &error).isEmpty());
    QVERIFY(!error);

    QCOMPARE(handler.getUnit(QStringLiteral("angle")).value(RDD::Unit::Column::Value).toString(), QStringLiteral("deg"));
    error = true;
    QVERIFY(handler.getUnit(QStringLiteral("force"), &error).isEmpty());
    QVERIFY(!error);

    const RDD::SequenceData::Rows data = handler.getSequenceData();
    QCOMPARE(data.size(), 3);
    QCOMPARE(keysOf(data.at(0)), (QStringList{"Name", "Value", "Visible"}));
    const RDD::SequenceData::Row job = handler.getSequenceDataEntry(QStringLiteral("JOB_ID"), {RDD::SequenceData::Column::Value});
    QCOMPARE(keysOf(job), (QStringList{"Name", "Value"}));
    QCOMPARE(job.value(RDD::SequenceData::Column::Value).toString(), QStringLiteral("42"));
    // Comes from the sequence_data entry named sequence_json; deleting that entry further down
    // makes the same call return nothing, without an error.
    QCOMPARE(handler.getSequenceJson(), QByteArray("[{\"id\":\"S1\"}]"));

    // A second handler on the same file while the first one's connection may still be open; both
    // are closed before the file is changed below. The file exists, so OpenOrCreate opens it as it
    // is.
    ResultDatabaseHandlerPrivate reader(file, Database::OpenOrCreate, nullptr);
    QCOMPARE(reader.getSequenceDataValue(QStringLiteral("JOB_ID")), QVariant(QStringLiteral("42")));
    const QVariant comment = reader.getSequenceDataValue(QStringLiteral("COMMENT"));
    // A stored NULL comes back as a valid variant with empty text, while an entry that does not
    // exist gives an invalid variant. Callers can tell the two apart by isValid().
    QVERIFY(comment.isValid());
    QCOMPARE(comment.toString(), QString());
    error = true;
    QVERIFY(!reader.getSequenceDataValue(QStringLiteral("NONE"), &error).isValid());
    QVERIFY(!error);
    reader.closeDatabaseSync();
    handler.closeDatabaseSync();

    execOnFile(file, {QStringLiteral("DELETE FROM sequence_data WHERE name = 'sequence_json'")});
    error = true;
    QVERIFY(handler.getSequenceJson(&error).isEmpty());
    QVERIFY(!error);
}

void TestResultDatabaseHandler::eventReads()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    using C = RDD::Event::Column;

    const RDD::Event::Rows events = handler.getEvents();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0).size(), 11);
    // The second event is the one with id 2, although its time is four seconds before that of the
    // first: the rows come in recording order. The time is the stored text, without the conversion
    // to local time that the event query makes.
    QCOMPARE(events.at(1).value(C::Datetime).toString(), QStringLiteral("2026-03-01 10:00:01"));
    QCOMPARE(events.at(0).value(C::ScrewInPlace).toString(), QStringLiteral("1"));

    // Limits the events to execution 1, which leaves those of A1 and A2. The filter column
    // StepExecOrder is added to the row.
    const RDD::Event::Rows first = handler.getEvents(1, {C::ActionId});
    QCOMPARE(first.size(), 2);
    QCOMPARE(keysOf(first.at(0)), (QStringList{"StepExecOrder", "ActionId"}));
    QCOMPARE(first.at(1).value(C::ActionId).toString(), QStringLiteral("A2"));
    QVERIFY(handler.getEvents(7).isEmpty());
}

void TestResultDatabaseHandler::executedActionsJoinStepActionsWithActions()
{
    const QString file = createRecordedRun();
    // A planned action whose definition is gone is left out.
    execOnFile(file, {QStringLiteral("INSERT INTO steps_actions (step_exec_order, action_id, exec_order) VALUES (2, 'X9', 0)")});
    // Opened after the extra row is written. Four rows are now planned and three of them have a
    // definition, so three come back. B1 is among them although it is PENDING: this read, unlike
    // the event query, does not leave planned actions out.
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    using E = RDD::ExecutedAction::Column;

    const RDD::ExecutedAction::Rows executed = handler.getExecutedActions();
    QCOMPARE(executed.size(), 3);
    const RDD::ExecutedAction::Row first = executed.at(0);
    QCOMPARE(first.value(E::ActionId).toString(), QStringLiteral("A1"));
    QCOMPARE(first.value(E::ActionName).toString(), QStringLiteral("Screw 1"));
    QCOMPARE(first.value(E::ActionJsonData).toString(), QStringLiteral("{\"id\":\"A1\"}"));
    QCOMPARE(first.value(E::StepId).toString(), QStringLiteral("S1"));
    // Numbers are compared as text, like the other values that these reads return.
    QCOMPARE(first.value(E::StepExecOrder).toString(), QStringLiteral("1"));
    QCOMPARE(first.value(E::ActionExecOrder).toString(), QStringLiteral("1"));
    QCOMPARE(first.value(E::ActionStatus).toString(), QStringLiteral("DONE"));
    QCOMPARE(first.value(E::RetriesLeft).toString(), QStringLiteral("0"));
    QCOMPARE(first.value(E::Abstract).toString(), QStringLiteral("a1"));

    const RDD::ExecutedAction::Rows second = handler.getExecutedActions(2);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.at(0).value(E::RetriesLeft).toString(), QStringLiteral("2"));
    handler.closeDatabaseSync();

    // Foreign keys are switched off so that the actions can go while steps_actions still refers to
    // them. The join then finds no partner for any row, which is an empty result and not an error.
    execOnFile(file, {QStringLiteral("PRAGMA foreign_keys = OFF"), QStringLiteral("DELETE FROM actions")});
    bool error = true;
    QVERIFY(handler.getExecutedActions(&error).isEmpty());
    QVERIFY(!error);
}

void TestResultDatabaseHandler::lastExecutedActions()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    createRun(file);
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    bool error = true;
    // A run that has not started has no step executions: nothing is listed and no error is
    // reported.
    QVERIFY(handler.getLastExecutedActions(&error).isEmpty());
    QVERIFY(!error);
    handler.closeDatabaseSync();

    // The last execution, 3, holds C at position 1 and A at position 2, so the expected result is
    // C, A. A belongs to step S1 by definition and also appears in execution 1, which shows that
    // the choice goes by execution order and not by the action's own step.
    execOnFile(file, {QStringLiteral("INSERT INTO actions (action_id, name, step_id) VALUES ('A', 'a', 'S1'), ('B', 'b', 'S2'), ('C', 'c', 'S3')"),
                      QStringLiteral("INSERT INTO step_exec (step_id) VALUES ('S1'), ('S2'), ('S3')"),
                      QStringLiteral("INSERT INTO steps_actions (step_exec_order, action_id, exec_order) VALUES "
                                     "(1, 'A', 1), (2, 'B', 1), (3, 'C', 1), (3, 'A', 2)")});
    QStringList ids;
    for (const RDD::ExecutedAction::Row &row : handler.getLastExecutedActions())
        ids << row.value(RDD::ExecutedAction::Column::ActionId).toString();
    QCOMPARE(ids, (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
}

void TestResultDatabaseHandler::readsReportAFileThatCannotOpen()
{
    StationTest::LogCapture log;
    // A read never creates the file it cannot find.
    const QString missing = path(QStringLiteral("missing/run.sqlite"));
    ResultDatabaseHandler absent(missing, Database::OpenExisting);
    // Starts as false here, so the read itself has to raise it; the flag is put back before each
    // of the reads below for the same reason.
    bool error = false;
    QVERIFY(absent.getStepExecs({}, &error).isEmpty());
    QVERIFY(error);
    QCOMPARE(absent.lastError().text(), QStringLiteral("Cannot open database: file does not exist: ") + missing);

    // A directory in place of the file: SQLite itself refuses it.
    const QString unreadable = path(QStringLiteral("run.sqlite"));
    // The path now exists, so the check for a missing file passes and the failure comes from
    // SQLite's own attempt to open it, with a different message.
    QVERIFY(QDir().mkpath(unreadable));
    ResultDatabaseHandler handler(unreadable, Database::OpenExisting);
    error = false;
    QVERIFY(handler.getStepExecs({}, &error).isEmpty());
    QVERIFY(error);
    QVERIFY(handler.lastError().text().startsWith(QStringLiteral("Cannot open or create database: SQLite error: ")));
    error = false;
    // The value is the same as for a file without a sequence row, as in sequenceStatusReads; the
    // flag is what separates the two cases.
    QCOMPARE(handler.getSequenceStatusText(&error), QStringLiteral("Undefined"));
    QVERIFY(error);
    error = false;
    QCOMPARE(int(handler.getSequenceStatus(&error)), int(SequenceStatus::Undefined));
    QVERIFY(error);
    error = false;
    QVERIFY(handler.getSequenceJson(&error).isEmpty());
    QVERIFY(error);
    error = false;
    QVERIFY(handler.getExecutedActions(&error).isEmpty());
    QVERIFY(error);
}

void TestResultDatabaseHandler::readsReportAMissingTable()
{
    const QString file = path(QStringLiteral("run.sqlite"));
    // A valid SQLite file that has no table of a run: opening it works, and the error comes from
    // the query.
    execOnFile(file, {QStringLiteral("CREATE TABLE other (a INTEGER)")});
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    bool error = false;
    QVERIFY(handler.getUnits(&error).isEmpty());
    QVERIFY(error);
    QVERIFY(handler.lastError().text().contains(QStringLiteral("no such table")));

    // The next successful operation clears the last error.
    handler.closeDatabaseSync();
    // The new table has no rows, so the result is empty as before, but now without an error. The
    // flag still holds true from the failed read, so the checks below show that both it and
    // lastError are cleared.
    execOnFile(file, {QStringLiteral("CREATE TABLE units (type VARCHAR, value VARCHAR)")});
    QVERIFY(handler.getUnits(&error).isEmpty());
    QVERIFY(!error);
    QVERIFY(handler.lastError().isEmpty());
}

void TestResultDatabaseHandler::typedRowsTravelInVariants()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandler handler(file, Database::OpenExisting);
    // The rows must be usable by code that receives a plain QVariant: convertible to a
    // QVariantList and iterable through QSequentialIterable without knowing the row type.
    const QVariant rows = QVariant::fromValue(handler.getExecutedActions());
    QVERIFY(rows.canConvert<QVariantList>());
    QCOMPARE(rows.value<QSequentialIterable>().size(), 3);
    QVERIFY(QVariant::fromValue(handler.lastError()).canConvert<DatabaseError>());
}

void TestResultDatabaseHandler::updateStepChangesOneStep()
{
    const QString file = createRecordedRun();
    ResultDatabaseHandlerPrivate handler(file, Database::OpenExisting, nullptr);
    // Changes are passed as column name and new value. S1 is read afterwards to show that the
    // update is limited to the given step id.
    QVERIFY(handler.updateStep(QStringLiteral("S2"), {{RDD::Step::info, QStringLiteral("new info")}}));
    QCOMPARE(handler.getStep(QStringLiteral("S2")).value(RDD::Step::Column::Info).toString(), QStringLiteral("new info"));
    QCOMPARE(handler.getStep(QStringLiteral("S1")).value(RDD::Step::Column::Info).toString(), QStringLiteral("i1"));
    handler.closeDatabaseSync();
}

// Provides a main() with a QCoreApplication, which Qt needs to load the SQL driver plug-in and
// process events, and no display. The moc include after it is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestResultDatabaseHandler)
#include "tst_result_database_handler.moc"
