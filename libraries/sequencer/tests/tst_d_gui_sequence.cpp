/*
 * Drives DGuiSequence through complete runs on small step graphs and checks its signals, its log
 * lines and the commands received by the servers. The usual order is to load the nodes, call
 * startNewSequence with a serial number, wait for the ready signal if steps don't answer at once,
 * then call start. Stopping, skipping, pausing and aborting are tested from there. Every test that
 * needs a sequence builds its own fixture, so no run state passes from one test to the next. Some
 * signals come inside the call and are checked right after it, while commands to servers and the
 * natural end of a run need the event loop.
 */
#include "running_sequence_fixture.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using RunningSequence = RunningSequenceFixture;
using namespace RunGraph;

namespace {
// Returns the report map, the second argument of the i-th finished signal; the first is the serial
// number. The spy must already hold more than i signals, so the callers check the count or wait
// first.
QVariantMap finishedReport(const QSignalSpy &spy, int i = 0)
{
    return spy.at(i).at(1).toMap();
}
} // namespace

class TestDGuiSequence : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the types are registered before a spy has to record
    // them as signal arguments.
    void initTestCase() { registerRunMetaTypes(); }
    void generalObject();
    void generalObjectFailures_data();
    void generalObjectFailures();
    void invalidNode();
    void stepsInLoadingOrder();
    void readyWhenEveryStepAnswers();
    void readyAfterTimeoutWithoutSteps();
    void notReadyWhenStepsHaveNoTools();
    void startStartsTheFirstStep();
    void stopReportsTheStoppedRun();
    void stopAfterTheEndDoesNothing();
    void skips();
    void abortPausesOnce();
    void sequenceStatusTexts();
    void restoreToolsValuesFailures();
    void conversions_data();
    void conversions();
    void queriesAndDebugOutput();
    void qmlReadsTheRun();
};

// Loads a sequence that has a general object but no steps, and checks that its fields reach the
// getters and the QML properties. The tools table is an empty array, which gives an empty tools
// map and not a missing one.
void TestDGuiSequence::generalObject()
{
    RunningSequence run;
    // Attached before loading, because the property changes are raised while the general object is
    // read.
    QSignalSpy properties(run.sequence.get(), &DGuiSequence::sigMyPropertiesChanged);
    const QJsonObject extra { { "sequenceTime", 120 }, { "reportTemplate", "report.lrxml" }, { "printerName", "Zebra" },
        { "parameters", QJsonObject { { "torque", "12" } } } };
    QVERIFY(run.sequence->loadSequenceNodes(tab(QJsonArray(), extra)));

    QCOMPARE(run.sequence->objectName(), QStringLiteral("GuiSeq_Door"));
    QCOMPARE(run.sequence->getId(), QStringLiteral("tab1"));
    QCOMPARE(run.sequence->property("name").toString(), QStringLiteral("Door"));
    QCOMPARE(run.sequence->getProperty("info", QString()), QStringLiteral("Front door"));
    QCOMPARE(run.sequence->getProperty("version", 0), 3);
    QCOMPARE(run.sequence->getProperty("sequenceTime", 0), 120);
    QCOMPARE(run.sequence->getReportTemplate(), QStringLiteral("report.lrxml"));
    QCOMPARE(run.sequence->getPrinterName(), QStringLiteral("Zebra"));
    QCOMPARE(run.sequence->getSequenceParameters(), (QVariantMap { { "torque", "12" } }));
    QVERIFY(run.sequence->getSequenceTools());
    QVERIFY(run.sequence->getSequenceTools()->isEmpty());
    // A lower bound, so the test doesn't depend on how many signals one load raises.
    QVERIFY(properties.count() >= 5);

    // The sequencer's own values join the general object's parameters.
    run.sequence->setSequenceParameter("resultsFileBaseName", "SN1_tab1_3");
    QCOMPARE(run.sequence->getSequenceParameters().value("resultsFileBaseName"), QVariant("SN1_tab1_3"));
}

// Each row breaks the tools table at one level: the table itself, the type of an element, a
// missing field, and a label no tool is known for. An undefined value stands for the absent table.
void TestDGuiSequence::generalObjectFailures_data()
{
    QTest::addColumn<QJsonValue>("toolsTable");
    QTest::addColumn<QString>("log");

    QTest::newRow("no tools table") << QJsonValue(QJsonValue::Undefined) << "ERROR: Unexpected tools list format";
    QTest::newRow("not an array") << QJsonValue(QJsonObject()) << "ERROR: Unexpected tools list format";
    QTest::newRow("element not a map") << QJsonValue(QJsonArray { 5 }) << "ERROR: Unexpected tools list element format";
    QTest::newRow("element without label") << QJsonValue(QJsonArray { QJsonObject { { "name", "T1" } } })
                                           << "ERROR: Missing field in sequence tool data :";
    QTest::newRow("unknown tool") << QJsonValue(QJsonArray { QJsonObject { { "label", "nope" } } })
                                  << "ERROR: Failure to get new tool";
}

// Whatever the defect, loading must return false and log its message exactly once, as a critical
// one.
void TestDGuiSequence::generalObjectFailures()
{
    QFETCH(QJsonValue, toolsTable);
    QFETCH(QString, log);

    RunningSequence run;
    StationTest::LogCapture capture;
    QVERIFY(!run.sequence->loadSequenceNodes(tab(toolsTable)));
    QCOMPARE(capture.count(log), 1);
    QCOMPARE(capture.linesContaining(log).first().type, QtCriticalMsg);
}

// A node object with missing fields is refused. The counts add up over both attempts, since one
// capture covers the whole test: the second load raises the invalid-instance count from 1 to 2.
void TestDGuiSequence::invalidNode()
{
    RunningSequence run;
    StationTest::LogCapture capture;
    QVERIFY(!run.sequence->loadSequenceNodes(QJsonObject { { "label", "x" } }));
    QCOMPARE(capture.count("ERROR: Node doesn't contain"), 2);
    QCOMPARE(capture.count("ERROR: Invalid node instance"), 1);
    QVERIFY(!run.sequence->loadSequenceNodes(QJsonObject { { "id", "x" } }));
    QCOMPARE(capture.count("ERROR: Invalid node instance"), 2);
}

// Steps keep the order in which their nodes were loaded, and their index starts at 0: A, B and C
// get 0, 1 and 2.
void TestDGuiSequence::stepsInLoadingOrder()
{
    RunningSequence run;
    QSignalSpy steps(run.sequence.get(), &DGuiSequence::sigStepsChanged);
    QVERIFY(run.load(linear({ "A", "B", "C" })));

    QCOMPARE(run.sequence->totalSteps(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(run.step(i)->getId(), QString(QChar('A' + i)));
        QCOMPARE(run.step(i)->getIndex(), i);
    }
    // The spy was attached before loading, so this shows that loading doesn't announce the steps.
    // startNewSequence does, once.
    QCOMPARE(steps.count(), 0);
    run.sequence->startNewSequence("SN1");
    QCOMPARE(steps.count(), 1);
}

// Before the start of a new sequence a placeholder step with the id "Invalid" is current, at index
// -1. When every step has answered, the sequence is ready at once. The last wait of 2500 ms
// outlasts the 2000 ms time-out, so a timer left running would show up as a second signal.
void TestDGuiSequence::readyWhenEveryStepAnswers()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B", "C" })));
    QCOMPARE(run.sequence->getCurrentStep()->getId(), QStringLiteral("Invalid"));
    QCOMPARE(run.sequence->currentStepIndex(), -1);

    QSignalSpy ready(run.sequence.get(), &DGuiSequence::sigSequenceReady);
    QVERIFY(run.sequence->startNewSequence("SN1"));

    // The steps answer inside the hand-over of the tools.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), true);
    // Ready places the run on the link-in node, before the first step. start walks on from there.
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("in"));
    QCOMPARE(run.sequence->getSerialNumber(), QStringLiteral("SN1"));
    QCOMPARE(run.sequence->property("serialNumber").toString(), QStringLiteral("SN1"));

    // The time-out was stopped: no second answer comes.
    QVERIFY(!ready.wait(2500));
}

// With no step to answer, startNewSequence returns false and the ready signal comes from the
// time-out. Its value is still true, because 0 of 0 steps means that none is missing.
void TestDGuiSequence::readyAfterTimeoutWithoutSteps()
{
    RunningSequence run;
    QVERIFY(run.load({ tab(), linkIn("out"), linkOut() }));
    StationTest::LogCapture capture;
    QSignalSpy ready(run.sequence.get(), &DGuiSequence::sigSequenceReady);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!run.sequence->startNewSequence(QString()));
    QVERIFY(ready.wait(StationTest::c_eventuallyMs));
    // Leaves room around the 2000 ms time-out for a timer that fires a little early and for a busy
    // machine.
    QVERIFY2(clock.elapsed() >= 1800 && clock.elapsed() <= 2600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ready.at(0).at(0).toBool(), true);
    const auto lines = capture.linesContaining("TIMEOUT: Steps initialization done :");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().message().endsWith("TIMEOUT: Steps initialization done : 0 / 0"),
        qPrintable(lines.first().message()));
    QCOMPARE(DGuiSequence::InitializationTimeoutMs, 2000);

    // Ready from the link-in node: the start reaches the end at once, without an abort.
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("in"));
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy errors(run.sequence.get(), &DGuiSequence::sigMessageError);
    run.sequence->start();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finishedReport(finished).value("doneOk"), QVariant(true));
    QVERIFY(errors.isEmpty());
}

// Covers the other result of the time-out: the one step reported a failure, so 0 of 1 is counted
// and ready is sent with false.
void TestDGuiSequence::notReadyWhenStepsHaveNoTools()
{
    // Without a general object there is no tools map: every step answers false.
    RunningSequence run;
    QVERIFY(run.load({ linkIn("A"), step("A", "subIn", { "out" }), linkOut() }));
    StationTest::LogCapture capture;
    QSignalSpy ready(run.sequence.get(), &DGuiSequence::sigSequenceReady);
    run.sequence->startNewSequence("SN1");
    QCOMPARE(capture.count("ERROR: Failure of the initialization of the step"), 1);
    // A failed step doesn't end the waiting early. The negative answer comes with the time-out.
    QCOMPARE(ready.count(), 0);
    QVERIFY(ready.wait(StationTest::c_eventuallyMs));
    QCOMPARE(ready.at(0).at(0).toBool(), false);
    QVERIFY(capture.contains("TIMEOUT: Steps initialization done : 0 / 1"));
}

// start enters the first step and changes the status to running in the same call, while the
// information server gets its command later.
void TestDGuiSequence::startStartsTheFirstStep()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" })));
    run.sequence->startNewSequence("SN1");
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy status(run.sequence.get(), &DGuiSequence::sigMyStatusChanged);

    run.sequence->start();

    QVERIFY(!started.isEmpty());
    QCOMPARE(started.first(), (QVariantList { "A", 1 }));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).value<DAbstractGui::EnGuiStatus>(), DAbstractGui::CeGsRunning);
    // The command arrives through the event loop, so the test has to wait for it; the two spies
    // above could be read directly.
    QVERIFY(StationTest::waitUntil(
        [&] { return !run.commands(RunEndpoints::c_informationServerId, "updateStatus").isEmpty(); }));
    QCOMPARE(run.commands(RunEndpoints::c_informationServerId, "updateStatus").first(),
        (QVariantMap { { "sequenceStatus", 1 } }));
}

// Follows one stop through all its effects: the stop signal for the running step, the finished
// report, the status text and the commands to both servers.
void TestDGuiSequence::stopReportsTheStoppedRun()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" })));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    // The spies are attached after the start, so they hold just what the stop causes. Step A has
    // already started, and any entry in started would mean that the run went on.
    QSignalSpy stopped(run.sequence.get(), &DGuiSequence::sigStopStep);
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);

    run.sequence->stopSequence();

    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().at(0).toString(), QStringLiteral("A"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("SN1"));
    // The whole map is compared, so a key added to the report has to be added here too. A stopped
    // run still reports doneOk as true; sequenceStopped is what tells it from a completed one.
    QCOMPARE(finishedReport(finished),
        (QVariantMap { { "doneOk", true }, { "sequenceStopped", true }, { "sequenceStartDatabaseState", QString() } }));
    QVERIFY(run.sequence->isSequenceStopped());
    QCOMPARE(run.sequence->getSequenceStatus(), QStringLiteral("notStarted"));

    // More than one status update can arrive, and the expected one is the last. Waiting for any
    // update would let the check below read too early a command.
    QVERIFY(StationTest::waitUntil([&] {
        return !run.commands(RunEndpoints::c_informationServerId, "updateStatus").isEmpty()
            && run.commands(RunEndpoints::c_informationServerId, "updateStatus").last().contains("lastStepStatus");
    }));
    QCOMPARE(run.commands(RunEndpoints::c_informationServerId, "updateStatus").last(),
        (QVariantMap { { "lastStepStatus", 11 } }));
    const auto chrono = run.commands(RunEndpoints::c_resultsManagerId, "UpdateSequenceData");
    QCOMPARE(chrono.size(), 1);
    QCOMPARE(chrono.first().value("name").toString(), QStringLiteral("lastChronoState"));
    // Checks the type and not the number, because the measured time differs from run to run.
    QCOMPARE(chrono.first().value("value").userType(), int(QMetaType::Int));

    // A second stop does nothing; the end report of the stopped step does not walk on.
    run.sequence->stopSequence();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(finished.count(), 1);
    // Gives pending events 50 ms to be handled, so a late report from the stopped step would have
    // time to start step B.
    QTest::qWait(50);
    QVERIFY(started.isEmpty());
}

// Here the run reaches its end by itself, through the event loop. After that neither stopSequence
// nor finishRework may send a stop or a second finished report, so a listener can count on one
// report for the run.
void TestDGuiSequence::stopAfterTheEndDoesNothing()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A" })));
    run.sequence->startNewSequence("SN1");
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    run.sequence->start();
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finishedReport(finished).value("sequenceStopped").toBool(), false);

    QSignalSpy stopped(run.sequence.get(), &DGuiSequence::sigStopStep);
    run.sequence->stopSequence();
    run.sequence->finishRework();
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(finished.count(), 1);
}

// Skipping is tried without calling start. Each skip signal carries the id of the current node and
// the comment that was passed in.
void TestDGuiSequence::skips()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A" })));
    run.sequence->startNewSequence("SN1");
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy skipAction(run.sequence.get(), &DGuiSequence::sigSkipStepAction);
    QSignalSpy skipStep(run.sequence.get(), &DGuiSequence::sigSkipStep);

    // Refused by the status rule before the start, the sequence skip still reports the run finished.
    run.sequence->skipSequence("c0");
    QCOMPARE(finished.count(), 1);
    // The report holds doneOk alone: a refused skip doesn't add the sequenceStopped key that a
    // stop does.
    QCOMPARE(finishedReport(finished), (QVariantMap { { "doneOk", false } }));
    QCOMPARE(run.sequence->getStatus(), DAbstractGui::CeGsWaiting);

    run.sequence->skipStepAction("c1");
    QCOMPARE(skipAction.first(), (QVariantList { "in", "c1" }));

    // Puts the run on the link-out node, so that the skip below ends it and brings the second
    // finished report, at index 1 of the spy.
    run.sequence->setCurrentNodeId("out");
    run.sequence->skipStep("c2");
    QCOMPARE(skipStep.first(), (QVariantList { "out", "c2" }));
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finishedReport(finished, 1), (QVariantMap { { "doneOk", false } }));
}

// A second abort while the run is already paused must not raise another error or pause. The
// message map reaches the error signal unchanged, and resume puts the run back in progress.
void TestDGuiSequence::abortPausesOnce()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" })));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QSignalSpy errors(run.sequence.get(), &DGuiSequence::sigMessageError);
    QSignalSpy paused(run.sequence.get(), &DGuiSequence::sigPauseStep);

    const QVariantMap message { { "message", "m" } };
    run.sequence->sltAbortSequence(message);
    run.sequence->sltAbortSequence(message);

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toMap(), message);
    QCOMPARE(paused.count(), 1);
    QVERIFY(run.sequence->isPaused());
    QCOMPARE(run.sequence->getSequenceStatus(), QStringLiteral("paused"));

    run.sequence->resume();
    QCOMPARE(run.sequence->getSequenceStatus(), QStringLiteral("inProgress"));
}

// Walks through the status texts in the order of a run: notStarted lasts until start is called,
// even though the sequence has been ready since startNewSequence.
void TestDGuiSequence::sequenceStatusTexts()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" })));
    run.sequence->startNewSequence("SN1");
    QCOMPARE(run.sequence->getSequenceStatus(), QStringLiteral("notStarted"));
    run.sequence->start();
    QCOMPARE(run.sequence->getSequenceStatus(), QStringLiteral("inProgress"));
    run.sequence->pause();
    QCOMPARE(run.sequence->getSequenceStatus(), QStringLiteral("paused"));

    // A failed action re-announces the unchanged status, the change signal of sequenceStatus.
    QSignalSpy status(run.sequence.get(), &DGuiSequence::sigMyStatusChanged);
    run.sequence->sltActionFailed();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).value<DAbstractGui::EnGuiStatus>(), DAbstractGui::CeGsPaused);
}

// Restoring needs a tools map. Without a loaded general object the call fails even for an empty
// list of values; with one, the empty list succeeds, and the unknown name T9 fails.
void TestDGuiSequence::restoreToolsValuesFailures()
{
    RunningSequence withoutTools;
    StationTest::LogCapture capture;
    QVERIFY(!withoutTools.sequence->restoreToolsValues({}));
    QCOMPARE(capture.count("ERROR: No sequence tools defined"), 1);

    RunningSequence run;
    QVERIFY(run.load({ tab() }));
    QVERIFY(run.sequence->restoreToolsValues({}));
    QVERIFY(!run.sequence->restoreToolsValues({ { "T9", QVariantList { QVariantMap { { "ch", 1 } } } } }));
    QCOMPARE(capture.count("ERROR: Unknown tool name:"), 1);
}

// The match is case sensitive: "OK" is a success, but "ok" gives waiting, like the empty text.
// SKIP counts as a failure.
void TestDGuiSequence::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");

    QTest::newRow("IN_PROGRESS") << "IN_PROGRESS" << int(DAbstractGui::CeGsRunning);
    QTest::newRow("FAILED") << "FAILED" << int(DAbstractGui::CeGsFailure);
    QTest::newRow("NOK") << "NOK" << int(DAbstractGui::CeGsFailure);
    QTest::newRow("SKIP") << "SKIP" << int(DAbstractGui::CeGsFailure);
    QTest::newRow("DONE") << "DONE" << int(DAbstractGui::CeGsSuccess);
    QTest::newRow("OK") << "OK" << int(DAbstractGui::CeGsSuccess);
    QTest::newRow("lower case") << "ok" << int(DAbstractGui::CeGsWaiting);
    QTest::newRow("empty") << "" << int(DAbstractGui::CeGsWaiting);
}

// Checks one status text per row and repeats the order keys, which don't depend on the row.
void TestDGuiSequence::conversions()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QCOMPARE(int(DGuiSequence::guiStatusFromText(text)), status);

    // The zeros make keys sort as text in the order of their numbers: "0003.0000" comes before
    // "0012.0003", whereas "3" would come after "12". This holds up to 9999. A longer number is
    // written in full and not cut, so "12345.0007" would sort before "9999.0000".
    QCOMPARE(DGuiSequence::makeOrderKey(3, 0), QStringLiteral("0003.0000"));
    QCOMPARE(DGuiSequence::makeOrderKey(12, 3), QStringLiteral("0012.0003"));
    QCOMPARE(DGuiSequence::makeOrderKey(12345, 7), QStringLiteral("12345.0007"));
}

// The current node is set by hand, without a run, so the queries can be checked alone. An empty id
// doesn't match any current step.
void TestDGuiSequence::queriesAndDebugOutput()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A" })));
    run.sequence->setSerialNumber("SN7");
    run.sequence->setCurrentNodeId("A");
    QVERIFY(run.sequence->isCurrentStep("A"));
    QVERIFY(!run.sequence->isCurrentStep("B"));
    QVERIFY(!run.sequence->isCurrentStep(QString()));
    QVERIFY(!run.sequence->isSequenceInTest());

    QString text;
    // The temporary QDebug is destroyed at the end of the statement, so the text is complete on
    // the next line. The space at its end belongs to the expected output.
    QDebug(&text) << run.sequence.get();
    QCOMPARE(text,
        QStringLiteral("DGuiSequence(id=\"tab1\", name=\"Door\", sn=\"SN7\", nbSteps=1, chrono=0s, "
                       "status=\"notStarted\") "));
    text.clear();
    // The cast selects the output operator for sequences, which has to cope with a null pointer. A
    // bare nullptr would print through a different overload.
    QDebug(&text) << static_cast<DGuiSequence *>(nullptr);
    QCOMPARE(text, QStringLiteral("DGuiSequence(null) "));
}

// Binds the properties that QML reads from a run and compares them with the state after
// startNewSequence: two steps, none of them current yet, not paused.
void TestDGuiSequence::qmlReadsTheRun()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" })));
    run.sequence->startNewSequence("SN1");

    QQmlEngine engine;
    // The context property is only a plain pointer for the engine. The fixture is declared first,
    // so the sequence outlives the engine and the bindings made on it.
    engine.rootContext()->setContextProperty("run", run.sequence.get());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property string current: run.currentStep.id\n"
                      "  property int total: run.totalSteps\n"
                      "  property string status: run.sequenceStatus\n"
                      "  property bool paused: run.paused\n"
                      "  property string serial: run.serialNumber\n"
                      "  property int stepsLength: run.steps.length\n"
                      "  property bool noNext: run.nextStepInfo === null\n"
                      "}\n",
        QUrl());
    // Declared after the engine and the component, so the created object is deleted before both. A
    // wrong property name or syntax error shows in the check below or in the values.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("current").toString(), QStringLiteral("Invalid"));
    QCOMPARE(object->property("total").toInt(), 2);
    QCOMPARE(object->property("status").toString(), QStringLiteral("notStarted"));
    QCOMPARE(object->property("paused").toBool(), false);
    QCOMPARE(object->property("serial").toString(), QStringLiteral("SN1"));
    QCOMPARE(object->property("stepsLength").toInt(), 2);
    QCOMPARE(object->property("noNext").toBool(), false);
    // The step was handed to QML through currentStep. Without C++ ownership the engine's garbage
    // collector could delete an object that the sequence still uses.
    QCOMPARE(QQmlEngine::objectOwnership(run.sequence->getCurrentStep()), QQmlEngine::CppOwnership);
}

QTEST_MAIN(TestDGuiSequence)
#include "tst_d_gui_sequence.moc"
