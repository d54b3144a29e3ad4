/*
 * Checks that a run database written through ResultDatabaseHandler holds the rows, statuses and
 * references its commands should leave. A test gets a fresh temporary directory, path and handler
 * from init(), in most cases records a run with startRun(), sends commands to m_handler and then
 * reads the file back through a separate SqliteProbe, so the checks see the file rather than the
 * handler's own state. The helpers at the top build the sequence JSON that Initialize takes.
 * Commands that come close together share one open connection, and settle() waits until that burst
 * is over; tests call it before they change the schema from outside or need the connection to be
 * renewed. cleanup() then takes handler, connection and directory down in that order.
 */
#include <results_management/result_database_handler.h>
#include "sqlite_probe.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

//! Four bytes that are no SQLite database, standing for a file already there.
bool writeWorkFile(const QString &path)
{
    // The local QFile closes on return, which flushes the bytes, so a handler that looks at the
    // path afterwards finds the full four.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("left") == 4;
}

// Builds one action of a step. Compact JSON of a QJsonObject lists its keys in sorted order,
// whatever the order of insertion, and the tests that compare json_data as text count on that.
QJsonObject action(const QString &id, const QJsonObject &extra = {})
{
    // The extra keys go in first, so an id or label among them is overwritten by the two inserts
    // below. For example, id P with retries 2 gives id "P", label "label P" and retries 2.
    QJsonObject object = extra;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("label"), QString(QStringLiteral("label ") + id));
    return object;
}

// Builds one step with the plugin id that startRun() records. A null sequenceType leaves the key
// out altogether, and such a step is recorded as SEQUENTIAL.
QJsonObject step(const QString &id, const QJsonArray &actions, const QString &sequenceType = QString())
{
    QJsonObject object { { QStringLiteral("id"), id },
        { QStringLiteral("type"), QStringLiteral("{plugin-tightening}") },
        { QStringLiteral("label"), QString(QStringLiteral("Step ") + id) },
        { QStringLiteral("info"), QString(QStringLiteral("info of ") + id) }, { QStringLiteral("actions"), actions } };
    // isNull() rather than isEmpty(): an empty but non-null text would still be written, so a test
    // can tell an absent key from an empty one.
    if (!sequenceType.isNull())
        object.insert(QStringLiteral("sequenceType"), sequenceType);
    return object;
}

QByteArray json(const QJsonArray &steps)
{
    // Compact output has no added whitespace, so the bytes handed to Initialize can be compared
    // one to one with the stored sequence_json.
    return QJsonDocument(steps).toJson(QJsonDocument::Compact);
}

QJsonArray actionsNamed(const QStringList &ids)
{
    QJsonArray actions;
    for (const QString &id : ids)
        actions.append(action(id));
    return actions;
}

// Gives count distinct ids from A1 upwards: 3 yields A1, A2, A3, and 0 yields an empty list.
QStringList numberedIds(int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids.append(QStringLiteral("A%1").arg(i));
    return ids;
}

// The event shared by tests that do not look at its optional fields. Its first argument ends up in
// screw_in_place, the second in user_id and the third in json_data, as endActionMapsResultCodes()
// shows with a full event.
const EventRecord operatorEvent(false, QStringLiteral("alice"), QStringLiteral("[{\"torque\":12.5}]"));

} // namespace

// Qt Test calls the private slots by itself, with init() before and cleanup() after each test
// function and each of its data rows. No test may therefore count on rows that another one wrote.
class TestResultRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initializeRecordsTheRun();
    void initializeRecordsStepsAndActionsAsTheJsonSays();
    void initializeRejectsMalformedJson();
    void initializeTakesItsNameOnceWhole();
    void readsBeforeInitializeLeaveNoFile();
    void secondInitializeKeepsTheRecordedRun();
    void beginStepPlansSequentialActionsAndLinksExecutions();
    void beginStepOfNonSequentialStepPlansRankZero();
    void beginStepAgainReusesTheExecution();
    void beginStepKeepsTheExecutionOnlyWithItsPlan();
    // Qt Test pairs this slot with endActionMapsResultCodes() through the _data suffix, so the two
    // names must change together.
    void endActionMapsResultCodes_data();
    void endActionMapsResultCodes();
    void endActionKeepsRetriesOnlyWhenSomeAreLeft();
    void nonSequentialActionsTakeTheRankInWhichTheyEnd();
    void endActionKeepsTheActionAndItsEventTogether();
    void skipAllActionsWritesEventsInChunks();
    void skipAllActionsRefusesInvalidOrderAndIgnoresUnknownIds();
    void endStepStoresTheOutcome();
    void countersAndStepsNotOk();
    void commentsAreMergedOnlyWhenIdentical();
    void sequenceCommentsCollectTheirIds();
    void stepCommentsReferenceTheirRow();
    void runValuesAndStatus();
    void updateActionsDataRewritesKnownActionsOnly();
    void renameDatabase();

private:
    //! A new run recorded with \a steps; the handler is m_handler.
    void startRun(const QJsonArray &steps, const QVariantMap &annexData = {});
    //! Ends the command's burst, as the time between two commands of the manager does; the file stays open.
    void settle()
    {
        // QElapsedTimer is monotonic, so a change of the system clock does not shorten or stretch
        // the wait.
        QElapsedTimer elapsed;
        elapsed.start();
        // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running while it waits, so timers and
        // posted events on this thread are still served; a plain sleep would hold them up. Five
        // times the burst delay leaves a margin over the delay itself. On failure the macro uses a
        // bare return, so this helper has to stay void.
        QTRY_VERIFY_WITH_TIMEOUT(elapsed.hasExpired(5 * Database::burstDelayMs), StationTest::c_eventuallyMs);
    }
    // Builds a probe on m_path for this one statement and drops it at once, so no reading
    // connection stays around between commands. It does not follow a rename: renameDatabase()
    // makes its own probes on the new paths.
    QVariant value(const QString &statement) const { return SqliteProbe(m_path).value(statement); }
    QList<QVariantList> rows(const QString &statement) const { return SqliteProbe(m_path).rows(statement); }

    // Owns the directory and removes it with its contents when reset, so the handler has to let go
    // of the file first.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set by init() and left unchanged through a test, even when the handler moves on to a renamed
    // file.
    QString m_path;
    std::unique_ptr<ResultDatabaseHandler> m_handler;
};

// Prepares a path and a handler but no database: the file appears when a test initializes the run.
// Tests that need the state before Initialize rely on this.
void TestResultRecording::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so no test runs with a path into a
    // directory that was not created.
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("A1234_SEQ7_3_frontdoor_P.sqlite"));
    // CreateNew is the mode in which Initialize refuses a path that already holds a file.
    // Constructing the handler creates nothing on disk, which initializeRecordsTheRun() checks
    // first.
    m_handler = std::make_unique<ResultDatabaseHandler>(m_path, Database::CreateNew);
}

// Runs after failed tests too. The order matters: the handler goes first, then the deletions it
// posted are carried out, and then the directory is removed, when the connection no longer holds
// the file in it.
void TestResultRecording::cleanup()
{
    m_handler.reset();
    // The connection closes on the handler's thread through deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An open file cannot be deleted on some platforms, such as Windows, so the directory must not
    // go before the connection.
    m_dir.reset();
}

// Records the run most tests start from: station ST1, one plugin, no units, and the given steps
// and annex data. Annex names become rows of sequence_data, so a test that later sets a run value
// has to pass its name here.
void TestResultRecording::startRun(const QJsonArray &steps, const QVariantMap &annexData)
{
    // The id equals the one step() writes, so the recorded steps refer to a plugin that exists.
    const QList<PluginRecord> plugins { { QStringLiteral("{plugin-tightening}"), QStringLiteral("Tightening") } };
    // The macro returns from this helper alone when it fails, which needs a void function; the
    // handler's own error text is put into the report.
    QVERIFY2(m_handler->initializeDatabase(QStringLiteral("ST1"), plugins, {}, json(steps), annexData),
        qPrintable(m_handler->lastError().text()));
    // Initialize runs with foreign keys off; the commands after it do not.
    settle();
}

// Follows one Initialize through the tables it fills: sequence, plugins, units and sequence_data.
void TestResultRecording::initializeRecordsTheRun()
{
    // P1 appears twice to show that the first record of an id is kept. The third argument of P2 is
    // not stored as the description, which reads as NULL for both rows below.
    const QList<PluginRecord> plugins { { QStringLiteral("P1"), QStringLiteral("first") },
        { QStringLiteral("P1"), QStringLiteral("second") },
        { QStringLiteral("P2"), QStringLiteral("other"), QStringLiteral("ignored") } };
    const QList<UnitRecord> units { { QStringLiteral("torque"), QStringLiteral("N.m") },
        { QStringLiteral("angle"), QStringLiteral("deg") } };
    const QByteArray sequenceJson = json({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("A") })) });
    // Annex data that came through JSON carries its nulls as std::nullptr_t.
    const QVariantMap annex { { QStringLiteral("COMMENT"), QJsonValue(QJsonValue::Null).toVariant() },
        { QStringLiteral("JOB_ID"), QStringLiteral("42") } };

    // The handler already exists at this point, so this shows that constructing it leaves the path
    // free.
    QVERIFY(!QFile::exists(m_path));
    QVERIFY(m_handler->initializeDatabase(QStringLiteral("ST1"), plugins, units, sequenceJson, annex));
    QCOMPARE(m_handler->kestrinName(), QStringLiteral("ST1"));
    QVERIFY(m_handler->lastError().isEmpty());

    QCOMPARE(value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(rows(QStringLiteral("SELECT id, status FROM sequence")),
        (QList<QVariantList> { { 1, QStringLiteral("TODO") } }));
    QCOMPARE(rows(QStringLiteral("SELECT plugin_id, name, description IS NULL FROM plugins ORDER BY plugin_id")),
        (QList<QVariantList> { { QStringLiteral("P1"), QStringLiteral("first"), 1 },
            { QStringLiteral("P2"), QStringLiteral("other"), 1 } }));
    QCOMPARE(rows(QStringLiteral("SELECT type, value FROM units ORDER BY type")),
        (QList<QVariantList> {
            { QStringLiteral("angle"), QStringLiteral("deg") }, { QStringLiteral("torque"), QStringLiteral("N.m") } }));

    // The null annex value is stored as a real NULL and still gets its row, which later updates
    // need. The sequence JSON sits in the same table but with visible 0, apart from the annex
    // values. SQLite's default text order puts capitals first, hence sequence_json last.
    QCOMPARE(rows(QStringLiteral("SELECT name, value IS NULL, visible FROM sequence_data ORDER BY name")),
        (QList<QVariantList> { { QStringLiteral("COMMENT"), 1, 1 }, { QStringLiteral("JOB_ID"), 0, 1 },
            { QStringLiteral("sequence_json"), 0, 0 } }));
    QCOMPARE(value(QStringLiteral("SELECT value FROM sequence_data WHERE name = 'JOB_ID'")).toString(),
        QStringLiteral("42"));
    // Compared as bytes: the JSON is stored as it was passed in, not parsed and written out again
    // in another form.
    QCOMPARE(value(QStringLiteral("SELECT value FROM sequence_data WHERE name = 'sequence_json'")).toByteArray(),
        sequenceJson);
}

// Before Initialize, reads report failure through their error flag and return an empty or
// Undefined result, and beginStep() fails with an error text.
void TestResultRecording::readsBeforeInitializeLeaveNoFile()
{
    // A query that reaches a new run before its Initialize finds nothing to
    // read; it must not leave an empty file behind for Initialize to refuse.
    bool error = false;
    // The flag starts as false, so the check after this call shows that the call itself set it.
    QVERIFY(m_handler->getSequenceStatus(&error) == ResultsDatabaseStatus::SequenceStatus::Undefined);
    QVERIFY(error);
    QVERIFY(m_handler->getStepExecs({}, &error).isEmpty());
    QVERIFY(error);
    QVERIFY(!m_handler->beginStep(QStringLiteral("S1")));
    QVERIFY(!m_handler->lastError().isEmpty());
    QVERIFY(!QFile::exists(m_path));
    // None of the calls above may leave a connection open either, since opening an SQLite database
    // for writing can create the file.
    QVERIFY(!m_handler->database()->isOpen());

    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("A") })) });
    // error is still true from the reads above, so the next check also shows that a read that
    // succeeds sets it back to false.
    QVERIFY(m_handler->getSequenceStatus(&error) == ResultsDatabaseStatus::SequenceStatus::ToDo);
    QVERIFY(!error);
}

// A repeated Initialize on a recorded run must fail and leave the rows as they are, even while the
// connection of the last command is open.
void TestResultRecording::secondInitializeKeepsTheRecordedRun()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("A") })) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));
    // The step's connection is still open when the repeated Initialize comes.
    QVERIFY(m_handler->database()->isClosePending());

    // The repeated call carries no plugins and no steps. Had it replaced the run, both counts
    // below would be 0 instead of 1.
    QVERIFY(!m_handler->initializeDatabase(QStringLiteral("ST1"), {}, {}, json({}), {}));
    QVERIFY(m_handler->lastError().text().startsWith(QStringLiteral("Cannot create database: file already exists:")));
    settle();
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM step_exec")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM actions")).toInt(), 1);
}

// Four steps and two actions that differ in one detail each show which JSON keys have defaults and
// which decide whether a step is recorded.
void TestResultRecording::initializeRecordsStepsAndActionsAsTheJsonSays()
{
    // A numeric id without a label: it is stored as the text 7, the name falls back to "action 7",
    // and json_data keeps the number as it was.
    QJsonObject numbered { { QStringLiteral("id"), 7 } };
    // The capitals are deliberate test input: the mode is matched by exact spelling, so S2 is
    // recorded as SEQUENTIAL, while S1 with "non-sequential" becomes NON_SEQUENTIAL.
    QJsonObject toolsStep = step(QStringLiteral("S2"), QJsonArray { numbered }, QStringLiteral("Non-Sequential"));
    toolsStep.insert(QStringLiteral("tools"), QJsonObject { { QStringLiteral("tool"), QStringLiteral("T1") } });
    // A step without the actions key is not recorded, so S3 does not appear below. S4 has the key
    // with an empty array and is recorded like any other.
    QJsonObject noActions = step(QStringLiteral("S3"), {});
    noActions.remove(QStringLiteral("actions"));

    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("A") }), QStringLiteral("non-sequential")),
        toolsStep, noActions, step(QStringLiteral("S4"), {}) });

    // Steps without a tools object get the text {} rather than NULL; S2 keeps its own object as
    // compact JSON.
    QCOMPARE(rows(QStringLiteral("SELECT step_id, plugin_id, name, info, tools, execution_mode, action_type "
                                 "FROM steps ORDER BY step_id")),
        (QList<QVariantList> {
            { QStringLiteral("S1"), QStringLiteral("{plugin-tightening}"), QStringLiteral("Step S1"),
                QStringLiteral("info of S1"), QStringLiteral("{}"), QStringLiteral("NON_SEQUENTIAL"), QString("") },
            { QStringLiteral("S2"), QStringLiteral("{plugin-tightening}"), QStringLiteral("Step S2"),
                QStringLiteral("info of S2"), QStringLiteral("{\"tool\":\"T1\"}"), QStringLiteral("SEQUENTIAL"),
                QString("") },
            { QStringLiteral("S4"), QStringLiteral("{plugin-tightening}"), QStringLiteral("Step S4"),
                QStringLiteral("info of S4"), QStringLiteral("{}"), QStringLiteral("SEQUENTIAL"), QString("") } }));
    // The digit sorts before the letter in text order, so action 7 comes first although it belongs
    // to the second step.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, name, step_id, json_data FROM actions ORDER BY action_id")),
        (QList<QVariantList> {
            { QStringLiteral("7"), QStringLiteral("action 7"), QStringLiteral("S2"), QStringLiteral("{\"id\":7}") },
            { QStringLiteral("A"), QStringLiteral("label A"), QStringLiteral("S1"),
                QStringLiteral("{\"id\":\"A\",\"label\":\"label A\"}") } }));

    // A root that is no array records no step, and that is no failure.
    QTemporaryDir other;
    // m_handler already holds a run and would refuse a second Initialize, so this case needs a
    // handler and a path of its own.
    ResultDatabaseHandler objectRoot(other.filePath(QStringLiteral("object.sqlite")), Database::CreateNew);
    QVERIFY(objectRoot.initializeDatabase(QStringLiteral("ST1"), {}, {}, QByteArrayLiteral("{\"id\":\"S1\"}"), {}));
    QCOMPARE(SqliteProbe(other.filePath(QStringLiteral("object.sqlite")))
                 .value(QStringLiteral("SELECT COUNT(*) FROM steps"))
                 .toInt(),
        0);
    // cleanup() does not know this local handler, so its database is closed here, before the
    // temporary directory goes out of scope.
    objectRoot.closeDatabaseSync();
}

// The JSON breaks off in the middle of an object. Initialize must report the parsing error and
// leave neither the database nor its work file on disk.
void TestResultRecording::initializeRejectsMalformedJson()
{
    QVERIFY(!m_handler->initializeDatabase(QStringLiteral("ST1"), {}, {}, QByteArrayLiteral("[{\"id\":"), {}));
    QVERIFY(m_handler->lastError().text().startsWith(QStringLiteral("Json parsing error: ")));
    // The station name is taken over even when Initialize fails.
    QCOMPARE(m_handler->kestrinName(), QStringLiteral("ST1"));
    // A run's database is put under its name only once made whole: nothing of it stays, not even its work file.
    QVERIFY(!QFile::exists(m_path));
    QVERIFY(!QFile::exists(m_path + QStringLiteral(".part")));
}

// Initialize builds the database in a work file, the path with .part added, and gives it the final
// name when it is complete. The test covers a leftover work file, the handler's change to the
// final name, and a final name that is already taken.
void TestResultRecording::initializeTakesItsNameOnceWhole()
{
    // A work file that a stopped station left holds no run: it is made anew.
    QVERIFY(writeWorkFile(m_path + QStringLiteral(".part")));
    // The COMMENT entry is passed so that its row exists: setSequenceDataValue() changes existing
    // rows and adds none, so the later check would otherwise find no value.
    QVERIFY(m_handler->initializeDatabase(QStringLiteral("ST1"), {}, {}, QByteArrayLiteral("[{\"id\":\"S1\"}]"),
        { { QStringLiteral("COMMENT"), QString() } }));
    QVERIFY(QFile::exists(m_path));
    QVERIFY(!QFile::exists(m_path + QStringLiteral(".part")));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM sequence_data WHERE name = 'sequence_json'")).toInt(), 1);
    // The handler goes on in the file under its name.
    QVERIFY(m_handler->setSequenceDataValue(QStringLiteral("COMMENT"), QStringLiteral("after")));
    QCOMPARE(value(QStringLiteral("SELECT value FROM sequence_data WHERE name = 'COMMENT'")).toString(),
        QStringLiteral("after"));

    // A file already under the name is never replaced.
    QTemporaryDir other;
    const QString taken = other.filePath(QStringLiteral("taken.sqlite"));
    // The same four bytes now stand under the final name instead of the work name, and that turns
    // the leftover that may be replaced into a file that must stay.
    QVERIFY(writeWorkFile(taken));
    ResultDatabaseHandler again(taken, Database::CreateNew);
    QVERIFY(!again.initializeDatabase(QStringLiteral("ST1"), {}, {}, QByteArrayLiteral("[]"), {}));
    // Still four bytes long, so the refused Initialize neither emptied nor extended the file.
    QCOMPARE(QFileInfo(taken).size(), qint64(4));
}

// beginStep() writes one step_exec row plus one steps_actions row per action of the step, and
// links the previous execution to the new one.
void TestResultRecording::beginStepPlansSequentialActionsAndLinksExecutions()
{
    // P has a retries key, Q and R have none; their retriesLeft is planned as 0 below.
    const QJsonArray actions { action(QStringLiteral("P"), { { QStringLiteral("retries"), 2 } }),
        action(QStringLiteral("Q")), action(QStringLiteral("R")) };
    startRun(
        { step(QStringLiteral("S1"), actions), step(QStringLiteral("S2"), actionsNamed({ QStringLiteral("X") })) });

    // -1 is no valid order, so the checks that follow show that beginStep() filled it in.
    int order = -1;
    QVERIFY(m_handler->beginStep(QStringLiteral("S1"), &order));
    QVERIFY(order >= 1);
    QCOMPARE(m_handler->currentStepExecOrder(), order);
    // A new execution is IN_PROGRESS, without a comment and without a successor.
    QCOMPARE(
        rows(QStringLiteral("SELECT step_exec_order, step_id, status, comment IS NULL, next_step_exec_order IS NULL "
                            "FROM step_exec")),
        (QList<QVariantList> { { order, QStringLiteral("S1"), QStringLiteral("IN_PROGRESS"), 1, 1 } }));
    // In a sequential step the rank is fixed at planning time, counted from 1 in the order of the
    // JSON: P 1, Q 2, R 3.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, exec_order, status, retriesLeft, abstract FROM steps_actions "
                                 "ORDER BY rowid")),
        (QList<QVariantList> { { QStringLiteral("P"), 1, QStringLiteral("PENDING"), 2, QString("") },
            { QStringLiteral("Q"), 2, QStringLiteral("PENDING"), 0, QString("") },
            { QStringLiteral("R"), 3, QStringLiteral("PENDING"), 0, QString("") } }));

    int second = -1;
    QVERIFY(m_handler->beginStep(QStringLiteral("S2"), &second));
    QVERIFY(second > order);
    // Sorting by order with LIMIT 1 picks the first execution. Its next_step_exec_order was NULL
    // after the first beginStep() and now holds the order of S2, while the last execution in the
    // chain keeps NULL.
    QCOMPARE(rows(QStringLiteral("SELECT step_exec_order, next_step_exec_order FROM step_exec ORDER BY step_exec_order "
                                 "LIMIT 1")),
        (QList<QVariantList> { { order, second } }));
    QCOMPARE(
        value(
            QStringLiteral("SELECT next_step_exec_order IS NULL FROM step_exec WHERE step_exec_order = %1").arg(second))
            .toInt(),
        1);
}

// The actions of a non-sequential step have no order beforehand, so they are planned with rank 0.
// The real rank is given when an action ends, see nonSequentialActionsTakeTheRankInWhichTheyEnd().
void TestResultRecording::beginStepOfNonSequentialStepPlansRankZero()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("P"), QStringLiteral("Q") }),
        QStringLiteral("non-sequential")) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));
    QCOMPARE(rows(QStringLiteral("SELECT action_id, exec_order FROM steps_actions ORDER BY rowid")),
        (QList<QVariantList> { { QStringLiteral("P"), 0 }, { QStringLiteral("Q"), 0 } }));
}

// A step has at most one execution here: beginning it again finds the existing row and makes it
// current. Whether the call then succeeds depends on the actions still to be planned.
void TestResultRecording::beginStepAgainReusesTheExecution()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("P") })), step(QStringLiteral("S2"), {}),
        step(QStringLiteral("S3"), {}) });
    int first = -1;
    QVERIFY(m_handler->beginStep(QStringLiteral("S1"), &first));
    QVERIFY(m_handler->beginStep(QStringLiteral("S2")));

    // The planned row exists already: the execution is found and made
    // current, and planning fails on the duplicate.
    QVERIFY(!m_handler->beginStep(QStringLiteral("S1")));
    // Although the call failed, the current execution has moved from S2 back to S1, so commands
    // without an explicit order now go to the first execution.
    QCOMPARE(m_handler->currentStepExecOrder(), first);
    QVERIFY(!m_handler->lastError().isEmpty());
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM step_exec")).toInt(), 2);

    int again = -1;
    // S2 has no actions, so planning has no row that could clash and the call succeeds. The count
    // stays at 2 because the execution is reused.
    QVERIFY(m_handler->beginStep(QStringLiteral("S2"), &again));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM step_exec")).toInt(), 2);

    // A step the sequence does not hold cannot begin: the execution refers to it.
    QVERIFY(!m_handler->beginStep(QStringLiteral("nowhere")));
    // Here the failure leaves the current execution alone, unlike the repeated S1 above. The
    // refusal depends on foreign keys being enforced, which is why startRun() settles after
    // Initialize.
    QCOMPARE(m_handler->currentStepExecOrder(), again);
}

// The execution row and its planned actions must be stored as a whole or not at all. The trigger
// lets the row for P through and stops the one for Q, so the failure comes when part of the plan
// has been written.
void TestResultRecording::beginStepKeepsTheExecutionOnlyWithItsPlan()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("P"), QStringLiteral("Q") })) });
    // The second action's planned row cannot be written, as when the station stops in the middle.
    QVERIFY(SqliteProbe(m_path).exec(QStringLiteral("CREATE TRIGGER refuse_q BEFORE INSERT ON steps_actions "
                                                    "WHEN NEW.action_id = 'Q' BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    // A continued run would resume an execution left without its plan and
    // record its results against no action: the execution is not kept.
    int order = -1;
    QVERIFY(!m_handler->beginStep(QStringLiteral("S1"), &order));
    // The output argument is not touched by a failed call, and the handler has no current
    // execution afterwards.
    QCOMPARE(order, -1);
    QCOMPARE(m_handler->currentStepExecOrder(), -1);
    QVERIFY(!m_handler->lastError().isEmpty());
    // Lets the handler's connection close, so the counts are read, and the trigger is dropped
    // later, without an open burst on the file.
    settle();
    // Both tables are empty: the row for P, accepted before Q was refused, was taken back along
    // with the execution.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM step_exec")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM steps_actions")).toInt(), 0);

    QVERIFY(SqliteProbe(m_path).exec(QStringLiteral("DROP TRIGGER refuse_q")));
    // The same step can begin once the obstacle is gone. A leftover row for P would make this fail
    // as a duplicate, as in beginStepAgainReusesTheExecution().
    QVERIFY2(m_handler->beginStep(QStringLiteral("S1"), &order), qPrintable(m_handler->lastError().text()));
    QCOMPARE(m_handler->currentStepExecOrder(), order);
    // Both planned rows carry the order that beginStep() returned, which ties the plan to this
    // execution.
    QCOMPARE(rows(QStringLiteral("SELECT step_exec_order, action_id FROM steps_actions ORDER BY rowid")),
        (QList<QVariantList> { { order, QStringLiteral("P") }, { order, QStringLiteral("Q") } }));
}

// One row per result code, with the status expected for the action and the one expected for its
// event; the two use different words for the same outcome.
void TestResultRecording::endActionMapsResultCodes_data()
{
    // The values streamed into newRow() must match these columns in number, order and type, and
    // QFETCH looks them up by these names.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("actionStatus");
    QTest::addColumn<QString>("eventStatus");

    // -1 counts as done just like 2.
    QTest::newRow("done") << -1 << "DONE"
                          << "OK";
    // Ending an action with the code for not started or running counts as a failure: an action
    // that ends without a success has failed.
    QTest::newRow("not started") << 0 << "FAILED"
                                 << "NOK";
    QTest::newRow("running") << 1 << "FAILED"
                             << "NOK";
    QTest::newRow("success") << 2 << "DONE"
                             << "OK";
    QTest::newRow("failure") << 3 << "FAILED"
                             << "NOK";
    QTest::newRow("skipped") << 4 << "SKIP"
                             << "SKIP";
    // 7 stands for any code outside the table; it falls back to FAILED and NOK instead of making
    // the call fail.
    QTest::newRow("unknown") << 7 << "FAILED"
                             << "NOK";
}

// Ends a single planned action with the code of the data row and checks both places where the
// result goes: the planned row in steps_actions and the new row in events.
void TestResultRecording::endActionMapsResultCodes()
{
    QFETCH(int, code);
    QFETCH(QString, actionStatus);
    QFETCH(QString, eventStatus);

    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("P") })) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));
    // Every field of the event is filled with a value of its own, so a mix-up between two columns
    // would show in the comparison below.
    const EventRecord event(true, QStringLiteral("alice"), QStringLiteral("[{\"torque\":12.5}]"),
        QStringLiteral("/tmp/photo.png"), QStringLiteral("3"));
    QVERIFY(m_handler->endAction(QStringLiteral("P"), code, event, 0, QStringLiteral("12.5 N.m")));

    // The action belongs to a sequential step, so it keeps its planned rank 1 whatever the code.
    QCOMPARE(rows(QStringLiteral("SELECT status, abstract, exec_order, retriesLeft FROM steps_actions")),
        (QList<QVariantList> { { actionStatus, QStringLiteral("12.5 N.m"), 1, 0 } }));
    // kestrin_name is not part of the event: ST1 is the name given to Initialize, which the
    // handler adds by itself. The event is filed under the current execution.
    QCOMPARE(rows(QStringLiteral("SELECT step_exec_order, action_id, status, screw_in_place, user_id, kestrin_name, "
                                 "json_data, binary_data, comment FROM events")),
        (QList<QVariantList> { { m_handler->currentStepExecOrder(), QStringLiteral("P"), eventStatus, 1,
            QStringLiteral("alice"), QStringLiteral("ST1"), QStringLiteral("[{\"torque\":12.5}]"),
            QStringLiteral("/tmp/photo.png"), QStringLiteral("3") } }));
    // The event time is SQLite's own UTC stamp.
    const QDateTime stamp = QDateTime::fromString(
        value(QStringLiteral("SELECT datetime FROM events")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A stamp in another layout, for instance with a T between date and time, would not parse and
    // would give an invalid QDateTime.
    QVERIFY(stamp.isValid());
}

void TestResultRecording::endActionKeepsRetriesOnlyWhenSomeAreLeft()
{
    const QJsonArray actions { action(QStringLiteral("P"), { { QStringLiteral("retries"), 3 } }),
        action(QStringLiteral("Q"), { { QStringLiteral("retries"), 3 } }) };
    startRun({ step(QStringLiteral("S1"), actions) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));

    // Both calls pass code 3, a failure, and differ in the retries alone: 2 for P and 0 for Q.
    QVERIFY(m_handler->endAction(QStringLiteral("P"), 3, operatorEvent, 2, QString()));
    QVERIFY(m_handler->endAction(QStringLiteral("Q"), 3, operatorEvent, 0, QString()));

    // Both were planned with 3. P now reads 2, while Q still reads 3 and not 0, so a final status
    // must be read from the status column and not from retriesLeft.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, status, retriesLeft FROM steps_actions ORDER BY rowid")),
        (QList<QVariantList> { { QStringLiteral("P"), QStringLiteral("TODO"), 2 },
            { QStringLiteral("Q"), QStringLiteral("FAILED"), 3 } }));
    // The event records the single attempt, so it is NOK even for P, which may be tried again.
    QCOMPARE(rows(QStringLiteral("SELECT status FROM events ORDER BY id")),
        (QList<QVariantList> { { QStringLiteral("NOK") }, { QStringLiteral("NOK") } }));
}

// Ranks are handed out as actions end, counted from 1 within one execution. The test mixes
// endAction(), skipAllActions(), an unplanned action and a second execution.
void TestResultRecording::nonSequentialActionsTakeTheRankInWhichTheyEnd()
{
    const QStringList ids { QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R"), QStringLiteral("S"),
        QStringLiteral("T") };
    startRun({ step(QStringLiteral("S1"), actionsNamed(ids + QStringList { QStringLiteral("U") }),
                   QStringLiteral("non-sequential")),
        step(QStringLiteral("S2"), actionsNamed({ QStringLiteral("V") }), QStringLiteral("non-sequential")) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));
    // skipAllActions() takes the order explicitly, whereas endAction() goes by the current
    // execution.
    const int order = m_handler->currentStepExecOrder();
    // U is the one action left unplanned in this execution.
    QVERIFY(SqliteProbe(m_path).exec(QStringLiteral("DELETE FROM steps_actions WHERE action_id = 'U'")));

    // R ends before P although it comes later in the step, so R gets rank 1 and P gets rank 2.
    QVERIFY(m_handler->endAction(QStringLiteral("R"), 2, operatorEvent, 0, QString()));
    QVERIFY(m_handler->endAction(QStringLiteral("P"), 2, operatorEvent, 0, QString()));
    // The list runs T, S, Q on purpose, against the order of the step, to tell apart what follows
    // the list and what does not.
    QVERIFY(m_handler->skipAllActions(order, { QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("Q") },
        operatorEvent, QStringLiteral("skipped by operator")));

    // The skipped actions continue from rank 2, with Q 3, S 4 and T 5, so their ranks do not
    // follow the list that was passed.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, exec_order, status FROM steps_actions ORDER BY action_id")),
        (QList<QVariantList> { { QStringLiteral("P"), 2, QStringLiteral("DONE") },
            { QStringLiteral("Q"), 3, QStringLiteral("SKIP") }, { QStringLiteral("R"), 1, QStringLiteral("DONE") },
            { QStringLiteral("S"), 4, QStringLiteral("SKIP") }, { QStringLiteral("T"), 5, QStringLiteral("SKIP") } }));
    // The events do follow the list: sorted by id they read T, S, Q.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, status, kestrin_name, user_id FROM events WHERE status = 'SKIP' "
                                 "ORDER BY id")),
        (QList<QVariantList> {
            { QStringLiteral("T"), QStringLiteral("SKIP"), QStringLiteral("ST1"), QStringLiteral("alice") },
            { QStringLiteral("S"), QStringLiteral("SKIP"), QStringLiteral("ST1"), QStringLiteral("alice") },
            { QStringLiteral("Q"), QStringLiteral("SKIP"), QStringLiteral("ST1"), QStringLiteral("alice") } }));

    // An action without a planned row still gets its event and advances the rank.
    QVERIFY(m_handler->endAction(QStringLiteral("U"), 2, operatorEvent, 0, QString()));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM events WHERE action_id = 'U'")).toInt(), 1);
    QVERIFY(m_handler->beginStep(QStringLiteral("S2")));
    QVERIFY(m_handler->endAction(QStringLiteral("V"), 2, operatorEvent, 0, QString()));
    // V gets rank 1, not a number that continues from S1: the count belongs to the execution and
    // starts afresh with the next one.
    QCOMPARE(value(QStringLiteral("SELECT exec_order FROM steps_actions WHERE action_id = 'V'")).toInt(), 1);
}

// endAction() writes the action's new state and its event in one transaction. If the event is
// refused, the action must stay PENDING, so that it does not look finished without a result.
void TestResultRecording::endActionKeepsTheActionAndItsEventTogether()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("P"), QStringLiteral("Q") }),
        QStringLiteral("non-sequential")) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));
    // The trigger is created through another connection, so the handler's burst has to be over
    // first.
    settle();
    // The file takes no more events, as a full disk or a broken file would refuse them.
    QVERIFY(SqliteProbe(m_path).exec(QStringLiteral(
        "CREATE TRIGGER refuse_events BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT, 'events refused'); END")));

    QVERIFY(!m_handler->endAction(QStringLiteral("P"), 2, operatorEvent, 0, QStringLiteral("12.5 N.m")));
    // The text given to RAISE in the trigger comes back through lastError(), which shows that the
    // failure is the expected one and not some other.
    QVERIFY2(m_handler->lastError().text().contains(QStringLiteral("events refused")),
        qPrintable(m_handler->lastError().text()));
    // The action does not read as ended without its result, nor holds a rank.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, status, exec_order FROM steps_actions ORDER BY rowid")),
        (QList<QVariantList> { { QStringLiteral("P"), QStringLiteral("PENDING"), 0 },
            { QStringLiteral("Q"), QStringLiteral("PENDING"), 0 } }));
    // The abstract was passed along with the refused event, so it must not have been kept either.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM steps_actions WHERE abstract = '12.5 N.m'")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM events")).toInt(), 0);

    settle();
    QVERIFY(SqliteProbe(m_path).exec(QStringLiteral("DROP TRIGGER refuse_events")));
    // SQLite raises the change counter in the file header with a write transaction, so the
    // difference after endAction() tells how many commits it took. Two separate commits would give
    // 2.
    const quint32 before = SqliteProbe::changeCounter(m_path);
    QVERIFY(m_handler->endAction(QStringLiteral("Q"), 2, operatorEvent, 0, QStringLiteral("13.0 N.m")));
    // The action's state and its event went into the file in one commit.
    QCOMPARE(SqliteProbe::changeCounter(m_path) - before, 1u);
    // Q gets rank 1: the failed attempt on P used up no rank.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, status, exec_order FROM steps_actions ORDER BY rowid")),
        (QList<QVariantList> { { QStringLiteral("P"), QStringLiteral("PENDING"), 0 },
            { QStringLiteral("Q"), QStringLiteral("DONE"), 1 } }));
    QCOMPARE(rows(QStringLiteral("SELECT action_id, status FROM events")),
        (QList<QVariantList> { { QStringLiteral("Q"), QStringLiteral("OK") } }));
}

// Skips 250 actions in one call. A chunk that was lost or written twice would change the number of
// events, and a rank count that restarted between chunks would lower the number of distinct ranks.
void TestResultRecording::skipAllActionsWritesEventsInChunks()
{
    const QStringList ids = numberedIds(250);
    startRun({ step(QStringLiteral("S1"), actionsNamed(ids), QStringLiteral("non-sequential")) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));

    QVERIFY(m_handler->skipAllActions(m_handler->currentStepExecOrder(), ids, operatorEvent, QString()));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 'SKIP'")).toInt(), 250);
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(DISTINCT exec_order) FROM steps_actions WHERE status = 'SKIP'")).toInt(),
        250);
    // With 250 distinct ranks counted from 1 and a maximum of 250, the ranks run from 1 to 250
    // without a gap.
    QCOMPARE(value(QStringLiteral("SELECT MAX(exec_order) FROM steps_actions")).toInt(), 250);
}

// An invalid order makes the call fail before it writes, whereas an id that is not planned is
// logged and passed over while the rest is still skipped.
void TestResultRecording::skipAllActionsRefusesInvalidOrderAndIgnoresUnknownIds()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("P"), QStringLiteral("Q") })) });
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));

    // The capture has to exist before the calls whose log lines are checked.
    StationTest::LogCapture log;
    // Orders start at 1, so 0 is refused, even though P is planned in the current execution.
    QVERIFY(!m_handler->skipAllActions(0, { QStringLiteral("P") }, operatorEvent, QString()));
    QVERIFY(log.contains(QStringLiteral("ERROR: skipAllActions : invalid step exec order 0")));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM events")).toInt(), 0);
    // Both actions are still PENDING, so the refused call changed no row.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM steps_actions WHERE status = 'PENDING'")).toInt(), 2);

    // An empty list is a success with nothing to do.
    QVERIFY(m_handler->skipAllActions(m_handler->currentStepExecOrder(), {}, operatorEvent, QString()));

    QVERIFY(m_handler->skipAllActions(
        m_handler->currentStepExecOrder(), { QStringLiteral("ghost"), QStringLiteral("Q") }, operatorEvent, QString()));
    QVERIFY(log.contains(QStringLiteral("ERROR: skipAllActions : action not found in steps_actions, ignored: ghost")));
    // The unknown id leaves no event. endAction() differs here: it records an event even for an
    // action without a planned row.
    QCOMPARE(rows(QStringLiteral("SELECT action_id FROM events")), (QList<QVariantList> { { QStringLiteral("Q") } }));
    // A sequential step keeps its planned rank.
    QCOMPARE(value(QStringLiteral("SELECT exec_order FROM steps_actions WHERE action_id = 'Q'")).toInt(), 2);
}

// Covers both forms of endStep(): with an explicit order, and without one for the current
// execution.
void TestResultRecording::endStepStoresTheOutcome()
{
    startRun({ step(QStringLiteral("S1"), {}), step(QStringLiteral("S2"), {}) });
    int first = -1;
    int second = -1;
    QVERIFY(m_handler->beginStep(QStringLiteral("S1"), &first));
    QVERIFY(m_handler->beginStep(QStringLiteral("S2"), &second));

    // S2 is current by now, so the order is needed to reach the earlier execution of S1.
    QVERIFY(m_handler->endStep(first, true));
    QVERIFY(m_handler->endStep(false));
    QCOMPARE(rows(QStringLiteral("SELECT status FROM step_exec ORDER BY step_exec_order")),
        (QList<QVariantList> { { QStringLiteral("OK") }, { QStringLiteral("NOK") } }));
    // An order that matches no row is accepted and changes nothing; the call does not report that
    // no execution was found.
    QVERIFY(m_handler->endStep(second + 10, true));

    // A negative order is refused. currentStepExecOrder() has this value when no step has begun,
    // so ending a step too early gives an error instead of passing unnoticed.
    QVERIFY(!m_handler->endStep(-1, true));
    QCOMPARE(m_handler->lastError().text(), QStringLiteral("Error : Step exec order missing to end a step."));
}

// Puts the four actions of S1 into different states to show how they fall into the three counters,
// then counts executions that did not end OK.
void TestResultRecording::countersAndStepsNotOk()
{
    const QStringList ids { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
    startRun({ step(QStringLiteral("S1"), actionsNamed(ids)), step(QStringLiteral("S2"), {}),
        step(QStringLiteral("S3"), {}) });
    // No step has begun, so there is no execution to count: steps that are merely recorded do not
    // count as not OK.
    QCOMPARE(m_handler->countStepsNotOk(), 0);

    int order = -1;
    QVERIFY(m_handler->beginStep(QStringLiteral("S1"), &order));
    QVERIFY(m_handler->endAction(QStringLiteral("A"), 2, operatorEvent, 0, QString()));
    QVERIFY(m_handler->skipAllActions(order, { QStringLiteral("B") }, operatorEvent, QString()));
    QVERIFY(m_handler->setActionAsDisabled(QStringLiteral("D")));

    // The -1 values show that all three outputs are written, even where the count could be 0.
    int done = -1, failed = -1, toDo = -1;
    QVERIFY(m_handler->getStepActionCounters(order, done, failed, toDo));
    // A is done, B was skipped and counts as failed, C is still planned and counts as to do. D is
    // disabled and is in none of them, so the sum is 3 for four actions.
    QCOMPARE((QList<int> { done, failed, toDo }), (QList<int> { 1, 1, 1 }));
    QVERIFY(m_handler->setActionAsToDo(QStringLiteral("D"), order));
    QVERIFY(m_handler->getStepActionCounters(order, done, failed, toDo));
    QCOMPARE((QList<int> { done, failed, toDo }), (QList<int> { 1, 1, 2 }));

    QVERIFY(m_handler->endStep(true));
    QVERIFY(m_handler->beginStep(QStringLiteral("S2")));
    QVERIFY(m_handler->endStep(false));
    QVERIFY(m_handler->beginStep(QStringLiteral("S3")));
    // S1 ended OK and is left out. S2 ended NOK, and S3 has not ended yet; both count, which gives
    // 2.
    QCOMPARE(m_handler->countStepsNotOk(), 2);
}

// addComment() returns the id of an existing row when user, second, origin and text are all equal,
// and adds a row otherwise.
void TestResultRecording::commentsAreMergedOnlyWhenIdentical()
{
    startRun({});
    // The two times differ by 800 ms within one second. They are stored to the second, so both
    // read 2026-03-04 10:11:12.
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 11, 12, 100));
    const QDateTime sameSecond(QDate(2026, 3, 4), QTime(10, 11, 12, 900));

    const int first
        = m_handler->addComment(QStringLiteral("alice"), when, QStringLiteral("COMMENT"), QStringLiteral("torn seal"));
    QVERIFY(first >= 1);
    QCOMPARE(m_handler->addComment(
                 QStringLiteral("alice"), sameSecond, QStringLiteral("COMMENT"), QStringLiteral("torn seal")),
        first);
    // Anything that differs is a comment of its own, even within the same second.
    const int otherText = m_handler->addComment(
        QStringLiteral("alice"), sameSecond, QStringLiteral("COMMENT"), QStringLiteral("scratch"));
    const int otherUser = m_handler->addComment(
        QStringLiteral("bob"), sameSecond, QStringLiteral("COMMENT"), QStringLiteral("torn seal"));
    const int otherOrigin = m_handler->addComment(
        QStringLiteral("alice"), sameSecond, QStringLiteral("REPAIR STEP"), QStringLiteral("torn seal"));
    // A set drops equal ids, so a size of 4 means that none of the three variants was merged into
    // another comment.
    QCOMPARE(QSet<int>({ first, otherText, otherUser, otherOrigin }).size(), 4);

    QCOMPARE(
        rows(QStringLiteral("SELECT datetime, user_id, origin, comment FROM comments WHERE id = %1").arg(otherText)),
        (QList<QVariantList> { { QStringLiteral("2026-03-04 10:11:12"), QStringLiteral("alice"),
            QStringLiteral("COMMENT"), QStringLiteral("scratch") } }));
    // Five calls made four rows, because the second call was merged into the first.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM comments")).toInt(), 4);
}

// The text of a sequence comment goes into the comments table, and its id is appended to the run
// value COMMENT, separated by a comma and a space.
void TestResultRecording::sequenceCommentsCollectTheirIds()
{
    // The null value still creates the COMMENT row that the ids are collected in; the last part of
    // the test shows what happens without it.
    startRun({}, { { QStringLiteral("COMMENT"), QVariant() } });
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 11, 12));

    // An empty text is refused for a sequence comment. For a step comment it clears the reference
    // instead, see stepCommentsReferenceTheirRow().
    QVERIFY(!m_handler->addSequenceComment(QStringLiteral("NOTES"), QString(), when, QStringLiteral("alice")));
    QVERIFY(
        m_handler->addSequenceComment(QStringLiteral("NOTES"), QStringLiteral("first"), when, QStringLiteral("alice")));
    QVERIFY(m_handler->addSequenceComment(
        QStringLiteral("NOTES"), QStringLiteral("second"), when, QStringLiteral("alice")));
    QCOMPARE(value(QStringLiteral("SELECT value FROM sequence_data WHERE name = 'COMMENT'")).toString(),
        QStringLiteral("1, 2"));
    // The same comment again is merged into row 1, but its id is still appended, so the list may
    // hold an id more than once.
    QVERIFY(
        m_handler->addSequenceComment(QStringLiteral("NOTES"), QStringLiteral("first"), when, QStringLiteral("alice")));
    QCOMPARE(value(QStringLiteral("SELECT value FROM sequence_data WHERE name = 'COMMENT'")).toString(),
        QStringLiteral("1, 2, 1"));
    // With an invalid time the comment gets another time of its own. It cannot be NULL, because a
    // comparison with NULL is not true in SQL and the row would not be counted below.
    QVERIFY(m_handler->addSequenceComment(
        QStringLiteral("NOTES"), QStringLiteral("now"), QDateTime(), QStringLiteral("alice")));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM comments WHERE datetime <> '2026-03-04 10:11:12'")).toInt(), 1);

    // Without the run value the comment is kept, and no reference is.
    QTemporaryDir other;
    const QString otherPath = other.filePath(QStringLiteral("other.sqlite"));
    ResultDatabaseHandler withoutEntry(otherPath, Database::CreateNew);
    QVERIFY(withoutEntry.initializeDatabase(QStringLiteral("ST1"), {}, {}, json({}), {}));
    QVERIFY(
        withoutEntry.addSequenceComment(QStringLiteral("NOTES"), QStringLiteral("x"), when, QStringLiteral("alice")));
    QCOMPARE(SqliteProbe(otherPath)
                 .value(QStringLiteral("SELECT COUNT(*) FROM sequence_data WHERE name = 'COMMENT'"))
                 .toInt(),
        0);
    withoutEntry.closeDatabaseSync();
}

// A step holds one comment reference, and a new comment replaces it instead of being added to a
// list as for the sequence.
void TestResultRecording::stepCommentsReferenceTheirRow()
{
    startRun({ step(QStringLiteral("S1"), {}) });
    int order = -1;
    QVERIFY(m_handler->beginStep(QStringLiteral("S1"), &order));
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 11, 12));

    const int existing
        = m_handler->addComment(QStringLiteral("alice"), when, QStringLiteral("REPAIR STEP"), QStringLiteral("loose"));
    // This form takes no order and goes to the current execution. User, time, origin and text
    // equal the comment above, so the existing id is reused.
    QVERIFY(m_handler->addStepComment(
        QStringLiteral("REPAIR STEP"), QStringLiteral("loose"), when, QStringLiteral("alice")));
    QCOMPARE(value(QStringLiteral("SELECT comment FROM step_exec")).toString(), QString::number(existing));

    QVERIFY(m_handler->addStepComment(
        order, QStringLiteral("REPAIR STEP"), QStringLiteral("fixed"), when, QStringLiteral("alice")));
    // The new text makes a new row with the next id, and the reference to the old one is gone from
    // the step.
    QCOMPARE(value(QStringLiteral("SELECT comment FROM step_exec")).toString(), QString::number(existing + 1));

    QVERIFY(m_handler->addStepComment(order, QStringLiteral("REPAIR STEP"), QString(), when, QStringLiteral("alice")));
    // COALESCE lets the check pass whether the cleared reference is stored as NULL or as empty
    // text.
    QCOMPARE(value(QStringLiteral("SELECT COALESCE(comment, '') FROM step_exec")).toString(), QString());

    // The same guard and the same message as for endStep() with an order of -1.
    QVERIFY(!m_handler->addStepComment(
        -1, QStringLiteral("REPAIR STEP"), QStringLiteral("x"), when, QStringLiteral("alice")));
    QCOMPARE(m_handler->lastError().text(), QStringLiteral("Error : Step exec order missing to end a step."));
}

// Run values are updated in existing rows, and the run status accepts defined statuses only.
void TestResultRecording::runValuesAndStatus()
{
    startRun({}, { { QStringLiteral("POLLING_STATE"), QString() } });
    QVERIFY(m_handler->setSequenceDataValue(QStringLiteral("POLLING_STATE"), QStringLiteral("A;B")));
    QCOMPARE(value(QStringLiteral("SELECT value FROM sequence_data WHERE name = 'POLLING_STATE'")).toString(),
        QStringLiteral("A;B"));
    // A name without a row adds none.
    QVERIFY(m_handler->setSequenceDataValue(QStringLiteral("unknown"), QStringLiteral("x")));
    // The two rows are POLLING_STATE from the annex data and sequence_json, which Initialize adds
    // itself. The call for the unknown name succeeded without making a third.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM sequence_data")).toInt(), 2);

    QVERIFY(m_handler->setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::Done));
    QCOMPARE(value(QStringLiteral("SELECT status FROM sequence")).toString(), QStringLiteral("DONE"));
    // Undefined has no text to store, and the refused call must leave the earlier DONE in place.
    QVERIFY(!m_handler->setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::Undefined));
    QVERIFY(!m_handler->lastError().isEmpty());
    QCOMPARE(value(QStringLiteral("SELECT status FROM sequence")).toString(), QStringLiteral("DONE"));
}

// New sequence JSON may change the data of recorded actions but adds neither steps nor actions.
void TestResultRecording::updateActionsDataRewritesKnownActionsOnly()
{
    startRun({ step(QStringLiteral("S1"), actionsNamed({ QStringLiteral("A") })) });
    // Three cases in one: A is known and has gained a torque, B is new in a known step, and C
    // belongs to the new step S9.
    const QJsonArray newer { step(QStringLiteral("S1"),
                                 QJsonArray { action(QStringLiteral("A"), { { QStringLiteral("torque"), 20 } }),
                                     action(QStringLiteral("B")) }),
        step(QStringLiteral("S9"), actionsNamed({ QStringLiteral("C") })) };

    StationTest::LogCapture log;
    // The unknown step and action do not make the call fail; S9 is passed over with a warning in
    // the log.
    QVERIFY(m_handler->updateActionsData(json(newer)));
    QVERIFY(log.contains(QStringLiteral("WARNING: new step found, skipping")));
    // One row remains, for A, with the new JSON. B and C were not added.
    QCOMPARE(rows(QStringLiteral("SELECT action_id, name, json_data FROM actions")),
        (QList<QVariantList> { { QStringLiteral("A"), QStringLiteral("label A"),
            QStringLiteral("{\"id\":\"A\",\"label\":\"label A\",\"torque\":20}") } }));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM steps")).toInt(), 1);

    QVERIFY(!m_handler->updateActionsData(QByteArrayLiteral("not json")));
    QVERIFY(m_handler->lastError().text().startsWith(QStringLiteral("Json parsing error: ")));
}

// Renaming moves the file and points the handler to the new path, with the connection closed or
// still open. A failed rename leaves the handler and the output argument as they were.
void TestResultRecording::renameDatabase()
{
    startRun({});
    // A recognisable start value, to show that a failed rename does not write to the output
    // argument.
    QString oldPath = QStringLiteral("untouched");
    StationTest::LogCapture log;
    // The target lies in a subdirectory that does not exist, so the file system refuses the
    // rename.
    QVERIFY(!m_handler->renameDatabase(m_dir->filePath(QStringLiteral("missing/x.sqlite")), &oldPath));
    QCOMPARE(oldPath, QStringLiteral("untouched"));
    QVERIFY(log.contains(QStringLiteral("[Database] Failed to rename database file:")));

    const QString newPath = m_dir->filePath(QStringLiteral("A1234_SEQ7_3_frontdoor_O.sqlite"));
    QVERIFY(m_handler->renameDatabase(newPath, &oldPath));
    QCOMPARE(oldPath, m_path);
    QVERIFY(!QFile::exists(m_path));
    QVERIFY(QFile::exists(newPath));
    // The handler goes on with the renamed file.
    QVERIFY(m_handler->setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::InProgress));
    // m_path no longer exists, so value() cannot be used here and the probe is made on the new
    // path.
    QCOMPARE(SqliteProbe(newPath).value(QStringLiteral("SELECT status FROM sequence")).toString(),
        QStringLiteral("IN_PROGRESS"));

    // Also when the rename comes while the previous command's connection is
    // still open: the next command writes into the renamed file at once.
    QVERIFY(m_handler->database()->isOpen());
    const QString finalPath = m_dir->filePath(QStringLiteral("A1234_SEQ7_3_frontdoor_K.sqlite"));
    // The old path is optional and left out here. No settle() comes before the rename, because the
    // open connection is the point of this part.
    QVERIFY(m_handler->renameDatabase(finalPath));
    QVERIFY2(m_handler->setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::Done),
        qPrintable(m_handler->lastError().text()));
    settle();
    // DONE in the file under its last name shows that the write did not go to the name the
    // connection was opened with.
    QCOMPARE(SqliteProbe(finalPath).value(QStringLiteral("SELECT status FROM sequence")).toString(),
        QStringLiteral("DONE"));
    QVERIFY(!QFile::exists(newPath));
}

// Provides a QCoreApplication without a GUI, so the tests run without a display yet have the event
// loop that settle() and cleanup() need. The moc file is included because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestResultRecording)
#include "tst_result_recording.moc"
