/*
 * Checks how a running DGuiStep reacts to replies about its actions: started, ready, changed,
 * finished, leaved and skip-all. A test builds a three-action step on a StepReplyBench, feeds it
 * reply maps from two small helpers, then compares the returned bool, the statuses, indices and
 * signals of the step, and the commands the bench collected. The bench is the state shared between
 * helpers and tests; it is rebuilt around each run and outlives the steps made on it. Commands are
 * read after flush(), so keep that order when adding a check. Many expectations are negative: a
 * reply may be accepted and still record nothing, or be refused and leave the step as it was.
 */
#include "rework_user.h"
#include "step_reply_bench.h"

#include <sequencer/run/d_gui_action.h>
#include <sequencer/controller/lib_sequencer.h>

#include <test_support/log_capture.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;
using StationTest::StepReplyBench;

namespace {

QVariantMap actionReply(const QString &actionId, const QVariantMap &extra = QVariantMap())
{
    QVariantMap returns{ { QStringLiteral("stepId"), QStringLiteral("A") },
                         { QStringLiteral("actionId"), actionId },
                         { QStringLiteral("toolsData"), QVariantMap() } };
    // Extra keys go in last, and insert() replaces an existing key, so a caller can override a
    // default such as toolsData as well as add new fields.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        returns.insert(it.key(), it.value());
    return returns;
}

QVariantMap finishedReply(const QString &actionId, bool doneOk, const QVariantMap &extra = QVariantMap())
{
    QVariantMap returns = actionReply(actionId, extra);
    // Inserted after the extras, so the doneOk argument wins even if extra holds a key of that
    // name; results works the other way round and is filled in just when extra did not supply it.
    returns.insert(QStringLiteral("doneOk"), doneOk);
    if (!returns.contains(QStringLiteral("results")))
        returns.insert(QStringLiteral("results"), QVariantMap{ { QStringLiteral("torque"), 12.1 } });
    return returns;
}

// Statuses in the order of the step's action list, so one comparison covers all actions and also
// shows that the neighbours of the addressed action did not change.
QList<int> statuses(DGuiStep &step)
{
    QList<int> result;
    for (const auto &action : step.getActions()->m_items)
        result.append(action->getStatus());
    return result;
}

} // namespace

class TestDGuiStepActionReplies : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and every data row, so
    // commands recorded by one row cannot leak into the next.
    void init();
    void cleanup();

    void actionStartedMakesTheActionCurrent();
    void actionStartedInContinueModeIsNotRecordedAgain();
    // The _data suffix ties this slot to the test of the same name: Qt Test runs it first and then
    // calls the test once per row it added.
    void unknownActionsAreRefused_data();
    void unknownActionsAreRefused();
    void actionFinished_data();
    void actionFinished();
    void actionFinishedCarriesThePendingSkip();
    void actionReadyWithNoActionKeepsAnUnavailablePoint();
    void actionChangedMarksTheUnavailablePoint();
    void actionLeavedForceLeavesTheAction();
    void stepSkipAllActions();
    void endedActionsAreCounted();
    void countersAreShownAndSaved();
    void countersInAStepAmendAreNotSaved();
    void reworkWithoutExecOrderDropsTheRecords();

private:
    // Builds a step with actions a1, a2 and a3, which sit at indices 0, 1 and 2; the index
    // expectations in the tests rely on this. Keys in extra override those of the default step
    // map.
    std::unique_ptr<DGuiStep> runningStep(const QVariantMap &extra = QVariantMap(),
                                          const QSharedPointer<Sequencer> &sequencer = QSharedPointer<Sequencer>());
    QSharedPointer<Sequencer> sequencerInMode(const QString &mode);

    QScopedPointer<StepReplyBench> m_bench;
};

void TestDGuiStepActionReplies::init()
{
    m_bench.reset(new StepReplyBench);
}

void TestDGuiStepActionReplies::cleanup()
{
    // Each test holds its steps in local unique_ptrs, so they are already destroyed when the bench
    // goes away here.
    m_bench.reset();
}

std::unique_ptr<DGuiStep> TestDGuiStepActionReplies::runningStep(const QVariantMap &extra,
                                                                 const QSharedPointer<Sequencer> &sequencer)
{
    QVariantMap map = StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3") });
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    auto step = m_bench->makeStep(map, sequencer);
    // The status is set before the step is handed out, so every reply in these tests reaches a
    // step that is already running.
    step->setStatus(DAbstractGui::CeGsRunning);
    return step;
}

// Logs in the rework user first and returns a null pointer if that fails. Otherwise the mode is
// set on the new sequencer before any step is built with it. Callers keep the returned pointer in
// a local declared before the step, so it outlives the step.
QSharedPointer<Sequencer> TestDGuiStepActionReplies::sequencerInMode(const QString &mode)
{
    if (!StationTest::loginReworkUser())
        return {};
    QSharedPointer<Sequencer> sequencer = Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
    sequencer->setFunctionMode(mode);
    return sequencer;
}

void TestDGuiStepActionReplies::actionStartedMakesTheActionCurrent()
{
    auto step = runningStep();
    QSignalSpy startedSpy(step.get(), &DGuiStep::sigActionStarted);
    // The additional key has no meaning for the step; it is there so that the comparison with the
    // recorded command shows that the reply is passed on whole.
    const QVariantMap returns = actionReply(QStringLiteral("a2"), { { QStringLiteral("extra"), QStringLiteral("e") } });

    QVERIFY(step->rcvResActionStarted(returns));
    QCOMPARE(step->getCurrentActionIndex(), 1);
    QCOMPARE(step->getCurrentAction()->getId(), QStringLiteral("a2"));
    QCOMPARE(statuses(*step), (QList<int>{ 0, 1, 0 }));
    QCOMPARE(startedSpy.count(), 1);
    QCOMPARE(startedSpy.first().first().toString(), QStringLiteral("a2"));
    m_bench->flush();
    // Comparing with a one-element list checks two things at once: the command was recorded
    // exactly once, and its data equals the reply key for key.
    QCOMPARE(m_bench->resultsCommands(QStringLiteral("SetActionAsToDo")), QList<QVariantMap>{ returns });
}

// With continueMode set the action still becomes current, at index 0 for a1, but no
// SetActionAsToDo command may be recorded for it.
void TestDGuiStepActionReplies::actionStartedInContinueModeIsNotRecordedAgain()
{
    auto step = runningStep();
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"), { { QStringLiteral("continueMode"), true } })));
    QCOMPARE(step->getCurrentActionIndex(), 0);
    m_bench->flush();
    QVERIFY(m_bench->resultsCommands(QStringLiteral("SetActionAsToDo")).isEmpty());
}

void TestDGuiStepActionReplies::unknownActionsAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("started") << QStringLiteral("actionStarted");
    QTest::newRow("ready") << QStringLiteral("actionReady");
    QTest::newRow("changed") << QStringLiteral("actionChanged");
    QTest::newRow("finished") << QStringLiteral("actionFinished");
}

// Sends the reply through rcvStepResults(), which picks the handler from eventType, rather than
// calling a handler directly as the other tests do. This covers the dispatch and the way a
// handler's refusal travels back to the caller.
void TestDGuiStepActionReplies::unknownActionsAreRefused()
{
    QFETCH(QString, command);
    auto step = runningStep();
    QSignalSpy current(step.get(), &DGuiStep::sigCurrentActionChanged);
    LogCapture log;
    // The same full finished reply serves all four commands, so the id "zz", which matches none of
    // a1 to a3, is what gets it refused.
    const QVariantMap reply{ { QStringLiteral("eventType"), command },
                             { QStringLiteral("returns"), finishedReply(QStringLiteral("zz"), true) } };
    QVERIFY(!step->rcvStepResults(0, reply));
    // Two separate messages are expected, once each: one about the unknown id and one about the
    // reply as a whole being rejected.
    QCOMPARE(log.count(QStringLiteral("ERROR: Unknown action ID detected :")), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Step returns is not valid :")), 1);
    QCOMPARE(current.count(), 0);
    QCOMPARE(statuses(*step), (QList<int>{ 0, 0, 0 }));
}

void TestDGuiStepActionReplies::actionFinished_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("endActions");
    QTest::addColumn<int>("actionsDone");

    // The last two columns differ on purpose: endActions is the number of EndAction commands
    // recorded, actionsDone the step's count of successes. A failed action is recorded but not
    // counted (1 and 0), while a skipped one ends as a failure and is not recorded at all (0 and
    // 0).
    QTest::newRow("ok") << QVariantMap() << true << int(DAbstractGui::CeGsSuccess) << 1 << 1;
    QTest::newRow("nok") << QVariantMap() << false << int(DAbstractGui::CeGsFailure) << 1 << 0;
    // A retry is a failed attempt that does not end the action: it is recorded once, yet the
    // status stays running and the text in abstract becomes the action's display info.
    QTest::newRow("retry") << QVariantMap{ { QStringLiteral("actionRetry"), true },
                                           { QStringLiteral("abstract"), QStringLiteral("retry 1/3") } }
                           << false << int(DAbstractGui::CeGsRunning) << 1 << 0;
    QTest::newRow("skipped") << QVariantMap{ { QStringLiteral("actionSkipped"), true } } << false
                             << int(DAbstractGui::CeGsFailure) << 0 << 0;
}

void TestDGuiStepActionReplies::actionFinished()
{
    QFETCH(QVariantMap, extra);
    QFETCH(bool, doneOk);
    QFETCH(int, status);
    QFETCH(int, endActions);
    QFETCH(int, actionsDone);

    auto step = runningStep();
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a2"))));
    // Non-owning pointer; the step's action list keeps the action alive, so it is valid as long as
    // the step is.
    DGuiAction *a2 = step->getActions()->m_items.at(1).data();

    // One list filled by three connections shows the order between different signals, which
    // separate signal spies would not.
    QStringList order;
    connect(a2, &DAbstractGui::sigStatusChanged, this, [&] { order << QStringLiteral("status"); });
    connect(step.get(), &DGuiStep::sigActionFailed, this, [&] { order << QStringLiteral("failed"); });
    connect(step.get(), &DGuiStep::sigActionFinished, this, [&] { order << QStringLiteral("finished"); });
    QSignalSpy info(step.get(), &DGuiStep::sigUpdateActionInfo);

    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a2"), doneOk, extra)));
    QCOMPARE(int(a2->getStatus()), status);
    QCOMPARE(step->getActionsDone(), actionsDone);
    if (extra.contains(QStringLiteral("actionRetry"))) {
        QCOMPARE(info.count(), 1);
        QCOMPARE(a2->getDisplayInfo(), QStringLiteral("retry 1/3"));
        // After a retry none of the three signals may have been emitted, since the action has not
        // ended; the display update is the one announced change.
        QVERIFY(order.isEmpty());
    } else {
        // The status has to change before the other two signals, so that their receivers see the
        // final state. sigActionFailed is expected for the successful row too, so its emission
        // alone does not mean that the action failed.
        QCOMPARE(order, (QStringList{ QStringLiteral("status"), QStringLiteral("failed"), QStringLiteral("finished") }));
    }

    m_bench->flush();
    const auto ends = m_bench->resultsCommands(QStringLiteral("EndAction"));
    QCOMPARE(ends.size(), endActions);
    if (endActions) {
        // The recorded actionsDone already includes the action that is ending: for the "ok" row it
        // is 1 of 3, so the count must be updated before the command is built.
        QCOMPARE(ends.first().value(QStringLiteral("actionsDone")).toInt(), actionsDone);
        QCOMPARE(ends.first().value(QStringLiteral("totalActions")).toInt(), 3);
        QCOMPARE(ends.first().value(QStringLiteral("actionId")).toString(), QStringLiteral("a2"));
        QVERIFY(!ends.first().contains(QStringLiteral("actionData")));
    }
}

void TestDGuiStepActionReplies::actionFinishedCarriesThePendingSkip()
{
    auto step = runningStep();
    // The operator skips while no action is current: the record waits for the next end.
    step->sltSkipStepAction(QStringLiteral("A"), QStringLiteral("broken socket"));

    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a1"), false)));
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a2"))));
    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a2"), true)));

    m_bench->flush();
    const auto ends = m_bench->resultsCommands(QStringLiteral("EndAction"));
    QCOMPARE(ends.size(), 2);
    QCOMPARE(ends.at(0).value(QStringLiteral("comment")).toString(), QStringLiteral("broken socket"));
    QCOMPARE(ends.at(0).value(QStringLiteral("commentOrigin")).toString(), QStringLiteral("SKIP ACTION"));
    // The reply's own keys win over the record's.
    QCOMPARE(ends.at(0).value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QCOMPARE(ends.at(0).value(QStringLiteral("results")).toMap().value(QStringLiteral("torque")).toDouble(), 12.1);
    // The skip record is used up by the first end that follows it, so a2's command must no longer
    // carry the comment.
    QVERIFY(!ends.at(1).contains(QStringLiteral("comment")));

    // A refused reply still consumes the record.
    step->sltSkipStepAction(QStringLiteral("A"), QStringLiteral("again"));
    QVERIFY(!step->rcvResActionFinished(finishedReply(QStringLiteral("zz"), true)));
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a3"))));
    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a3"), true)));
    m_bench->flush();
    // The last EndAction is a3's. It has no comment because the refused "zz" reply before it took
    // the record "again" with it.
    QVERIFY(!m_bench->resultsCommands(QStringLiteral("EndAction")).last().contains(QStringLiteral("comment")));
}

// The id "na" is accepted, unlike an unknown id such as "zz", and stands for having no action.
// Normally it clears the current index to -1, but when an unavailable point is set the step falls
// back to that point instead.
void TestDGuiStepActionReplies::actionReadyWithNoActionKeepsAnUnavailablePoint()
{
    auto step = runningStep();
    QSignalSpy leave(step.get(), &DGuiStep::sigLeaveAction);
    QSignalSpy resume(step.get(), &DGuiStep::sigResumeAction);

    QVERIFY(step->rcvResActionReady(actionReply(QStringLiteral("a2"))));
    QCOMPARE(step->getCurrentActionIndex(), 1);
    QCOMPARE(resume.count(), 1);

    QVERIFY(step->rcvResActionReady(actionReply(QStringLiteral("na"))));
    QCOMPARE(step->getCurrentActionIndex(), -1);
    QCOMPARE(leave.count(), 1);

    QVERIFY(step->rcvResActionChanged(actionReply(QStringLiteral("a3"), { { QStringLiteral("unavailablePoint"), true } })));
    QCOMPARE(step->getUnavailablePointIndex(), 2);
    QVERIFY(step->rcvResActionReady(actionReply(QStringLiteral("na"))));
    // The unavailable point was set at index 2 by the a3 reply, so "na" now gives 2 where the same
    // reply gave -1 before.
    QCOMPARE(step->getCurrentActionIndex(), 2);
    // The three leaves are one for the first "na", one for the change that marked the unavailable
    // point, and one for the second "na".
    QCOMPARE(leave.count(), 3);
}

// Follows one mark through its life: a flagged reply sets it, an unflagged one clears it, and a
// later "na" with nothing left to clear must not announce another change.
void TestDGuiStepActionReplies::actionChangedMarksTheUnavailablePoint()
{
    auto step = runningStep();
    QSignalSpy unavailable(step.get(), &DGuiStep::sigUnavailablePointChanged);
    QSignalSpy leave(step.get(), &DGuiStep::sigLeaveAction);

    QVERIFY(step->rcvResActionChanged(actionReply(QStringLiteral("a2"), { { QStringLiteral("unavailablePoint"), true } })));
    QCOMPARE(step->getCurrentActionIndex(), 1);
    QCOMPARE(step->getUnavailablePointIndex(), 1);
    QCOMPARE(unavailable.count(), 1);
    QCOMPARE(leave.count(), 1);

    QVERIFY(step->rcvResActionChanged(actionReply(QStringLiteral("a3"))));
    QCOMPARE(step->getUnavailablePointIndex(), -1);
    // A change without the flag removes the mark but does not move the current action: the reply
    // names a3 (index 2), yet the index stays at 1.
    QCOMPARE(step->getCurrentActionIndex(), 1);
    QCOMPARE(unavailable.count(), 2);

    QVERIFY(step->rcvResActionChanged(actionReply(QStringLiteral("na"))));
    QCOMPARE(step->getCurrentActionIndex(), -1);
    QCOMPARE(unavailable.count(), 2);
    QCOMPARE(leave.count(), 2);
}

void TestDGuiStepActionReplies::actionLeavedForceLeavesTheAction()
{
    auto step = runningStep();
    QSignalSpy forceLeave(step.get(), &DGuiStep::sigForceLeaveAction);
    LogCapture log;

    // An unknown id is tolerated here: the call returns true and nothing is left, in contrast to
    // the started, ready, changed and finished replies, which refuse it.
    QVERIFY(step->rcvResActionLeaved(actionReply(QStringLiteral("zz"))));
    QCOMPARE(forceLeave.count(), 0);
    // A reply without actionId is refused quietly: the result is false, but no missing-field error
    // may be logged.
    QVERIFY(!step->rcvResActionLeaved({ { QStringLiteral("stepId"), QStringLiteral("A") } }));
    QVERIFY(!log.contains(QStringLiteral("ERROR: Missing field in data :")));

    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(step->rcvResActionLeaved(actionReply(QStringLiteral("a1"))));
    QCOMPARE(forceLeave.count(), 1);
    // Leaving does not count as an end; the started action goes back to waiting, so it can be
    // started again.
    QCOMPARE(step->getActions()->m_items.at(0)->getStatus(), DAbstractGui::CeGsWaiting);
}

void TestDGuiStepActionReplies::stepSkipAllActions()
{
    auto step = runningStep();
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    // The three actions now differ: a1 is started, a2 untouched and a3 already successful. The
    // skip must change the first two and leave the success alone.
    step->getActions()->m_items.at(2)->setStatus(DAbstractGui::CeGsSuccess);

    // "zz" belongs to no action of the step; it must neither make the reply fail nor stop the
    // other ids from being handled.
    const QVariantList ids{ QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("zz") };
    QVERIFY(step->rcvResStepSkipAllActions({ { QStringLiteral("stepId"), QStringLiteral("A") },
                                             { QStringLiteral("actions"), ids },
                                             { QStringLiteral("abstract"), QStringLiteral("no part") } }));
    QCOMPARE(statuses(*step), (QList<int>{ 11, 11, 10 }));
    QCOMPARE(step->getActions()->m_items.at(0)->getDisplayInfo(), QStringLiteral("no part"));
    QCOMPARE(step->getActions()->m_items.at(1)->getDisplayInfo(), QStringLiteral("no part"));
    QCOMPARE(step->getActions()->m_items.at(2)->getDisplayInfo(), QString());
    QVERIFY(step->failureOccurred());

    m_bench->flush();
    const auto skips = m_bench->resultsCommands(QStringLiteral("SkipAllActions"));
    QCOMPARE(skips.size(), 1);
    // The command repeats the id list as received, including a3, whose status was kept, and the
    // unknown "zz". It is a single command for the whole list, not one per action.
    QCOMPARE(skips.first(), (QVariantMap{ { QStringLiteral("stepId"), QStringLiteral("A") },
                                          { QStringLiteral("actions"), ids },
                                          { QStringLiteral("abstract"), QStringLiteral("no part") } }));
}

// Follows one action through success, a rerun and a failure. The count goes 1, 1, 0: a new end
// replaces the earlier result of the same action instead of adding to it.
void TestDGuiStepActionReplies::endedActionsAreCounted()
{
    auto step = runningStep();
    DGuiAction *a1 = step->getActions()->m_items.at(0).data();
    QVERIFY(!step->failureOccurred());

    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a1"), true)));
    QCOMPARE(step->getActionsDone(), 1);
    // The second argument is the fallback for a property that is not set, so getting -3 back means
    // that the success stored no previousStatus. After the failure below the property does exist.
    QCOMPARE(a1->getProperty(QStringLiteral("previousStatus"), -3), -3);

    // Running again keeps the count until the action ends anew.
    a1->setStatus(DAbstractGui::CeGsRunning);
    QCOMPARE(step->getActionsDone(), 1);
    a1->setStatus(DAbstractGui::CeGsFailure);
    QCOMPARE(step->getActionsDone(), 0);
    QVERIFY(step->failureOccurred());
    QCOMPARE(a1->getProperty(QStringLiteral("previousStatus"), -3), int(DAbstractGui::CeGsFailure));
}

void TestDGuiStepActionReplies::countersAreShownAndSaved()
{
    auto step = runningStep({ { QStringLiteral("showCounter"), true } });
    QSignalSpy counters(step.get(), &DGuiStep::sigCountersChanged);
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a1"), true)));
    QVERIFY(counters.count() > 0);

    const QVariantList details = step->getCounterDetails();
    QCOMPARE(details.size(), 3);
    QCOMPARE(details.at(0).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("ToDo"));
    QCOMPARE(details.at(0).toMap().value(QStringLiteral("value")).toInt(), 2);
    QCOMPARE(details.at(1).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("Done"));
    QCOMPARE(details.at(1).toMap().value(QStringLiteral("value")).toInt(), 1);
    QCOMPARE(details.at(2).toMap().value(QStringLiteral("status")).toString(), QStringLiteral("Fail"));
    QCOMPARE(details.at(2).toMap().value(QStringLiteral("value")).toInt(), 0);

    m_bench->flush();
    QList<QVariantMap> saved;
    // UpdateSequenceData is told apart by its name field, so other data sent with the same command
    // is filtered out. The newest entry is the one checked, as counters may be saved several times
    // while an action runs.
    for (const QVariantMap &data : m_bench->resultsCommands(QStringLiteral("UpdateSequenceData")))
        if (data.value(QStringLiteral("name")) == QLatin1String("counterDetails"))
            saved.append(data);
    QVERIFY(!saved.isEmpty());
    const QString text = saved.last().value(QStringLiteral("value")).toString();
    // Parsing and writing the text again must give the same characters. That holds for compact
    // JSON with its keys in the sorted order QJsonObject uses, so a change in spacing or key order
    // shows up here.
    QCOMPARE(text, QString::fromUtf8(QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Compact)));
    QVERIFY(text.startsWith(QStringLiteral("[{\"legendary\":")));
    QVERIFY(text.contains(QStringLiteral("\"status\":\"Done\",\"value\":1}")));
    // The action's row is recorded first: its commit does not wait behind the counters'.
    const QStringList codes = m_bench->resultsCodes();
    QVERIFY(codes.contains(QStringLiteral("EndAction")));
    // Compares the first EndAction with the last UpdateSequenceData, so counter updates sent
    // earlier, for instance when the action started, are allowed.
    QVERIFY(codes.indexOf(QStringLiteral("EndAction")) < codes.lastIndexOf(QStringLiteral("UpdateSequenceData")));

    // Without "showCounter" nothing is computed or sent.
    m_bench->clear();
    auto hidden = runningStep();
    QVERIFY(hidden->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(hidden->rcvResActionFinished(finishedReply(QStringLiteral("a1"), true)));
    QVERIFY(hidden->getCounterDetails().isEmpty());
    // The step still counts finished actions when counters are hidden; just the details and their
    // saving are left out.
    QCOMPARE(hidden->getActionsDone(), 1);
    m_bench->flush();
    QVERIFY(m_bench->resultsCommands(QStringLiteral("UpdateSequenceData")).isEmpty());
}

// In step amend mode the counters are still worked out in memory, so Done reads 1, but no
// UpdateSequenceData command may follow.
void TestDGuiStepActionReplies::countersInAStepAmendAreNotSaved()
{
    const QSharedPointer<Sequencer> sequencer = sequencerInMode(Sequencer::C_functionModeStepAmend);
    QCOMPARE(sequencer->functionMode(), Sequencer::C_functionModeStepAmend);
    auto step = runningStep({ { QStringLiteral("showCounter"), true } }, sequencer);
    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(step->rcvResActionFinished(finishedReply(QStringLiteral("a1"), true)));
    QCOMPARE(step->getCounterDetails().at(1).toMap().value(QStringLiteral("value")).toInt(), 1);
    m_bench->flush();
    QVERIFY(m_bench->resultsCommands(QStringLiteral("UpdateSequenceData")).isEmpty());
}

// In sequence rework mode, with no extra keys given to the step, the end and skip records are
// dropped with an error in the log. The two replies report this differently: the finished reply
// returns false, while the skip-all reply still returns true.
void TestDGuiStepActionReplies::reworkWithoutExecOrderDropsTheRecords()
{
    const QSharedPointer<Sequencer> sequencer = sequencerInMode(Sequencer::C_functionModeSequenceRework);
    auto step = runningStep(QVariantMap(), sequencer);
    LogCapture log;

    QVERIFY(step->rcvResActionStarted(actionReply(QStringLiteral("a1"))));
    QVERIFY(!step->rcvResActionFinished(finishedReply(QStringLiteral("a1"), true)));
    QCOMPARE(log.count(QStringLiteral("ERROR: rework END_ACTION dropped for actionId =")), 1);
    QVERIFY(step->rcvResStepSkipAllActions({ { QStringLiteral("stepId"), QStringLiteral("A") },
                                             { QStringLiteral("actions"), QVariantList{ QStringLiteral("a2") } } }));
    QCOMPARE(log.count(QStringLiteral("ERROR: rework bulk skipped-actions dropped for stepId =")), 1);

    m_bench->flush();
    QVERIFY(m_bench->resultsCommands(QStringLiteral("EndAction")).isEmpty());
    QVERIFY(m_bench->resultsCommands(QStringLiteral("SkipAllActions")).isEmpty());
}

// The guiless variant creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDGuiStepActionReplies)
#include "tst_d_gui_step_action_replies.moc"
