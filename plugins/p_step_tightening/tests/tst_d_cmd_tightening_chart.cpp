// How the tightening step walks its actions over the real bus: the order of
// a run's events and tool instructions, continued steps, skips, a failure
// that blocks the step, and rework.

#include <step_runner.h>
#include <step_under_test.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QScopedPointer>
#include <QTest>

#include <functional>

using StationTest::StepRunner;
using StationTest::TestTighteningTool;
using StationTest::waitUntil;

namespace {

// Goes into the step map and comes back as "stepId" in the step's events. Skip commands carry it
// too: one with another id leaves the step running, as skipOfOtherStepsAndActionsChangesNothing
// checks.
const QString c_stepId = QStringLiteral("S1");

// The value of prog comes back as "program" in the tool's startTightening parameters. Giving the
// actions of a step different programs therefore lets a test read from the tool's records which
// action was freed. There is no "pointId" here; steps with a positioning tool use pointAction.
QVariantMap action(const QString &id, int prog, const QString &status = QStringLiteral("PENDING"))
{
    return QVariantMap { { QStringLiteral("id"), id },
                         { QStringLiteral("label"), QString(QStringLiteral("Label ") + id) },
                         { QStringLiteral("status"), status },
                         { QStringLiteral("prog"), prog } };
}

//! An action at the positioning tool's point \a pointId.
QVariantMap pointAction(const QString &id, int prog, int pointId, const QString &status = QStringLiteral("PENDING"))
{
    QVariantMap map = action(id, prog, status);
    map.insert(QStringLiteral("pointId"), pointId);
    return map;
}

//! Three actions a1, a2, a3 with the programs 5, 6 and 7.
QVariantList threeActions(const QStringList &statuses = { "PENDING", "PENDING", "PENDING" })
{
    // The list must hold at least three statuses, because at() does not accept an index out of
    // range.
    return { action(QStringLiteral("a1"), 5, statuses.at(0)), action(QStringLiteral("a2"), 6, statuses.at(1)),
             action(QStringLiteral("a3"), 7, statuses.at(2)) };
}

QVariantMap sequentialStep(const QVariantList &actions, const QVariantMap &more = QVariantMap())
{
    QVariantMap step { { QStringLiteral("id"), c_stepId },
                       { QStringLiteral("type"), QStringLiteral("tightening") },
                       { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                       { QStringLiteral("actions"), actions } };
    // Merged last, so an entry of more replaces a default with the same key, while new keys such
    // as "isContinue", "continueOnNok" or "reworkMode" are simply added.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        step.insert(it.key(), it.value());
    return step;
}

QVariantMap nonSequentialStep(const QVariantList &actions, const QVariantMap &more = QVariantMap())
{
    QVariantMap step = sequentialStep(actions, more);
    // Set after sequentialStep has merged more, so a "sequenceType" given in more would be
    // overwritten here.
    step.insert(QStringLiteral("sequenceType"), QStringLiteral("non-sequential"));
    return step;
}

// The complete content expected in a "stepFinished" event; comparing whole maps also catches a
// missing or an additional key. A skipped action counts under fail: when the step is skipped while
// the first of three actions runs, the counters are 0 done, 1 failed and 2 to do.
QVariantMap stepFinished(bool doneOk, int done, int fail, int todo)
{
    return QVariantMap { { QStringLiteral("stepId"), c_stepId },
                         { QStringLiteral("doneOk"), doneOk },
                         { QStringLiteral("guiCounterDone"), done },
                         { QStringLiteral("guiCounterFail"), fail },
                         { QStringLiteral("guiCounterTodo"), todo },
                         { QStringLiteral("updateCounterDetails"), true } };
}

//! The event types without the display updates, whose timing follows the tool's answers.
QStringList milestones(const QStringList &types)
{
    // Everything that is not one of the three filtered types is kept in its order, so an
    // unexpected event makes the list comparisons fail instead of going unnoticed.
    QStringList kept;
    for (const QString &type : types) {
        if (type != QLatin1String("actionChanged") && type != QLatin1String("actionReady")
            && type != QLatin1String("running"))
            kept.append(type);
    }
    return kept;
}

// Gives the programs in the order in which the tool recorded the commands. A record without
// "program" yields 0, which differs from the programs 5, 6 and 7 used by the tests.
QList<int> programs(const QList<TestTighteningTool::Record> &records)
{
    QList<int> values;
    for (const TestTighteningTool::Record &record : records)
        values.append(record.parameters.value(QStringLiteral("program")).toInt());
    return values;
}

// The parameters the step must send to free the tool. The tests expect locking 2 for an action in
// the normal run and 0 for one redone in rework mode, so comparing the whole map checks the mode
// as well as the program.
QVariantMap startTightening(int program, int locking)
{
    return QVariantMap { { QStringLiteral("program"), program }, { QStringLiteral("locking"), locking } };
}

} // namespace

// The tests share one pattern: start a step on the bench, wait until the tool has recorded a
// command or the runner an event, send the next input, and compare what came back. The waits are
// not optional, because step, tool and runner talk over a bus: input sent too early would meet the
// step in another state than the one under test.
class TstDCmdTighteningChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Qt Test pairs this function with sequentialRunOrder through the "_data" suffix and runs the
    // test once for each row it adds. Renaming one of the two without the other breaks the pair.
    void sequentialRunOrder_data();
    void sequentialRunOrder();
    void unknownSequenceTypeEndsTheStepNotOk();
    void continuedStep_data();
    void continuedStep();
    void continuedStepStaysBlockedByItsFailure_data();
    void continuedStepStaysBlockedByItsFailure();
    void skipOfOtherStepsAndActionsChangesNothing();
    void skipStepWhileAnActionRuns();
    void skipStepWithoutCurrentAction();
    void skipsWhileTheSkippedActionLocks();
    void failureBlocksUntilRework();
    void skippingTheFailedActionLiftsTheBlock();
    void leavingReworkWithFinishStepEndsTheStep();
    void reworkPicksAnotherActionAfterASkip();
    void commandsAfterTheEndChangeNothing();
    void skipWhileTheToolLocksEndsTheRun();
    void nonSequentialStepWithNothingToDoEnds_data();
    void nonSequentialStepWithNothingToDoEnds();
    void nonSequentialRunFilesEachActionAndEnds();
    void nonSequentialFailureBlocksUntilRework();
    void nonSequentialSkipOfAnotherActionSkipsTheStep();
    void resultJustAfterLeavingThePoint_data();
    void resultJustAfterLeavingThePoint();

private:
    /*!
     * Makes a test tool per role of \a roles and a step, initialises the
     * step with \a stepMap and starts it; \a beforeStart may script the
     * tools first.
     */
    bool startStep(const QVariantMap &stepMap, int replyTimeoutMs = -1,
                   const QStringList &roles = { QStringLiteral("tool") },
                   const std::function<void()> &beforeStart = {});
    //! Pushes one tightening result with \a status on the tool's listen order.
    bool pushResult(int status);
    //! Waits for the "actionChanged" of the lock answer that closes an action.
    bool waitForClosingLock();
    //! Pushes a point state on the positioning tool's poll order.
    bool pushPoint(int state, int pointId);
    // Both accessors go through m_step, so they may be used only after startStep has created it
    // and until cleanup resets it.
    TestTighteningTool &tool(const QString &role = QStringLiteral("tool")) { return m_step->tool(role); }
    StepRunner &runner() { return m_step->runner(); }

    // One bench serves all tests. It is made in initTestCase and deleted in cleanupTestCase, and
    // each m_step is built on a reference to it, so it has to outlive them.
    StationTest::TighteningStepBench *m_bench = nullptr;
    QScopedPointer<StationTest::StepUnderTest> m_step;
    // Raised by pushResult and not reset between tests, so each result pushed in this process
    // carries a higher "eventCountNo" than the one before.
    int m_resultCount = 0;
};

void TstDCmdTighteningChart::initTestCase()
{
    m_bench = new StationTest::TighteningStepBench;
    // If the bench does not start, initTestCase fails and Qt Test runs none of the test functions,
    // which could do nothing without it.
    QVERIFY(m_bench->start());
}

void TstDCmdTighteningChart::cleanupTestCase()
{
    delete m_bench;
    m_bench = nullptr;
}

void TstDCmdTighteningChart::cleanup()
{
    // Runs after each test function and each data row, also after a failed one. m_step is null if
    // the test stopped before startStep, hence the check. The step is torn down here, while the
    // bench it was built on still exists.
    if (m_step)
        QVERIFY(m_step->tearDown());
    m_step.reset();
}

bool TstDCmdTighteningChart::startStep(const QVariantMap &stepMap, int replyTimeoutMs, const QStringList &roles,
                                       const std::function<void()> &beforeStart)
{
    // A fresh step for each call, so nothing carries over from an earlier row. It must be stored
    // in m_step before start() runs, because the beforeStart functions call tool(), which reaches
    // the test tools through m_step.
    m_step.reset(new StationTest::StepUnderTest(*m_bench));
    return m_step->start(stepMap, roles, beforeStart, replyTimeoutMs);
}

bool TstDCmdTighteningChart::pushResult(int status)
{
    // Results travel as answers to the step's open "startListening" order, so there has to be one
    // before anything is pushed. The helper returns false when the order does not show up or when
    // push does not return 1.
    if (!tool().waitForOpenOrder(QStringLiteral("startListening")))
        return false;
    // The status is the tool's own code, not the one the step reports: a pushed 1 leads to an
    // "actionFinished" with status 2, and a pushed 2 to one with status 3.
    const QVariantMap event { { QStringLiteral("eventCountNo"), ++m_resultCount }, { QStringLiteral("status"), status } };
    return tool().push(QStringLiteral("startListening"), { { QStringLiteral("eventData"), event } }) == 1;
}

bool TstDCmdTighteningChart::waitForClosingLock()
{
    // Only the closing answer passes the tool's own keys on.
    return waitUntil([this] {
        // Looks at the newest "actionChanged" alone. If an earlier closing answer is still the
        // newest, the wait ends at once, and if another change follows the answer quickly, it can
        // be missed. Call it after the lock command is due and before pushing a new point; to tell
        // several closings apart, count them as resultJustAfterLeavingThePoint does.
        return runner().last(QStringLiteral("actionChanged")).returns.contains(QStringLiteral("lockStatus"));
    });
}

bool TstDCmdTighteningChart::pushPoint(int state, int pointId)
{
    // The point reaches the step as an answer to its "pollPointState" order. In these tests state
    // 2 means that the tool stands at the point, which frees it for the matching action unless the
    // step is blocked, and state 0 that it has left the point, which locks it.
    TestTighteningTool &positioning = tool(QStringLiteral("positioning"));
    return positioning.waitForOpenOrder(QStringLiteral("pollPointState"))
        && positioning.push(QStringLiteral("pollPointState"),
                            { { QStringLiteral("pointState"), state }, { QStringLiteral("pointId"), pointId } })
        == 1;
}

void TstDCmdTighteningChart::sequentialRunOrder_data()
{
    // The first column holds the tool statuses to push, one for each action, and the second the
    // event that must follow. With { 1, 2, 1 } the second action fails, so two are done, one has
    // failed, none is left and the step is not OK.
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QVariantMap>("finished");

    QTest::newRow("all OK") << QList<int> { 1, 1, 1 } << stepFinished(true, 3, 0, 0);
    // "continueOnNok" is true by default: a failed action does not stop the run.
    QTest::newRow("a failure goes on") << QList<int> { 1, 2, 1 } << stepFinished(false, 2, 1, 0);
}

void TstDCmdTighteningChart::sequentialRunOrder()
{
    QFETCH(QList<int>, results);
    QFETCH(QVariantMap, finished);

    // A short reply time-out brings the keep-alive replies within the test's reach.
    QVERIFY(startStep(sequentialStep(threeActions()), 2000));
    // Waiting for "stepStarted" guarantees that the event before it has arrived too, so at(0)
    // below is valid. The parameter update must come first, at index 0, with nothing in it, and
    // the start directly after it, at index 1.
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    QCOMPARE(runner().events().at(0).eventType, QStringLiteral("updateSequenceParameters"));
    QCOMPARE(runner().events().at(0).returns, QVariantMap());
    QCOMPARE(runner().indexOf(QStringLiteral("stepStarted")), 1);
    const QVariantMap started = runner().last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(started.value(QStringLiteral("actionsNumber")), QVariant(3));
    QCOMPARE(started.value(QStringLiteral("isContinue")), QVariant(false));
    QCOMPARE(started.value(QStringLiteral("stepId")), QVariant(c_stepId));

    // The number given to waitForRecords is the total since the start, hence index + 1. Waiting
    // for the free command before pushing ties each result to its own action, and waiting for the
    // lock afterwards shows that the action has begun to close before the next round.
    for (int index = 0; index < results.size(); ++index) {
        QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), index + 1));
        QVERIFY(pushResult(results.at(index)));
        QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening"), index + 1));
    }
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, finished);

    // Each action in list order: started, judged, reported, then the tool is locked.
    const QStringList oneAction { "actionStarted", "playSound", "actionFinished" };
    const QStringList expected = QStringList { "updateSequenceParameters", "stepStarted" } + oneAction + oneAction
        + oneAction + QStringList { "stepFinished" };
    // Two opening events, three times three events for the actions and one closing event make
    // twelve entries. A sound played twice or a report out of turn would shift the list.
    QCOMPARE(milestones(runner().eventTypes()), expected);
    const QList<StepRunner::Event> reports = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(reports.size(), 3);
    const QStringList ids { "a1", "a2", "a3" };
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(reports.at(index).returns.value(QStringLiteral("actionId")), QVariant(ids.at(index)));
        QCOMPARE(reports.at(index).returns.value(QStringLiteral("status")).toInt(), results.at(index) == 1 ? 2 : 3);
    }
    // The tool is locked again before the next action frees it.
    const QStringList toolCommands = tool().commands();
    // One listen order serves the whole run: it is opened once and receives the results of all
    // three actions.
    QCOMPARE(toolCommands.count(QStringLiteral("startListening")), 1);
    QStringList freesAndLocks;
    for (const QString &command : toolCommands) {
        if (command == QLatin1String("startTightening") || command == QLatin1String("stopTightening"))
            freesAndLocks.append(command);
    }
    // Strict alternation proves that the tool was never freed twice in a row, which would mean
    // that an action began while the previous one still had the tool.
    QCOMPARE(freesAndLocks, (QStringList { "startTightening", "stopTightening", "startTightening", "stopTightening",
                                           "startTightening", "stopTightening" }));
    const QList<TestTighteningTool::Record> frees = tool().records(QStringLiteral("startTightening"));
    // The actions have the programs 5, 6 and 7 in list order, so the record at index must show 5 +
    // index. Three records exist here because the loop above waited for each of them.
    for (int index = 0; index < 3; ++index)
        QCOMPARE(frees.at(index).parameters, startTightening(5 + index, 2));

    // The finished step closes its listen order and, idle, only says it is there.
    QVERIFY(waitUntil([this] { return tool().openOrders(QStringLiteral("startListening")) == 0; }));
    // The number of events is read only after the listen order has closed, so that the next one to
    // arrive is the idle message. With the reply time-out of 2000 given to startStep it comes soon
    // enough to wait for.
    const int before = runner().events().size();
    QVERIFY(runner().waitForEventCount(before + 1));
    QCOMPARE(runner().events().last().eventType, QStringLiteral("running"));
    QCOMPARE(runner().events().last().returns, (QVariantMap { { QStringLiteral("stepId"), c_stepId } }));
    // "stepFinished" does not end the start order itself. It stays open and keeps reporting until
    // the runner stops it.
    QVERIFY(!runner().hasEnded());
}

void TstDCmdTighteningChart::unknownSequenceTypeEndsTheStepNotOk()
{
    // Created before the step starts, so that an error logged during the start is counted as well.
    StationTest::LogCapture log;
    QVariantMap step = sequentialStep(threeActions());
    step.insert(QStringLiteral("sequenceType"), QStringLiteral("random"));
    QVERIFY(startStep(step));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The actions were dropped: none is counted, and the step is not OK.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 0, 0, 0));
    // The step is refused before it starts: the runner gets the final event without a
    // "stepStarted", and the tool is not freed.
    QCOMPARE(runner().indexOf(QStringLiteral("stepStarted")), -1);
    QCOMPARE(log.count(QStringLiteral("ERROR: sequenceType is incorrect")), 1);
    QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
}

void TstDCmdTighteningChart::continuedStep_data()
{
    // The second column is the action the run must resume with, and an empty string means that
    // none is left. "DONE" and "OK" both count as finished, whereas an action left "IN_PROGRESS"
    // is run again: with "OK", "IN_PROGRESS", "PENDING" the run resumes at a2.
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("firstRun");

    QTest::newRow("two finished") << QStringList { "DONE", "DONE", "PENDING" } << "a3";
    QTest::newRow("one left running") << QStringList { "OK", "IN_PROGRESS", "PENDING" } << "a2";
    QTest::newRow("all finished") << QStringList { "DONE", "DONE", "DONE" } << QString();
}

void TstDCmdTighteningChart::continuedStep()
{
    QFETCH(QStringList, statuses);
    QFETCH(QString, firstRun);

    QVERIFY(startStep(sequentialStep(threeActions(statuses), { { QStringLiteral("isContinue"), true } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap started = runner().last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(started.value(QStringLiteral("isContinue")), QVariant(true));

    if (firstRun.isEmpty()) {
        // Nothing is left to run: the step ends at once, without freeing the tool.
        QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
        // Actions finished before the pause count as done, so the counter stands at 3 although
        // this run executed none of them.
        QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 3, 0, 0));
        QCOMPARE(runner().indexOf(QStringLiteral("actionStarted")), -1);
        QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
        return;
    }

    // At this moment a single "actionStarted" can exist, since the next action needs a result that
    // has not been pushed yet. The last event is therefore that of the resumed action.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted")));
    const QVariantMap first = runner().last(QStringLiteral("actionStarted")).returns;
    QCOMPARE(first.value(QStringLiteral("actionId")), QVariant(firstRun));
    QCOMPARE(first.value(QStringLiteral("continueMode")), QVariant(true));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // Follows from threeActions: a2 has program 6 and a3 has program 7. The rows name no other
    // resumed action.
    const int firstProgram = firstRun == QLatin1String("a2") ? 6 : 7;
    QCOMPARE(tool().records(QStringLiteral("startTightening")).first().parameters, startTightening(firstProgram, 2));

    // Only the resumed action is marked as continued.
    const int left = 7 - firstProgram + 1;
    // Resuming at a2 leaves 7 - 6 + 1 = 2 actions to drive, resuming at a3 leaves 1. Together with
    // the one or two finished before the pause this gives the 3 done expected at the end in both
    // rows.
    for (int index = 0; index < left; ++index) {
        QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), index + 1));
        QVERIFY(pushResult(1));
    }
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 3, 0, 0));
    const QList<StepRunner::Event> starts = runner().events(QStringLiteral("actionStarted"));
    QCOMPARE(starts.size(), left);
    // Starts at 1, because the event at index 0 belongs to the resumed action and does carry
    // "continueMode".
    for (int index = 1; index < starts.size(); ++index)
        QVERIFY(!starts.at(index).returns.contains(QStringLiteral("continueMode")));
    QCOMPARE(programs(tool().records(QStringLiteral("startTightening"))).last(), 7);
}

void TstDCmdTighteningChart::continuedStepStaysBlockedByItsFailure_data()
{
    // Two ways out of the same block: with false the failed a2 is skipped and stays failed, with
    // true it is redone and becomes OK.
    QTest::addColumn<bool>("rework");
    QTest::newRow("skipped past") << false;
    QTest::newRow("reworked") << true;
}

void TstDCmdTighteningChart::continuedStepStaysBlockedByItsFailure()
{
    QFETCH(bool, rework);
    // A run paused while a failed a2 blocked it, taken up again.
    QVERIFY(startStep(sequentialStep(threeActions({ "DONE", "FAILED", "PENDING" }),
                                     { { QStringLiteral("isContinue"), true },
                                       { QStringLiteral("continueOnNok"), false } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    // The step locks the tool although no action has run. This command is the sign that it has
    // dealt with the failure, so the checks that nothing was freed or started must come after it;
    // made earlier they would pass without proving anything.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    // The tool stays locked and nothing runs: a3 is not reached past the failure.
    QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
    QCOMPARE(runner().indexOf(QStringLiteral("actionStarted")), -1);

    if (rework) {
        // Two separate commands: the first enters rework mode, the second chooses the action by
        // its position counted from 0, so 1 is a2 with program 6.
        runner().rework({ { QStringLiteral("reworkMode"), true } });
        runner().rework({ { QStringLiteral("actionIndex"), 1 } });
        QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));
        QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
        QCOMPARE(programs(tool().records(QStringLiteral("startTightening"))), QList<int> { 6 });
        QVERIFY(pushResult(1));
        QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
        // Leaving rework mode is what lets the run go on; the good result of a2 alone does not
        // start a3.
        runner().rework({ { QStringLiteral("reworkMode"), false } });
    } else {
        runner().skipAction(c_stepId, QStringLiteral("a2"));
    }
    // This is the first "actionStarted" of the whole test in both rows. The blocked start sent
    // none, and a redone action is announced by "actionReady" only, so the event has to be that of
    // a3.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted")));
    QCOMPARE(runner().last(QStringLiteral("actionStarted")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a3")));
    // After a rework the tool has already been freed once for a2, so the command for a3 is the
    // second; after a skip it is the first.
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), rework ? 2 : 1));
    QCOMPARE(programs(tool().records(QStringLiteral("startTightening"))).last(), 7);
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // Here the verdict equals the row's flag: redoing a2 leaves three good actions, while skipping
    // it keeps its failure and the step cannot be OK.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")).toBool(), rework);
}

void TstDCmdTighteningChart::skipOfOtherStepsAndActionsChangesNothing()
{
    QVERIFY(startStep(sequentialStep(threeActions())));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));

    // The three commands go in this order: the first two must leave a1 running.
    runner().skipStep(QStringLiteral("another step"));
    // a3 belongs to the step but is not the current action. A sequential step ignores such a skip;
    // a non-sequential one would be skipped as a whole, see
    // nonSequentialSkipOfAnotherActionSkipsTheStep.
    runner().skipAction(c_stepId, QStringLiteral("a3"));
    runner().skipAction(c_stepId, QStringLiteral("a1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    const QVariantMap skipped = runner().last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(skipped.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    // Status 4 marks a skipped action, next to 2 for a good one and 3 for a failed one.
    QCOMPARE(skipped.value(QStringLiteral("status")).toInt(), 4);
    QCOMPARE(skipped.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(skipped.value(QStringLiteral("abstract")).toString(), QStringLiteral("Action skipped"));
    // An action skipped alone is reported as such; the step goes on.
    QCOMPARE(skipped.value(QStringLiteral("actionSkipped")), QVariant(true));
    // Read without waiting, because a skipped action is reported only once the tool has answered
    // the lock. Exactly one lock also shows that the two ignored commands did not touch the tool.
    QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), 1);

    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(tool().records(QStringLiteral("startTightening")).at(1).parameters, startTightening(6, 2));
    QVERIFY(pushResult(1));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 3));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The skipped a1 is counted as failed, which makes the step not OK although a2 and a3
    // succeeded.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 2, 1, 0));
    QCOMPARE(runner().indexOf(QStringLiteral("stepSkipAllActions")), -1);
}

void TstDCmdTighteningChart::skipStepWhileAnActionRuns()
{
    QVERIFY(startStep(sequentialStep(threeActions())));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted")));
    // The tool must have been freed before the skip is sent, so that the skip has to close a
    // running action and lock the tool.
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));

    runner().skipStep(c_stepId);
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));

    const QVariantMap skipped = runner().last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(skipped.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(skipped.value(QStringLiteral("status")).toInt(), 4);
    QCOMPARE(skipped.value(QStringLiteral("abstract")).toString(), QStringLiteral("Action skipped"));
    // False because the whole step is skipped; the flag is true only in the tests that skip an
    // action by itself.
    QCOMPARE(skipped.value(QStringLiteral("actionSkipped")), QVariant(false));
    // Lists the actions that were still to do, in list order. The running a1 is missing from it
    // because its own "actionFinished" reports the skip.
    QCOMPARE(runner().last(QStringLiteral("stepSkipAllActions")).returns,
             (QVariantMap { { QStringLiteral("stepId"), c_stepId },
                            { QStringLiteral("actions"), QVariantList { QStringLiteral("a2"), QStringLiteral("a3") } },
                            { QStringLiteral("abstract"), QStringLiteral("Action skipped") } }));
    // The counters are those before the remaining actions were skipped.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 0, 1, 2));
    // Takes everything from the first report to the end of the list, so a further action or a
    // second end would break the comparison.
    const QStringList types = milestones(runner().eventTypes());
    QCOMPARE(types.mid(types.indexOf(QStringLiteral("actionFinished"))),
             (QStringList { "actionFinished", "stepSkipAllActions", "stepFinished" }));

    // Nothing more runs, and the listen order is closed.
    QVERIFY(waitUntil([this] { return tool().openOrders(QStringLiteral("startListening")) == 0; }));
    // Checked after the listen order has closed, when no further result can reach the step. One
    // free command and one lock show that a2 and a3 were reported as skipped without being run.
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);
    QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), 1);
}

void TstDCmdTighteningChart::skipStepWithoutCurrentAction()
{
    // A rework of a finished step waits for the operator's choice: no action is current.
    const QVariantList actions { action(QStringLiteral("a1"), 5, QStringLiteral("DONE")),
                                 action(QStringLiteral("a2"), 6, QStringLiteral("DONE")) };
    // "reworkMode" in the step map starts the step directly in rework, without a rework command
    // from the runner.
    QVERIFY(startStep(sequentialStep(actions, { { QStringLiteral("reworkMode"), true } })));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    // The open listen order shows that the step has finished its start and is waiting, which is
    // the state the skip is meant to meet.
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));

    runner().skipStep(c_stepId);
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // Skipped steps are never OK, even with every action done; nothing was left to skip.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 2, 0, 0));
    QCOMPARE(runner().indexOf(QStringLiteral("stepSkipAllActions")), -1);
    QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
}

void TstDCmdTighteningChart::skipsWhileTheSkippedActionLocks()
{
    // The tool takes its time to lock: the operator skips again, then skips the step.
    QVERIFY(startStep(sequentialStep(threeActions()), -1, { QStringLiteral("tool") }, [this] {
        // The delayed answer keeps the action closing long enough for the next commands to arrive
        // in that state. It is set before the step starts, so that it already applies to the first
        // lock the step asks for.
        tool().setAnswer(QStringLiteral("stopTightening"),
                         TestTighteningTool::reply({ { QStringLiteral("lockStatus"), QStringLiteral("locked") } }, 300));
    }));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    runner().skipAction(c_stepId, QStringLiteral("a1"));
    // Arrives while a1 is waiting for the lock answer. It must neither report a1 a second time nor
    // be taken as a skip of a2.
    runner().skipAction(c_stepId, QStringLiteral("a1"));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));

    // The lock answer reports a1 once, then a2 starts.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted"), 2));
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 1);
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a1")));
    const int firstStart = runner().indexOf(QStringLiteral("actionStarted"));
    // Searches from just behind the first start; from firstStart itself it would find the same
    // event again. With both positions known, the next check proves that a1 was reported before a2
    // began.
    const int secondStart = runner().indexOf(QStringLiteral("actionStarted"), firstStart + 1);
    QVERIFY(runner().indexOf(QStringLiteral("actionFinished")) < secondStart);

    // A step skip while a2 closes: a2's report, then the rest skipped, then the end.
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    runner().skipAction(c_stepId, QStringLiteral("a2"));
    // Reaches the step before the lock answer for a2. The end of the step therefore has to wait
    // for that answer, or the report of a2 would come too late or be lost.
    runner().skipStep(c_stepId);
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a2")));
    // Cut at the last report, since the list contains an earlier one for a1.
    const QStringList types = milestones(runner().eventTypes());
    QCOMPARE(types.mid(types.lastIndexOf(QStringLiteral("actionFinished"))),
             (QStringList { "actionFinished", "stepSkipAllActions", "stepFinished" }));
    QCOMPARE(runner().last(QStringLiteral("stepSkipAllActions")).returns.value(QStringLiteral("actions")),
             QVariant(QVariantList { QStringLiteral("a3") }));
    // a1 and a2 were each skipped and count as failed, and a3 is still to do: 0, 2 and 1. The tool
    // was freed twice, never for a3.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 0, 2, 1));
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 2);
}

void TstDCmdTighteningChart::failureBlocksUntilRework()
{
    const QVariantList actions { action(QStringLiteral("a1"), 5), action(QStringLiteral("a2"), 6) };
    // Turns off the default behaviour of going on after a failure, so a bad result holds the run
    // at the failed action.
    QVERIFY(startStep(sequentialStep(actions, { { QStringLiteral("continueOnNok"), false } })));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QVERIFY(pushResult(2));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")).toInt(), 3);
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));

    // Rework mode, then the operator picks the failed action: it runs again
    // with no direction locked. Had the failure not blocked the step, a2
    // would have been freed with program 6 instead.
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({ { QStringLiteral("actionIndex"), 0 } });
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));
    // Two in total: the first attempt and the redo. Both have to carry program 5.
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(programs(tool().records(QStringLiteral("startTightening"))), (QList<int> { 5, 5 }));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(5, 0));
    // A redo is not a new start: the count stays at the one event of the first attempt, and the
    // runner learns of the redo through "actionReady".
    QCOMPARE(runner().events(QStringLiteral("actionStarted")).size(), 1);

    // Read at this point instead of being assumed, so the wait below asks for exactly one more
    // lock, however many the failure and the change of mode have caused. It must be read before
    // the result is pushed.
    const int locksBefore = tool().records(QStringLiteral("stopTightening")).size();
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")).toInt(), 2);
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening"), locksBefore + 1));

    // Back from rework mode the run goes on with the next action to do.
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted"), 2));
    QCOMPARE(runner().last(QStringLiteral("actionStarted")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a2")));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 3));
    // Locking is back at 2, which shows that the step has really left rework mode.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(6, 2));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The good redo replaces the failure of a1 instead of adding to it: two done, none failed, and
    // the step is OK.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 2, 0, 0));
}

void TstDCmdTighteningChart::skippingTheFailedActionLiftsTheBlock()
{
    // Points 3 and 4 differ from the programs 5 and 6, so a mix-up of the two values would show in
    // the parameters checked below.
    const QVariantList actions { pointAction(QStringLiteral("a1"), 5, 3), pointAction(QStringLiteral("a2"), 6, 4) };
    QVERIFY(startStep(sequentialStep(actions, { { QStringLiteral("continueOnNok"), false } }), -1,
                      { QStringLiteral("tool"), QStringLiteral("positioning") }));
    TestTighteningTool &positioning = tool(QStringLiteral("positioning"));
    // Two targets are recorded before the operator has reached any point. The last one counts: it
    // must name point 3, that of a1.
    QVERIFY(positioning.waitForRecords(QStringLiteral("setTarget"), 2));
    QCOMPARE(positioning.last(QStringLiteral("setTarget")).parameters.value(QStringLiteral("targetId")), QVariant(3));
    QVERIFY(pushPoint(2, 3));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QVERIFY(pushResult(2));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    // The skip should meet an action that has failed and is closed, with the tool locked. The skip
    // of an action that is still closing is covered by skipsWhileTheSkippedActionLocks.
    QVERIFY(waitForClosingLock());

    // The operator skips the failed action: the run moves on to a2, and the
    // tool is freed again once it stands at a2's point.
    const int targets = positioning.records(QStringLiteral("setTarget")).size();
    runner().skipAction(c_stepId, QStringLiteral("a1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted"), 2));
    QCOMPARE(runner().last(QStringLiteral("actionStarted")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a2")));
    // One more target than before the skip: the positioning tool is sent on to a2's point. The
    // tool is freed only after that point is reported, hence the push that follows.
    QVERIFY(positioning.waitForRecords(QStringLiteral("setTarget"), targets + 1));
    QCOMPARE(positioning.last(QStringLiteral("setTarget")).parameters.value(QStringLiteral("targetId")), QVariant(4));
    QVERIFY(pushPoint(2, 4));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(6, 2));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The skipped action keeps its failure.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 1, 1, 0));
}

void TstDCmdTighteningChart::leavingReworkWithFinishStepEndsTheStep()
{
    QVERIFY(startStep(sequentialStep(threeActions())));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionStarted")));

    // Rework mode was never entered here. Leaving it together with "finishStep" ends the step all
    // the same, even in the middle of an action.
    runner().rework({ { QStringLiteral("reworkMode"), false }, { QStringLiteral("finishStep"), true } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The running action is left and goes back to what it was before it started.
    QCOMPARE(runner().last(QStringLiteral("actionLeaved")).returns,
             (QVariantMap { { QStringLiteral("stepId"), c_stepId }, { QStringLiteral("actionId"), QStringLiteral("a1") } }));
    QVERIFY(runner().indexOf(QStringLiteral("actionLeaved")) < runner().indexOf(QStringLiteral("stepFinished")));
    // The abandoned a1 is neither done nor failed but counts as still to do, which gives 3 with a2
    // and a3. It gets no "actionFinished" either, as the next check shows.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 0, 0, 3));
    QCOMPARE(runner().indexOf(QStringLiteral("actionFinished")), -1);
    // Leaving the action must also lock the tool, which was or was about to be freed for a1, and
    // close the listen order.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    QVERIFY(waitUntil([this] { return tool().openOrders(QStringLiteral("startListening")) == 0; }));
}

void TstDCmdTighteningChart::reworkPicksAnotherActionAfterASkip()
{
    // In rework the operator may choose a finished action as well as a failed one; the test redoes
    // the finished a1 first and then turns to a2.
    const QVariantList actions { action(QStringLiteral("a1"), 5, QStringLiteral("DONE")),
                                 action(QStringLiteral("a2"), 6, QStringLiteral("FAILED")) };
    QVERIFY(startStep(sequentialStep(actions, { { QStringLiteral("reworkMode"), true } })));
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));

    runner().rework({ { QStringLiteral("actionIndex"), 0 } });
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // Program 5 is that of a1, the choice at index 0, and locking 0 is the rework value.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(5, 0));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    QVERIFY(waitForClosingLock());

    // Skipping the redone action closes it; the operator's next choice must still be heard.
    runner().skipAction(c_stepId, QStringLiteral("a1"));
    // Sent directly after the skip, without a wait in between, so the choice has to be handled
    // right behind it. The second free command with program 6 proves that it was not dropped.
    runner().rework({ { QStringLiteral("actionIndex"), 1 } });
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(6, 0));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady"), 3));
    QCOMPARE(runner().last(QStringLiteral("actionReady")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a2")));
}

void TstDCmdTighteningChart::commandsAfterTheEndChangeNothing()
{
    QVERIFY(startStep(sequentialStep({ action(QStringLiteral("a1"), 5) })));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));

    // The stop goes after these, so its end comes once they have been handled.
    runner().skipStep(c_stepId);
    // Both commands would end a running step. Here they find one that has ended already and must
    // have no effect.
    runner().rework({ { QStringLiteral("reworkMode"), false }, { QStringLiteral("finishStep"), true } });
    runner().stop();
    QVERIFY(runner().waitForEnd());
    // A second "stepFinished" would mean that one of the late commands ended the step again. The
    // content matters too: a skipped step is never OK, so the verdict still being true shows that
    // the skip was ignored.
    QCOMPARE(runner().events(QStringLiteral("stepFinished")).size(), 1);
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 1, 0, 0));
    QCOMPARE(runner().indexOf(QStringLiteral("stepSkipAllActions")), -1);
}

void TstDCmdTighteningChart::skipWhileTheToolLocksEndsTheRun()
{
    // The tool takes its time to lock after a result: the skip comes in between.
    QVERIFY(startStep(sequentialStep(threeActions()), -1, { QStringLiteral("tool") }, [this] {
        // Without the delay the lock answer could come before the skip, and the test would
        // exercise the ordinary case of a skip between two actions.
        tool().setAnswer(QStringLiteral("stopTightening"),
                         TestTighteningTool::reply({ { QStringLiteral("lockStatus"), QStringLiteral("locked") } }, 300));
    }));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QVERIFY(pushResult(1));
    // The command has been recorded but its answer is still held back: a1 already has its result
    // and is not closed yet. That gap is where the skip must arrive.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    runner().skipStep(c_stepId);
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The good result of a1 is counted although its lock answer is missing, so one is done and two
    // remain. The step is still not OK, because it was skipped.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 1, 0, 2));
    QCOMPARE(runner().last(QStringLiteral("stepSkipAllActions")).returns.value(QStringLiteral("actions")),
             QVariant(QVariantList { QStringLiteral("a2"), QStringLiteral("a3") }));

    // The late lock answer closes a1 but starts nothing more.
    QVERIFY(waitForClosingLock());
    // Stopping and waiting for the end makes sure that the step has handled the late answer before
    // the counts are taken. Without it the checks might run before a wrongly started action became
    // visible.
    runner().stop();
    QVERIFY(runner().waitForEnd());
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);
    QCOMPARE(runner().events(QStringLiteral("stepFinished")).size(), 1);
    QCOMPARE(runner().events(QStringLiteral("actionStarted")).size(), 1);
}

void TstDCmdTighteningChart::nonSequentialStepWithNothingToDoEnds_data()
{
    // Two forms of having nothing to do: a list whose actions are all finished, one with "DONE"
    // and one with "OK", and an empty list. Both end OK, the second with all counters at 0.
    QTest::addColumn<QVariantList>("actions");
    QTest::addColumn<QVariantMap>("finished");

    QTest::newRow("every action finished")
        << QVariantList { pointAction(QStringLiteral("a1"), 5, 3, QStringLiteral("DONE")),
                          pointAction(QStringLiteral("a2"), 6, 4, QStringLiteral("OK")) }
        << stepFinished(true, 2, 0, 0);
    QTest::newRow("no action") << QVariantList() << stepFinished(true, 0, 0, 0);
}

void TstDCmdTighteningChart::nonSequentialStepWithNothingToDoEnds()
{
    QFETCH(QVariantList, actions);
    QFETCH(QVariantMap, finished);

    StationTest::LogCapture log;
    QVERIFY(startStep(nonSequentialStep(actions), -1, { QStringLiteral("tool"), QStringLiteral("positioning") }));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, finished);
    // Finished actions are included in the number announced at the start: 2 in the first row, 0 in
    // the second.
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("actionsNumber")).toInt(),
             actions.size());
    // The same message is expected in both rows, also when the list holds two finished actions.
    QCOMPARE(log.count(QStringLiteral("ERROR: step doesn't contain actions")), 1);
    QCOMPARE(runner().indexOf(QStringLiteral("actionStarted")), -1);
    QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
}

void TstDCmdTighteningChart::nonSequentialRunFilesEachActionAndEnds()
{
    // The points have the same numbers as the programs, so point 6 must free the tool with program
    // 6.
    const QVariantList actions { pointAction(QStringLiteral("a1"), 5, 5), pointAction(QStringLiteral("a2"), 6, 6) };
    QVERIFY(startStep(nonSequentialStep(actions), -1, { QStringLiteral("tool"), QStringLiteral("positioning") }));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));

    // The operator takes the points in the other order than the list.
    QVERIFY(pushPoint(2, 6));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // a2 is second in the list but runs first: in this mode the reported point chooses the action,
    // not the order of the list.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(6, 2));
    QVERIFY(pushResult(1));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    // The closing lock answer also clears the point that no longer names the action to do.
    QVERIFY(waitForClosingLock());
    // Read right after the wait, while the closing answer is still the newest "actionChanged".
    const QVariantMap closed = runner().last(QStringLiteral("actionChanged")).returns;
    QCOMPARE(closed.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a2")));
    const QVariantMap shown = closed.value(QStringLiteral("toolsData")).toMap();
    QCOMPARE(shown.value(QStringLiteral("positioning.targetId.current")), QVariant(QStringLiteral("-")));
    QCOMPARE(shown.value(QStringLiteral("positioning.targetId.target")), QVariant(QStringLiteral("-")));
    QCOMPARE(shown.value(QStringLiteral("positioning.targetId.proximity")), QVariant(QStringLiteral("out")));
    QCOMPARE(shown.value(QStringLiteral("tool.retries.visible")), QVariant(false));
    QCOMPARE(shown.value(QStringLiteral("tool.retries.target")), QVariant(0));
    // One action is filed and one remains, so the step must not have ended; it now waits for
    // another point.
    QCOMPARE(runner().indexOf(QStringLiteral("stepFinished")), -1);

    QVERIFY(pushPoint(2, 5));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(5, 2));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 2, 0, 0));
    const QList<StepRunner::Event> starts = runner().events(QStringLiteral("actionStarted"));
    QCOMPARE(starts.size(), 2);
    // The starts follow the order of the points, a2 and then a1, the reverse of the list.
    QCOMPARE(starts.at(0).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a2")));
    QCOMPARE(starts.at(1).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
}

void TstDCmdTighteningChart::nonSequentialFailureBlocksUntilRework()
{
    const QVariantList actions { pointAction(QStringLiteral("a1"), 5, 5), pointAction(QStringLiteral("a2"), 6, 6) };
    QVERIFY(startStep(nonSequentialStep(actions, { { QStringLiteral("continueOnNok"), false } }), -1,
                      { QStringLiteral("tool"), QStringLiteral("positioning") }));
    TestTighteningTool &positioning = tool(QStringLiteral("positioning"));
    QVERIFY(pushPoint(2, 5));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QVERIFY(pushResult(2));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")).toInt(), 3);
    // The first action has to be closed before the next point is pushed; only then does the step
    // take new points, and the number of changes read below is stable.
    QVERIFY(waitForClosingLock());

    // Blocked: the point of a2 is only shown as unavailable.
    const int changes = runner().events(QStringLiteral("actionChanged")).size();
    QVERIFY(pushPoint(2, 6));
    // Waits for one change more than before the push, so that the event examined next is the
    // reaction to a2's point and not the closing of a1.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionChanged"), changes + 1));
    const QVariantMap unavailable = runner().last(QStringLiteral("actionChanged")).returns;
    QCOMPARE(unavailable.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a2")));
    QCOMPARE(unavailable.value(QStringLiteral("unavailablePoint")), QVariant(true));
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);

    // Rework mode frees the step; the failed a1, now among the finished actions, is redone at its point.
    const int queries = positioning.records(QStringLiteral("getPointState")).size();
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    // On the change of mode the step asks the positioning tool for its state again. Waiting for
    // this query ensures that the point pushed next is judged under rework rules and not as
    // blocked.
    QVERIFY(positioning.waitForRecords(QStringLiteral("getPointState"), queries + 1));
    QVERIFY(pushPoint(2, 5));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    // The second free command is for a1 again, in rework form: program 5 and locking 0.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(5, 0));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished"), 2));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a1")));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")).toInt(), 2);

    // Out of rework mode, a2 runs at its point and the step ends OK.
    const int stops = tool().records(QStringLiteral("stopTightening")).size();
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    // Leaving rework mode locks the tool and queries the point once more, the second query since
    // the number was read. Both have to be seen before a2's point is pushed, so that it is handled
    // in the normal run.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening"), stops + 1));
    QVERIFY(positioning.waitForRecords(QStringLiteral("getPointState"), queries + 2));
    QVERIFY(pushPoint(2, 6));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 3));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(6, 2));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The failure of a1 was replaced by its redo and a2 succeeded, so both count as done.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 2, 0, 0));
}

void TstDCmdTighteningChart::nonSequentialSkipOfAnotherActionSkipsTheStep()
{
    const QVariantList actions { pointAction(QStringLiteral("a1"), 5, 5), pointAction(QStringLiteral("a2"), 6, 6),
                                 pointAction(QStringLiteral("a3"), 7, 7) };
    QVERIFY(startStep(nonSequentialStep(actions), -1, { QStringLiteral("tool"), QStringLiteral("positioning") }));
    QVERIFY(pushPoint(2, 5));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));

    // The current action alone: skipped and filed, the step waits for the next point.
    runner().skipAction(c_stepId, QStringLiteral("a1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    const QVariantMap skipped = runner().last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(skipped.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(skipped.value(QStringLiteral("status")).toInt(), 4);
    QCOMPARE(skipped.value(QStringLiteral("actionSkipped")), QVariant(true));
    // Skipping the current action alone leaves a2 and a3 to do, so the step stays open.
    QCOMPARE(runner().indexOf(QStringLiteral("stepFinished")), -1);

    // Any other action: in non-sequential mode the whole step is skipped.
    runner().skipAction(c_stepId, QStringLiteral("a9"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // The name a9 is not in the list, yet it causes the skip of the step. The two open actions are
    // listed, and a1 is left out because it was reported before.
    QCOMPARE(runner().last(QStringLiteral("stepSkipAllActions")).returns.value(QStringLiteral("actions")),
             QVariant(QVariantList { QStringLiteral("a2"), QStringLiteral("a3") }));
    // a1 counts as failed through its own skip, and a2 and a3 are still counted as to do: 0, 1 and
    // 2.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(false, 0, 1, 2));
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);
}

void TstDCmdTighteningChart::resultJustAfterLeavingThePoint_data()
{
    // A result may arrive shortly after the tool has left the point. The step remembers the left
    // action for one second: with a delay of 0 the result still belongs to a1, and at 1500
    // milliseconds the memory has expired with half a second to spare.
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("taken");
    QTest::newRow("within the second") << 0 << true;
    QTest::newRow("after the second") << 1500 << false;
}

void TstDCmdTighteningChart::resultJustAfterLeavingThePoint()
{
    QFETCH(int, delayMs);
    QFETCH(bool, taken);

    const QVariantList actions { pointAction(QStringLiteral("a1"), 5, 5), pointAction(QStringLiteral("a2"), 6, 6) };
    QVERIFY(startStep(nonSequentialStep(actions), -1, { QStringLiteral("tool"), QStringLiteral("positioning") }));
    QVERIFY(pushPoint(2, 5));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // The action must be fully under way before the point is left, otherwise there would be no
    // left action to remember.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));

    // The operator moves the tool away from a1's point: the tool is locked and no action is current.
    QVERIFY(pushPoint(0, 5));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    const int locks = tool().records(QStringLiteral("stopTightening")).size();
    // Counts the lock answers seen so far. The test needs to tell the first from the second, which
    // waitForClosingLock cannot do because it looks at the newest change only.
    const auto lockAnswers = [this] {
        int count = 0;
        for (const StepRunner::Event &event : runner().events(QStringLiteral("actionChanged")))
            count += event.returns.contains(QStringLiteral("lockStatus")) ? 1 : 0;
        return count;
    };
    // The baselines below are read after the first lock answer has arrived, so that it cannot be
    // mistaken for a reaction to the result.
    QVERIFY(waitUntil([&] { return lockAnswers() == 1; }));
    const int sounds = runner().events(QStringLiteral("playSound")).size();
    const int before = runner().events().size();
    // qWait keeps the event loop running, so messages on the bus are still handled during the
    // pause.
    if (delayMs > 0)
        QTest::qWait(delayMs);
    QVERIFY(pushResult(1));
    // The sound is played in both rows, whether or not the result finds an action. Waiting for it
    // shows that the result has been handled, so the two cases can be told apart from here on.
    QVERIFY(runner().waitForEvent(QStringLiteral("playSound"), sounds + 1));
    QCOMPARE(runner().last(QStringLiteral("playSound")).returns.value(QStringLiteral("soundName")),
             QVariant(QStringLiteral("OK")));

    if (!taken) {
        // The memory of the left action has expired: the result only sounds.
        QVERIFY(!waitUntil([this] { return runner().indexOf(QStringLiteral("actionFinished")) >= 0; }, 500));
        // The late result must not cause another lock, and the step stays open with both actions
        // still to do.
        QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), locks);
        QCOMPARE(runner().indexOf(QStringLiteral("stepFinished")), -1);
        return;
    }
    // The result belongs to the action just left: shown as current again, then finished.
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    // Only the events since the result was pushed; the start and the ready message of a1's first
    // attempt lie before this index.
    const QList<StepRunner::Event> after = runner().events().mid(before);
    QStringList types;
    for (const StepRunner::Event &event : after) {
        // Unlike milestones, this keeps "actionReady", because being shown as ready again is part
        // of what is tested.
        if (event.eventType != QLatin1String("actionChanged") && event.eventType != QLatin1String("running"))
            types.append(event.eventType);
    }
    // The first four entries are compared, since their order is the point here. Without the second
    // "actionStarted" the runner would receive a report for an action it no longer shows as
    // current.
    QCOMPARE(types.mid(0, 4), (QStringList { "playSound", "actionStarted", "actionReady", "actionFinished" }));
    const QVariantMap finished = runner().last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(runner().last(QStringLiteral("actionStarted")).returns.value(QStringLiteral("toolsData")), QVariant(QVariantMap()));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening"), locks + 1));

    // a1 is filed among the finished actions once the tool is locked: a2 at its point finishes the step.
    QVERIFY(waitUntil([&] { return lockAnswers() == 2; }));
    // Pushed only after the second lock answer. Sent earlier, the point would meet a step that is
    // still closing a1.
    QVERIFY(pushPoint(2, 6));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters, startTightening(6, 2));
    QVERIFY(pushResult(1));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // a1 counts as done through its late result and a2 through its normal one. Had the late result
    // been lost, a1 would still be open and the step would not end here.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns, stepFinished(true, 2, 0, 0));
}

// Uses a main function without a GUI, so the tests run where there is no display. The generated
// moc code is included below because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TstDCmdTighteningChart)
#include "tst_d_cmd_tightening_chart.moc"
