/*
 * Takes a DInstruction through its life on a bus: sending, acknowledgement, replies, errors,
 * time-outs, stop and destruction. In most tests a Bench holds the instruction and its fake
 * command on a plug-in thread, while a ScriptedPeer plays the destination from the test thread.
 * The usual path is execute(), an acknowledgement that names an order id, replies, then the end; a
 * stop command name in the acknowledgement makes the order recurrent, so that it needs a stop
 * Instruction of its own. What the command is told ends up in a SignalLog, and the tests compare
 * the names and their order.
 */
#include "bus_relay.h"
#include "endpoint_thread.h"
#include <test_support/log_capture.h>
#include "scripted_peer.h"
#include "signal_log.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_instruction.h>
#include <plugins_management/bus/d_messenger.h>

#include <QTimer>
#include <QtTest>

using StationTest::BusMessage;
using StationTest::EndpointThread;
using StationTest::LogCapture;
using StationTest::ScopedBusRelay;
using StationTest::ScriptedPeer;
using StationTest::SignalLog;

namespace {

const QString C_command = QStringLiteral("measure");
const QString C_stop = QStringLiteral("stopMeasure");
const QVariantMap C_parameters { { QStringLiteral("torque"), 12 } };
constexpr qulonglong C_parentOrderId = 500;
// The order id that the destination gives in its acknowledgements. It differs from the parent
// order's id, so a body that mixed up the two would fail the comparisons.
constexpr qulonglong C_orderId = 900;

// What a command of the plug-in offers its instructions, and nothing else.
class FakeCommand : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    // The slots pass their arguments on as signals that a SignalLog can watch. DInstruction takes
    // its command as a plain QObject, so they are looked up at run time: a changed name or
    // signature here still compiles and then fails like the "not a command" row of
    // setUpFailures().
    void sltInstructionFailed(qulonglong instructionId) { emit failed(instructionId); }
    void sltInstructionFinished(qulonglong instructionId, bool doneOk) { emit finished(instructionId, doneOk); }
    void sltInstructionSent(qulonglong instructionId, qulonglong orderId) { emit sent(instructionId, orderId); }
    void sltReplyReceived(qulonglong instructionId, const QVariantMap &replyData)
    {
        emit replied(instructionId, replyData);
    }

signals:
    void failed(qulonglong instructionId);
    void finished(qulonglong instructionId, bool doneOk);
    void sent(qulonglong instructionId, qulonglong orderId);
    void replied(qulonglong instructionId, const QVariantMap &replyData);
};

// A command of a plug-in on its own thread sends one instruction to a
// destination that the test plays by hand.
struct Bench
{
    explicit Bench(int timeout)
    {
        QVERIFY(peer.connectToRelay());
        QVERIFY(plugin.connectToManager());
        // The command and the instruction are created on the plug-in thread because a QObject
        // lives in the thread that creates it, and its timers have to be started and stopped
        // there. The lines below use the command at once, so they rely on run() returning after
        // the lambda is done.
        plugin.run([&] {
            command = new FakeCommand(plugin.owner());
            // The command is given twice: first as the receiver of the instruction's signals, then
            // as its QObject parent, the place that an order takes in
            // outlivesAnOrderThatGoesFirst().
            instruction = DInstruction::create(C_parentOrderId, peer.id(), C_command, C_parameters, timeout,
                                               plugin.messenger(), command, command);
        });
        // Watched before execute() is called, so that the log has the first signal too.
        log.watch(command, &FakeCommand::failed, QStringLiteral("failed"));
        log.watch(command, &FakeCommand::finished, QStringLiteral("finished"));
        log.watch(command, &FakeCommand::sent, QStringLiteral("sent"));
        log.watch(command, &FakeCommand::replied, QStringLiteral("replied"));
    }

    ~Bench()
    {
        // Destroys the instruction on the thread it lives in. The destructor's body runs before
        // the members go, so the plug-in thread is still there to do it; left to the shared
        // pointer member, this would happen on the test thread.
        plugin.run([&] { instruction.reset(); });
    }

    qulonglong id() const { return instruction->getInstructionId(); }
    void execute() { plugin.run([&] { instruction->executeTheInstruction(); }); }
    void stop() { plugin.run([&] { instruction->stopTheInstruction(); }); }

    // Counts from 1 over the Instructions that the peer has received: in these tests 1 is the
    // command itself and 2 the stop that follows it. Asking for the same number again gives the
    // same message.
    BusMessage instructionMessage(int number = 1) { return peer.waitForMessage(IMessenger::Instruction, number); }

    //! The stop command that follows the Instruction, once checked; an invalid one otherwise.
    BusMessage stopMessage()
    {
        // A failed check is handed back as an invalid message because QVERIFY returns without a
        // value and so cannot be used in a function that returns one. The callers verify isValid()
        // instead.
        const BusMessage stop = instructionMessage(2);
        // The whole map is compared, so a surplus parameter fails the check just as a missing one
        // does.
        const QVariantMap parameters { { QStringLiteral("orderId"), C_orderId },
                                       { QStringLiteral("parentInstructionId"), id() } };
        if (stop.body.value(QStringLiteral("commandName")).toString() != C_stop
            || stop.body.value(QStringLiteral("instructionParameters")).toMap() != parameters)
            return {};
        return stop;
    }

    // An orderId of 0 refuses the Instruction. An empty stopName stands for a one-shot order, any
    // other for a recurrent one. The flush lets the callers check the effect straight away,
    // without a wait of their own.
    void acknowledge(const BusMessage &message, qulonglong orderId, const QString &stopName = QString())
    {
        peer.acknowledgeInstruction(message, orderId, stopName);
        flush();
    }

    void flush() { peer.settle(plugin); }

    // The order of these members matters: they are built from the top and destroyed from the
    // bottom, so the relay is there before the two endpoints connect and goes after both of them.
    ScopedBusRelay relay;
    EndpointThread plugin { QStringLiteral("Plugin") };
    ScriptedPeer peer;
    SignalLog log;
    FakeCommand *command = nullptr;
    QSharedPointer<IInstruction> instruction;
};

} // namespace

class TestDInstruction : public QObject
{
    Q_OBJECT

private slots:

    void timersFollowTheReplyTimeout_data();
    void timersFollowTheReplyTimeout();
    void setUpFailures_data();
    void setUpFailures();
    void outlivesAnOrderThatGoesFirst();

    void oneShotRoad();
    void replyTimeoutEndsAOneShotInstructionOnce();
    void lateAcknowledgeOfAnEndedInstructionStopsARecurrentOrder();
    void destinationErrorEndsTheInstruction_data();
    void destinationErrorEndsTheInstruction();
    void refusedInstructionEndsAtOnce();
    void unacknowledgedInstructionEnds();
    void repliesOfOtherOrdersOrElementsAreIgnored();
    void secondAcknowledgeKeepsTheOrderId();

    void stopBeforeExecute();
    void stopBeforeTheAcknowledgeSendsTheStopLater();
    void recurrentRepliesRenewTheReplyTimeout();
    void stopOfARecurrentInstruction();
    void orderFinishedReplyStopsTheInstruction();
    void anOrderThatEndsItselfUndoneEndsTheInstructionUndone_data();
    void anOrderThatEndsItselfUndoneEndsTheInstructionUndone();
    void unacknowledgedStopEndsWithTheFinishTimer();
    void destroyedInstructionLeavesLaterRepliesToTheMessenger();
    void handedReplyIsAcknowledgedOnce_data();
    void handedReplyIsAcknowledgedOnce();
};

void TestDInstruction::timersFollowTheReplyTimeout_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("finish");
    QTest::newRow("1000") << 1000 << 1600;
    // The finish time-out is 1.6 times the reply time-out, rounded down: 1001 gives 1601.6 and so
    // 1601.
    QTest::newRow("1001") << 1001 << 1601;
    QTest::newRow("9000") << 9000 << 14400;
    // Zero stays zero; as a reply time-out it sets no limit, which unacknowledgedInstructionEnds()
    // shows.
    QTest::newRow("0") << 0 << 0;
}

void TestDInstruction::timersFollowTheReplyTimeout()
{
    QFETCH(int, timeout);
    QFETCH(int, finish);
    FakeCommand command;
    const auto messenger = DMessenger::createAndInitMessenger(QStringLiteral("m"), QUuid::createUuid());
    // Built on the stack, without create(), and declared after the command and the messenger it
    // uses, so it is destroyed before them.
    DInstruction instruction(1, QUuid::createUuid(), C_command, {}, timeout, messenger, &command, &command);
    QCOMPARE(instruction.replyTimeout(), timeout);
    QCOMPARE(instruction.finishTimeout(), finish);
    QCOMPARE(DInstruction::finishTimeoutFor(timeout), finish);
    QVERIFY(instruction.getInstructionId() != 0);
    // Zero means that no acknowledgement has named an order yet.
    QCOMPARE(instruction.getOrderId(), qulonglong(0));
    QCOMPARE(instruction.objectName(), QStringLiteral("DInstr-%1(measure)").arg(instruction.getInstructionId()));
}

void TestDInstruction::setUpFailures_data()
{
    QTest::addColumn<bool>("withCommand");
    QTest::addColumn<bool>("commandHasSlots");
    QTest::addColumn<bool>("withMessenger");
    QTest::addColumn<QString>("line");
    // No command is passed in this row; commandHasSlots is true just to keep the test from looking
    // for the error code that belongs to a failed connection.
    QTest::newRow("no command") << false << true << true
                                << QStringLiteral("ERROR: Failure to get the pointer of the parent command");
    QTest::newRow("not a command") << true << false << true
                                   << QStringLiteral("ERROR: Failure to connect instruction object");
    QTest::newRow("no messenger") << true << true << false << QStringLiteral("ERROR: Failure to get the messenger pointer");
}

void TestDInstruction::setUpFailures()
{
    QFETCH(bool, withCommand);
    QFETCH(bool, commandHasSlots);
    QFETCH(bool, withMessenger);
    QFETCH(QString, line);
    LogCapture capture;
    FakeCommand command;
    QObject notACommand;
    // The choice is between the fake command, a bare QObject that lacks the four slots, and null.
    QObject *parentCommand = withCommand ? (commandHasSlots ? static_cast<QObject *>(&command) : &notACommand) : nullptr;
    const auto messenger = withMessenger
        ? DMessenger::createAndInitMessenger(QStringLiteral("m"), QUuid::createUuid())
        : QSharedPointer<DMessenger>();
    {
        DInstruction instruction(1, QUuid::createUuid(), C_command, {}, 1000, messenger, parentCommand, nullptr);
        // The capture was started before the constructor ran, since the constructor itself logs
        // the failure.
        QCOMPARE(capture.count(line), 1);
        if (!commandHasSlots)
            QVERIFY(capture.linesContaining(line).first().message().endsWith(QStringLiteral(", errorCode = f")));
        // Without a set-up, nothing is timed: a send cannot leave a timer running without an interval.
        instruction.executeTheInstruction();
        QVERIFY(!instruction.findChild<QTimer *>() || !instruction.findChild<QTimer *>()->isActive());
    }
}

void TestDInstruction::outlivesAnOrderThatGoesFirst()
{
    FakeCommand command;
    auto *order = new QObject;
    const auto messenger = DMessenger::createAndInitMessenger(QStringLiteral("m"), QUuid::createUuid());
    QSharedPointer<IInstruction> instruction =
        DInstruction::create(1, QUuid::createUuid(), C_command, {}, 1000, messenger, &command, order);
    auto *object = dynamic_cast<DInstruction *>(instruction.data());
    QVERIFY(object);
    // The order is the QObject parent, although the shared pointer is what owns the instruction;
    // the next steps check that the two do not clash.
    QCOMPARE(object->parent(), order);
    const QPointer<DInstruction> guard(object);
    // Deleting a QObject deletes its children as well. The instruction has to leave the order
    // before that, or the shared pointer would be left with a destroyed object and delete it
    // again.
    delete order;
    QVERIFY(guard);
    QCOMPARE(instruction->commandName(), C_command);
    instruction.reset();
    // The guard is null as soon as the last shared reference goes, so the deletion is immediate
    // and does not wait for an event loop.
    QVERIFY(!guard);
}

void TestDInstruction::oneShotRoad()
{
    Bench bench(1000);
    bench.execute();
    const BusMessage message = bench.instructionMessage();
    QVERIFY(message.isValid());
    QCOMPARE(message.src, bench.plugin.id());
    QVariantMap parameters = C_parameters;
    // The instruction adds its own id to the parameters it was given, so that the destination
    // knows who asked.
    parameters.insert(QStringLiteral("parentInstructionId"), bench.id());
    // Comparing the whole body also catches surplus keys. The parentheses around the map keep the
    // macro from splitting it at its commas.
    QCOMPARE(message.body, (QVariantMap { { QStringLiteral("parentOrderId"), C_parentOrderId },
                                          { QStringLiteral("commandName"), C_command },
                                          { QStringLiteral("instructionParameters"), parameters },
                                          { QStringLiteral("replyTimeout"), 1000 } }));

    // No stop name is given, so the order is one-shot and its first reply ends the instruction.
    bench.acknowledge(message, C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("sent")));
    QCOMPARE(bench.log.last(QStringLiteral("sent")), (QVariantList { bench.id(), C_orderId }));
    QCOMPARE(bench.instruction->getOrderId(), C_orderId);

    const QVariantMap results { { QStringLiteral("torque"), 11.5 } };
    const qulonglong replyId = bench.peer.reply(bench.plugin.id(), C_orderId, results);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    // The order is part of the contract: the command has the reply data in hand before it hears
    // that the instruction is finished.
    QCOMPARE(bench.log.names(), QStringList({ "sent", "replied", "finished" }));
    QCOMPARE(bench.log.last(QStringLiteral("replied")), (QVariantList { bench.id(), results }));
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), true }));

    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    // The Acknowledge names the Reply's message id, not the Instruction's, along with the order it
    // belongs to.
    QCOMPARE(bench.peer.last(IMessenger::Acknowledge).body,
             (QVariantMap { { QStringLiteral("originalMessageId"), replyId },
                            { QStringLiteral("orderId"), C_orderId } }));
}

void TestDInstruction::replyTimeoutEndsAOneShotInstructionOnce()
{
    Bench bench(300);
    bench.execute();
    const BusMessage message = bench.instructionMessage();
    bench.acknowledge(message, C_orderId);

    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    // The acknowledgement came in time, hence "sent"; it does not stop the reply time-out, which
    // then reports the failure before the end.
    QCOMPARE(bench.log.names(), QStringList({ "sent", "failed", "finished" }));
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), false }));
    QVERIFY(StationTest::waitUntil([&] { return !bench.relay->received(IMessenger::Error).isEmpty(); }));
    const BusMessage error = bench.relay->received(IMessenger::Error).first();
    QCOMPARE(error.dst, C_busErrorId);
    // Code 3 is the report of a reply time-out. The same code from the destination does not end an
    // instruction, as the last row of destinationErrorEndsTheInstruction_data() shows.
    QCOMPARE(error.body.value(QStringLiteral("errorCode")).toInt(), 3);
    QCOMPARE(error.body.value(QStringLiteral("originalMessageId")).toULongLong(), message.id);
    // The parameters are reported as they were given to create(), without the parentInstructionId
    // that the sent body carries.
    QCOMPARE(error.body.value(QStringLiteral("errorData")).toMap(),
             (QVariantMap { { QStringLiteral("destinationId"), bench.peer.id() },
                            { QStringLiteral("commandName"), C_command },
                            { QStringLiteral("instructionParameters"), C_parameters },
                            { QStringLiteral("orderId"), C_orderId } }));

    // The reply that comes after the end is acknowledged, so that its order
    // does not report it lost, and goes no further.
    const qulonglong lateReply = bench.peer.reply(bench.plugin.id(), C_orderId, { { QStringLiteral("late"), true } });
    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    QCOMPARE(bench.peer.last(IMessenger::Acknowledge).body.value(QStringLiteral("originalMessageId")).toULongLong(),
             lateReply);
    // Nothing more comes of the time-out either, however long one waits.
    QVERIFY(!bench.log.waitFor(QStringLiteral("failed"), 2, 900));
    QCOMPARE(bench.log.names(), QStringList({ "sent", "failed", "finished" }));
    QCOMPARE(bench.relay->received(IMessenger::Error).size(), 1);
}

void TestDInstruction::lateAcknowledgeOfAnEndedInstructionStopsARecurrentOrder()
{
    // Ended by its reply time-out before any acknowledgement: the recurrent
    // order that the late acknowledgement names would run on for good.
    Bench bench(200);
    bench.execute();
    const BusMessage message = bench.instructionMessage();
    // The acknowledgement is held back until here, so the 200 ms reply time-out ends the
    // instruction while its order id is still unknown.
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), false }));

    // The stop name makes the difference: a late acknowledgement without one sends nothing, as
    // unacknowledgedInstructionEnds() checks.
    bench.acknowledge(message, C_orderId, C_stop);
    const BusMessage stop = bench.stopMessage();
    QVERIFY(stop.isValid());
    bench.acknowledge(stop, C_orderId);
    // The late exchange stays hidden from the command: no "sent" for the order id and no second
    // "finished" for the stop.
    QCOMPARE(bench.log.names(), QStringList({ "failed", "finished" }));
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 2);
}

void TestDInstruction::destinationErrorEndsTheInstruction_data()
{
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<bool>("fromDestination");
    // Says what the Error refers to. The test turns the word into a message id, an order id in the
    // error data, or neither.
    QTest::addColumn<QString>("about");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("toTheBus");

    QTest::newRow("one-shot, its message") << QString() << true << "message" << 1 << true << true;
    // An Error without a message id is matched by the orderId in its data.
    QTest::newRow("one-shot, no message id, its order") << QString() << true << "order" << 4 << true << true;
    QTest::newRow("recurrent, its message") << C_stop << true << "message" << 1 << true << true;
    // For a recurrent order the destination may put the order id where the message id belongs, and
    // the Error still ends the instruction.
    QTest::newRow("recurrent, its order as the message id") << C_stop << true << "orderAsMessage" << 1 << true << true;
    QTest::newRow("recurrent, to its sender, its order as the message id")
        << C_stop << true << "orderAsMessage" << 1 << true << false;
    QTest::newRow("recurrent, to its sender, its message") << C_stop << true << "message" << 5 << true << false;
    // The sender counts as much as the id: the right message id from another element changes
    // nothing.
    QTest::newRow("another element") << QString() << false << "message" << 1 << false << true;
    QTest::newRow("another element, to the sender") << C_stop << false << "orderAsMessage" << 1 << false << false;
    QTest::newRow("another message") << QString() << true << "otherMessage" << 1 << false << true;
    QTest::newRow("no message id, another order") << QString() << true << "otherOrder" << 1 << false << true;
    QTest::newRow("no message id, no order") << QString() << true << "nothing" << 1 << false << true;
    QTest::newRow("a reply time-out report") << QString() << true << "message" << 3 << false << true;
}

void TestDInstruction::destinationErrorEndsTheInstruction()
{
    QFETCH(QString, stopName);
    QFETCH(bool, fromDestination);
    QFETCH(QString, about);
    QFETCH(int, code);
    QFETCH(bool, ends);
    QFETCH(bool, toTheBus);

    // Five seconds keep the reply time-out out of the way, so an end seen here comes from the
    // Error.
    Bench bench(5000);
    LogCapture capture;
    bench.execute();
    const BusMessage message = bench.instructionMessage();
    bench.acknowledge(message, C_orderId, stopName);
    QVERIFY(bench.log.waitFor(QStringLiteral("sent")));

    // Zero means that the body gets no originalMessageId at all, which is how the "no message id"
    // rows are made.
    qulonglong aboutMessage = 0;
    QVariantMap errorData { { QStringLiteral("commandName"), C_command } };
    if (about == QLatin1String("message"))
        aboutMessage = message.id;
    else if (about == QLatin1String("otherMessage"))
        aboutMessage = message.id + 1;
    else if (about == QLatin1String("orderAsMessage"))
        aboutMessage = C_orderId;
    else if (about == QLatin1String("order"))
        errorData.insert(QStringLiteral("orderId"), C_orderId);
    else if (about == QLatin1String("otherOrder"))
        errorData.insert(QStringLiteral("orderId"), C_orderId + 1);
    QVariantMap body { { QStringLiteral("errorCode"), code }, { QStringLiteral("errorData"), errorData } };
    if (aboutMessage != 0)
        body.insert(QStringLiteral("originalMessageId"), aboutMessage);
    const QUuid errorDestination = toTheBus ? C_busErrorId : bench.plugin.id();
    // The last argument sets the source of the message, so the peer can also speak as an element
    // that the instruction does not know.
    bench.peer.send(errorDestination, IMessenger::Error, body, fromDestination ? bench.peer.id() : QUuid::createUuid());
    bench.flush();

    if (!ends) {
        QCOMPARE(bench.log.names(), QStringList({ "sent" }));
        // One Instruction means that no stop was sent either.
        QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);
        return;
    }
    if (!stopName.isEmpty()) {
        // Its order is stopped first, and the end comes with the stop.
        const BusMessage stop = bench.instructionMessage(2);
        QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), stopName);
        QCOMPARE(bench.log.count(QStringLiteral("finished")), 0);
        // The same Error again, while the stop is on its way, neither
        // repeats the failure nor ends it before its stop.
        bench.peer.send(errorDestination, IMessenger::Error, body, bench.peer.id());
        bench.flush();
        // The failure is reported at once, but "finished" waits for the acknowledgement of the
        // stop.
        QCOMPARE(bench.log.names(), QStringList({ "sent", "failed" }));
        bench.acknowledge(stop, C_orderId);
    }
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.names(), QStringList({ "sent", "failed", "finished" }));
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), false }));
    // One line per instruction, even in the recurrent rows, where the same Error has arrived twice
    // by now.
    QCOMPARE(capture.count(QStringLiteral("ERROR: Instruction \"%1\" (instructionId = %2 ) answered with the error %3 by")
                               .arg(C_command)
                               .arg(bench.id())
                               .arg(code)),
             1);

    // The reply that the order still sends, and a second Error, change nothing.
    bench.peer.reply(bench.plugin.id(), C_orderId, {});
    bench.peer.send(errorDestination, IMessenger::Error, body, bench.peer.id());
    // The late reply still gets its Acknowledge, although the command hears nothing of it.
    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    bench.flush();
    QCOMPARE(bench.log.names(), QStringList({ "sent", "failed", "finished" }));
}

void TestDInstruction::refusedInstructionEndsAtOnce()
{
    Bench bench(5000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), 0);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    // There is no "sent" because a refusal names no order, and the end comes long before the 5000
    // ms time-out could cause it.
    QCOMPARE(bench.log.names(), QStringList({ "failed", "finished" }));
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), false }));

    // A later acknowledgement of the same message changes nothing.
    bench.acknowledge(bench.instructionMessage(), C_orderId);
    QCOMPARE(bench.log.names(), QStringList({ "failed", "finished" }));
}

void TestDInstruction::unacknowledgedInstructionEnds()
{
    // No element takes the Instruction, and a reply time-out of 0 sets no
    // limit: it only reports the failure, and the messenger's
    // acknowledgement time-out ends the instruction.
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 600 } };
    // The shortened timing is set before the Bench creates its messenger and, declared earlier,
    // stays in force until the Bench is gone.
    Bench bench(0);
    bench.execute();
    QVERIFY(bench.instructionMessage().isValid());
    QVERIFY(bench.log.waitFor(QStringLiteral("failed")));
    // The first failure comes from the reply time-out of 0 and must not end the instruction. The
    // second comes with the acknowledgement time-out, 600 ms here, and the end follows it.
    QCOMPARE(bench.log.count(QStringLiteral("finished")), 0);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.names(), QStringList({ "failed", "failed", "finished" }));
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), false }));

    // An acknowledgement that comes after all, of a one-shot order, sends
    // nothing and changes nothing.
    bench.acknowledge(bench.instructionMessage(), C_orderId);
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);
    QCOMPARE(bench.log.names(), QStringList({ "failed", "failed", "finished" }));
}

void TestDInstruction::repliesOfOtherOrdersOrElementsAreIgnored()
{
    Bench bench(5000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId);
    // The right order id from the wrong sender, then the right sender with the wrong order id: a
    // reply has to match in both to be accepted.
    bench.peer.reply(bench.plugin.id(), C_orderId, {}, false, QUuid::createUuid());
    bench.peer.reply(bench.plugin.id(), C_orderId + 1, {});
    bench.flush();
    QCOMPARE(bench.log.names(), QStringList({ "sent" }));
    // A reply that is not accepted is not acknowledged to the peer either.
    QCOMPARE(bench.peer.received(IMessenger::Acknowledge).size(), 0);

    bench.peer.reply(bench.plugin.id(), C_orderId, {});
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    QCOMPARE(bench.peer.received(IMessenger::Acknowledge).size(), 1);
}

void TestDInstruction::secondAcknowledgeKeepsTheOrderId()
{
    Bench bench(5000);
    bench.execute();
    const BusMessage message = bench.instructionMessage();
    bench.acknowledge(message, C_orderId);
    // The second acknowledgement differs in both its fields, and they are treated differently: the
    // order id is kept from the first, the stop name is taken from the second.
    bench.acknowledge(message, C_orderId + 7, C_stop);
    QCOMPARE(bench.instruction->getOrderId(), C_orderId);
    QCOMPARE(bench.log.count(QStringLiteral("sent")), 1);

    // The stop command name was replaced all the same: the instruction is now recurrent.
    bench.stop();
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
}

void TestDInstruction::stopBeforeExecute()
{
    Bench bench(5000);
    LogCapture capture;
    bench.stop();
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    // Nothing was sent, so there is nothing to wait for, and a stop at this point counts as done
    // well.
    QCOMPARE(bench.log.last(QStringLiteral("finished")), (QVariantList { bench.id(), true }));

    bench.execute();
    QCOMPARE(capture.count(QStringLiteral("ERROR: Instruction have to stopped, it cannot be executed")), 1);
    bench.flush();
    // The flush before this gives a wrongly sent Instruction time to reach the peer; without it
    // the count of 0 would prove little.
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 0);
    QCOMPARE(bench.log.count(QStringLiteral("finished")), 1);
}

void TestDInstruction::stopBeforeTheAcknowledgeSendsTheStopLater()
{
    Bench bench(5000);
    bench.execute();
    const BusMessage message = bench.instructionMessage();
    bench.stop();
    bench.flush();
    // The stop command has to name the order, and its id is not known before the acknowledgement.
    // Until then the stop is just remembered.
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);

    bench.acknowledge(message, C_orderId, C_stop);
    const BusMessage stop = bench.stopMessage();
    QVERIFY(stop.isValid());
    // The command has already asked for the stop, so it is not told of the order id any more.
    QCOMPARE(bench.log.count(QStringLiteral("sent")), 0);

    bench.acknowledge(stop, C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.names(), QStringList({ "finished" }));
}

void TestDInstruction::recurrentRepliesRenewTheReplyTimeout()
{
    // Five replies 250 ms apart outlast the 1000 ms reply time-out only if
    // each of them renews it.
    Bench bench(1000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    QTimer pacer;
    pacer.setInterval(250);
    int sent = 0;
    // The ticks run on the test thread while waitFor() below processes events. The timer is
    // declared after the Bench and so destroyed first, which keeps a tick from reaching a peer
    // that is gone.
    QObject::connect(&pacer, &QTimer::timeout, [&] {
        bench.peer.reply(bench.plugin.id(), C_orderId, { { QStringLiteral("n"), ++sent } });
        if (sent == 5)
            pacer.stop();
    });
    pacer.start();
    // The fifth reply leaves after 5 x 250 = 1250 ms, beyond the 1000 ms that a time-out without
    // renewal would allow.
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), 5));
    QCOMPARE(bench.log.count(QStringLiteral("failed")), 0);
    QCOMPARE(bench.log.count(QStringLiteral("finished")), 0);
    // Element 1 of the logged arguments is the reply data; element 0 is the instruction id.
    QCOMPARE(bench.log.last(QStringLiteral("replied")).at(1).toMap().value(QStringLiteral("n")).toInt(), 5);
    QCOMPARE(bench.peer.received(IMessenger::Acknowledge).size(), 5);

    // Silent, it fails once the time-out has passed.
    QVERIFY(bench.log.waitFor(QStringLiteral("failed"), 1, 3000));
}

void TestDInstruction::stopOfARecurrentInstruction()
{
    Bench bench(5000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    bench.stop();
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    QCOMPARE(stop.body.value(QStringLiteral("parentOrderId")).toULongLong(), C_parentOrderId);
    // The stop command goes out with a reply time-out of 0: its acknowledgement is what ends the
    // instruction, and no reply is awaited.
    QCOMPARE(stop.body.value(QStringLiteral("replyTimeout")).toInt(), 0);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), C_orderId },
                            { QStringLiteral("parentInstructionId"), bench.id() } }));

    // Replies after the stop are acknowledged, not passed on.
    bench.peer.reply(bench.plugin.id(), C_orderId, { { QStringLiteral("n"), 1 } });
    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    bench.acknowledge(stop, C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    // No "replied" appears, so the reply that crossed the stop was acknowledged without reaching
    // the command.
    QCOMPARE(bench.log.names(), QStringList({ "sent", "finished" }));
    QCOMPARE(bench.log.last(QStringLiteral("finished")).at(1).toBool(), true);
}

void TestDInstruction::orderFinishedReplyStopsTheInstruction()
{
    Bench bench(5000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    bench.peer.reply(bench.plugin.id(), C_orderId, { { QStringLiteral("n"), 1 } });
    // Another order's end mark is an ordinary reply.
    bench.peer.reply(bench.plugin.id(), C_orderId, { { QStringLiteral("orderFinished"), C_orderId + 1 } });
    // The last argument marks this reply as the order's end. The instruction answers by sending
    // the stop itself, with no call to stop().
    bench.peer.reply(bench.plugin.id(), C_orderId, { { QStringLiteral("last"), true } }, true);
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    // Three replies were sent and two passed on: the one with the end mark starts the stop and is
    // not reported as "replied".
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 2);

    bench.acknowledge(stop, C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.names(), QStringList({ "sent", "replied", "replied", "finished" }));
}

void TestDInstruction::anOrderThatEndsItselfUndoneEndsTheInstructionUndone_data()
{
    QTest::addColumn<QVariantMap>("lastReply");
    QTest::addColumn<bool>("doneOk");
    QTest::newRow("refused") << QVariantMap { { QStringLiteral("doneOk"), false } } << false;
    QTest::newRow("done") << QVariantMap { { QStringLiteral("doneOk"), true } } << true;
    // A last reply that does not mention doneOk counts as success; an explicit false is needed to
    // report the order as undone.
    QTest::newRow("without doneOk") << QVariantMap { { QStringLiteral("n"), 1 } } << true;
}

void TestDInstruction::anOrderThatEndsItselfUndoneEndsTheInstructionUndone()
{
    QFETCH(QVariantMap, lastReply);
    QFETCH(bool, doneOk);

    // A recurrent order that refuses to start, or fails, ends itself with
    // "doneOk" false in its last reply: its sender's command must learn it.
    Bench bench(5000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    bench.peer.reply(bench.plugin.id(), C_orderId, lastReply, true);
    // Waits for the stop that the end mark brings about. The result from the last reply is kept
    // until this acknowledgement and handed over with "finished".
    bench.acknowledge(bench.instructionMessage(2), C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.last(QStringLiteral("finished")).at(1).toBool(), doneOk);
}

void TestDInstruction::unacknowledgedStopEndsWithTheFinishTimer()
{
    // A reply time-out of 300 ms gives a finish time-out of 300 x 1.6 = 480 ms. The stop is left
    // unacknowledged below, so the end has to come from a timer.
    Bench bench(300);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    bench.peer.reply(bench.plugin.id(), C_orderId, {}, true);
    QVERIFY(bench.instructionMessage(2).isValid());
    QVERIFY(bench.log.waitFor(QStringLiteral("finished")));
    QCOMPARE(bench.log.names(), QStringList({ "sent", "failed", "finished" }));
    // The missing acknowledgement is reported as a failure, but the result stays true, because the
    // order's last reply did not say it was undone.
    QCOMPARE(bench.log.last(QStringLiteral("finished")).at(1).toBool(), true);
}

void TestDInstruction::destroyedInstructionLeavesLaterRepliesToTheMessenger()
{
    Bench bench(5000);
    bench.execute();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    // Reset on the plug-in thread, where the instruction lives. The Bench destructor resets the
    // pointer again, which does nothing once it is null.
    bench.plugin.run([&] { bench.instruction.reset(); });

    const qulonglong replyId = bench.peer.reply(bench.plugin.id(), C_orderId, {});
    // The recurrent order is still running and expects an answer to its replies. With the
    // instruction gone, the plug-in's messenger gives it.
    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    QCOMPARE(bench.peer.last(IMessenger::Acknowledge).body.value(QStringLiteral("originalMessageId")).toULongLong(),
             replyId);
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 0);
}

void TestDInstruction::handedReplyIsAcknowledgedOnce_data()
{
    QTest::addColumn<bool>("goesBeforeHandling");
    QTest::newRow("handled by the instruction") << false;
    QTest::newRow("instruction gone before handling") << true;
}

void TestDInstruction::handedReplyIsAcknowledgedOnce()
{
    // The order's side is a real messenger, so that a Reply left
    // unacknowledged shows as the time-out its sender reports.
    QFETCH(bool, goesBeforeHandling);
    constexpr int acknowledgeTimeout = 300;
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, acknowledgeTimeout } };
    ScopedBusRelay relay;
    EndpointThread plugin { QStringLiteral("Plugin") };
    EndpointThread device { QStringLiteral("Device") };
    QVERIFY(plugin.connectToManager());
    QVERIFY(device.connectToManager());

    FakeCommand *command = nullptr;
    QSharedPointer<IInstruction> instruction;
    plugin.run([&] {
        command = new FakeCommand(plugin.owner());
        instruction = DInstruction::create(C_parentOrderId, device.id(), C_command, C_parameters, 5000,
                                           plugin.messenger(), command, command);
        // Executed before the log below is set up, which loses nothing: "sent" depends on the
        // acknowledgement, and the test sends that after the watches are in place.
        instruction->executeTheInstruction();
    });
    SignalLog log;
    log.watch(command, &FakeCommand::sent, QStringLiteral("sent"));
    log.watch(command, &FakeCommand::replied, QStringLiteral("replied"));
    // Watched on the device's side, because the sender of a Reply is the one that learns of a
    // missing acknowledgement.
    log.watch(device.messenger().data(), &DMessenger::sigReceiveAnError, QStringLiteral("error"));

    QVERIFY(StationTest::waitUntil([&] { return !relay->received(IMessenger::Instruction, device.id()).isEmpty(); }));
    // This is the id of the bus message, which an acknowledgement refers to, not the value of
    // getInstructionId().
    const qulonglong instructionId = relay->received(IMessenger::Instruction, device.id()).first().id;
    device.run([&] {
        device.messenger()->sendAnInstructionAcknowledge(instructionId, plugin.id(), C_orderId, QString());
    });
    QVERIFY(log.waitFor(QStringLiteral("sent")));

    if (goesBeforeHandling) {
        // Destroyed right after the messenger handed the Reply on, while
        // the queued hand-over still waits.
        plugin.run([&] {
            // A direct connection runs inside the messenger's emission. It was made later than the
            // instruction's own, and Qt calls slots in the order of their connection, so the
            // hand-over is already queued when reset() destroys its receiver; Qt then drops the
            // queued call.
            QObject::connect(
                plugin.messenger().data(), &DMessenger::sigReceiveAnOrderReply, command,
                [&] { instruction.reset(); }, Qt::DirectConnection);
        });
    }
    qulonglong replyId = 0;
    device.run([&] { replyId = device.messenger()->sendAnOrderReply(plugin.id(), C_orderId, {}); });

    const auto acknowledgementsOfTheReply = [&] {
        int count = 0;
        // Acknowledgements to the device are filtered by the Reply's id, so that one for another
        // message would not be counted. The comparison adds 1 or 0.
        for (const BusMessage &message : relay->received(IMessenger::Acknowledge, device.id()))
            count += message.body.value(QStringLiteral("originalMessageId")).toULongLong() == replyId;
        return count;
    };
    // Waits three times the acknowledgement time-out, 900 ms, before the count below, so that a
    // second acknowledgement that came late would be counted as well.
    QVERIFY(!log.waitFor(QStringLiteral("error"), 1, 3 * acknowledgeTimeout));
    QVERIFY(StationTest::waitUntil([&] { return acknowledgementsOfTheReply() > 0; }));
    QCOMPARE(acknowledgementsOfTheReply(), 1);
    // In the second row the reply is still acknowledged once, though the command no longer gets
    // it.
    QCOMPARE(log.count(QStringLiteral("replied")), goesBeforeHandling ? 0 : 1);
    // Without this the shared pointer would destroy the instruction on the test thread. In the
    // second row it is null by now and the call does nothing.
    plugin.run([&] { instruction.reset(); });
}

// Gives the test a QCoreApplication, which timers and queued signals on the test thread need,
// without a GUI.
QTEST_GUILESS_MAIN(TestDInstruction)
#include "tst_d_instruction.moc"
