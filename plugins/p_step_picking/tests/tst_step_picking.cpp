// The picking step over the real plug-in manager and bus: the step is
// loaded from its built file, the test plays the sequence runner
// (StepRunner) and the step's pick-to-light tool (the test tool's
// "pickToLight" role, whose "startPicking" counts the test pushes as the
// tool sends them: {"pickedElements", "doneOk"}).

#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <step_runner.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::TighteningStepBench;

namespace {

// The id PStepPicking::pluginIdentity declares. The bench creates the step by it, so the two must
// stay equal.
const QUuid c_stepPluginId(QStringLiteral("{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}"));

// Ids and labels count from 1, so actions(5) ends with "A5" and "Screw 5". The tests rely on both:
// an id serves as "currentActionIndex", a label comes back as "pickingDone".
QVariantList actions(int count)
{
    QVariantList list;
    for (int index = 1; index <= count; ++index)
        list.append(QVariantMap { { "id", QStringLiteral("A%1").arg(index) },
            { "label", QStringLiteral("Screw %1").arg(index) } });
    return list;
}

// \a picked is the running total since the tool took the order, not the picks since the last reply
// nor an action's position in the list.
QVariantMap picks(int picked, bool done)
{
    return { { "pickedElements", picked }, { "doneOk", done } };
}

// The keys of the result are flat: "tool.quantity.target" is one key with dots in it, not a path
// through nested maps. "stepStarted" carries a list under "toolsData", so it is read without this
// helper.
QVariantMap toolsData(const StepRunner::Event &event)
{
    return event.returns.value("toolsData").toMap();
}

// The ids keep the order of the events, so comparing the list checks the sequence and also finds
// an event too many or too few.
QStringList actionIds(const QList<StepRunner::Event> &events)
{
    QStringList ids;
    for (const StepRunner::Event &event : events)
        ids << event.returns.value("actionId").toString();
    return ids;
}

} // namespace

// One bench with the loaded plug-in serves all the tests, while the tool, the step and the runner
// are made anew by start() and taken down by cleanup(). A test drives the step from both sides:
// orders and commands through the runner, counts through the tool.
class TstStepPicking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void eachCountedPickFinishesOneAction();
    void aResumedRunAsksForTheActionsLeft();
    void aCountThatJumpsFinishesEveryActionItPassed();
    void skipsEndTheStepNotOk_data();
    void skipsEndTheStepNotOk();
    void reworkExitEndsTheStepOk();
    void aStepWithoutActionsEndsAtOnce();
    void aStepWithoutMainToolIsRefused_data();
    void aStepWithoutMainToolIsRefused();
    void aLostPickingEndsTheStepNotOk_data();
    void aLostPickingEndsTheStepNotOk();
    void silenceIsFilledWithRunning();

private:
    /*!
     * Makes a pick-to-light test tool (unless the test made one) and a step
     * over it in the role "tool", and starts the step on \a map (its "tools" being \a tools, or
     * the tool's id when empty).
     */
    bool start(const QVariantMap &map, const QVariantMap &tools = {}, int replyTimeoutMs = -1);
    // A count answers an open order, so a test waits here before it pushes one or ends the order
    // from the tool's side.
    bool waitForPicking() { return tool().waitForOpenOrder(QStringLiteral("startPicking")); }
    // Looks the tool up by m_toolId, so it may be used only once start() or the test itself has
    // made a tool.
    StationTest::TestTighteningTool &tool() { return m_bench->tool(m_toolId); }

    TighteningStepBench *m_bench = nullptr;
    // Null until a tool exists. A test that needs another kind of tool sets it before start(),
    // which then keeps it.
    QUuid m_toolId;
    QUuid m_stepId;
    QScopedPointer<StepRunner> m_runner;
};

// Loading happens once for the whole run. When it fails, Qt Test runs none of the test functions.
void TstStepPicking::initTestCase()
{
    m_bench = new TighteningStepBench;
    QVERIFY(m_bench->start({ StationTest::pluginFile(QStringLiteral("plgn_step_picking")) }));
}

void TstStepPicking::cleanupTestCase()
{
    delete m_bench;
    m_bench = nullptr;
}

// Runs after each data row as well. The order matters: the run is stopped while step and tool
// still exist, then the step goes before the tool it works with. "stepFinished" does not close the
// run, "stopStep" does, so tests that saw the step finish can still arrive here with an open run.
void TstStepPicking::cleanup()
{
    if (m_runner && !m_runner->hasEnded()) {
        m_runner->stop();
        QVERIFY(m_runner->waitForEnd());
    }
    m_runner.reset();
    if (!m_stepId.isNull())
        QVERIFY(m_bench->remove(m_stepId));
    if (!m_toolId.isNull())
        QVERIFY(m_bench->remove(m_toolId));
    // Null ids make the next start() create its own tool, so no recorded order is carried over
    // from one test to the next.
    m_stepId = m_toolId = QUuid();
}

// Reports failure through its result because QVERIFY returns without a value and so cannot stand
// in a bool function. The caller wraps the call in QVERIFY instead.
bool TstStepPicking::start(const QVariantMap &map, const QVariantMap &tools, int replyTimeoutMs)
{
    if (m_toolId.isNull())
        m_toolId = m_bench->addTool(QStringLiteral("pickToLight"));
    m_stepId = m_bench->addStep(c_stepPluginId);
    if (m_toolId.isNull() || m_stepId.isNull())
        return false;
    // Defaults which \a map may override or extend key by key. The tests compare with "S5" and
    // "P1" from here.
    QVariantMap stepMap { { "id", "S5" }, { "label", "Pick the screws" }, { "channel", "P1" } };
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        stepMap.insert(it.key(), it.value());
    // Set after the merge, so \a tools decides even if \a map had a "tools" key. An empty map
    // means the default tool; a test that wants a step without a main tool must therefore pass a
    // map with an entry, such as {"tool", ""}.
    stepMap.insert("tools", tools.isEmpty() ? QVariantMap { { "tool", m_toolId.toString() } } : tools);
    m_runner.reset(new StepRunner(m_stepId));
    // The chain stops at the first failure, and an order number of 0 counts as one. The runner is
    // always given the real tool here, so a refusal for want of a main tool comes from the step
    // map alone.
    return m_runner->initialize({ { "tool", m_toolId } }, stepMap)
        && m_runner->start({ { "stepExecOrder", 1 } }, replyTimeoutMs) != 0 && m_runner->waitForAcknowledge();
}

// Follows a whole run of five actions: one order to the tool, five counts, and for each count the
// events of one action.
void TstStepPicking::eachCountedPickFinishesOneAction()
{
    QVERIFY(start({ { "actions", actions(5) } }));
    QVERIFY(waitForPicking());
    const auto picking = tool().last(QStringLiteral("startPicking"));
    QCOMPARE(picking.parameters.value("channel"), QVariant("P1"));
    // The step map has no "onDuration", so the command sends its initial 0.
    QCOMPARE(picking.parameters.value("onDuration"), QVariant(0));
    QCOMPARE(picking.parameters.value("quantity").toInt(), 5);
    QCOMPARE(picking.replyTimeout, 5000);
    // "actionReady" follows "actionStarted", so after this wait both the start of the step and
    // that of the first action can be read.
    QVERIFY(m_runner->waitForEvent("actionReady"));
    const QVariantMap started = m_runner->events().first().returns;
    QCOMPARE(m_runner->events().first().eventType, QStringLiteral("stepStarted"));
    QCOMPARE(started.value("actionsNumber").toInt(), 5);
    QCOMPARE(started.value("isContinue"), QVariant(false));
    const QVariantList fields = started.value("toolsData").toList().first().toMap().value("data").toList();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0).toMap().value("fieldId"), QVariant("id"));
    QCOMPARE(fields.at(1).toMap().value("fieldId"), QVariant("quantity"));
    // The target is the number of actions left with the current one included, hence 5 while
    // nothing is picked.
    QCOMPARE(toolsData(m_runner->last("actionStarted")).value("tool.quantity.target").toInt(), 5);
    QCOMPARE(toolsData(m_runner->last("actionStarted")).value("tool.id.target"), QVariant("P1"));

    // With picked = 1, A1 reports 4 left and A2 then starts with 4. The wait for start number
    // picked + 1 ensures that the finished action's "actionChanged" has arrived before it is read.
    // The loop ends at 4 because the fifth pick starts no further action.
    for (int picked = 1; picked <= 4; ++picked) {
        QCOMPARE(tool().push("startPicking", picks(picked, false)), 1);
        QVERIFY(m_runner->waitForEvent("actionStarted", picked + 1));
        const QVariantMap changed = toolsData(m_runner->last("actionChanged"));
        QCOMPARE(changed.value("tool.quantity.target").toInt(), 5 - picked);
        QCOMPARE(changed.value("tool.quantity.current").toInt(), 5 - picked);
        // The next action's count includes itself.
        QCOMPARE(toolsData(m_runner->last("actionStarted")).value("tool.quantity.target").toInt(), 5 - picked);
    }
    // The last count brings "doneOk" with it, and the step ends instead of making another action
    // current.
    QCOMPARE(tool().push("startPicking", picks(5, true)), 1);
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // "stepFinished" tells nothing about the tool, so its release is checked by the "stopPicking"
    // it received.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopPicking")));

    QCOMPARE(actionIds(m_runner->events("actionStarted")), (QStringList { "A1", "A2", "A3", "A4", "A5" }));
    QCOMPARE(actionIds(m_runner->events("actionFinished")), (QStringList { "A1", "A2", "A3", "A4", "A5" }));
    const QVariantMap last = m_runner->last("actionFinished").returns;
    // 2 is the status of a picked action; the tests below expect 3 for a lost picking and 4 for a
    // skip.
    QCOMPARE(last.value("status"), QVariant(2));
    QCOMPARE(last.value("doneOk"), QVariant(true));
    QCOMPARE(last.value("results").toMap().value("pickingDone"), QVariant("Screw 5"));
    // Each action: started, ready, changed, finished.
    const QStringList types = m_runner->eventTypes();
    // Counted from the end, so only the last action's events and the end of the step are compared.
    QCOMPARE(types.mid(types.size() - 5),
        (QStringList { "actionStarted", "actionReady", "actionChanged", "actionFinished", "stepFinished" }));
    const QVariantMap finished = m_runner->last("stepFinished").returns;
    QCOMPARE(finished.value("doneOk"), QVariant(true));
    QCOMPARE(finished.value("stepId"), QVariant("S5"));
    // Compared as a QVariant and not through toMap(), which would give an empty map for a missing
    // key too.
    QCOMPARE(finished.value("toolsData"), QVariant(QVariantMap()));
    QCOMPARE(finished.value("results"), QVariant(QVariantMap()));
    // One order serves all five actions; the step does not ask again for each.
    QCOMPARE(tool().records(QStringLiteral("startPicking")).size(), 1);
}

// A3 is at index 2 of five actions, so 5 - 2 = 3 elements are asked for, and A1 and A2 get no
// events.
void TstStepPicking::aResumedRunAsksForTheActionsLeft()
{
    QVERIFY(start({ { "actions", actions(5) }, { "currentActionIndex", "A3" }, { "onDuration", 300 } }));
    QVERIFY(waitForPicking());
    QCOMPARE(tool().last(QStringLiteral("startPicking")).parameters.value("quantity").toInt(), 3);
    QCOMPARE(tool().last(QStringLiteral("startPicking")).parameters.value("onDuration"), QVariant(300));
    QVERIFY(m_runner->waitForEvent("actionReady"));
    QCOMPARE(m_runner->last("actionStarted").returns.value("actionId"), QVariant("A3"));
    QCOMPARE(toolsData(m_runner->last("actionStarted")).value("tool.quantity.target").toInt(), 3);
    // The tool counts from the resumed order, so its first pick finishes A3, not A1.
    QCOMPARE(tool().push("startPicking", picks(1, false)), 1);
    QVERIFY(m_runner->waitForEvent("actionStarted", 2));
    QCOMPARE(m_runner->last("actionFinished").returns.value("actionId"), QVariant("A3"));
    QCOMPARE(m_runner->last("actionStarted").returns.value("actionId"), QVariant("A4"));
}

// Every action passed must get its own events, since the runner follows the actions one by one.
// Count 1 finishes A1, a second 1 changes nothing, 3 finishes A2 and A3, and 4 ends the step.
void TstStepPicking::aCountThatJumpsFinishesEveryActionItPassed()
{
    QVERIFY(start({ { "actions", actions(4) } }));
    QVERIFY(waitForPicking());
    QCOMPARE(tool().push("startPicking", picks(1, false)), 1);
    QVERIFY(m_runner->waitForEvent("actionStarted", 2));
    // The same count again only repeats what the step knows.
    QCOMPARE(tool().push("startPicking", picks(1, false)), 1);
    QCOMPARE(tool().push("startPicking", picks(3, false)), 1);
    // The fourth start is A4's. It can come only after A2 and A3 have been worked in turn,
    // although one reply passed them both.
    QVERIFY(m_runner->waitForEvent("actionStarted", 4));
    QCOMPARE(actionIds(m_runner->events("actionFinished")), (QStringList { "A1", "A2", "A3" }));
    QCOMPARE(actionIds(m_runner->events("actionStarted")), (QStringList { "A1", "A2", "A3", "A4" }));
    // Index 1 is A2 with 4 - 2 = 2 left, index 2 is A3 with 1 left. These positions hold only if
    // the repeated count produced no "actionChanged" of its own.
    const QList<StepRunner::Event> changes = m_runner->events("actionChanged");
    QCOMPARE(toolsData(changes.at(1)).value("tool.quantity.current").toInt(), 2);
    QCOMPARE(toolsData(changes.at(2)).value("tool.quantity.current").toInt(), 1);
    QCOMPARE(tool().push("startPicking", picks(4, true)), 1);
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
}

// Both commands end the step, but only "skipStep" reports the current action as changed and
// finished first.
void TstStepPicking::skipsEndTheStepNotOk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("reportsTheAction");
    QTest::newRow("skipStep") << "skipStep" << true;
    QTest::newRow("skipAction") << "skipAction" << false;
}

void TstStepPicking::skipsEndTheStepNotOk()
{
    QFETCH(QString, command);
    QFETCH(bool, reportsTheAction);
    QVERIFY(start({ { "actions", actions(3) } }));
    QVERIFY(waitForPicking());
    QVERIFY(m_runner->waitForEvent("actionReady"));
    // The first command names S6, the second this run's S5. Together they may produce only one set
    // of closing events.
    m_runner->sendCommand(command, { { "stepId", "S6" }, { "actionId", "A1" } });
    m_runner->sendCommand(command, { { "stepId", "S5" }, { "actionId", "A1" } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopPicking")));
    const QStringList expected = reportsTheAction
        ? QStringList { "stepStarted", "actionStarted", "actionReady", "actionChanged", "actionFinished", "stepFinished" }
        : QStringList { "stepStarted", "actionStarted", "actionReady", "stepFinished" };
    QCOMPARE(m_runner->eventTypes(), expected);
    if (reportsTheAction) {
        const QVariantMap skipped = m_runner->last("actionFinished").returns;
        QCOMPARE(skipped.value("actionId"), QVariant("A1"));
        QCOMPARE(skipped.value("status"), QVariant(4));
        // A skipped action is not counted as picked: all 3 remain, where a pick would have left 2.
        QCOMPARE(toolsData(m_runner->last("actionChanged")).value("tool.quantity.current").toInt(), 3);
    }
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
}

// Leaving rework ends the step OK although its action is not: A1 is reported as left with "doneOk"
// false, the step with true.
void TstStepPicking::reworkExitEndsTheStepOk()
{
    QVERIFY(start({ { "actions", actions(2) }, { "reworkMode", true } }));
    QVERIFY(waitForPicking());
    QVERIFY(m_runner->waitForEvent("actionReady"));
    QCOMPARE(m_runner->last("actionStarted").returns.value("isContinue"), QVariant(true));
    // Rework mode staying on is no exit, so only the second message may bring "actionLeaved".
    m_runner->rework({ { "reworkMode", true } });
    m_runner->rework({ { "reworkMode", false }, { "finishStep", true } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // The first three events, "stepStarted", "actionStarted" and "actionReady", are passed over.
    QCOMPARE(m_runner->eventTypes().mid(3), (QStringList { "actionLeaved", "stepFinished" }));
    QCOMPARE(m_runner->last("actionLeaved").returns.value("actionId"), QVariant("A1"));
    QCOMPARE(m_runner->last("actionLeaved").returns.value("doneOk"), QVariant(false));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopPicking")));
}

// An empty list is no refusal: the step starts with 0 actions and finishes at once, not OK,
// without any order to the tool.
void TstStepPicking::aStepWithoutActionsEndsAtOnce()
{
    LogCapture log;
    QVERIFY(start({ { "actions", QVariantList() } }));
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(m_runner->eventTypes(), (QStringList { "stepStarted", "stepFinished" }));
    QCOMPARE(m_runner->last("stepStarted").returns.value("actionsNumber").toInt(), 0);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QVERIFY(log.contains(QStringLiteral("ERROR: step doesn't contain actions")));
    // The run is closed before the tool's records are read, so that they cover all of it.
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QVERIFY(tool().records(QStringLiteral("startPicking")).isEmpty());
}

// The main tool can be missing in two ways: its role is absent, or the role is there with an empty
// id.
void TstStepPicking::aStepWithoutMainToolIsRefused_data()
{
    QTest::addColumn<QVariantMap>("tools");
    QTest::newRow("another role only") << QVariantMap { { "positioning", QUuid::createUuid().toString() } };
    QTest::newRow("an empty main tool") << QVariantMap { { "tool", "" } };
}

void TstStepPicking::aStepWithoutMainToolIsRefused()
{
    QFETCH(QVariantMap, tools);
    LogCapture log;
    // start() succeeds even here, because the order is acknowledged first and the refusal follows
    // in "stepStarted" with "errorOccurred".
    QVERIFY(start({ { "actions", actions(2) } }, tools));
    QVERIFY(m_runner->waitForEvent("stepStarted"));
    const QVariantMap refused = m_runner->last("stepStarted").returns;
    QCOMPARE(refused.value("errorOccurred"), QVariant(true));
    QCOMPARE(refused.value("actionsNumber").toInt(), 0);
    QCOMPARE(refused.value("stepId"), QVariant("S5"));
    QVERIFY(!refused.value("message").toString().isEmpty());
    QVERIFY(log.contains(QStringLiteral("ERROR: Step does not contain a main tool")));
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QVERIFY(tool().records(QStringLiteral("startPicking")).isEmpty());
}

void TstStepPicking::aLostPickingEndsTheStepNotOk_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the tool refuses it") << true;
    QTest::newRow("the tool ends its order") << false;
}

// The picking is lost either before the tool takes it or while A1 is being picked. In both cases
// the step must end by itself, not OK.
void TstStepPicking::aLostPickingEndsTheStepNotOk()
{
    QFETCH(bool, refused);
    LogCapture log;
    // A tool that knows no "startPicking" refuses it on the bus.
    if (refused)
        m_toolId = m_bench->addTool(QStringLiteral("tool"));
    QVERIFY(start({ { "actions", actions(2) } }));
    // The refusing tool never holds an open "startPicking", so waiting for one makes sense only in
    // the other row.
    if (!refused) {
        QVERIFY(waitForPicking());
        QVERIFY(m_runner->waitForEvent("actionReady"));
        QCOMPARE(tool().endOrders("startPicking"), 1);
    }
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QVERIFY(log.contains(QStringLiteral("startPicking")));
    const QList<StepRunner::Event> finished = m_runner->events("actionFinished");
    // Only the second row has surely reached A1 when the order is lost, so only there is the
    // number of finished actions fixed. In the other row, whatever action is reported must still
    // be a failed one.
    if (!refused) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().returns.value("actionId"), QVariant("A1"));
        QCOMPARE(finished.first().returns.value("status"), QVariant(3));
        QCOMPARE(finished.first().returns.value("doneOk"), QVariant(false));
    }
    for (const StepRunner::Event &event : finished)
        QCOMPARE(event.returns.value("status"), QVariant(3));
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    // Stopping a step that has already ended must not report its end again.
    QCOMPARE(m_runner->events("stepFinished").size(), 1);
}

// No count is pushed, so the step has nothing to report. With a reply timeout of 1000 on its
// order, it must send "running" meanwhile, carrying the step's id and nothing else.
void TstStepPicking::silenceIsFilledWithRunning()
{
    QVERIFY(start({ { "actions", actions(1) } }, {}, 1000));
    QVERIFY(m_runner->waitForEvent("running"));
    QCOMPARE(m_runner->last("running").returns, (QVariantMap { { "stepId", "S5" } }));
}

QTEST_MAIN(TstStepPicking)
#include "tst_step_picking.moc"
