// The positioning tool and the bit/socket tray gate the main tool and, in
// non-sequential mode, choose the action: these tests drive the real step
// over the real bus against test tools in the three roles.

#include <test_support/log_capture.h>
#include <step_runner.h>
#include <step_under_test.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <QTest>

#include <functional>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::StepUnderTest;
using StationTest::TestTighteningTool;
using StationTest::waitUntil;

namespace {

// The role names select a tool in startStep() and tool(), and they also begin the display fields
// the step reports: "positioning" is the first part of "positioning.targetId.proximity",
// "bitSocket" of "bitSocket.bitId.target". A role spelled differently in one place would break the
// other.
const QString c_tool = QStringLiteral("tool");
const QString c_positioning = QStringLiteral("positioning");
const QString c_bitSocket = QStringLiteral("bitSocket");
const QString c_actionChanged = QStringLiteral("actionChanged");
const QString c_actionStarted = QStringLiteral("actionStarted");
const QString c_startTightening = QStringLiteral("startTightening");
const QString c_stopTightening = QStringLiteral("stopTightening");
const QString c_startListening = QStringLiteral("startListening");
const QString c_pollPointState = QStringLiteral("pollPointState");
const QString c_pointProximity = QStringLiteral("positioning.targetId.proximity");
const QString c_bitTarget = QStringLiteral("bitSocket.bitId.target");
const QString c_bitProximity = QStringLiteral("bitSocket.bitId.proximity");

// Builds one action entry with defaults that suit most tests. The value 5 under "prog" is the one
// that comes back as "program" 5 in the expected "startTightening" of
// sequentialStepWaitsForPointAndBit().
QVariantMap action(const QString &id, const QString &status, const QVariantMap &extra)
{
    QVariantMap map { { QStringLiteral("id"), id },
                      { QStringLiteral("label"), id.toUpper() },
                      { QStringLiteral("status"), status },
                      { QStringLiteral("prog"), 5 } };
    // The extra keys go in last and insert() replaces an existing key, so a caller can override a
    // default as well as add to it. With pointId 3 as extra, action "a1" holds id "a1", label
    // "A1", its status, prog 5 and pointId 3.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

//! A sequential step map of one PENDING action "a1" holding \a actionKeys, with \a stepKeys added.
QVariantMap singleActionStep(const QVariantMap &actionKeys, const QVariantMap &stepKeys = QVariantMap())
{
    QVariantMap step { { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                       { QStringLiteral("actions"),
                         QVariantList { action(QStringLiteral("a1"), QStringLiteral("PENDING"), actionKeys) } } };
    // Step keys are inserted after the defaults and replace them on a clash. The blocked-step test
    // uses this to add "continueOnNok" without repeating the rest of the map.
    for (auto it = stepKeys.cbegin(); it != stepKeys.cend(); ++it)
        step.insert(it.key(), it.value());
    return step;
}

// The state is passed on unchecked, so that tests can send values outside the normal range, such
// as 7 or -1, and see how the step reads them.
QVariantMap pointState(int state, int pointId)
{
    return QVariantMap { { QStringLiteral("pointState"), state }, { QStringLiteral("pointId"), pointId } };
}

QVariantMap ready(bool isReady)
{
    return QVariantMap { { QStringLiteral("ready"), isReady } };
}

QVariantMap toolsData(const StepRunner::Event &event)
{
    // An event without "toolsData" yields an empty map. The empty event that pushPoint() returns
    // on failure therefore fails the field comparisons instead of matching by accident.
    return event.returns.value(QStringLiteral("toolsData")).toMap();
}

//! An "actionChanged" that reports the positioning tool's point (not a lock change).
bool isPointReport(const StepRunner::Event &event)
{
    // pushPoint() counts these events to find the answer to its push. An event carrying the lock
    // state is left out, since it would otherwise be taken for that answer.
    const QVariantMap fields = toolsData(event);
    return event.eventType == c_actionChanged && fields.contains(c_pointProximity)
        && !fields.contains(QStringLiteral("tool.lockStatus.target"));
}

//! An "actionChanged" that reports the tray's state alone.
bool isTrayReport(const StepRunner::Event &event)
{
    const QVariantMap fields = toolsData(event);
    // The exact size matters: the report of an unavailable point also holds the tray's target, but
    // among eight fields. That one counts as a point report, while a report with just the bit's
    // target and proximity counts as the tray's.
    return event.eventType == c_actionChanged && fields.size() == 2 && fields.contains(c_bitTarget);
}

// Filters the events recorded so far, in the order the runner lists them. The result is a
// snapshot, so the waiting helpers call this again on each check and compare the new size with one
// taken before the push.
QList<StepRunner::Event> matching(const StepRunner &runner, bool (*predicate)(const StepRunner::Event &))
{
    QList<StepRunner::Event> found;
    for (const StepRunner::Event &event : runner.events()) {
        if (predicate(event))
            found.append(event);
    }
    return found;
}

//! Waits a while for a record the step must not send: true when none beyond \a count came.
bool noMoreRecords(const TestTighteningTool &tool, const QString &command, int count)
{
    // Long enough for an instruction already on its way to arrive.
    return !tool.waitForRecords(command, count + 1, 500);
}

QVariantList parameterList(const QList<TestTighteningTool::Record> &records, const QString &key)
{
    // A record that lacks the key adds an invalid QVariant rather than being skipped, so the list
    // keeps one entry per record. Callers search it with contains() when the order of the
    // instructions is not the point.
    QVariantList values;
    for (const TestTighteningTool::Record &record : records)
        values.append(record.parameters.value(key));
    return values;
}

} // namespace

// Qt Test runs the private slots: initTestCase() and cleanupTestCase() once around the whole run,
// cleanup() after each test function or data row. The bench is shared by the tests, while the step
// and its tools are made anew by each startStep().
class TstStepTighteningGuidance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void sequentialStepWaitsForPointAndBit();
    void sequentialStepShowsEachPointState();
    void closingActionIgnoresPointReports();
    void nonSequentialStepRunsTheActionAtThePoint();
    void reworkWaitsForTheDelayedPointQuery();
    void trayRepeatsChangeNothingUnlessAsked();
    void blockedStepKeepsTheToolLockedWhateverTheTray();
    // Qt Test calls the slot with the "_data" suffix first and then runs the slot of the same name
    // once per row, so the two names must stay in step.
    void releasedTrayFreesNothing_data();
    void releasedTrayFreesNothing();
    void loadPointsAnswerStartsTheRun_data();
    void loadPointsAnswerStartsTheRun();
    void silentPositioningToolEndsTheOrder();
    void stepWithoutPointsEndsAtOnce();
    void refusedTargetIsOnlyLogged();
    void trayReplyWithoutReadyIsOnlyLogged();

private:
    /*!
     * Makes the tools of \a roles and a step over them, initialises it with
     * \a stepMap (its "id", "tools" and "type" added), runs \a beforeStart
     * and starts it; false when any of that failed.
     */
    bool startStep(const QVariantMap &stepMap, const QStringList &roles,
                   const std::function<void()> &beforeStart = {});
    // Both accessors go through m_step and may be used only once startStep() has created it. The
    // references they give end with the step, so a test must not keep them past cleanup().
    TestTighteningTool &tool(const QString &role) { return m_step->tool(role); }
    StepRunner &runner() { return m_step->runner(); }
    //! Pushes a point state and waits for the step's report of it; that report, empty on failure.
    StepRunner::Event pushPoint(int state, int pointId);
    //! Pushes a tray state and waits for the step's report of it; false when none came.
    bool pushTray(bool isReady);
    //! Waits for the step to show the tray's first state (its answer to "getAlarmStatus").
    bool waitForTrayShown();
    //! Reports the bit taken once the step shows the tray, and waits for the freed tool's answer.
    bool freeToolThroughTray();
    //! Stops the running step and waits for its order to end.
    bool stopStep();

    // Owned by this class through a raw pointer: created in initTestCase() and deleted in
    // cleanupTestCase(). It has to exist before startStep() runs, which builds the step over it.
    StationTest::TighteningStepBench *m_bench = nullptr;
    QScopedPointer<StepUnderTest> m_step;
};

void TstStepTighteningGuidance::initTestCase()
{
    m_bench = new StationTest::TighteningStepBench;
    // When this check fails, Qt Test runs none of the test functions, so no test meets a bench
    // that did not start.
    QVERIFY(m_bench->start());
}

void TstStepTighteningGuidance::cleanupTestCase()
{
    delete m_bench;
    m_bench = nullptr;
}

void TstStepTighteningGuidance::cleanup()
{
    // This also runs after a test that failed half way, perhaps before it made a step, hence the
    // null check. The step is torn down before it is destroyed, and a failed teardown is reported
    // as a failure of the test that just ran.
    if (m_step)
        QVERIFY(m_step->tearDown());
    m_step.reset();
}

bool TstStepTighteningGuidance::startStep(const QVariantMap &stepMap, const QStringList &roles,
                                          const std::function<void()> &beforeStart)
{
    // The caller's map is const, so the common keys go into a copy. They replace an "id" or "type"
    // the caller may have set; the id "S1" is what the tests expect back as "stepId".
    QVariantMap map = stepMap;
    map.insert(QStringLiteral("id"), QStringLiteral("S1"));
    map.insert(QStringLiteral("type"), QStringLiteral("tightening"));
    // m_step must be set before start() is called, because the beforeStart callbacks reach the
    // test tools through tool(), which reads m_step.
    m_step.reset(new StepUnderTest(*m_bench));
    return m_step->start(map, roles, beforeStart);
}

StepRunner::Event TstStepTighteningGuidance::pushPoint(int state, int pointId)
{
    // The count is taken before the push, so a report that arrives at once is still seen as new.
    // The state must differ from the one reported last: the step does not report a repeat, and
    // this call would then time out and return an empty event.
    const int before = matching(runner(), isPointReport).size();
    if (tool(c_positioning).push(c_pollPointState, pointState(state, pointId)) != 1)
        return StepRunner::Event();
    if (!waitUntil([&] { return matching(runner(), isPointReport).size() > before; }))
        return StepRunner::Event();
    // At least one report exists here, as the count has just grown. If more than one came since
    // the push, the newest is returned.
    return matching(runner(), isPointReport).constLast();
}

bool TstStepTighteningGuidance::pushTray(bool isReady)
{
    // Works like pushPoint(): count, push, wait for the count to grow. Pushing the state the step
    // already has gives no report and ends in false, so tests that send a repeat call push() on
    // the tray directly. The wait is skipped when the push did not return 1.
    const int before = matching(runner(), isTrayReport).size();
    return tool(c_bitSocket).push(c_startListening, ready(isReady)) == 1
        && waitUntil([&] { return matching(runner(), isTrayReport).size() > before; });
}

bool TstStepTighteningGuidance::waitForTrayShown()
{
    // Looks at the whole run so far, so it returns at once after the first tray report. It can
    // confirm the first state but not a later change; pushTray() is for that.
    return waitUntil([&] { return !matching(runner(), isTrayReport).isEmpty(); });
}

bool TstStepTighteningGuidance::freeToolThroughTray()
{
    // The order counts. Both listen orders must be open before anything is pushed into them, and
    // the tray's first state must be on show before pushTray() takes its count; otherwise that
    // first report could pass for the answer to the push. Once "ready" is through, the main tool
    // must get "startTightening" and the step must announce "actionReady".
    return tool(c_tool).waitForOpenOrder(c_startListening) && tool(c_bitSocket).waitForOpenOrder(c_startListening)
        && waitForTrayShown() && pushTray(true) && tool(c_tool).waitForRecords(c_startTightening)
        && runner().waitForEvent(QStringLiteral("actionReady"));
}

bool TstStepTighteningGuidance::stopStep()
{
    return m_step->stop();
}

void TstStepTighteningGuidance::sequentialStepWaitsForPointAndBit()
{
    // The two actions differ on purpose in their optional keys: a1 has an empty "tolerances" and a
    // bit, a2 an empty "toleranceKind" and a set "angleControl". The "loadPoints" comparison below
    // shows which of them reach the positioning tool.
    const QVariantList actions {
        action(QStringLiteral("a1"), QStringLiteral("PENDING"),
               { { QStringLiteral("pointId"), 3 }, { QStringLiteral("coord"), QStringLiteral("10;20") },
                 { QStringLiteral("tolerances"), QString() }, { QStringLiteral("bitId"), 2 } }),
        action(QStringLiteral("a2"), QStringLiteral("PENDING"),
               { { QStringLiteral("pointId"), 4 }, { QStringLiteral("coord"), QStringLiteral("30;40") },
                 { QStringLiteral("toleranceKind"), QString() }, { QStringLiteral("angleControl"), 1 } }),
    };
    // The points are taken late: nothing may run before.
    QVERIFY(startStep({ { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                        { QStringLiteral("actions"), actions } },
                      { c_tool, c_positioning, c_bitSocket }, [this] {
                          // The accepting answer is held back for 300 ms. This makes a gap in
                          // which a step that did not wait for it would start its action too
                          // early.
                          tool(c_positioning)
                              .setAnswer(QStringLiteral("loadPoints"),
                                         TestTighteningTool::reply({ { QStringLiteral("doneOk"), true } }, 300));
                      }));

    TestTighteningTool &positioning = tool(c_positioning);
    TestTighteningTool &tray = tool(c_bitSocket);
    TestTighteningTool &main = tool(c_tool);
    QVERIFY(positioning.waitForRecords(QStringLiteral("loadPoints")));
    // Empty settings are left out of the points and so is the bit, which concerns the tray: a1
    // keeps just its id and coordinates, while a2 also keeps angleControl 1. The whole parameter
    // map is compared, so an extra key fails the test.
    const QVariantList points {
        QVariantMap { { QStringLiteral("pointId"), 3 }, { QStringLiteral("coord"), QStringLiteral("10;20") } },
        QVariantMap { { QStringLiteral("pointId"), 4 },
                      { QStringLiteral("coord"), QStringLiteral("30;40") },
                      { QStringLiteral("angleControl"), 1 } },
    };
    QCOMPARE(positioning.last(QStringLiteral("loadPoints")).parameters,
             (QVariantMap { { QStringLiteral("points"), points } }));
    QCOMPARE(positioning.last(QStringLiteral("loadPoints")).replyTimeout, 5000);

    QVERIFY(runner().waitForEvent(c_actionStarted));
    // Proves the wait for the answer: if "loadPoints" arrived at 100 ms, the action may not start
    // before 400 ms.
    QVERIFY(runner().last(c_actionStarted).atMs >= positioning.last(QStringLiteral("loadPoints")).atMs + 300);
    QCOMPARE(runner().last(c_actionStarted).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));

    QVERIFY(positioning.waitForOpenOrder(c_pollPointState));
    QCOMPARE(positioning.records(c_pollPointState).size(), 1);
    // "mode" is true in a sequential step and false in a non-sequential one, as the test of the
    // latter checks.
    QCOMPARE(positioning.last(c_pollPointState).parameters, (QVariantMap { { QStringLiteral("mode"), true } }));
    // The search covers the "setTarget" records so far instead of the last one, so it does not
    // matter whether another came before or after the target of a1.
    QVERIFY(waitUntil([&] {
        return parameterList(positioning.records(QStringLiteral("setTarget")), QStringLiteral("targetId"))
            .contains(QVariant(3));
    }));

    QVERIFY(tray.waitForOpenOrder(c_startListening));
    QCOMPARE(tray.last(c_startListening).parameters, QVariantMap());
    QVERIFY(waitForTrayShown());
    // The first bit asked for is the "bitId" of a1. The alarm status must be asked after it and
    // exactly once, since its answer is the tray's first state for that bit; equal times pass
    // because both may fall in the same millisecond.
    QCOMPARE(tray.records(QStringLiteral("setBit")).first().parameters,
             (QVariantMap { { QStringLiteral("program"), 2 } }));
    QCOMPARE(tray.records(QStringLiteral("getAlarmStatus")).size(), 1);
    QCOMPARE(tray.last(QStringLiteral("getAlarmStatus")).parameters, QVariantMap());
    QVERIFY(tray.last(QStringLiteral("getAlarmStatus")).atMs >= tray.records(QStringLiteral("setBit")).first().atMs);

    // At the point, without the bit: the tool stays locked, the point is greeted once.
    const StepRunner::Event atPoint = pushPoint(2, 3);
    // The whole field map is compared. "target" is the number 3 taken from the action, while
    // "current" is the reported point as text. The point matches the action's own, so this
    // condition is met and only the bit is outstanding.
    QCOMPARE(toolsData(atPoint),
             (QVariantMap { { c_pointProximity, QStringLiteral("in") },
                            { QStringLiteral("positioning.targetId.grouped"), true },
                            { QStringLiteral("positioning.targetId.target"), 3 },
                            { QStringLiteral("positioning.targetId.current"), QStringLiteral("3") } }));
    QCOMPARE(atPoint.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QVERIFY(runner().waitForEvent(QStringLiteral("playSound")));
    QCOMPARE(runner().last(QStringLiteral("playSound")).returns.value(QStringLiteral("soundName")),
             QVariant(QStringLiteral("POS")));
    // A count of 0 means that not even a first "startTightening" may come within the 500 ms wait.
    QVERIFY(noMoreRecords(main, c_startTightening, 0));

    // The bit taken as well: the tool is freed, once.
    QVERIFY(pushTray(true));
    QVERIFY(main.waitForRecords(c_startTightening));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));
    // Checked after "actionReady", when the tool has answered, so that a doubled instruction sent
    // by the two conditions would have had time to show.
    QCOMPARE(main.records(c_startTightening).size(), 1);
    QCOMPARE(main.last(c_startTightening).parameters,
             (QVariantMap { { QStringLiteral("program"), 5 }, { QStringLiteral("locking"), 2 } }));

    // Away from the point: locked again at once.
    const int stopsBefore = main.records(c_stopTightening).size();
    // The stops are counted beforehand because the step may have locked the tool earlier in the
    // run. One more than that number must come from leaving the point, although the bit is still
    // taken.
    const StepRunner::Event near = pushPoint(1, 3);
    QCOMPARE(toolsData(near).value(c_pointProximity), QVariant(QStringLiteral("near")));
    QCOMPARE(toolsData(near).value(QStringLiteral("positioning.targetId.grouped")), QVariant(false));
    QVERIFY(main.waitForRecords(c_stopTightening, stopsBefore + 1));

    // The same report again is no news; the next different one is.
    const int reportsBefore = matching(runner(), isPointReport).size();
    // Sent with push() because pushPoint() would wait for a report that does not come. The next
    // state then does get one, and the total may grow by one only: with 2 reports before, 3 are
    // expected, and a reported repeat would make 4.
    QCOMPARE(positioning.push(c_pollPointState, pointState(1, 3)), 1);
    QCOMPARE(toolsData(pushPoint(0, 3)).value(c_pointProximity), QVariant(QStringLiteral("out")));
    QCOMPARE(matching(runner(), isPointReport).size(), reportsBefore + 1);
    // The greeting belongs to arriving at the point; neither the repeat nor the moves to "near"
    // and "out" may play it again.
    QCOMPARE(runner().events(QStringLiteral("playSound")).size(), 1);

    // The stop frees the bit, clears the target and closes both listen orders.
    QVERIFY(stopStep());
    QVERIFY(tray.waitForRecords(QStringLiteral("stopListening")));
    QVERIFY(positioning.waitForRecords(QStringLiteral("stopPollPointState")));
    // Bit 0 and target 0 release the tray and the positioning tool. They are the last "setBit" and
    // "setTarget" because the stop waits for the order to end before this is read.
    QCOMPARE(tray.last(QStringLiteral("setBit")).parameters, (QVariantMap { { QStringLiteral("program"), 0 } }));
    QCOMPARE(positioning.last(QStringLiteral("setTarget")).parameters,
             (QVariantMap { { QStringLiteral("targetId"), 0 } }));
    // The stop instructions and the closing of the two long-running orders are separate events, so
    // the closing is waited for rather than checked at once.
    QVERIFY(waitUntil([&] {
        return tray.openOrders(c_startListening) == 0 && positioning.openOrders(c_pollPointState) == 0;
    }));
    QCOMPARE(main.records(c_startTightening).size(), 1);
}

void TstStepTighteningGuidance::sequentialStepShowsEachPointState()
{
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("pointId"), 3 } }),
                      { c_tool, c_positioning }));
    QVERIFY(runner().waitForEvent(c_actionStarted));
    QVERIFY(tool(c_positioning).waitForOpenOrder(c_pollPointState));

    // The reported state is clamped to 0..3 and folded modulo 3.
    const QList<QPair<int, QString>> states { { 1, QStringLiteral("near") }, { 7, QStringLiteral("out") },
                                              { 2, QStringLiteral("in") },   { -1, QStringLiteral("out") },
                                              { 1, QStringLiteral("near") }, { 3, QStringLiteral("out") } };
    // 7 is clamped to 3 and 3 modulo 3 is 0, so it reads "out"; -1 is clamped to 0 and reads "out"
    // too. The states are ordered so that neighbours never read the same (near, out, in, out,
    // near, out), because pushPoint() needs a change to get a report.
    for (const auto &state : states) {
        const StepRunner::Event report = pushPoint(state.first, 0);
        QCOMPARE(toolsData(report).value(c_pointProximity), QVariant(state.second));
        QCOMPARE(toolsData(report).value(QStringLiteral("positioning.targetId.grouped")),
                 QVariant(state.second == QLatin1String("in")));
        // Point 0 is no point at all.
        QCOMPARE(toolsData(report).value(QStringLiteral("positioning.targetId.current")),
                 QVariant(QStringLiteral("-")));
    }

    // The positioning tool's own status reaches the display as "running".
    QCOMPARE(tool(c_positioning)
                 .push(c_pollPointState,
                       { { QStringLiteral("message"), QStringLiteral("Move left") },
                         { QStringLiteral("proximity"), QStringLiteral("near") },
                         { QStringLiteral("pointState"), 1 },
                         { QStringLiteral("pointId"), 3 } }),
             1);
    // "message" becomes the target text of the status and "proximity" its proximity, and the
    // status is made visible. Comparing the whole return map also proves that nothing else is sent
    // with it.
    QVERIFY(runner().waitForEvent(QStringLiteral("running")));
    QCOMPARE(runner().last(QStringLiteral("running")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") },
                            { QStringLiteral("toolsData"),
                              QVariantMap { { QStringLiteral("positioning.posStatusId.visible"), true },
                                            { QStringLiteral("positioning.posStatusId.proximity"),
                                              QStringLiteral("near") },
                                            { QStringLiteral("positioning.posStatusId.target"),
                                              QStringLiteral("Move left") } } } }));
}

void TstStepTighteningGuidance::closingActionIgnoresPointReports()
{
    const QVariantList actions {
        action(QStringLiteral("a1"), QStringLiteral("PENDING"), { { QStringLiteral("pointId"), 3 } }),
        action(QStringLiteral("a2"), QStringLiteral("PENDING"), { { QStringLiteral("pointId"), 4 } }),
    };
    QVERIFY(startStep({ { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                        { QStringLiteral("actions"), actions } },
                      { c_tool, c_positioning }));
    TestTighteningTool &main = tool(c_tool);
    // The result is pushed into this listen order later on, so it must be open by then; the same
    // holds for the poll order and the point states.
    QVERIFY(main.waitForOpenOrder(c_startListening));
    QVERIFY(tool(c_positioning).waitForOpenOrder(c_pollPointState));
    // pushPoint() returns an event with an empty type when no report came, which makes this a
    // check that the point was reported.
    QVERIFY(!pushPoint(2, 3).eventType.isEmpty());
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));

    // The result closes a1; the tool takes its time to lock.
    main.setAnswer(c_stopTightening,
                   TestTighteningTool::reply({ { QStringLiteral("lockStatus"), QStringLiteral("locked") } }, 500));
    // Status 1 is the good result that closes an action; the blocked-step test sends status 2 for
    // a final NOK.
    QCOMPARE(main.push(c_startListening,
                       { { QStringLiteral("eventData"),
                           QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 1 } } } }),
             1);
    QVERIFY(main.waitForRecords(c_stopTightening));
    const int reportsBefore = matching(runner(), isPointReport).size();
    // Falls into the closing of a1, while the tool's lock answer is held back by 500 ms. It goes
    // out through push(), as the step is expected to stay silent about it.
    QCOMPARE(tool(c_positioning).push(c_pollPointState, pointState(1, 3)), 1);
    // The lock state in "actionChanged" shows that the closing has gone through. Comparing the
    // report count before that would prove nothing, since a wrong report might still be on its
    // way.
    QVERIFY(waitUntil([&] { return runner().last(c_actionChanged).returns.contains(QStringLiteral("lockStatus")); }));
    QCOMPARE(matching(runner(), isPointReport).size(), reportsBefore);

    // The next action waits for its own point.
    QVERIFY(runner().waitForEvent(c_actionStarted, 2));
    QCOMPARE(runner().last(c_actionStarted).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a2")));
    QCOMPARE(tool(c_positioning).last(QStringLiteral("setTarget")).parameters,
             (QVariantMap { { QStringLiteral("targetId"), 4 } }));
    // Starting a2 does not free the tool by itself: the one "startTightening" so far is that of
    // a1, and the second comes once point 4 is reached.
    QCOMPARE(main.records(c_startTightening).size(), 1);
    QCOMPARE(toolsData(pushPoint(2, 4)).value(QStringLiteral("positioning.targetId.target")), QVariant(4));
    QVERIFY(main.waitForRecords(c_startTightening, 2));
    // The third sound must be the greeting at point 4. The first greeted point 3, so the test
    // counts on one other sound between the two.
    QVERIFY(runner().waitForEvent(QStringLiteral("playSound"), 3));
    QCOMPARE(runner().last(QStringLiteral("playSound")).returns.value(QStringLiteral("soundName")),
             QVariant(QStringLiteral("POS")));
}

void TstStepTighteningGuidance::nonSequentialStepRunsTheActionAtThePoint()
{
    const QVariantList actions {
        action(QStringLiteral("a1"), QStringLiteral("PENDING"), { { QStringLiteral("pointId"), 5 } }),
        action(QStringLiteral("a2"), QStringLiteral("PENDING"), { { QStringLiteral("pointId"), 6 } }),
        action(QStringLiteral("a3"), QStringLiteral("DONE"), { { QStringLiteral("pointId"), 7 } }),
    };
    QVERIFY(startStep({ { QStringLiteral("sequenceType"), QStringLiteral("non-sequential") },
                        { QStringLiteral("actions"), actions } },
                      { c_tool, c_positioning }));
    TestTighteningTool &main = tool(c_tool);
    TestTighteningTool &positioning = tool(c_positioning);
    QVERIFY(positioning.waitForOpenOrder(c_pollPointState));
    QCOMPARE(positioning.last(c_pollPointState).parameters, (QVariantMap { { QStringLiteral("mode"), false } }));
    // The poll is running but no point has been reported yet. In this mode the point chooses the
    // action, so there is no target to set and no action to start.
    QVERIFY(positioning.records(QStringLiteral("setTarget")).isEmpty());
    QVERIFY(runner().indexOf(c_actionStarted) < 0);

    // Near the point of a1: a1 becomes the action, the tool stays locked.
    const StepRunner::Event chosen = pushPoint(1, 5);
    // "near" is enough to choose the action that owns the point, but not to free the tool or to
    // play the greeting. The target is text here ("5"), unlike the number in a sequential step.
    QCOMPARE(chosen.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(toolsData(chosen).value(c_pointProximity), QVariant(QStringLiteral("near")));
    QCOMPARE(toolsData(chosen).value(QStringLiteral("positioning.targetId.target")), QVariant(QStringLiteral("5")));
    QVERIFY(runner().waitForEvent(c_actionStarted));
    QCOMPARE(runner().last(c_actionStarted).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QVERIFY(noMoreRecords(main, c_startTightening, 0));
    QVERIFY(runner().indexOf(QStringLiteral("playSound")) < 0);
    // The same report again, as the poll's keep-alive repeats it, chooses nothing
    // anew: a second choice would show as one more "actionStarted" below.
    QCOMPARE(positioning.push(c_pollPointState, pointState(1, 5)), 1);

    // In the point: the tool is freed and the point greeted.
    QCOMPARE(pushPoint(2, 5).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QVERIFY(main.waitForRecords(c_startTightening));
    QVERIFY(runner().waitForEvent(QStringLiteral("playSound")));
    QCOMPARE(runner().last(QStringLiteral("playSound")).returns.value(QStringLiteral("soundName")),
             QVariant(QStringLiteral("POS")));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady")));

    // At the point of the finished a3: shown as unavailable, and the tool locked.
    const int stopsBefore = main.records(c_stopTightening).size();
    // Point 7 belongs to a3, which is DONE. Outside rework mode a finished action is not up for
    // choice, so the step names it in the report but flags the point and locks the tool again.
    const StepRunner::Event unavailable = pushPoint(2, 7);
    QCOMPARE(unavailable.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a3")));
    QCOMPARE(unavailable.returns.value(QStringLiteral("unavailablePoint")), QVariant(true));
    // Besides the point, the report resets what the display may still show of the former action:
    // the bit goes to "-" and "out", and the retries are hidden and set to 0.
    QCOMPARE(toolsData(unavailable),
             (QVariantMap { { c_pointProximity, QStringLiteral("in") },
                            { QStringLiteral("positioning.targetId.grouped"), true },
                            { QStringLiteral("positioning.targetId.current"), QStringLiteral("7") },
                            { QStringLiteral("positioning.targetId.target"), QStringLiteral("7") },
                            { c_bitProximity, QStringLiteral("out") },
                            { c_bitTarget, QStringLiteral("-") },
                            { QStringLiteral("tool.retries.visible"), false },
                            { QStringLiteral("tool.retries.target"), 0 } }));
    QVERIFY(main.waitForRecords(c_stopTightening, stopsBefore + 1));

    // Out of every point (state 7 reads as "out"): no action, nothing to show.
    const StepRunner::Event away = pushPoint(7, 6);
    // Point 6 belongs to a2, which is still to do, yet state 7 is clamped to 3 and folded to 0,
    // "out". The state decides before the point id does, so the action is "na" and the current
    // point is shown as "-".
    QCOMPARE(away.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("na")));
    QVERIFY(!away.returns.contains(QStringLiteral("unavailablePoint")));
    QCOMPARE(toolsData(away).value(c_pointProximity), QVariant(QStringLiteral("out")));
    QCOMPARE(toolsData(away).value(QStringLiteral("positioning.targetId.current")), QVariant(QStringLiteral("-")));
    // State -1 at a todo action's point reads as "out" too: the point is left, not chosen. (Back
    // at the finished action's point first: the same event twice in a row goes out only once.)
    QCOMPARE(pushPoint(2, 7).returns.value(QStringLiteral("unavailablePoint")), QVariant(true));
    const StepRunner::Event below = pushPoint(-1, 5);
    QCOMPARE(below.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("na")));
    QCOMPARE(toolsData(below).value(c_pointProximity), QVariant(QStringLiteral("out")));

    // Stopping first makes the counts below final, as the order has ended and no later instruction
    // can add to them.
    QVERIFY(stopStep());
    QCOMPARE(main.records(c_startTightening).size(), 1);
    // Two is the full number although state 1 at point 5 was pushed twice; a new choice made by
    // the repeat would raise it to three.
    QCOMPARE(runner().events(c_actionStarted).size(), 2);
}

void TstStepTighteningGuidance::reworkWaitsForTheDelayedPointQuery()
{
    const QVariantList actions {
        action(QStringLiteral("a1"), QStringLiteral("DONE"), { { QStringLiteral("pointId"), 5 } }),
        action(QStringLiteral("a2"), QStringLiteral("PENDING"), { { QStringLiteral("pointId"), 6 } }),
    };
    QVERIFY(startStep({ { QStringLiteral("sequenceType"), QStringLiteral("non-sequential") },
                        { QStringLiteral("reworkMode"), true },
                        { QStringLiteral("actions"), actions } },
                      { c_tool, c_positioning }, [this] {
                          // The query will answer with the same state and point the test pushes
                          // later. This lets the test tell an answer that was asked for, which
                          // must be acted upon, from an ordinary repeat, which is dropped.
                          tool(c_positioning)
                              .setAnswer(QStringLiteral("getPointState"), TestTighteningTool::reply(pointState(2, 5)));
                      }));
    TestTighteningTool &main = tool(c_tool);
    TestTighteningTool &positioning = tool(c_positioning);
    QVERIFY(positioning.waitForOpenOrder(c_pollPointState));
    QVERIFY(main.waitForOpenOrder(c_startListening));

    // In rework mode the finished action is the one the point chooses.
    QCOMPARE(pushPoint(2, 5).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QVERIFY(main.waitForRecords(c_startTightening));
    // In rework mode "locking" is 0, where the sequential test without rework expects 2. The
    // action is already finished, so choosing it sends no "actionStarted" either.
    QCOMPARE(main.last(c_startTightening).parameters.value(QStringLiteral("locking")), QVariant(0));
    QVERIFY(runner().waitForEvent(QStringLiteral("actionReady"), 2));
    QVERIFY(runner().indexOf(c_actionStarted) < 0);

    QCOMPARE(main.push(c_startListening,
                       { { QStringLiteral("eventData"),
                           QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 1 } } } }),
             1);
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    // The lock must be through before the point is pushed again. While an action is closing the
    // step ignores point reports, and the push below would then test that rule instead of the
    // delay.
    QVERIFY(waitUntil([&] { return runner().last(c_actionChanged).returns.contains(QStringLiteral("lockStatus")); }));

    // Still at the point just redone: held until the delayed query asks again.
    const int reportsBefore = matching(runner(), isPointReport).size();
    // The step holds this report back and does not show it, so pushPoint() would be of no use
    // here; what has to follow is the "getPointState" query.
    QCOMPARE(positioning.push(c_pollPointState, pointState(2, 5)), 1);
    QVERIFY(positioning.waitForRecords(QStringLiteral("getPointState")));
    QCOMPARE(positioning.last(QStringLiteral("getPointState")).parameters,
             (QVariantMap { { QStringLiteral("mode"), false } }));
    QVERIFY(waitUntil([&] { return matching(runner(), isPointReport).size() > reportsBefore; }));
    // The index equals the number of reports before the push, so this is the first new one: with 2
    // before, it is the third. Its time must not precede the query, which proves that the pushed
    // state itself was not reported.
    const StepRunner::Event asked = matching(runner(), isPointReport).at(reportsBefore);
    QVERIFY(asked.atMs >= positioning.last(QStringLiteral("getPointState")).atMs);
    // The answer repeats the report held back, and is acted upon all the same.
    QCOMPARE(asked.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    // A second "startTightening" for the same action at the same point shows that the repeated
    // state led to a new run.
    QVERIFY(main.waitForRecords(c_startTightening, 2));
}

void TstStepTighteningGuidance::trayRepeatsChangeNothingUnlessAsked()
{
    // No positioning tool takes part, so there are no points to load and the bit is the one
    // condition the tool waits for.
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("bitId"), 4 } }),
                      { c_tool, c_bitSocket }));
    TestTighteningTool &tray = tool(c_bitSocket);
    TestTighteningTool &main = tool(c_tool);
    QVERIFY(tray.waitForOpenOrder(c_startListening));
    // The alarm status asked after "setBit" is shown even though it repeats "not ready".
    QVERIFY(waitForTrayShown());
    QCOMPARE(toolsData(matching(runner(), isTrayReport).constFirst()),
             (QVariantMap { { c_bitProximity, QStringLiteral("out") },
                            { c_bitTarget, QStringLiteral("4") } }));
    QVERIFY(main.records(c_startTightening).isEmpty());

    // A repeated "not ready" is no news; "ready" frees the tool (no positioning tool to wait for).
    QCOMPARE(tray.push(c_startListening, ready(false)), 1);
    QVERIFY(pushTray(true));
    // The first state and the "ready" make two reports. A repeat that was shown would make three,
    // since it was pushed ahead of "ready".
    QCOMPARE(matching(runner(), isTrayReport).size(), 2);
    QCOMPARE(toolsData(matching(runner(), isTrayReport).constLast()).value(c_bitProximity),
             QVariant(QStringLiteral("in")));
    QVERIFY(main.waitForRecords(c_startTightening));
}

void TstStepTighteningGuidance::blockedStepKeepsTheToolLockedWhateverTheTray()
{
    // With "continueOnNok" false a failed action blocks the step. The tool has to be freed through
    // the tray first, so that a result can fail the action.
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("bitId"), 1 } },
                                       { { QStringLiteral("continueOnNok"), false } }),
                      { c_tool, c_bitSocket }));
    TestTighteningTool &tray = tool(c_bitSocket);
    TestTighteningTool &main = tool(c_tool);
    QVERIFY(freeToolThroughTray());

    // A final NOK: the action fails and blocks the step.
    QCOMPARE(main.push(c_startListening,
                       { { QStringLiteral("eventData"),
                           QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 2 } } } }),
             1);
    QVERIFY(runner().waitForEvent(QStringLiteral("actionFinished")));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")), QVariant(3));
    QVERIFY(main.waitForRecords(c_stopTightening));
    // Waits until the tool is reported locked, so that the tray changes below meet the step in its
    // blocked state and not in the middle of locking.
    QVERIFY(waitUntil([&] { return runner().last(c_actionChanged).returns.contains(QStringLiteral("lockStatus")); }));

    // The operator puts the bit back and takes it again: the tool must stay locked.
    QVERIFY(pushTray(false));
    // The display goes on following the tray, which is why pushTray() succeeds and the bit reads
    // "in". Only the freeing of the tool is barred.
    QVERIFY(pushTray(true));
    QCOMPARE(toolsData(matching(runner(), isTrayReport).constLast()).value(c_bitProximity),
             QVariant(QStringLiteral("in")));
    // The stop's own "stopTightening" comes after anything the tray reports could have sent.
    QVERIFY(stopStep());
    // The one "startTightening" is from before the failure.
    QCOMPARE(main.records(c_startTightening).size(), 1);
}

void TstStepTighteningGuidance::releasedTrayFreesNothing_data()
{
    QTest::addColumn<bool>("finishFirst");
    QTest::newRow("after the step finished") << true;
    QTest::newRow("on the stop of a running step") << false;
}

void TstStepTighteningGuidance::releasedTrayFreesNothing()
{
    // A tray that reports its bit taken whenever it is asked: the step's
    // release of the tray (bit 0) must not free the tool once more.
    QFETCH(bool, finishFirst);
    // With this answer the first alarm status already says "ready", so the tool is freed without a
    // push. It also sets the trap: if the step asked again after releasing the tray, it would hear
    // "ready" once more.
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("bitId"), 2 } }), { c_tool, c_bitSocket }, [this] {
        tool(c_bitSocket).setAnswer(QStringLiteral("getAlarmStatus"), TestTighteningTool::reply(ready(true)));
    }));
    TestTighteningTool &tray = tool(c_bitSocket);
    TestTighteningTool &main = tool(c_tool);
    QVERIFY(main.waitForRecords(c_startTightening));
    QVERIFY(main.waitForOpenOrder(c_startListening));
    QCOMPARE(tray.records(QStringLiteral("getAlarmStatus")).size(), 1);

    // The release shows as a "setBit" with program 0. The whole list is searched, so the check
    // holds whatever the tray is told afterwards.
    const auto released = [&] {
        return parameterList(tray.records(QStringLiteral("setBit")), QStringLiteral("program")).contains(QVariant(0));
    };
    if (finishFirst) {
        QCOMPARE(main.push(c_startListening,
                           { { QStringLiteral("eventData"),
                               QVariantMap { { QStringLiteral("eventCountNo"), 1 }, { QStringLiteral("status"), 1 } } } }),
                 1);
        // The step has a single action, so one good result finishes the whole step, and the
        // release must follow without a stop.
        QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
        QVERIFY(waitUntil(released));
    } else {
        QVERIFY(stopStep());
        QVERIFY(waitUntil(released));
    }
    // Nothing is left to wait for: the tray is not asked again, and the tool stays locked.
    QVERIFY(!main.waitForRecords(c_startTightening, 2, 1000));
    // For bit 2 "setBit" was followed by the alarm status query; for bit 0 it must not be. The
    // count therefore stays at the one query checked before the release.
    QCOMPARE(tray.records(QStringLiteral("getAlarmStatus")).size(), 1);
}

void TstStepTighteningGuidance::loadPointsAnswerStartsTheRun_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("starts");
    // The rows show that either "doneOk" or "orderFinished" being true is enough to start the run.
    // The refused row has neither.
    QTest::newRow("done") << QVariantMap { { "doneOk", true } } << true;
    QTest::newRow("refused") << QVariantMap { { "doneOk", false } } << false;
    QTest::newRow("refused but finished") << QVariantMap { { "doneOk", false }, { "orderFinished", true } } << true;
}

void TstStepTighteningGuidance::loadPointsAnswerStartsTheRun()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, starts);
    // The capture starts before the step does, so a refusal logged early in the start is not
    // missed.
    LogCapture log;
    const QString refusal = QStringLiteral("ERROR: failed to load points to positioning tool");
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("pointId"), 3 } }),
                      { c_tool, c_positioning }, [&] {
                          tool(c_positioning)
                              .setAnswer(QStringLiteral("loadPoints"), TestTighteningTool::reply(answer));
                      }));
    QVERIFY(tool(c_positioning).waitForRecords(QStringLiteral("loadPoints")));
    if (starts) {
        QVERIFY(runner().waitForEvent(c_actionStarted));
        // By the time the action has started, the answer has been judged, so a refusal would
        // already be in the log.
        QCOMPARE(log.count(refusal), 0);
        return;
    }
    QVERIFY(waitUntil([&] { return log.contains(refusal); }));
    QCOMPARE(log.linesContaining(refusal).constFirst().type, QtCriticalMsg);
    // No other answer can come to start the run: the step ends, its action left to do.
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    // The step finishes without success, and its one action counts as neither done nor failed but
    // as still to do: 0, 0 and 1.
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("guiCounterDone")), QVariant(0));
    QCOMPARE(finished.value(QStringLiteral("guiCounterFail")), QVariant(0));
    QCOMPARE(finished.value(QStringLiteral("guiCounterTodo")), QVariant(1));
    // The run is stopped before looking for things that must be absent, so that a late start or a
    // late freeing of the tool would have been recorded.
    QVERIFY(stopStep());
    QVERIFY(runner().indexOf(c_actionStarted) < 0);
    QVERIFY(tool(c_tool).records(c_startTightening).isEmpty());
}

void TstStepTighteningGuidance::silentPositioningToolEndsTheOrder()
{
    // A positioning tool that never takes the points: the step does not wait for ever.
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("pointId"), 3 } }), { c_tool, c_positioning }, [this] {
        // No answer at all differs from a refusal: there the step finishes and waits to be
        // stopped, here the order itself ends once the reply time is over.
        tool(c_positioning).setAnswer(QStringLiteral("loadPoints"), TestTighteningTool::silence());
    }));
    QVERIFY(tool(c_positioning).waitForRecords(QStringLiteral("loadPoints")));
    const qint64 sentAt = tool(c_positioning).last(QStringLiteral("loadPoints")).atMs;
    QVERIFY(runner().waitForEnd(9000));
    // Once "loadPoints" has had its time (5000 ms from its sending), and the tool has been locked.
    QVERIFY(runner().endedAtMs() - sentAt >= 4000);
    QVERIFY(tool(c_tool).waitForRecords(c_stopTightening));
    QVERIFY(runner().indexOf(c_actionStarted) < 0);
    QVERIFY(tool(c_tool).records(c_startTightening).isEmpty());
}

void TstStepTighteningGuidance::stepWithoutPointsEndsAtOnce()
{
    // Without actions there are no points, so the step finishes with all three counters at 0
    // instead of sending an empty list and waiting for its answer.
    QVERIFY(startStep({ { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                        { QStringLiteral("actions"), QVariantList() } },
                      { c_tool, c_positioning }));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("guiCounterDone")), QVariant(0));
    QCOMPARE(finished.value(QStringLiteral("guiCounterFail")), QVariant(0));
    QCOMPARE(finished.value(QStringLiteral("guiCounterTodo")), QVariant(0));
    // The stop clears the target after anything the start sent to the positioning tool.
    QVERIFY(stopStep());
    QVERIFY(tool(c_positioning).waitForRecords(QStringLiteral("setTarget")));
    // Meaningful because of the wait before it: once "setTarget" has arrived, a "loadPoints" sent
    // earlier would be on record too.
    QVERIFY(tool(c_positioning).records(QStringLiteral("loadPoints")).isEmpty());
}

void TstStepTighteningGuidance::refusedTargetIsOnlyLogged()
{
    LogCapture log;
    // Just the fixed opening of the message is matched. The instruction id and the reply data
    // vary, so the rest is checked by a second fixed fragment.
    const QString refusal = QStringLiteral("ERROR: instructionId = ");
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("pointId"), 3 } }),
                      { c_tool, c_positioning }, [this] {
                          tool(c_positioning)
                              .setAnswer(QStringLiteral("setTarget"),
                                         TestTighteningTool::reply({ { QStringLiteral("doneOk"), false } }));
                      }));
    QVERIFY(runner().waitForEvent(c_actionStarted));
    QVERIFY(waitUntil([&] { return !log.linesContaining(refusal).isEmpty(); }));
    const LogCapture::Line line = log.linesContaining(refusal).constFirst();
    QCOMPARE(line.type, QtCriticalMsg);
    QVERIFY(line.message().startsWith(refusal));
    QVERIFY(line.message().contains(QStringLiteral("failed, replyData =")));

    // The run does not depend on it: the point still frees the tool.
    QVERIFY(tool(c_positioning).waitForOpenOrder(c_pollPointState));
    // The target was refused, but the step compares the reported point with its action itself, so
    // point 3 still counts as reached and the tool is freed.
    QCOMPARE(toolsData(pushPoint(2, 3)).value(c_pointProximity), QVariant(QStringLiteral("in")));
    QVERIFY(tool(c_tool).waitForRecords(c_startTightening));
}

void TstStepTighteningGuidance::trayReplyWithoutReadyIsOnlyLogged()
{
    LogCapture log;
    QVERIFY(startStep(singleActionStep({ { QStringLiteral("bitId"), 1 } }),
                      { c_tool, c_bitSocket }));
    TestTighteningTool &tray = tool(c_bitSocket);
    TestTighteningTool &main = tool(c_tool);
    QVERIFY(freeToolThroughTray());
    const int stopsBefore = main.records(c_stopTightening).size();
    // Both counts are taken after the tool was freed, so that what the odd message causes can be
    // told from what the start had already sent.
    const int reportsBefore = matching(runner(), isTrayReport).size();

    const QString complaint = QStringLiteral("ERROR: bit/socket tray reply does not contain ready");
    // The message has a "slot" but no "ready". It must not be read as "not ready", which would
    // lock the tool and show a report.
    QCOMPARE(tray.push(c_startListening, { { QStringLiteral("slot"), 1 } }), 1);
    QVERIFY(waitUntil([&] { return log.contains(complaint); }));
    QCOMPARE(log.linesContaining(complaint).constFirst().type, QtCriticalMsg);
    QCOMPARE(matching(runner(), isTrayReport).size(), reportsBefore);
    QVERIFY(noMoreRecords(main, c_stopTightening, stopsBefore));

    // The tray still counts as ready: "not ready" is news, and it locks the tool.
    QVERIFY(pushTray(false));
    QCOMPARE(matching(runner(), isTrayReport).size(), reportsBefore + 1);
    QVERIFY(main.waitForRecords(c_stopTightening, stopsBefore + 1));
    QCOMPARE(main.records(c_startTightening).size(), 1);
}

// Expands to a main() with a QCoreApplication, which gives the event loop without needing a
// display. As the Q_OBJECT class is defined in a source file, the generated moc code has to be
// included at the end, after the class.
QTEST_GUILESS_MAIN(TstStepTighteningGuidance)
#include "tst_step_tightening_guidance.moc"
