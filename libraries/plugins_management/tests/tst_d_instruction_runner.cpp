/*
 * Drives a DInstructionRunner through whole conversations on a relayed bus, with the test acting
 * by hand as the element that receives the instructions. A Bench puts the runner and its Caller on
 * a component's own thread; the test thread reaches them through component.run and reads results
 * from a SignalLog filled by their signals. Three numbers must be kept apart: the instruction id
 * that sending returns and callbacks carry, the id of the bus message, and the order id that the
 * destination gives in its acknowledgement. A usual test sends, waits for the Instruction message,
 * acknowledges it, then replies, fails or stops, and at last waits until the runner holds no
 * record.
 */
#include "bus_relay.h"
#include "endpoint_thread.h"
#include <test_support/log_capture.h>
#include "scripted_peer.h"
#include "signal_log.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_instruction.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>

#include <QElapsedTimer>
#include <QtTest>

using StationTest::BusMessage;
using StationTest::EndpointThread;
using StationTest::LogCapture;
using StationTest::ScopedBusRelay;
using StationTest::ScriptedPeer;
using StationTest::SignalLog;

namespace {

const QString C_command = QStringLiteral("measure");
// The peer names this command in its acknowledgement, and that is what makes an instruction
// recurrent; an acknowledgement with an empty stop name leaves it one-shot.
const QString C_stop = QStringLiteral("stopMeasure");
// Far above any message id the tests draw, so that a message id and this
// order id meet only where a test makes them.
constexpr qulonglong C_orderId = 900000000;

// The caller of the runner: its callbacks report to the test and answer as told.
class Caller : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returned by onReply: true lets a recurrent instruction go on, false ends it. A one-shot
    // instruction ends with its first reply whatever this says.
    bool replyResult = true;
    // Returned by onError: true means handled, while false makes the runner emit
    // sigInstructionReturnsError as well.
    bool errorResult = true;
    // When set, the reply callback stops its instruction through it.
    DInstructionRunner *stopper = nullptr;
    // Written on the component's thread, so tests read it through Bench::onThread.
    qulonglong stoppedOrderId = 0;
    // When set, the next callback deletes this runner, its caller, before it returns.
    DInstructionRunner *doomed = nullptr;

    bool onReply(qulonglong instructionId, const QVariantMap &replyData)
    {
        // The stop comes before the signal, so a test that has seen "replied" in the log finds
        // stoppedOrderId already set.
        if (stopper)
            stoppedOrderId = stopper->stopTheInstruction(instructionId);
        emit replied(instructionId, replyData);
        // The runner is deleted while its own call is still on the stack. The result returned next
        // is still readable because it belongs to this Caller, whose parent is the component's
        // owner and not the runner.
        deleteDoomed();
        return replyResult;
    }
    bool onError(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
    {
        emit errored(instructionId, errorCode, errorData);
        deleteDoomed();
        return errorResult;
    }

private:
    void deleteDoomed()
    {
        delete doomed;
        // Cleared so that a later callback does not delete the runner twice; deleting the null
        // pointer that remains does nothing.
        doomed = nullptr;
    }

public:

signals:
    void replied(qulonglong instructionId, const QVariantMap &replyData);
    void errored(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
};

// A component on its own thread sends through its runner to an element
// that the test plays by hand.
struct Bench
{
    // Both ends are connected before the runner is built on the component's messenger, and the log
    // is attached last, once both watched objects exist.
    Bench()
    {
        QVERIFY(peer.connectToRelay());
        QVERIFY(component.connectToManager());
        // A QObject belongs to the thread that creates it, and its parent must live in that same
        // thread, so both objects are made inside run. The call returns only when the work is
        // done, which is why the pointers can be used right after it.
        component.run([&] {
            caller = new Caller(component.owner());
            runner = new DInstructionRunner(component.messenger(), component.owner());
        });
        log.watch(caller, &Caller::replied, QStringLiteral("replied"));
        log.watch(caller, &Caller::errored, QStringLiteral("errored"));
        log.watch(runner, &DInstructionRunner::sigInstructionIsRecurrent, QStringLiteral("recurrent"));
        log.watch(runner, &DInstructionRunner::sigInstructionReturnsError, QStringLiteral("returnsError"));
        log.watch(runner, &DInstructionRunner::instructionDeleted, QStringLiteral("deleted"));
    }

    // Returns the runner's own instruction id, not the id of the bus message, and 0 if nothing was
    // sent. A callback that is switched off is passed as an empty one, which is how tests reach
    // the paths without a callback.
    qulonglong send(int timeout = 200, bool withReplyCallback = true, bool withErrorCallback = true)
    {
        qulonglong id = 0;
        component.run([&] {
            id = runner->sendAnInstruction(peer.id(), C_command, { { QStringLiteral("p"), 1 } },
                                           withReplyCallback ? DReplyCallback(caller, &Caller::onReply)
                                                             : DReplyCallback(),
                                           timeout,
                                           withErrorCallback ? DErrorCallback(caller, &Caller::onError)
                                                             : DErrorCallback());
        });
        return id;
    }

    // Counts from 1 over the Instruction messages the peer has received. A stop command travels as
    // an Instruction too, so after a single send number 2 is the stop.
    BusMessage instructionMessage(int number = 1) { return peer.waitForMessage(IMessenger::Instruction, number); }

    // Lets the component deal with what the peer has sent before the test goes on. Checks that
    // something did not happen mean little without it, since the message might still be on its
    // way.
    void flush() { peer.settle(component); }

    // An order id of 0 plays a refusal, and a src that is not null makes the acknowledgement come
    // from another element. It flushes, so callers may check the runner's state on the next line.
    void acknowledge(const BusMessage &message, qulonglong orderId, const QString &stopName = QString(),
                     const QUuid &src = QUuid())
    {
        peer.acknowledgeInstruction(message, orderId, stopName, src);
        flush();
    }

    // Capturing the local result by reference works because run does not return before the work
    // has ended. Callers must spell out Result, since it cannot be deduced from a lambda passed as
    // a std::function.
    template<typename Result>
    Result onThread(const std::function<Result()> &work)
    {
        Result result {};
        component.run([&] { result = work(); });
        return result;
    }

    bool isRecurrent(qulonglong id)
    {
        return onThread<bool>([&] { return runner->isReccurrentInstruction(id); });
    }
    bool isRunning(qulonglong id)
    {
        return onThread<bool>([&] { return runner->isInstructionRunning(id); });
    }
    // Gives the order id when a stop was sent, the instruction id itself when the stop has to wait
    // for the acknowledgement, and 0 when there is nothing to stop.
    qulonglong stop(qulonglong id)
    {
        return onThread<qulonglong>([&] { return runner->stopTheInstruction(id); });
    }
    // Counts the live records among the runner's children, the one of a stop command included, so
    // 0 means that both the instruction and its stop are gone. It needs a live runner: tests that
    // delete theirs do not call it.
    int records()
    {
        return onThread<int>([&] { return runner->findChildren<DInstructionInfo *>().size(); });
    }

    // Members are destroyed in reverse order: the log goes first, then the peer and the component,
    // and the relay last, so neither endpoint outlives the bus it is connected to. Keep the relay
    // first.
    ScopedBusRelay relay;
    EndpointThread component { QStringLiteral("Workspace") };
    ScriptedPeer peer;
    SignalLog log;
    // Not owned here: both objects are children of the component's owner. A test that deletes the
    // runner sets its pointer to null.
    Caller *caller = nullptr;
    DInstructionRunner *runner = nullptr;
};

} // namespace

// Qt Test calls the private slots, and runs a test once per row when a slot of the same name
// ending in _data fills a table. Tests that use the bus build a Bench of their own, so no runner
// or record passes from one row to the next.
class TestDInstructionRunner : public QObject
{
    Q_OBJECT

private slots:

    void sendsTheTimeoutItIsGiven_data();
    void sendsTheTimeoutItIsGiven();
    void sendWithoutMessenger();
    void oneShotEndsWithItsFirstReply();
    void recurrentRoadAndStop();
    void lastReplyBeforeTheStopAcknowledge();
    void stopFromTheReplyCallback();
    void stopThatNeverReachesTheOrder_data();
    void stopThatNeverReachesTheOrder();
    void recurrentEnds_data();
    void recurrentEnds();
    void refusedInstructionReportsAnError_data();
    void refusedInstructionReportsAnError();
    void acknowledgeFromAnotherElement();
    void unacknowledgedInstructionGetsCodeTwo();
    void errorOfTheDestination();
    void refusalClosedByItsAcknowledge();
    void errorEndsARecurrentOrder();
    void errorAfterTheAcknowledgeEndsAndStopsTheOrder_data();
    void errorAfterTheAcknowledgeEndsAndStopsTheOrder();
    void ordersOfTwoElementsMayShareAnId();
    void messageIdEqualToAnotherOrderId_data();
    void messageIdEqualToAnotherOrderId();
    void repliesThatEndWithoutCallback_data();
    void repliesThatEndWithoutCallback();
    void stopOfWhatIsNotRecurrent();
    void stopBeforeTheAcknowledge_data();
    void stopBeforeTheAcknowledge();
    void infoRecordDeletion();
    void destroyedRunnerCallsNothing();
    void stopAskedBeforeTheAcknowledgeOutlivesTheRunner();
    void runnerDestroyedByItsCallback_data();
    void runnerDestroyedByItsCallback();
};

void TestDInstructionRunner::sendsTheTimeoutItIsGiven_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("sent");
    // Any negative time-out stands for the default of 9000, here checked with -1 and -500. 0 is
    // not negative and goes out as 0.
    QTest::newRow("-1") << -1 << 9000;
    QTest::newRow("-500") << -500 << 9000;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1234") << 1234 << 1234;
}

void TestDInstructionRunner::sendsTheTimeoutItIsGiven()
{
    QFETCH(int, timeout);
    QFETCH(int, sent);
    Bench bench;
    const qulonglong id = bench.send(timeout);
    const BusMessage message = bench.instructionMessage();
    QVERIFY(id != 0);
    // The two ids are numbered apart. Callbacks and stopTheInstruction use the first, while the
    // destination can only name the second until it has given an order id.
    QVERIFY(id != message.id);
    QCOMPARE(message.body.value(QStringLiteral("replyTimeout")).toInt(), sent);
    QCOMPARE(message.body.value(QStringLiteral("commandName")).toString(), C_command);
    QCOMPARE(message.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("p"), 1 } }));
    // The test gives no parent order; the runner fills this field itself.
    QVERIFY(message.body.value(QStringLiteral("parentOrderId")).toULongLong() != 0);
}

// Without a messenger the send must fail at once: it returns 0, logs a single line and leaves no
// record behind that would wait for an answer.
void TestDInstructionRunner::sendWithoutMessenger()
{
    LogCapture capture;
    DInstructionRunner runner(QSharedPointer<DMessenger>(), nullptr);
    QCOMPARE(runner.sendAnInstruction(QUuid::createUuid(), C_command, {}, DReplyCallback(), 100, DErrorCallback()),
             qulonglong(0));
    QCOMPARE(capture.count(QStringLiteral("DInstructionRunner::sendAnInstruction: m_messenger is null")), 1);
    QVERIFY(runner.findChildren<DInstructionInfo *>().isEmpty());
}

void TestDInstructionRunner::oneShotEndsWithItsFirstReply()
{
    Bench bench;
    const qulonglong id = bench.send();
    // No stop name is given, so the instruction is acknowledged as one-shot.
    bench.acknowledge(bench.instructionMessage(), C_orderId);
    QVERIFY(!bench.isRecurrent(id));
    // Its reply is still awaited at this point, yet an acknowledged one-shot instruction does not
    // count as running.
    QVERIFY(!bench.isRunning(id));

    const QVariantMap results { { QStringLiteral("r"), 2 } };
    const qulonglong replyId = bench.peer.reply(bench.component.id(), C_orderId, results);
    QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
    QCOMPARE(bench.log.last(QStringLiteral("replied")), (QVariantList { id, results }));
    QVERIFY(bench.peer.waitFor(IMessenger::Acknowledge));
    // The whole body is compared, so the acknowledgement of a reply must name the reply's message
    // id and the order, and carry no further key.
    QCOMPARE(bench.peer.last(IMessenger::Acknowledge).body,
             (QVariantMap { { QStringLiteral("originalMessageId"), replyId },
                            { QStringLiteral("orderId"), C_orderId } }));

    // Its callback asked for more, but a one-shot instruction has ended.
    bench.peer.reply(bench.component.id(), C_orderId, results);
    bench.flush();
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 1);
    // The second reply is not even acknowledged, as no instruction is left to take it.
    QCOMPARE(bench.peer.received(IMessenger::Acknowledge).size(), 1);
    // Records are deleted later from the event loop, so the count is polled instead of read once.
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
}

void TestDInstructionRunner::recurrentRoadAndStop()
{
    Bench bench;
    // The time-out matters here beyond the wait for replies: after the stop is acknowledged, the
    // stopped record lives on for this long. A short one keeps the test quick.
    const qulonglong id = bench.send(300);
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    QCOMPARE(bench.log.last(QStringLiteral("recurrent")), (QVariantList { id }));
    QVERIFY(bench.isRecurrent(id));
    QVERIFY(bench.isRunning(id));

    for (int n = 1; n <= 3; ++n)
        bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("n"), n } });
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), 3));
    QVERIFY(bench.isRunning(id));

    // The instruction leaves the recurrent and running states as soon as the stop is asked, before
    // the destination has answered. The second stop below therefore finds nothing and returns 0
    // without sending.
    QCOMPARE(bench.stop(id), C_orderId);
    QVERIFY(!bench.isRecurrent(id));
    QVERIFY(!bench.isRunning(id));
    QCOMPARE(bench.stop(id), qulonglong(0));
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), C_orderId } }));
    // The stop command goes out with the default time-out and does not inherit the 300 of the
    // instruction it ends.
    QCOMPARE(stop.body.value(QStringLiteral("replyTimeout")).toInt(), 9000);

    // The order acknowledges its stop with its own id: the stopped record
    // goes one reply time-out later, and the stop's record at once.
    bench.acknowledge(stop, C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("deleted")));
    QCOMPARE(bench.log.last(QStringLiteral("deleted")), (QVariantList { id, C_orderId }));
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
    // A stop that runs its normal course is reported by the deletion signal alone, not as an
    // error.
    QCOMPARE(bench.log.count(QStringLiteral("returnsError")) + bench.log.count(QStringLiteral("errored")), 0);

    // The order's last reply finds the deleted record's entry and clears it.
    LogCapture capture;
    // The closing true marks this reply as the order's last. It comes after the deletion on
    // purpose; the test before the acknowledgement of a stop covers the other order of events.
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("commandStopped"), true } }, true);
    QTRY_COMPARE_WITH_TIMEOUT(
        capture.count(QStringLiteral("ERROR: Failure to get instruction object")), 1, StationTest::c_eventuallyMs);
    // Still the three replies of the loop: the one after the deletion did not reach the callback.
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 3);
}

// Here the order's last reply overtakes the acknowledgement of the stop. The stopped record must
// still be there to hand that reply to the callback, although the instruction no longer counts as
// running.
void TestDInstructionRunner::lastReplyBeforeTheStopAcknowledge()
{
    Bench bench;
    const qulonglong id = bench.send(300);
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    QCOMPARE(bench.stop(id), C_orderId);
    const BusMessage stop = bench.instructionMessage(2);

    // The end mark is written by hand: orderFinished must hold the id of the very order that
    // replies.
    const QVariantMap last { { QStringLiteral("commandStopped"), true },
                             { QStringLiteral("orderFinished"), C_orderId } };
    bench.peer.reply(bench.component.id(), C_orderId, last);
    QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
    QCOMPARE(bench.log.last(QStringLiteral("replied")), (QVariantList { id, last }));
    bench.acknowledge(stop, C_orderId);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
    bench.flush();
    // The last reply ended the instruction, so its record goes without the deletion signal that
    // follows a stop whose last reply has not come. The flush before this check gives a stray
    // signal the chance to show.
    QCOMPARE(bench.log.count(QStringLiteral("deleted")), 0);
}

// The stop is called from inside the runner's handling of a reply, so the runner's state changes
// under it and it must still finish that reply properly.
void TestDInstructionRunner::stopFromTheReplyCallback()
{
    Bench bench;
    LogCapture capture;
    const qulonglong id = bench.send(300);
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    // Set on the component's thread, where onReply reads it.
    bench.component.run([&] { bench.caller->stopper = bench.runner; });
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("enough"), true } });
    QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
    QCOMPARE(bench.onThread<qulonglong>([&] { return bench.caller->stoppedOrderId; }), C_orderId);
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), C_orderId } }));
    // The callback returned true after stopping, and that wish to go on must not bring the stopped
    // instruction back.
    QVERIFY(!bench.isRecurrent(id));
    // The runner also found all it needed after the callback: a record missed on the way would
    // have left a line in the log.
    QCOMPARE(capture.lines().size(), 0);

    bench.acknowledge(stop, C_orderId);
    QVERIFY(bench.log.waitFor(QStringLiteral("deleted")));
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
}

void TestDInstructionRunner::stopThatNeverReachesTheOrder_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("refused") << true;
    QTest::newRow("not acknowledged") << false;
}

void TestDInstructionRunner::stopThatNeverReachesTheOrder()
{
    // The destination no longer runs the order, so no last reply comes:
    // both records go all the same.
    QFETCH(bool, refused);
    // Declared before the Bench so that it is in force from the messenger's start until after its
    // end. Only the row without an acknowledgement shortens the wait, to 1000; the refused row
    // keeps the default, so that the refusal and not the clock decides it.
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, refused ? DMessenger::DefaultAcknowledgeTimeout : 1000 } };
    Bench bench;
    const qulonglong id = bench.send(300);
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    QCOMPARE(bench.stop(id), C_orderId);
    const BusMessage stop = bench.instructionMessage(2);
    // Checks that the stop did reach the peer, so the row without an acknowledgement tests silence
    // and not a stop that was never sent.
    QVERIFY(stop.isValid());
    // In the other row the peer stays silent and the acknowledgement time-out ends the stop.
    if (refused)
        bench.acknowledge(stop, 0);

    // The limit leaves room for both waits one after the other: 1000 for the missing
    // acknowledgement and 300 for the stopped record make 1300 ms of the 3000.
    QVERIFY(bench.log.waitFor(QStringLiteral("deleted"), 1, 3000));
    QCOMPARE(bench.log.last(QStringLiteral("deleted")), (QVariantList { id, C_orderId }));
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
    QVERIFY(!bench.isRunning(id));
    // The failure of the stop command is not reported to the caller of the instruction; only the
    // deletion signal tells of the end.
    QCOMPARE(bench.log.count(QStringLiteral("replied")) + bench.log.count(QStringLiteral("errored")), 0);

    // A reply of that order that still comes finds nothing and is ignored.
    LogCapture capture;
    bench.peer.reply(bench.component.id(), C_orderId, {}, true);
    bench.flush();
    // After an acknowledged stop the runner keeps an entry for the last reply and logs a line when
    // it comes. A stop that failed leaves no such entry, so the late reply passes in silence.
    QCOMPARE(capture.lines().size(), 0);
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 0);
}

void TestDInstructionRunner::recurrentEnds_data()
{
    QTest::addColumn<bool>("callbackResult");
    QTest::addColumn<bool>("finished");
    // A callback that returns false ends the instruction on the first reply, so finished plays no
    // part in this row.
    QTest::newRow("callback refuses") << false << false;
    QTest::newRow("last reply") << true << true;
}

void TestDInstructionRunner::recurrentEnds()
{
    QFETCH(bool, callbackResult);
    QFETCH(bool, finished);
    Bench bench;
    // Set before the send, on the thread that will read it.
    bench.component.run([&] { bench.caller->replyResult = callbackResult; });
    const qulonglong id = bench.send();
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    // Another order's end mark does not end this one.
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("orderFinished"), C_orderId + 1 } },
                     false);
    bench.flush();
    // The first reply carries an end mark for order 900000001 while this order is 900000000, so
    // the mark is ignored and the callback's answer alone decides: true goes on, false ends.
    QCOMPARE(bench.isRecurrent(id), callbackResult);
    // Only the row that goes on needs a second reply, this time with the order's own end mark; the
    // callback still gets it before the instruction ends.
    if (callbackResult) {
        bench.peer.reply(bench.component.id(), C_orderId, {}, finished);
        QVERIFY(bench.log.waitFor(QStringLiteral("replied"), 2));
        bench.flush();
    }
    QVERIFY(!bench.isRecurrent(id));
    QVERIFY(!bench.isRunning(id));
    QCOMPARE(bench.stop(id), qulonglong(0));
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
}

void TestDInstructionRunner::refusedInstructionReportsAnError_data()
{
    QTest::addColumn<bool>("withErrorCallback");
    QTest::addColumn<bool>("handled");
    QTest::newRow("handled by the callback") << true << true;
    QTest::newRow("not handled by the callback") << true << false;
    // With no callback nobody can handle the error, so handled is false and the signal is
    // expected.
    QTest::newRow("no callback") << false << false;
}

void TestDInstructionRunner::refusedInstructionReportsAnError()
{
    QFETCH(bool, withErrorCallback);
    QFETCH(bool, handled);
    Bench bench;
    LogCapture capture;
    bench.component.run([&] { bench.caller->errorResult = handled; });
    const qulonglong id = bench.send(200, true, withErrorCallback);
    // An acknowledgement that names order 0 is a refusal. The flush inside lets the counts below
    // be checked without a wait.
    bench.acknowledge(bench.instructionMessage(), 0);
    // The log names what was refused, by whom.
    QCOMPARE(capture.count(QStringLiteral("WARNING: Instruction \"%1\" refused by %2 (instruction %3): "
                                          "acknowledged without an order")
                               .arg(C_command, bench.peer.id().toString(), QString::number(id))),
             1);

    // The peer sent no error data with its refusal: the runner builds this map itself, so that the
    // caller learns which command was refused and by whom.
    const QVariantList expected { id, QVariant::fromValue(IMessenger::CeGeneralError),
                                  QVariantMap { { QStringLiteral("destinationId"), bench.peer.id() },
                                                { QStringLiteral("commandName"), C_command },
                                                { QStringLiteral("errDetails"), QStringLiteral("Instruction refused") } } };
    QCOMPARE(bench.log.count(QStringLiteral("errored")), withErrorCallback ? 1 : 0);
    if (withErrorCallback)
        QCOMPARE(bench.log.last(QStringLiteral("errored")), expected);
    // The signal is the fallback of the callback. In the row where the callback returns false both
    // are expected, with the same three arguments.
    QCOMPARE(bench.log.count(QStringLiteral("returnsError")), handled ? 0 : 1);
    if (!handled)
        QCOMPARE(bench.log.last(QStringLiteral("returnsError")), expected);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
}

void TestDInstructionRunner::acknowledgeFromAnotherElement()
{
    Bench bench;
    LogCapture capture;
    bench.send();
    const BusMessage message = bench.instructionMessage();
    // The message id is right but the sender is a random one. The runner checks both, logs the
    // mismatch and gives the instruction up without telling the caller.
    bench.acknowledge(message, C_orderId, QString(), QUuid::createUuid());
    QCOMPARE(capture.count(QStringLiteral("ERROR: Receive an instruction acknowledge from another element")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);

    // The true destination answers too late: the record has been dropped, so its acknowledgement
    // is reported as unknown.
    bench.acknowledge(message, C_orderId);
    const QList<LogCapture::Line> unknown = capture.linesContaining(
        QStringLiteral("WARNING: DInstructionRunner::receiveAnInstructionAcknowledge : Unknown message , msgId ="));
    QCOMPARE(unknown.size(), 1);
    QVERIFY(unknown.first().message().contains(QStringLiteral("with orderId = %1 and stopCmd =").arg(C_orderId)));
    QCOMPARE(bench.log.count(QStringLiteral("errored")) + bench.log.count(QStringLiteral("replied")), 0);
}

void TestDInstructionRunner::unacknowledgedInstructionGetsCodeTwo()
{
    // Shortens the messenger's wait, as the peer receives the instruction and never answers. It
    // stands before the Bench so that it covers the send.
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 200 } };
    Bench bench;
    const qulonglong id = bench.send();
    QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
    const QVariantList error = bench.log.last(QStringLiteral("errored"));
    QCOMPARE(error.at(0).toULongLong(), id);
    QCOMPARE(error.at(1).value<IMessenger::EnErrorCode>(), IMessenger::CeNotAcknowledged);
    // There is no answer to take data from, so the error data comes from the sending side and
    // names the command.
    QCOMPARE(error.at(2).toMap().value(QStringLiteral("commandName")).toString(), C_command);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
}

void TestDInstructionRunner::errorOfTheDestination()
{
    Bench bench;
    const qulonglong id = bench.send();
    const BusMessage message = bench.instructionMessage();
    // Before the acknowledgement there is no order id, so the error names the Instruction message.
    // The runner turns that into the id of the instruction and passes the data on unchanged.
    bench.peer.error(bench.component.id(), message.id, 6, { { QStringLiteral("why"), QStringLiteral("no such command") } });
    QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
    QCOMPARE(bench.log.last(QStringLiteral("errored")),
             (QVariantList { id, QVariant::fromValue(IMessenger::CeUnknownCommand),
                             QVariantMap { { QStringLiteral("why"), QStringLiteral("no such command") } } }));
    // Errors are matched by message id only, so an acknowledged instruction no longer takes them.
    bench.peer.error(bench.component.id(), message.id, 6);
    bench.flush();
    // The first error ended the instruction, so a second one about the same message finds nobody
    // to tell.
    QCOMPARE(bench.log.count(QStringLiteral("errored")), 1);
}

void TestDInstructionRunner::refusalClosedByItsAcknowledge()
{
    // An element refuses a command it does not have: an Error, then the
    // acknowledgement naming no order that closes every refusal.
    Bench bench;
    LogCapture capture;
    const qulonglong id = bench.send();
    const BusMessage message = bench.instructionMessage();
    bench.peer.error(bench.component.id(), message.id, 6);
    // The error has already ended the instruction. The runner must still remember that a closing
    // acknowledgement is due, or this one would be logged as unknown or reported as a second
    // refusal.
    bench.acknowledge(message, 0);
    QCOMPARE(bench.log.count(QStringLiteral("errored")), 1);
    QCOMPARE(bench.log.last(QStringLiteral("errored")).at(0).toULongLong(), id);
    QCOMPARE(bench.log.last(QStringLiteral("errored")).at(1).value<IMessenger::EnErrorCode>(), IMessenger::CeUnknownCommand);
    QCOMPARE(capture.count(QStringLiteral("Unknown message")), 0);
    // The caller has had the error with its precise code; the general refusal must not follow it.
    QCOMPARE(capture.count(QStringLiteral("refused by")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);

    // The closing is taken once: the same acknowledgement again is no one's.
    bench.acknowledge(message, 0);
    // The memory of the closing goes with its first use, so the repeated acknowledgement is logged
    // as unknown, and still no callback runs.
    QCOMPARE(capture.count(QStringLiteral("Unknown message")), 1);
    QCOMPARE(bench.log.count(QStringLiteral("errored")), 1);
}

void TestDInstructionRunner::errorEndsARecurrentOrder()
{
    Bench bench;
    const qulonglong id = bench.send(300);
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    QVERIFY(bench.isRunning(id));

    // After the acknowledgement the error names the order id where an earlier one would name the
    // message id.
    bench.peer.error(bench.component.id(), C_orderId, 1, { { QStringLiteral("why"), QStringLiteral("lost") } });
    QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
    QCOMPARE(bench.log.last(QStringLiteral("errored")).at(0).toULongLong(), id);
    QVERIFY(!bench.isRecurrent(id));
    QVERIFY(!bench.isRunning(id));
    // The error has already ended the instruction, so there is nothing left for the caller to
    // stop.
    QCOMPARE(bench.stop(id), qulonglong(0));
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);

    // The order is over: a late reply of it reaches nobody.
    bench.peer.reply(bench.component.id(), C_orderId, {});
    bench.flush();
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 0);
    // An end by error is announced through the error callback and not by the deletion signal.
    QCOMPARE(bench.log.count(QStringLiteral("deleted")), 0);
}

void TestDInstructionRunner::errorAfterTheAcknowledgeEndsAndStopsTheOrder_data()
{
    // toTheBus picks the address of the error, about tells how it names the instruction,
    // fromTheDestination picks its sender, and ends is whether the runner must take it as the end
    // of the order.
    QTest::addColumn<bool>("toTheBus");
    QTest::addColumn<QString>("about");
    QTest::addColumn<bool>("fromTheDestination");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ends");

    QTest::newRow("on the bus, the order as its message id") << true << "order" << true << 1 << true;
    QTest::newRow("on the bus, the order in its data") << true << "orderInData" << true << 1 << true;
    QTest::newRow("on the bus, the Instruction message") << true << "message" << true << 5 << true;
    QTest::newRow("to the runner, the Instruction message") << false << "message" << true << 1 << true;
    // Differs from the first row in its sender only. Order ids are given by each element for
    // itself, so the same number from another sender means another order.
    QTest::newRow("another element's") << true << "order" << false << 1 << false;
    QTest::newRow("another order of the element") << true << "otherOrder" << true << 1 << false;
    // Differs from the first row in its code only, and that alone keeps the instruction alive.
    QTest::newRow("a reply time-out of the element's own") << true << "order" << true << 3 << false;
}

void TestDInstructionRunner::errorAfterTheAcknowledgeEndsAndStopsTheOrder()
{
    QFETCH(bool, toTheBus);
    QFETCH(QString, about);
    QFETCH(bool, fromTheDestination);
    QFETCH(int, code);
    QFETCH(bool, ends);

    Bench bench;
    const qulonglong id = bench.send(300);
    const BusMessage instruction = bench.instructionMessage();
    bench.acknowledge(instruction, C_orderId, C_stop);
    QVERIFY(bench.isRunning(id));

    // A tool fails its running listening: the Error comes well after the acknowledgement.
    QVariantMap errorData { { QStringLiteral("why"), QStringLiteral("lost") } };
    // 0 means that the error names no message; the order is then given inside the error data.
    qulonglong aboutMessage = 0;
    if (about == QLatin1String("order"))
        aboutMessage = C_orderId;
    else if (about == QLatin1String("message"))
        aboutMessage = instruction.id;
    else if (about == QLatin1String("otherOrder"))
        aboutMessage = C_orderId + 1;
    else
        errorData.insert(QStringLiteral("orderId"), C_orderId);
    // The map takes a copy of errorData, so it is built after the branch that may add orderId to
    // it.
    QVariantMap body { { QStringLiteral("errorCode"), code }, { QStringLiteral("errorData"), errorData } };
    if (aboutMessage != 0)
        body.insert(QStringLiteral("originalMessageId"), aboutMessage);
    // Sent as a plain message, so that the rows can vary both its address and its sender.
    bench.peer.send(toTheBus ? C_busErrorId : bench.component.id(), IMessenger::Error, body,
                    fromTheDestination ? bench.peer.id() : QUuid::createUuid());
    bench.flush();

    if (!ends) {
        QCOMPARE(bench.log.count(QStringLiteral("errored")), 0);
        QVERIFY(bench.isRunning(id));
        // The one message is the instruction itself: an error that does not concern it must not
        // send a stop either.
        QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);
        return;
    }
    QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
    // The caller gets the data as it came, with the orderId that one of the rows puts in it.
    QCOMPARE(bench.log.last(QStringLiteral("errored")),
             (QVariantList { id, QVariant::fromValue(IMessenger::EnErrorCode(code)), errorData }));
    QVERIFY(!bench.isRecurrent(id));
    QVERIFY(!bench.isRunning(id));
    // The order may still run at its element: it is stopped, once.
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), C_orderId } }));
    // The runner has sent the stop on its own, so a stop asked by the caller finds nothing and
    // must not send a second one.
    QCOMPARE(bench.stop(id), qulonglong(0));
    LogCapture capture;
    bench.acknowledge(stop, C_orderId);
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("commandStopped"), true } }, true);
    bench.flush();
    // The runner knows the stop it sent itself, so the acknowledgement of that stop is no unknown
    // message.
    QCOMPARE(capture.count(QStringLiteral("WARNING: DInstructionRunner::receiveAnInstructionAcknowledge")), 0);
    // The caller was told of the end by the error; the order's last reply, brought on by the stop,
    // is kept from it.
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 0);
    QCOMPARE(bench.log.count(QStringLiteral("errored")), 1);
    // The instruction and one stop.
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 2);
}

// Both orders get the id 900000000, so the runner can tell them apart only by order id and sending
// element together.
void TestDInstructionRunner::ordersOfTwoElementsMayShareAnId()
{
    Bench bench;
    ScriptedPeer other;
    QVERIFY(other.connectToRelay());
    const qulonglong first = bench.send(300);
    const BusMessage firstInstruction = bench.instructionMessage();
    qulonglong second = 0;
    // Bench::send addresses its own peer only, so the instruction for the second element is sent
    // directly.
    bench.component.run([&] {
        second = bench.runner->sendAnInstruction(other.id(), C_command, {}, DReplyCallback(bench.caller, &Caller::onReply),
                                                 300, DErrorCallback(bench.caller, &Caller::onError));
    });
    const BusMessage secondInstruction = other.waitForMessage(IMessenger::Instruction);
    // Each element counts its orders on its own: both give the same id.
    bench.acknowledge(firstInstruction, C_orderId, C_stop);
    other.acknowledgeInstruction(secondInstruction, C_orderId, C_stop);
    QVERIFY(other.settle(bench.component));
    QVERIFY(bench.isRunning(first));
    QVERIFY(bench.isRunning(second));

    // Each reply reaches its own instruction.
    other.reply(bench.component.id(), C_orderId, { { QStringLiteral("from"), 2 } });
    // The second element replies first, so neither the order of sending nor that of acknowledging
    // can give the right match by chance.
    QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
    QCOMPARE(bench.log.last(QStringLiteral("replied")).at(0).toULongLong(), second);
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("from"), 1 } });
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), 2));
    QCOMPARE(bench.log.last(QStringLiteral("replied")).at(0).toULongLong(), first);

    // The end of one, by its last reply, is not the other's.
    other.reply(bench.component.id(), C_orderId, {}, true);
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), 3));
    QVERIFY(!bench.isRunning(second));
    // Had the end been looked up by order id alone, it could have ended this instruction, which
    // has the same number.
    QVERIFY(bench.isRunning(first));
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("from"), 1 } });
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), 4));
    QCOMPARE(bench.log.last(QStringLiteral("replied")).at(0).toULongLong(), first);

    // And its stop goes to its own element, naming its order.
    QCOMPARE(bench.stop(first), C_orderId);
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    // The second element has only its own instruction: a stop sent to it would name an order id
    // that it knows as well.
    QCOMPARE(other.received(IMessenger::Instruction).size(), 1);
}

void TestDInstructionRunner::messageIdEqualToAnotherOrderId_data()
{
    QTest::addColumn<bool>("errorOfThePendingOne");
    QTest::newRow("error of the pending instruction") << true;
    QTest::newRow("acknowledge of the pending instruction") << false;
}

// Message ids and order ids come from different counters and may meet. If the pending message has
// id 41, the second instruction is acknowledged here as order 41, and later messages naming 41
// must still reach the right one.
void TestDInstructionRunner::messageIdEqualToAnotherOrderId()
{
    QFETCH(bool, errorOfThePendingOne);
    Bench bench;
    const qulonglong pending = bench.send(300);
    const BusMessage pendingMessage = bench.instructionMessage(1);
    const qulonglong recurrent = bench.send(300);
    // Order ids are the element's own counter: one may equal the message id
    // of an instruction that still awaits its acknowledgement.
    bench.acknowledge(bench.instructionMessage(2), pendingMessage.id, C_stop);
    QVERIFY(bench.isRunning(recurrent));

    // The number in this error fits both the pending message and the running order; the
    // instruction that still awaits its acknowledgement takes it.
    if (errorOfThePendingOne) {
        bench.peer.error(bench.component.id(), pendingMessage.id, 6);
        QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
        QCOMPARE(bench.log.last(QStringLiteral("errored")).at(0).toULongLong(), pending);
    } else {
        bench.acknowledge(pendingMessage, C_orderId);
        // The one signal is that of the other instruction: this acknowledgement has no stop name.
        QCOMPARE(bench.log.count(QStringLiteral("recurrent")), 1);
        bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("one-shot"), true } });
        QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
        QCOMPARE(bench.log.last(QStringLiteral("replied")).at(0).toULongLong(), pending);
    }
    QVERIFY(bench.isRecurrent(recurrent));
    QVERIFY(bench.isRunning(recurrent));

    // The recurrent order still reaches its own callback, and only its record is left.
    const int replies = bench.log.count(QStringLiteral("replied"));
    bench.peer.reply(bench.component.id(), pendingMessage.id, { { QStringLiteral("n"), 1 } });
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), replies + 1));
    QCOMPARE(bench.log.last(QStringLiteral("replied")).at(0).toULongLong(), recurrent);
    QVERIFY(bench.isRunning(recurrent));
    // The pending instruction's record goes and the recurrent one stays. A mix-up of the two
    // numbers would show here as a wrong count.
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 1, StationTest::c_eventuallyMs);

    bench.peer.reply(bench.component.id(), pendingMessage.id, {}, true);
    QVERIFY(bench.log.waitFor(QStringLiteral("replied"), replies + 2));
    QVERIFY(!bench.isRecurrent(recurrent));
    QVERIFY(!bench.isRunning(recurrent));
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
    QCOMPARE(bench.log.count(QStringLiteral("errored")), errorOfThePendingOne ? 1 : 0);
}

void TestDInstructionRunner::repliesThatEndWithoutCallback_data()
{
    QTest::addColumn<bool>("fromAnotherElement");
    QTest::addColumn<QString>("line");
    QTest::newRow("no reply callback")
        << false << QStringLiteral("ERROR: no reply callback function defined for orderId = %1").arg(C_orderId);
}

void TestDInstructionRunner::repliesThatEndWithoutCallback()
{
    QFETCH(bool, fromAnotherElement);
    QFETCH(QString, line);
    Bench bench;
    LogCapture capture;
    // The row's false leaves out the reply callback. The instruction can still be acknowledged as
    // recurrent; the lack shows only when a reply comes.
    const qulonglong id = bench.send(200, fromAnotherElement);
    bench.acknowledge(bench.instructionMessage(), C_orderId, C_stop);
    QVERIFY(bench.isRecurrent(id));
    bench.peer.reply(bench.component.id(), C_orderId, {}, false,
                     fromAnotherElement ? QUuid::createUuid() : QUuid());
    bench.flush();
    QCOMPARE(capture.count(line), 1);
    // The reply had no end mark. With nobody to call, the first reply ends the instruction all the
    // same.
    QVERIFY(!bench.isRecurrent(id));
    QCOMPARE(bench.log.count(QStringLiteral("replied")), 0);
    // A reply that was not delivered to a callback is not acknowledged to the element.
    QCOMPARE(bench.peer.received(IMessenger::Acknowledge).size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
}

// Asking to stop a one-shot instruction that is acknowledged, or an id the runner does not know,
// is harmless: it returns 0, logs nothing and sends nothing.
void TestDInstructionRunner::stopOfWhatIsNotRecurrent()
{
    Bench bench;
    LogCapture capture;
    const qulonglong id = bench.send();
    bench.acknowledge(bench.instructionMessage(), C_orderId);
    QCOMPARE(bench.stop(id), qulonglong(0));
    QCOMPARE(bench.stop(12345), qulonglong(0));
    QCOMPARE(capture.lines().size(), 0);
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);
}

void TestDInstructionRunner::stopBeforeTheAcknowledge_data()
{
    QTest::addColumn<qulonglong>("orderId");
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<bool>("stopSent");
    QTest::newRow("recurrent") << C_orderId << C_stop << true;
    QTest::newRow("one-shot") << C_orderId << QString() << false;
    QTest::newRow("refused") << qulonglong(0) << QString() << false;
}

void TestDInstructionRunner::stopBeforeTheAcknowledge()
{
    QFETCH(qulonglong, orderId);
    QFETCH(QString, stopName);
    QFETCH(bool, stopSent);
    Bench bench;
    const qulonglong id = bench.send(300);
    const BusMessage instruction = bench.instructionMessage();
    // The order runs at its element already; only its acknowledgement says how to stop it.
    QCOMPARE(bench.stop(id), id);
    bench.flush();
    // Nothing can be sent yet, as both the stop's name and the order id are unknown. The request
    // is kept until the acknowledgement brings them.
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);

    bench.acknowledge(instruction, orderId, stopName);
    // The caller has already given the instruction up, so it is not told that it turned out
    // recurrent.
    QCOMPARE(bench.log.count(QStringLiteral("recurrent")), 0);
    QVERIFY(!bench.isRecurrent(id));
    // A one-shot order gives no stop name and a refusal gives no order, so the kept request lapses
    // without a message.
    if (!stopSent) {
        QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 1);
        return;
    }
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), C_orderId } }));
    // The kept request has been carried out, so asking again sends no second stop.
    QCOMPARE(bench.stop(id), qulonglong(0));

    // From here on it ends as any stopped instruction.
    bench.peer.reply(bench.component.id(), C_orderId, { { QStringLiteral("commandStopped"), true } }, true);
    QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
    bench.acknowledge(stop, C_orderId);
    QTRY_COMPARE_WITH_TIMEOUT(bench.records(), 0, StationTest::c_eventuallyMs);
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 2);
}

// Tests the record alone on the test's thread, without a runner or a bus: what an acknowledgement
// changes, and the ways it can delete itself.
void TestDInstructionRunner::infoRecordDeletion()
{
    DInstructionInfo record(QUuid::createUuid(), C_command, DReplyCallback(), 200, DErrorCallback(), 7);
    QVERIFY(record.instructionId() != 0);
    QCOMPARE(DInstructionInfo(QUuid(), C_command, DReplyCallback(), 200, DErrorCallback(), 0).instructionId(),
             qulonglong(0));
    // With a stop name the call returns true and the record is recurrent; with an empty one,
    // below, it returns false.
    QVERIFY(record.setAcknowledge(C_orderId, C_stop));
    QVERIFY(record.isRecurrent());
    QVERIFY(!record.setAcknowledge(C_orderId, QString()));

    // The time-out of 60000 is far above the wait below, so the record can go in time only if the
    // stop acts at once.
    auto *now = new DInstructionInfo(QUuid(), C_command, DReplyCallback(), 60000, DErrorCallback(), 8);
    QSignalSpy deleted(now, &DInstructionInfo::instructionDeleted);
    QSignalSpy destroyed(now, &QObject::destroyed);
    now->sltStop(true);
    // The record is still alive here: it is deleted from the event loop, which runs again only in
    // the wait below. The spy could not catch a destruction that came before the wait.
    QVERIFY(now->isStopped());
    QVERIFY(destroyed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(deleted.size(), 1);

    // Without "now" the record waits one reply time-out.
    auto *later = new DInstructionInfo(QUuid(), C_command, DReplyCallback(), 300, DErrorCallback(), 10);
    QSignalSpy laterDeleted(later, &DInstructionInfo::instructionDeleted);
    QSignalSpy laterDestroyed(later, &QObject::destroyed);
    QElapsedTimer clock;
    clock.start();
    later->sltStop(false);
    QVERIFY(laterDestroyed.wait(StationTest::c_eventuallyMs));
    // The clock starts before the stop, so it cannot measure less than the record waited. The
    // limit is below 300 because a coarse Qt timer may fire 5% early, at 285 ms here.
    QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(laterDeleted.size(), 1);

    // Once its deletion has run, a stop neither re-arms nor announces it again.
    auto *gone = new DInstructionInfo(QUuid(), C_command, DReplyCallback(), 60000, DErrorCallback(), 11);
    QSignalSpy goneDeleted(gone, &DInstructionInfo::instructionDeleted);
    QSignalSpy goneDestroyed(gone, &QObject::destroyed);
    // Called by name and directly, so the deletion has run when this returns while the object
    // itself lives on until the event loop turns. That gap is where the stop below falls.
    QVERIFY(QMetaObject::invokeMethod(gone, "deleteInstruction", Qt::DirectConnection));
    gone->sltStop(true);
    QVERIFY(gone->isStopped());
    // A timer still active would run the deletion a second time.
    for (const QTimer *timer : gone->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
    QVERIFY(goneDestroyed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(goneDeleted.size(), 1);

    auto *quiet = new DInstructionInfo(QUuid(), C_command, DReplyCallback(), 60000, DErrorCallback(), 9);
    QSignalSpy quietDeleted(quiet, &DInstructionInfo::instructionDeleted);
    QSignalSpy quietDestroyed(quiet, &QObject::destroyed);
    // Removes the record without announcing it, unlike sltStop, which emits the deletion signal.
    quiet->destroy();
    QVERIFY(quietDestroyed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(quietDeleted.size(), 0);
}

void TestDInstructionRunner::destroyedRunnerCallsNothing()
{
    Bench bench;
    // Two instructions, so that the runner is deleted with one order running and one message still
    // awaiting its acknowledgement.
    bench.send();
    bench.send();
    bench.acknowledge(bench.instructionMessage(1), C_orderId, C_stop);
    // Deleted on the thread it lives in, so that the deletion cannot cross a callback running
    // there.
    bench.component.run([&] {
        delete bench.runner;
        bench.runner = nullptr;
    });
    bench.peer.reply(bench.component.id(), C_orderId, {});
    // Each message is aimed at one of the two: the reply at the running order, the acknowledgement
    // at the pending instruction.
    bench.peer.acknowledgeInstruction(bench.instructionMessage(2), C_orderId + 1);
    QVERIFY(bench.peer.settle(bench.component));
    QCOMPARE(bench.log.count(QStringLiteral("replied")) + bench.log.count(QStringLiteral("errored")), 0);
    // With the runner gone the reply is not acknowledged either.
    QCOMPARE(bench.peer.received(IMessenger::Acknowledge).size(), 0);
}

void TestDInstructionRunner::stopAskedBeforeTheAcknowledgeOutlivesTheRunner()
{
    Bench bench;
    const qulonglong id = bench.send(300);
    const BusMessage instruction = bench.instructionMessage();
    // A panel closed before its listening was acknowledged: its runner goes with it.
    QCOMPARE(bench.stop(id), id);
    bench.component.run([&] {
        delete bench.runner;
        bench.runner = nullptr;
    });
    // No runner is left to take this, so the request to stop must be held by something that
    // outlives it, or the order would go on with nobody to end it.
    bench.acknowledge(instruction, C_orderId, C_stop);

    // The order runs at its element all the same: its stop follows.
    const BusMessage stop = bench.instructionMessage(2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), C_stop);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), C_orderId } }));
    bench.acknowledge(stop, C_orderId);
    // Only the stop survives the runner; the callbacks do not.
    QCOMPARE(bench.log.count(QStringLiteral("replied")) + bench.log.count(QStringLiteral("errored")), 0);
    QCOMPARE(bench.peer.received(IMessenger::Instruction).size(), 2);
}

void TestDInstructionRunner::runnerDestroyedByItsCallback_data()
{
    // The road picks which callback deletes the runner, and callbackResult serves as the answer of
    // both callbacks, so that the runner's next step after each kind of answer is covered.
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("callbackResult");
    QTest::newRow("one-shot reply") << QStringLiteral("reply") << false;
    QTest::newRow("recurrent reply going on") << QStringLiteral("recurrent") << true;
    QTest::newRow("refusal not handled") << QStringLiteral("refusal") << false;
    QTest::newRow("error of the destination") << QStringLiteral("error") << true;
}

void TestDInstructionRunner::runnerDestroyedByItsCallback()
{
    // A component may drop its runner as soon as it has its answer, from
    // within the callback that brings it.
    QFETCH(QString, road);
    QFETCH(bool, callbackResult);
    Bench bench;
    LogCapture capture;
    bench.component.run([&] {
        bench.caller->replyResult = callbackResult;
        bench.caller->errorResult = callbackResult;
    });
    // A QPointer turns null when its object is destroyed, which shows that the callback did delete
    // the runner without touching the dead object.
    const QPointer<DInstructionRunner> guard(bench.runner);
    bench.send();
    const BusMessage message = bench.instructionMessage();
    // Armed on the component's thread, where the callbacks read it, and before the peer answers,
    // so the first callback finds it.
    bench.component.run([&] { bench.caller->doomed = bench.runner; });
    if (road == QLatin1String("reply") || road == QLatin1String("recurrent")) {
        bench.acknowledge(message, C_orderId, road == QLatin1String("recurrent") ? C_stop : QString());
        bench.peer.reply(bench.component.id(), C_orderId, {});
        QVERIFY(bench.log.waitFor(QStringLiteral("replied")));
    } else if (road == QLatin1String("refusal")) {
        bench.acknowledge(message, 0);
        QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
    } else {
        bench.peer.error(bench.component.id(), message.id, 6);
        QVERIFY(bench.log.waitFor(QStringLiteral("errored")));
    }
    QVERIFY(bench.peer.settle(bench.component));
    // Read on the component's thread, after the settle, so the deletion and what follows it in the
    // runner are over.
    QVERIFY(bench.onThread<bool>([&] { return guard.isNull(); }));
    // The pointer dangles after the callback's delete; clearing it keeps later code from using it.
    bench.runner = nullptr;
    // In the refusal row the callback returned false, which would normally lead to this signal; a
    // runner that is gone must not emit it.
    QCOMPARE(bench.log.count(QStringLiteral("returnsError")), 0);
    // Nor may the handling that resumes after the callback go on to look for its record.
    QCOMPARE(capture.count(QStringLiteral("Failure to get instruction object")), 0);
}

// Runs the tests with a QCoreApplication, which gives the event loop that spies and timers need
// without a display. The moc file is included below because classes with Q_OBJECT are defined in
// this source file.
QTEST_GUILESS_MAIN(TestDInstructionRunner)
#include "tst_d_instruction_runner.moc"
