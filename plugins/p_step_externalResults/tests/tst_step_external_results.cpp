// The external-results step over the real plug-in manager and bus; the test
// plays the sequence runner, which answers "updateSequenceParameters" with
// the sequence parameters. The other run lies in real folders (results
// databases named as the results manager names them, report PDFs), or on
// another station: the real API server with its "checkStatus" and
// "getResultfile" routes on a loopback port.

#include <test_support/closed_tcp_port.h>
#include <results_management/d_results_file_info.h>
#include <external_results_timings.h>
#include <http_api_bench.h>
#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <information_server/results_server_worker.h>
#include <step_plugin_fixture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>


#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using StationTest::LogCapture;
using StationTest::StepPluginFixture;
using StationTest::StepRunner;

namespace {

const QUuid c_pluginId(QStringLiteral("{4f8c312c-c58e-4a42-9a9b-41061af482a0}"));
const QString c_update = QStringLiteral("updateSequenceParameters");
const QString c_stepReturn = QStringLiteral("stepReturn");
// A report with a NUL and bytes above 127 in it, which must arrive unchanged.
const char c_report9Bytes[] = "%PDF-1.4\n\x00\x01\xff\r\nversion 9\n%%EOF\n";
// The length has to be given: built from the pointer alone, the array would end at the NUL after
// the first line. sizeof also counts the literal's closing NUL, hence the minus one.
const QByteArray c_report9(c_report9Bytes, sizeof(c_report9Bytes) - 1);
const QByteArray c_report10 = QByteArrayLiteral("%PDF-1.4\nversion 10\n%%EOF\n");

// Without content it makes an empty file, which is enough for the databases in these tests: the
// step takes version and status letter from their names.
bool writeFile(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file gives a text of its own, so that it cannot be taken for an empty report and
    // shows up clearly in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

//! The step map of a run named by tags, "SN1" / "SEQ1" / "Name" once replaced.
QVariantMap stepMap(const QVariantMap &extra = {})
{
    QVariantMap map { { "id", "ER1" },
                      { "saveIn", "OTHER_STATUS" },
                      { "resultLocationType", "folder" },
                      { "importAndMerge", true },
                      { "sequenceId", "{{OTHER_ID}}" },
                      { "sequenceName", "Name" },
                      { "serialNumber", "{{SERIAL_NUMBER}}" },
                      { "actions", QVariantList { QVariantMap { { "id", "a1" } }, QVariantMap { { "id", "a2" } } } } };
    // insert replaces the value of an existing key, so a test can change or blank a default as
    // well as add an entry.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

// A successful step is awaited by its stepFinished event. A failed one is awaited by its two
// actionFinished events, because it does not finish before a skip.
class TestStepExternalResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void identity();
    void folderStatusAndNewestReportArePlaced();
    void statusOnlyFinishesWithoutReport();
    void folderFailuresReportFailedActions_data();
    void folderFailuresReportFailedActions();
    void skipEndsEvenAFailedStart();
    void wildcardsInTheSerialAreLiteral();

    void stationStatusAndReportAreFetched();
    void stationOverMutualTls();
    void stationErrorCodeFailsWithNok();
    void failedFileRequestIsNotRetried();
    void stationStatusWithoutReport_data();
    void stationStatusWithoutReport();
    void deadStationIsAskedTenTimesMore();
    void skipDuringTheRetryPauseEndsTheStep();
    void unavailableServiceSendsNothing();

private:
    // An empty second argument stands for the default parameters. A test that wants the step to
    // receive an empty map has to call the fixture itself.
    bool start(const QVariantMap &map, const QVariantMap &parameters = {});
    StepRunner &runner() { return m_fixture.runner(); }
    QVariantMap parameters(const QVariantMap &extra = {}) const;
    // The save path and "run-7" come from parameters(), and the 1 is the step's stepExecOrder.
    QString placedReport() const { return m_current.filePath(QStringLiteral("pdf/run-7/1.pdf")); }
    //! The action events' statuses, in order.
    QList<int> actionStatuses();
    //! The messages of the "stepReturn" events.
    QStringList messages();
    std::unique_ptr<ResultsServer> startStation();

    StepPluginFixture m_fixture { c_pluginId };
    HttpApiTest::ServiceBench m_services;
    // Made anew by init(), unlike m_current, which lives as long as the test object and has only
    // its "pdf" folder removed between tests.
    std::unique_ptr<QTemporaryDir> m_other;
    QTemporaryDir m_current;
    // The port init() sets up for the station. Nobody listens on it until a test calls
    // startStation().
    quint16 m_port = 0;
    // Shortens the retry pause for as long as it holds a value; cleanup() empties it.
    std::optional<StationTimings::Override> m_shortPause;
};

void TestStepExternalResults::initTestCase()
{
    QString error;
    QVERIFY2(m_services.initialise(&error), qPrintable(error));
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_external_results")));
    // Compared here because init(), which runs later, shortens the pause; at this point the
    // default values are still in force.
    QCOMPARE(ExternalResultsStep::Timings::retryPause.ms(), 1000);
    QCOMPARE(ExternalResultsStep::Timings::requestTimeout.ms(), 30000);
}

void TestStepExternalResults::cleanupTestCase()
{
    m_fixture.unload();
}

void TestStepExternalResults::init()
{
    // Replacing the pointer deletes the previous folder, so files a test added do not reach the
    // next one.
    m_other = std::make_unique<QTemporaryDir>();
    QVERIFY(m_other->isValid());
    // "reports" and "results" hold the other run; "saved" serves only as the save folder the
    // station is configured with.
    for (const char *folder : { "reports", "results", "saved" })
        QVERIFY(QDir(m_other->path()).mkpath(QString::fromLatin1(folder)));
    // Two versions of the run's database, and two report versions whose
    // plain character order differs from their numeric one.
    QVERIFY(writeFile(m_other->filePath("results/SN1_SEQ1_3_Name_O.sqlite")));
    QVERIFY(writeFile(m_other->filePath("results/SN1_SEQ1_2_Name_K.sqlite")));
    QVERIFY(writeFile(m_other->filePath("reports/SN1_SEQ1_9_Name.pdf"), c_report9));
    QVERIFY(writeFile(m_other->filePath("reports/SN1_SEQ1_10_Name.pdf"), c_report10));
    // Several tests switch the service to mutual TLS, to a closed port or off, so each test starts
    // again from a plain server.
    m_port = m_services.resetToPlainServer();
    QVERIFY(m_port);
    // With 20 ms instead of 1000, ten retries cost 200 ms of pauses rather than ten seconds.
    m_shortPause.emplace(StationTimings::Override::Entries { { ExternalResultsStep::Timings::retryPause, 20 } });
}

void TestStepExternalResults::cleanup()
{
    // The step is taken down first, so that none is running when the report folder is removed and
    // the normal pause returns.
    QVERIFY(m_fixture.tearDown());
    QDir(m_current.filePath(QStringLiteral("pdf"))).removeRecursively();
    m_shortPause.reset();
}

QVariantMap TestStepExternalResults::parameters(const QVariantMap &extra) const
{
    // The first two keys are the tags used in stepMap; the other two are read by the command
    // itself, to build the path of the placed report.
    QVariantMap map { { "OTHER_ID", "SEQ1" },
                      { "SERIAL_NUMBER", "SN1" },
                      { "resultsFileBaseName", "run-7" },
                      { "pdfReportsDirectorySavePath", m_current.filePath(QStringLiteral("pdf")) } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool TestStepExternalResults::start(const QVariantMap &map, const QVariantMap &sequenceParameters)
{
    return m_fixture.start(map, sequenceParameters.isEmpty() ? parameters() : sequenceParameters);
}

// In the expected lists, 2 is the status of a done action and 3 that of a failed one.
QList<int> TestStepExternalResults::actionStatuses()
{
    QList<int> statuses;
    for (const StepRunner::Event &event : m_fixture.step().runner().events(QStringLiteral("actionFinished")))
        statuses << event.returns.value(QStringLiteral("status")).toInt();
    return statuses;
}

QStringList TestStepExternalResults::messages()
{
    QStringList texts;
    for (const StepRunner::Event &event : m_fixture.step().runner().events(c_stepReturn)) {
        // The closing stepReturn carries only "doneOk" and no message, so it is left out here.
        if (event.returns.contains(QStringLiteral("message")))
            texts << event.returns.value(QStringLiteral("message")).toString();
    }
    return texts;
}

std::unique_ptr<ResultsServer> TestStepExternalResults::startStation()
{
    const QString base = m_other->path();
    // The station reads from the folders that the folder source reads from too, so both sources
    // can be tested with the same files.
    auto station = std::make_unique<ResultsServer>(
        QVariantMap { { "databasesDirectoryLoadPath", QString(base + "/results") },
                      { "databasesDirectorySavePath", QString(base + "/saved") },
                      { "pdfReportsDirectoryLoadPath", QString(base + "/reports") },
                      { "pdfReportsDirectorySavePath", QString(base + "/saved") } },
        false, nullptr);
    // The spy has to exist before the start, because its count is read right after that call,
    // without waiting for the signal. A null result tells the test that the station did not come
    // up.
    QSignalSpy ready(station.get(), &ResultsServer::sigServerReady);
    station->sltStartServer();
    return ready.count() == 1 ? std::move(station) : nullptr;
}

void TestStepExternalResults::identity()
{
    // An empty text is expected, so that a failure prints what differs.
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepExternalResults"),
                                        QStringLiteral("externalResults"), QStringLiteral("Variables ec")),
             QString());
}

void TestStepExternalResults::folderStatusAndNewestReportArePlaced()
{
    // A report an earlier run of the step placed is replaced.
    QVERIFY(QDir().mkpath(m_current.filePath(QStringLiteral("pdf/run-7"))));
    QVERIFY(writeFile(placedReport(), "old"));
    // The slash added to the report folder makes the step remove it. The raw folder is given
    // without one, so both forms are used.
    QVERIFY(start(stepMap({ { "resultLocation", QString(m_other->filePath("reports") + "/") },
                            { "rawResultLocation", m_other->filePath("results") } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));

    const StepRunner::Event started = runner().last(QStringLiteral("stepStarted"));
    // The step map holds two actions, but the command announces the fixed number 1.
    QCOMPARE(started.returns.value("actionsNumber").toInt(), 1);
    QCOMPARE(started.returns.value("stepId").toString(), QStringLiteral("ER1"));
    QCOMPARE(started.returns.value("toolsData").toList(), QVariantList());
    // The initial request, then the status of the highest database version.
    const QList<StepRunner::Event> updates = runner().events(c_update);
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates.at(1).returns, (QVariantMap { { "OTHER_STATUS", "OK" } }));
    // As text, "_9_" sorts after "_10_", so version 9 is the one taken. Comparing its bytes also
    // shows that the NUL and the high byte survived both copies.
    QCOMPARE(readFile(placedReport()), c_report9);

    const StepRunner::Event finished = runner().last(QStringLiteral("stepFinished"));
    // One second after the report was placed; a coarse timer may fire 5 % early.
    QVERIFY2(finished.atMs - updates.at(1).atMs >= 900, qPrintable(QString::number(finished.atMs - updates.at(1).atMs)));
    QCOMPARE(finished.returns.value("doneOk").toBool(), true);
    QCOMPARE(finished.returns.value("results").toMap(), (QVariantMap { { "sequenceStatus", "OK" } }));
    // One event for each of the two actions in the step map. stepDone calls actionFinished too, so
    // a second set would show here.
    QCOMPARE(actionStatuses(), (QList<int> { 2, 2 }));
    const StepRunner::Event action = runner().last(QStringLiteral("actionFinished"));
    QCOMPARE(action.returns.value("actionId").toString(), QStringLiteral("a2"));
    QCOMPARE(action.returns.value("results").toMap(),
             (QVariantMap { { "status", "OK" }, { "sequenceId", "SEQ1" }, { "serialNumber", "SN1" } }));
    const QStringList types = m_fixture.eventTypes();
    // Nothing may follow stepFinished, and the stepReturn with "doneOk" comes right before it.
    QCOMPARE(types.mid(types.size() - 2),
             (QStringList { c_stepReturn, QStringLiteral("stepFinished") }));
    QCOMPARE(runner().last(c_stepReturn).returns, (QVariantMap { { "doneOk", 2 } }));
}

void TestStepExternalResults::statusOnlyFinishesWithoutReport()
{
    // With importAndMerge off the raw folder is enough to make the step valid. The empty action
    // list shows that the step finishes even with no action to report.
    QVERIFY(start(stepMap({ { "importAndMerge", false }, { "rawResultLocation", m_other->filePath("results") },
                            { "actions", QVariantList() } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().events(c_update).last().returns, (QVariantMap { { "OTHER_STATUS", "OK" } }));
    QVERIFY(!QFile::exists(placedReport()));
    QVERIFY(actionStatuses().isEmpty());
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value("doneOk").toBool(), true);
}

void TestStepExternalResults::folderFailuresReportFailedActions_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("shown");

    // "Folder" with a capital is no known type. This row is the one whose error is logged without
    // being sent as a message.
    QTest::newRow("type letter case") << QVariantMap { { "resultLocationType", "Folder" } }
                                      << "ERROR: result location type is incorrect" << false;
    // No report is wanted and no raw folder is given, which leaves the step with nothing to bring.
    QTest::newRow("nothing wanted") << QVariantMap { { "importAndMerge", false } }
                                    << "ERROR: Incorrect step configuration" << true;
    QTest::newRow("report folder missing")
        << QVariantMap { { "resultLocation", "/nonexistent/reports" } } << "ERROR: PDF Results folder is not reachable"
        << true;
    // importAndMerge is off so that the check of the report folder is passed over and the one of
    // the raw folder is reached.
    QTest::newRow("database folder missing")
        << QVariantMap { { "importAndMerge", false }, { "rawResultLocation", "/nonexistent/results" } }
        << "ERROR: Raw Results folder is not reachable" << true;
    // The "@" stands for the other run's folder. init() makes that folder anew for each row, so
    // its path can only be filled in by the test body.
    QTest::newRow("no such report")
        << QVariantMap { { "sequenceName", "Other" }, { "resultLocation", "@reports" } }
        << "ERROR: result file not found in the target folder: reports\n Sequence: SEQ1_Other, Serial number: SN1"
        << true;
    QTest::newRow("no such database")
        << QVariantMap { { "importAndMerge", false }, { "serialNumber", "SN2" }, { "rawResultLocation", "@results" } }
        << "ERROR: result file not found in the target folder: results\n Sequence: SEQ1_Name, Serial number: SN2"
        << true;
    // SN5 is the run whose database has the letter "X", which has no text in the command. The test
    // body writes that file.
    QTest::newRow("unknown status letter")
        << QVariantMap { { "importAndMerge", false }, { "serialNumber", "SN5" }, { "rawResultLocation", "@results" } }
        << "ERROR: raw result file does not have the correct status format" << true;
    // Two of the three fields are blank, so the text shows that all gaps are named in one message
    // and that the given name is not among them.
    QTest::newRow("missing identity") << QVariantMap { { "sequenceId", "" }, { "serialNumber", "" } }
                                      << "ERROR: Missing sequence field(s): Sequence ID, Serial number" << true;
}

void TestStepExternalResults::folderFailuresReportFailedActions()
{
    QFETCH(QVariantMap, extra);
    QFETCH(QString, error);
    QFETCH(bool, shown);
    // Written for each row, but only the one with serial number SN5 finds it.
    QVERIFY(writeFile(m_other->filePath("results/SN5_SEQ1_1_Name_X.sqlite")));
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // Only texts that start with "@" are changed: "@reports" becomes the path of "reports" in
        // the other run's folder, while booleans and "/nonexistent/results" stay as they are.
        if (it.value().toString().startsWith('@'))
            it.value() = m_other->filePath(it.value().toString().mid(1));
    }

    // In place before the start, because the missing identity is logged while the command starts,
    // before any parameters arrive.
    LogCapture log;
    QVERIFY(start(stepMap(extra)));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
    // Only the first line is looked for in the log, while the message has to match as a whole,
    // line break included.
    QVERIFY(log.contains(error.section(QLatin1Char('\n'), 0, 0)));
    QCOMPARE(messages().contains(error), shown);
    QVERIFY(!QFile::exists(placedReport()));
    // The step waits for a skip; only then does it finish, not ok.
    QVERIFY(runner().events(QStringLiteral("stepFinished")).isEmpty());
    runner().skipStep(QStringLiteral("ER1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value("doneOk").toBool(), false);
    // The skip calls actionFinished again. Still two events show that the actions are reported
    // once.
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
}

void TestStepExternalResults::skipEndsEvenAFailedStart()
{
    // Sequence parameters that come empty leave the chart at its start.
    QVERIFY(m_fixture.start(stepMap({ { "resultLocation", m_other->filePath("reports") } }), QVariantMap()));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    // The chart never left PsStart, and the states that send stepStarted were not entered.
    QVERIFY(runner().events(QStringLiteral("stepStarted")).isEmpty());
    // The first id is not the step's "ER1"; the command reads nothing from a skip's data and ends
    // the step all the same.
    runner().skipAction(QStringLiteral("other"), QStringLiteral("a1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value("doneOk").toBool(), false);
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
}

void TestStepExternalResults::wildcardsInTheSerialAreLiteral()
{
    const QByteArray literal = QByteArrayLiteral("%PDF-1.4\nliteral\n%%EOF\n");
    // The reports of SN1 lie in the same folder. Were "SN*" a wildcard, they would match too and
    // win the sort, because "1" comes after "*" in character order, and the wrong report would be
    // placed.
    QVERIFY(writeFile(m_other->filePath("reports/SN*_SEQ1_1_Name.pdf"), literal));
    QVERIFY(start(stepMap({ { "resultLocation", m_other->filePath("reports") } }),
                  parameters({ { "SERIAL_NUMBER", "SN*" } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(readFile(placedReport()), literal);
    // Ends the first step, so that the loop below can start others in the same test.
    QVERIFY(m_fixture.tearDown());

    // "S?1" and "SN[1]" name no run, though as wildcards they would match "SN1".
    for (const QString serial : { QStringLiteral("S?1"), QStringLiteral("SN[1]") }) {
        QVERIFY(start(stepMap({ { "resultLocation", m_other->filePath("reports") } }),
                      parameters({ { "SERIAL_NUMBER", serial } })));
        QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
        // Two failed actions mean that no file matched, although the reports of SN1 are in the
        // folder.
        QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
        QVERIFY(m_fixture.tearDown());
    }
}

void TestStepExternalResults::stationStatusAndReportAreFetched()
{
    // Version 4 becomes the newest database, and its "K" sets it apart from the "O" of version 3.
    // The report of the same version is needed as well: without it the file request fails, as in
    // failedFileRequestIsNotRetried.
    QVERIFY(writeFile(m_other->filePath("results/SN1_SEQ1_4_Name_K.sqlite")));
    QVERIFY(writeFile(m_other->filePath("reports/SN1_SEQ1_4_Name.pdf"), c_report9));
    const std::unique_ptr<ResultsServer> station = startStation();
    QVERIFY(station);

    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // "NOK" is the other run's result and no failure of this step, which still finishes with
    // doneOk true and done actions.
    QCOMPARE(runner().events(c_update).last().returns, (QVariantMap { { "OTHER_STATUS", "NOK" } }));
    QCOMPARE(readFile(placedReport()), c_report9);
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value("doneOk").toBool(), true);
    QCOMPARE(actionStatuses(), (QList<int> { 2, 2 }));
    // With no translation loaded, qtTrId returns the id itself, so translated messages are
    // compared by their ids.
    QCOMPARE(messages().first(), QStringLiteral("DCmdStartExternalResults_connecting_to_halvo"));
}

void TestStepExternalResults::stationOverMutualTls()
{
    // Both ends read one service file: the station's identity and its
    // authority, which the step's client trusts and is a client of.
    StationTest::TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.errorString()));
    // The port stays the one init() chose; only the way the two ends talk changes.
    QVERIFY(m_services.configureMutualTlsServer(m_port, certificates));
    // Matches the newest database, version 3, whose letter "O" gives the "OK" expected below.
    QVERIFY(writeFile(m_other->filePath("reports/SN1_SEQ1_3_Name.pdf"), c_report9));
    const std::unique_ptr<ResultsServer> station = startStation();
    QVERIFY(station);

    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value("doneOk").toBool(), true);
    QCOMPARE(runner().events(c_update).last().returns, (QVariantMap { { "OTHER_STATUS", "OK" } }));
    QCOMPARE(readFile(placedReport()), c_report9);
}

void TestStepExternalResults::stationErrorCodeFailsWithNok()
{
    const std::unique_ptr<ResultsServer> station = startStation();
    QVERIFY(station);
    // The station refuses a serial number with a wildcard character in it.
    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } }),
                  parameters({ { "SERIAL_NUMBER", "SN*1" } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    // The text is the one for error code 3, followed by the serial number, the id and the name as
    // they stand after tag replacement.
    QVERIFY(messages().contains(QStringLiteral("ERROR: Invalid sequence id or serial number - SN*1 SEQ1 Name")));
    QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value("results").toMap().value("status"),
             QVariant(QStringLiteral("NOK")));
    // Only the request for the parameters was sent: the "NOK" of an error code goes to the actions
    // and is not stored in OTHER_STATUS.
    QCOMPARE(runner().events(c_update).size(), 1);
}

void TestStepExternalResults::failedFileRequestIsNotRetried()
{
    // The run's newest version (3) has no report on the station: 404.
    const std::unique_ptr<ResultsServer> station = startStation();
    QVERIFY(station);
    LogCapture log;
    // The status request succeeds, so it is the file request that fails here. init() wrote reports
    // for versions 9 and 10 only.
    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
    const QStringList texts = messages();
    // The three are the connecting text, the internal error and the final one. The check also
    // keeps the index size() - 2 below in range.
    QVERIFY2(texts.size() >= 3, qPrintable(texts.join('|')));
    QVERIFY(texts.at(texts.size() - 2).startsWith(QStringLiteral("Internal error: ")));
    QCOMPARE(texts.last(), QStringLiteral("DCmdStartExternalResults_failed_to_get_response_from_halvo"));
    QCOMPARE(log.count(QStringLiteral("Retrying")), 0);
    QVERIFY(!QFile::exists(placedReport()));
}

void TestStepExternalResults::stationStatusWithoutReport_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("stored");

    // A pending run is passed on as it stands; the step does not wait for it.
    QTest::newRow("pending") << "SN2" << "PENDING";
    // A letter without a text fails as it does in the folder source.
    QTest::newRow("unknown letter") << "SN5" << QString();
}

void TestStepExternalResults::stationStatusWithoutReport()
{
    QFETCH(QString, serial);
    QFETCH(QString, stored);
    // init() provides databases for SN1 only, so the runs of the two rows are written here.
    QVERIFY(writeFile(m_other->filePath("results/SN2_SEQ1_1_Name_P.sqlite")));
    QVERIFY(writeFile(m_other->filePath("results/SN5_SEQ1_1_Name_X.sqlite")));
    const std::unique_ptr<ResultsServer> station = startStation();
    QVERIFY(station);

    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" },
                            { "importAndMerge", false } }),
                  parameters({ { "SERIAL_NUMBER", serial } })));
    // An empty "stored" marks the row that has to fail. It returns early, because such a step
    // sends no stepFinished without a skip.
    if (stored.isEmpty()) {
        QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
        QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
        QCOMPARE(messages().last(), QStringLiteral("ERROR: raw result file does not have the correct status format"));
        QCOMPARE(runner().events(c_update).size(), 1);
        return;
    }
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().events(c_update).last().returns, (QVariantMap { { "OTHER_STATUS", stored } }));
    // "PENDING" counts as a status that was read, so the actions are done. With importAndMerge off
    // the station is not asked for a report.
    QCOMPARE(actionStatuses(), (QList<int> { 2, 2 }));
    QVERIFY(!QFile::exists(placedReport()));
}

void TestStepExternalResults::deadStationIsAskedTenTimesMore()
{
    // Nobody listens on the configured port, and nobody can for the whole
    // minute of retries: it is held bound, without listening.
    const StationTest::ClosedTcpPort closed;
    QVERIFY(closed.port());
    QVERIFY(m_services.configurePlainServer(closed.port()));
    LogCapture log;
    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } })));
    // Up to 60 seconds are allowed, because eleven requests have to fail one after the other
    // before the actions are reported.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2, 60000));
    // The first failure and the retries are logged with different prefixes, so one and ten lines
    // add up to the eleven requests.
    QCOMPARE(log.count(QStringLiteral("DCmdStartExternalResults: HTTP error:")), 1);
    QCOMPARE(log.count(QStringLiteral("DCmdStartExternalResults (retry): HTTP error:")), 10);
    QStringList retries;
    for (const LogCapture::Line &line : log.linesContaining(QStringLiteral("Retrying... Attempts left: ")))
        retries << line.message().section(QStringLiteral("Attempts left: "), 1).trimmed();
    // The number is lowered before it is logged, so the list starts at 9. The eleventh failure
    // finds 0 left and writes no such line.
    QCOMPARE(retries, (QStringList { "9", "8", "7", "6", "5", "4", "3", "2", "1", "0" }));
    QCOMPARE(messages().last(), QStringLiteral("DCmdStartExternalResults_failed_to_get_response_from_halvo"));
    QVERIFY(messages().contains(QStringLiteral("DCmdStartExternalResults_connection_failed_retrying: 0")));
    QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
}

void TestStepExternalResults::skipDuringTheRetryPauseEndsTheStep()
{
    // Takes over from the 20 ms set in init(). With a minute's pause the skip is sure to fall
    // between two requests. No station is started, so the first request fails.
    const StationTimings::Override longPause { { ExternalResultsStep::Timings::retryPause, 60000 } };
    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } })));
    QVERIFY(QTest::qWaitFor([this] {
        // The 9 shows that the first failure has been handled and the retry is pending.
        return messages().contains(QStringLiteral("DCmdStartExternalResults_connection_failed_retrying: 9"));
    }, StationTest::c_eventuallyMs));
    runner().skipStep(QStringLiteral("ER1"));
    // Arrives long before the pause is over, so the step does not wait for the retry.
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value("doneOk").toBool(), false);
    QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
}

void TestStepExternalResults::unavailableServiceSendsNothing()
{
    // A service the station cannot reach as configured gives no client; the
    // step must not ask the station in clear text on a default port instead.
    QVERIFY(m_services.writeServiceFile(QStringLiteral("api_server"),
        { { "enabled", false }, { "customizeService", true }, { "tlsMode", 0 }, { "port", m_port } }));
    LogCapture log;
    QVERIFY(start(stepMap({ { "resultLocationType", "socket" }, { "targetIp", "127.0.0.1" } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    QCOMPARE(actionStatuses(), (QList<int> { 3, 3 }));
    QVERIFY2(messages().last().startsWith(QStringLiteral("ERROR: the station service \"api_server\" is not available")), qPrintable(messages().join("|")));
    // Nobody listens on the port, so a request sent in spite of the setting would have failed and
    // been logged. No such line means that none went out.
    QCOMPARE(log.count(QStringLiteral("HTTP error")), 0);
    QCOMPARE(log.count(QStringLiteral("Retrying")), 0);
}

// Runs on a QCoreApplication, which gives the timers and the network their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestStepExternalResults)
#include "tst_step_external_results.moc"
