/*
 * Runs tightening steps through a StepRunner against scripted TestTighteningTool objects and
 * checks the events, tool commands, log lines and timings that follow. One bench serves all cases,
 * while each case adds its own tool and step and removes them when it is done, the step first.
 * Answers are scripted with setAnswer() ahead of the command they are for, and tightening results
 * are pushed into the tool's open "startListening" order. That order has to be open before a push,
 * so cases wait for it. Most cases then stop the runner and wait for the end of the order before
 * releasing anything.
 */
#include "step_map.h"

#include <utilities/logging/d_state_tracer.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_runner.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::TestTighteningTool;

namespace {

// The keep-alive case expects this id from a step built by StepMap::step(), and stopAction()
// addresses the step by it, so it has to agree with the id in that map.
const QString c_stepId = QStringLiteral("S1");

//! A "startTightening" answer reporting the tool \a lockStatus.
QVariantMap lockingAnswer(const QString &lockStatus)
{
    // For "startTightening" the lock status sits one level down, under "lockingData". The answers
    // to "stopTightening" carry "lockStatus" at the top level, so this helper does not fit them.
    return TestTighteningTool::reply(
        { { QStringLiteral("lockingData"), QVariantMap { { QStringLiteral("lockStatus"), lockStatus } } } });
}

} // namespace

/*
 * One "startStep" order of the tightening step, from its start to its end:
 * a step that cannot run, the keep-alive of a running step, and how the
 * order ends after "stopStep" with a tool that answers, or does not.
 */
class TestStepTighteningOrder : public QObject
{
    Q_OBJECT

private:
    // What a case holds of its order. A Run without a runner is the sign of failure: startRun()
    // returns one when a stage fails, which is why its callers check the runner before anything
    // else.
    struct Run
    {
        QUuid tool;
        QUuid step;
        // Shared because a Run is passed and returned by value: the copies refer to one
        // StepRunner, which goes with the last of them. It is null between prepareRun() and
        // startRun().
        QSharedPointer<StepRunner> runner;
    };
    //! A fresh tool; its answers can be scripted before startRun().
    Run prepareRun();
    //! A step of \a actions on the tool of \a run, initialised and started with \a replyTimeoutMs.
    Run startRun(Run run, const QVariantList &actions, int replyTimeoutMs = -1);
    // For cases that need no scripted answer before the step starts; the others call prepareRun()
    // themselves and set the answers in between.
    Run startRun(const QVariantList &actions, int replyTimeoutMs = -1) { return startRun(prepareRun(), actions, replyTimeoutMs); }
    void release(const Run &run);

    // Created in initTestCase() and deleted in cleanupTestCase(); the cases in between share it.
    StationTest::TighteningStepBench *m_bench = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aStepWithoutMainToolEndsWithoutEvent_data();
    void aStepWithoutMainToolEndsWithoutEvent();
    void theStepMapIsReadWithItsDefaults_data();
    void theStepMapIsReadWithItsDefaults();
    void aStepOfUnknownSequenceTypeEndsNotOk_data();
    void aStepOfUnknownSequenceTypeEndsNotOk();
    void theKeepAliveNamesTheStep();
    void stopStepClosesTheListenerAndEndsOnTheLockReply();
    void aSilentUnlockedToolEndsTheOrderTwoSecondsAfterTheStop();
    void aSilentLockedToolEndsTheOrderWhenItsLockTimesOut();
    void stopActionChangesNothing();
    void aLockAnsweredAfterTheStopFreesNoFurtherAction();
    void aTrayReportAfterTheEndLeavesTheToolLocked();
    void everyChartGoesWithItsCommand();
};

void TestStepTighteningOrder::initTestCase()
{
    m_bench = new StationTest::TighteningStepBench;
    // When this check fails, QtTest runs none of the cases, so they can use the bench without
    // testing it.
    QVERIFY(m_bench->start());
}

void TestStepTighteningOrder::cleanupTestCase()
{
    delete m_bench;
    m_bench = nullptr;
}

TestStepTighteningOrder::Run TestStepTighteningOrder::prepareRun()
{
    Run run;
    run.tool = m_bench->addTool(QStringLiteral("tool"));
    return run;
}

// Adds the step, initialises it with the tool and starts the order, returning once the order is
// acknowledged. QVERIFY cannot be used here, because it leaves the function with a plain return
// and this one returns a value; an empty Run carries the failure to the caller instead.
TestStepTighteningOrder::Run TestStepTighteningOrder::startRun(Run run, const QVariantList &actions,
                                                               int replyTimeoutMs)
{
    run.step = m_bench->addStep();
    // This also catches a tool that prepareRun() could not add, since that function hands its id
    // on unchecked.
    if (run.tool.isNull() || run.step.isNull())
        return Run();
    run.runner.reset(new StepRunner(run.step));
    if (!run.runner->initialize({ { QStringLiteral("tool"), run.tool } }, StepMap::step(run.tool, actions)))
        return Run();
    run.runner->start({ { QStringLiteral("stepExecOrder"), 1 } }, replyTimeoutMs);
    if (!run.runner->waitForAcknowledge())
        return Run();
    return run;
}

// Call this after the order has ended. The step goes before the tool it was initialised with. A
// failing QVERIFY here leaves only this function, not the case that called it, though the case is
// still marked as failed.
void TestStepTighteningOrder::release(const Run &run)
{
    QVERIFY(m_bench->remove(run.step));
    QVERIFY(m_bench->remove(run.tool));
}

void TestStepTighteningOrder::aStepWithoutMainToolEndsWithoutEvent_data()
{
    // Replaces the whole "tools" map of the step. Both rows keep a positioning entry, so the map
    // is not empty and only the main tool is lacking, once as an empty id and once as an absent
    // key.
    QTest::addColumn<QVariantMap>("tools");

    QTest::newRow("empty tool") << QVariantMap { { QStringLiteral("tool"), QString() },
                                                 { QStringLiteral("positioning"), QStringLiteral("P1") } };
    QTest::newRow("no tool") << QVariantMap { { QStringLiteral("positioning"), QStringLiteral("P1") } };
}

void TestStepTighteningOrder::aStepWithoutMainToolEndsWithoutEvent()
{
    QFETCH(QVariantMap, tools);

    // Capturing starts before the step exists, so that the line logged at the start of the order
    // is caught.
    LogCapture log;
    const QUuid tool = m_bench->addTool(QStringLiteral("tool"));
    const QUuid step = m_bench->addStep();
    StepRunner runner(step);
    QVariantMap map = StepMap::step(tool, { StepMap::action(QStringLiteral("a1"), 5) });
    map.insert(QStringLiteral("tools"), tools);
    // Initialising succeeds even with the tool map replaced; the lack of a main tool shows only
    // when the order starts. The real tool is still handed over here, which gives the later check
    // for an empty record list something to look at.
    QVERIFY(runner.initialize({ { QStringLiteral("tool"), tool } }, map));
    runner.start();

    // The order ends at once, without a single event and without a word to the tool.
    QVERIFY(runner.waitForEnd());
    for (const StepRunner::Event &event : runner.events())
        QVERIFY2(!event.reply.contains(QStringLiteral("eventType")), qPrintable(convVariantMapToString(event.reply)));
    QVERIFY(m_bench->tool(tool).records().isEmpty());
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("Step does not contain a main tool"));
    // Exactly one critical line is expected, and it has to quote the faulty tool map so that a
    // reader of the log can see what was configured.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY2(lines.first().message().startsWith(QStringLiteral("ERROR: Step does not contain a main tool :")),
             qPrintable(lines.first().text));
    QVERIFY2(lines.first().text.contains(convVariantMapToString(tools)), qPrintable(lines.first().text));

    QVERIFY(m_bench->remove(step));
    QVERIFY(m_bench->remove(tool));
}

void TestStepTighteningOrder::theStepMapIsReadWithItsDefaults_data()
{
    // "extra" holds changes to the default step map, and "locking" is the value expected in the
    // first "startTightening": 3 for loosening, 2 for the other rows. The value also decides how
    // far the case follows the step.
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<int>("locking");

    // Without a positioning tool nothing could choose an action by its point.
    QTest::newRow("non-sequential without positioning")
        << QVariantMap { { QStringLiteral("sequenceType"), QStringLiteral("non-sequential") } } << 2;
    QTest::newRow("empty action type") << QVariantMap { { QStringLiteral("actionType"), QString() } } << 2;
    QTest::newRow("loosening") << QVariantMap { { QStringLiteral("actionType"), QStringLiteral("loosening") } } << 3;
    // A step saved without a type is a sequential one (an invalid value removes the key).
    QTest::newRow("no sequence type") << QVariantMap { { QStringLiteral("sequenceType"), QVariant() } } << 2;
    QTest::newRow("empty sequence type") << QVariantMap { { QStringLiteral("sequenceType"), QString() } } << 2;
}

void TestStepTighteningOrder::theStepMapIsReadWithItsDefaults()
{
    QFETCH(QVariantMap, extra);
    QFETCH(int, locking);

    const QUuid toolId = m_bench->addTool(QStringLiteral("tool"));
    const QUuid stepId = m_bench->addStep();
    TestTighteningTool &tool = m_bench->tool(toolId);
    StepRunner runner(stepId);
    QVariantMap step = StepMap::step(
        toolId, { StepMap::action(QStringLiteral("a1"), 5), StepMap::action(QStringLiteral("a2"), 6) }, extra);
    // The loop walks "extra" and alters "step", so removing a key does not disturb the iterator.
    // Removal makes the key truly absent, which is a different input from the empty string of the
    // last row.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (!it.value().isValid())
            step.remove(it.key());
    }
    QVERIFY(runner.initialize({ { QStringLiteral("tool"), toolId } }, step));
    runner.start();
    QVERIFY(tool.waitForRecords(QStringLiteral("startTightening")));
    // The whole map is compared, so an additional parameter would fail too. Program 5 belongs to
    // a1, the first in the list. The parentheses around the expected map keep the macro from
    // splitting it at its commas.
    QCOMPARE(tool.last(QStringLiteral("startTightening")).parameters,
             (QVariantMap { { QStringLiteral("program"), 5 }, { QStringLiteral("locking"), locking } }));

    // The loosening row skips this part and goes straight to the stop, as only its start
    // parameters are checked.
    if (locking == 2) {
        // The actions run one after the other, in list order, as in a sequential step.
        QVERIFY(tool.waitForOpenOrder(QStringLiteral("startListening")));
        // Each round checks the program and then pushes the result that lets the next action
        // start. Round 1 expects 4 + 1 = 5, the program of a1, and round 2 expects 4 + 2 = 6, that
        // of a2.
        for (int count = 1; count <= 2; ++count) {
            QVERIFY(tool.waitForRecords(QStringLiteral("startTightening"), count));
            QCOMPARE(tool.last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")),
                     QVariant(4 + count));
            tool.push(QStringLiteral("startListening"),
                      { { QStringLiteral("eventData"),
                          QVariantMap { { QStringLiteral("eventCountNo"), count }, { QStringLiteral("status"), 1 } } } });
            // Waiting for the matching "actionFinished" keeps the second result from being pushed
            // while the first action is still open.
            QVERIFY(runner.waitForEvent(QStringLiteral("actionFinished"), count));
        }
        QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
        const QVariantMap finished = runner.last(QStringLiteral("stepFinished")).returns;
        QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(true));
        QCOMPARE(finished.value(QStringLiteral("guiCounterDone")), QVariant(2));
    }
    // "stepFinished" is only an event and the order is still open after it, so the stop has to be
    // sent before waiting for the end.
    runner.stop();
    QVERIFY(runner.waitForEnd());
    QVERIFY(m_bench->remove(stepId));
    QVERIFY(m_bench->remove(toolId));
}

void TestStepTighteningOrder::aStepOfUnknownSequenceTypeEndsNotOk_data()
{
    // "typeLines" is the number of error lines expected, one for each action: two actions give 2
    // and an empty list gives 0.
    QTest::addColumn<QVariantList>("actions");
    QTest::addColumn<int>("typeLines");

    // Each action is dropped with its own line; without actions the step is just as wrong.
    QTest::newRow("two actions") << QVariantList { StepMap::action(QStringLiteral("a1"), 5),
                                                   StepMap::action(QStringLiteral("a2"), 6) }
                                 << 2;
    QTest::newRow("no action") << QVariantList() << 0;
}

// The sequence type "random" is accepted by initialize() and rejected once the order runs. The
// step then reports itself finished but not OK, with nothing left to do because its actions were
// dropped.
void TestStepTighteningOrder::aStepOfUnknownSequenceTypeEndsNotOk()
{
    QFETCH(QVariantList, actions);
    QFETCH(int, typeLines);

    LogCapture log;
    const QUuid toolId = m_bench->addTool(QStringLiteral("tool"));
    const QUuid stepId = m_bench->addStep();
    StepRunner runner(stepId);
    QVERIFY(runner.initialize({ { QStringLiteral("tool"), toolId } },
                              StepMap::step(toolId, actions,
                                            { { QStringLiteral("sequenceType"), QStringLiteral("random") } })));
    runner.start();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap finished = runner.last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("guiCounterTodo")), QVariant(0));
    // An index of -1 means that no such event was found: the step finishes without having
    // announced a start.
    QCOMPARE(runner.indexOf(QStringLiteral("stepStarted")), -1);
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("ERROR: Step type is incorrect:"));
    QCOMPARE(lines.size(), typeLines);
    for (const LogCapture::Line &line : lines) {
        QCOMPARE(line.type, QtCriticalMsg);
        QVERIFY2(line.message().contains(QLatin1String("random")), qPrintable(line.text));
    }
    // Only "startTightening" is ruled out here; other commands to the tool would not fail the
    // case.
    QVERIFY(m_bench->tool(toolId).records(QStringLiteral("startTightening")).isEmpty());
    runner.stop();
    QVERIFY(runner.waitForEnd());
    QVERIFY(m_bench->remove(stepId));
    QVERIFY(m_bench->remove(toolId));
}

void TestStepTighteningOrder::theKeepAliveNamesTheStep()
{
    // A short reply time-out brings the keep-alive after 0.8 of it.
    const Run run = startRun({ StepMap::action(QStringLiteral("a1"), 5) }, 2000);
    QVERIFY(run.runner);
    // With a time-out of 2000 ms the keep-alive is due after 0.8 * 2000 = 1600 ms, so waiting 4000
    // ms leaves ample room on a slow machine.
    QVERIFY(run.runner->waitForEvent(QStringLiteral("running"), 1, 4000));
    const StepRunner::Event running = run.runner->last(QStringLiteral("running"));
    QCOMPARE(running.reply,
             (QVariantMap { { QStringLiteral("eventType"), QStringLiteral("running") },
                            { QStringLiteral("returns"), QVariantMap { { QStringLiteral("stepId"), c_stepId } } } }));
    run.runner->stop();
    QVERIFY(run.runner->waitForEnd());
    release(run);
}

// Shows that the order stays open after the stop until the tool answers the lock. The answer is
// held back by 600 ms, and the time between the recorded "stopTightening" and the end is measured.
void TestStepTighteningOrder::stopStepClosesTheListenerAndEndsOnTheLockReply()
{
    const Run run = startRun({ StepMap::action(QStringLiteral("a1"), 5) });
    QVERIFY(run.runner);
    TestTighteningTool &tool = m_bench->tool(run.tool);
    QVERIFY(tool.waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(tool.waitForRecords(QStringLiteral("startTightening")));
    // The lock is answered late, so that the end can only come from it.
    tool.setAnswer(QStringLiteral("stopTightening"),
                   TestTighteningTool::reply({ { QStringLiteral("lockStatus"), QStringLiteral("locked") } }, 600));
    // Drops what was recorded during start-up, so that the waits and last() below see only what
    // the stop causes.
    tool.clearRecords();

    run.runner->stop();
    QVERIFY(tool.waitForRecords(QStringLiteral("stopTightening")));
    QVERIFY(run.runner->waitForEnd());
    QVERIFY(tool.commands().contains(QStringLiteral("stopListening")));
    QCOMPARE(tool.last(QStringLiteral("stopTightening")).parameters, QVariantMap());
    QCOMPARE(tool.last(QStringLiteral("stopTightening")).replyTimeout, 5000);
    // Measured from the lock command rather than from the stop. The lower limit of 550 ms allows
    // 50 ms of timer tolerance on the 600 ms delay; the upper limit of 1500 ms stays clear of the
    // two-second end that a silent unlocked tool gets.
    const qint64 afterLock = run.runner->endedAtMs() - tool.last(QStringLiteral("stopTightening")).atMs;
    QVERIFY2(afterLock >= 550 && afterLock < 1500, qPrintable(QString::number(afterLock)));
    QVERIFY(run.runner->finalReply().value(QStringLiteral("commandStopped")).toBool());
    QVERIFY(run.runner->errors().isEmpty());
    // The listener may close a little after the order has ended, so the count is polled instead of
    // compared once.
    QTRY_COMPARE_WITH_TIMEOUT(tool.openOrders(QStringLiteral("startListening")), 0, StationTest::c_eventuallyMs);
    release(run);
}

void TestStepTighteningOrder::aSilentUnlockedToolEndsTheOrderTwoSecondsAfterTheStop()
{
    // Tool and start are separated here because the lock status must be scripted before the step
    // sends its first "startTightening".
    Run run = prepareRun();
    TestTighteningTool &tool = m_bench->tool(run.tool);
    tool.setAnswer(QStringLiteral("startTightening"), lockingAnswer(QStringLiteral("unlocked")));
    // With no reply to the lock, the end can only come from the step's own waiting time.
    tool.setAnswer(QStringLiteral("stopTightening"), TestTighteningTool::silence());
    run = startRun(run, { StepMap::action(QStringLiteral("a1"), 5) });
    QVERIFY(run.runner);
    // The tool reported itself free: the step shows it before the stop.
    QVERIFY(run.runner->waitForEvent(QStringLiteral("actionReady")));

    run.runner->stop();
    // The wait is much longer than the two seconds expected, so an end that comes late still
    // reaches the check below and is reported with its measured time.
    QVERIFY(run.runner->waitForEnd(6000));
    const qint64 afterStop = run.runner->endedAtMs() - run.runner->stopSentAtMs();
    QVERIFY2(afterStop >= 1800 && afterStop <= 2200, qPrintable(QString::number(afterStop)));
    QVERIFY(tool.waitForRecords(QStringLiteral("stopTightening")));
    release(run);
}

// Differs from the case before only in the reported status: the tool says "locked", and the order
// then waits out the full reply time-out of its "stopTightening" instead of ending after two
// seconds.
void TestStepTighteningOrder::aSilentLockedToolEndsTheOrderWhenItsLockTimesOut()
{
    // The time-out of the tool's instructions.
    const int lockTimeoutMs = 5000;
    Run run = prepareRun();
    TestTighteningTool &tool = m_bench->tool(run.tool);
    tool.setAnswer(QStringLiteral("startTightening"), lockingAnswer(QStringLiteral("locked")));
    tool.setAnswer(QStringLiteral("stopTightening"), TestTighteningTool::silence());
    run = startRun(run, { StepMap::action(QStringLiteral("a1"), 5) });
    QVERIFY(run.runner);
    QVERIFY(run.runner->waitForEvent(QStringLiteral("actionReady")));
    tool.clearRecords();

    run.runner->stop();
    QVERIFY(tool.waitForRecords(QStringLiteral("stopTightening")));
    // Ties the constant to the time-out the step really sends; the time limits below are worked
    // out from it.
    QCOMPARE(tool.last(QStringLiteral("stopTightening")).replyTimeout, lockTimeoutMs);
    QVERIFY(run.runner->waitForEnd(lockTimeoutMs + 3000));
    const qint64 afterStop = run.runner->endedAtMs() - run.runner->stopSentAtMs();
    // Bus time-outs run on coarse timers, which may fire up to 5 % early.
    QVERIFY2(afterStop >= lockTimeoutMs * 95 / 100 - 100 && afterStop <= lockTimeoutMs + 600,
             qPrintable(QString::number(afterStop)));
    release(run);
}

void TestStepTighteningOrder::stopActionChangesNothing()
{
    LogCapture log;
    const Run run = startRun({ StepMap::action(QStringLiteral("a1"), 5) });
    QVERIFY(run.runner);
    TestTighteningTool &tool = m_bench->tool(run.tool);
    QVERIFY(tool.waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(tool.waitForRecords(QStringLiteral("startTightening")));
    // The tool's answers to the step's start-up (its direction, then the free) come in
    // their own time: the events to compare start once both are in.
    QVERIFY(run.runner->waitForEvent(QStringLiteral("actionChanged")));
    QVERIFY(run.runner->waitForEvent(QStringLiteral("actionReady")));
    // Marks where the events received so far end, so that the first one after "stopAction" can be
    // picked out below.
    const int eventsBefore = run.runner->events().size();

    run.runner->stopAction(c_stepId, QStringLiteral("a1"));
    // The running action goes on as if nothing came: its result still closes it.
    tool.push(QStringLiteral("startListening"),
              { { QStringLiteral("eventData"),
                  QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 1 } } } });
    QVERIFY(run.runner->waitForEvent(QStringLiteral("stepFinished")));
    // The first new event is the sound that goes with the pushed result. An event caused by
    // "stopAction" itself would stand before it and fail this comparison.
    QCOMPARE(run.runner->eventTypes().mid(eventsBefore).first(), QStringLiteral("playSound"));
    const QVariantMap finished = run.runner->last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(true));
    // The step reports status 2 for the finished action although the tool's event carried status
    // 1, so the two values are not to be compared with each other.
    QCOMPARE(finished.value(QStringLiteral("status")).toInt(), 2);
    QCOMPARE(run.runner->last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    // The one lock is the command that closes the finished action; a second would mean that
    // "stopAction" had locked the tool as well.
    QCOMPARE(tool.records(QStringLiteral("stopTightening")).size(), 1);
    // The command is known to the step: nothing says it is not.
    QVERIFY(!log.contains(QStringLiteral("unmanaged command code")));
    run.runner->stop();
    QVERIFY(run.runner->waitForEnd());
    release(run);
}

// Two locks overlap: the one closing a1 is answered after 300 ms and the one sent by the stop
// after 1500 ms. The first answer thus arrives while the order is still open, which is the moment
// when a2 could wrongly be started.
void TestStepTighteningOrder::aLockAnsweredAfterTheStopFreesNoFurtherAction()
{
    const QVariantMap locked { { QStringLiteral("lockStatus"), QStringLiteral("locked") } };
    const Run run = startRun({ StepMap::action(QStringLiteral("a1"), 5), StepMap::action(QStringLiteral("a2"), 6) });
    QVERIFY(run.runner);
    TestTighteningTool &tool = m_bench->tool(run.tool);
    QVERIFY(tool.waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(tool.waitForRecords(QStringLiteral("startTightening")));

    // The lock that closes a1 is answered only after "stopStep" has come.
    tool.setAnswer(QStringLiteral("stopTightening"), TestTighteningTool::reply(locked, 300));
    tool.push(QStringLiteral("startListening"),
              { { QStringLiteral("eventData"),
                  QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 1 } } } });
    QVERIFY(tool.waitForRecords(QStringLiteral("stopTightening")));
    // Changed only once the first lock has been recorded, so that the longer delay applies to the
    // lock that the stop sends.
    tool.setAnswer(QStringLiteral("stopTightening"), TestTighteningTool::reply(locked, 1500));
    run.runner->stop();
    QVERIFY(tool.waitForRecords(QStringLiteral("stopTightening"), 2));
    QVERIFY(run.runner->waitForEnd());

    // The step is over: a2 never started, and the tool was never freed again.
    QCOMPARE(tool.records(QStringLiteral("startTightening")).size(), 1);
    // Passes with one "actionStarted" or with none; what matters is that a2 is not among them.
    for (const StepRunner::Event &event : run.runner->events(QStringLiteral("actionStarted")))
        QCOMPARE(event.returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QVERIFY(!run.runner->eventTypes().contains(QStringLiteral("stepFinished")));
    release(run);
}

void TestStepTighteningOrder::aTrayReportAfterTheEndLeavesTheToolLocked()
{
    const QUuid toolId = m_bench->addTool(QStringLiteral("tool"));
    const QUuid trayId = m_bench->addTool(QStringLiteral("bitSocket"));
    const QUuid stepId = m_bench->addStep();
    TestTighteningTool &tool = m_bench->tool(toolId);
    TestTighteningTool &tray = m_bench->tool(trayId);
    // The operator keeps the bit in hand: the tray says so whenever asked.
    tray.setAnswer(QStringLiteral("getAlarmStatus"),
                   TestTighteningTool::reply({ { QStringLiteral("ready"), true } }));
    StepRunner runner(stepId);
    QVariantMap map = StepMap::step(toolId, { StepMap::action(QStringLiteral("a1"), 5) });
    // Replaces the default tool map so that it names the tray as well; the ids are stored as
    // strings here, while initialize() takes them as QUuid.
    map.insert(QStringLiteral("tools"), QVariantMap { { QStringLiteral("tool"), toolId.toString() },
                                                      { QStringLiteral("bitSocket"), trayId.toString() } });
    QVERIFY(runner.initialize({ { QStringLiteral("tool"), toolId }, { QStringLiteral("bitSocket"), trayId } }, map));
    runner.start();
    QVERIFY(tool.waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(tool.waitForRecords(QStringLiteral("startTightening")));
    tool.push(QStringLiteral("startListening"),
              { { QStringLiteral("eventData"),
                  QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 1 } } } });
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    // Kept as the starting point for the search below, which looks for a second "stepFinished"
    // behind this one.
    const int finishedAt = runner.indexOf(QStringLiteral("stepFinished"));

    // The end frees the tray's bit; that release asks the tray nothing more,
    // so no "ready" can come back and free the tool.
    QVERIFY(StationTest::waitUntil([&] {
        return tray.last(QStringLiteral("setBit")).parameters == QVariantMap { { QStringLiteral("program"), 0 } };
    }));
    QCOMPARE(runner.indexOf(QStringLiteral("stepFinished"), finishedAt + 1), -1);
    QCOMPARE(tray.records(QStringLiteral("getAlarmStatus")).size(), 1);
    QCOMPARE(tool.records(QStringLiteral("startTightening")).size(), 1);

    runner.stop();
    QVERIFY(runner.waitForEnd());
    // Counted again after the stop, as ending the order must not free the tool either.
    QCOMPARE(tool.records(QStringLiteral("startTightening")).size(), 1);
    QVERIFY(m_bench->remove(stepId));
    QVERIFY(m_bench->remove(trayId));
    QVERIFY(m_bench->remove(toolId));
}

// Compares the number of live charts before, during and after an order. If 0 live charts grow to 2
// with the step running, (2 - 0) / 2 = 1 has to remain after the order ends, and 0 after the step
// is removed.
void TestStepTighteningOrder::everyChartGoesWithItsCommand()
{
    // Each command, the instance's prototype and each order's clone, traces a chart of its own.
    // The charts of the steps that earlier cases removed go later, on their plug-in's thread:
    // counted among the ones before, they would make this step's own seem to go.
    QVERIFY(StationTest::waitUntil([] { return DStateTracer::liveCount() == 0; }, StationTest::c_eventuallyMs));
    const int before = DStateTracer::liveCount();
    Run run = startRun({ StepMap::action(QStringLiteral("a1"), 5) });
    QVERIFY(run.runner);
    // By the time an action has started, the order's own command exists and its chart is included
    // in the count.
    QVERIFY(run.runner->waitForEvent(QStringLiteral("actionStarted")));
    const int running = DStateTracer::liveCount();
    QVERIFY(running > before);

    run.runner->stop();
    QVERIFY(run.runner->waitForEnd());
    // The order's chart goes with its command; the prototype's stays with the instance.
    QTRY_COMPARE_WITH_TIMEOUT(DStateTracer::liveCount() - before, (running - before) / 2, StationTest::c_eventuallyMs);
    release(run);
    QTRY_COMPARE_WITH_TIMEOUT(DStateTracer::liveCount(), before, StationTest::c_eventuallyMs);
}

// The cases need an event loop but no windows, so a QCoreApplication is enough. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStepTighteningOrder)
#include "tst_step_tightening_order.moc"
