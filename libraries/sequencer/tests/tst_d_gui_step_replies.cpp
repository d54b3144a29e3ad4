/*
 * Feeds hand-made replies straight into DGuiStep, without a running plug-in, and checks the
 * status, signals, log lines and commands that result. Replies enter either through
 * rcvStepResults, which looks at the instruction number and the event type before choosing a
 * handler, or directly through a rcvRes... handler, which takes only the inner map. Commands are
 * collected by the bench and have to be flushed before they are read. Steps are named "A" and hold
 * the actions whose ids are given to stepMap, so a reply has to agree with both to be accepted. A
 * new bench is made for each run of a test function.
 */
#include "rework_user.h"
#include "step_reply_bench.h"
#include <test_support/wait_helpers.h>

#include <sequencer/run/d_gui_action.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/controller/lib_sequencer.h>

#include <test_support/log_capture.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using StationTest::LogCapture;
using StationTest::StepReplyBench;

namespace {

// Builds the outer form that rcvStepResults expects. Tests that call a handler directly pass just
// the map that would stand under "returns".
QVariantMap reply(const QString &eventType, const QVariantMap &returns)
{
    return { { QStringLiteral("eventType"), eventType }, { QStringLiteral("returns"), returns } };
}

// Supplies the two fields a stepStarted needs for step "A"; what a test adds in extra goes on top.
QVariantMap started(int actionsNumber, const QVariantMap &extra = QVariantMap())
{
    QVariantMap returns{ { QStringLiteral("stepId"), QStringLiteral("A") },
                         { QStringLiteral("actionsNumber"), actionsNumber } };
    // Inserted last, so a key in extra that is already present replaces the default value.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        returns.insert(it.key(), it.value());
    return returns;
}

// Ids in list order, so one comparison shows both which actions remain and how they are arranged.
QStringList actionIds(DGuiStep &step)
{
    QStringList ids;
    for (const auto &action : step.getActions()->m_items)
        ids.append(action->getId());
    return ids;
}

} // namespace

class TestDGuiStepReplies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedReplies_data();
    void refusedReplies();
    void repliesOfOtherInstructionsAreIgnored();
    void stoppedOrderReleasesTheInstance();
    void stepStartedConfirmsTheStart();
    void stepStartedWithErrorStartsOnce_data();
    void stepStartedWithErrorStartsOnce();
    void stepStartedKeepsTheConfirmedActions();
    void externalTighteningKeepsEndedActions();
    void droppedActionsLeaveTheCountersAndTheCurrentAction();
    void detailsImageMustBeAPlainFileName_data();
    void detailsImageMustBeAPlainFileName();
    void stepFinishedTiming_data();
    void stepFinishedTiming();
    void stepFinishedRefusedForAnEndedStep();
    void stepFinishedAmendsAnEndedStep();
    void stepReturnIsKept();
    void stepInBackgroundAcceptsAnyStepId();
    void stepEvents_data();
    void stepEvents();
    void runningNeedsAStepId();
    void sequenceParametersGoToInstanceMediaAndResults();
    void playSoundIsPassedToTheApplication();

private:
    // Replaced around each test, so recorded commands never carry over from one to the next.
    QScopedPointer<StepReplyBench> m_bench;
};

// Qt Test calls this before each data row as well as before each plain test function, so rows do
// not see each other's commands either.
void TestDGuiStepReplies::init()
{
    m_bench.reset(new StepReplyBench);
}

void TestDGuiStepReplies::cleanup()
{
    m_bench.reset();
}

// The last column tells apart two ways to refuse. With a known event the handler itself refuses,
// and rcvStepResults logs a second, general line; with an unknown or absent event no handler runs
// and only the first line appears.
void TestDGuiStepReplies::refusedReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("handlerRefused");

    QTest::newRow("missing stepId") << reply(QStringLiteral("stepStarted"), { { QStringLiteral("actionsNumber"), 2 } })
                                    << QStringLiteral("ERROR: Missing field in data :") << true;
    QTest::newRow("another step") << reply(QStringLiteral("stepFinished"),
                                           { { QStringLiteral("stepId"), QStringLiteral("B") },
                                             { QStringLiteral("doneOk"), true } })
                                  << QStringLiteral("ERROR: Step ID difference detected : expected") << true;
    // The step made for these rows has two actions, so an announced 3 does not match.
    QTest::newRow("actions number") << reply(QStringLiteral("stepStarted"), started(3))
                                    << QStringLiteral("ERROR: Actions number difference detected : expected") << true;
    QTest::newRow("unknown event") << reply(QStringLiteral("stepJumped"), started(2))
                                   << QStringLiteral("ERROR: Unknown step returns eventType :") << false;
    QTest::newRow("no event") << QVariantMap{ { QStringLiteral("returns"), started(2) } }
                              << QStringLiteral("ERROR: Unknown step returns eventType :") << false;
    // The step id is present and would be accepted, so it is the absent doneOk key that causes the
    // refusal.
    QTest::newRow("background without doneOk")
        << reply(QStringLiteral("stepInBackground"), { { QStringLiteral("stepId"), QStringLiteral("A") } })
        << QStringLiteral("ERROR: Missing field in data :") << true;
}

// A refused reply must leave no trace apart from the log: no signal, no change of status and no
// command to the results manager.
void TestDGuiStepReplies::refusedReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, logged);
    QFETCH(bool, handlerRefused);

    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2") }));
    // Running differs from the waiting state of a new step, so the status check below also notices
    // a reset.
    step->setStatus(DAbstractGui::CeGsRunning);
    QSignalSpy startedSpy(step.get(), &DGuiStep::sigStepStarted);
    QSignalSpy finishedSpy(step.get(), &DGuiStep::sigStepFinished);
    LogCapture log;

    // This step was never started and takes replies numbered 0; a different number would be
    // ignored before its content is looked at.
    QVERIFY(!step->rcvStepResults(0, reply));
    QCOMPARE(log.count(logged), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Step returns is not valid :")), handlerRefused ? 1 : 0);
    QCOMPARE(startedSpy.count(), 0);
    QCOMPARE(finishedSpy.count(), 0);
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    // Commands still under way would make the empty lists below meaningless, so they are flushed
    // first.
    m_bench->flush();
    QVERIFY(m_bench->resultsCommands(QStringLiteral("BeginStep")).isEmpty());
    QVERIFY(m_bench->resultsCommands(QStringLiteral("EndStep")).isEmpty());
}

// The number is compared before anything else: even the unknown event "nonsense" gives true and no
// error line when it comes with 42. True here means "nothing wrong", not "handled".
void TestDGuiStepReplies::repliesOfOtherInstructionsAreIgnored()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    QSignalSpy returned(step.get(), &DGuiStep::sigStepReturn);
    LogCapture log;
    QVERIFY(step->rcvStepResults(42, reply(QStringLiteral("stepReturn"), { { QStringLiteral("x"), 1 } })));
    QVERIFY(step->rcvStepResults(42, reply(QStringLiteral("nonsense"), QVariantMap())));
    QCOMPARE(returned.count(), 0);
    QVERIFY(step->getLastStepReturn().isEmpty());
    QVERIFY(!log.contains(QStringLiteral("ERROR")));
}

void TestDGuiStepReplies::stoppedOrderReleasesTheInstance()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    QSignalSpy deleted(step.get(), &DGuiStep::sigDeleteInstance);
    QSignalSpy returned(step.get(), &DGuiStep::sigStepReturn);

    QVariantMap last = reply(QStringLiteral("stepReturn"), { { QStringLiteral("x"), 1 } });
    // The flag sits beside "eventType", not inside "returns", because it concerns the whole order
    // and not one event.
    last.insert(QStringLiteral("commandStopped"), true);
    // False marks the end of the order here, not a bad reply. The content is dropped: a stepReturn
    // that would otherwise be kept and signalled leaves no signal and an empty last return, while
    // the instance is released once.
    QVERIFY(!step->rcvStepResults(0, last));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(returned.count(), 0);
    QVERIFY(step->getLastStepReturn().isEmpty());
}

// The plain case against which the error case below can be read: one signal, one BeginStep, no
// abort, and the step goes from waiting to running.
void TestDGuiStepReplies::stepStartedConfirmsTheStart()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2") }));
    QSignalSpy startedSpy(step.get(), &DGuiStep::sigStepStarted);
    QSignalSpy aborted(step.get(), &DGuiStep::sigAbortSequence);

    QVERIFY(step->rcvStepResults(0, reply(QStringLiteral("stepStarted"), started(2))));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    QCOMPARE(startedSpy.count(), 1);
    QCOMPARE(aborted.count(), 0);
    m_bench->flush();
    const auto begins = m_bench->resultsCommands(QStringLiteral("BeginStep"));
    QCOMPARE(begins.size(), 1);
    QCOMPARE(begins.first().value(QStringLiteral("stepName")).toString(), QStringLiteral("Step A"));
}

// The reply in the test lists a1 alone, so a2 is dropped for both types. Only the external type
// reports the drop to the results manager, hence the differing second column.
void TestDGuiStepReplies::stepStartedWithErrorStartsOnce_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("disabledIds");

    QTest::newRow("tightening") << QStringLiteral("tightening") << QStringList();
    QTest::newRow("external tightening") << QStringLiteral("externalTightening") << QStringList{ QStringLiteral("a2") };
}

void TestDGuiStepReplies::stepStartedWithErrorStartsOnce()
{
    // The plug-in reports an error with the start: the run is aborted, but
    // the step's beginning is still recorded once only, and the action list
    // that came with the reply is still taken.
    QFETCH(QString, type);
    QFETCH(QStringList, disabledIds);

    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2") }, type));
    QSignalSpy startedSpy(step.get(), &DGuiStep::sigStepStarted);
    QSignalSpy aborted(step.get(), &DGuiStep::sigAbortSequence);

    // The announced 1 fits the list after a2 has been dropped, not the two actions the step was
    // made with; 2 would be refused for a plain tightening.
    QVERIFY(step->rcvStepResults(
        0, reply(QStringLiteral("stepStarted"),
                 started(1, { { QStringLiteral("errorOccurred"), true },
                              { QStringLiteral("message"), QStringLiteral("m") },
                              { QStringLiteral("actions"), QVariantMap{ { QStringLiteral("a1"), QStringLiteral("First") } } } }))));
    QCOMPARE(startedSpy.count(), 1);
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(aborted.first().first().toMap().value(QStringLiteral("message")).toString(), QStringLiteral("m"));
    QCOMPARE(actionIds(*step), QStringList{ QStringLiteral("a1") });
    // The abort is only a request by signal. The step itself still counts as running, as after a
    // start without error.
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    m_bench->flush();
    QCOMPARE(m_bench->resultsCommands(QStringLiteral("BeginStep")).size(), 1);
    // One status update goes to the information server along with the abort.
    QCOMPARE(m_bench->commandsTo(RunEndpoints::c_informationServerId, QStringLiteral("updateStatus")).size(), 1);
    QStringList disabled;
    for (const QVariantMap &command : m_bench->resultsCommands(QStringLiteral("SetActionAsDisabled")))
        disabled.append(command.value(QStringLiteral("actionId")).toString());
    QCOMPARE(disabled, disabledIds);
}

// The "actions" map works as a filter and as a source of names: actions it does not mention are
// removed, and the others take its label.
void TestDGuiStepReplies::stepStartedKeepsTheConfirmedActions()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap(
        { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4") }));
    QSignalSpy actionsChanged(step.get(), &DGuiStep::sigActionsChanged);

    const QVariantMap labels{ { QStringLiteral("a4"), QStringLiteral("Fourth") },
                              { QStringLiteral("a2"), QStringLiteral("Second") } };
    // Calling the handler directly leaves out the checks on instruction number and event type, so
    // only the start's own rules are at work.
    QVERIFY(step->rcvResStepStarted(started(2, { { QStringLiteral("actions"), labels } })));

    QCOMPARE(actionIds(*step), (QStringList{ QStringLiteral("a2"), QStringLiteral("a4") }));
    // Indexes are given anew after the removal: a2 moves from 1 to 0 and a4 from 3 to 1, without
    // gaps.
    QCOMPARE(step->getActions()->m_items.at(0)->getIndex(), 0);
    QCOMPARE(step->getActions()->m_items.at(1)->getIndex(), 1);
    QCOMPARE(step->getActions()->m_items.at(0)->getName(), QStringLiteral("Second"));
    // Two actions go, but the views are told once, for the list as a whole.
    QCOMPARE(actionsChanged.count(), 1);
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    m_bench->flush();
    // For this default type the removal is not reported; compare the external tightening below.
    QVERIFY(m_bench->resultsCommands(QStringLiteral("SetActionAsDisabled")).isEmpty());

    // The rebuilt list is what "actionsNumber" is checked against.
    auto other = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2") }));
    QVERIFY(!other->rcvResStepStarted(started(2, { { QStringLiteral("actions"), QVariantMap{ { QStringLiteral("a1"),
                                                                                               QStringLiteral("x") } } } })));
    // The list is rebuilt before the number is compared, so a reply refused for its number (2
    // announced, 1 left) has already shortened the list. The status still tells that the step did
    // not start.
    QCOMPARE(actionIds(*other), QStringList{ QStringLiteral("a1") });
    QCOMPARE(other->getStatus(), DAbstractGui::CeGsWaiting);
}

// An action that has ended survives even when the reply omits it, so its result is not lost. Of a1
// (ended), a2 (waiting) and a3 (listed), only a2 is taken out.
void TestDGuiStepReplies::externalTighteningKeepsEndedActions()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap(
        { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3") }, QStringLiteral("externalTightening")));
    step->getActions()->m_items.at(0)->setStatus(DAbstractGui::CeGsSuccess);

    // The number of actions is not checked for this type.
    QVERIFY(step->rcvResStepStarted(
        started(7, { { QStringLiteral("actions"), QVariantMap{ { QStringLiteral("a3"), QStringLiteral("Third") } } } })));
    QCOMPARE(actionIds(*step), (QStringList{ QStringLiteral("a1"), QStringLiteral("a3") }));
    m_bench->flush();
    const auto disabled = m_bench->resultsCommands(QStringLiteral("SetActionAsDisabled"));
    QCOMPARE(disabled.size(), 1);
    // The whole map is compared, so the command must carry the action id and nothing else.
    QCOMPARE(disabled.first(), (QVariantMap{ { QStringLiteral("actionId"), QStringLiteral("a2") } }));
}

// Removing actions has to undo what they contributed. Here the one success, the one failure and
// the current action all belong to actions that go, so the counters and the index must return to
// their empty values.
void TestDGuiStepReplies::droppedActionsLeaveTheCountersAndTheCurrentAction()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap(
        { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3") }));
    // Starts with one done, one failed and a3 waiting, with the failed a2 as the current action.
    step->setStatus(DAbstractGui::CeGsRunning);
    step->getActions()->m_items.at(0)->setStatus(DAbstractGui::CeGsSuccess);
    step->getActions()->m_items.at(1)->setStatus(DAbstractGui::CeGsFailure);
    step->setCurrentActionIndex(1);
    QCOMPARE(step->getActionsDone(), 1);
    QVERIFY(step->failureOccurred());
    // What the views read when they are told the current action changed.
    QList<bool> currentShown;
    QObject::connect(step.get(), &DGuiStep::sigCurrentActionChanged, step.get(),
                     [&] { currentShown.append(step->getCurrentAction() != nullptr); });

    QVERIFY(step->rcvResStepStarted(
        started(1, { { QStringLiteral("actions"), QVariantMap{ { QStringLiteral("a3"), QStringLiteral("Third") } } } })));
    QCOMPARE(actionIds(*step), QStringList{ QStringLiteral("a3") });
    QCOMPARE(step->getActionsDone(), 0);
    QVERIFY(!step->failureOccurred());
    QVERIFY(!step->getCurrentAction());
    QCOMPARE(step->getCurrentActionIndex(), -1);
    QVERIFY(!currentShown.isEmpty());
    // Only the last notification counts: by then the action must be gone. Were the signal sent
    // just before the removal, views would keep showing an action that is no longer in the list.
    QCOMPARE(currentShown.last(), false);

    // Ending the step shows that the results manager gets the corrected figures as well: with a3
    // alone left, 0 done, 0 failed and 1 - 0 - 0 = 1 to do.
    QVERIFY(step->rcvResStepFinished({ { QStringLiteral("stepId"), QStringLiteral("A") },
                                       { QStringLiteral("doneOk"), true } }));
    m_bench->flush();
    const auto ends = m_bench->resultsCommands(QStringLiteral("EndStep"));
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first().value(QStringLiteral("guiCounterDone")).toInt(), 0);
    QCOMPARE(ends.first().value(QStringLiteral("guiCounterFail")).toInt(), 0);
    QCOMPARE(ends.first().value(QStringLiteral("guiCounterTodo")).toInt(), 1);
}

// An invalid QVariant in the second column means that the property must stay unset. Only a bare
// name is joined to the media folder; both kinds of slash and the two dot names are turned down,
// the backslash too, although Linux allows it in a file name.
void TestDGuiStepReplies::detailsImageMustBeAPlainFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QVariant>("property");

    QTest::newRow("plain") << QStringLiteral("breaker.png")
                           << QVariant(QUrl(QStringLiteral("file:///media/internal_storage/media/disjoncteurs/breaker.png")));
    QTest::newRow("parent") << QStringLiteral("../../etc/passwd") << QVariant();
    QTest::newRow("folder") << QStringLiteral("sub/breaker.png") << QVariant();
    QTest::newRow("backslash") << QStringLiteral("sub\\breaker.png") << QVariant();
    QTest::newRow("dot dot") << QStringLiteral("..") << QVariant();
    QTest::newRow("dot") << QStringLiteral(".") << QVariant();
}

void TestDGuiStepReplies::detailsImageMustBeAPlainFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QVariant, property);

    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    // The outer key is an action id, the inner map holds the properties for that action.
    const QVariantMap external{ { QStringLiteral("a1"),
                                  QVariantMap{ { QStringLiteral("detailsImageFilename"), fileName },
                                               { QStringLiteral("detailsText"), QStringLiteral("Breaker 3") } } } };
    LogCapture log;
    // A bad image name does not refuse the start. The reply is accepted in each row, and only the
    // property concerned is left out.
    QVERIFY(step->rcvResStepStarted(started(1, { { QStringLiteral("actions"),
                                                   QVariantMap{ { QStringLiteral("a1"), QStringLiteral("One") } } },
                                                 { QStringLiteral("externalDataActionsParameters"), external } })));
    const auto action = step->getActions()->m_items.first();
    QCOMPARE(action->getPropertyValue(QStringLiteral("detailsImageFilename")), property);
    // The text stands next to the image name in the same map and must arrive even when that name
    // is turned down.
    QCOMPARE(action->getProperty(QStringLiteral("detailsText")), QStringLiteral("Breaker 3"));
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid details image file name :")), property.isValid() ? 0 : 1);
}

void TestDGuiStepReplies::stepFinishedTiming_data()
{
    QTest::addColumn<bool>("doneOk");
    QTest::newRow("ok") << true;
    QTest::newRow("nok") << false;
}

// A good end is signalled at once, a bad one only after a delay, while the status and
// sigActionFailed change without delay in both cases. Code that waits for sigStepFinished must
// therefore not take its absence to mean that the step is still running.
void TestDGuiStepReplies::stepFinishedTiming()
{
    QFETCH(bool, doneOk);

    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2") }));
    // The step must not count as ended yet, or the reply would be refused as in
    // stepFinishedRefusedForAnEndedStep.
    step->setStatus(DAbstractGui::CeGsRunning);
    step->getActions()->m_items.at(0)->setStatus(DAbstractGui::CeGsSuccess);
    QSignalSpy failed(step.get(), &DGuiStep::sigActionFailed);
    QSignalSpy finished(step.get(), &DGuiStep::sigStepFinished);

    QElapsedTimer clock;
    // Started before the call, so the measured time cannot come out shorter than the real delay.
    clock.start();
    // The 99 is a wrong counter, there to be overruled; torque is a field with no counterpart
    // among the counters, which has to reach the report unchanged.
    QVERIFY(step->rcvResStepFinished({ { QStringLiteral("stepId"), QStringLiteral("A") },
                                       { QStringLiteral("doneOk"), doneOk },
                                       { QStringLiteral("guiCounterDone"), 99 },
                                       { QStringLiteral("torque"), 12.5 } }));
    QCOMPARE(step->getStatus(), doneOk ? DAbstractGui::CeGsSuccess : DAbstractGui::CeGsFailure);
    QCOMPARE(failed.count(), doneOk ? 0 : 1);
    if (doneOk) {
        QCOMPARE(finished.count(), 1);
    } else {
        // Zero right after the call shows that the signal is truly put off, and also that the wait
        // below cannot have missed it.
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(StationTest::c_eventuallyMs));
        // Never early; a loaded machine may hand the timer over a little late.
        QVERIFY2(clock.elapsed() >= 1350 && clock.elapsed() <= 2000, qPrintable(QString::number(clock.elapsed())));
    }
    const QVariantMap report = finished.first().at(1).toMap();
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("A"));
    // The step was set to running by hand and never started through sltStartStep, so its execution
    // order is still 0.
    QCOMPARE(report.value(QStringLiteral("currentStepExecOrder")).toInt(), 0);
    QCOMPARE(report.value(QStringLiteral("torque")).toDouble(), 12.5);
    QVERIFY(!report.contains(QStringLiteral("guiCounterFail")));

    m_bench->flush();
    const auto ends = m_bench->resultsCommands(QStringLiteral("EndStep"));
    QCOMPARE(ends.size(), 1);
    // Counted from the actions: a1 succeeded and a2 never ran, giving 1 done, 0 failed and 2 - 1 -
    // 0 = 1 to do. This holds for the failed end too, because a failed step does not turn its open
    // actions into failures.
    QCOMPARE(ends.first().value(QStringLiteral("guiCounterDone")).toInt(), 1);
    QCOMPARE(ends.first().value(QStringLiteral("guiCounterFail")).toInt(), 0);
    QCOMPARE(ends.first().value(QStringLiteral("guiCounterTodo")).toInt(), 1);
    QCOMPARE(ends.first().value(QStringLiteral("doneOk")).toBool(), doneOk);
    // Outside a step amend the command leaves the execution order out.
    QVERIFY(!ends.first().contains(QStringLiteral("stepExecOrder")));
}

// A late or repeated end must not overturn a result. The step has succeeded, so a reply with
// doneOk false gives false and changes neither status, signals nor commands.
void TestDGuiStepReplies::stepFinishedRefusedForAnEndedStep()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    step->setStatus(DAbstractGui::CeGsSuccess);
    QSignalSpy failed(step.get(), &DGuiStep::sigActionFailed);
    QSignalSpy finished(step.get(), &DGuiStep::sigStepFinished);

    QVERIFY(!step->rcvResStepFinished(
        { { QStringLiteral("stepId"), QStringLiteral("A") }, { QStringLiteral("doneOk"), false } }));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsSuccess);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 0);
    m_bench->flush();
    QVERIFY(m_bench->resultsCommands(QStringLiteral("EndStep")).isEmpty());
}

void TestDGuiStepReplies::stepFinishedAmendsAnEndedStep()
{
    // In a step amend an ended step runs again and may end otherwise; its
    // end names the execution order it was started with.
    QVERIFY(StationTest::loginReworkUser());
    const QSharedPointer<Sequencer> sequencer =
        Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
    // This mode is what lifts the refusal shown in the previous test; the step below is ended in
    // just the same way.
    sequencer->setFunctionMode(Sequencer::C_functionModeStepAmend);
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }), sequencer);
    step->setStatus(DAbstractGui::CeGsSuccess);
    // The 3 is the execution order that has to turn up in both the report and the EndStep command.
    step->sltStartStep(QStringLiteral("A"), 3);
    QSignalSpy finished(step.get(), &DGuiStep::sigStepFinished);

    QVERIFY(step->rcvResStepFinished(
        { { QStringLiteral("stepId"), QStringLiteral("A") }, { QStringLiteral("doneOk"), false } }));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsFailure);
    // A failed end is signalled with a delay, so the spy cannot have caught it before this point
    // and a plain wait is enough.
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.first().at(1).toMap().value(QStringLiteral("currentStepExecOrder")).toInt(), 3);
    m_bench->flush();
    const auto ends = m_bench->resultsCommands(QStringLiteral("EndStep"));
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first().value(QStringLiteral("stepExecOrder")).toInt(), 3);
}

// The reply is stored as it came and can be read through the getter and through the property of
// the same content. It carries no stepId, which this event does not require.
void TestDGuiStepReplies::stepReturnIsKept()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    QSignalSpy returned(step.get(), &DGuiStep::sigStepReturn);
    const QVariantMap panel{ { QStringLiteral("question"), QStringLiteral("Ready?") } };
    QVERIFY(step->rcvStepResults(0, reply(QStringLiteral("stepReturn"), panel)));
    QCOMPARE(returned.count(), 1);
    QCOMPARE(step->getLastStepReturn(), panel);
    QCOMPARE(step->property("lastStepReturn").toMap(), panel);
}

// Unlike the start and the end, this event may name another step: "P" is accepted by step "A" and
// passed on as it is.
void TestDGuiStepReplies::stepInBackgroundAcceptsAnyStepId()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    QSignalSpy background(step.get(), &DGuiStep::sigStepInBackground);
    // doneOk has to be present but may be null, as only a missing key is refused.
    QVERIFY(step->rcvResStepInBackground(
        { { QStringLiteral("stepId"), QStringLiteral("P") }, { QStringLiteral("doneOk"), QVariant() } }));
    QCOMPARE(background.count(), 1);
    QCOMPARE(background.first().first().toString(), QStringLiteral("P"));
    m_bench->flush();
    QCOMPARE(m_bench->resultsCommands(QStringLiteral("UpdatePollingStatus")),
             (QList<QVariantMap>{ { { QStringLiteral("name"), QStringLiteral("startPolling") },
                                    { QStringLiteral("value"), QStringLiteral("P") } } }));
}

// The "eventType" in these rows belongs to the inner map, one level below the one that
// rcvStepResults uses to choose the handler.
void TestDGuiStepReplies::stepEvents_data()
{
    QTest::addColumn<QVariantMap>("returns");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("aborts");
    QTest::addColumn<int>("unhandled");

    QTest::newRow("abort") << QVariantMap{ { QStringLiteral("eventType"), QStringLiteral("abortSequence") } } << true
                           << 1 << 0;
    // An event that nobody handles is still a valid reply: it is logged, but the result is true.
    // Only a map without any event type is invalid.
    QTest::newRow("other") << QVariantMap{ { QStringLiteral("eventType"), QStringLiteral("blink") } } << true << 0 << 1;
    QTest::newRow("none") << QVariantMap{ { QStringLiteral("stepId"), QStringLiteral("A") } } << false << 0 << 0;
}

void TestDGuiStepReplies::stepEvents()
{
    QFETCH(QVariantMap, returns);
    QFETCH(bool, valid);
    QFETCH(int, aborts);
    QFETCH(int, unhandled);

    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    QSignalSpy aborted(step.get(), &DGuiStep::sigAbortSequence);
    LogCapture log;
    QCOMPARE(step->rcvResStepEvent(returns), valid);
    QCOMPARE(aborted.count(), aborts);
    QCOMPARE(log.count(QStringLiteral("ERROR: event type is not handled")), unhandled);
}

// A missing id and a wrong id are both refused, and the missing one has its own log line. That
// line is counted before the second call, so the count covers the first call alone.
void TestDGuiStepReplies::runningNeedsAStepId()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    LogCapture log;
    QVERIFY(!step->rcvResRunning(QVariantMap()));
    QCOMPARE(log.count(QStringLiteral("ERROR: No Step ID defined in data :")), 1);
    QVERIFY(!step->rcvResRunning({ { QStringLiteral("stepId"), QStringLiteral("B") } }));
    QVERIFY(step->rcvResRunning({ { QStringLiteral("stepId"), QStringLiteral("A") } }));
}

// Parameters take two routes. The connected receiver gets the new values and hands back the
// complete set, which goes to the instance and the media data; the results manager gets only the
// values that were received, one command for each.
void TestDGuiStepReplies::sequenceParametersGoToInstanceMediaAndResults()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    QVariantMap published;
    const QVariantMap complete{ { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN1") },
                                { QStringLiteral("X"), 2 },
                                { QStringLiteral("Y"), QStringLiteral("y") } };
    // The signal's return value is the slot's, so the lambda stands in for the owner of the full
    // set. Without a connected slot there would be nothing but a default value to pass on.
    QObject::connect(step.get(), &DGuiStep::sigUpdateSequenceParameters, step.get(), [&](QVariantMap parameters) {
        published = parameters;
        return complete;
    });

    const QVariantMap received{ { QStringLiteral("Y"), QStringLiteral("y") }, { QStringLiteral("X"), 2 } };
    QVERIFY(step->updateSequenceParameters(received));
    QCOMPARE(published, received);
    // A step may have no media data, in which case there is nothing to compare.
    if (step->mediaData())
        QCOMPARE(step->mediaData()->stepParameters(), complete);

    m_bench->flush();
    // Commands to this step's instance are recorded under a null id.
    const auto toInstance = m_bench->commandsTo(QUuid(), QStringLiteral("UpdateSequenceParameters"));
    QCOMPARE(toInstance.size(), 1);
    QCOMPARE(toInstance.first().value(QStringLiteral("parameters")).toMap(), complete);
    const auto data = m_bench->resultsCommands(QStringLiteral("UpdateSequenceData"));
    // Two commands, not three: SERIAL_NUMBER is in the complete set but was not received.
    // QVariantMap sorts by key, so X comes before Y although Y is written first above.
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("X"));
    QCOMPARE(data.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("Y"));
    QCOMPARE(data.at(1).value(QStringLiteral("value")).toString(), QStringLiteral("y"));

    m_bench->clear();
    // An empty update still goes to the instance, which gets one command, but there is no value to
    // record as a result.
    QVERIFY(step->updateSequenceParameters(QVariantMap()));
    m_bench->flush();
    QCOMPARE(m_bench->commandsTo(QUuid(), QStringLiteral("UpdateSequenceParameters")).size(), 1);
    QVERIFY(m_bench->resultsCommands(QStringLiteral("UpdateSequenceData")).isEmpty());
}

// The inner map is forwarded to the application just as it came, and like a stepReturn it needs no
// stepId.
void TestDGuiStepReplies::playSoundIsPassedToTheApplication()
{
    auto step = m_bench->makeStep(StepReplyBench::stepMap({ QStringLiteral("a1") }));
    const QVariantMap sound{ { QStringLiteral("soundName"), QStringLiteral("NOK") } };
    QVERIFY(step->rcvStepResults(0, reply(QStringLiteral("playSound"), sound)));
    m_bench->flush();
    QCOMPARE(m_bench->commandsTo(RunEndpoints::c_applicationId, QStringLiteral("playSound")),
             QList<QVariantMap>{ sound });
}

// Provides the QCoreApplication that the delayed signals and the flushes run on; no window system
// is needed.
QTEST_GUILESS_MAIN(TestDGuiStepReplies)
#include "tst_d_gui_step_replies.moc"
