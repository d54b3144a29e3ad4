/*
 * Drives a sequence through its graph mostly without step plug-ins: apart from structural steps,
 * which end by themselves, a step is ended by the test, which calls the sequence's slots with an
 * end report. An accepted report moves the current node along its wire, and the tests check which
 * step is announced next, under which order, and what goes to the information server and the
 * results manager. A typical test loads a graph, names the run with startNewSequence and starts
 * it; a continued run restores saved data instead. A run that has reached its end node is finished
 * once its background steps have reported or their time-out has passed. Signals from direct calls
 * can be checked at once, while bus messages have to be waited for.
 */
#include "running_sequence_fixture.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_messenger.h>
#include <sequencer/run/d_gui_chrono.h>
#include <sequencer/run/d_sequence_node.h>

#include <QSignalSpy>
#include <QtTest>

#include <optional>

using RunningSequence = RunningSequenceFixture;
using namespace RunGraph;

namespace {
// A step type no loaded plug-in serves: its start builds nothing, so the test ends it by hand.
const QString c_handStep = QStringLiteral("handDriven");

// Builds the report of a step's end. ok is inserted last and so wins over a doneOk in extra. The
// tests use extra for the order the step ran under, for the exit chosen by a switch and for the
// mark of a background step's last report.
QVariantMap done(bool ok, const QVariantMap &extra = QVariantMap())
{
    QVariantMap report = extra;
    report.insert(QStringLiteral("doneOk"), ok);
    return report;
}

// Names of the previous, current and next step, in that order. A dash stands for a null
// information, as before the first step or after the last one.
QStringList infoNames(const DGuiSequence &sequence)
{
    auto name = [](DStepInfo *info) { return info ? info->property("stepName").toString() : QStringLiteral("-"); };
    return { name(sequence.previousStepInfo()), name(sequence.currentStepInfo()), name(sequence.nextStepInfo()) };
}
} // namespace

// Each test builds its own RunningSequence, so there is no state to empty between tests. The clock
// and the background time-out go beyond a single run; the tests that change them put them back.
class TestDGuiSequenceWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerRunMetaTypes(); }
    void structuralStepsRunToTheEnd();
    void stepEndMessagesInOrder();
    void runTimeKeptAtEachActionEndAndPause();
    void actionResultRecordedBeforeTheRunTime();
    void executionOrderFromReports();
    void failedStepEndIsReported();
    void switchExits();
    void nodeWithoutWireAbortsOnce_data();
    void nodeWithoutWireAbortsOnce();
    void unknownCurrentNodeDoesNotMove();
    void endReportOfAnotherStepIsIgnored();
    void lateStepEndAfterTheRunEnded_data();
    void lateStepEndAfterTheRunEnded();
    void backgroundStepHoldsTheEnd();
    void lastStepGoingOnInTheBackgroundIsAskedToEnd();
    void silentBackgroundStepEndsByTimeout();
    void stopWaitsForBackgroundSteps();
    void backgroundBookkeepingErrors();
    void restartOfSavedPollingSteps();
    void areAllStepsDone();
    void stepInfosOnALinearRun();
    void undecidedNextInfoAfterASwitch();
    void previousInfoOfAContinuedRun();
};

void TestDGuiSequenceWalk::structuralStepsRunToTheEnd()
{
    RunningSequence run;
    // Without a type argument linear() makes structural steps. They end by themselves, so the run
    // reaches its end from start() alone.
    QVERIFY(run.load(linear({ "A", "S", "B" })));
    run.sequence->startNewSequence("SN1");
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy status(run.sequence.get(), &DGuiSequence::sigSequenceUpdateStatus);

    run.sequence->start();
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));

    // Empty end reports leave the order unchanged.
    QCOMPARE(started.size(), 3);
    QCOMPARE(started.at(0), (QVariantList { "A", 1 }));
    QCOMPARE(started.at(1), (QVariantList { "S", 1 }));
    QCOMPARE(started.at(2), (QVariantList { "B", 1 }));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).toMap(),
        (QVariantMap {
            { "doneOk", true }, { "sequenceStopped", false }, { "sequenceStartDatabaseState", QString() } }));
    QCOMPARE(int(status.last().at(0).value<ResultsDatabaseStatus::SequenceStatus>()),
        int(ResultsDatabaseStatus::SequenceStatus::Done));
    QVERIFY(run.sequence->isSequenceEnded());
    // The finished signal comes straight from the sequence, but the update travels over the bus,
    // so the final one is waited for.
    QVERIFY(StationTest::waitUntil([&] {
        const auto sent = run.commands(RunEndpoints::c_informationServerId, "updateStatus");
        return !sent.isEmpty() && sent.last() == QVariantMap { { "sequenceStatus", 10 } };
    }));
}

void TestDGuiSequenceWalk::stepEndMessagesInOrder()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    // The start sends one message. Waiting for it first settles how the list below is read: index
    // 0 is from the start, 1 and 2 are from A's end.
    QVERIFY(StationTest::waitUntil([&] { return run.sentCodes().size() == 1; }));

    run.sequence->sltStepFinished("A", done(true));
    QVERIFY(StationTest::waitUntil([&] { return run.sentCodes().size() == 3; }));
    QCOMPARE(run.sentCodes(), (QStringList { "updateStatus", "updateStatus", "UpdateSequenceData" }));
    QCOMPARE(run.commands(RunEndpoints::c_informationServerId, "updateStatus").last(),
        (QVariantMap { { "lastStepStatus", true }, { "sequenceStatus", 1 } }));
    const QVariantMap chrono = run.commands(RunEndpoints::c_resultsManagerId, "UpdateSequenceData").first();
    QCOMPARE(chrono.value("name").toString(), QStringLiteral("lastChronoState"));
    // The type is checked besides the name: the time has to go out as an int, not as a 64-bit
    // number or a text.
    QCOMPARE(chrono.value("value").userType(), int(QMetaType::Int));
}

// A run stopped in the middle of a step (a restart, a power cut) is taken
// up again with the time its last result or its pause had, not from 0.
void TestDGuiSequenceWalk::runTimeKeptAtEachActionEndAndPause()
{
    // Static, so the lambda below can read it without a capture. The clock counts in nanoseconds:
    // an advance of 10^9 shows up as one saved second.
    static qint64 now = 1000000000000;
    DGuiChrono::setTimeSource([] { return now; });
    // Puts the normal clock back on every way out, including the early return of a failed QVERIFY.
    // Otherwise the tests after this one would run on a clock that stands still.
    const auto restoreClock = qScopeGuard([] { DGuiChrono::setTimeSource(DGuiChrono::TimeSource()); });
    const auto savedTimes = [](RunningSequence &run) {
        QList<int> seconds;
        for (const QVariantMap &data : run.commands(RunEndpoints::c_resultsManagerId, "UpdateSequenceData")) {
            // The same command can save other values, so the name picks out the run's time.
            if (data.value("name").toString() == QLatin1String("lastChronoState"))
                seconds.append(data.value("value").toInt());
        }
        return seconds;
    };
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QVERIFY(StationTest::waitUntil([&] { return run.sentCodes().size() == 1; }));

    now += 7 * qint64(1000000000);
    // Emitted by the test, since the hand-driven step has no action of its own to end. 7 s have
    // passed on the clock, so 7 is saved.
    emit run.sequence->sigActionFinished(QStringLiteral("a1"), QVariantMap { { "doneOk", true } });
    QVERIFY(StationTest::waitUntil([&] { return savedTimes(run).size() == 1; }));
    QCOMPARE(savedTimes(run), QList<int>({ 7 }));

    // The pause saves the total time of the run, 7 + 5 = 12, and not the 5 s since the last save.
    now += 5 * qint64(1000000000);
    run.sequence->pause();
    QVERIFY(StationTest::waitUntil([&] { return savedTimes(run).size() == 2; }));
    QCOMPARE(savedTimes(run), QList<int>({ 7, 12 }));
}

// The step sends an action's "EndAction" right after the sequence heard of
// the action's end; the results manager records its commands one after the
// other, so the run's time, a commit of its own, must come after the result.
void TestDGuiSequenceWalk::actionResultRecordedBeforeTheRunTime()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QVERIFY(StationTest::waitUntil([&] { return run.sentCodes().size() == 1; }));

    // Plays the step on the bus under an address of its own, so EndAction and the run's time come
    // from two different senders.
    const auto step = DMessenger::createAndInitMessenger(QStringLiteral("Step"), QUuid::createUuid());
    QVERIFY(step && step->connectToManager());
    // Sends EndAction from within the emission of sigActionFinished. If the sequence sent its time
    // during that same emission, the time could get ahead of the result; the expected order needs
    // it to go out afterwards.
    QObject::connect(run.sequence.get(), &DGuiSequence::sigActionFinished, step.data(), [&step] {
        step->sendACommand(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction"), { { "actionId", "a1" } });
    });
    emit run.sequence->sigActionFinished(QStringLiteral("a1"), QVariantMap { { "doneOk", true } });
    // Lists the two kinds of message in the order in which the relay received them. EndAction is
    // known by its code, the time by the name in its data; other commands are left out, so they
    // cannot disturb the comparison.
    const auto toResults = [&] {
        QStringList codes;
        for (const StationTest::BusMessage &message : run.relay->received(IMessenger::Command, RunEndpoints::c_resultsManagerId)) {
            const QString code = message.body.value(QStringLiteral("code")).toString();
            const QString name = message.body.value(QStringLiteral("data")).toMap().value(QStringLiteral("name")).toString();
            if (code == QLatin1String("EndAction") || name == QLatin1String("lastChronoState"))
                codes.append(code == QLatin1String("EndAction") ? code : name);
        }
        return codes;
    };
    // Both messages must be there before their order can be compared.
    QVERIFY(StationTest::waitUntil([&] { return toResults().size() == 2; }));
    QCOMPARE(toResults(), QStringList({ "EndAction", "lastChronoState" }));
}

void TestDGuiSequenceWalk::executionOrderFromReports()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B", "C" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    run.sequence->start();

    // The order A reports as its own becomes the count, and the next step starts one above it: 5 +
    // 1 = 6. The count itself stays 5 until a report brings a new order.
    run.sequence->sltStepFinished("A", done(true, { { "currentStepExecOrder", 5 } }));
    QCOMPARE(started.last(), (QVariantList { "B", 6 }));
    QCOMPARE(run.sequence->currentStepExecOrder(), 5);

    // A report without an order keeps the current one.
    run.sequence->sltStepFinished("B", done(true));
    // 5 + 1 once more: B did not report its 6, so C gets the same number.
    QCOMPARE(started.last(), (QVariantList { "C", 6 }));
}

void TestDGuiSequenceWalk::failedStepEndIsReported()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();

    run.sequence->sltStepFinished("A", done(false));

    // One update comes from the start and one from A's end.
    QVERIFY(StationTest::waitUntil(
        [&] { return run.commands(RunEndpoints::c_informationServerId, "updateStatus").size() == 2; }));
    // The failure shows in lastStepStatus alone; sequenceStatus is still 1, since the run goes on
    // to B.
    QCOMPARE(run.commands(RunEndpoints::c_informationServerId, "updateStatus").last(),
        (QVariantMap { { "lastStepStatus", false }, { "sequenceStatus", 1 } }));
    // An empty map goes in, and the result still has the state of the last step, so that value
    // comes from the sequence itself.
    QCOMPARE(run.sequence->sltUpdateSequenceParameters({}).value("LAST_STEP_STATE"), QVariant(false));
}

void TestDGuiSequenceWalk::switchExits()
{
    RunningSequence run;
    // B can be reached from W directly or by way of A. The starts tell the two apart: W under 1, W
    // again under 2, then B under 3 with no start of A between.
    QVERIFY(run.load({ tab(), linkIn("W"), step("W", c_handStep, { "A", "B" }), step("A", c_handStep, { "B" }),
        step("B", c_handStep, { "out" }), linkOut() }));
    run.sequence->startNewSequence("SN1");
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    run.sequence->start();
    QCOMPARE(started.last(), (QVariantList { "W", 1 }));

    StationTest::LogCapture capture;
    run.sequence->sltStepFinished("W", done(true, { { "nextStepId", "nowhere" }, { "currentStepExecOrder", 1 } }));
    QCOMPARE(capture.count("ERROR: Invalid next node Id :"), 1);
    // The refused exit leads back to W under the next order, 1 + 1 = 2, and the current step does
    // not change.
    QCOMPARE(started.last(), (QVariantList { "W", 2 }));
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("W"));

    // B is W's second wire: the nextStepId of the report decides, not the order of the wires.
    run.sequence->sltStepFinished("W", done(true, { { "nextStepId", "B" }, { "currentStepExecOrder", 2 } }));
    QCOMPARE(started.last(), (QVariantList { "B", 3 }));
}

void TestDGuiSequenceWalk::nodeWithoutWireAbortsOnce_data()
{
    QTest::addColumn<QStringList>("wires");
    QTest::newRow("no wire") << QStringList();
    // Z is not loaded, so this row has a wire but no target. Both rows are expected to end in the
    // same way.
    QTest::newRow("wire to an unknown node") << QStringList { "Z" };
}

void TestDGuiSequenceWalk::nodeWithoutWireAbortsOnce()
{
    QFETCH(QStringList, wires);
    RunningSequence run;
    QVERIFY(run.load({ tab(), linkIn("A"), step("A", c_handStep, wires), linkOut() }));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    // Created after the start, so A's own start is not in it and an empty spy means that no step
    // followed A.
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy errors(run.sequence.get(), &DGuiSequence::sigMessageError);
    StationTest::LogCapture capture;

    run.sequence->sltStepFinished("A", done(true));

    QCOMPARE(capture.count("ERROR: Invalid new node Id :"), 1);
    // The abort leaves the run on this id and not on the "out" that a wired graph ends on.
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("link out"));
    QVERIFY(started.isEmpty());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(
        errors.first().at(0).toMap().value("message").toString(), QStringLiteral("DGuiSequence_invalid_next_node"));
    // An aborted run is paused, not ended, which is why it can still be stopped below.
    QVERIFY(run.sequence->isPaused());
    QVERIFY(!run.sequence->isSequenceEnded());

    // The operator can still stop the run.
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    run.sequence->stopSequence();
    QCOMPARE(finished.size(), 1);
}

void TestDGuiSequenceWalk::unknownCurrentNodeDoesNotMove()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A" }, c_handStep)));
    StationTest::LogCapture capture;
    // A named target that is not in the graph leaves the current node as it was, here empty
    // because the run was not started.
    run.sequence->goToNode("nowhere");
    QCOMPARE(capture.count("ERROR: Invalid next node Id :"), 1);
    QCOMPARE(run.sequence->getCurrentStepId(), QString());
    // An empty target means the wire of the current node. There is no current node yet, which is
    // logged as a different error from the unknown target above.
    run.sequence->goToNode(QString());
    QCOMPARE(capture.count("ERROR: Invalid current node Id :"), 1);
    run.sequence->setCurrentNodeId("A");
    // The same call with A as the current node follows A's one wire to the end node.
    run.sequence->goToNode(QString());
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("out"));
}

void TestDGuiSequenceWalk::endReportOfAnotherStepIsIgnored()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy ended(run.sequence.get(), &DGuiSequence::sigStepFinished);
    // A is the current step. B's report must be dropped whole: it neither moves the walk nor is
    // passed on as sigStepFinished.
    run.sequence->sltStepFinished("B", done(true));
    QVERIFY(started.isEmpty());
    QVERIFY(ended.isEmpty());
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("A"));
}

void TestDGuiSequenceWalk::lateStepEndAfterTheRunEnded_data()
{
    QTest::addColumn<bool>("stop");
    // The rows are two ways for a run to end while its step is still open: stopSequence, and
    // finishRework for the second row.
    QTest::newRow("stopped") << true;
    QTest::newRow("rework finished") << false;
}

void TestDGuiSequenceWalk::lateStepEndAfterTheRunEnded()
{
    QFETCH(bool, stop);
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    if (stop)
        run.sequence->stopSequence();
    else
        run.sequence->finishRework();
    // No step is in the background, so both ways finish at once, within the call.
    QCOMPARE(finished.size(), 1);

    // The current step still ends after the run did: nothing walks on.
    run.sequence->sltStepFinished("A", done(true));
    // A is wired to B, and following that wire would start a step in a run that is already over.
    QVERIFY(started.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("A"));
}

void TestDGuiSequenceWalk::backgroundStepHoldsTheEnd()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "P", "A" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy polling(run.sequence.get(), &DGuiSequence::sigFinishPollingStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);

    // The polling step goes on in the background: the walk moves on at once.
    run.sequence->sltAddStepInBackground("P", done(true, { { "currentStepExecOrder", 1 } }));
    // P's report says it ran under order 1, so A starts under 2, just as after an ordinary end of
    // P.
    QCOMPARE(started.last(), (QVariantList { "A", 2 }));

    run.sequence->sltStepFinished("A", done(true));
    // Ended and finished are two things: the walk has reached its end node, but the finished
    // signal is held back while P is still going. P is asked to end once, by its id.
    QVERIFY(run.sequence->isSequenceEnded());
    QCOMPARE(finished.size(), 0);
    QCOMPARE(polling.size(), 1);
    QCOMPARE(polling.first().at(0).toString(), QStringLiteral("P"));

    // The polling-finished report is the last one: the run ends, once.
    run.sequence->sltStepFinished("P", done(true, { { "stepPollingFinished", true } }));
    // stepPollingFinished marks the last report of a background step. It is taken although P is
    // not the current step, unlike the plain report in endReportOfAnotherStepIsIgnored.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).toMap().value("sequenceStopped"), QVariant(false));
    // The same report again must not finish the run a second time.
    run.sequence->sltStepFinished("P", done(true, { { "stepPollingFinished", true } }));
    QCOMPARE(finished.size(), 1);
}

void TestDGuiSequenceWalk::lastStepGoingOnInTheBackgroundIsAskedToEnd()
{
    RunningSequence run;
    // P is the only step, so its hand-over puts it in the background and brings the walk to the
    // end in one call. P has to be known as a background step before the end is reached, or the
    // run would finish at once with P still going.
    QVERIFY(run.load(linear({ "P" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QSignalSpy polling(run.sequence.get(), &DGuiSequence::sigFinishPollingStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);

    // The hand-over of the last step reaches the end: the step still polls.
    run.sequence->sltAddStepInBackground("P", done(true));
    QVERIFY(run.sequence->isSequenceEnded());
    QCOMPARE(polling.size(), 1);
    QCOMPARE(polling.first().at(0).toString(), QStringLiteral("P"));
    QCOMPARE(finished.size(), 0);

    // From here on it goes as for an earlier background step: the last report finishes the run.
    run.sequence->sltStepFinished("P", done(true, { { "stepPollingFinished", true } }));
    QCOMPARE(finished.size(), 1);
}

void TestDGuiSequenceWalk::silentBackgroundStepEndsByTimeout()
{
    // Checked before and after the override, to show that the override is what changes the value
    // and that it leaves nothing behind for other tests.
    QCOMPARE(DGuiSequence::backgroundStepsTimeout(), DGuiSequence::DefaultBackgroundStepsTimeoutMs);
    QCOMPARE(DGuiSequence::DefaultBackgroundStepsTimeoutMs, 10000);
    std::optional<StationTimings::Override> shortBackground;
    shortBackground.emplace(StationTimings::Override::Entries { { DGuiSequence::BackgroundStepsTimeoutTiming, 300 } });
    RunningSequence run;
    // The override is gone before the run even starts. The 300 ms can therefore apply only if the
    // time-out was taken while the fixture was built.
    shortBackground.reset();
    QCOMPARE(DGuiSequence::backgroundStepsTimeout(), DGuiSequence::DefaultBackgroundStepsTimeoutMs);

    QVERIFY(run.load(linear({ "P", "A" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    run.sequence->sltAddStepInBackground("P", done(true, { { "currentStepExecOrder", 1 } }));
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);
    StationTest::LogCapture capture;
    run.sequence->sltStepFinished("A", done(true));
    // P sends nothing from here on, so the finish waited for below can come from the time-out
    // alone.
    QCOMPARE(finished.size(), 0);

    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(capture.count("ERROR: steps still in the background at the end of the run"), 1);
    // Giving up on a silent step is logged as an error, but it does not count as a stop of the
    // run.
    QCOMPARE(finished.first().at(1).toMap().value("sequenceStopped"), QVariant(false));

    // A last report after that changes nothing.
    run.sequence->sltStepFinished("P", done(true, { { "stepPollingFinished", true } }));
    QCOMPARE(finished.size(), 1);
}

void TestDGuiSequenceWalk::stopWaitsForBackgroundSteps()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "P", "A" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    run.sequence->sltAddStepInBackground("P", done(true));
    QSignalSpy polling(run.sequence.get(), &DGuiSequence::sigFinishPollingStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);

    // A stop also asks the background step to end, and it holds the finished signal back until
    // that step has answered.
    run.sequence->stopSequence();
    QCOMPARE(polling.size(), 1);
    QCOMPARE(finished.size(), 0);

    run.sequence->sltStepFinished("P", done(false, { { "stepPollingFinished", true } }));
    QCOMPARE(finished.size(), 1);
    // P's last report says false, but it does not count against the run: doneOk is true, and
    // sequenceStopped tells that the run was cut short.
    QCOMPARE(finished.first().at(1).toMap(),
        (QVariantMap { { "doneOk", true }, { "sequenceStopped", true }, { "sequenceStartDatabaseState", QString() } }));
}

void TestDGuiSequenceWalk::backgroundBookkeepingErrors()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "P", "A" }, c_handStep)));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    StationTest::LogCapture capture;
    QSignalSpy polling(run.sequence.get(), &DGuiSequence::sigFinishPollingStep);

    // Both slots turn an empty id down with the same log line, hence the count of 2.
    run.sequence->sltAddStepInBackground(QString(), {});
    run.sequence->sltStopStepInBackground(QString());
    QCOMPARE(capture.count("ERROR: stepId or StepOrderId are empty"), 2);
    // P is the current step but has not gone into the background, so there is nothing to stop:
    // being started is not enough to be on the map.
    run.sequence->sltStopStepInBackground("P");
    QCOMPARE(capture.count("ERROR: stepId is not found in stepsInBackground map"), 1);

    run.sequence->sltAddStepInBackground("P", done(true));
    // A second hand-over of the same step is logged and not taken as a new one.
    run.sequence->sltAddStepInBackground("P", done(true));
    QCOMPARE(capture.count("ERROR: stepId is already in stepsInBackground map"), 1);

    // A stop-polling step asks; the id stays until the polling-finished report.
    run.sequence->sltStopStepInBackground("P");
    QCOMPARE(polling.size(), 1);
    // The first request did not take P off the map, so a second one goes out as well.
    run.sequence->sltStopStepInBackground("P");
    QCOMPARE(polling.size(), 2);
}

void TestDGuiSequenceWalk::restartOfSavedPollingSteps()
{
    // Without a continue the start restarts nothing.
    {
        // In a scope of its own, so this run is gone before the continued one below is built.
        RunningSequence run;
        QVERIFY(run.load(linear({ "A" }, c_handStep)));
        run.sequence->startNewSequence("SN1");
        QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
        run.sequence->restartBackgroundSteps();
        QVERIFY(started.isEmpty());
    }

    // A continued run restarts its saved polling step under its saved order, before the interrupted step.
    RunningSequence run;
    // P has the input polling type here, not the hand-driven type that stands for polling steps in
    // the tests above.
    QVERIFY(run.load({ tab(), linkIn("P"), step("P", DAbstractGui::C_typeInputPolling, { "A" }),
        step("A", c_handStep, { "out" }), linkOut() }));
    // POLLING_STATE lists the steps that were in the background, separated by semicolons. P is in
    // the graph; Z is not and has to be passed over with one log line. A is the step at which the
    // run broke off, under order 2.
    const QVariantMap saved { { "sequenceData", QVariantMap { { "SERIAL_NUMBER", "SN1" }, { "POLLING_STATE", "P;Z" } } },
        { "steps",
            QVariantMap { { "P", QVariantMap { { "status", "IN_PROGRESS" }, { "stepExecOrder", 1 } } },
                { "A", QVariantMap { { "status", "IN_PROGRESS" }, { "stepExecOrder", 2 } } } } },
        { "currentStepId", "A" }, { "currentStepExec", 2 } };
    QVERIFY(run.sequence->restoreSequenceInfo(saved));
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    StationTest::LogCapture capture;

    run.sequence->start();

    // Only the first two starts are fixed. P comes back under its saved 1 without moving the count
    // on, so A runs again under its own 2.
    QVERIFY(started.size() >= 2);
    QCOMPARE(started.at(0), (QVariantList { "P", 1 }));
    QCOMPARE(started.at(1), (QVariantList { "A", 2 }));
    // This one is for Z; it does not keep P from being restarted.
    QCOMPARE(capture.count("ERROR: step id is not found in step ids list"), 1);
}

void TestDGuiSequenceWalk::areAllStepsDone()
{
    RunningSequence structural;
    QVERIFY(structural.load(linear({ "S1", "S2" })));
    // Asked without a start: structural steps count as done even in a run that has not begun.
    QVERIFY(structural.sequence->areAllStepsDone());

    RunningSequence empty;
    // The link-in node is wired straight to the link-out node, so there is no step that could be
    // left undone.
    QVERIFY(empty.load({ tab(), linkIn("out"), linkOut() }));
    QVERIFY(empty.sequence->areAllStepsDone());

    // A waiting step without actions has done all of its (zero) actions.
    RunningSequence hand;
    QVERIFY(hand.load(linear({ "A" }, c_handStep)));
    QVERIFY(hand.sequence->areAllStepsDone());
}

void TestDGuiSequenceWalk::stepInfosOnALinearRun()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B", "C" }, c_handStep)));
    QSignalSpy navigation(run.sequence.get(), &DGuiSequence::sigNavigationModelChanged);
    QSignalSpy current(run.sequence.get(), &DGuiSequence::sigCurrentStepChanged);

    run.sequence->startNewSequence("SN1");
    // Before the start there is no current step, but the first one is already shown as the next.
    QCOMPARE(infoNames(*run.sequence), (QStringList { "-", "-", "Step A" }));
    QCOMPARE(navigation.size(), 1);
    QCOMPARE(current.size(), 0);

    run.sequence->start();
    QCOMPARE(infoNames(*run.sequence), (QStringList { "-", "Step A", "Step B" }));
    QCOMPARE(run.sequence->currentStepIndex(), 0);
    // startNewSequence changed the navigation but not the current step; the first such change
    // comes with start().
    QCOMPARE(current.size(), 1);

    QPointer<DStepInfo> former = run.sequence->previousStepInfo();
    run.sequence->sltStepFinished("A", done(true));
    QCOMPARE(infoNames(*run.sequence), (QStringList { "Step A", "Step B", "Step C" }));
    QCOMPARE(run.sequence->currentStepInfo()->property("stepType").toString(), c_handStep);
    Q_UNUSED(former)

    // At the end node the index stays on the last step and the informations stay.
    QPointer<DStepInfo> dropped = run.sequence->previousStepInfo();
    run.sequence->sltStepFinished("B", done(true));
    run.sequence->sltStepFinished("C", done(true));
    // The index counts from 0, so 2 is C, although the walk itself has gone on to the end node.
    QCOMPARE(run.sequence->currentStepIndex(), 2);
    QCOMPARE(infoNames(*run.sequence), (QStringList { "Step B", "Step C", "-" }));

    // Replaced informations are deleted later, not at once.
    QVERIFY(dropped);
    // The retry runs the event loop, in which the deferred deletion takes place. Until then, code
    // that still holds the old object can go on using it.
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, StationTest::c_eventuallyMs);
}

void TestDGuiSequenceWalk::undecidedNextInfoAfterASwitch()
{
    RunningSequence run;
    // W has three exits, so while W runs it is not known whether X, Y or Z comes next.
    QVERIFY(run.load({ tab(), linkIn("A"), step("A", c_handStep, { "W" }), step("W", c_handStep, { "X", "Y", "Z" }),
        step("X", c_handStep, { "out" }), step("Y", c_handStep, { "out" }), step("Z", c_handStep, { "out" }),
        linkOut() }));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    run.sequence->sltStepFinished("A", done(true));
    // An open choice gives an information object of its own, shown as a question mark. Null would
    // say that no step follows, as after the last step.
    QVERIFY(run.sequence->nextStepInfo());
    QVERIFY(run.sequence->nextStepInfo()->isUndecided());
    QCOMPARE(run.sequence->nextStepInfo()->property("stepName").toString(), QStringLiteral("?"));
    QCOMPARE(run.sequence->nextStepInfo()->property("stepType").toString(), QStringLiteral("undecided"));

    // The report settles the choice: Y becomes the current step, and its one wire leads to the end
    // node, so no next step is left.
    run.sequence->sltStepFinished("W", done(true, { { "nextStepId", "Y" } }));
    QCOMPARE(infoNames(*run.sequence), (QStringList { "Step W", "Step Y", "-" }));
}

void TestDGuiSequenceWalk::previousInfoOfAContinuedRun()
{
    RunningSequence run;
    QVERIFY(run.load(linear({ "A", "B", "C" }, c_handStep)));
    // A and B are done under orders 1 and 2, and the run broke off in C under order 3.
    const QVariantMap saved { { "sequenceData", QVariantMap { { "SERIAL_NUMBER", "SN1" } } },
        { "steps",
            QVariantMap { { "A", QVariantMap { { "status", "OK" }, { "stepExecOrder", 1 } } },
                { "B", QVariantMap { { "status", "OK" }, { "stepExecOrder", 2 } } },
                { "C", QVariantMap { { "status", "IN_PROGRESS" }, { "stepExecOrder", 3 } } } } },
        { "currentStepId", "C" }, { "currentStepExec", 3 } };

    // Restoring sets the count one below the interrupted step's order, 3 - 1 = 2, so that the next
    // start gives C its 3 again.
    QVERIFY(run.sequence->restoreSequenceInfo(saved));

    // The interrupted step runs again under its order; the previous one is the saved step before it.
    QCOMPARE(run.sequence->currentStepExecOrder(), 2);
    // The restore alone fills the step informations: start() has not been called here.
    QCOMPARE(infoNames(*run.sequence), (QStringList { "Step B", "Step C", "-" }));
}

QTEST_MAIN(TestDGuiSequenceWalk)
#include "tst_d_gui_sequence_walk.moc"
