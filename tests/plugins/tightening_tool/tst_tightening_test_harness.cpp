// The tightening step's tests stand on the test tool and the runner
// endpoint: their answers, records and timings must hold first.

#include <sequence_plugin_records.h>
#include <step_runner.h>
#include <step_under_test.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <monotonic_clock.h>
#include <test_support/wait_helpers.h>

#include <QTest>

using StationTest::SequencePluginRecords;
using StationTest::StepRunner;
using StationTest::TestTighteningTool;
using StationTest::waitUntil;

namespace {

//! What one instruction sent by the test got back.
struct Exchange
{
    // The number the instruction runner gave the instruction; tests use it to ask whether the
    // order still runs and to stop it.
    qulonglong id = 0;
    // In arrival order. For a recurrent order this includes the closing reply that carries
    // "orderFinished".
    QList<QVariantMap> replies;
    QList<int> errors;
};

// For example, scriptEntry("stepFinished", {}, "skipStep") gives {"eventType": "stepFinished",
// "returns": {}, "waitFor": "skipStep"}. Without a third argument the "waitFor" key is absent, so
// the entry names no command to wait for.
QVariantMap scriptEntry(const QString &eventType, const QVariantMap &returns = QVariantMap(),
                        const QString &waitFor = QString())
{
    QVariantMap entry { { QStringLiteral("eventType"), eventType }, { QStringLiteral("returns"), returns } };
    if (!waitFor.isEmpty())
        entry.insert(QStringLiteral("waitFor"), waitFor);
    return entry;
}

} // namespace

// The tests share one bench, messenger and instruction runner, so each makes its own tools and
// steps and removes them at its end. A failed check returns early from a test; the instances it
// leaves behind go with the bench.
class TstTighteningTestHarness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void toolAnswersAsItsRole_data();
    void toolAnswersAsItsRole();
    void toolKnowsOnlyItsRoleInstructions();
    void recurrentOrdersCarryPushedReplies_data();
    void recurrentOrdersCarryPushedReplies();
    void scriptedAnswersReplaceTheRoleAnswers();
    void silentToolNeverAnswers();
    void toolAnswersWithAnError();

    void runnerInitialisesStartsAndStopsTheStep();
    void runnerSendsSpecialCommandsAndAnswersEvents();
    void runnerReportsARefusedInitialization();
    void stepUnderTestSetsUpAndTakesDownOneStep();

private:
    QSharedPointer<Exchange> send(const QUuid &objectId, const QString &command,
                                  const QVariantMap &parameters = QVariantMap(), int timeoutMs = 5000);

    StationTest::TighteningStepBench *m_bench = nullptr;
    // Context object of the bus error connection and of the reply and error callbacks, which ties
    // them to the test's thread and to the life of this object.
    QObject m_context;
    QSharedPointer<DMessenger> m_messenger;
    DInstructionRunner *m_runner = nullptr;
    // Codes of the bus errors the messenger received, whichever instruction they concern. It is
    // not emptied between tests, so a test that reads it clears it first.
    QList<int> m_busErrors;
};

// The order matters: the messenger can connect once the bench has its manager running, and the
// instruction runner is built on the connected messenger.
void TstTighteningTestHarness::initTestCase()
{
    m_bench = new StationTest::TighteningStepBench;
    // The runner is proven against the sequence test step, which replays a script.
    QVERIFY(m_bench->start({ SequencePluginRecords::stepPluginFile() }));
    m_messenger = DMessenger::createAndInitMessenger(QStringLiteral("Tester"), QUuid::createUuid(), &m_context);
    QVERIFY(m_messenger->connectToManager());
    // With m_context as receiver the lambda runs on the test's thread, so m_busErrors needs no
    // lock.
    connect(m_messenger.data(), &DMessenger::sigReceiveABusError, &m_context,
            [this](qulonglong, const QUuid &, IMessenger::EnErrorCode code, const QVariantMap &) {
                m_busErrors.append(int(code));
            });
    m_runner = new DInstructionRunner(m_messenger, &m_context);
}

// The instruction runner goes first, while the instances its orders concern still exist. Both
// pointers may be null here, which delete accepts.
void TstTighteningTestHarness::cleanupTestCase()
{
    delete m_runner;
    m_runner = nullptr;
    delete m_bench;
    m_bench = nullptr;
}

// Sends one instruction and returns at once; the result fills in while the caller runs the event
// loop, usually through waitUntil(). The caller has to keep the returned pointer, since it is what
// keeps the exchange alive.
QSharedPointer<Exchange> TstTighteningTestHarness::send(const QUuid &objectId, const QString &command,
                                                         const QVariantMap &parameters, int timeoutMs)
{
    auto exchange = QSharedPointer<Exchange>::create();
    // The callbacks hold a weak pointer because they can outlive the test that sent the
    // instruction, as with a silenced order. A reply that comes after the exchange is gone is then
    // dropped instead of being written to freed memory.
    QWeakPointer<Exchange> weak = exchange;
    exchange->id = m_runner->sendAnInstruction(
        objectId, command, parameters,
        DReplyCallback(&m_context,
                       [weak](qulonglong, const QVariantMap &reply) {
                           if (const auto held = weak.toStrongRef())
                               held->replies.append(reply);
                           return true;
                       }),
        timeoutMs,
        DErrorCallback(&m_context, [weak](qulonglong, IMessenger::EnErrorCode code, const QVariantMap &) {
            // Kept apart from m_busErrors: these codes concern this one instruction.
            if (const auto held = weak.toStrongRef())
                held->errors.append(int(code));
            return true;
        }));
    return exchange;
}

// One row for each one-shot instruction of the roles tried here, with the answer the role gives
// when nothing is scripted. The parameters do not influence the answer; they are there to be found
// again in the tool's record.
void TstTighteningTestHarness::toolAnswersAsItsRole_data()
{
    // QFETCH finds the columns by these names, so a renamed column has to be renamed in the test
    // function too.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("answer");

    QTest::newRow("tool direction") << "tool" << "getDirection" << QVariantMap()
                                    << QVariantMap { { "direction", false } };
    // The nested maps are compared by content, so a difference in "torque" inside "presetData"
    // fails the row as well.
    QTest::newRow("tool frees") << "tool" << "startTightening" << QVariantMap { { "program", 5 }, { "locking", 2 } }
                                << QVariantMap { { "lockingData", QVariantMap { { "lockStatus", "unlocked" } } },
                                                 { "presetData", QVariantMap { { "tcamActm", 0 }, { "torque", 1250 } } } };
    QTest::newRow("tool locks") << "tool" << "stopTightening" << QVariantMap()
                                << QVariantMap { { "lockStatus", "locked" } };
    QTest::newRow("points") << "positioning" << "loadPoints"
                            << QVariantMap { { "points", QVariantList { QVariantMap { { "pointId", 3 } } } } }
                            << QVariantMap { { "doneOk", true } };
    QTest::newRow("target") << "positioning" << "setTarget" << QVariantMap { { "targetId", 3 } }
                            << QVariantMap { { "doneOk", true } };
    QTest::newRow("point state") << "positioning" << "getPointState" << QVariantMap { { "mode", true } }
                                 << QVariantMap { { "pointId", 0 }, { "pointState", 0 } };
    // The expected answer is an empty map, which still has to arrive as a reply: the list of
    // replies holds one entry, and that entry is empty.
    QTest::newRow("bit") << "bitSocket" << "setBit" << QVariantMap { { "program", 2 } } << QVariantMap();
    QTest::newRow("alarm status") << "bitSocket" << "getAlarmStatus" << QVariantMap()
                                  << QVariantMap { { "ready", false } };
}

void TstTighteningTestHarness::toolAnswersAsItsRole()
{
    QFETCH(QString, role);
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, answer);

    const QUuid toolId = m_bench->addTool(role);
    QVERIFY(!toolId.isNull());
    // A sending command puts its reply time-out among the parameters, as here.
    QVariantMap sent = parameters;
    // The record has to split this off again: {"program": 5, "locking": 2, "replyTimeout": 4000}
    // is sent, and {"program": 5, "locking": 2} with a time-out of 4000 is recorded.
    sent.insert(QStringLiteral("replyTimeout"), 4000);
    const auto exchange = send(toolId, command, sent, 4000);
    QVERIFY(waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(exchange->replies.first(), answer);

    TestTighteningTool &tool = m_bench->tool(toolId);
    // The reply comes over the bus and the record through a queued signal, so having the one does
    // not prove that the other is in.
    QVERIFY(tool.waitForRecords(command));
    // Comparing the whole list also shows that the end of a one-shot order leaves no stop record.
    QCOMPARE(tool.commands(), QStringList { command });
    QCOMPARE(tool.last(command).parameters, parameters);
    QCOMPARE(tool.last(command).replyTimeout, 4000);
    // An empty record, which last() returns when it finds none, would have 0 here.
    QVERIFY(tool.last(command).atMs > 0);
    // A one-shot order ends with its answer.
    QVERIFY(waitUntil([&] { return !m_runner->isInstructionRunning(exchange->id); }));
    // Counted after the order has ended, so that a second reply or a separate closing one would
    // show up.
    QCOMPARE(exchange->replies.size(), 1);
    QVERIFY(m_bench->remove(toolId));
}

// "startTightening" belongs to the "tool" role. Sent to a "positioning" instance it has to come
// back as an error, with no reply and without reaching the tool's records.
void TstTighteningTestHarness::toolKnowsOnlyItsRoleInstructions()
{
    const QUuid positioningId = m_bench->addTool(QStringLiteral("positioning"));
    QVERIFY(!positioningId.isNull());
    const auto exchange = send(positioningId, QStringLiteral("startTightening"));
    QVERIFY(waitUntil([&] { return !exchange->errors.isEmpty(); }));
    QVERIFY(exchange->replies.isEmpty());
    QVERIFY(m_bench->tool(positioningId).records().isEmpty());
    QVERIFY(m_bench->remove(positioningId));
}

// The stop name is a column of its own because a stop is recorded under that name, and it does not
// follow from the instruction: "startDetection" and "startListening" both stop with
// "stopListening".
void TstTighteningTestHarness::recurrentOrdersCarryPushedReplies_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("pushed");

    // The pushed maps have the shape a step would receive from such an element, but the tool
    // passes them on without looking into them.
    QTest::newRow("tool results") << "tool" << "startListening" << "stopListening" << QVariantMap()
                                  << QVariantMap { { "eventData", QVariantMap { { "eventCountNo", 4 }, { "status", 1 } } } };
    QTest::newRow("point states") << "positioning" << "pollPointState" << "stopPollPointState"
                                  << QVariantMap { { "mode", true } }
                                  << QVariantMap { { "pointState", 2 }, { "pointId", 3 } };
    QTest::newRow("tray") << "bitSocket" << "startListening" << "stopListening" << QVariantMap()
                          << QVariantMap { { "ready", true } };
    QTest::newRow("units found") << "detector" << "startDetection" << "stopListening" << QVariantMap()
                                 << QVariantMap { { "lastResults",
                                                    QVariantList { QVariantMap { { "sn", "T-17" }, { "mac", "00:11" } } } } };
}

void TstTighteningTestHarness::recurrentOrdersCarryPushedReplies()
{
    QFETCH(QString, role);
    QFETCH(QString, command);
    QFETCH(QString, stopName);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, pushed);

    const QUuid toolId = m_bench->addTool(role);
    QVERIFY(!toolId.isNull());
    TestTighteningTool &tool = m_bench->tool(toolId);
    const auto exchange = send(toolId, command, parameters);
    // A push reaches the orders open at that moment, so one sent before the instruction arrived
    // would be lost and return 0.
    QVERIFY(tool.waitForOpenOrder(command));
    // An order open in the tool does not prove that the instruction runner already knows it as
    // recurrent, so this is waited for as well before the order is used and stopped.
    QVERIFY(waitUntil([&] { return m_runner->isReccurrentInstruction(exchange->id); }));
    // Being recurrent, the instruction has no default answer: whatever arrives from here on was
    // pushed.
    QVERIFY(exchange->replies.isEmpty());

    // A tool that reports the same thing twice is heard twice.
    QCOMPARE(tool.push(command, pushed), 1);
    QCOMPARE(tool.push(command, pushed), 1);
    // Both replies have to be there before the stop is sent, as the closing reply joins the same
    // list afterwards.
    QVERIFY(waitUntil([&] { return exchange->replies.size() == 2; }));
    QCOMPARE(exchange->replies.at(0), pushed);
    QCOMPARE(exchange->replies.at(1), pushed);

    // Zero would mean that no stop went out.
    QVERIFY(m_runner->stopTheInstruction(exchange->id) != 0);
    QVERIFY(tool.waitForRecords(stopName));
    QCOMPARE(tool.commands(), (QStringList { command, stopName }));
    // The tool's stop record is not enough to go by: the closing reply travels back separately,
    // and it marks the end for the sender.
    QVERIFY(waitUntil([&] {
        return !exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished"));
    }));
    // The ended order has left the tool's open orders, so the same push that returned 1 before now
    // returns 0.
    QCOMPARE(tool.openOrders(command), 0);
    QCOMPARE(tool.push(command, pushed), 0);
    QVERIFY(m_bench->remove(toolId));
}

void TstTighteningTestHarness::scriptedAnswersReplaceTheRoleAnswers()
{
    const QUuid positioningId = m_bench->addTool(QStringLiteral("positioning"));
    QVERIFY(!positioningId.isNull());
    TestTighteningTool &tool = m_bench->tool(positioningId);
    // "orderFinished" is part of the scripted reply on purpose: the map has to come through as the
    // test wrote it, even with a key that closing replies also carry.
    const QVariantMap refused { { QStringLiteral("doneOk"), false }, { QStringLiteral("orderFinished"), true } };
    tool.setAnswer(QStringLiteral("loadPoints"), TestTighteningTool::reply(refused));
    tool.setAnswer(QStringLiteral("getPointState"),
                   TestTighteningTool::reply({ { QStringLiteral("pointState"), 2 } }, 300));

    const auto load = send(positioningId, QStringLiteral("loadPoints"), { { QStringLiteral("points"), QVariantList() } });
    QVERIFY(waitUntil([&] { return !load->replies.isEmpty(); }));
    QCOMPARE(load->replies.first(), refused);

    // Taken before the send, so the span covers the way there, the 300 ms delay and the way back.
    // There is no upper bound, since a loaded machine may take longer.
    const qint64 sentAt = TighteningTest::monotonicMs();
    const auto state = send(positioningId, QStringLiteral("getPointState"));
    QVERIFY(waitUntil([&] { return !state->replies.isEmpty(); }));
    QVERIFY(TighteningTest::monotonicMs() - sentAt >= 300);
    // A script replaces the role's answer as a whole and is not merged with it: the default
    // "pointId" is absent.
    QCOMPARE(state->replies.first(), (QVariantMap { { QStringLiteral("pointState"), 2 } }));

    // The same instance goes back to {"doneOk": true} without being made again.
    tool.clearAnswers();
    const auto again = send(positioningId, QStringLiteral("loadPoints"), { { QStringLiteral("points"), QVariantList() } });
    QVERIFY(waitUntil([&] { return !again->replies.isEmpty(); }));
    QCOMPARE(again->replies.first(), (QVariantMap { { QStringLiteral("doneOk"), true } }));
    QVERIFY(m_bench->remove(positioningId));
}

void TstTighteningTestHarness::silentToolNeverAnswers()
{
    const QUuid toolId = m_bench->addTool(QStringLiteral("tool"));
    QVERIFY(!toolId.isNull());
    TestTighteningTool &tool = m_bench->tool(toolId);

    // One instruction silenced: the next one, answered, comes back while the silenced one stays open.
    tool.setAnswer(QStringLiteral("stopTightening"), TestTighteningTool::silence());
    // The silenced instruction is sent first, so an answer to it would be due before the one to
    // "getDirection". That makes the empty list below a sign of silence, not of a reply still on
    // its way.
    const auto silenced = send(toolId, QStringLiteral("stopTightening"));
    const auto answered = send(toolId, QStringLiteral("getDirection"));
    QVERIFY(waitUntil([&] { return !answered->replies.isEmpty(); }));
    // Proves that the instruction did reach the tool, since a lost one would have no reply either.
    QVERIFY(tool.waitForRecords(QStringLiteral("stopTightening")));
    QVERIFY(silenced->replies.isEmpty());

    // The whole tool silent: recorded, never answered.
    tool.clearAnswers();
    tool.setSilent(true);
    const auto mute = send(toolId, QStringLiteral("startTightening"), { { QStringLiteral("program"), 1 } });
    // Silence has to last until the instruction has arrived; switched off sooner, the tool could
    // answer it as usual.
    QVERIFY(tool.waitForRecords(QStringLiteral("startTightening")));
    tool.setSilent(false);
    const auto heard = send(toolId, QStringLiteral("getDirection"));
    QVERIFY(waitUntil([&] { return !heard->replies.isEmpty(); }));
    QVERIFY(mute->replies.isEmpty());
    // The first order stays unanswered even after clearAnswers() and setSilent(false): the answer
    // is chosen when an instruction comes, and later changes do not revive it.
    QVERIFY(silenced->replies.isEmpty());

    tool.clearRecords();
    QVERIFY(tool.records().isEmpty());
    QVERIFY(m_bench->remove(toolId));
}

void TstTighteningTestHarness::toolAnswersWithAnError()
{
    const QUuid trayId = m_bench->addTool(QStringLiteral("bitSocket"));
    QVERIFY(!trayId.isNull());
    m_bench->tool(trayId).setAnswer(QStringLiteral("getAlarmStatus"), TestTighteningTool::error(1));
    // Earlier tests may have left codes here, so the list is emptied for the code found below to
    // come from this instruction.
    m_busErrors.clear();
    const auto exchange = send(trayId, QStringLiteral("getAlarmStatus"));
    // The error is observed through the messenger's signal, while the exchange shows that no reply
    // came with it.
    QVERIFY(waitUntil([&] { return m_busErrors.contains(1); }));
    QVERIFY(exchange->replies.isEmpty());
    QVERIFY(m_bench->remove(trayId));
}

// Follows one step through its whole life: initialised with a tool, started, heard through its
// events, then stopped. The script has no "waitFor", so both events follow from the start alone.
void TstTighteningTestHarness::runnerInitialisesStartsAndStopsTheStep()
{
    const QUuid toolId = m_bench->addTool(QStringLiteral("tool"));
    const QUuid stepId = m_bench->addStep(SequencePluginRecords::stepPluginId());
    QVERIFY(!toolId.isNull() && !stepId.isNull());
    StepRunner runner(stepId);
    QVERIFY(runner.isConnected());
    const QVariantList script { scriptEntry(QStringLiteral("stepStarted"), { { QStringLiteral("actionsNumber"), 1 } }),
                                scriptEntry(QStringLiteral("stepFinished"), { { QStringLiteral("doneOk"), true } }) };
    // The first map tells the step which instance plays which role; the second is the step's own
    // description, with the script it replays.
    QVERIFY(runner.initialize({ { QStringLiteral("tool"), toolId } },
                              { { QStringLiteral("id"), QStringLiteral("S1") }, { QStringLiteral("script"), script } }));

    const qint64 startedAt = TighteningTest::monotonicMs();
    QVERIFY(runner.start() != 0);
    QVERIFY(runner.waitForAcknowledge());
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner.eventTypes(), (QStringList { QStringLiteral("stepStarted"), QStringLiteral("stepFinished") }));
    const StepRunner::Event started = runner.last(QStringLiteral("stepStarted"));
    // The script gave "actionsNumber" alone; "stepId" is added on the way, from the "id" of the
    // step's description.
    QCOMPARE(started.returns,
             (QVariantMap { { QStringLiteral("actionsNumber"), 1 }, { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    QVERIFY(started.atMs >= startedAt);
    QCOMPARE(runner.indexOf(QStringLiteral("stepFinished")), 1);
    // The search starts at index 1, past the "stepStarted" at 0, and so finds nothing: indexOf()
    // takes its second argument as the first index to look at.
    QCOMPARE(runner.indexOf(QStringLiteral("stepStarted"), 1), -1);
    // "stepFinished" is an event like the others. The start order stays open until the stop below
    // ends it.
    QVERIFY(!runner.hasEnded());

    runner.stop();
    QVERIFY(runner.waitForEnd());
    QVERIFY(runner.finalReply().contains(QStringLiteral("commandStopped")));
    QVERIFY(runner.endedAtMs() >= runner.stopSentAtMs());
    // Completes the comparison above, which would hold trivially if the stop time had been left at
    // 0.
    QVERIFY(runner.stopSentAtMs() > 0);
    // The final reply is the end, not one more event.
    QCOMPARE(runner.events().size(), 2);
    QVERIFY(runner.errors().isEmpty());
    // The step goes before the tool it was given, the same order the bench follows: uppers first.
    QVERIFY(m_bench->remove(stepId));
    QVERIFY(m_bench->remove(toolId));
}

void TstTighteningTestHarness::runnerSendsSpecialCommandsAndAnswersEvents()
{
    const QUuid stepId = m_bench->addStep(SequencePluginRecords::stepPluginId());
    QVERIFY(!stepId.isNull());
    StepRunner runner(stepId);
    const QVariantMap parameters { { QStringLiteral("ext"), QStringLiteral("[]") } };
    // Three of the four entries wait for a command, so the sequence cannot advance unless each
    // command arrives: the runner's automatic answer releases "stepStarted", skipAction() releases
    // "actionFinished" and skipStep() releases "stepFinished".
    const QVariantList script {
        scriptEntry(QStringLiteral("updateSequenceParameters")),
        scriptEntry(QStringLiteral("stepStarted"), {}, QStringLiteral("UpdateSequenceParameters")),
        scriptEntry(QStringLiteral("actionFinished"), {}, QStringLiteral("skipAction")),
        scriptEntry(QStringLiteral("stepFinished"), {}, QStringLiteral("skipStep")),
    };
    QVERIFY(runner.initialize({}, { { QStringLiteral("id"), QStringLiteral("S2") }, { QStringLiteral("script"), script } }));
    // Set before the start, because the first event comes without waiting and needs its answer
    // ready. The event and the command answering it differ just in the case of the first letter.
    runner.answerEvent(QStringLiteral("updateSequenceParameters"), QStringLiteral("UpdateSequenceParameters"),
                       { { QStringLiteral("parameters"), parameters } });
    runner.start();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted")));

    runner.skipAction(QStringLiteral("S2"), QStringLiteral("a1"));
    QVERIFY(runner.waitForEvent(QStringLiteral("actionFinished")));
    runner.skipStep(QStringLiteral("S2"));
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    // Each event appears once and in script order, so no command released more than the entry
    // waiting for it.
    QCOMPARE(runner.eventTypes(),
             (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                            QStringLiteral("actionFinished"), QStringLiteral("stepFinished") }));
    runner.stop();
    QVERIFY(runner.waitForEnd());
    QVERIFY(m_bench->remove(stepId));
}

// The refusal is told by the return value of initialize(). The instance exists all the same and
// has to be removed like any other.
void TstTighteningTestHarness::runnerReportsARefusedInitialization()
{
    const QUuid stepId = m_bench->addStep(SequencePluginRecords::stepPluginId());
    QVERIFY(!stepId.isNull());
    StepRunner runner(stepId);
    QVERIFY(!runner.initialize({}, { { QStringLiteral("initFails"), true } }));
    QVERIFY(m_bench->remove(stepId));
}

void TstTighteningTestHarness::stepUnderTestSetsUpAndTakesDownOneStep()
{
    StationTest::StepUnderTest step(*m_bench, SequencePluginRecords::stepPluginId());
    const QVariantList script { scriptEntry(QStringLiteral("stepStarted")) };
    // Starts as false, so the check after start() fails both when the callback did not run and
    // when what it looked at was not as expected.
    bool beforeStartRan = false;
    QVERIFY(step.start({ { QStringLiteral("id"), QStringLiteral("S3") }, { QStringLiteral("script"), script } },
                       { QStringLiteral("tool"), QStringLiteral("bitSocket") }, [&] {
                           // The tools exist and the step is initialised, not yet started.
                           beforeStartRan = !step.toolId(QStringLiteral("bitSocket")).isNull()
                               && step.hasRunner() && step.runner().events().isEmpty();
                       }));
    QVERIFY(beforeStartRan);
    QVERIFY(step.runner().waitForEvent(QStringLiteral("stepStarted")));
    // The ids are copied while the step is up, because they are needed after tearDown() to ask the
    // manager whether the instances are gone.
    const QUuid stepId = step.stepId();
    const QList<QUuid> toolIds { step.toolId(QStringLiteral("tool")), step.toolId(QStringLiteral("bitSocket")) };
    QVERIFY(!toolIds.contains(QUuid()));
    // Compares addresses: the step hands out the bench's own hold on the tool, so scripts and
    // records are shared whichever way a test reaches it.
    QCOMPARE(&step.tool(QStringLiteral("tool")), &m_bench->tool(toolIds.first()));

    QVERIFY(step.tearDown());
    QVERIFY(!step.hasRunner());
    QVERIFY(!m_bench->manager().manager()->getElement(stepId));
    // Tearing down covers the tools made for the step as well as the step itself.
    for (const QUuid &id : toolIds)
        QVERIFY(!m_bench->manager().manager()->getElement(id));

    // A step that refuses its initialisation is no start, and is taken down all the same.
    QVERIFY(!step.start({ { QStringLiteral("initFails"), true } }));
    const QUuid refusedId = step.stepId();
    // The id is set although start() failed: the instance was made, and it was the initialisation
    // that it refused.
    QVERIFY(!refusedId.isNull());
    QVERIFY(step.tearDown());
    QVERIFY(!m_bench->manager().manager()->getElement(refusedId));
}

// Gives the tests a QCoreApplication, which the queued signals and the waits depend on, without
// needing a display.
QTEST_GUILESS_MAIN(TstTighteningTestHarness)
#include "tst_tightening_test_harness.moc"
