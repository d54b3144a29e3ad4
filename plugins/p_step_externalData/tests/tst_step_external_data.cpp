/*
 * Runs the step from the outside: a test writes its files into a fresh temporary station, starts
 * one step through the shared fixture and compares the events the runner has seen. The plug-in is
 * loaded once for the whole run, while init() and cleanup() make and remove the station around
 * each test, so helpers that use m_station work only between the two. start() also sets the clock
 * against which the finish delay is checked. The failure tests end in verifyReportedFailure(),
 * which skips the step itself and so fits only once into a run.
 */
#include <step_plugin_fixture.h>
#include <test_support/temporary_station.h>
#include <utilities/io/zip_archive.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using StationTest::StepPluginFixture;
using StationTest::StepRunner;
using StationTest::TemporaryStation;

namespace {

// The same identifier as in PStepExternalData::pluginIdentity; the two have to change together.
const QUuid c_pluginId(QStringLiteral("{b75e0b61-a2cf-4925-8bda-fbe5bcbf9655}"));
const QString c_stepId = QStringLiteral("S1");
const QString c_saveIn = QStringLiteral("ROWS");
const QString c_stepFinished = QStringLiteral("stepFinished");
const QString c_stepReturn = QStringLiteral("stepReturn");

/*
 * The conversion script: declares the customer's three inputs; "execute"
 * records its arguments in "args.json" beside itself, reports progress and
 * turns the ',' of "input_data.csv" into ';' in "output_data.csv". MODE
 * "fail" exits 1; MODE "hang" writes its process id to "pid" and waits.
 */
QByteArray conversionScript(const QByteArray &mode)
{
    // The mode is pasted between single quotes, so it must hold no quote, backslash or line break.
    // Any mode other than "fail" and "hang", such as "convert", takes the converting path. The
    // parameter query exits before "args.json" is opened, so only the "execute" call is recorded.
    // The process id is written under another name and then renamed, so whoever sees "pid" finds
    // it complete.
    return QByteArrayLiteral("MODE = '") + mode + QByteArrayLiteral("'\n") + R"(
import json, os, sys, time
here = os.path.dirname(os.path.abspath(__file__))
if sys.argv[1:3] == ['--command', 'get_parameters']:
    for tag in ('exceptions_file', 'workstation_mode', 'control_torque_factor'):
        print('[PARAM_DEF]: ' + json.dumps({'tag': tag}))
    print('[PARAM_DEF_END]:', flush=True)
    sys.exit(0)
with open(os.path.join(here, 'args.json'), 'w') as record:
    json.dump(sys.argv[1:], record)
if MODE == 'fail':
    print('[ERROR]: cannot convert', flush=True)
    sys.exit(1)
if MODE == 'hang':
    with open(os.path.join(here, 'pid.tmp'), 'w') as pid:
        pid.write(str(os.getpid()))
    os.rename(os.path.join(here, 'pid.tmp'), os.path.join(here, 'pid'))
    while True:
        time.sleep(0.05)
print('[outProgress]: 40', flush=True)
with open(os.path.join(here, 'input_data.csv')) as source:
    text = source.read()
with open(os.path.join(here, 'output_data.csv'), 'w') as target:
    target.write(text.replace(',', ';'))
print('[outProgress]: 90', flush=True)
)";
}

QVariantMap refAction()
{
    // The position counts columns from 1: in "p;q;r" the label "Ref" gets "q", which is also the
    // column with the index name "1".
    return { { "id", "a1" }, { "position", 2 }, { "label", "Ref" } };
}

QVariantMap row(const QStringList &keysAndValues)
{
    // Takes keys and values in turn: { "0", "a", "1", "b" } gives "0" -> "a" and "1" -> "b". A
    // last key without a value is dropped, and the order of the pairs does not matter because the
    // map sorts its keys.
    QVariantMap map;
    for (int i = 0; i + 1 < keysAndValues.size(); i += 2)
        map.insert(keysAndValues.at(i), keysAndValues.at(i + 1));
    return map;
}

} // namespace

/*
 * The external-data step as the sequence runner drives it, over the real
 * bus: data files in a temporary station, script archives run by the
 * station's script runner in real python3 processes.
 */
class TestStepExternalData : public QObject
{
    Q_OBJECT

private:
    //! A step map reading "data" of the station with the pattern \a fileName.
    QVariantMap stepMap(const QString &fileName = QStringLiteral("*.csv"), int skippedLines = 0) const;
    //! Makes "scripts/<name>" holding "script.py" with \a script.
    QString makeArchive(const QString &name, const QByteArray &script) const;
    bool start(const QVariantMap &map, const QVariantMap &parameters = QVariantMap());
    //! The rows the step stored under c_saveIn; an empty list when it stored none.
    QVariantList storedRows();
    //! Whether every action event so far has \a status and the events end with the failure \a message.
    void verifyReportedFailure(const QString &message);
    //! The arguments the conversion script recorded.
    QStringList recordedArguments() const;

    // Shared by all tests: loaded in initTestCase() and torn down, but not unloaded, after each
    // test.
    StepPluginFixture m_fixture { c_pluginId };
    // Null outside init() and cleanup(), and so also while the _data functions run.
    QScopedPointer<TemporaryStation> m_station;
    // Restarted by start(); read where a test checks that the outcome was held back for the finish
    // delay.
    QElapsedTimer m_sinceStart;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void identity();
    void dataLinesBecomeRows_data();
    void dataLinesBecomeRows();
    void theNewestMatchingFileIsRead();
    void anEmptySaveInStoresNothing();
    void failuresAreShownAndWaitForTheSkip_data();
    void failuresAreShownAndWaitForTheSkip();
    void theScriptGetsTheCustomersFiles_data();
    void theScriptGetsTheCustomersFiles();
    void aFailingScriptWaitsForTheSkip();
    void aSkipEndsARunningScript_data();
    void aSkipEndsARunningScript();
};

void TestStepExternalData::initTestCase()
{
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_external_data")));
}

void TestStepExternalData::cleanupTestCase()
{
    m_fixture.unload();
}

void TestStepExternalData::init()
{
    // The new station comes first because the folders and the configuration value below are built
    // from its path. When a check fails here, Qt Test does not run the test function.
    m_station.reset(new TemporaryStation);
    QVERIFY(m_station->isValid());
    m_station->makeFolder(QStringLiteral("data"));
    m_station->makeFolder(QStringLiteral("scripts"));
    m_station->makeFolder(QStringLiteral("config"));
    // The plug-in reads this value in initPluginCommands(), so it has to be set before an instance
    // declares its commands. The folder changes with each station, hence the new value for each
    // test.
    m_fixture.bench().setMainConfigurationValue(QStringLiteral("_hidden_"),
        QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_station->filePath(QStringLiteral("config")) } });
}

void TestStepExternalData::cleanup()
{
    // The step is torn down while its folders still exist, since a script may still be working in
    // them. If this check fails, the old station stays until the next init() replaces it.
    QVERIFY(m_fixture.tearDown());
    m_station.reset();
}

QVariantMap TestStepExternalData::stepMap(const QString &fileName, int skippedLines) const
{
    // The defaults describe the shortest successful run: without "preprocess" the data file is
    // read directly. "scriptsPath" is given all the same, so that a test needs to add only
    // "preprocess" to run a script.
    return { { "id", c_stepId }, { "type", "externalData" }, { "saveIn", c_saveIn },
        { "skippedLines", skippedLines }, { "actions", QVariantList { refAction() } },
        { "folder", m_station->filePath(QStringLiteral("data")) }, { "fileName", fileName },
        { "scriptsPath", m_station->filePath(QStringLiteral("scripts")) } };
}

QString TestStepExternalData::makeArchive(const QString &name, const QByteArray &script) const
{
    // The source is written outside "scripts", so that a "script.py" found there can only come
    // from an archive. Each call overwrites the source of the one before.
    const QString source = m_station->writeFile(QStringLiteral("sources/script.py"), script);
    const QString path = m_station->filePath(QStringLiteral("scripts/") + name);
    Zip zip;
    // QVERIFY needs a function that returns nothing, so a failure here ends the whole test program
    // instead.
    if (!zip.CreateInMemory(path.toStdString()) || !zip.AddFile(source.toStdString(), "script.py"))
        qFatal("cannot build %s", qPrintable(path));
    zip.Close();
    return path;
}

bool TestStepExternalData::start(const QVariantMap &map, const QVariantMap &parameters)
{
    // The clock starts before the order goes out, so the measured time can only be longer than the
    // step's own and a check for at least 500 ms cannot fail through a late start.
    m_sinceStart.start();
    return m_fixture.start(map, parameters);
}

QVariantList TestStepExternalData::storedRows()
{
    // Takes the first update that holds the key and passes over updates for other parameters. An
    // empty result can mean that no update had the key or that the stored list was empty.
    for (const StepRunner::Event &event : m_fixture.step().runner().events(QStringLiteral("updateSequenceParameters")))
        if (event.returns.contains(c_saveIn))
            return event.returns.value(c_saveIn).toList();
    return {};
}

// Checks the failure as shown, then skips the step and checks its end. A failed check in here
// leaves only this helper; the calling test goes on with its next line.
void TestStepExternalData::verifyReportedFailure(const QString &message)
{
    StepRunner &runner = m_fixture.runner();
    // The message is sent before the action events, as the index comparison below confirms, so
    // once "actionFinished" has arrived the message can be read too.
    QVERIFY(runner.waitForEvent(QStringLiteral("actionFinished")));
    // The operator sees the failure no sooner than the finish delay after the start.
    QVERIFY(m_sinceStart.elapsed() >= 500);
    const StepRunner::Event failure = runner.last(c_stepReturn);
    QCOMPARE(failure.returns.value("message").toString(), message);
    QCOMPARE(failure.returns.value("isError").toBool(), true);
    // Status 3 marks a failed action or step; a successful step ends with 2.
    QCOMPARE(runner.last(QStringLiteral("actionFinished")).returns.value("status").toInt(), 3);
    QCOMPARE(runner.last(QStringLiteral("actionFinished")).returns.value("actionId").toString(), QStringLiteral("a1"));
    QVERIFY(runner.indexOf(c_stepReturn) < runner.indexOf(QStringLiteral("actionStarted")));
    // This has to be checked before the skip, which brings the first "stepFinished" of the run.
    QVERIFY(runner.events(c_stepFinished).isEmpty());

    // The failed step stays open until the operator skips it.
    runner.skipStep(c_stepId);
    QVERIFY(runner.waitForEvent(c_stepFinished));
    QCOMPARE(runner.last(c_stepFinished).returns.value("doneOk").toBool(), false);
    QCOMPARE(runner.last(c_stepFinished).returns.value("status").toInt(), 3);
}

QStringList TestStepExternalData::recordedArguments() const
{
    QStringList arguments;
    // The script records its arguments beside itself, so reading them from "scripts" relies on the
    // archive being unpacked there. Text that is not a JSON array gives an empty list.
    const QJsonArray recorded = QJsonDocument::fromJson(m_station->readFile(QStringLiteral("scripts/args.json"))).array();
    for (const QJsonValue &value : recorded)
        arguments << value.toString();
    return arguments;
}

void TestStepExternalData::identity()
{
    // The fixture returns a description of what differs; comparing it with an empty string puts
    // that description into the test's output.
    QCOMPARE(m_fixture.identityMismatch(
                 QStringLiteral("Plugin PStepExternalData"), QStringLiteral("externalData"), QStringLiteral("External data step")),
        QString());
}

void TestStepExternalData::dataLinesBecomeRows_data()
{
    QTest::addColumn<int>("skippedLines");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariantList>("rows");

    // The one skipped line names the columns "x", "" and "z". The second has no name and falls
    // back to its index "1", so "q" is stored under "1" and under the label "Ref".
    QTest::newRow("column names and a label") << 1 << QByteArray("x;;z\np;q;r\n")
                                              << QVariantList { row({ "Ref", "q", "x", "p", "1", "q", "z", "r" }) };
    // The text has no line end, and its last line counts all the same.
    QTest::newRow("no column names") << 0 << QByteArray("p;q;r")
                                     << QVariantList { row({ "0", "p", "1", "q", "Ref", "q", "2", "r" }) };
    // Names are taken only when exactly one line is skipped; with two, the columns keep their
    // indexes "0" and "1".
    QTest::newRow("two skipped lines name nothing")
        << 2 << QByteArray("a;b\nc;d\ne;f\n") << QVariantList { row({ "0", "e", "1", "f", "Ref", "f" }) };
    // Blank lines are dropped before the skipped lines are counted, so "h;k" is the skipped line
    // although it comes third. The last line also shows that "\r" does not end up in the value
    // "4".
    QTest::newRow("blank lines are not counted")
        << 1 << QByteArray("\n  \nh;k\n\n1;2\n \n3;4\r\n")
        << QVariantList { row({ "h", "1", "k", "2", "Ref", "2" }), row({ "h", "3", "k", "4", "Ref", "4" }) };
    // "d;" holds two fields, yet its row has all three columns, with empty texts for the second
    // and third, so every row has the same keys.
    QTest::newRow("a short line names every column")
        << 0 << QByteArray("a;b;c\nd;\n")
        << QVariantList { row({ "0", "a", "1", "b", "Ref", "b", "2", "c" }), row({ "0", "d", "1", "", "Ref", "", "2", "" }) };
    // A file without data lines is a success with no rows, not a failure.
    QTest::newRow("only skipped lines") << 1 << QByteArray("x;y\n") << QVariantList {};
    QTest::newRow("an empty file") << 0 << QByteArray() << QVariantList {};
}

void TestStepExternalData::dataLinesBecomeRows()
{
    QFETCH(int, skippedLines);
    QFETCH(QByteArray, text);
    QFETCH(QVariantList, rows);
    m_station->writeFile(QStringLiteral("data/in.csv"), text);

    QVERIFY(start(stepMap(QStringLiteral("*.csv"), skippedLines)));
    StepRunner &runner = m_fixture.runner();
    QVERIFY(runner.waitForEvent(c_stepFinished));
    QVERIFY(m_sinceStart.elapsed() >= 500);

    const StepRunner::Event started = runner.last(QStringLiteral("stepStarted"));
    QCOMPARE(started.returns.value("actionsNumber").toInt(), 1);
    QCOMPARE(started.returns.value("stepId").toString(), c_stepId);
    QCOMPARE(storedRows(), rows);

    const QStringList types = m_fixture.eventTypes();
    // The last update is the one that stores the rows. The list from there on has to match
    // exactly, so no other event may come between the storing and the end of the step.
    const int stored = types.lastIndexOf(QStringLiteral("updateSequenceParameters"));
    QCOMPARE(types.mid(stored), (QStringList { "updateSequenceParameters", "actionStarted", "actionReady",
                                    "actionFinished", "stepFinished" }));
    const QVariantMap finished = runner.last(c_stepFinished).returns;
    QCOMPARE(finished.value("doneOk").toBool(), true);
    QCOMPARE(finished.value("status").toInt(), 2);
    QCOMPARE(finished.value("actionId").toString(), QStringLiteral("a1"));
    QCOMPARE(finished.value("results").toMap(), QVariantMap());
}

void TestStepExternalData::theNewestMatchingFileIsRead()
{
    const QString older = m_station->writeFile(QStringLiteral("data/sub/old_1.csv"), "old;1\n");
    const QString newer = m_station->writeFile(QStringLiteral("data/sub/new_1.csv"), "new;1\n");
    m_station->writeFile(QStringLiteral("data/sub/newest_2.csv"), "other;2\n");
    // The times are set by hand because files written this quickly may get the same one.
    // "newest_2.csv" keeps the current time and is the newest of the three, but it does not match
    // "*_1.csv".
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &file : { qMakePair(older, now.addSecs(-100)), qMakePair(newer, now.addSecs(-10)) }) {
        // The file has to be open before its time can be set.
        QFile handle(file.first);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(file.second, QFileDevice::FileModificationTime));
    }
    QVariantMap map = stepMap(QStringLiteral("*_{{INDEX}}.csv"));
    // With the parameters below, the folder becomes "data/sub" and the pattern "*_1.csv", which
    // leaves "old_1.csv" and "new_1.csv" to choose from.
    map.insert("folder", QString(m_station->filePath(QStringLiteral("data")) + QStringLiteral("/{{DIR}}")));

    QVERIFY(start(map, { { "DIR", "sub" }, { "INDEX", "1" } }));
    QVERIFY(m_fixture.runner().waitForEvent(c_stepFinished));
    QCOMPARE(storedRows(), (QVariantList { row({ "0", "new", "1", "1", "Ref", "1" }) }));
}

void TestStepExternalData::anEmptySaveInStoresNothing()
{
    m_station->writeFile(QStringLiteral("data/in.csv"), "a;b\n");
    QVariantMap map = stepMap();
    map.insert("saveIn", QString());
    QVERIFY(start(map));
    QVERIFY(m_fixture.runner().waitForEvent(c_stepFinished));
    QCOMPARE(m_fixture.runner().last(c_stepFinished).returns.value("doneOk").toBool(), true);
    // Updates may still be sent, but they have to be empty; a run without any update passes as
    // well.
    for (const StepRunner::Event &event : m_fixture.runner().events(QStringLiteral("updateSequenceParameters")))
        QCOMPARE(event.returns, QVariantMap());
}

void TestStepExternalData::failuresAreShownAndWaitForTheSkip_data()
{
    // "changes" replaces entries of the default step map. "started" tells whether "stepStarted" is
    // expected before the failure: an empty folder or pattern is refused before that report, the
    // other cases after it.
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("started");

    const QString notFound = QStringLiteral("ERROR: Data file path is not found");
    QTest::newRow("empty folder") << QVariantMap { { "folder", "" } } << QVariantMap()
                                  << QStringLiteral("ERROR: Data file is empty") << false;
    QTest::newRow("empty pattern") << QVariantMap { { "fileName", "" } } << QVariantMap()
                                   << QStringLiteral("ERROR: Data file is empty") << false;
    // The station does not exist yet when the rows are built, so "{{ROOT}}" stands in for its path
    // and the test puts the real one in before the start.
    QTest::newRow("missing folder") << QVariantMap { { "folder", "{{ROOT}}/absent" } }
                                    << QVariantMap { { "ROOT", "nothing" } } << notFound << true;
    QTest::newRow("no matching file") << QVariantMap { { "fileName", "*.txt" } } << QVariantMap()
                                      << QStringLiteral("ERROR: Data file is not found") << true;
    // The first line of "bad.csv" is good and the second has no ';': one such line fails the whole
    // file.
    QTest::newRow("a line without separator") << QVariantMap { { "fileName", "bad.csv" } } << QVariantMap()
                                              << QStringLiteral("ERROR: Failure to include processed data in the memory")
                                              << true;
    // "HERE" is harmless by itself; the value of "SUB" alone causes the refusal, so each value is
    // checked and not just the first.
    QTest::newRow("a parent folder in a tag") << QVariantMap { { "folder", "{{HERE}}/{{SUB}}" } }
                                              << QVariantMap { { "HERE", "x" }, { "SUB", "../x" } } << notFound << true;
    // Here the value has no separator, so the ".." itself has to be noticed.
    QTest::newRow("a bare parent in a tag") << QVariantMap { { "fileName", "{{NAME}}" } }
                                            << QVariantMap { { "NAME", ".." } } << notFound << true;
    // Filled in, the pattern would lead back to the existing "data/in.csv", so the failure comes
    // from the refusal and not from a file that is absent.
    QTest::newRow("a separator in a pattern tag") << QVariantMap { { "fileName", "{{NAME}}.csv" } }
                                                  << QVariantMap { { "NAME", "../data/in" } } << notFound << true;
    QTest::newRow("missing scripts folder")
        << QVariantMap { { "preprocess", "conv.script" }, { "scriptsPath", "/nonexistent-scripts" } } << QVariantMap()
        << QStringLiteral("ERROR: Cannot find preprocessing scripts path") << true;
    QTest::newRow("missing archive") << QVariantMap { { "preprocess", "absent.script" } } << QVariantMap()
                                     << QStringLiteral("ERROR: Cannot find preprocessing script file") << true;
    // "outside.script" does exist in "data", so what fails is its place and not its absence.
    QTest::newRow("an archive outside the scripts folder")
        << QVariantMap { { "preprocess", "../data/outside.script" } } << QVariantMap()
        << QStringLiteral("ERROR: Cannot find preprocessing script file") << true;
    // "conv.zip" is a real archive with a working script; its suffix alone gets it refused.
    QTest::newRow("not an archive") << QVariantMap { { "preprocess", "conv.zip" } } << QVariantMap()
                                    << QStringLiteral("ERROR: Invalid preprocessing script file") << true;
    // This file has the right suffix but no archive inside, so the error comes from the script
    // runner. The "DPythonScript_" prefix tells the test not to expect this exact text.
    QTest::newRow("an archive without script")
        << QVariantMap { { "preprocess", "broken.script" } } << QVariantMap()
        << QStringLiteral("DPythonScript_Script_path_not_found_@1") << true;
}

void TestStepExternalData::failuresAreShownAndWaitForTheSkip()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, message);
    QFETCH(bool, started);
    // Every row gets the same files, and its changes only select among them, so a row can name a
    // file that is present and still be refused.
    m_station->writeFile(QStringLiteral("data/in.csv"), "a;b\n");
    m_station->writeFile(QStringLiteral("data/bad.csv"), "a;b\nno separator\n");
    m_station->writeFile(QStringLiteral("data/outside.script"), "");
    makeArchive(QStringLiteral("conv.zip"), conversionScript("convert"));
    m_station->writeFile(QStringLiteral("scripts/broken.script"), "this is no zip archive");
    QVariantMap map = stepMap();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        map.insert(it.key(), it.value());
    // "{{ROOT}}" is 8 characters long, so mid(8) keeps "/absent" and the folder becomes the
    // station's path followed by "/absent".
    if (map.value("folder").toString().startsWith(QLatin1String("{{ROOT}}")))
        map.insert("folder", QString(m_station->path() + map.value("folder").toString().mid(8)));

    QVERIFY(start(map, parameters));
    StepRunner &runner = m_fixture.runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("actionFinished")));
    const QString shown = runner.last(c_stepReturn).returns.value("message").toString();
    if (message.startsWith(QLatin1String("DPythonScript_"))) {
        // The runner's own text, whatever detail it gives.
        QVERIFY2(!shown.isEmpty() && !shown.startsWith(QLatin1String("ERROR: ")), qPrintable(shown));
        // The shown text becomes the expected one, so that the common check below can still verify
        // the rest of the report.
        message = shown;
    }
    QCOMPARE(runner.events(QStringLiteral("stepStarted")).isEmpty(), !started);
    verifyReportedFailure(message);
}

void TestStepExternalData::theScriptGetsTheCustomersFiles_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<QStringList>("expected");

    const QString exceptions = QStringLiteral("--exceptions_file");
    // The factor is configured in percent and passed as a fraction: 85 becomes "0.85".
    // "<exceptions>" is replaced in the test, once the station's path is known.
    QTest::newRow("factor and mode") << true << QByteArray(R"({"control_torque_factor": 85, "workstation_mode": "A"})")
                                     << QStringList { "--control_torque_factor", "0.85", exceptions, "<exceptions>",
                                            "--workstation_mode", "A" };
    // Without a factor the default of 80 percent gives "0.8". An empty mode leaves out the whole
    // argument, its name included.
    QTest::newRow("no factor, empty mode") << true << QByteArray(R"({"workstation_mode": ""})")
                                           << QStringList { "--control_torque_factor", "0.8", exceptions, "<exceptions>" };
    // "x" is no number, so the default factor applies. The mode has to arrive as one argument,
    // with its spaces, ';' and '$' unchanged.
    QTest::newRow("a mode a shell would read") << true << QByteArray(R"({"control_torque_factor": "x", "workstation_mode": "A B; touch $HOME/x"})")
                                               << QStringList { "--control_torque_factor", "0.8", exceptions, "<exceptions>",
                                                      "--workstation_mode", "A B; touch $HOME/x" };
    // The script declares the same three inputs here too, but without the customer's flag none of
    // them is passed.
    QTest::newRow("not the customer") << false << QByteArray(R"({"control_torque_factor": 85, "workstation_mode": "A"})")
                                      << QStringList {};
}

void TestStepExternalData::theScriptGetsTheCustomersFiles()
{
    QFETCH(bool, customer);
    QFETCH(QByteArray, configuration);
    QFETCH(QStringList, expected);
    const QString exceptions = m_station->writeFile(QStringLiteral("config/exceptions.json"), "{}");
    m_station->writeFile(QStringLiteral("config/config_ravik.json"), configuration);
    // The data uses ',' so that only the converted copy can be read: the script makes "x;y" and
    // "1;2" of it, and the skipped first line then names the columns.
    m_station->writeFile(QStringLiteral("data/in.csv"), "x,y\n1,2\n");
    makeArchive(QStringLiteral("conv.script"), conversionScript("convert"));
    QVariantMap map = stepMap(QStringLiteral("*.csv"), 1);
    map.insert("preprocess", "conv.script");
    map.insert("isRavikCustom", customer);

    QVERIFY(start(map));
    StepRunner &runner = m_fixture.runner();
    // The long limit leaves time for real python3 processes to start, first for the parameter
    // query and then for the conversion.
    QVERIFY(runner.waitForEvent(c_stepFinished, 1, 60000));
    QCOMPARE(runner.last(c_stepFinished).returns.value("doneOk").toBool(), true);
    QCOMPARE(storedRows(), (QVariantList { row({ "x", "1", "y", "2", "Ref", "2" }) }));

    const QStringList arguments = recordedArguments();
    // One argument a value, in name order, never through a shell.
    expected.replaceInStrings(QStringLiteral("<exceptions>"), exceptions);
    QCOMPARE(arguments, QStringList({ "--command", "execute" }) + expected);

    // "stepReturn" carries error messages as well as progress, so only events with a "progress"
    // entry are collected.
    QList<int> progress;
    for (const StepRunner::Event &event : runner.events(c_stepReturn))
        if (event.returns.contains("progress"))
            progress << event.returns.value("progress").toInt();
    QVERIFY2(progress.contains(40) && progress.contains(90), qPrintable(QTest::toString(progress)));
    QCOMPARE(progress.last(), 100);
    // From 40 on the values must not fall; what is reported before that is left open. The check
    // above ensures that 40 is in the list, so indexOf() cannot give -1 here.
    QVERIFY(std::is_sorted(progress.indexOf(40) + progress.begin(), progress.end()));
}

void TestStepExternalData::aFailingScriptWaitsForTheSkip()
{
    m_station->writeFile(QStringLiteral("data/in.csv"), "a;b\n");
    makeArchive(QStringLiteral("conv.script"), conversionScript("fail"));
    QVariantMap map = stepMap();
    map.insert("preprocess", "conv.script");
    QVERIFY(start(map));
    // The script gets its long limit here, before the common check, which waits with the default
    // one. The operator sees the step's own message and not the "cannot convert" that the script
    // prints.
    QVERIFY(m_fixture.runner().waitForEvent(QStringLiteral("actionFinished"), 1, 60000));
    verifyReportedFailure(QStringLiteral("ERROR: Failure to process data"));
    QVERIFY(storedRows().isEmpty());
}

void TestStepExternalData::aSkipEndsARunningScript_data()
{
    QTest::addColumn<QString>("skip");
    QTest::newRow("skipStep") << QStringLiteral("skipStep");
    QTest::newRow("skipAction") << QStringLiteral("skipAction");
}

void TestStepExternalData::aSkipEndsARunningScript()
{
    QFETCH(QString, skip);
    m_station->writeFile(QStringLiteral("data/in.csv"), "a;b\n");
    makeArchive(QStringLiteral("conv.script"), conversionScript("hang"));
    QVariantMap map = stepMap();
    map.insert("preprocess", "conv.script");
    QVERIFY(start(map));
    StepRunner &runner = m_fixture.runner();

    const QString pidFile = m_station->filePath(QStringLiteral("scripts/pid"));
    // The file appears only once the script is in its endless loop or about to enter it, so the
    // skip is sure to meet a running process.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 60000);
    // The script writes the bare number without a line end, so it can be added to the path as it
    // is. The check relies on "/proc" and so on Linux.
    const QString process = QStringLiteral("/proc/") + QString::fromLatin1(m_station->readFile(QStringLiteral("scripts/pid")));
    QVERIFY(QFileInfo::exists(process));

    // Another step's skip is not this step's.
    runner.sendCommand(skip, { { "stepId", "OTHER" }, { "actionId", "a1" } });
    // Both orders name the action "a1", so only the step id tells them apart.
    runner.sendCommand(skip, { { "stepId", c_stepId }, { "actionId", "a1" } });
    QVERIFY(runner.waitForEvent(c_stepFinished));
    QCOMPARE(runner.events(c_stepFinished).size(), 1);
    QCOMPARE(runner.last(c_stepFinished).returns.value("doneOk").toBool(), false);
    QCOMPARE(runner.last(QStringLiteral("actionFinished")).returns.value("status").toInt(), 3);
    // The process may outlive "stepFinished" for a moment, so its end is awaited and not checked
    // just once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(process), 20000);
    // The stopped run reports nothing after the end.
    QVERIFY(runner.events(c_stepReturn).isEmpty()
        || !runner.last(c_stepReturn).returns.value("isError").toBool());
}

// The tests need an event loop for their waits but no display, so the program runs without a
// graphical session.
QTEST_GUILESS_MAIN(TestStepExternalData)

#include "tst_step_external_data.moc"
