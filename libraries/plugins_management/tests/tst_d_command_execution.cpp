/*
 * Follows commands from the instruction that starts them to their last Reply, over a relay that is
 * made anew for each test. A scripted caller instructs an upper plug-in, whose command instructs
 * scripted peers below it; the test sends their acknowledgements, replies and errors by hand. The
 * outcome is read from the caller's Reply, from the "dropped" signal and from the bus traffic.
 * Some tests put an instruction runner in the caller's place, or a real plug-in in that of the
 * peer below. Plug-ins are set up through runHere() before anything is sent to them.
 */
#include "bus_relay.h"
#include <plugins_management/bus/d_instruction.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/workers/d_local_destination.h>
#include "test_plugin.h"
#include "scripted_peer.h"
#include "signal_log.h"
#include "test_commands.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QThread>
#include <QtTest>

using namespace PluginTest;
using StationTest::BusMessage;
using StationTest::SignalLog;

namespace {

//! Records the signals of the sub-instruction that the running "doOnce" sent; false when there is none.
bool watchInstruction(TestPlugin *plugin, SignalLog &log)
{
    // Written by the lambda and returned right after runHere(), which relies on runHere() coming
    // back only once the lambda has run.
    bool watched = false;
    plugin->runHere([plugin, &log, &watched] {
        OneShotCommand *command = plugin->runningCommand<OneShotCommand>();
        auto *instruction = command
            ? dynamic_cast<DInstruction *>(command->getInstruction(command->instructionId()).data())
            : nullptr;
        if (!instruction)
            return;
        // Signals emitted before this point are lost, so the caller has to watch before it lets
        // the device acknowledge.
        log.watch(instruction, &DInstruction::sigInstructionSent, QStringLiteral("sent"));
        log.watch(instruction, &DInstruction::sigReplyReceived, QStringLiteral("reply"));
        log.watch(instruction, &DInstruction::sigInstructionFinished, QStringLiteral("finished"));
        watched = true;
    });
    return watched;
}

//! Waits until \a peer has the Acknowledge of its message \a messageId.
bool waitForAcknowledgeOf(const StationTest::ScriptedPeer &peer, qulonglong messageId)
{
    // Matches the message by its id, because a peer may already hold acknowledgements of earlier
    // messages, which a plain wait for the type would accept.
    return StationTest::waitUntil([&] {
        for (const BusMessage &message : peer.received(IMessenger::Acknowledge)) {
            if (message.body.value("originalMessageId").toULongLong() == messageId)
                return true;
        }
        return false;
    });
}

} // namespace

class TestDCommandExecution : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsAOneShotCommandThroughALowerElement();
    void finishesAfterTheLastOfTwoSubInstructions();
    void finishesAtOnceWhenASubInstructionFails();
    void stopsAnInstructionAcknowledgedAfterTheCommandEnded();
    void endsWhenTheLowerElementRefuses();
    void endsUndoneOnceWhenTheLowerElementFails_data();
    void endsUndoneOnceWhenTheLowerElementFails();
    void endsUndoneWhenTheLowerElementReportsAFailure_data();
    void endsUndoneWhenTheLowerElementReportsAFailure();
    void runsAndStopsARecurrentOrder();
    void endsAtOnceWhenTheCommandRefusesToStart_data();
    void endsAtOnceWhenTheCommandRefusesToStart();
    void aRunnerHearsARefusedStartOnceAndLetsGo_data();
    void aRunnerHearsARefusedStartOnceAndLetsGo();
    void goesWithItsPluginWhileOrdersRun();

private:
    // Made anew by init() for every row, so counts of recorded messages start from nothing. Its
    // received() is asked by message type and by the receiver's id.
    StationTest::ScopedBusRelay *m_relay = nullptr;
    StationTest::ScriptedPeer *m_caller = nullptr;
};

void TestDCommandExecution::initTestCase()
{
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
}

void TestDCommandExecution::init()
{
    // The relay has to exist before the caller connects to it, and cleanup() takes them down the
    // other way round. Both pointers are set again here before the next row, so cleanup() does not
    // reset them.
    m_relay = new StationTest::ScopedBusRelay;
    m_caller = new StationTest::ScriptedPeer;
    QVERIFY(m_caller->connectToRelay());
}

void TestDCommandExecution::cleanup()
{
    delete m_caller;
    delete m_relay;
}

namespace {

//! An upper plug-in running "doOnce" with a scripted device below it.
struct OneShotRun
{
    // A failed QVERIFY only leaves this constructor, and the test that made the object runs on.
    // That is why tests check currentTestFailed() straight after building a run. On success the
    // device already holds the sub-instruction, so a test can begin with answering it.
    OneShotRun(StationTest::ScriptedPeer &caller, const QVariantMap &parameters, int replyTimeout)
        : upper(QStringLiteral("Upper"))
    {
        QVERIFY(device.connectToRelay());
        log.watch(upper.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
        upper->runHere([this] {
            upper->declareInstructionCommand(new OneShotCommand);
            upper->setLowers({ { QStringLiteral("device"), device.id() } });
        });
        caller.send(upper->objectId(), IMessenger::Instruction,
                    { { "commandName", "doOnce" }, { "instructionParameters", parameters },
                      { "replyTimeout", replyTimeout } });
        QVERIFY(device.waitFor(IMessenger::Instruction));
    }

    // Members are built in this order and destroyed in reverse: the device exists before the
    // plug-in that is given its id, and is still there while the plug-in is destroyed.
    StationTest::ScriptedPeer device;
    PluginOnThread upper;
    SignalLog log;
};

} // namespace

void TestDCommandExecution::runsAOneShotCommandThroughALowerElement()
{
    OneShotRun run(*m_caller, {}, 9000);
    if (QTest::currentTestFailed())
        return;
    StationTest::ScriptedPeer &device = run.device;
    PluginOnThread &upper = run.upper;
    SignalLog &log = run.log;
    const BusMessage instruction = device.last(IMessenger::Instruction);
    QCOMPARE(instruction.src, upper->objectId());
    QCOMPARE(instruction.body.value("commandName").toString(), QStringLiteral("read"));
    // The sub-instruction gets nine tenths of the caller's time: 9000 * 0.9 = 8100. It thus gives
    // up while the caller still waits. The same figure is repeated inside the parameters, checked
    // below.
    QCOMPARE(instruction.body.value("replyTimeout").toInt(), 8100);
    const QVariantMap parameters = instruction.body.value("instructionParameters").toMap();
    QCOMPARE(parameters.value("replyTimeout").toInt(), 8100);
    // Despite its place in the parameters, this is the id under which the upper plug-in's own
    // instruction signals are logged, as the "sent" check below shows.
    const quint64 instructionId = parameters.value("parentInstructionId").toULongLong();
    QVERIFY(instructionId != 0);

    // Before the acknowledgement, since "sent" carries the order id 5 that the device only gives
    // with it.
    QVERIFY(watchInstruction(upper.get(), log));
    device.acknowledgeInstruction(instruction, 5);
    QVERIFY(log.waitFor(QStringLiteral("sent")));
    QCOMPARE(log.last(QStringLiteral("sent")), QVariantList({ instructionId, 5ULL }));

    device.reply(upper->objectId(), 5, { { "value", 9 } });
    QVERIFY(log.waitFor(QStringLiteral("finished")));
    QCOMPARE(log.last(QStringLiteral("reply")).at(1).toMap(), QVariantMap({ { "value", 9 } }));
    QCOMPARE(log.last(QStringLiteral("finished")), QVariantList({ instructionId, true }));
    // The same log also takes "dropped", which may already have followed, so only the first three
    // names are compared.
    QCOMPARE(log.names().mid(0, 3), QStringList({ "sent", "reply", "finished" }));

    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    QCOMPARE(m_caller->last(IMessenger::Reply).body.value("replyData").toMap(), QVariantMap({ { "value", 9 } }));
    QVERIFY(log.waitFor(QStringLiteral("dropped")));
    QVERIFY(device.waitFor(IMessenger::Acknowledge));
}

namespace {

//! An upper plug-in running "twoSteps" with a scripted device and driver below it.
struct TwoStepRun
{
    // Both instructions are waited for before either is answered, so the command sends the second
    // without waiting for the first. Which peer gets which step is chosen by the target names,
    // which must be those given to setLowers().
    TwoStepRun(StationTest::ScriptedPeer &caller, const QString &firstTarget, const QString &secondTarget)
        : upper(QStringLiteral("Upper"))
    {
        QVERIFY(device.connectToRelay() && driver.connectToRelay());
        log.watch(upper.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
        upper->runHere([this] {
            upper->declareInstructionCommand(new TwoStepCommand);
            upper->setLowers({ { QStringLiteral("device"), device.id() }, { QStringLiteral("driver"), driver.id() } });
        });
        caller.send(upper->objectId(), IMessenger::Instruction,
                    { { "commandName", "twoSteps" },
                      { "instructionParameters",
                        QVariantMap { { "firstTarget", firstTarget }, { "firstCommand", "a" },
                                      { "secondTarget", secondTarget }, { "secondCommand", "b" } } } });
        QVERIFY(device.waitFor(IMessenger::Instruction));
        QVERIFY(driver.waitFor(IMessenger::Instruction));
    }

    StationTest::ScriptedPeer device;
    StationTest::ScriptedPeer driver;
    PluginOnThread upper;
    SignalLog log;
};

} // namespace

void TestDCommandExecution::finishesAfterTheLastOfTwoSubInstructions()
{
    TwoStepRun run(*m_caller, QStringLiteral("device"), QStringLiteral("driver"));
    if (QTest::currentTestFailed())
        return;
    run.device.acknowledgeInstruction(run.device.last(IMessenger::Instruction), 21);
    run.driver.acknowledgeInstruction(run.driver.last(IMessenger::Instruction), 22);
    run.device.reply(run.upper->objectId(), 21, {});
    // The Acknowledge proves that the first reply was taken; only then do the 300 ms without a
    // "dropped" show that the command waits for the second.
    QVERIFY(run.device.waitFor(IMessenger::Acknowledge));
    QVERIFY(!run.log.waitFor(QStringLiteral("dropped"), 1, 300));

    run.driver.reply(run.upper->objectId(), 22, {});
    QVERIFY(run.log.waitFor(QStringLiteral("dropped")));
    // The second argument of sigOrderDropped is the outcome, true for an order that ended done;
    // the first is the order's id.
    QCOMPARE(run.log.last(QStringLiteral("dropped")).at(1).toBool(), true);
}

void TestDCommandExecution::finishesAtOnceWhenASubInstructionFails()
{
    TwoStepRun run(*m_caller, QStringLiteral("driver"), QStringLiteral("device"));
    if (QTest::currentTestFailed())
        return;
    // Naming a stop command in the acknowledgement makes this a recurrent order, one that runs
    // until "stopWatch" is sent.
    run.driver.acknowledgeInstruction(run.driver.last(IMessenger::Instruction), 31, QStringLiteral("stopWatch"));
    QVERIFY(!run.log.waitFor(QStringLiteral("dropped"), 1, 200));

    // The device refuses its instruction: the command ends now and stops the other.
    run.device.acknowledgeInstruction(run.device.last(IMessenger::Instruction), 0);
    QVERIFY(run.log.waitFor(QStringLiteral("dropped")));
    // The count of 2 skips the instruction that started the driver's order; the second must be the
    // stop, naming order 31.
    QVERIFY(run.driver.waitFor(IMessenger::Instruction, 2));
    const BusMessage stop = run.driver.last(IMessenger::Instruction);
    QCOMPARE(stop.body.value("commandName").toString(), QStringLiteral("stopWatch"));
    QCOMPARE(stop.body.value("instructionParameters").toMap().value("orderId").toULongLong(), 31ULL);
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
}

void TestDCommandExecution::stopsAnInstructionAcknowledgedAfterTheCommandEnded()
{
    // The device refuses before the driver acknowledges its recurrent
    // instruction: the command is gone by then, yet the driver's order must
    // get its stop instead of running on for good.
    TwoStepRun run(*m_caller, QStringLiteral("driver"), QStringLiteral("device"));
    if (QTest::currentTestFailed())
        return;
    run.device.acknowledgeInstruction(run.device.last(IMessenger::Instruction), 0);
    // Waiting for the end here fixes the order of events: the driver's acknowledgement is sent
    // only after the command is gone.
    QVERIFY(run.log.waitFor(QStringLiteral("dropped")));
    run.driver.acknowledgeInstruction(run.driver.last(IMessenger::Instruction), 31, QStringLiteral("stopWatch"));
    QVERIFY(run.driver.waitFor(IMessenger::Instruction, 2));
    const BusMessage stop = run.driver.last(IMessenger::Instruction);
    QCOMPARE(stop.body.value("commandName").toString(), QStringLiteral("stopWatch"));
    QCOMPARE(stop.body.value("instructionParameters").toMap().value("orderId").toULongLong(), 31ULL);
    // The order's last Reply is still taken and acknowledged.
    run.driver.acknowledgeInstruction(stop, 31);
    run.driver.reply(run.upper->objectId(), 31, {}, true);
    QVERIFY(run.driver.waitFor(IMessenger::Acknowledge));
}

// Uses two real plug-ins. The lower one knows "read" but is set unconnected, and answers with an
// Acknowledge whose order id is 0, which is how a refusal looks on the bus. The refusal is met
// twice: by the upper plug-in's command, and by a bare instruction runner through its error
// callback.
void TestDCommandExecution::endsWhenTheLowerElementRefuses()
{
    PluginOnThread upper(QStringLiteral("Upper"));
    PluginOnThread lower(QStringLiteral("Lower"));
    SignalLog log;
    log.watch(upper.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    lower->runHere([&] {
        lower->declareInstructionCommand(new ReadCommand);
        lower->setConnected(false);
    });
    upper->runHere([&] {
        upper->declareInstructionCommand(new OneShotCommand);
        upper->setLowers({ { QStringLiteral("device"), lower->objectId() } });
    });

    m_caller->send(upper->objectId(), IMessenger::Instruction,
                   { { "commandName", "doOnce" }, { "instructionParameters", QVariantMap() }, { "replyTimeout", 9000 } });
    // Well short of the 8100 ms the sub-instruction is allowed, so an end within 3000 ms comes
    // from the refusal and not from a time-out.
    QVERIFY(log.waitFor(QStringLiteral("dropped"), 1, 3000));
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    const QList<BusMessage> refusals = (*m_relay)->received(IMessenger::Acknowledge, upper->objectId());
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().src, lower->objectId());
    QCOMPARE(refusals.first().body.value("orderId").toULongLong(), 0ULL);

    // A component's runner hears of the refusal through its error callback.
    QObject context;
    const auto messenger = DMessenger::createAndInitMessenger(QStringLiteral("Runner"), QUuid::createUuid(), &context);
    QVERIFY(messenger->connectToManager());
    DInstructionRunner runner(messenger);
    QList<QVariantList> errors;
    runner.sendAnInstruction(lower->objectId(), QStringLiteral("read"), {}, DReplyCallback(), 1000,
                             DErrorCallback(&context, [&](qulonglong id, IMessenger::EnErrorCode code,
                                                          const QVariantMap &data) {
                                 errors << QVariantList { id, int(code), data };
                                 return true;
                             }));
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(errors.first().at(1).toInt(), int(IMessenger::CeGeneralError));
    QCOMPARE(errors.first().at(2).toMap().value("errDetails").toString(), QStringLiteral("Instruction refused"));
}

void TestDCommandExecution::endsUndoneOnceWhenTheLowerElementFails_data()
{
    // Chooses the Error the device sends: empty for none, "message", "order" or "reason" for the
    // three branches of the test.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("replyTimeout");
    // 3000 ms lies above the 450 ms of the silent row and below the 8100 ms of the Error rows, so
    // a late time-out cannot pass for a reaction to the Error.
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<QString>("errDetails");

    // Silent, the sub-instruction gives up at its 450 ms; an Error ends it
    // long before its 8100 ms. The caller is told why: in the lower
    // element's words when it gave any, else in the instruction's own.
    QTest::newRow("silence") << QString() << 500 << 3000 << QStringLiteral("No reply to \"read\" within 450 ms");
    QTest::newRow("Error about the instruction")
        << QStringLiteral("message") << 9000 << 3000 << QStringLiteral("\"read\" ended with the error 1");
    // This Error has no message id, only the order id 5, so the upper plug-in must find its
    // instruction through the acknowledgement that came before.
    QTest::newRow("Error about the order")
        << QStringLiteral("order") << 9000 << 3000 << QStringLiteral("\"read\" ended with the error 1");
    // The only row whose Error carries errDetails, and the only one sent straight to the upper
    // plug-in instead of to C_busErrorId. Its text goes to the caller unchanged.
    QTest::newRow("Error that says why")
        << QStringLiteral("reason") << 9000 << 3000 << QStringLiteral("Modbus exception 4 from the controller");
}

void TestDCommandExecution::endsUndoneOnceWhenTheLowerElementFails()
{
    QFETCH(QString, answer);
    QFETCH(int, replyTimeout);
    QFETCH(int, withinMs);
    QFETCH(QString, errDetails);

    // Opened before the run, because the "ended undone" lines are counted over the whole test and
    // must come to one.
    StationTest::LogCapture capture;
    // As an instruction carries it: in its parameters, for the command's own use.
    OneShotRun run(*m_caller, { { "replyTimeout", replyTimeout } }, replyTimeout);
    if (QTest::currentTestFailed())
        return;
    const BusMessage instruction = run.device.last(IMessenger::Instruction);
    const quint64 instructionId =
        instruction.body.value("instructionParameters").toMap().value("parentInstructionId").toULongLong();
    // Sent in every row, so even "silence" means an order that was accepted and then never
    // answered.
    run.device.acknowledgeInstruction(instruction, 5);
    if (answer == QLatin1String("message"))
        run.device.send(C_busErrorId, IMessenger::Error,
                        { { "errorCode", int(IMessenger::CeGeneralError) },
                          { "originalMessageId", instruction.id },
                          { "errorData", QVariantMap { { "commandName", "read" } } } });
    else if (answer == QLatin1String("order"))
        run.device.send(C_busErrorId, IMessenger::Error,
                        { { "errorCode", int(IMessenger::CeGeneralError) },
                          { "errorData", QVariantMap { { "orderId", 5 } } } });
    else if (answer == QLatin1String("reason"))
        run.device.send(run.upper->objectId(), IMessenger::Error,
                        { { "errorCode", int(IMessenger::CeGeneralError) },
                          { "originalMessageId", instruction.id },
                          { "errorData", QVariantMap { { "orderId", 5 }, { "errDetails", errDetails } } } });

    QVERIFY(m_caller->waitFor(IMessenger::Reply, 1, withinMs));
    QCOMPARE(m_caller->last(IMessenger::Reply).body.value("replyData").toMap(),
             QVariantMap({ { "doneOk", false }, { "errDetails", errDetails } }));
    QVERIFY(run.log.waitFor(QStringLiteral("dropped")));
    QCOMPARE(run.log.last(QStringLiteral("dropped")).at(1).toBool(), false);
    QCOMPARE(capture.count(QStringLiteral("ERROR: Instruction \"read\" (instructionId = %1 ) of the command "
                                          "\"doOnce\" ended undone: the command ends with doneOk false")
                               .arg(instructionId)),
             1);

    // The device's late answer is taken and goes no further.
    const qulonglong late = run.device.reply(run.upper->objectId(), 5, { { "value", 9 } });
    // Once this message is acknowledged the plug-in has received it, so the silence checked next
    // is not just a reply still on its way.
    QVERIFY(waitForAcknowledgeOf(run.device, late));
    QVERIFY(!m_caller->waitFor(IMessenger::Reply, 2, 600));
    QCOMPARE(run.log.count(QStringLiteral("dropped")), 1);
    QCOMPARE(capture.count(QStringLiteral("ended undone")), 1);
}

void TestDCommandExecution::endsUndoneWhenTheLowerElementReportsAFailure_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QVariantMap>("expected");
    // The device's "failed" key does not go up: the caller gets doneOk false and, with no words
    // from the device, no errDetails either.
    QTest::newRow("without a reason") << QVariantMap { { "failed", true } } << QVariantMap { { "doneOk", false } };
    // The lower element's own words go up with the failure.
    QTest::newRow("with its reason")
        << QVariantMap { { "failed", true }, { "doneOk", false }, { "errDetails", "program 4 unknown" } }
        << QVariantMap { { "doneOk", false }, { "errDetails", "program 4 unknown" } };
}

// Unlike an Error, the failure arrives here as an ordinary Reply to order 5. The command reads it
// from the reply's content and ends undone, so the "dropped" flag is false.
void TestDCommandExecution::endsUndoneWhenTheLowerElementReportsAFailure()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariantMap, expected);
    OneShotRun run(*m_caller, {}, 9000);
    if (QTest::currentTestFailed())
        return;
    const BusMessage instruction = run.device.last(IMessenger::Instruction);
    run.device.acknowledgeInstruction(instruction, 5);
    run.device.reply(run.upper->objectId(), 5, reply);

    // The one reply says the work failed, and the order ends undone.
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    QCOMPARE(m_caller->last(IMessenger::Reply).body.value("replyData").toMap(), expected);
    QVERIFY(run.log.waitFor(QStringLiteral("dropped")));
    QCOMPARE(run.log.last(QStringLiteral("dropped")).at(1).toBool(), false);
    QVERIFY(!m_caller->waitFor(IMessenger::Reply, 2, 300));
}

// A runner starts a repeating order, takes some of its replies and stops it. Then the messages
// recorded by the relay are read back to check how the stop looked on the bus.
void TestDCommandExecution::runsAndStopsARecurrentOrder()
{
    PluginOnThread lower(QStringLiteral("Lower"));
    SignalLog log;
    log.watch(lower.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    lower->runHere([&] { lower->declareInstructionCommand(new StreamCommand); });

    QObject context;
    const auto messenger = DMessenger::createAndInitMessenger(QStringLiteral("Runner"), QUuid::createUuid(), &context);
    QVERIFY(messenger->connectToManager());
    DInstructionRunner runner(messenger);
    QList<QVariantMap> replies;
    // The id is the runner's own for the instruction; the order id comes from the lower plug-in
    // and is first seen as the result of stopTheInstruction().
    const quint64 id = runner.sendAnInstruction(
        lower->objectId(), QStringLiteral("stream"), { { "period", 30 } },
        DReplyCallback(&context, [&](qulonglong, const QVariantMap &reply) {
            replies << reply;
            return true;
        }),
        2000, DErrorCallback());
    QTRY_VERIFY_WITH_TIMEOUT(runner.isReccurrentInstruction(id), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(replies.size() >= 3, StationTest::c_eventuallyMs);
    // Ticks count from 1, so the reply at index 2 holds tick 3 when none was lost or repeated
    // before it.
    QCOMPARE(replies.at(2).value("tick").toUInt(), 3u);

    const quint64 orderId = runner.stopTheInstruction(id);
    QVERIFY(orderId != 0);
    QVERIFY(log.waitFor(QStringLiteral("dropped")));
    QVERIFY(!runner.isReccurrentInstruction(id));
    QVERIFY(!runner.isInstructionRunning(id));

    const BusMessage stop = (*m_relay)->received(IMessenger::Instruction, lower->objectId()).last();
    QCOMPARE(stop.body.value("commandName").toString(), QStringLiteral("stopStream"));
    QCOMPARE(stop.body.value("instructionParameters").toMap(), QVariantMap({ { "orderId", orderId } }));
    // The "dropped" signal does not tell that the last Reply has crossed the bus, so this waits
    // until the newest Reply to the runner carries orderFinished. The emptiness test comes first
    // because last() must not be called on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(!(*m_relay)->received(IMessenger::Reply, messenger->uuid()).isEmpty()
            && (*m_relay)
                   ->received(IMessenger::Reply, messenger->uuid())
                   .last()
                   .body.value("replyData")
                   .toMap()
                   .contains("orderFinished"),
        StationTest::c_eventuallyMs);
    QList<BusMessage> acks;
    // The "stream" instruction was acknowledged as well, so only acknowledgements of the stop
    // message are picked out.
    for (const BusMessage &ack : (*m_relay)->received(IMessenger::Acknowledge, messenger->uuid()))
        if (ack.body.value("originalMessageId").toULongLong() == stop.id)
            acks << ack;
    QCOMPARE(acks.size(), 1);
    QCOMPARE(acks.first().body.value("orderId").toULongLong(), orderId);
    QCOMPARE(acks.first().body.value("stopCommandName").toString(), QString());
    const QVariantMap last = (*m_relay)->received(IMessenger::Reply, messenger->uuid()).last().body.value("replyData").toMap();
    QCOMPARE(last.value("orderFinished").toULongLong(), orderId);
    QCOMPARE(last.value("commandStopped").toBool(), true);
    QCOMPARE(lower->orderCount(), 0);
}

void TestDCommandExecution::endsAtOnceWhenTheCommandRefusesToStart_data()
{
    QTest::addColumn<bool>("recurrent");
    // A non-empty reason is sent as a parameter and must come back in the Reply under the same
    // key, next to doneOk and errDetails.
    QTest::addColumn<QString>("reason");

    QTest::newRow("one-shot") << false << QString();
    QTest::newRow("one-shot with a result of its own") << false << QStringLiteral("no program");
    QTest::newRow("recurrent") << true << QString();
    QTest::newRow("recurrent with a result of its own") << true << QStringLiteral("no program");
}

void TestDCommandExecution::endsAtOnceWhenTheCommandRefusesToStart()
{
    QFETCH(bool, recurrent);
    QFETCH(QString, reason);

    // The command asks the device first, then gives up: its order must not
    // wait on that instruction, nor on the caller's time-out.
    StationTest::ScriptedPeer device;
    QVERIFY(device.connectToRelay());
    PluginOnThread upper(QStringLiteral("Upper"));
    SignalLog log;
    log.watch(upper.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    upper->runHere([&] {
        // The flag decides which name the command answers to, "refuse" or "refuseWatch", and
        // whether it has a stop command.
        upper->declareInstructionCommand(new RefusingCommand(recurrent));
        upper->setLowers({ { QStringLiteral("device"), device.id() } });
    });
    const QString name = recurrent ? QStringLiteral("refuseWatch") : QStringLiteral("refuse");
    QVariantMap parameters { { "target", "device" } };
    if (!reason.isEmpty())
        parameters.insert(QStringLiteral("reason"), reason);
    StationTest::LogCapture capture;
    // A keep-alive, were one still due, would go out 400 ms after the start.
    m_caller->send(upper->objectId(), IMessenger::Instruction,
                   { { "commandName", name }, { "instructionParameters", parameters }, { "replyTimeout", 500 } });

    const BusMessage acknowledge = m_caller->waitForMessage(IMessenger::Acknowledge);
    const quint64 orderId = acknowledge.body.value("orderId").toULongLong();
    // A command that refuses to start is not a refused instruction: the Acknowledge carries a real
    // order id, and the failure follows in the Reply.
    QVERIFY(orderId != 0);
    QCOMPARE(acknowledge.body.value("stopCommandName").toString(),
             recurrent ? QStringLiteral("stopRefuseWatch") : QString());
    const BusMessage reply = m_caller->waitForMessage(IMessenger::Reply);
    QCOMPARE(reply.body.value("orderId").toULongLong(), orderId);
    // Without the station's texts, the identifier of the text names the command.
    QVariantMap expected { { "doneOk", false },
                           { "errDetails", QStringLiteral("DOrder_Command_refused_to_start %1").arg(name) } };
    if (!reason.isEmpty())
        expected.insert(QStringLiteral("reason"), reason);
    // Only a recurrent order announces its end with its own id; a one-shot order is over with its
    // single Reply.
    if (recurrent)
        expected.insert(QStringLiteral("orderFinished"), QVariant::fromValue<qulonglong>(orderId));
    QCOMPARE(reply.body.value("replyData").toMap(), expected);
    QVERIFY(log.waitFor(QStringLiteral("dropped")));
    QCOMPARE(log.last(QStringLiteral("dropped")), QVariantList({ orderId, false }));
    // Starts at -1 so that the check for 0 cannot pass unless the lambda has fetched the count.
    int running = -1;
    upper->runHere([&] { running = upper->orderCount(); });
    QCOMPARE(running, 0);
    QCOMPARE(capture.count(QStringLiteral("refused to start: the order ends with doneOk false")), 1);

    // The device's late answer to what the command sent is taken and goes
    // no further, and no keep-alive follows the last Reply either.
    QVERIFY(device.waitFor(IMessenger::Instruction));
    device.acknowledgeInstruction(device.last(IMessenger::Instruction), 5);
    const qulonglong late = device.reply(upper->objectId(), 5, { { "value", 9 } });
    QVERIFY(waitForAcknowledgeOf(device, late));
    // 800 ms reaches past the 400 ms at which a keep-alive would fall due, so silence for that
    // long rules it out as well.
    QVERIFY(!m_caller->waitFor(IMessenger::Reply, 2, 800));
    QCOMPARE(m_caller->received(IMessenger::Reply).size(), 1);
    QCOMPARE(log.count(QStringLiteral("dropped")), 1);
}

void TestDCommandExecution::aRunnerHearsARefusedStartOnceAndLetsGo_data()
{
    QTest::addColumn<bool>("recurrent");
    QTest::newRow("one-shot") << false;
    QTest::newRow("recurrent") << true;
}

// Shows the refused start as its sender sees it. It comes as a normal Reply with doneOk false, so
// the reply callback runs once and the error callback not at all. A refusal by an unconnected
// plug-in goes the other way, through the error callback.
void TestDCommandExecution::aRunnerHearsARefusedStartOnceAndLetsGo()
{
    QFETCH(bool, recurrent);
    PluginOnThread lower(QStringLiteral("Lower"));
    SignalLog log;
    log.watch(lower.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    lower->runHere([&] { lower->declareInstructionCommand(new RefusingCommand(recurrent)); });

    QObject context;
    const auto messenger = DMessenger::createAndInitMessenger(QStringLiteral("Runner"), QUuid::createUuid(), &context);
    QVERIFY(messenger->connectToManager());
    DInstructionRunner runner(messenger);
    QList<QVariantMap> replies;
    QList<QVariantList> errors;
    const quint64 id = runner.sendAnInstruction(
        lower->objectId(), recurrent ? QStringLiteral("refuseWatch") : QStringLiteral("refuse"), {},
        DReplyCallback(&context, [&](qulonglong, const QVariantMap &reply) {
            replies << reply;
            return true;
        }),
        20000, DErrorCallback(&context, [&](qulonglong instruction, IMessenger::EnErrorCode code,
                                            const QVariantMap &data) {
            errors << QVariantList { instruction, int(code), data };
            return true;
        }));
    QVERIFY(id != 0);
    // Long before its own 20 s, the runner has its answer and lets go.
    QVERIFY(StationTest::waitUntil([&] { return !replies.isEmpty() && !runner.isInstructionRunning(id); }));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().value("doneOk"), QVariant(false));
    QVERIFY(replies.first().value("errDetails").toString().contains(QStringLiteral("refuse")));
    QVERIFY(!runner.isReccurrentInstruction(id));
    QVERIFY(log.waitFor(QStringLiteral("dropped")));
    QVERIFY(errors.isEmpty());
}

void TestDCommandExecution::goesWithItsPluginWhileOrdersRun()
{
    // Orders that wait on a lower element, on a worker and on their stop
    // when their plug-in is destroyed: nothing may touch what is gone.
    StationTest::ScriptedPeer device;
    QVERIFY(device.connectToRelay());
    // On the heap so that the test itself picks the moment of destruction, with the device still
    // alive.
    auto *upper = new PluginOnThread(QStringLiteral("Upper"));
    (*upper)->runHere([&] {
        TestPlugin *plugin = upper->get();
        plugin->declareInstructionCommand(new OneShotCommand);
        plugin->declareInstructionCommand(new StreamCommand);
        plugin->declareInstructionCommand(new LocalCommand);
        plugin->setLowers({ { QStringLiteral("device"), device.id() } });
        // Nothing in this test answers through this destination, so the "local" order stays open.
        DLocalDestination *silent = DLocalDestination::create(nullptr, plugin);
        plugin->pluginParameters().insert(QStringLiteral("localDestination"), QVariant::fromValue(silent));
    });
    for (const char *name : { "doOnce", "stream", "local" })
        m_caller->send((*upper)->objectId(), IMessenger::Instruction,
                       { { "commandName", name }, { "instructionParameters", QVariantMap() }, { "replyTimeout", 9000 } });
    QVERIFY(device.waitFor(IMessenger::Instruction));
    // Names a stop command but sends no Reply, so "doOnce" still has a running order below it when
    // the plug-in is destroyed.
    device.acknowledgeInstruction(device.last(IMessenger::Instruction), 5, QStringLiteral("stopRead"));
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    int running = 0;
    // The comma expression fetches the count afresh through runHere() at each retry, then compares
    // it; reading it once before the macro would retry on a stale number.
    QTRY_VERIFY_WITH_TIMEOUT(
        ((*upper)->runHere([&] { running = (*upper)->orderCount(); }), running == 3), StationTest::c_eventuallyMs);

    // The step under test. Nothing is checked afterwards: what would show is a crash or a hang,
    // here or while the device is destroyed.
    delete upper;
}

QTEST_GUILESS_MAIN(TestDCommandExecution)
#include "tst_d_command_execution.moc"
