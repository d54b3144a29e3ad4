// The sequencer object on its own: its results thread, its bus endpoint and
// who may command it, function modes, directories, availability, the lists'
// small queries and the QML types it registers. Runs are in tst_sequencer_run.

#include <core/d_directories_paths.h>
#include <sequencer/controller/lib_sequencer.h>

#include <test_support/log_capture.h>
#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using StationTest::LogCapture;
using StationTest::SequencerBench;

// Qt Test runs the slots in the order they are declared and feeds each "_data" table to the slot
// of the same name. init() and cleanup() run around every single row, so a mode, a path or an
// allowed sender set in one row never reaches the next.
class TestSequencer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void creationNamesTheSequencerAndStartsItsResultsThread();
    void autoSerialNumberNeedsAutoLaunch_data();
    void autoSerialNumberNeedsAutoLaunch();
    void functionModeChanges_data();
    void functionModeChanges();
    void currentPathFallsBackToTheInitializedDirectories();
    void configuredPathsWinOverTheFallbacks();
    void availabilityFollowsTheModeAndTheRun();
    void theEndpointTakesItsTenCodes();
    void remoteStartWithoutRunIsLogged();
    void remoteCommandsOfUnknownSendersAreDropped_data();
    void remoteCommandsOfUnknownSendersAreDropped();
    void answersOfTheResultsManagerComeOnlyFromIt();
    void serialNumberQueriesOutsideTheListAnswerAnError_data();
    void serialNumberQueriesOutsideTheListAnswerAnError();
    void lastSequenceIndexFollowsTheProxy();
    void remotePreselection();
    void theRunTypesAreRegisteredWithQml();
    void destructionStopsTheResultsThreadInTime();

private:
    // The one lasting reference to the sequencer under test. The creation and destruction tests
    // reset it and expect the object to die at once, so a second copy kept anywhere would break
    // them. Both leave it null, and cleanup() then hands that null pointer to the bench.
    QSharedPointer<Sequencer> m_sequencer;
};

// One bench for the whole program, as the plug-in manager lives as long; it
// goes before the application object does.
static SequencerBench *bench = nullptr;

void TestSequencer::initTestCase()
{
    // Created here and not as a static object, because static objects are built before QTEST_MAIN
    // has made the application object.
    bench = new SequencerBench();
    // A failure in initTestCase() makes Qt Test skip all the test functions, so none of them has
    // to check the bench again.
    QVERIFY(bench->isValid());
}

void TestSequencer::cleanupTestCase()
{
    delete bench;
    bench = nullptr;
}

void TestSequencer::init()
{
    m_sequencer = bench->createSequencer();
    bench->clearCommands();
}

void TestSequencer::cleanup()
{
    // Runs after a failed test too: a failing QVERIFY or QCOMPARE only returns from the test
    // function, and the sequencer is still taken down before the next init().
    bench->destroySequencer(m_sequencer);
}

// Replaces the sequencer of init() by one with both flags on, then follows it from its first
// state, through a message handled on its results thread, to its end.
void TestSequencer::creationNamesTheSequencerAndStartsItsResultsThread()
{
    // As the application makes it, with automatic launch and serial numbers.
    bench->destroySequencer(m_sequencer);
    m_sequencer = bench->createSequencer(true, true);
    QCOMPARE(m_sequencer->objectName(), QStringLiteral("Sequencer"));
    // A QPointer turns null when the thread object is deleted, which the last check of this test
    // relies on. The lookup by name also shows that the thread sits below the sequencer in the
    // object tree.
    QPointer<QThread> thread = m_sequencer->findChild<QThread *>(QStringLiteral("ThreadForSequencer"));
    QVERIFY(thread);
    QVERIFY(thread->isRunning());
    QVERIFY(m_sequencer->sequenceAutoSerialNumber());
    QCOMPARE(m_sequencer->functionMode(), QStringLiteral("Normal"));
    QVERIFY(!m_sequencer->currentSequence());

    // The results manager works on that thread.
    LogCapture log;
    const QString refused = QStringLiteral("ERROR: Invalid data to load database");
    // A null file description is enough here: it is refused with a log line, and that line names
    // the object and the thread that wrote it. No database has to exist to learn where the results
    // manager runs.
    emit m_sequencer->sigLoadDatabase(pDResultsFileInfo(), QVariantMap(), false);
    // The refusal is written by another thread, so it has to be waited for. Once this holds,
    // first() on the matching lines below cannot meet an empty list.
    QVERIFY(StationTest::waitUntil([&] { return log.contains(refused); }));
    const QString line = log.linesContaining(refused).first().text;
    QVERIFY2(line.contains(QStringLiteral("DResultsManager(")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("name = \"ThreadForSequencer\"")), qPrintable(line));

    // The application's reference is the only one: dropping it destroys the
    // sequencer and its thread, nothing keeps them alive behind its back.
    QPointer<Sequencer> sequencer = m_sequencer.data();
    // Destruction happens inside this call. Both QPointers are read straight after it without
    // running the event loop, so a deletion put off with deleteLater() would fail here.
    m_sequencer.reset();
    QVERIFY(!sequencer);
    QVERIFY(!thread);
}

// The full truth table of the two flags: the automatic serial number is on only when both are.
// Asked for without automatic launch, it is silently left off.
void TestSequencer::autoSerialNumberNeedsAutoLaunch_data()
{
    QTest::addColumn<bool>("autoLaunch");
    QTest::addColumn<bool>("autoSerialNumber");
    QTest::addColumn<bool>("expected");
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("serial alone") << false << true << false;
    QTest::newRow("launch alone") << true << false << false;
    QTest::newRow("both") << true << true << true;
}

void TestSequencer::autoSerialNumberNeedsAutoLaunch()
{
    QFETCH(bool, autoLaunch);
    QFETCH(bool, autoSerialNumber);
    QFETCH(bool, expected);
    // This sequencer lives next to the one from init(), because the flags are given at creation
    // and each row needs its own pair.
    QSharedPointer<Sequencer> sequencer = bench->createSequencer(autoLaunch, autoSerialNumber);
    QCOMPARE(sequencer->sequenceAutoSerialNumber(), expected);
    bench->destroySequencer(sequencer);
}

// Two rules are combined here. A name that is not a mode ends in "Normal", and the signal counts
// changes of the resulting mode, not calls. So "Repair" asked for in "StepAmend" gives "Normal"
// with 1 emission, while the same request in "Normal" gives "Normal" with 0.
void TestSequencer::functionModeChanges_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("emissions");
    QTest::newRow("same mode") << "StepAmend"
                               << "StepAmend"
                               << "StepAmend" << 0;
    QTest::newRow("to rework") << "Normal"
                               << "SequenceRework"
                               << "SequenceRework" << 1;
    QTest::newRow("unknown falls back") << "StepAmend"
                                        << "Repair"
                                        << "Normal" << 1;
    QTest::newRow("letter case counts") << "StepAmend"
                                        << "normal"
                                        << "Normal" << 1;
    QTest::newRow("unknown from normal") << "Normal"
                                         << "Repair"
                                         << "Normal" << 0;
    QTest::newRow("empty from normal") << "Normal"
                                       << ""
                                       << "Normal" << 0;
    QTest::newRow("unknown from rework") << "SequenceRework"
                                         << "Repair"
                                         << "Normal" << 1;
    QTest::newRow("normal again") << "Normal"
                                  << "Normal"
                                  << "Normal" << 0;
    QTest::newRow("amend to normal") << "StepAmend"
                                     << "Normal"
                                     << "Normal" << 1;
    QTest::newRow("rework to amend") << "SequenceRework"
                                     << "StepAmend"
                                     << "StepAmend" << 1;
}

void TestSequencer::functionModeChanges()
{
    QFETCH(QString, from);
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    QFETCH(int, emissions);
    m_sequencer->setFunctionMode(from);
    // The spy is attached after the starting mode is set. Attached earlier, it would also count
    // the step from "Normal" to "from", and a row such as "rework to amend" would see 2 emissions
    // instead of 1.
    QSignalSpy changes(m_sequencer.data(), &Sequencer::functionModeChanged);
    m_sequencer->setFunctionMode(requested);
    QCOMPARE(m_sequencer->functionMode(), expected);
    QCOMPARE(changes.count(), emissions);
    // Rows that expect no emission have no first() to read, and asking an empty list for it would
    // abort the program. The signal has to carry the resulting mode, not the requested one.
    if (emissions)
        QCOMPARE(changes.first().first().toString(), expected);
}

// No configured paths are set here, so the answers come from the directories given to
// initialize(). Results and reports have one for loading and one for saving. Sequences and
// templates have one for loading only, and a pair without a directory gives an empty string
// instead of an error.
void TestSequencer::currentPathFallsBackToTheInitializedDirectories()
{
    using P = DDirectoriesPaths;
    QCOMPARE(m_sequencer->currentPath(P::C_roleSequences, P::C_pathTypeLoad), bench->sequencesPath());
    QCOMPARE(m_sequencer->currentPath(P::C_roleTemplates, P::C_pathTypeLoad), bench->templatesPath());
    QCOMPARE(m_sequencer->currentPath(P::C_roleRawResults, P::C_pathTypeLoad), bench->resultsLoadPath());
    QCOMPARE(m_sequencer->currentPath(P::C_roleRawResults, P::C_pathTypeSave), bench->resultsSavePath());
    QCOMPARE(m_sequencer->currentPath(P::C_rolePdfResults, P::C_pathTypeLoad), bench->reportsLoadPath());
    QCOMPARE(m_sequencer->currentPath(P::C_rolePdfResults, P::C_pathTypeSave), bench->reportsSavePath());
    QVERIFY(m_sequencer->currentPath(P::C_roleTemplates, P::C_pathTypeSave).isEmpty());
    QVERIFY(m_sequencer->currentPath(P::C_roleSequences, P::C_pathTypeSave).isEmpty());
    QVERIFY(m_sequencer->currentPath(P::C_roleMedia, P::C_pathTypeLoad).isEmpty());
    // Path types are compared with their letter case, so the upper-case spelling is an unknown
    // type and finds nothing.
    QVERIFY(m_sequencer->currentPath(P::C_roleSequences, P::C_pathTypeLoad.toUpper()).isEmpty());

    // Missing keys are empty directories.
    m_sequencer->initialize({ { QStringLiteral("sequencesDirectoryPath"), QStringLiteral("/s") } });
    QCOMPARE(m_sequencer->currentPath(P::C_roleSequences, P::C_pathTypeLoad), QStringLiteral("/s"));
    QVERIFY(m_sequencer->currentPath(P::C_roleRawResults, P::C_pathTypeLoad).isEmpty());
}

void TestSequencer::configuredPathsWinOverTheFallbacks()
{
    using P = DDirectoriesPaths;
    auto paths = QSharedPointer<DDirectoriesPaths>::create();
    // Only the save path of this role is configured. The load path of the same role stays empty on
    // purpose, to show below that the fallback is chosen for each role and type, not for the
    // configuration as a whole.
    paths->setPath(P::C_roleRawResults, P::C_pathTypeSave, QStringLiteral("/configured/results"));
    m_sequencer->setDirectoriesPaths(paths);
    QCOMPARE(m_sequencer->currentPath(P::C_roleRawResults, P::C_pathTypeSave), QStringLiteral("/configured/results"));
    // A role the configuration leaves empty takes the fallback.
    QCOMPARE(m_sequencer->currentPath(P::C_roleRawResults, P::C_pathTypeLoad), bench->resultsLoadPath());
    // Set after the object was handed over, and still seen by the sequencer, which therefore
    // shares the object and reads it at each query. Saving templates has no fallback, so this
    // answer can only come from the configuration.
    paths->setPath(P::C_roleTemplates, P::C_pathTypeSave, QStringLiteral("/configured/templates"));
    QCOMPARE(m_sequencer->currentPath(P::C_roleTemplates, P::C_pathTypeSave), QStringLiteral("/configured/templates"));
}

// Availability is a computed answer: rework mode alone, without any run, is enough to turn it off,
// and going back to "Normal" turns it on again.
void TestSequencer::availabilityFollowsTheModeAndTheRun()
{
    QSignalSpy status(m_sequencer.data(), &Sequencer::sigSequencerStatusChange);
    QVERIFY(m_sequencer->checkSequencerAvailable());
    QVERIFY(!m_sequencer->sequenceProductionOpened());

    m_sequencer->setSequenceRework(true);
    QCOMPARE(m_sequencer->functionMode(), QStringLiteral("SequenceRework"));
    QVERIFY(!m_sequencer->checkSequencerAvailable());

    // Emitting this signal makes the sequencer work out its availability and pass it on in
    // sigSequencerStatusChange. The count of 1 includes the mode switch above, so the two together
    // make a single announcement.
    emit m_sequencer->sigSequencerAvailableChange();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.last().first().toBool(), false);

    m_sequencer->setSequenceRework(false);
    QCOMPARE(m_sequencer->functionMode(), QStringLiteral("Normal"));
    emit m_sequencer->sigSequencerAvailableChange();
    QCOMPARE(status.last().first().toBool(), true);
}

// Shows that the codes are known to the endpoint, not that they are obeyed. The last three are
// recognised here too, yet they are refused when they come from the application, as
// answersOfTheResultsManagerComeOnlyFromIt() shows.
void TestSequencer::theEndpointTakesItsTenCodes()
{
    const QStringList codes { "seqStartSequence", "seqStopSequence", "seqPauseSequence", "seqResumeSequence",
        "seqSkipStep", "seqSkipAction", "seqSkipSequence", "sequenceInfo", "databaseError", "reportFinished" };
    LogCapture log;
    for (const QString &code : codes)
        bench->sendFromApplication(SequencerBench::sequencerUuid(), code);
    // A code it does not know, sent last, shows that the others were handled.
    bench->sendFromApplication(SequencerBench::sequencerUuid(), QStringLiteral("seqUnknown"));
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("\"seqUnknown\"")); }));
    // Exactly one such line, the one of "seqUnknown". Had one of the ten codes been missing from
    // the endpoint, it would have logged its own line before and the count would be 2 or more.
    // This counts on the messages being handled in the order they were sent.
    QCOMPARE(log.count(QStringLiteral("unmanaged command code")), 1);
}

void TestSequencer::remoteStartWithoutRunIsLogged()
{
    LogCapture log;
    bench->sendFromApplication(SequencerBench::sequencerUuid(), QStringLiteral("seqStartSequence"));
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("ERROR: Sequencer::start() m_sequence is null")); }));

    // The other commands do nothing without a run.
    log.clear();
    for (const char *code : { "seqStopSequence", "seqPauseSequence", "seqResumeSequence", "seqSkipStep",
             "seqSkipAction", "seqSkipSequence" })
        bench->sendFromApplication(SequencerBench::sequencerUuid(), QString::fromLatin1(code),
            { { QStringLiteral("comment"), QStringLiteral("c1") } });
    // A second start serves as end marker, since it is known to log one error. The total of 1 then
    // means that the six commands sent before it logged none.
    bench->sendFromApplication(SequencerBench::sequencerUuid(), QStringLiteral("seqStartSequence"));
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("m_sequence is null")); }));
    QCOMPARE(log.count(QStringLiteral("ERROR")), 1);
}

void TestSequencer::remoteCommandsOfUnknownSendersAreDropped_data()
{
    QTest::addColumn<QString>("code");
    for (const char *code : { "seqStartSequence", "seqStopSequence", "seqPauseSequence", "seqResumeSequence",
             "seqSkipStep", "seqSkipAction", "seqSkipSequence" })
        QTest::newRow(code) << QString::fromLatin1(code);
}

// The seven run commands are checked one by one. A refusal has to name both the code and the
// sender, so that the log alone tells who asked for what.
void TestSequencer::remoteCommandsOfUnknownSendersAreDropped()
{
    QFETCH(QString, code);
    LogCapture log;
    bench->sendFromStranger(SequencerBench::sequencerUuid(), code);
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("[SECURITY]")); }));
    const QString line = log.linesContaining(QStringLiteral("[SECURITY]")).first().text;
    QVERIFY2(line.contains(code), qPrintable(line));
    QVERIFY2(line.contains(bench->strangerId().toString()), qPrintable(line));
    // Matters for the "seqStartSequence" row: had the command reached its handler, the missing run
    // would have been logged.
    QVERIFY(!log.contains(QStringLiteral("m_sequence is null")));

    // The same sender, once allowed, is obeyed.
    m_sequencer->allowRemoteControlSender(bench->strangerId());
    // The refusal from the first half has to go, or the last check of this test would find it
    // again.
    log.clear();
    bench->sendFromStranger(SequencerBench::sequencerUuid(), QStringLiteral("seqStartSequence"));
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("m_sequence is null")); }));
    QVERIFY(!log.contains(QStringLiteral("[SECURITY]")));
}

// The application may command runs, but that does not let it speak for the results manager: the
// sender is checked separately for these three codes.
void TestSequencer::answersOfTheResultsManagerComeOnlyFromIt()
{
    LogCapture log;
    for (const char *code : { "sequenceInfo", "databaseError", "reportFinished" })
        bench->sendFromApplication(SequencerBench::sequencerUuid(), QString::fromLatin1(code));
    // Waits for all three refusals, so the checks below are made after the last message was
    // handled and not merely before it arrived.
    QVERIFY(StationTest::waitUntil([&] { return log.count(QStringLiteral("[SECURITY]")) == 3; }));
    // Dropped before any handler: a "reportFinished" without values would be logged by its handler.
    QVERIFY(!log.contains(QStringLiteral("cmdRcvReportFinished")));
    QVERIFY(!log.contains(QStringLiteral("sequenceInfo does not contain")));
}

// The list is empty, so 0 is already one past the last row. This row guards the upper limit: a
// test of index <= rowCount would let it through.
void TestSequencer::serialNumberQueriesOutsideTheListAnswerAnError_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("row count") << 0;
    QTest::newRow("far beyond") << 12;
}

void TestSequencer::serialNumberQueriesOutsideTheListAnswerAnError()
{
    QFETCH(int, index);
    QCOMPARE(m_sequencer->resultList()->rowCount(), 0);
    QCOMPARE(m_sequencer->getSerialNumberByProxyIndex(index), QStringLiteral("Error: sequence not found"));
}

// The sequencer keeps the id of the last sequence and looks its row up at each query. The same id
// therefore gives row 1 first and -1 once a filter hides it, without being set again.
void TestSequencer::lastSequenceIndexFollowsTheProxy()
{
    // writeSequence() returns the base name under which the sequence can later be looked up, and
    // that is the value used as id below. An empty one means that nothing was written.
    const QString door = bench->writeSequence(QStringLiteral("SEQ7"), 1, QStringLiteral("door"),
        SequencerBench::linearSequence(QStringLiteral("SEQ7"), QStringLiteral("door"), {}));
    const QString hood = bench->writeSequence(QStringLiteral("SEQ8"), 1, QStringLiteral("hood"),
        SequencerBench::linearSequence(QStringLiteral("SEQ8"), QStringLiteral("hood"), {}));
    QVERIFY(!door.isEmpty() && !hood.isEmpty());

    QVERIFY(bench->listSequences(*m_sequencer));
    QCOMPARE(m_sequencer->sequencesList()->rowCount(), 2);

    m_sequencer->setLastSequenceId(hood);
    QCOMPARE(m_sequencer->lastSequenceIndex(), 1);
    QCOMPARE(m_sequencer->getSequenceIndexFromBaseName(door), 0);
    QCOMPARE(m_sequencer->getSequenceIndexFromBaseName(QStringLiteral("SEQ9_1_none_V")), -1);

    // A row that the proxy filters out has no index.
    m_sequencer->sequencesList()->applyFilterWildcard(QStringLiteral("*door*"));
    // With "*door*" only one row is left. "hood" was row 1 and has none now, while "door" keeps
    // row 0.
    QCOMPARE(m_sequencer->lastSequenceIndex(), -1);
    QCOMPARE(m_sequencer->getSequenceIndexFromBaseName(door), 0);
    m_sequencer->sequencesList()->applyFilterWildcard(QString());
}

// A preselection that names a version not on disk falls back to the one that is. Only version 2 of
// SEQ7 exists here, version 1 is asked for, and the row chosen is that of version 2, with a
// warning in the log.
void TestSequencer::remotePreselection()
{
    const QString door = bench->writeSequence(QStringLiteral("SEQ7"), 2, QStringLiteral("door"),
        SequencerBench::linearSequence(QStringLiteral("SEQ7"), QStringLiteral("door"), {}));
    QVERIFY(bench->listSequences(*m_sequencer));

    QSignalSpy opened(m_sequencer.data(), &Sequencer::sigOpenOperationOnLastSequence);
    LogCapture log;
    m_sequencer->sltStartSequence(QStringLiteral("SEQ7_1_door_V"));
    // Read without waiting, so the signal has to be emitted inside sltStartSequence() itself.
    QCOMPARE(opened.count(), 1);
    QVERIFY(m_sequencer->sequenceAutoSerialNumber());
    // The row is turned back into a name before comparing, as the number alone would not show
    // which sequence was chosen.
    const QString resolved = m_sequencer->sequencesList()->index(m_sequencer->lastSequenceIndex(), 0).data(257).toString();
    QCOMPARE(resolved, door);
    QVERIFY(log.contains(QStringLiteral("[WARNING] Sequence name: SEQ7_1_door_V has not been found, using: ")
        + door + QStringLiteral(" instead")));

    // Not available: ignored.
    m_sequencer->setSequenceRework(true);
    // The request is dropped in rework mode although the sequence is on disk: the count stays at 1
    // from the first call.
    m_sequencer->sltStartSequence(QStringLiteral("SEQ7_2_door_V"));
    QCOMPARE(opened.count(), 1);

    // An empty name clears the preselection even then.
    m_sequencer->sltStartSequence(QString());
    QVERIFY(!m_sequencer->sequenceAutoSerialNumber());
    QCOMPARE(m_sequencer->lastSequenceIndex(), -1);
}

void TestSequencer::theRunTypesAreRegisteredWithQml()
{
    // Declared first so that it is destroyed last: the component and the objects made from it must
    // not outlive their engine.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("sequencer"), m_sequencer.data());
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick 2.15
import App 1.0
QtObject {
    property var values: [DAbstractGui.CeGsRunning, DGuiSequence.CeGsPaused, DGuiStep.CeGsFailure,
                          DGuiAction.CeGsSuccess]
    property bool constants: MediaConstants !== null
    property string mode: sequencer.functionMode
    property string rework: sequencer.C_functionModeSequenceRework
    property bool available: sequencer.sequencerAvailable
    property var current: sequencer.currentSequence
}
)",
        QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // Pins the numbers behind the enumerators as QML sees them, each reached through a different
    // type name. Renumbering them in C++ fails here even if all of the C++ code still agrees with
    // itself.
    QCOMPARE(object->property("values").toList(), (QVariantList { 1, 2, 11, 10 }));
    QVERIFY(object->property("constants").toBool());
    QCOMPARE(object->property("mode").toString(), QStringLiteral("Normal"));
    QCOMPARE(object->property("rework").toString(), QStringLiteral("SequenceRework"));
    QVERIFY(object->property("available").toBool());

    // Every run type is known to QML, and none can be made there.
    for (const char *type : { "DAbstractGui", "DGuiAction", "DGuiField", "DGuiMedia", "DGuiSequence", "DGuiStep",
             "DGuiTool", "DMediaData", "DMediaPanel", "DStepInfo" }) {
        QQmlComponent maker(&engine);
        maker.setData(QByteArray("import App 1.0\n") + type + " {}\n", QUrl());
        QScopedPointer<QObject> made(maker.create());
        QVERIFY2(!made, type);
        // A null object alone would prove little, since a misspelled or unregistered type gives
        // one too. The word "interface" comes from the reason given at registration, so it shows
        // that the type is known and refused.
        QVERIFY2(maker.errorString().contains(QStringLiteral("interface")), qPrintable(maker.errorString()));
    }
}

// Destroys the sequencer at its worst moment, with a database open and written on the other
// thread, then checks the time taken, the log and the file left behind.
void TestSequencer::destructionStopsTheResultsThreadInTime()
{
    // A run's database open on the results thread, as a loaded run has it.
    QVariantMap description = bench->resultsDirectories();
    description.insert(QStringLiteral("sequenceId"), QStringLiteral("SEQ7"));
    description.insert(QStringLiteral("sequenceName"), QStringLiteral("door"));
    description.insert(QStringLiteral("serialNumber"), QStringLiteral("SN9"));
    description.insert(QStringLiteral("sequenceVersion"), QStringLiteral("1"));
    const pDResultsFileInfo file = DResultsFileInfo::create(description);
    QVERIFY(file);
    emit m_sequencer->sigLoadDatabase(file, QVariantMap(), false);
    // Loading happens on the results thread. The sequencer ceasing to be available is the sign,
    // seen from this thread, that the run has arrived.
    QVERIFY(StationTest::waitUntil([&] { return !m_sequencer->checkSequencerAvailable(); }, StationTest::c_eventuallyMs));
    // The database is written from its first record on.
    bench->sendFromApplication(SequencerBench::resultsManagerUuid(), QStringLiteral("Initialize"),
        { { QStringLiteral("kestrinName"), QStringLiteral("Bench") }, { QStringLiteral("plugins"), QVariantList() },
            { QStringLiteral("units"), QVariantList() }, { QStringLiteral("sequenceJson"), QByteArray("[]") },
            { QStringLiteral("annexData"), QVariantMap { { QStringLiteral("JOB_ID"), QStringLiteral("SEQ7") } } } });
    // Asked for before the sequencer goes, because the path is needed afterwards to examine the
    // file.
    const QString path = file->getDatabaseFilePathToSave(false);
    QVERIFY(StationTest::waitUntil([&] { return QFileInfo::exists(path); }, StationTest::c_eventuallyMs));

    QPointer<QThread> thread = m_sequencer->findChild<QThread *>(QStringLiteral("ThreadForSequencer"));
    QVERIFY(thread);
    // Opened only now, so that the checks below see the lines of the shutdown and none from
    // loading or writing.
    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    // The destructor runs to its end inside this call, so the time measured includes stopping the
    // thread. Two seconds leave room for a slow machine but not for a stop that hangs.
    m_sequencer.reset();
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!thread);
    QVERIFY(!log.contains(QStringLiteral("Failure to stop the Sequencer Thread")));
    // Qt reports a connection that goes while still in use.
    QVERIFY(!log.contains(QStringLiteral("still in use")));
    // The run is torn down before its results manager goes, not after.
    QVERIFY(!log.contains(QStringLiteral("m_resultManager is null")));

    // Closed on its thread: whole, and free for a writer of its own.
    QProcess python;
    // Another process opens the file, as a later reader would. With timeout=0 SQLite does not wait
    // for a lock: one still held makes "begin exclusive" raise an error, and Python ends with an
    // exit code other than 0. The integrity check prints "ok" for an undamaged database.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1], timeout=0); "
                           "print(c.execute('pragma integrity_check').fetchone()[0]); "
                           "c.execute('begin exclusive'); c.rollback()"),
            path });
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
    bench->clearResultsFolders();
}

QTEST_MAIN(TestSequencer)
#include "tst_sequencer.moc"
