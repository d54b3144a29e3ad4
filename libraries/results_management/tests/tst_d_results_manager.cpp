/*
 * Drives the results manager as its users do, with slot calls on its own thread and commands over
 * a bus relay, and then reads the SQLite file it wrote through connections of the test's own.
 * Station holds the relay, the manager and two Peer endpoints, one on the sequencer's UUID and one
 * as a client. A run follows a fixed path: load, Initialize, BeginStep, EndAction, EndStep, and a
 * close or rename at its end. Commands are handled later but in order, so a test calls sync(), or
 * waits for an answer, before it looks at the file or the log.
 */
#include "bus_relay.h"
#include "endpoint_thread.h"
#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include "signal_log.h"
#include <test_support/wait_helpers.h>

#include <results_management/d_results_file_info.h>
#include <results_management/d_results_manager.h>
#include <results_management/results_database_definition.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using StationTest::EndpointThread;
using StationTest::EnvironmentGuard;
using StationTest::LogCapture;
using StationTest::ScopedBusRelay;
using StationTest::SignalLog;
namespace Def = ResultsDatabaseDefinition;

namespace {

// The name is built from what Station::info() passes in: serial number A1234, sequence SEQ7,
// version 3 and sequence name frontdoor, followed by the status P. A change to one of them has to
// be made in both places.
const QString c_databaseName = QStringLiteral("A1234_SEQ7_3_frontdoor_P.sqlite");

struct Reply
{
    QString code;
    QVariantMap data;
};

/*!
 * A bus endpoint on a thread of its own that keeps every Command of the
 * given codes addressed to it.
 */
class Peer
{
public:
    Peer(const QString &name, const QUuid &id, const QStringList &codes)
        : m_endpoint(name, id)
    {
        m_endpoint.connectToManager();
        // The commands are declared through run(), on the endpoint's side, and the endpoint's
        // owner is the context of each handler. The inner parameter named code hides the loop
        // variable, so the stored code is the one that was received.
        m_endpoint.run([this, codes] {
            for (const QString &code : codes)
                m_endpoint.messenger()->declareCommand(
                    code, DMessenger::CommandHandler(m_endpoint.owner(),
                                                     [this](const QUuid &, const QString &code, const QVariantMap &data) {
                                                         // Handlers add to the list while the test's thread
                                                         // reads it, so both sides take the mutex.
                                                         QMutexLocker lock(&m_mutex);
                                                         m_replies.append({ code, data });
                                                     }));
        });
    }

    void send(const QString &code, const QVariantMap &data)
    {
        // The lambda refers to the arguments of send(), so it has to be finished before send()
        // returns. A variant that does not wait would need copies.
        m_endpoint.run([&] { m_endpoint.messenger()->sendACommand(DResultsManager::resultsManagerUuid(), code, data); });
    }

    QList<Reply> replies() const
    {
        // Gives a copy made under the lock, so the caller can go through it while further commands
        // arrive.
        QMutexLocker lock(&m_mutex);
        return m_replies;
    }
    int count() const { return replies().size(); }
    // With nothing received the index is -1, for which QList::value() gives an empty Reply. A test
    // then fails on the code it compares and does not read outside the list.
    Reply last() const { return replies().value(count() - 1); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_replies.clear();
    }

private:
    EndpointThread m_endpoint;
    mutable QMutex m_mutex;
    QList<Reply> m_replies;
};

// Reads a results file through a connection of the test's own.
QList<QVariantList> queryRows(const QString &path, const QString &sql)
{
    QList<QVariantList> rows;
    // A random connection name keeps this connection apart from those of the manager, which opens
    // the same file in the same process.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the lives of the query and the database handle before
        // removeDatabase() is called. With a handle still alive, Qt would warn that the connection
        // is still in use, a message one of the tests looks for in the log.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row.append(query.value(i));
                    rows.append(row);
                }
            } else {
                // A failed statement gives an empty list, like a query without rows. The warning
                // is what tells the two apart in the test's output.
                qWarning() << "query failed:" << sql << query.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Opening a path that does not exist creates the file, which makeValidDatabase() relies on. The
// result is false when either the opening or the statement fails.
bool execSql(const QString &path, const QString &sql)
{
    bool done = false;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        done = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

QVariant scalar(const QString &path, const QString &sql)
{
    // Without a row this gives an invalid QVariant, which toInt() turns into 0 and toString() into
    // an empty text.
    return queryRows(path, sql).value(0).value(0);
}

// Builds the JSON of one step. The order of the actions is the order they are planned in, the
// label of an action is its id in lower case, and an action gets a "retries" entry only if the map
// names it.
QJsonObject step(const QString &id, const QStringList &actions, bool sequential = true,
                 const QMap<QString, int> &retries = {})
{
    QJsonArray list;
    for (const QString &action : actions) {
        QJsonObject object { { "id", action }, { "label", action.toLower() } };
        if (retries.contains(action))
            object.insert("retries", retries.value(action));
        list.append(object);
    }
    QJsonObject object { { "id", id }, { "type", "{00000000-0000-0000-0000-000000000001}" }, { "label", id },
                         { "info", "" }, { "actions", list } };
    // The key is left out for a sequential step, so the default case of the manager is tested as
    // well.
    if (!sequential)
        object.insert("sequenceType", "non-sequential");
    return object;
}

// QJsonObject keeps its keys sorted and the output is compact, so equal steps give equal bytes.
// Tests use this to compare the stored sequence_json with a text built a second time.
QByteArray sequenceJson(const QList<QJsonObject> &steps)
{
    QJsonArray array;
    for (const QJsonObject &object : steps)
        array.append(object);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A real SQLite file, large enough for the open checks.
void makeValidDatabase(const QString &path)
{
    QVERIFY(execSql(path, QStringLiteral("CREATE TABLE t (x INTEGER)")));
    // SQLite writes whole pages, and the smallest page has 512 bytes, so one table is enough to
    // reach this size.
    QVERIFY(QFileInfo(path).size() >= 512);
}

void writeJunk(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has the 512 bytes that makeValidDatabase() asks for as a minimum, so its size does
    // not give it away. What it lacks is the header every SQLite file begins with.
    file.write(QByteArray(512, 'x'));
}

/*!
 * The results manager as the sequencer runs it: on a thread of its own,
 * reached through queued calls and over the real bus, with an endpoint on
 * the sequencer's UUID that receives "databaseError" and the answers.
 */
class Station
{
public:
    Station()
    {
        // QVERIFY returns from the constructor when it fails, and the manager then stays null.
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("save"));
        QDir(m_dir.path()).mkpath(QStringLiteral("load"));
        m_thread.setObjectName(QStringLiteral("ThreadForSequencer"));
        // The relay and the two peers are members, so they exist before this body runs. The
        // manager looks for the bus while it is constructed and logs an error if there is none. It
        // gets no parent, because an object with a parent cannot be moved to another thread.
        manager = new DResultsManager;
        // Moved before the thread starts and from the thread that made it, which is the one
        // allowed to push it away. From here on its slots have to be reached through queued calls.
        manager->moveToThreadWithChildren(&m_thread);
        m_thread.start();
        log.watch(manager, &DResultsManager::sigDatabaseAvailableChanged, QStringLiteral("available"));
        log.watch(manager, &DResultsManager::sigDatabaseRenamed, QStringLiteral("renamed"));
    }

    ~Station()
    {
        // Deleting the manager on its own thread ends its timers and database connections where
        // they live. This has to come before quit(): without a running event loop the blocking
        // call would wait forever.
        QMetaObject::invokeMethod(manager, [this] { delete manager; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString savePath() const { return m_dir.filePath(QStringLiteral("save")); }
    QString loadPath() const { return m_dir.filePath(QStringLiteral("load")); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("save/") + c_databaseName); }
    QString distantPath() const { return m_dir.filePath(QStringLiteral("load/") + c_databaseName); }

    // Describes the run that c_databaseName names. Without the load path the manager has no
    // distant copy to fall back to, which is a case of its own in the tests.
    pDResultsFileInfo info(bool withDistant = true) const
    {
        QVariantMap data { { "serialNumber", "A1234" }, { "sequenceId", "SEQ7" }, { "sequenceVersion", 3 },
                           { "sequenceName", "frontdoor" }, { "databasesDirectorySavePath", savePath() } };
        if (withDistant)
            data.insert(QStringLiteral("databasesDirectoryLoadPath"), loadPath());
        return DResultsFileInfo::create(data);
    }

    // Returns after the slot has run, so a test can check available() or the log on the next line.
    // The call must not be made from the manager's thread, where a blocking queued call would wait
    // for itself.
    void load(const pDResultsFileInfo &fileInfo, bool isContinue, const QVariantMap &extra = {})
    {
        QMetaObject::invokeMethod(
            manager, [=] { manager->sltLoadDataBase(fileInfo, extra, isContinue); }, Qt::BlockingQueuedConnection);
    }

    void setUser(const QString &name)
    {
        QMetaObject::invokeMethod(manager, [=] { manager->sltSetCurrentUserName(name); },
                                  Qt::BlockingQueuedConnection);
    }

    bool available() const { return manager->isDatabaseAvailable(); }

    //! A new run, recorded by "Initialize" with \a steps.
    void startRun(const QList<QJsonObject> &steps, const QVariantMap &annexData = {})
    {
        // The user comes first, so that events and comments of the run carry the name. Loading
        // comes before Initialize, which records into the loaded database. Initialize is only sent
        // here, so a test that reads the file has to call sync() or command() first.
        setUser(QStringLiteral("alice"));
        load(info(), false);
        sequencer.send(QStringLiteral("Initialize"),
                       { { "kestrinName", "ST1" }, { "sequenceJson", sequenceJson(steps) }, { "annexData", annexData } });
    }

    //! Sends \a code and waits until the manager has handled everything sent before.
    void command(const QString &code, const QVariantMap &data)
    {
        sequencer.send(code, data);
        sync();
    }

    // Commands are handled in arrival order, so once the answer to a later
    // query is back, every earlier command has run.
    void sync()
    {
        // The answer adds one entry to the sequencer's list, which tests that count its commands
        // have to allow for. It needs a loaded database, since GetSequenceName is not answered
        // without one, and a "databaseError" arriving meanwhile makes the comparison of the count
        // or the code fail.
        const int before = sequencer.count();
        sequencer.send(QStringLiteral("GetSequenceName"), { { "returnCommand", "sync" } });
        QTRY_COMPARE_WITH_TIMEOUT(sequencer.count(), before + 1, StationTest::c_eventuallyMs);
        QCOMPARE(sequencer.last().code, QStringLiteral("sync"));
    }

    //! Waits for the one Command the sequencer gets: "databaseError" with the translation of \a messageId.
    void expectDatabaseError(const char *messageId)
    {
        // The count is compared with 1 from the start of the run, so this works in tests that have
        // not called sync() before.
        QTRY_COMPARE_WITH_TIMEOUT(sequencer.count(), 1, StationTest::c_eventuallyMs);
        QCOMPARE(sequencer.last().code, QStringLiteral("databaseError"));
        QCOMPARE(sequencer.last().data, (QVariantMap { { "message", qtTrId(messageId) } }));
    }

    //! Sends \a code as a query from the client and waits for its one answer.
    Reply ask(const QString &code, const QVariantMap &data)
    {
        // The count is taken before sending, because the answer can arrive before the next line
        // runs.
        const int before = client.count();
        client.send(code, data);
        // The macro contains a plain return, which does not compile in a function that returns a
        // Reply, so it sits in a lambda of its own. After a timeout the failure is recorded and
        // the last earlier reply, or an empty one, is returned.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(client.count(), before + 1, StationTest::c_eventuallyMs); }();
        return client.last();
    }

    // Declared first, so the bus exists before the two endpoints connect to it and is still there
    // while they are destroyed.
    ScopedBusRelay relay;
    // Commands with a code that is not in this list are not kept. "sync" is the answer name that
    // sync() asks for.
    Peer sequencer { QStringLiteral("Sequencer"), DResultsManager::sequencerUuid(),
                     { "databaseError", "sync", "sequenceInfo" } };
    const QUuid clientId = QUuid::createUuid();
    // The client has a random id, so it receives what is sent to it by the sender id of its query.
    // "other" is listed so that an answer wrongly sent under that name would be seen.
    Peer client { QStringLiteral("Client"), clientId,
                  { "ReturnValue", "myAnswer", "sequenceInfo", "other" } };
    DResultsManager *manager = nullptr;
    SignalLog log;

private:
    QTemporaryDir m_dir;
    QThread m_thread;
};

} // namespace
/*!
 * The sequencer's side of the wiring: the signals it connects, queued and
 * unique, to the manager's slots.
 */
class SequencerSignals : public QObject
{
    Q_OBJECT

signals:
    // A queued connection copies the arguments into an event, so they are passed by value and
    // their types have to be known to the meta-type system.
    void sigLoadDatabase(pDResultsFileInfo databaseFileInfo, QVariantMap extraParameters, bool isContinue);
    void sigCloseDatabase();
};

namespace {

// Whether this process still holds a descriptor on \a path (an SQLite
// connection that was not closed).
bool processHoldsFile(const QString &path)
{
    // The links under /proc/self/fd show resolved paths, so the path is resolved in the same way
    // before comparing. The file has to exist when this is asked. Connections opened by
    // queryRows() count too, but they are closed when it returns.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // Descriptors of sockets and pipes are links to something that is not a regular file or
    // folder, and QDir::System is the filter that lists such entries.
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == target)
            return true;
    }
    return false;
}

// Runs a python3 script with its arguments, as another process, and gives what it printed.
QString runPython(const QString &script, const QStringList &arguments)
{
    // SQLite's file locks belong to a process, so a second connection in this process would not
    // show what another program meets. A separate process does.
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    // waitForFinished() also gives false when python3 cannot be started. The error text is
    // returned as the result, so the caller's comparison fails and prints the reason.
    if (!process.waitForFinished(StationTest::c_eventuallyMs) || process.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Lets \a milliseconds pass while the thread's event loop runs.
void letTimePass(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The macro handles events while it waits, so queued signals and timers of this thread go on,
    // which a plain sleep would hold back.
    QTRY_VERIFY_WITH_TIMEOUT(elapsed.hasExpired(milliseconds), StationTest::c_eventuallyMs);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the one it is named after. The tests build their own station or manager,
// so no run is carried over from one to the next.
class TestDResultsManager : public QObject
{
    Q_OBJECT

private slots:
    void newRunCreatesTheFileAtInitialize();
    void initializeTakesPluginsAndUnitsAsListsOfMaps_data();
    void initializeTakesPluginsAndUnitsAsListsOfMaps();
    void initializeFailureReportsToTheSequencer();
    void progressCommandsAreSilent_data();
    void progressCommandsAreSilent();
    void beginStepPlansTheActions();
    void endActionStoresTheMappedStatuses_data();
    void endActionStoresTheMappedStatuses();
    void endActionWritesItsCommentFirst();
    void commentsGoToTheRunOrToTheStep();
    void nonSequentialRanksAndSkips();
    void endStepFollowsTheCounters();
    void runValuesAndStatus();
    void emptyTextsAreStoredAsTexts();
    void updateActionsDataFollowsTheVersion();
    void continueFallsBackToTheDistantCopy();
    void continueWithoutValidSourceReportsToTheSequencer();
    void continueWithMissingDistantCopyRetriesLocally();
    void secondLoadIsRefused();
    void invalidLoadsAreRefused_data();
    void invalidLoadsAreRefused();
    void closeTurnsUnavailableAtOnce();
    void continueReopensAValidRunAndWritesTheExtraValues();
    void continuePlansWhatTheStepInProgressLacks_data();
    void continuePlansWhatTheStepInProgressLacks();
    void renameDatabase();
    void theRunsFileStaysOpenUntilTheRunEnds();
    void renameWithoutDatabaseReportsALostDatabase();
    void withoutBusTheSlotsStillWork();
    void sequencerWiringRecordsAndClosesTheRun();

    void answersAndLoopBacks();
    void queryAnswers();
    void queriesAnswerTheirKeys_data();
    void queriesAnswerTheirKeys();
    void queriesWithoutTheirParametersAreNotAnswered_data();
    void queriesWithoutTheirParametersAreNotAnswered();
    void sequenceInfoOfAContinuedRun();
    void sequenceInfoWithoutStepInProgress();
    void failedReadsAreAnsweredAsFailures();
    void lastStepStateIsLookedUpByTheOrderBeforeTheCurrentOne();
    void lastResultsReadEventTimesAsUtc();
};

void TestDResultsManager::newRunCreatesTheFileAtInitialize()
{
    Station station;
    station.load(station.info(), false);
    // The run counts as available as soon as the load has returned, although nothing is on the
    // disk yet. The file appears with Initialize.
    QVERIFY(station.available());
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("available"), 1, StationTest::c_eventuallyMs);
    QVERIFY(!QFile::exists(station.databasePath()));

    const QList<QJsonObject> steps { step("S1", { "P" }), step("S2", { "Q" }) };
    // The two annex entries differ on purpose: one has a null value and the other a text, so the
    // test sees how each of them is stored.
    station.sequencer.send(QStringLiteral("Initialize"),
                           { { "kestrinName", "ST1" },
                             { "sequenceJson", sequenceJson(steps) },
                             { "annexData", QVariantMap { { "COMMENT", QVariant() }, { "JOB_ID", "42" } } } });
    station.sync();

    const QString path = station.databasePath();
    QVERIFY(QFile::exists(path));
    QCOMPARE(scalar(path, "PRAGMA quick_check;").toString(), QStringLiteral("ok"));
    // SQLite's own tables start with "sqlite_" and are left out, so the ten are those of the
    // results schema. A table added to the schema has to be counted here.
    QCOMPARE(scalar(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
                 .toInt(),
             10);
    QCOMPARE(queryRows(path, "SELECT id, status FROM sequence"), (QList<QVariantList> { { 1, "TODO" } }));
    const QList<QVariantList> data = queryRows(path, "SELECT name, value, visible FROM sequence_data ORDER BY name");
    // Two annex entries and the sequence itself make three rows. SQLite sorts upper case before
    // lower case, so the order is COMMENT, JOB_ID, sequence_json.
    QCOMPARE(data.size(), 3);
    QCOMPARE(data.at(0).at(0).toString(), QStringLiteral("COMMENT"));
    // A null annex value is stored as NULL and not as an empty text.
    QVERIFY(data.at(0).at(1).isNull());
    QCOMPARE(data.at(0).at(2).toInt(), 1);
    QCOMPARE(data.at(1), (QVariantList { "JOB_ID", "42", 1 }));
    QCOMPARE(data.at(2).at(0).toString(), QStringLiteral("sequence_json"));
    QCOMPARE(data.at(2).at(1).toByteArray(), sequenceJson(steps));
    // The stored sequence is marked as not visible, while the annex entries have 1 in that column.
    QCOMPARE(data.at(2).at(2).toInt(), 0);
}

void TestDResultsManager::initializeTakesPluginsAndUnitsAsListsOfMaps_data()
{
    const QList<QVariantMap> plugins { { { "pluginId", "{00000000-0000-0000-0000-0000000000aa}" },
                                         { "label", "Nutrunner" },
                                         { "description", "tool" } } };
    // The first map gives one row, with "torque" as the type and "Nm" as the value. The empty map
    // behind it must not add a row.
    const QList<QVariantMap> units { { { "torque", "Nm" } }, {} };
    QTest::addColumn<QVariant>("plugins");
    QTest::addColumn<QVariant>("units");
    QTest::addColumn<int>("recorded");
    // Both data rows carry the same content. They differ in the type inside the QVariant: a
    // QList<QVariantMap> is recorded, whereas a QVariantList of maps leaves both tables without
    // these entries.
    QTest::newRow("lists of maps") << QVariant::fromValue(plugins) << QVariant::fromValue(units) << 1;
    QTest::newRow("plain lists") << QVariant(QVariantList { plugins.first() })
                                 << QVariant(QVariantList { units.first() }) << 0;
}

void TestDResultsManager::initializeTakesPluginsAndUnitsAsListsOfMaps()
{
    QFETCH(QVariant, plugins);
    QFETCH(QVariant, units);
    QFETCH(int, recorded);

    Station station;
    station.load(station.info(), false);
    station.sequencer.send(QStringLiteral("Initialize"), { { "kestrinName", "ST1" },
                                                           { "sequenceJson", sequenceJson({ step("S1", { "A" }) }) },
                                                           { "plugins", plugins },
                                                           { "units", units } });
    station.sync();

    const QString path = station.databasePath();
    // The query looks for the one plugin id, so other rows in the table would not disturb it. The
    // stored name comes from the "label" key, not from "description".
    QCOMPARE(queryRows(path, "SELECT name FROM plugins WHERE plugin_id = '{00000000-0000-0000-0000-0000000000aa}'"),
             recorded ? (QList<QVariantList> { { "Nutrunner" } }) : QList<QVariantList>());
    QCOMPARE(queryRows(path, "SELECT type, value FROM units"),
             recorded ? (QList<QVariantList> { { "torque", "Nm" } }) : QList<QVariantList>());
}

void TestDResultsManager::initializeFailureReportsToTheSequencer()
{
    Station station;
    // The load succeeds, so the one "databaseError" expected below can only come from Initialize
    // meeting JSON it cannot parse.
    station.load(station.info(), false);
    LogCapture logs;
    station.sequencer.send(QStringLiteral("Initialize"), { { "kestrinName", "ST1" }, { "sequenceJson", "{broken" } });

    station.expectDatabaseError("DResultsManager_init_error_msg");
    QVERIFY(logs.contains(QStringLiteral("ERROR: Result database initialization failed")));
}

void TestDResultsManager::progressCommandsAreSilent_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("without database") << false;
    QTest::newRow("with database") << true;
}

void TestDResultsManager::progressCommandsAreSilent()
{
    QFETCH(bool, loaded);
    Station station;
    if (loaded) {
        station.startRun({ step("S1", { "A" }) });
        station.sync();
    }

    LogCapture logs;
    // One set of data serves the four codes. It names a step and an action that exist in the
    // loaded case, so a command that did record something would have what it needs.
    for (const QString code : { "SequenceStarted", "SequenceEnded", "StepResumed", "StepStopped" })
        station.sequencer.send(code, { { "stepId", "S1" }, { "actionId", "A" }, { "doneOk", true } });
    if (loaded) {
        // Once sync() is back the four commands have been handled. No row in step_exec shows that
        // they did not begin a step.
        station.sync();
        QCOMPARE(scalar(station.databasePath(), "SELECT count(*) FROM step_exec").toInt(), 0);
        QCOMPARE(logs.count(QStringLiteral("ERROR")), 0);
    } else {
        // The lost-database report to a later rename shows they were handled.
        station.sequencer.send(QStringLiteral("RenameDatabase"), { { "name", station.databasePath() } });
        // sync() cannot be used here, as its query is not answered without a database. The rename
        // is handled after the four commands and does report back, which makes it the marker.
        QTRY_COMPARE_WITH_TIMEOUT(station.sequencer.count(), 1, StationTest::c_eventuallyMs);
        // The one error line belongs to the rename, so the four commands before it logged none.
        // The missing file shows that they did not create a database either.
        QCOMPARE(logs.count(QStringLiteral("ERROR")), 1);
        QVERIFY(!QFile::exists(station.databasePath()));
    }
    QVERIFY(!logs.contains(QStringLiteral("unmanaged command code")));
}

void TestDResultsManager::beginStepPlansTheActions()
{
    Station station;
    // Only P has a retry count in the sequence, so it is planned with 2 retries left and the other
    // two with 0.
    station.startRun({ step("S1", { "P", "Q", "R" }, true, { { "P", 2 } }), step("S2", { "X" }) });
    station.command(QStringLiteral("BeginStep"), { { "stepId", "S1" } });

    const QString path = station.databasePath();
    QCOMPARE(queryRows(path, "SELECT action_id, exec_order, status, retriesLeft FROM steps_actions "
                             "WHERE step_exec_order = 1 ORDER BY exec_order"),
             (QList<QVariantList> { { "P", 1, "PENDING", 2 }, { "Q", 2, "PENDING", 0 }, { "R", 3, "PENDING", 0 } }));
    QCOMPARE(queryRows(path, "SELECT step_id, status FROM step_exec"),
             (QList<QVariantList> { { "S1", "IN_PROGRESS" } }));

    // Beginning S2 links the two executions: the row of S1 gets the order of S2 as its next one.
    // The comparison reads the order from S2's row, so it does not depend on its value.
    station.command(QStringLiteral("BeginStep"), { { "stepId", "S2" } });
    QCOMPARE(scalar(path, "SELECT next_step_exec_order FROM step_exec WHERE step_id = 'S1'").toInt(),
             scalar(path, "SELECT step_exec_order FROM step_exec WHERE step_id = 'S2'").toInt());
}

void TestDResultsManager::endActionStoresTheMappedStatuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("retriesLeft");
    QTest::addColumn<QString>("actionStatus");
    QTest::addColumn<int>("storedRetries");
    QTest::addColumn<QString>("eventStatus");
    // The columns are the status number sent, the retries sent, and then what is stored for the
    // action, its retries and the event. The test sends doneOk as true for each row, so 0, 1, 3
    // and 7 end as FAILED in spite of it.
    QTest::newRow("-1 done") << -1 << 0 << "DONE" << 0 << "OK";
    QTest::newRow("0 not started") << 0 << 0 << "FAILED" << 0 << "NOK";
    QTest::newRow("1 running") << 1 << 0 << "FAILED" << 0 << "NOK";
    QTest::newRow("2 success") << 2 << 0 << "DONE" << 0 << "OK";
    QTest::newRow("3 failure") << 3 << 0 << "FAILED" << 0 << "NOK";
    QTest::newRow("4 skipped") << 4 << 0 << "SKIP" << 0 << "SKIP";
    QTest::newRow("7 unknown") << 7 << 0 << "FAILED" << 0 << "NOK";
    QTest::newRow("3 with retries left") << 3 << 2 << "TODO" << 2 << "NOK";
}

void TestDResultsManager::endActionStoresTheMappedStatuses()
{
    QFETCH(int, status);
    QFETCH(int, retriesLeft);
    QFETCH(QString, actionStatus);
    QFETCH(int, storedRetries);
    QFETCH(QString, eventStatus);

    Station station;
    station.startRun({ step("S1", { "A" }) });
    // Sent without waiting, because the EndAction behind it is handled after it anyway. One sync()
    // at the end covers both.
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.command(QStringLiteral("EndAction"),
                    { { "actionId", "A" }, { "doneOk", true }, { "status", status }, { "retriesLeft", retriesLeft },
                      { "results", QVariantMap { { "torque", 12.5 } } } });

    const QString path = station.databasePath();
    QCOMPARE(queryRows(path, "SELECT status, retriesLeft FROM steps_actions WHERE action_id = 'A'"),
             (QList<QVariantList> { { actionStatus, storedRetries } }));
    // The event takes its name from "kestrinName" of Initialize and its user from setUser(). The
    // results map is stored as the first element of a JSON array, so {"torque":12.5} becomes
    // [{"torque":12.5}].
    QCOMPARE(queryRows(path, "SELECT status, kestrin_name, user_id, json_data FROM events"),
             (QList<QVariantList> { { eventStatus, "ST1", "alice", "[{\"torque\":12.5}]" } }));
}

void TestDResultsManager::endActionWritesItsCommentFirst()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.command(QStringLiteral("EndAction"),
                    { { "actionId", "A" },
                      { "doneOk", true },
                      { "status", 2 },
                      { "comment", "loose screw" },
                      { "commentOrigin", "COMMENT" },
                      { "results", QVariantMap { { "torque", 3 }, { "annexData", QVariantList { "x", 2 } } } } });

    const QString path = station.databasePath();
    // The id is read but not compared with a fixed number. It is used below to check that the
    // event refers to this very comment.
    const QList<QVariantList> comments = queryRows(path, "SELECT id, user_id, origin, comment FROM comments");
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first().mid(1), (QVariantList { "alice", "COMMENT", "loose screw" }));
    // The event holds the comment's id as text, so the comment has to be written before the event.
    // The entries of "annexData" are added to the array behind the results, while the results
    // object keeps its own copy of them: "x" and 2 appear in both places.
    QCOMPARE(queryRows(path, "SELECT comment, json_data FROM events"),
             (QList<QVariantList> { { comments.first().first().toString(),
                                      "[{\"annexData\":[\"x\",2],\"torque\":3},\"x\",2]" } }));
}

void TestDResultsManager::commentsGoToTheRunOrToTheStep()
{
    Station station;
    // The annex data creates the COMMENT entry of the run, which later receives the ids of the
    // run's comments.
    station.startRun({ step("S1", { "A" }), step("S2", { "B" }) }, { { "COMMENT", QVariant() } });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S2" } });
    const QDateTime date(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    // Two different comments within one second are both kept.
    for (const QString text : { "first", "second" })
        station.sequencer.send(QStringLiteral("AddSequenceComment"),
                               { { "comment", text }, { "commentOrigin", "SEQUENCE NOTES" }, { "commentDate", date } });
    // With an order the comment goes to that execution, here the first one although S2 is current.
    // The next command gives none, so its comment goes to the current step, and its missing origin
    // is stored as an empty text.
    station.sequencer.send(QStringLiteral("AddStepComment"),
                           { { "comment", "on the first" }, { "commentOrigin", "REPAIR STEP" }, { "stepExecOrder", 1 } });
    station.command(QStringLiteral("AddStepComment"), { { "comment", "on the current" } });

    const QString path = station.databasePath();
    QCOMPARE(queryRows(path, "SELECT id, user_id, origin, comment FROM comments ORDER BY id"),
             (QList<QVariantList> { { 1, "alice", "SEQUENCE NOTES", "first" },
                                    { 2, "alice", "SEQUENCE NOTES", "second" },
                                    { 3, "alice", "REPAIR STEP", "on the first" },
                                    { 4, "alice", "", "on the current" } }));
    // Comments are numbered across the whole file. The run's entry lists its two as "1, 2", and
    // the step rows hold "3" and "4".
    QCOMPARE(scalar(path, "SELECT value FROM sequence_data WHERE name = 'COMMENT'").toString(),
             QStringLiteral("1, 2"));
    QCOMPARE(queryRows(path, "SELECT step_exec_order, comment FROM step_exec ORDER BY step_exec_order"),
             (QList<QVariantList> { { 1, "3" }, { 2, "4" } }));
}

void TestDResultsManager::nonSequentialRanksAndSkips()
{
    QStringList many;
    // The second step has 250 actions, so that skipping them in a single command tests a large
    // batch.
    for (int i = 1; i <= 250; ++i)
        many.append(QStringLiteral("M%1").arg(i));
    Station station;
    station.startRun({ step("S1", { "P", "Q", "R", "S", "T" }, false), step("S2", many, false) });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    // R ends before P, against the order of the sequence. In a step that is not sequential the
    // rank follows the order of completion, so R gets 1 and P gets 2.
    station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "R" }, { "doneOk", true }, { "status", 2 } });
    station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "P" }, { "doneOk", true }, { "status", 2 } });
    station.command(QStringLiteral("SkipAllActions"),
                    { { "stepId", "S1" }, { "actions", QVariantList { "T", "S", "Q" } } });

    const QString path = station.databasePath();
    // The skipped actions were sent as T, S, Q but get the ranks 3, 4 and 5 as Q, S, T. They
    // follow the order of the sequence and continue behind the two that were done.
    QCOMPARE(queryRows(path, "SELECT action_id, exec_order, status FROM steps_actions WHERE step_exec_order = 1 "
                             "ORDER BY exec_order"),
             (QList<QVariantList> { { "R", 1, "DONE" }, { "P", 2, "DONE" }, { "Q", 3, "SKIP" }, { "S", 4, "SKIP" },
                                    { "T", 5, "SKIP" } }));

    LogCapture logs;
    // Orders of executions start at 1, so 0 is refused. The five events are the two ended actions
    // and the three skipped ones, which shows that the refused command added none.
    station.command(QStringLiteral("SkipAllActions"),
                    { { "stepId", "S1" }, { "actions", QVariantList { "P" } }, { "stepExecOrder", 0 } });
    QVERIFY(logs.contains(QStringLiteral("ERROR: skipAllActions : invalid step exec order")));
    QCOMPARE(scalar(path, "SELECT count(*) FROM events").toInt(), 5);

    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S2" } });
    QVariantList ids;
    for (const QString &id : many)
        ids.append(id);
    // The order is not given, so the skips go to the current execution, the second one.
    station.command(QStringLiteral("SkipAllActions"), { { "stepId", "S2" }, { "actions", ids } });
    QCOMPARE(scalar(path, "SELECT count(*) FROM events WHERE step_exec_order = 2 AND status = 'SKIP'").toInt(), 250);
}

void TestDResultsManager::endStepFollowsTheCounters()
{
    Station station;
    station.startRun({ step("S1", { "A", "B" }), step("S2", { "C", "D" }) }, { { "counterDetails", QVariant() } });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "A" }, { "doneOk", true }, { "status", 2 } });
    station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "B" }, { "doneOk", true }, { "status", 2 } });
    LogCapture logs;
    // Both actions were stored as done, and the command says that the step failed. The stored
    // actions decide: the step becomes OK, and one warning tells of the difference.
    station.command(QStringLiteral("EndStep"), { { "doneOk", false }, { "stepExecOrder", 1 } });

    const QString path = station.databasePath();
    QCOMPARE(scalar(path, "SELECT status FROM step_exec WHERE step_exec_order = 1").toString(), QStringLiteral("OK"));
    // No translation is installed in the test, so qtTrId() gives the id itself and the log can be
    // searched for it.
    const QList<LogCapture::Line> corrected = logs.linesContaining(QStringLiteral("DResultsManager_step_result_corrected"));
    QCOMPARE(corrected.size(), 1);
    QCOMPARE(corrected.first().type, QtWarningMsg);
    logs.clear();

    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S2" } });
    station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "C" }, { "doneOk", true }, { "status", 2 } });
    // The opposite case: the command says the step is done, but D has no result yet, so the
    // execution stays IN_PROGRESS.
    station.command(QStringLiteral("EndStep"),
                    { { "doneOk", true }, { "stepExecOrder", 2 }, { "updateCounterDetails", true } });
    QCOMPARE(scalar(path, "SELECT status FROM step_exec WHERE step_exec_order = 2").toString(),
             QStringLiteral("IN_PROGRESS"));
    // A step that goes on is neither corrected nor reported as failed.
    QVERIFY(!logs.contains(QStringLiteral("DResultsManager_step_result_corrected")));
    QVERIFY(!logs.contains(QStringLiteral("ERROR: command end step failed")));
    // The counters belong to S2 at this moment: D is still to do, C is done and none has failed,
    // which gives 1, 1 and 0.
    QCOMPARE(scalar(path, "SELECT value FROM sequence_data WHERE name = 'counterDetails'").toString(),
             QStringLiteral("[{\"legendary\":\"DGuiStep_Status_ToDo\",\"status\":\"ToDo\",\"value\":1},"
                            "{\"legendary\":\"DGuiStep_Status_Done\",\"status\":\"Done\",\"value\":1},"
                            "{\"legendary\":\"DGuiStep_Status_Fail\",\"status\":\"Fail\",\"value\":0}]"));
}

void TestDResultsManager::runValuesAndStatus()
{
    Station station;
    // The two entries are created empty by Initialize, and the commands below then update them.
    station.startRun({ step("S1", { "A" }), step("S2", { "B" }) },
                     { { "POLLING_STATE", QVariant() }, { "OUTPUT_STATE", QVariant() } });
    const QString path = station.databasePath();
    const auto polling = [&] {
        return scalar(path, "SELECT value FROM sequence_data WHERE name = 'POLLING_STATE'").toString();
    };
    // The value behaves as a set of names joined by semicolons. A and then B give "A;B", starting
    // A again adds nothing, stopping A leaves "B", and stopping B leaves the empty text.
    const QList<QPair<QString, QString>> moves { { "startPolling", "A" }, { "startPolling", "B" },
                                                 { "startPolling", "A" }, { "stopPolling", "A" },
                                                 { "stopPolling", "B" } };
    const QStringList states { "A", "A;B", "A;B", "B", "" };
    for (int i = 0; i < moves.size(); ++i) {
        station.command(QStringLiteral("UpdatePollingStatus"),
                        { { "name", moves.at(i).first }, { "value", moves.at(i).second } });
        QCOMPARE(polling(), states.at(i));
        // No source left is the empty text, which reads back like NULL.
        QCOMPARE(scalar(path, "SELECT typeof(value) FROM sequence_data WHERE name = 'POLLING_STATE'").toString(),
                 QStringLiteral("text"));
    }

    // A map is stored as compact JSON with its keys sorted, so "b" given before "a" still comes
    // out as {"a":1,"b":2}.
    station.command(QStringLiteral("UpdateSequenceData"),
                    { { "name", "OUTPUT_STATE" }, { "value", QVariantMap { { "b", 2 }, { "a", 1 } } } });
    QCOMPARE(scalar(path, "SELECT value FROM sequence_data WHERE name = 'OUTPUT_STATE'").toString(),
             QStringLiteral("{\"a\":1,\"b\":2}"));

    LogCapture logs;
    // Without a "value" key the command is refused and logged. It does not clear the entry.
    station.command(QStringLiteral("UpdateSequenceData"), { { "name", "OUTPUT_STATE" } });
    QVERIFY(logs.contains(QStringLiteral("ERROR: command UpdateSequenceData failed")));

    // Both steps are begun and neither is ended, so the log line below counts two steps that are
    // not OK. The status is set to DONE all the same: the check warns and does not refuse.
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S2" } });
    station.command(QStringLiteral("UpdateSequenceStatus"), { { "sequenceStatus", 4 } });
    QVERIFY(logs.contains(QStringLiteral("while 2 step(s) in step_exec are NOT in OK status.")));
    QCOMPARE(scalar(path, "SELECT status FROM sequence").toString(), QStringLiteral("DONE"));

    // A status that cannot be read leaves the stored one as it was.
    station.command(QStringLiteral("UpdateSequenceStatus"), { { "sequenceStatus", "nonsense" } });
    QVERIFY(logs.contains(QStringLiteral("ERROR: command UpdateSequenceStatus failed")));
    QCOMPARE(scalar(path, "SELECT status FROM sequence").toString(), QStringLiteral("DONE"));

    // No step order is given, and B belongs to S2, the step begun last.
    station.command(QStringLiteral("SetActionAsDisabled"), { { "actionId", "B" } });
    QCOMPARE(scalar(path, "SELECT status FROM steps_actions WHERE action_id = 'B'").toString(),
             QStringLiteral("DISABLED"));
}

void TestDResultsManager::emptyTextsAreStoredAsTexts()
{
    Station station;
    station.startRun({ step("S1", { "A", "B" }) });
    // Two ways of writing an event are covered: A is ended with a result, and B is skipped.
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "A" }, { "doneOk", true }, { "status", 2 } });
    station.command(QStringLiteral("SkipAllActions"), { { "stepId", "S1" }, { "actions", QVariantList { "B" } } });

    // Without a binary file, a comment or an abstract the commands record empty texts.
    const QString path = station.databasePath();
    // Read through Qt, NULL and the empty text look much the same as texts. typeof() tells them
    // apart: it gives "text" for an empty text and "null" for NULL.
    QCOMPARE(queryRows(path, "SELECT action_id, typeof(json_data), typeof(binary_data), binary_data, "
                             "typeof(comment), comment FROM events ORDER BY id"),
             (QList<QVariantList> { { "A", "text", "text", "", "text", "" }, { "B", "text", "text", "", "text", "" } }));
    QCOMPARE(queryRows(path, "SELECT action_id, typeof(abstract), abstract FROM steps_actions ORDER BY action_id"),
             (QList<QVariantList> { { "A", "text", "" }, { "B", "text", "" } }));
}

void TestDResultsManager::updateActionsDataFollowsTheVersion()
{
    Station station;
    station.startRun({ step("S1", { "A" }) }, { { "fullVersion", "1.0" } });
    station.sync();
    const QString path = station.databasePath();
    const auto actionJson = [&] {
        return scalar(path, "SELECT json_data FROM actions WHERE action_id = 'A'").toString();
    };
    const auto version = [&] {
        return scalar(path, "SELECT value FROM sequence_data WHERE name = 'fullVersion'").toString();
    };
    // The sequencer's list also holds the answers that sync() asks for, so the errors are counted
    // by their code and not by the length of the list.
    const auto errors = [&] {
        int count = 0;
        for (const Reply &reply : station.sequencer.replies())
            count += reply.code == QLatin1String("databaseError");
        return count;
    };
    const QString original = actionJson();
    // The same step and action with 5 retries, so a rewrite can be recognised in the stored JSON
    // of the action.
    const QByteArray changed = sequenceJson({ step("S1", { "A" }, true, { { "A", 5 } }) });

    // The version equals the stored one, so the actions are left alone although the JSON differs.
    // With "1.1" in the next command the same JSON is taken over.
    station.command(QStringLiteral("UpdateActionsData"), { { "fullVersion", "1.0" }, { "sequenceJson", changed } });
    QCOMPARE(actionJson(), original);

    station.command(QStringLiteral("UpdateActionsData"), { { "fullVersion", "1.1" }, { "sequenceJson", changed } });
    QVERIFY2(actionJson().contains(QStringLiteral("\"retries\":5")), qPrintable(actionJson()));
    QCOMPARE(version(), QStringLiteral("1.1"));
    QCOMPARE(errors(), 0);

    LogCapture logs;
    // Sent without command(), because the error it causes would add an entry to the list while
    // sync() compares its length. The next sync() starts after the error has arrived.
    station.sequencer.send(QStringLiteral("UpdateActionsData"),
                           { { "fullVersion", "1.2" }, { "sequenceJson", "{broken" } });
    QTRY_COMPARE_WITH_TIMEOUT(errors(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(version(), QStringLiteral("1.2"));
    QVERIFY(logs.contains(QStringLiteral("ERROR: Result database actions data update failed")));

    // A request without a version rewrites the actions and keeps the stored version.
    station.command(QStringLiteral("UpdateActionsData"),
                    { { "sequenceJson", sequenceJson({ step("S1", { "A" }, true, { { "A", 7 } }) }) } });
    QVERIFY2(actionJson().contains(QStringLiteral("\"retries\":7")), qPrintable(actionJson()));
    QCOMPARE(version(), QStringLiteral("1.2"));
    QVERIFY(logs.contains(QStringLiteral("ERROR: command UpdateSequenceData failed")));
}

void TestDResultsManager::continueFallsBackToTheDistantCopy()
{
    Station station;
    // The local file is there but is not a database, and the distant one is valid. This makes the
    // continued load fail on the primary path and go on to the copy.
    writeJunk(station.databasePath());
    makeValidDatabase(station.distantPath());
    QFile distant(station.distantPath());
    QVERIFY(distant.open(QIODevice::ReadOnly));
    // Read before the load, so the comparison below is made with the distant file as it was when
    // the manager found it.
    const QByteArray distantBytes = distant.readAll();

    LogCapture logs;
    station.load(station.info(), true);
    QVERIFY(station.available());
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback START: primary path failed validation.")));
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback step 2: distant copy is valid,")));
    QFile local(station.databasePath());
    QVERIFY(local.open(QIODevice::ReadOnly));
    // The distant copy is not opened in place: the local file now has the same bytes, so the run
    // goes on in the save folder.
    QCOMPARE(local.readAll(), distantBytes);
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("available"), 1, StationTest::c_eventuallyMs);
}

void TestDResultsManager::continueWithoutValidSourceReportsToTheSequencer()
{
    Station station;
    writeJunk(station.databasePath());
    LogCapture logs;
    // No load path is configured, so the distant step is left out altogether and its log line must
    // not appear.
    station.load(station.info(false), true);

    station.expectDatabaseError("DResultsManager_init_error_msg");
    QVERIFY(!station.available());
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback END: all sources failed for")));
    QVERIFY(!logs.contains(QStringLiteral("Fallback step 2")));
    QCOMPARE(station.log.count("available"), 0);
}

void TestDResultsManager::continueWithMissingDistantCopyRetriesLocally()
{
    Station station;
    writeJunk(station.databasePath());
    LogCapture logs;
    // The load path is configured but its folder is empty. The missing file is reported as such
    // and not tested, and the local file gets one more try before the load gives up.
    station.load(station.info(), true);

    station.expectDatabaseError("DResultsManager_init_error_msg");
    QVERIFY(!station.available());
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback step 2: distant path configured but file is "
                                         "missing:")));
    QVERIFY(!logs.contains(QStringLiteral("testing distant copy")));
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback step 3: retrying local path:")));
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback step 3: local retry failed, reason:")));
}

void TestDResultsManager::secondLoadIsRefused()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sync();

    LogCapture logs;
    // Another serial number in the same folder, so this run would have a file of its own if the
    // load were accepted.
    QVariantMap other { { "serialNumber", "B999" }, { "sequenceId", "SEQ7" }, { "sequenceVersion", 3 },
                        { "databasesDirectorySavePath", station.savePath() } };
    station.load(DResultsFileInfo::create(other), false);
    QVERIFY(logs.contains(QStringLiteral("ERROR: base de données toujours en utilisation")));
    // A refused load must not close the run that is open.
    QVERIFY(station.available());
    // The open run still records into its own file.
    station.command(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    QCOMPARE(scalar(station.databasePath(), "SELECT count(*) FROM step_exec").toInt(), 1);
}

void TestDResultsManager::invalidLoadsAreRefused_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<bool>("isContinue");
    // The empty serial number stands for a null file info. The other two rows would lead out of
    // the save folder through "../", once as a new run and once as a continued one.
    QTest::newRow("no file info") << QString() << false;
    QTest::newRow("serial number leaving the folder") << "../x" << false;
    QTest::newRow("serial number leaving the folder, continued") << "../x" << true;
}

void TestDResultsManager::invalidLoadsAreRefused()
{
    QFETCH(QString, serialNumber);
    QFETCH(bool, isContinue);

    Station station;
    pDResultsFileInfo info;
    if (!serialNumber.isEmpty()) {
        info = DResultsFileInfo::create({ { "serialNumber", serialNumber }, { "sequenceId", "SEQ7" },
                                          { "sequenceVersion", 3 },
                                          { "databasesDirectorySavePath", station.savePath() } });
    }
    LogCapture logs;
    station.load(info, isContinue);
    QVERIFY(logs.contains(QStringLiteral("ERROR: Invalid data to load database")));
    QVERIFY(!station.available());
    // The data is refused before a path is tried, so even the continued load does not enter the
    // fallback.
    QVERIFY(!logs.contains(QStringLiteral("Fallback")));

    // Still idle: a valid run loads, and nothing was reported for the refused one.
    station.load(station.info(), false);
    QVERIFY(station.available());
    station.sync();
    // The one entry is the answer to sync() itself. A "databaseError" for the refused load would
    // have made it two.
    QCOMPARE(station.sequencer.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("available"), 1, StationTest::c_eventuallyMs);
    // Both loads' emissions, if any, were posted before the second returned.
    QCoreApplication::processEvents();
    QCOMPARE(station.log.count("available"), 1);
}

void TestDResultsManager::closeTurnsUnavailableAtOnce()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sync();
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("available"), 1, StationTest::c_eventuallyMs);

    LogCapture logs;
    bool availableWhileClosing = true;
    // All of this runs in one call on the manager's thread, so its event loop cannot do any
    // deferred work between the close and the two lines after it.
    QMetaObject::invokeMethod(
        station.manager,
        [&] {
            station.manager->sltCloseDataBase();
            availableWhileClosing = station.manager->isDatabaseAvailable();
            // The handler is still going: a load now is refused.
            station.manager->sltLoadDataBase(station.info(), {}, true);
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(!availableWhileClosing);
    QVERIFY(logs.contains(QStringLiteral("ERROR: base de données toujours en utilisation")));
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("available"), 2, StationTest::c_eventuallyMs);

    // Once the deferred deletion has run, the run can be loaded again.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        station.load(station.info(), true);
        return station.available();
    }(), StationTest::c_eventuallyMs);
    // The synchronous close has finished its work when it returns. The two closes that follow find
    // nothing open and must stay silent.
    QMetaObject::invokeMethod(station.manager, [&] { station.manager->sltCloseDataBaseSync(); },
                              Qt::BlockingQueuedConnection);
    QVERIFY(!station.available());
    QMetaObject::invokeMethod(
        station.manager,
        [&] {
            station.manager->sltCloseDataBaseSync();
            station.manager->sltCloseDataBase();
        },
        Qt::BlockingQueuedConnection);
    // Whatever those two closes emitted was posted before the call returned.
    QCoreApplication::processEvents();
    // Four emissions: the first load, its close, the second load and its close. The refused loads
    // and the two closes without a database added none.
    QCOMPARE(station.log.count("available"), 4);
}

void TestDResultsManager::continueReopensAValidRunAndWritesTheExtraValues()
{
    Station station;
    station.startRun({ step("S1", { "A" }) }, { { "JOB_ID", "1" } });
    station.sync();
    // The synchronous close leaves nothing in use, so the load below is accepted at the first try,
    // unlike after sltCloseDataBase().
    QMetaObject::invokeMethod(station.manager, [&] { station.manager->sltCloseDataBaseSync(); },
                              Qt::BlockingQueuedConnection);

    LogCapture logs;
    // The value passed with the load replaces the one that Initialize stored, so JOB_ID goes from
    // 1 to 77. The local file is valid, hence no fallback in the log.
    station.load(station.info(), true, { { "JOB_ID", "77" } });
    QVERIFY(station.available());
    QVERIFY(!logs.contains(QStringLiteral("Fallback")));
    QCOMPARE(scalar(station.databasePath(), "SELECT value FROM sequence_data WHERE name = 'JOB_ID'").toString(),
             QStringLiteral("77"));
}

void TestDResultsManager::continuePlansWhatTheStepInProgressLacks_data()
{
    // Rows taken out of the file before it is continued, as a station
    // stopped while a step's beginning took a commit per row left them.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<int>("added");
    // The first column is the condition of a DELETE, and the second is the number of rows the load
    // has to put back. The condition "0" matches no row and leaves the plan whole.
    QTest::newRow("no action planned") << "step_exec_order = 2" << 3;
    QTest::newRow("the last action not planned") << "step_exec_order = 2 AND action_id = 'R'" << 1;
    // Here the rows that are left have the ranks 2 and 3. The restored action has to get rank 1
    // back and not a rank behind them.
    QTest::newRow("the first action not planned") << "step_exec_order = 2 AND action_id = 'P'" << 1;
    QTest::newRow("the whole plan there") << "0" << 0;
}

void TestDResultsManager::continuePlansWhatTheStepInProgressLacks()
{
    QFETCH(QString, removed);
    QFETCH(int, added);
    Station station;
    station.startRun({ step("S1", { "A" }), step("S2", { "P", "Q", "R" }, true, { { "Q", 2 } }) });
    station.command(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.command(QStringLiteral("EndStep"), { { "stepExecOrder", 1 }, { "doneOk", true } });
    station.command(QStringLiteral("BeginStep"), { { "stepId", "S2" } });
    // The file is closed before the test changes it, so the manager meets the gap when it opens
    // the file again.
    QMetaObject::invokeMethod(station.manager, [&] { station.manager->sltCloseDataBaseSync(); },
                              Qt::BlockingQueuedConnection);
    const QString path = station.databasePath();
    const auto plan = [&path](int order) {
        return queryRows(path, QStringLiteral("SELECT action_id, exec_order, status, retriesLeft FROM steps_actions "
                                              "WHERE step_exec_order = %1 ORDER BY exec_order").arg(order));
    };
    const QList<QVariantList> firstPlan = plan(1);
    QCOMPARE(firstPlan.size(), 1);
    // The expected plan includes the retries: Q has 2 in the sequence, so a restored Q has to get
    // them back as well.
    const QList<QVariantList> wholePlan { { "P", 1, "PENDING", 0 }, { "Q", 2, "PENDING", 2 }, { "R", 3, "PENDING", 0 } };
    QCOMPARE(plan(2), wholePlan);
    QVERIFY(execSql(path, QStringLiteral("DELETE FROM steps_actions WHERE ") + removed));
    // The second step has three actions, so 3 minus the rows to be added is what the DELETE must
    // have left. This checks the setup before the load is tested.
    QCOMPARE(plan(2).size(), 3 - added);

    LogCapture logs;
    station.load(station.info(), true);
    QVERIFY(station.available());
    // The step in progress has its whole plan again; the ended one is kept as it was.
    QCOMPARE(plan(2), wholePlan);
    QCOMPARE(plan(1), firstPlan);
    // The warning goes with an actual repair. Where the plan was whole, the load must not log it.
    QCOMPARE(logs.contains(QStringLiteral("WARNING: the step in progress lacked")), added > 0);

    // The continued step's results find their actions.
    station.command(QStringLiteral("EndAction"),
                    { { "actionId", "P" }, { "stepExecOrder", 2 }, { "doneOk", true }, { "status", 2 } });
    QCOMPARE(scalar(path, "SELECT status FROM steps_actions WHERE step_exec_order = 2 AND action_id = 'P'").toString(),
             QStringLiteral("DONE"));
}

void TestDResultsManager::sequencerWiringRecordsAndClosesTheRun()
{
    ScopedBusRelay relay;
    Peer sequencer(QStringLiteral("Sequencer"), DResultsManager::sequencerUuid(), { "databaseError", "sync" });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("save")));
    const QString path = dir.filePath(QStringLiteral("save/") + c_databaseName);
    LogCapture logs;

    // Built as the sequencer builds it: no parent, moved with its children,
    // reached through queued unique connections, deleted when its thread ends.
    QThread thread;
    thread.setObjectName(QStringLiteral("ThreadForSequencer"));
    // The guarded pointer becomes null when the object is deleted, which is how the test sees
    // below that the end of the thread really deleted it.
    QPointer<DResultsManager> manager = new DResultsManager;
    SequencerSignals side;
    // The two flags have to be combined by a cast. With a unique connection, connect() fails if
    // the same pair is already connected, and the QVERIFY around it would show that.
    const auto queuedUnique = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    QVERIFY(connect(&side, &SequencerSignals::sigLoadDatabase, manager.data(), &DResultsManager::sltLoadDataBase,
                    queuedUnique));
    QVERIFY(connect(&side, &SequencerSignals::sigCloseDatabase, manager.data(), &DResultsManager::sltCloseDataBase,
                    queuedUnique));
    // Objects that live on a finishing thread and are marked with deleteLater() by its finished
    // signal are still deleted by that thread before it ends.
    connect(&thread, &QThread::finished, manager.data(), &QObject::deleteLater);
    manager->moveToThreadWithChildren(&thread);
    thread.start();

    const pDResultsFileInfo info = DResultsFileInfo::create(
        { { "serialNumber", "A1234" }, { "sequenceId", "SEQ7" }, { "sequenceVersion", 3 },
          { "sequenceName", "frontdoor" }, { "databasesDirectorySavePath", dir.filePath(QStringLiteral("save")) } });
    // The emission only posts the load. The test then polls for the database before it sends
    // commands, since the bus and the signal are two separate ways to the manager and have no
    // order between them.
    emit side.sigLoadDatabase(info, QVariantMap(), false);
    QTRY_VERIFY_WITH_TIMEOUT(manager->isDatabaseAvailable(), StationTest::c_eventuallyMs);
    auto send = [&](const QString &code, const QVariantMap &data) { sequencer.send(code, data); };
    send(QStringLiteral("Initialize"),
         { { "kestrinName", "ST1" }, { "sequenceJson", sequenceJson({ step("S1", { "A" }) }) } });
    send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    send(QStringLiteral("GetSequenceName"), { { "returnCommand", "sync" } });
    // The answer shows that Initialize and BeginStep were handled, so the stop below falls in the
    // middle of a step.
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(sequencer.last().code, QStringLiteral("sync"));

    // The station stops mid-run: the run is closed before the call returns.
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "sltCloseDataBaseSync", Qt::BlockingQueuedConnection));
    QVERIFY(!manager->isDatabaseAvailable());
    // Asked before the thread ends, so it is the close that lets go of the file, not the deletion
    // of the manager.
    QVERIFY(!processHoldsFile(path));
    thread.quit();
    QVERIFY(thread.wait(StationTest::c_eventuallyMs));
    QVERIFY(manager.isNull());

    // Closing does not end the step: it stays IN_PROGRESS in the file.
    QCOMPARE(scalar(path, QStringLiteral("SELECT status FROM step_exec WHERE step_id = 'S1'")).toString(),
             QStringLiteral("IN_PROGRESS"));
    QCOMPARE(scalar(path, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    // A journal left beside the file would mean that a transaction was not finished.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    // These are fragments of Qt's warnings about types it cannot queue, timers and database
    // connections used on the wrong thread, and connections removed while in use.
    for (const char *trouble : { "Cannot queue", "Timers cannot", "still in use", "different thread" })
        QVERIFY2(!logs.contains(QLatin1String(trouble)), trouble);
}

void TestDResultsManager::renameDatabase()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sync();
    // The new name differs from the old one in its status part alone, O in place of P.
    const QString newPath = station.savePath() + QStringLiteral("/A1234_SEQ7_3_frontdoor_O.sqlite");
    station.command(QStringLiteral("RenameDatabase"), { { "name", newPath } });

    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("renamed"), 1, StationTest::c_eventuallyMs);
    // The signal carries the success, the old path and the new path. On failure the old path is
    // empty and the requested one is still given.
    QCOMPARE(station.log.last("renamed"), (QVariantList { true, station.databasePath(), newPath }));
    QVERIFY(QFile::exists(newPath));
    QVERIFY(!QFile::exists(station.databasePath()));

    // The folder "missing" does not exist, so this rename cannot succeed. The file has to stay
    // where the first rename put it.
    const QString unreachable = station.savePath() + QStringLiteral("/missing/A1234_SEQ7_3_frontdoor_K.sqlite");
    station.command(QStringLiteral("RenameDatabase"), { { "name", unreachable } });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("renamed"), 2, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("renamed"), (QVariantList { false, QString(), unreachable }));
    QVERIFY(QFile::exists(newPath));
}

void TestDResultsManager::theRunsFileStaysOpenUntilTheRunEnds()
{
    Station station;
    station.startRun({ step("S1", { "A", "B" }) });
    station.command(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    const QString path = station.databasePath();
    // Both actions send the same results, so the events differ in their action alone and can be
    // counted.
    const auto endOf = [](const char *actionId) {
        return QVariantMap { { "actionId", actionId }, { "doneOk", true }, { "status", 2 },
                             { "results", QVariantMap { { "torque", 12.5 } } } };
    };

    // The run's results come further apart than one command's statements:
    // the file stays open between them.
    letTimePass(5 * Database::burstDelayMs);
    station.command(QStringLiteral("EndAction"), endOf("A"));
    // Five times the burst delay is long enough for a close tied to the end of a burst of
    // statements to have happened. The descriptor must still be there after it.
    letTimePass(5 * Database::burstDelayMs);
    QVERIFY(processHoldsFile(path));

    // Open, it is whole and holds what was recorded for another process.
    const QString check = QStringLiteral("import sqlite3, sys\n"
                                         "c = sqlite3.connect(sys.argv[1])\n"
                                         "print(c.execute('PRAGMA integrity_check').fetchone()[0],"
                                         " c.execute('SELECT count(*) FROM events').fetchone()[0])\n");
    // The first word is the verdict of the integrity check and the number is the count of events.
    // One result was sent, so another process has to see one event while the manager keeps the
    // file open.
    QCOMPARE(runPython(check, { path }), QStringLiteral("ok 1"));

    station.command(QStringLiteral("EndAction"), endOf("B"));
    // The status and the rename end the run. After them the manager must not hold a descriptor,
    // although neither a close nor a second load was asked for.
    station.command(QStringLiteral("UpdateSequenceStatus"), { { "sequenceStatus", 2 } });
    const QString closed = station.savePath() + QStringLiteral("/A1234_SEQ7_3_frontdoor_O.sqlite");
    station.command(QStringLiteral("RenameDatabase"), { { "name", closed } });

    // At the run's end the file is let go: another process renames and
    // copies it, and the copy is whole, without a journal beside it.
    QVERIFY(!processHoldsFile(closed));
    QVERIFY(!QFile::exists(closed + QStringLiteral("-journal")));
    const QString moved = station.savePath() + QStringLiteral("/moved.sqlite");
    const QString copy = station.savePath() + QStringLiteral("/copy.sqlite");
    const QString take = QStringLiteral("import os, shutil, sys\n"
                                        "os.rename(sys.argv[1], sys.argv[2])\n"
                                        "shutil.copyfile(sys.argv[2], sys.argv[3])\n");
    // The script prints nothing when it succeeds, so an empty text is the good result. A failure
    // would give the error text of python3.
    QCOMPARE(runPython(take, { closed, moved, copy }), QString());
    // Two results were recorded, so the copy holds two events. The check runs on the copy, which
    // shows that the database file alone carries them.
    QCOMPARE(runPython(check, { copy }), QStringLiteral("ok 2"));
}

void TestDResultsManager::renameWithoutDatabaseReportsALostDatabase()
{
    Station station;
    LogCapture logs;
    // Nothing was loaded before. Other tests use this report as a marker where a query would not
    // be answered.
    station.sequencer.send(QStringLiteral("RenameDatabase"), { { "name", station.databasePath() } });

    station.expectDatabaseError("DResultsManager_access_to_database_lost_err_msg");
    QVERIFY(logs.contains(QStringLiteral("ERROR: command RenameDatabase failed")));
}

void TestDResultsManager::withoutBusTheSlotsStillWork()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LogCapture logs;
    // No relay exists in this test, so the manager finds no bus. It lives on the test's own
    // thread, and its slots can be called directly.
    DResultsManager manager;
    QVERIFY(logs.contains(QStringLiteral("ERROR: DResultsManager could not connect to messenger")));

    const pDResultsFileInfo info =
        DResultsFileInfo::create({ { "serialNumber", "A1234" }, { "sequenceId", "SEQ7" }, { "sequenceVersion", 3 },
                                   { "databasesDirectorySavePath", dir.path() } });
    manager.sltLoadDataBase(info, {}, false);
    QVERIFY(manager.isDatabaseAvailable());
    manager.sltCloseDataBaseSync();
    QVERIFY(!manager.isDatabaseAvailable());

    // Nothing to report to: the failure still shows in the log.
    manager.sltLoadDataBase(info, {}, true);
    // Initialize never ran, so the first load left no file in the folder, and continuing finds
    // neither a local nor a distant source.
    QVERIFY(!manager.isDatabaseAvailable());
    QVERIFY(logs.contains(QStringLiteral("[DResultsManager] Fallback END: all sources failed for")));
}

void TestDResultsManager::answersAndLoopBacks()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sync();
    station.log.watch(station.manager, &DResultsManager::sigReportExamplePreviewBuilt, QStringLiteral("preview"));
    station.log.watch(station.manager, &DResultsManager::sigPdfGeneratedFromResultFile, QStringLiteral("fromFile"));
    // Calls the manager's answer function on its own thread and waits for it. A null id is passed
    // on as an empty text, which stands for an answer without a receiver.
    const auto answer = [&](const QString &srcCommand, const QUuid &destination, bool success,
                            const QVariantMap &values, const QString &returnCommand) {
        DResultsManager *manager = station.manager;
        QMetaObject::invokeMethod(
            manager,
            [=] {
                manager->sendReturnValue(srcCommand, destination.isNull() ? QString() : destination.toString(),
                                         success, values, returnCommand);
            },
            Qt::BlockingQueuedConnection);
    };

    answer(QStringLiteral("GetX"), QUuid(), true, {}, QString());
    // The values bring their own "success" and "lastError". The answer has true and an empty text
    // in their place, so the arguments of the call win over the map. The call before it had no
    // receiver, hence a count of 1.
    answer(QStringLiteral("GetX"), station.clientId, true,
           { { "success", false }, { "lastError", "stale" }, { "count", 1 } }, QString());
    QTRY_COMPARE_WITH_TIMEOUT(station.client.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.client.last().code, QStringLiteral("ReturnValue"));
    QCOMPARE(station.client.last().data,
             (QVariantMap { { "srcCommand", "GetX" },
                            { "returnValues", QVariantMap { { "count", 1 }, { "success", true }, { "lastError", "" } } } }));
    // A return command replaces "ReturnValue" as the code of the answer.
    answer(QStringLiteral("GetX"), station.clientId, false, {}, QStringLiteral("sequenceInfo"));
    QTRY_COMPARE_WITH_TIMEOUT(station.client.count(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(station.client.last().code, QStringLiteral("sequenceInfo"));

    // Answers the manager gives itself for the report slots become signals and end the run's database.
    const QUuid self = DResultsManager::resultsManagerUuid();
    answer(DResultsManager::c_buildReportExamplePreviewCode, self, true, { { "output", "/out/a.pdf" } }, QString());
    // The answer is addressed to the manager itself and comes back to it over the bus. It is
    // turned into a signal with the success and the output path.
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("preview"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("preview"), (QVariantList { true, "/out/a.pdf" }));
    QVERIFY(!station.available());
    answer(DResultsManager::c_generatePdfFromResultFileCode, self, false,
           { { "output", "/out/b.pdf" }, { "lastError", "no template" } }, QString());
    answer(DResultsManager::c_generatePdfFromResultFileCode, self, true, { { "output", "/out/c.pdf" } }, QString());
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("fromFile"), 2, StationTest::c_eventuallyMs);
    // A failure carries the text of "lastError", and a success carries a fixed sentence. The two
    // emissions keep the order in which the answers were given.
    QCOMPARE(station.log.emissions("fromFile"),
             (QList<QVariantList> { { false, "/out/b.pdf", "no template" },
                                    { true, "/out/c.pdf", "PDF generated successfully" } }));
    // Still the two answers from above: what the manager sends to itself does not reach the
    // client.
    QCOMPARE(station.client.count(), 2);
}

void TestDResultsManager::queryAnswers()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sync();

    // No step has begun, so the order is -1 and the status is UNDEFINED. The query still counts as
    // a success, since having no step is not an error.
    Reply reply = station.ask(QStringLiteral("GetStepStatus"), {});
    QCOMPARE(reply.code, QStringLiteral("ReturnValue"));
    QCOMPARE(reply.data, (QVariantMap { { "srcCommand", "GetStepStatus" },
                                        { "returnValues", QVariantMap { { "currentStepExecOrder", -1 },
                                                                        { "stepStatus", "UNDEFINED" },
                                                                        { "success", true },
                                                                        { "lastError", "" } } } }));

    reply = station.ask(QStringLiteral("GetStepStatus"), { { "returnCommand", "myAnswer" } });
    QCOMPARE(reply.code, QStringLiteral("myAnswer"));

    // An id that no plugin has gives a list with one empty row, not an empty list. A reader
    // therefore has to look into the row and not at the size.
    reply = station.ask(QStringLiteral("GetPlugin"), { { "pluginId", "{00000000-0000-0000-0000-0000000000ff}" } });
    QVariantMap values = reply.data.value("returnValues").toMap();
    QCOMPARE(values.value("success").toBool(), true);
    const Def::Plugin::Rows plugins = values.value("plugins").value<Def::Plugin::Rows>();
    QCOMPARE(plugins.size(), 1);
    QVERIFY(plugins.first().isEmpty());

    reply = station.ask(QStringLiteral("GetSequenceData"), { { "nameFilter", "sequence_json" } });
    const Def::SequenceData::Rows entry =
        reply.data.value("returnValues").toMap().value("sequenceData").value<Def::SequenceData::Rows>();
    QCOMPARE(entry.size(), 1);
    QCOMPARE(entry.first().value(Def::SequenceData::Column::Name).toString(), QStringLiteral("sequence_json"));

    // A plain list of numbers is not taken as a choice of columns. The answer has all three
    // columns, as if the key were absent.
    reply = station.ask(QStringLiteral("GetSequenceData"),
                        { { "nameFilter", "sequence_json" }, { "columns", QVariantList { 0 } } });
    const Def::SequenceData::Row row =
        reply.data.value("returnValues").toMap().value("sequenceData").value<Def::SequenceData::Rows>().value(0);
    QCOMPARE(row.keys(), (QList<Def::SequenceData::Column> { Def::SequenceData::Column::Name,
                                                              Def::SequenceData::Column::Value,
                                                              Def::SequenceData::Column::Visible }));

    const Def::SequenceData::Columns nameOnly { Def::SequenceData::Column::Name };
    // Wrapped in its own type, the list of columns is taken, and the rows hold the name alone.
    // There is one row because startRun() was given no annex data, which leaves sequence_json.
    reply = station.ask(QStringLiteral("GetSequenceData"), { { "columns", QVariant::fromValue(nameOnly) } });
    const Def::SequenceData::Rows names =
        reply.data.value("returnValues").toMap().value("sequenceData").value<Def::SequenceData::Rows>();
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first().keys(), nameOnly);
}

void TestDResultsManager::queriesAnswerTheirKeys_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariantMap>("request");
    QTest::addColumn<QStringList>("keys");
    // The last column lists the keys particular to each answer. "success" and "lastError" are in
    // each of them and are added by the test.
    QTest::newRow("GetSequenceName") << "GetSequenceName" << QVariantMap() << QStringList { "sequenceName" };
    QTest::newRow("GetSequenceStatus") << "GetSequenceStatus" << QVariantMap() << QStringList { "sequenceStatus" };
    QTest::newRow("GetCurrentStepExecOrder")
        << "GetCurrentStepExecOrder" << QVariantMap() << QStringList { "currentStepExecOrder" };
    QTest::newRow("GetStepStatus") << "GetStepStatus" << QVariantMap { { "stepExecOrder", 1 } }
                                   << QStringList { "currentStepExecOrder", "stepStatus" };
    QTest::newRow("GetSequenceJson") << "GetSequenceJson" << QVariantMap() << QStringList { "sequenceJson" };
    QTest::newRow("GetActionStatus") << "GetActionStatus" << QVariantMap { { "actionId", "A" } }
                                     << QStringList { "actionId", "actionStatus", "currentStepExecOrder" };
    QTest::newRow("GetLastError") << "GetLastError" << QVariantMap() << QStringList { "lastErrorObject" };
    QTest::newRow("GetLastStepExecInProgress")
        << "GetLastStepExecInProgress" << QVariantMap() << QStringList { "stepExec" };
    QTest::newRow("GetPlugin") << "GetPlugin" << QVariantMap() << QStringList { "plugins" };
    QTest::newRow("GetUnit") << "GetUnit" << QVariantMap { { "type", "torque" } } << QStringList { "units" };
    QTest::newRow("GetExecutedActions") << "GetExecutedActions" << QVariantMap { { "stepExecOrder", 1 } }
                                        << QStringList { "currentStepExecOrder", "executedAction" };
    QTest::newRow("GetLastExecutedActions")
        << "GetLastExecutedActions" << QVariantMap() << QStringList { "executedAction" };
    QTest::newRow("GetSequenceData") << "GetSequenceData" << QVariantMap() << QStringList { "sequenceData" };
    QTest::newRow("GetStep") << "GetStep" << QVariantMap { { "stepId", "S1" } } << QStringList { "step" };
    QTest::newRow("GetExecutedStep") << "GetExecutedStep" << QVariantMap() << QStringList { "stepExec" };
    // The order is given as a text here, so the query has to accept "1" as well as the number 1.
    QTest::newRow("GetExecutedStepAction") << "GetExecutedStepAction"
                                           << QVariantMap { { "actionId", "A" }, { "stepExecOrder", "1" } }
                                           << QStringList { "stepAction" };
    QTest::newRow("GetEvents") << "GetEvents" << QVariantMap { { "stepExecOrder", 1 } } << QStringList { "events" };
}

void TestDResultsManager::queriesAnswerTheirKeys()
{
    QFETCH(QString, code);
    QFETCH(QVariantMap, request);
    QFETCH(QStringList, keys);

    Station station;
    station.setUser(QStringLiteral("alice"));
    station.load(station.info(), false);
    // Sent directly and not through startRun(), because the units have to be in the message for
    // GetUnit to find one.
    station.sequencer.send(QStringLiteral("Initialize"),
                           { { "kestrinName", "ST1" },
                             { "sequenceJson", sequenceJson({ step("S1", { "A", "B" }) }) },
                             { "units", QVariant::fromValue(QList<QVariantMap> { { { "torque", "Nm" } } }) } });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.command(QStringLiteral("EndAction"), { { "actionId", "A" }, { "doneOk", true }, { "status", 2 } });

    const Reply reply = station.ask(code, request);
    QCOMPARE(reply.code, QStringLiteral("ReturnValue"));
    QCOMPARE(reply.data.value("srcCommand").toString(), code);
    const QVariantMap values = reply.data.value("returnValues").toMap();
    keys << "success" << "lastError";
    // QVariantMap gives its keys sorted, so the expected ones are sorted too. The comparison is
    // exact: an extra key in an answer fails as well as a missing one.
    std::sort(keys.begin(), keys.end());
    QCOMPARE(values.keys(), keys);
    QCOMPARE(values.value("success").toBool(), true);
    QCOMPARE(values.value("lastError").toString(), QString());

    // A few answers that show the read behind the command.
    if (code == QLatin1String("GetStepStatus"))
        QCOMPARE(values.value("stepStatus").toString(), QStringLiteral("IN_PROGRESS"));
    if (code == QLatin1String("GetActionStatus"))
        QCOMPARE(values.value("actionStatus").toString(), QStringLiteral("DONE"));
    if (code == QLatin1String("GetSequenceJson"))
        QCOMPARE(values.value("sequenceJson").toByteArray(), sequenceJson({ step("S1", { "A", "B" }) }));
    if (code == QLatin1String("GetUnit")) {
        const Def::Unit::Rows units = values.value("units").value<Def::Unit::Rows>();
        QCOMPARE(units.size(), 1);
        QCOMPARE(units.first().value(Def::Unit::Column::Value).toString(), QStringLiteral("Nm"));
    }
    if (code == QLatin1String("GetExecutedStepAction")) {
        const Def::StepActions::Row row = values.value("stepAction").value<Def::StepActions::Row>();
        QCOMPARE(row.value(Def::StepActions::Column::Status).toString(), QStringLiteral("DONE"));
    }
    if (code == QLatin1String("GetEvents"))
        QCOMPARE(values.value("events").value<Def::Event::Rows>().size(), 1);
    // Two rows although A alone has a result: the list also contains B, which is planned but not
    // done.
    if (code == QLatin1String("GetLastExecutedActions"))
        QCOMPARE(values.value("executedAction").value<Def::ExecutedAction::Rows>().size(), 2);
}

void TestDResultsManager::queriesWithoutTheirParametersAreNotAnswered_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QVariantMap>("data");
    // The rows with a database each leave out something their query cannot do without: the action
    // id, the step id, the step order or the name sent as "kestrinName".
    QTest::newRow("GetActionStatus") << true << QStringList { "GetActionStatus" }
                                     << QVariantMap { { "stepExecOrder", 1 } };
    QTest::newRow("GetStep") << true << QStringList { "GetStep" } << QVariantMap();
    QTest::newRow("GetExecutedStepAction without order")
        << true << QStringList { "GetExecutedStepAction" } << QVariantMap { { "actionId", "A" } };
    QTest::newRow("GetExecutedStepAction without action")
        << true << QStringList { "GetExecutedStepAction" } << QVariantMap { { "stepExecOrder", 1 } };
    QTest::newRow("GetSequenceInfo") << true << QStringList { "GetSequenceInfo" } << QVariantMap();
    // Every query, with all it could need: only the missing database silences it.
    QTest::newRow("no database") << false
                                 << QStringList { "GetSequenceName", "GetSequenceStatus", "GetCurrentStepExecOrder",
                                                  "GetStepStatus", "GetSequenceData", "GetPlugin", "GetUnit",
                                                  "GetStep", "GetSequenceInfo", "GetExecutedStep",
                                                  "GetExecutedStepAction", "GetEvents", "GetSequenceJson",
                                                  "GetActionStatus", "GetExecutedActions",
                                                  "GetLastExecutedActions", "GetLastStepExecInProgress",
                                                  "GetLastError" }
                                 << QVariantMap { { "actionId", "A" }, { "stepId", "S1" }, { "stepExecOrder", 1 },
                                                  { "kestrinName", "ST1" } };
}

void TestDResultsManager::queriesWithoutTheirParametersAreNotAnswered()
{
    QFETCH(bool, loaded);
    QFETCH(QStringList, codes);
    QFETCH(QVariantMap, data);

    Station station;
    if (loaded) {
        station.startRun({ step("S1", { "A" }) });
        station.sync();
    }
    // The queries are sent without waiting, because no answer is expected. The probe below comes
    // later, so an answer to one of them would already be counted with it.
    for (const QString &code : codes)
        station.client.send(code, data);
    if (!loaded) {
        // Without a database the probe would not be answered either. The
        // lost-database report to a rename proves the query was handled
        // first; then a database is loaded for the probe.
        station.sequencer.send(QStringLiteral("RenameDatabase"), { { "name", station.databasePath() } });
        QTRY_COMPARE_WITH_TIMEOUT(station.sequencer.count(), 1, StationTest::c_eventuallyMs);
        station.load(station.info(), false);
    }
    const Reply reply = station.ask(QStringLiteral("GetSequenceName"), {});
    // The single entry is the answer to the probe. This shows that a query without what it needs
    // is passed over in silence and not answered as a failure.
    QCOMPARE(station.client.count(), 1);
    QCOMPARE(reply.data.value("srcCommand").toString(), QStringLiteral("GetSequenceName"));
}

void TestDResultsManager::sequenceInfoOfAContinuedRun()
{
    Station station;
    station.startRun({ step("S1", { "X1" }), step("S2", { "X2" }), step("S3", { "X3" }), step("S4", { "A1", "A2" }) });
    for (const QString id : { "S1", "S2", "S3" }) {
        station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", id } });
        station.sequencer.send(QStringLiteral("EndStep"), { { "doneOk", true } });
    }
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S4" } });
    station.sequencer.send(QStringLiteral("EndAction"),
                           { { "actionId", "A1" }, { "doneOk", true }, { "status", 2 },
                             { "results", QVariantMap { { "n", 1 } } } });
    // A1 gets a second result, so two events compete for its last results: the first with n = 1
    // and the second with n = 2.
    station.sequencer.send(QStringLiteral("EndAction"),
                           { { "actionId", "A1" }, { "doneOk", true }, { "status", 2 },
                             { "results", QVariantMap { { "n", 2 } } } });
    station.command(QStringLiteral("SetActionAsToDo"), { { "actionId", "A2" } });
    // Both results of A1 within one second, as a fast tool gives them.
    QVERIFY(execSql(station.databasePath(), "UPDATE events SET datetime = '2026-01-05 10:00:00'"));

    // The return command "other" is not followed: the answer comes as "sequenceInfo". The client
    // listens for both names, so it would see either.
    const Reply reply = station.ask(QStringLiteral("GetSequenceInfo"),
                                    { { "kestrinName", "ST9" }, { "returnCommand", "other" } });
    QCOMPARE(reply.code, QStringLiteral("sequenceInfo"));
    const QVariantMap values = reply.data.value("returnValues").toMap();
    QCOMPARE(values.value("success").toBool(), true);
    QCOMPARE(values.value("currentStepExec").toInt(), 4);
    QCOMPARE(values.value("currentStepId").toString(), QStringLiteral("S4"));
    // A1 is done and A2 was set to be done, so A2 is the action to go on with.
    QCOMPARE(values.value("currentActionId").toString(), QStringLiteral("A2"));
    QCOMPARE(values.value("sequenceStatus").toString(), QStringLiteral("TODO"));
    const QVariantMap steps = values.value("steps").toMap();
    QCOMPARE(steps.value("S1").toMap().value("status").toString(), QStringLiteral("OK"));
    QCOMPARE(steps.value("S1").toMap().value("stepExecOrder").toInt(), 1);
    const QVariantMap a1 = steps.value("S4").toMap().value("actions").toMap().value("A1").toMap();
    QCOMPARE(a1.value("status").toString(), QStringLiteral("DONE"));
    // With equal times the event recorded first is the one given, so n is 1.
    QCOMPARE(a1.value("lastResults").toString(), QStringLiteral("[{\"n\":1}]"));
    QVERIFY(values.value("sequenceData").toMap().contains("sequence_json"));
    // The order before the current one is 3, and it is looked up among step ids. None of S1 to S4
    // reads as "3", so the key is missing.
    QVERIFY(!values.contains("lastStepState"));

    QCOMPARE(station.ask(QStringLiteral("GetCurrentStepExecOrder"), {})
                 .data.value("returnValues").toMap().value("currentStepExecOrder").toInt(),
             4);
    // The name sent with GetSequenceInfo has replaced the ST1 of Initialize, so that query also
    // changes what the manager answers later.
    QCOMPARE(station.ask(QStringLiteral("GetSequenceName"), {})
                 .data.value("returnValues").toMap().value("sequenceName").toString(),
             QStringLiteral("ST9"));
}

void TestDResultsManager::sequenceInfoWithoutStepInProgress()
{
    Station station;
    station.startRun({ step("S1", { "A" }), step("S2", { "B" }) });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    station.command(QStringLiteral("EndStep"), { { "doneOk", true } });
    // Without its row the sequence has no status to read, which the answer gives as "Undefined".
    QVERIFY(execSql(station.databasePath(), "DELETE FROM sequence"));
    const auto currentOrder = [&] {
        return station.ask(QStringLiteral("GetCurrentStepExecOrder"), {})
            .data.value("returnValues").toMap().value("currentStepExecOrder").toInt();
    };
    // The step has ended, but the manager still holds its order as the current one. The same
    // question after GetSequenceInfo gives -1, so that query resets the value from what it finds
    // in the file.
    QCOMPARE(currentOrder(), 1);

    const QVariantMap values =
        station.ask(QStringLiteral("GetSequenceInfo"), { { "kestrinName", "ST1" } }).data.value("returnValues").toMap();
    QCOMPARE(values.value("currentStepExec").toInt(), -1);
    QCOMPARE(values.value("currentStepId").toString(), QString());
    QVERIFY(!values.contains("currentActionId"));
    QVERIFY(!values.contains("lastStepState"));
    QCOMPARE(values.value("sequenceStatus").toString(), QStringLiteral("Undefined"));
    QCOMPARE(values.value("steps").toMap().value("S1").toMap().value("status").toString(), QStringLiteral("OK"));
    // S2 was never begun. It is still a key of the map or reads as absent, and in both cases its
    // value is an empty map.
    QCOMPARE(values.value("steps").toMap().value("S2").toMap(), QVariantMap());
    // A continued run without a step in progress starts from none.
    QCOMPARE(currentOrder(), -1);
}

void TestDResultsManager::failedReadsAreAnsweredAsFailures()
{
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sync();
    // The tables are dropped through a connection of the test's own, while the manager goes on
    // with its run. The reads that need them fail from here on, and sequence_data can still be
    // read.
    QVERIFY(execSql(station.databasePath(), "DROP TABLE sequence"));
    QVERIFY(execSql(station.databasePath(), "DROP TABLE step_exec"));

    LogCapture logs;
    QVariantMap values =
        station.ask(QStringLiteral("GetSequenceInfo"), { { "kestrinName", "ST1" } }).data.value("returnValues").toMap();
    QCOMPARE(values.value("success").toBool(), false);
    // What could be read is sent all the same.
    QVERIFY(values.value("sequenceData").toMap().contains("sequence_json"));
    QCOMPARE(values.value("currentStepExec").toInt(), -1);
    QCOMPARE(values.value("sequenceStatus").toString(), QStringLiteral("Undefined"));
    // The log line may be written after the answer has been sent, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(QStringLiteral("ERROR: command cmdGetSequenceInfo failed")), StationTest::c_eventuallyMs);

    // The status query answers success whatever its read gives.
    values = station.ask(QStringLiteral("GetSequenceStatus"), {}).data.value("returnValues").toMap();
    QCOMPARE(values.value("success").toBool(), true);
    // This query spells the missing status in capitals, unlike the "Undefined" of GetSequenceInfo.
    // The reason for the failed read is in "lastError", although success is true.
    QCOMPARE(values.value("sequenceStatus").toString(), QStringLiteral("UNDEFINED"));
    QVERIFY(!values.value("lastError").toString().isEmpty());

    values = station.ask(QStringLiteral("GetExecutedStep"), {}).data.value("returnValues").toMap();
    QCOMPARE(values.value("success").toBool(), false);
    QVERIFY(values.value("stepExec").value<Def::StepExec::Rows>().isEmpty());
}

void TestDResultsManager::lastStepStateIsLookedUpByTheOrderBeforeTheCurrentOne()
{
    // The steps map is keyed by step id, yet the previous execution is
    // looked up under its order: the state comes from the step whose id
    // reads as that order, not from the execution before the current one.
    Station station;
    station.startRun({ step("2", { "A" }), step("S1", { "B" }), step("S3", { "C" }) });
    for (const QString id : { "2", "S1" }) {
        station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", id } });
        // Step "2" ends well and S1 does not, so the two possible sources of the last state have
        // different values.
        station.sequencer.send(QStringLiteral("EndStep"), { { "doneOk", id == QLatin1String("2") } });
    }
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S3" } });
    station.sync();

    const QVariantMap values =
        station.ask(QStringLiteral("GetSequenceInfo"), { { "kestrinName", "ST1" } }).data.value("returnValues").toMap();
    QCOMPARE(values.value("currentStepExec").toInt(), 3);
    const QVariantMap steps = values.value("steps").toMap();
    QCOMPARE(steps.value("S1").toMap().value("status").toString(), QStringLiteral("NOK"));
    QCOMPARE(steps.value("2").toMap().value("status").toString(), QStringLiteral("OK"));
    // S3 is the third execution, so the order before it is 2. That was S1, with NOK, but the key
    // "2" finds the step that ran first, with OK.
    QCOMPARE(values.value("lastStepState").toString(), QStringLiteral("OK"));
}

void TestDResultsManager::lastResultsReadEventTimesAsUtc()
{
    // Stored times are UTC; on a station whose clock skips 02:00-03:00 that
    // morning, the later result still has to win.
    const EnvironmentGuard timeZone("TZ", "Europe/Paris");
    Station station;
    station.startRun({ step("S1", { "A" }) });
    station.sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
    for (int n : { 1, 2 })
        station.sequencer.send(QStringLiteral("EndAction"), { { "actionId", "A" },
                                                              { "doneOk", true },
                                                              { "status", 3 },
                                                              { "retriesLeft", 1 },
                                                              { "results", QVariantMap { { "n", n } } } });
    // Both events have to be in the file before their times are overwritten.
    station.sync();
    // On 29 March 2026 the clocks in Paris go from 02:00 to 03:00, so 02:30 does not exist there
    // as a local time. Read as UTC, 01:59 comes 31 minutes before 02:30, and the result with n = 2
    // is the last one.
    QVERIFY(execSql(station.databasePath(), "UPDATE events SET datetime = '2026-03-29 01:59:00' WHERE id = 1"));
    QVERIFY(execSql(station.databasePath(), "UPDATE events SET datetime = '2026-03-29 02:30:00' WHERE id = 2"));

    const QVariantMap values =
        station.ask(QStringLiteral("GetSequenceInfo"), { { "kestrinName", "ST1" } }).data.value("returnValues").toMap();
    QCOMPARE(values.value("steps").toMap().value("S1").toMap().value("actions").toMap().value("A").toMap()
                 .value("lastResults").toString(),
             QStringLiteral("[{\"n\":2}]"));
}

// Creates a QCoreApplication, whose event loop the waiting macros and the queued signals of these
// tests need. No display is required.
QTEST_GUILESS_MAIN(TestDResultsManager)
#include "tst_d_results_manager.moc"
