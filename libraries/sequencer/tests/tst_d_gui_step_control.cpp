/*
 * Drives sequencer steps through their control slots (stop, finish polling, pause, resume, skip,
 * input) and checks what comes out on both sides. One shared bench makes the steps and records two
 * streams: the messages a step sends to its plugin instance, looked up by step id, and the
 * commands sent to the other servers, such as the results manager. A typical test gets a started
 * step, calls a slot directly, compares the step's own state at once, then waits for the message
 * before reading its data. Where a test must prove that nothing was sent, it sends a user input
 * last and checks that only this one arrived.
 */
#include "step_bench.h"

#include <sequencer/run/d_gui_field.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/run/d_gui_tool.h>
#include <test_support/log_capture.h>
#include <sequencer/run/run_endpoints.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;
using StationTest::StepBench;

namespace {

const QString c_instruction = QStringLiteral("Instruction");
const QString c_command = QStringLiteral("Command");
const QString c_stopStep = QStringLiteral("stopStep");

// The smallest action map the tests need. The label is the id in upper case, so "a1" is labelled
// "A1"; expectations refer to the id.
QVariantMap action(const QString &id)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), id.toUpper() } };
}

} // namespace

// Every test works on steps with fresh ids, so messages recorded for an earlier step cannot
// satisfy a later wait. Commands to the servers are not told apart by step, which is why they are
// cleared between tests.
class TstDGuiStepControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stopFinishAndPauseStopTheInstance_data();
    void stopFinishAndPauseStopTheInstance();
    void resumeInitialisesAgainWithTheActionStatuses();
    void resumedStepKeepsWhatItsToolShowed();
    void skipStepReportsTheSkipBeforeItsComment();
    void skipActionOfTheCurrentActionEndsIt();
    void skipActionWithoutCurrentActionKeepsTheRecord();
    void userInputAlwaysNamesActionOne();
    void anInputBeforeTheInstanceStartedReachesItsOrder();
    void sequenceStatusIsForwardedWithoutStepCheck();
    void requestsForAnotherStepChangeNothing();
    void refusedRequestsSendNothing();

private:
    //! A running step with three actions and its instance started.
    QSharedPointer<DGuiStep> runningStep();
    //! Waits until the instance of \a step has received \a name after everything sent before.
    bool reached(DGuiStep *step, const QString &type, const QString &name, int count = 1);

    // Shared by all tests and started once. What a test leaves in it is still there for the next
    // one, apart from the traffic that init() clears.
    StepBench m_bench;
};

void TstDGuiStepControl::initTestCase()
{
    // A failure here makes QtTest skip the test functions, so none of them runs against a bench
    // that did not start.
    QVERIFY(m_bench.start());
}

// QtTest calls this before each test function and before each data row. The checks on the exact
// number of commands, or on none at all, count from this point.
void TstDGuiStepControl::init()
{
    m_bench.traffic().clear();
}

QSharedPointer<DGuiStep> TstDGuiStepControl::runningStep()
{
    // The ids a1, a2 and a3 sit at indexes 0, 1 and 2; the skip and resume tests rely on that
    // order.
    const QVariantList actions { action(QStringLiteral("a1")), action(QStringLiteral("a2")),
                                 action(QStringLiteral("a3")) };
    QSharedPointer<DGuiStep> step =
        m_bench.makeStep(StepBench::stepMap(QUuid::createUuid(), { { QStringLiteral("actions"), actions } }), 1);
    // The 3 matches the three actions above. A failed start gives a null pointer, so callers must
    // check the result with QVERIFY before they use the step.
    if (!m_bench.startStep(step.data(), 3))
        return {};
    return step;
}

// The count is a total since the step was made, not since the last call: after one resume a test
// waits for 2 "Initialization" messages, the first being that of the original start. Messages
// without a name, such as "Initialization", are awaited with an empty string.
bool TstDGuiStepControl::reached(DGuiStep *step, const QString &type, const QString &name, int count)
{
    return m_bench.plugins().waitFor(QUuid(step->getId()), type, name, count);
}

// All three requests must send the same stop order to the instance and differ only in the status
// the step ends in. Finish polling leaves the step running although its instance is stopped.
void TstDGuiStepControl::stopFinishAndPauseStopTheInstance_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("stop") << QStringLiteral("stop") << int(DAbstractGui::CeGsFailure);
    QTest::newRow("finish polling") << QStringLiteral("finish") << int(DAbstractGui::CeGsRunning);
    QTest::newRow("pause") << QStringLiteral("pause") << int(DAbstractGui::CeGsPaused);
}

void TstDGuiStepControl::stopFinishAndPauseStopTheInstance()
{
    QFETCH(QString, request);
    QFETCH(int, status);
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);

    // Whatever is neither "stop" nor "finish" is taken as a pause, so a new data row with another
    // request needs its own branch here.
    if (request == QLatin1String("stop"))
        step->sltStopStep(step->getId());
    else if (request == QLatin1String("finish"))
        step->sltFinishPollingStep(step->getId());
    else
        step->sltPauseStep(step->getId());

    // The status is compared without waiting, so the slot has to set it before it returns. The
    // order to the instance arrives later and is waited for.
    QCOMPARE(int(step->getStatus()), status);
    QVERIFY(reached(step.data(), c_instruction, c_stopStep));
    const auto stop = m_bench.plugins().last(QUuid(step->getId()), c_instruction, c_stopStep);
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(stop.data, (QVariantMap { { QStringLiteral("removeAll"), true } }));
    QCOMPARE(stop.replyTimeout, 5000);
}

// Pauses and resumes one step twice, with different action statuses each time, and reads from the
// newest "Initialization" how each status is put into words for the instance.
void TstDGuiStepControl::resumeInitialisesAgainWithTheActionStatuses()
{
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);
    // A reference to the step's own list: the statuses set through it are the ones the step sends
    // when it resumes.
    const QList<QSharedPointer<DGuiAction>> &actions = step->getActions()->m_items;
    actions.at(0)->setStatus(DAbstractGui::CeGsSuccess);
    actions.at(1)->setStatus(DAbstractGui::CeGsFailure);
    actions.at(2)->setStatus(DAbstractGui::CeGsStopped);
    // Set up before the first pause so that it covers both rounds; the end of the test expects no
    // abort in either.
    QSignalSpy aborted(step.data(), &DGuiStep::sigAbortSequence);
    step->sltPauseStep(step->getId());
    QVERIFY(reached(step.data(), c_instruction, c_stopStep));

    // Resumed as soon as the instance has the stop, before it answers it.
    step->sltResumeStep(step->getId());

    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    // The second "Initialization" is the one the resume caused. Waiting for a count of 1 would
    // succeed at once on the message from the first start, and the data read below could be the
    // old one.
    QVERIFY(reached(step.data(), QStringLiteral("Initialization"), QString(), 2));
    const QVariantMap parameters = m_bench.plugins()
                                       .last(QUuid(step->getId()), QStringLiteral("Initialization"))
                                       .data.value(QStringLiteral("parameters"))
                                       .toMap();
    QCOMPARE(parameters.value(QStringLiteral("isContinue")), QVariant(true));
    const QVariantList sent = parameters.value(QStringLiteral("actions")).toList();
    QCOMPARE(sent.size(), 3);
    // Success is sent as "DONE" and failure as "FAILED". A stopped action has no word of its own:
    // it is still sent with its id, but without a "status" key.
    QCOMPARE(sent.at(0).toMap().value(QStringLiteral("status")), QVariant(QStringLiteral("DONE")));
    QCOMPARE(sent.at(1).toMap().value(QStringLiteral("status")), QVariant(QStringLiteral("FAILED")));
    QVERIFY(!sent.at(2).toMap().contains(QStringLiteral("status")));
    QCOMPARE(sent.at(2).toMap().value(QStringLiteral("id")), QVariant(QStringLiteral("a3")));

    // The running and waiting words, on a step resumed with those statuses.
    // The instance has taken the resume once it is started again: a pause
    // before that withdraws the pending start, and the next resume lets the
    // initialisation already sent take the start as it stands.
    QVERIFY(reached(step.data(), c_instruction, QStringLiteral("startStep"), 2));
    actions.at(0)->setStatus(DAbstractGui::CeGsRunning);
    actions.at(1)->setStatus(DAbstractGui::CeGsWaiting);
    step->sltPauseStep(step->getId());
    QVERIFY(reached(step.data(), c_instruction, c_stopStep, 2));
    step->sltResumeStep(step->getId());
    // Three in total: the first start and the two resumes.
    QVERIFY(reached(step.data(), QStringLiteral("Initialization"), QString(), 3));
    const QVariantList again = m_bench.plugins()
                                   .last(QUuid(step->getId()), QStringLiteral("Initialization"))
                                   .data.value(QStringLiteral("parameters"))
                                   .toMap()
                                   .value(QStringLiteral("actions"))
                                   .toList();
    QCOMPARE(again.at(0).toMap().value(QStringLiteral("status")), QVariant(QStringLiteral("IN_PROGRESS")));
    QCOMPARE(again.at(1).toMap().value(QStringLiteral("status")), QVariant(QStringLiteral("PENDING")));
    // Each resume started the instance again, and the run went on.
    QVERIFY(reached(step.data(), c_instruction, QStringLiteral("startStep"), 3));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    QCOMPARE(aborted.count(), 0);
}

void TstDGuiStepControl::resumedStepKeepsWhatItsToolShowed()
{
    // A tightening step holds a failed action: its tool shows the program
    // and the torque it was set to. A login pauses the run and resumes it;
    // the instance starts again and defines its fields anew, without values.
    const QVariantMap tools { { QStringLiteral("tool"), QStringLiteral("T1") } };
    // Built by hand instead of with runningStep(), because this step needs a tool in its map and
    // has a single action.
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(
        StepBench::stepMap(QUuid::createUuid(), { { QStringLiteral("actions"), QVariantList { action(QStringLiteral("a1")) } },
                                                  { QStringLiteral("tools"), tools } }), 1);
    QVERIFY(m_bench.startStep(step.data(), 1));
    // A field as the instance defines it at a start: id and label are set, while target and
    // current are present but hold no value.
    const auto fieldDefinition = [](const char *id, const char *label) {
        return QVariantMap { { QStringLiteral("fieldId"), QString::fromLatin1(id) },
                             { QStringLiteral("label"), QString::fromLatin1(label) },
                             { QStringLiteral("target"), QVariant() }, { QStringLiteral("current"), QVariant() } };
    };
    const QVariantList toolsData { QVariantMap {
        { QStringLiteral("role"), QStringLiteral("tool") },
        { QStringLiteral("data"), QVariantList { fieldDefinition("lockStatus", "Status"), fieldDefinition("prog", "Prog."),
                                                 fieldDefinition("torque", "Torque (Nm)") } } } };
    // Plays the instance's answer to a start by calling the receiving method directly, so the test
    // decides when the field definitions arrive and whether they are flagged as a continuation.
    const auto stepStarted = [&](bool isContinue) {
        return step->rcvResStepStarted({ { QStringLiteral("stepId"), step->getId() }, { QStringLiteral("actionsNumber"), 1 },
                                         { QStringLiteral("toolsData"), toolsData }, { QStringLiteral("isContinue"), isContinue } });
    };
    // Looks up the tool and its field anew on each call, since a start may have replaced them. The
    // text "no field" tells a missing field from one that is there without a value, which shows
    // "-".
    const auto shown = [&](const QString &fieldId) {
        const QSharedPointer<DGuiTool> tool = step->getToolFromRole(QStringLiteral("tool"));
        for (const QSharedPointer<DGuiField> &field : tool->fields()->m_items) {
            if (field->fieldId() == fieldId)
                return field->target();
        }
        return QStringLiteral("no field");
    };
    QVERIFY(stepStarted(false));
    // Keys are made of role, field id and attribute: "tool.prog.target" sets the target of field
    // "prog" of the tool with role "tool". The number 1 is shown as the text "1".
    QVERIFY(step->updateTools(QVariantMap { { QStringLiteral("tool.prog.target"), 1 },
                                            { QStringLiteral("tool.torque.target"), QStringLiteral("4.50") },
                                            { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Unlocked") } }));
    QCOMPARE(shown(QStringLiteral("prog")), QStringLiteral("1"));

    step->sltPauseStep(step->getId());
    QVERIFY(reached(step.data(), c_instruction, c_stopStep));
    step->sltResumeStep(step->getId());
    QVERIFY(reached(step.data(), c_instruction, QStringLiteral("startStep"), 2));
    // The definitions come without values again, yet "1" and "4.50" must still be shown, because a
    // pause and a resume went before this start.
    QVERIFY(stepStarted(true));
    QCOMPARE(shown(QStringLiteral("prog")), QStringLiteral("1"));
    QCOMPARE(shown(QStringLiteral("torque")), QStringLiteral("4.50"));
    // What the step says after its start holds, as before the pause.
    QVERIFY(step->updateTools(QVariantMap { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Locked") } }));
    QCOMPARE(shown(QStringLiteral("lockStatus")), QStringLiteral("Locked"));

    // A start that is no resume defines the fields afresh.
    QVERIFY(stepStarted(true));
    QCOMPARE(shown(QStringLiteral("prog")), QStringLiteral("-"));
    QCOMPARE(shown(QStringLiteral("torque")), QStringLiteral("-"));
    // Each start is reported to the plant before the next test listens.
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_informationServerId, QStringLiteral("updateStatus"), 3));
}

void TstDGuiStepControl::skipStepReportsTheSkipBeforeItsComment()
{
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);
    // Taken before the request, as the lower bound for the comment's date.
    const QDateTime before = QDateTime::currentDateTime();

    step->sltSkipStep(step->getId(), QStringLiteral("c"));

    QCOMPARE(step->getStatus(), DAbstractGui::CeGsFailure);
    QCOMPARE(step->getProperty(QStringLiteral("comment")), QStringLiteral("c"));
    QVERIFY(reached(step.data(), c_command, QStringLiteral("skipStep")));
    QCOMPARE(m_bench.plugins().last(QUuid(step->getId()), c_command, QStringLiteral("skipStep")).data,
             (QVariantMap { { QStringLiteral("stepId"), step->getId() } }));

    // The comment is expected last, so once it is there the list is complete and can be checked by
    // position. Exactly two commands also means that starting the step sent none.
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("AddStepComment")));
    const auto commands = m_bench.traffic().commands();
    QCOMPARE(commands.size(), 2);
    QCOMPARE(commands.at(0).destination, RunEndpoints::c_informationServerId);
    QCOMPARE(commands.at(0).code, QStringLiteral("updateStatus"));
    QCOMPARE(commands.at(0).data, (QVariantMap { { QStringLiteral("lastStepStatus"), 11 } }));
    const QVariantMap comment = commands.at(1).data;
    QCOMPARE(comment.value(QStringLiteral("comment")), QVariant(QStringLiteral("c")));
    QCOMPARE(comment.value(QStringLiteral("commentOrigin")), QVariant(QStringLiteral("SKIP STEP")));
    // One second of slack lets a date without milliseconds pass: with a start at 10:00:00.700, a
    // comment dated 10:00:00 is still accepted.
    QVERIFY(comment.value(QStringLiteral("commentDate")).toDateTime() >= before.addSecs(-1));
}

void TstDGuiStepControl::skipActionOfTheCurrentActionEndsIt()
{
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);
    // The index counts from zero, so 1 selects the action "a2" that the messages below must name.
    step->setCurrentActionIndex(1);
    QCOMPARE(step->getCurrentActionIndex(), 1);
    QSignalSpy skip(step.data(), &DGuiStep::sigSkipAction);
    QSignalSpy current(step.data(), &DGuiStep::sigCurrentActionChanged);

    step->sltSkipStepAction(step->getId(), QStringLiteral("c"));

    QCOMPARE(skip.count(), 1);
    QCOMPARE(skip.first().at(0).toInt(), 1);
    QCOMPARE(skip.first().at(1).toString(), QStringLiteral("c"));
    // Ending the action has to change the current one; how many notifications that takes is left
    // open.
    QVERIFY(current.count() >= 1);
    QVERIFY(reached(step.data(), c_command, QStringLiteral("skipAction")));
    // The signal carries the action's index, while the instance and the results manager get its
    // id.
    QCOMPARE(m_bench.plugins().last(QUuid(step->getId()), c_command, QStringLiteral("skipAction")).data,
             (QVariantMap { { QStringLiteral("stepId"), step->getId() },
                            { QStringLiteral("actionId"), QStringLiteral("a2") } }));
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction")));
    const QVariantMap endAction =
        m_bench.traffic().commands(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction")).first().data;
    QCOMPARE(endAction.value(QStringLiteral("stepId")), QVariant(step->getId()));
    QCOMPARE(endAction.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a2")));
    QCOMPARE(endAction.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(endAction.value(QStringLiteral("results")), QVariant(QVariantMap()));
    QCOMPARE(endAction.value(QStringLiteral("status")), QVariant(4));
    QCOMPARE(endAction.value(QStringLiteral("comment")), QVariant(QStringLiteral("c")));
    QCOMPARE(endAction.value(QStringLiteral("commentOrigin")), QVariant(QStringLiteral("SKIP ACTION")));
    QVERIFY(endAction.contains(QStringLiteral("commentDate")));
}

// A step just started has no current action, and its index is then -1. The skip is still signalled
// and sent to the instance, but no "EndAction" may be recorded, as there is no action to end.
void TstDGuiStepControl::skipActionWithoutCurrentActionKeepsTheRecord()
{
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);
    QSignalSpy skip(step.data(), &DGuiStep::sigSkipAction);

    step->sltSkipStepAction(step->getId(), QStringLiteral("c"));

    QCOMPARE(skip.count(), 1);
    QCOMPARE(skip.first().at(0).toInt(), -1);
    QVERIFY(reached(step.data(), c_command, QStringLiteral("skipAction")));
    QCOMPARE(m_bench.plugins()
                 .last(QUuid(step->getId()), c_command, QStringLiteral("skipAction"))
                 .data.value(QStringLiteral("actionId")),
             QVariant(QString()));
    // The user input goes out after the skip: once it has arrived, any end-action would have too.
    step->setInput(QStringLiteral("marker"));
    QVERIFY(reached(step.data(), c_command, QStringLiteral("userInput")));
    QVERIFY(m_bench.traffic().commands(RunEndpoints::c_resultsManagerId, QStringLiteral("EndAction")).isEmpty());
}

// The action id sent is the number 1, although the step's actions are called a1 to a3 and none of
// them is current.
void TstDGuiStepControl::userInputAlwaysNamesActionOne()
{
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);
    step->setInput(QStringLiteral("abc"));
    QVERIFY(reached(step.data(), c_command, QStringLiteral("userInput")));
    QCOMPARE(m_bench.plugins().last(QUuid(step->getId()), c_command, QStringLiteral("userInput")).data,
             (QVariantMap { { QStringLiteral("stepId"), step->getId() },
                            { QStringLiteral("actionId"), 1 },
                            { QStringLiteral("userInput"), QStringLiteral("abc") } }));
}

void TstDGuiStepControl::anInputBeforeTheInstanceStartedReachesItsOrder()
{
    // The step answers an operator's input: it tells what it was given.
    const QVariantList script { QVariantMap { { QStringLiteral("waitFor"), QStringLiteral("userInput") },
                                              { QStringLiteral("eventType"), QStringLiteral("stepReturn") },
                                              { QStringLiteral("returns"),
                                                QVariantMap { { QStringLiteral("answered"), true } } } } };
    const QUuid id = QUuid::createUuid();
    const QSharedPointer<DGuiStep> step =
        m_bench.makeStep(StepBench::stepMap(id, { { QStringLiteral("script"), script } }), 1);
    QSignalSpy returned(step.data(), &DGuiStep::sigStepReturn);

    // The step is started, its instance still to be made: a scanned or
    // remote input may come in that very turn.
    step->sltStartStep(step->getId(), 1);
    step->setInput(QStringLiteral("early"));

    // It reaches the instance after "startStep", and the step's order takes it.
    QVERIFY(reached(step.data(), c_command, QStringLiteral("userInput")));
    // The complete list in order: the early input was neither lost nor sent ahead of "startStep",
    // nor sent twice.
    QCOMPARE(m_bench.plugins().names(id),
             (QStringList { QStringLiteral("Initialization"), QStringLiteral("startStep"),
                            QStringLiteral("userInput") }));
    QVERIFY(returned.wait(StationTest::c_eventuallyMs));
    QCOMPARE(returned.first().first().toMap().value(QStringLiteral("answered")), QVariant(true));
    step->sltStopStep(step->getId());
}

// Neither step was started and the slot takes no step id, so both forward the status, giving two
// commands. The status Failed goes out as 3.
void TstDGuiStepControl::sequenceStatusIsForwardedWithoutStepCheck()
{
    const QSharedPointer<DGuiStep> first = m_bench.makeStep(StepBench::stepMap(QUuid::createUuid()));
    const QSharedPointer<DGuiStep> second = m_bench.makeStep(StepBench::stepMap(QUuid::createUuid()));

    first->sltSequenceUpdateStatus(ResultsDatabaseStatus::SequenceStatus::Failed);
    second->sltSequenceUpdateStatus(ResultsDatabaseStatus::SequenceStatus::Failed);

    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdateSequenceStatus"), 2));
    // Filtered by destination only, so any other command to the results manager would fail the
    // comparison too.
    for (const auto &command : m_bench.traffic().commands(RunEndpoints::c_resultsManagerId))
        QCOMPARE(command.data, (QVariantMap { { QStringLiteral("sequenceStatus"), 3 } }));
}

void TstDGuiStepControl::requestsForAnotherStepChangeNothing()
{
    const QSharedPointer<DGuiStep> step = runningStep();
    QVERIFY(step);
    QSignalSpy skipAction(step.data(), &DGuiStep::sigSkipAction);
    // A valid id that belongs to no step here, so the requests can only be turned down by
    // comparing ids.
    const QString other = QUuid::createUuid().toString();

    step->sltStopStep(other);
    step->sltFinishPollingStep(other);
    step->sltPauseStep(other);
    step->sltResumeStep(other);
    step->sltSkipStep(other, QStringLiteral("c"));
    step->sltSkipStepAction(other, QStringLiteral("c"));

    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    QCOMPARE(skipAction.count(), 0);
    // Sent after the refused requests: once it has arrived, a message from one of them would be in
    // the list of names as well.
    step->setInput(QStringLiteral("marker"));
    QVERIFY(reached(step.data(), c_command, QStringLiteral("userInput")));
    QCOMPARE(m_bench.plugins().names(QUuid(step->getId())),
             (QStringList { QStringLiteral("Initialization"), QStringLiteral("startStep"),
                            QStringLiteral("userInput") }));
    QVERIFY(m_bench.traffic().commands().isEmpty());
}

void TstDGuiStepControl::refusedRequestsSendNothing()
{
    // A step that never ran cannot be paused, resumed, skipped or stopped.
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(QUuid::createUuid()));
    // Must exist before the requests, since it counts the lines logged while they run.
    LogCapture log;
    step->sltPauseStep(step->getId());
    step->sltResumeStep(step->getId());
    step->sltSkipStep(step->getId(), QStringLiteral("c"));
    step->sltStopStep(step->getId());
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsWaiting);
    // One line for each of the four requests above; the step stays waiting throughout.
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to update status from")), 4);

    // A running step without instance still fails on a stop; there is nothing to stop.
    const QSharedPointer<DGuiStep> unbound = m_bench.makeStep(
        StepBench::stepMap(QUuid::createUuid(), { { QStringLiteral("status"), int(DAbstractGui::CeGsRunning) } }));
    unbound->sltStopStep(unbound->getId());
    QCOMPARE(unbound->getStatus(), DAbstractGui::CeGsFailure);
    // Covers both steps, as the traffic was last cleared before this test began.
    QVERIFY(m_bench.traffic().commands().isEmpty());
}

// Runs with a QCoreApplication, so no display is needed. The include after it brings in the
// meta-object code that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TstDGuiStepControl)
#include "tst_d_gui_step_control.moc"
