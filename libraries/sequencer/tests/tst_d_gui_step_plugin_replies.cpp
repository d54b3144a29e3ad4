/*
 * Drives DGuiStep through complete exchanges with a plug-in instance that answers from a script
 * stored in the step's own map. A test builds the script, has the bench make and start the step,
 * then waits for signals or recorded commands before it reads the outcome, since replies may
 * arrive after startStep has returned. What the step tells the results manager is read back from
 * the bench's traffic, and what it tells its instance from the bench's plugins. The three tests
 * share one bench, so they depend on initTestCase having started it.
 */
#include "step_bench.h"

#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/run/run_endpoints.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTest>

using StationTest::StepBench;

namespace {

// Wraps one reply of the script: the name selects the handler in the step and the map is that
// handler's input. No stepId is put in, although DGuiStep refuses a stepStarted without one, so
// the id has to be added between script and step.
QVariantMap entry(const QString &eventType, const QVariantMap &returns)
{
    return { { QStringLiteral("eventType"), eventType }, { QStringLiteral("returns"), returns } };
}

// The order matters, because the tests address m_items by position: a2 is item 1. Labels are the
// ids in capitals, such as "A2".
QVariantList threeActions()
{
    QVariantList actions;
    for (const QString &id : { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3") })
        actions.append(QVariantMap{ { QStringLiteral("id"), id }, { QStringLiteral("label"), id.toUpper() } });
    return actions;
}

} // namespace

/*!
 * The replies of a real step plug-in instance, replayed from its step's
 * script, followed from the start of the step to the deletion of the
 * instance.
 */
class TestDGuiStepPluginReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stepRunsThroughItsInstance();
    void skipAllActionsEndsTheRemainingActions();
    void refusedReplyKeepsTheStepFollowingItsInstance();

private:
    // Started once and kept for all three tests, which is why each test creates a new id for its
    // step.
    StepBench m_bench;
};

// When this check fails, Qt Test runs none of the test functions, so they need not check the bench
// themselves.
void TestDGuiStepPluginReplies::initTestCase()
{
    QVERIFY(m_bench.start());
}

void TestDGuiStepPluginReplies::stepRunsThroughItsInstance()
{
    const QUuid id = QUuid::createUuid();
    // Only a2 of the three actions is run, which leaves a1 and a3 to do. The 42 contradicts that
    // count of 2, so the EndStep checks below show which of the two numbers the step passes on.
    const QVariantList script{
        entry(QStringLiteral("stepStarted"), { { QStringLiteral("actionsNumber"), 3 } }),
        entry(QStringLiteral("actionStarted"),
              { { QStringLiteral("actionId"), QStringLiteral("a2") }, { QStringLiteral("toolsData"), QVariantMap() } }),
        entry(QStringLiteral("actionFinished"),
              { { QStringLiteral("actionId"), QStringLiteral("a2") },
                { QStringLiteral("doneOk"), true },
                { QStringLiteral("results"), QVariantMap{ { QStringLiteral("torque"), 12.0 } } } }),
        entry(QStringLiteral("stepFinished"),
              { { QStringLiteral("doneOk"), true }, { QStringLiteral("guiCounterTodo"), 42 } }),
    };
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(
        id, { { QStringLiteral("actions"), threeActions() }, { QStringLiteral("script"), script } }));
    QSignalSpy finished(step.data(), &DGuiStep::sigStepFinished);
    QSignalSpy deleted(step.data(), &DGuiStep::sigDeleteInstance);
    // The list of codes is compared exactly further down, so a command recorded while the step was
    // being made would break it.
    m_bench.traffic().clear();

    QVERIFY(m_bench.startStep(step.data(), 1));
    // QSignalSpy::wait() only sees an emission that comes after the call. If the step already
    // ended during startStep, waiting alone would time out, hence the look at the count first.
    QVERIFY(finished.count() == 1 || finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsSuccess);
    QCOMPARE(step->getActions()->m_items.at(1)->getStatus(), DAbstractGui::CeGsSuccess);
    // The 1 handed to startStep comes back in the report as the execution order.
    QCOMPARE(finished.first().at(1).toMap().value(QStringLiteral("currentStepExecOrder")).toInt(), 1);

    // The end stops the instance's order, whose last reply releases the instance.
    QVERIFY(m_bench.plugins().waitFor(id, QStringLiteral("Instruction"), QStringLiteral("stopStep")));
    QCOMPARE(m_bench.plugins().last(id, QStringLiteral("Instruction"), QStringLiteral("stopStep")).data,
             (QVariantMap{ { QStringLiteral("removeAll"), true } }));
    QVERIFY(deleted.count() == 1 || deleted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().first().toUuid(), id);

    auto &traffic = m_bench.traffic();
    // EndStep is the last code expected, so once it is recorded the list can be compared without
    // racing the step.
    QVERIFY(traffic.waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("EndStep")));
    QCOMPARE(traffic.codes(RunEndpoints::c_resultsManagerId),
             (QStringList{ QStringLiteral("BeginStep"), QStringLiteral("SetActionAsToDo"), QStringLiteral("EndAction"),
                           QStringLiteral("EndStep") }));
    const QVariantMap toDo = traffic.commands(RunEndpoints::c_resultsManagerId, QStringLiteral("SetActionAsToDo"))
                                 .first()
                                 .data;
    QCOMPARE(toDo.value(QStringLiteral("actionId")).toString(), QStringLiteral("a2"));
    QCOMPARE(toDo.value(QStringLiteral("stepId")).toString(), step->getId());
    const QVariantMap endAction =
        traffic.commands(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction")).first().data;
    QCOMPARE(endAction.value(QStringLiteral("actionsDone")).toInt(), 1);
    QCOMPARE(endAction.value(QStringLiteral("totalActions")).toInt(), 3);
    const QVariantMap endStep = traffic.commands(RunEndpoints::c_resultsManagerId, QStringLiteral("EndStep")).first().data;
    // The counters follow the action statuses, not the reply: one success, no failure, and 3 - 1 -
    // 0 = 2 still to do instead of 42.
    QCOMPARE(endStep.value(QStringLiteral("guiCounterDone")).toInt(), 1);
    QCOMPARE(endStep.value(QStringLiteral("guiCounterFail")).toInt(), 0);
    QCOMPARE(endStep.value(QStringLiteral("guiCounterTodo")).toInt(), 2);
}

void TestDGuiStepPluginReplies::skipAllActionsEndsTheRemainingActions()
{
    const QUuid id = QUuid::createUuid();
    // No stepFinished follows, so nothing in the script ends this step. The skip names a1, which
    // was started, and a2, which was not.
    const QVariantList script{
        entry(QStringLiteral("stepStarted"), { { QStringLiteral("actionsNumber"), 3 } }),
        entry(QStringLiteral("actionStarted"),
              { { QStringLiteral("actionId"), QStringLiteral("a1") }, { QStringLiteral("toolsData"), QVariantMap() } }),
        entry(QStringLiteral("stepSkipAllActions"),
              { { QStringLiteral("actions"), QVariantList{ QStringLiteral("a1"), QStringLiteral("a2") } },
                { QStringLiteral("abstract"), QStringLiteral("no part") } }),
    };
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(
        id, { { QStringLiteral("actions"), threeActions() }, { QStringLiteral("script"), script } }));
    m_bench.traffic().clear();

    QVERIFY(m_bench.startStep(step.data(), 1));
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("SkipAllActions")));
    // Both named actions fail, started or not. Despite the event's name, a3 stays waiting because
    // the reply's list leaves it out.
    QCOMPARE(step->getActions()->m_items.at(0)->getStatus(), DAbstractGui::CeGsFailure);
    QCOMPARE(step->getActions()->m_items.at(1)->getStatus(), DAbstractGui::CeGsFailure);
    QCOMPARE(step->getActions()->m_items.at(2)->getStatus(), DAbstractGui::CeGsWaiting);
    QVERIFY(step->failureOccurred());
    const QVariantMap skip =
        m_bench.traffic().commands(RunEndpoints::c_resultsManagerId, QStringLiteral("SkipAllActions")).first().data;
    QCOMPARE(skip.value(QStringLiteral("stepId")).toString(), step->getId());
    QCOMPARE(skip.value(QStringLiteral("abstract")).toString(), QStringLiteral("no part"));
    // The script holds no end, so the test stops the step itself before the shared bench goes on
    // to the next one.
    step->sltStopStep(step->getId());
}

void TestDGuiStepPluginReplies::refusedReplyKeepsTheStepFollowingItsInstance()
{
    // A reply the step refuses is one bad message, not the end of the
    // instance's order: the step still takes the end that follows it.
    const QUuid id = QUuid::createUuid();
    // "zz" is none of the step's action ids and "stepJumped" is no event the step knows. The valid
    // end comes last, so it takes effect only if the step got past both.
    const QVariantList script{
        entry(QStringLiteral("stepStarted"), { { QStringLiteral("actionsNumber"), 3 } }),
        entry(QStringLiteral("actionStarted"),
              { { QStringLiteral("actionId"), QStringLiteral("zz") }, { QStringLiteral("toolsData"), QVariantMap() } }),
        entry(QStringLiteral("stepJumped"), QVariantMap()),
        entry(QStringLiteral("stepFinished"), { { QStringLiteral("doneOk"), true } }),
    };
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(
        id, { { QStringLiteral("actions"), threeActions() }, { QStringLiteral("script"), script } }));
    QSignalSpy finished(step.data(), &DGuiStep::sigStepFinished);
    QSignalSpy deleted(step.data(), &DGuiStep::sigDeleteInstance);

    QVERIFY(m_bench.startStep(step.data(), 1));
    QVERIFY(finished.count() == 1 || finished.wait(StationTest::c_eventuallyMs));
    // No action was done, yet the step succeeds: doneOk in the end reply decides the step's
    // status, not the state of its actions.
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsSuccess);
    QVERIFY(deleted.count() == 1 || deleted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().first().toUuid(), id);
}

// A QCoreApplication is enough here, and the waits above need its event handling. The .moc include
// has to follow because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDGuiStepPluginReplies)
#include "tst_d_gui_step_plugin_replies.moc"
