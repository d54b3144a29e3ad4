/*
 * Tests how a plug-in drives a local worker through a destination and the instructions that use
 * it. Some tests send the plug-in a "local" instruction and follow it until its order is dropped;
 * others build an instruction directly on a destination and execute or stop it by hand. The
 * plug-in, worker and outbox spy are made anew for every test, while one bus relay serves the
 * whole run and is cleared in between. Outcomes are read from signal spies, captured log lines and
 * the messages in the outbox. A destination created with a null worker stands for one whose orders
 * get no answer, which lets a test wait for a timeout or emit the destination's reports itself.
 */
#include "bus_relay.h"
#include <plugins_management/workers/d_local_destination.h>
#include <plugins_management/commands/d_local_instruction.h>
#include <plugins_management/bus/d_messenger.h>
#include <test_support/log_capture.h>
#include "test_plugin.h"
#include "test_commands.h"
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace PluginTest;

namespace {

//! A worker interface that is not a DAbstractWorker.
class ForeignWorker : public ILocalWorker
{
public:
    // Empty bodies are enough, since only the address of such an object is passed on. The sig...
    // members are plain overrides here: the class has no Q_OBJECT, so nothing can connect to them
    // as signals.
    void sltStartOrder(qulonglong, const QString &, const QVariantMap &, int) override {}
    void sltStopOrder(qulonglong) override {}
    void sigStatusChanged(int) override {}
    void sigOrderRunning(qulonglong) override {}
    void sigOrderDone(qulonglong, const QVariantMap &) override {}
    void sigOrderAnswer(qulonglong, const QVariantMap &) override {}
    void sigOrderError(qulonglong, const QVariantMap &) override {}
};

// Gives instructions that are built directly a command to refer to, without an order in the
// plug-in.
class PlainCommand : public Cloneable<PlainCommand>
{
public:
    explicit PlainCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : Cloneable(QStringLiteral("plain"), parameters, parent)
    {
    }
};

// One fixed id for all tests, so the relay can be asked for the messages addressed to this sender.
const QUuid c_sender { QStringLiteral("{7a1e0c44-2b3d-4e5f-8a9b-0c1d2e3f4a5b}") };

// Keeps the order of sending. A reply without "replyData" still counts, as an empty map, so the
// size of the result is the number of reply messages.
QList<QVariantMap> repliesOf(const QSignalSpy &outbox)
{
    // In each recorded emission, argument 3 is the message type and argument 4 the message body.
    QList<QVariantMap> replies;
    for (const QList<QVariant> &arguments : outbox)
        if (arguments.at(3).value<IMessenger::EnMessageType>() == IMessenger::Reply)
            replies << arguments.at(4).toMap().value(QStringLiteral("replyData")).toMap();
    return replies;
}

} // namespace

class TestDLocalDestination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void turnsStatusesIntoTheConnectionState();
    void refusesWorkersItCannotDrive();
    void answersTheWorkerCastByItsInterfaceId();
    void runsWorkerFunctionsForACommand_data();
    void runsWorkerFunctionsForACommand();
    void endsOrdersTheWorkerCouldNotRun_data();
    void endsOrdersTheWorkerCouldNotRun();
    void reportsAWorkerThatNeverAnswers();
    void timesItsFinishFromTheReplyTimeout();
    void finishesAStopBeforeExecutionAtItsFinishTimeout();
    void startsNothingWithoutADestination();
    void endsACommandOfAPluginWithoutWorker();
    void hearsOnlyItsLatestOrder();
    void outlivesAnOrderThatGoesFirst();

private:
    //! The local instruction that the running "local" command sent.
    DLocalInstruction *runningInstruction() const
    {
        // Null when no "local" command is running, so call it after receiveInstruction() and check
        // the result. The pointer is borrowed and does not keep the instruction alive.
        LocalCommand *command = m_plugin->runningCommand<LocalCommand>();
        return command ? dynamic_cast<DLocalInstruction *>(command->getInstruction(command->instructionId()).data())
                       : nullptr;
    }

    // Lives for the whole run; the three members below are replaced for every test.
    StationTest::ScopedBusRelay *m_relay = nullptr;
    TestPlugin *m_plugin = nullptr;
    TestWorker *m_worker = nullptr;
    QSignalSpy *m_outbox = nullptr;
};

void TestDLocalDestination::initTestCase()
{
    // The outbox spy stores this type as a signal argument, so it must be registered before init()
    // creates the first spy.
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    // The instances' messengers join the real manager's relay.
    m_relay = new StationTest::ScopedBusRelay;
}

void TestDLocalDestination::cleanupTestCase()
{
    delete m_relay;
}

void TestDLocalDestination::init()
{
    // All tests use the same sender id, so replies left from an earlier test would be counted in
    // the next one.
    m_relay->relay()->clear();
    m_plugin = new TestPlugin(QStringLiteral("Driver"), QUuid::createUuid());
    m_plugin->declareInstructionCommand(new LocalCommand);
    m_worker = new TestWorker;
    m_plugin->initLocalDestination(m_worker);
    // Created last, so it records only what the messenger sends once the plug-in is set up.
    m_outbox = new QSignalSpy(m_plugin->messenger().data(), &DMessenger::sigSendMessage);
}

void TestDLocalDestination::cleanup()
{
    // The spy goes before the messenger's owner, and the plug-in before the worker that its
    // destination was given. The test owns the worker and deletes it itself.
    delete m_outbox;
    delete m_plugin;
    delete m_worker;
}

void TestDLocalDestination::turnsStatusesIntoTheConnectionState()
{
    DLocalDestination *destination = m_plugin->localDestination();
    QSignalSpy changed(destination, &DLocalDestination::sigConnectionChanged);
    QSignalSpy failed(destination, &DLocalDestination::sigConnectionError);
    QSignalSpy reported(m_plugin, &TestPlugin::sigPluginConnectionChanged);

    // None of these statuses may change the connection state or raise an error. The wait below has
    // to run out, which also gives late deliveries time to show up.
    for (int status : { 3, 4, 6, 7, 8, 9 })
        emit m_worker->sigStatusChanged(status);
    QVERIFY(!changed.wait(100));
    QCOMPARE(failed.count(), 0);

    // Four statuses give two changes, true and then false, and one error: the repeated 5 does not
    // announce the connection again, and 10 and 11 together make a single drop.
    for (int status : { 5, 5, 10, 11 })
        emit m_worker->sigStatusChanged(status);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QVERIFY(!destination->isConnected());
    // The plug-in started connected, so only the drop is news to it.
    QCOMPARE(reported.count(), 1);
}

void TestDLocalDestination::refusesWorkersItCannotDrive()
{
    StationTest::LogCapture log;
    // Declared before the destinations, so it is destroyed after them.
    ForeignWorker foreign;
    // Creation yields an object even when the worker is unusable; the refusal shows only in the
    // log.
    QScopedPointer<DLocalDestination> none(DLocalDestination::create(nullptr, nullptr));
    QScopedPointer<DLocalDestination> other(DLocalDestination::create(&foreign, nullptr));
    QCOMPARE(log.count(QStringLiteral("ERROR: No worker defined!")), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get worker pointer")), 1);
    // Ids are still drawn, one per start.
    const quint64 first = none->startOrder(QStringLiteral("answer"), {}, 100);
    // Zero must stay free: an instruction that has not started an order reports 0 as its order id.
    QVERIFY(first != 0);
    QVERIFY(none->startOrder(QStringLiteral("answer"), {}, 100) > first);
}

void TestDLocalDestination::answersTheWorkerCastByItsInterfaceId()
{
    QObject *object = m_worker;
    // The cast starts from a QObject pointer and must arrive at the interface part of the same
    // object. Comparing it with the static cast would reveal a wrong address, which a mere null
    // check would miss.
    QCOMPARE(qobject_cast<ILocalWorker *>(object), static_cast<ILocalWorker *>(m_worker));
    QVERIFY(object->qt_metacast(ILocalWorker_iid));
    QVERIFY(!qobject_cast<ILocalWorker *>(m_plugin));
    QCOMPARE(m_worker->getStatus(), ILocalWorker::CePsStarted);
}

void TestDLocalDestination::runsWorkerFunctionsForACommand_data()
{
    QTest::addColumn<QString>("function");
    // The list carried by the final reply. Replies accumulate, so its length is also the number of
    // messages expected: "answerTwice" sends two, and the second holds both step 1 and step 2.
    QTest::addColumn<QVariantList>("lastReply");
    QTest::newRow("answer") << "answer" << QVariantList { QVariantMap { { "value", 7 } } };
    QTest::newRow("answer twice") << "answerTwice"
                                  << QVariantList { QVariantMap { { "step", 1 } }, QVariantMap { { "step", 2 } } };
}

void TestDLocalDestination::runsWorkerFunctionsForACommand()
{
    QFETCH(QString, function);
    QFETCH(QVariantList, lastReply);

    m_worker->setLinkUp(true);
    // The spy has to exist before the instruction is received, or an early drop would be missed.
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(1, c_sender, QStringLiteral("local"), { { "workerCommand", function } }, 9000);
    QVERIFY(dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(dropped.first().at(1).toBool(), true);
    // When the order is dropped, all replies are already in the outbox and can be counted at once;
    // their arrival at the relay may come later and is polled for.
    const QList<QVariantMap> replies = repliesOf(*m_outbox);
    QCOMPARE(replies.size(), lastReply.size());
    QCOMPARE(replies.last().value(QStringLiteral("replies")).toList(), lastReply);
    // The replies went over the bus to the sender.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_relay->relay()->received(IMessenger::Reply, c_sender).size(), lastReply.size(), StationTest::c_eventuallyMs);
}

void TestDLocalDestination::endsOrdersTheWorkerCouldNotRun_data()
{
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<QString>("function");
    QTest::newRow("no function") << true << "unknownFunction";
    QTest::newRow("link down") << false << "answer";
}

void TestDLocalDestination::endsOrdersTheWorkerCouldNotRun()
{
    QFETCH(bool, linkUp);
    QFETCH(QString, function);

    m_worker->setLinkUp(linkUp);
    QSignalSpy done(m_worker, &DAbstractWorker::sigOrderDone);
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(1, c_sender, QStringLiteral("local"), { { "workerCommand", function } }, 9000);
    // Fetched before the event loop runs again, because the order, and the running command with
    // it, is dropped once the instruction has finished.
    DLocalInstruction *instruction = runningInstruction();
    QVERIFY(instruction);
    QSignalSpy finished(instruction, &DLocalInstruction::sigInstructionFinished);

    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.first().at(1).toBool(), false);
    // The drop may already have arrived during the wait above. Calling wait() then would look for
    // a second emission and time out, hence the count is checked first.
    QVERIFY(dropped.count() == 1 || dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(m_plugin->orderCount(), 0);
    // With the link up, the worker takes the order and itself reports it done with an error naming
    // the function. With the link down it never reports anything done, yet the instruction still
    // finishes as unsuccessful.
    if (linkUp) {
        QCOMPARE(done.count(), 1);
        const QVariantMap results = done.first().at(1).toMap();
        QCOMPARE(results.value(QStringLiteral("doneOk")).toBool(), false);
        QCOMPARE(results.value(QStringLiteral("errorCode")).toInt(), 6);
        QCOMPARE(results.value(QStringLiteral("errorData")).toMap().value(QStringLiteral("commandName")).toString(),
                 function);
    } else {
        QCOMPARE(done.count(), 0);
    }
}

void TestDLocalDestination::reportsAWorkerThatNeverAnswers()
{
    // A destination whose worker is gone takes orders that never end.
    DLocalDestination *silent = DLocalDestination::create(nullptr, m_plugin);
    // Replaces the destination made in init(). This must happen before the instruction is
    // received, so that the command picks up the silent one.
    m_plugin->pluginParameters().insert(QStringLiteral("localDestination"), QVariant::fromValue(silent));
    m_plugin->receiveInstruction(1, c_sender, QStringLiteral("local"), { { "replyTimeout", 300 } }, 300);
    DLocalInstruction *instruction = runningInstruction();
    QVERIFY(instruction);
    QSignalSpy failed(instruction, &DLocalInstruction::sigInstructionFailed);
    QVERIFY(failed.wait(StationTest::c_eventuallyMs));
    QList<QVariantMap> errors;
    for (const QList<QVariant> &arguments : *m_outbox)
        if (arguments.at(3).value<IMessenger::EnMessageType>() == IMessenger::Error)
            errors << arguments.at(4).toMap();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().value(QStringLiteral("errorCode")).toInt(), int(IMessenger::CeReplyTimeout));
    // The error carries the id of the instruction that got no answer, so it can be matched to its
    // request.
    QCOMPARE(errors.first().value(QStringLiteral("originalMessageId")).toULongLong(),
             instruction->getInstructionId());
    // The instruction named no "workerCommand", so this is the function the command uses by
    // default.
    QCOMPARE(errors.first().value(QStringLiteral("errorData")).toMap().value(QStringLiteral("commandName")).toString(),
             QStringLiteral("answer"));
}

void TestDLocalDestination::timesItsFinishFromTheReplyTimeout()
{
    // The rule of the bus instruction, truncated: 1.6 × 1001 is 1601.
    PlainCommand command;
    // Nothing is executed; the finish timeout is known from construction. The exact product is
    // 1601.6, so rounding instead of truncating would give 1602 and fail.
    DLocalInstruction instruction(0, m_plugin->localDestination(), QStringLiteral("answer"), {}, 1001,
                                  m_plugin->messenger(), &command, nullptr);
    QCOMPARE(instruction.finishTimeout(), 1601);
}

void TestDLocalDestination::finishesAStopBeforeExecutionAtItsFinishTimeout()
{
    PlainCommand command;
    QSignalSpy stops(m_plugin->localDestination(), &DLocalDestination::sigStopOrder);
    const QSharedPointer<IInstruction> instruction = DLocalInstruction::create(
        0, m_plugin->localDestination(), QStringLiteral("answer"), {}, 100, m_plugin->messenger(), &command, nullptr);
    auto *local = dynamic_cast<DLocalInstruction *>(instruction.data());
    QSignalSpy finished(local, &DLocalInstruction::sigInstructionFinished);
    QSignalSpy failed(local, &DLocalInstruction::sigInstructionFailed);
    QElapsedTimer clock;
    clock.start();
    instruction->stopTheInstruction();
    // The stop is passed on at once, although no order was started, and therefore with order id 0.
    QCOMPARE(stops.count(), 1);
    QCOMPARE(stops.first().at(0).toULongLong(), 0ULL);
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    // No order exists that could report its end, so the finish comes from the timeout: 1.6 × 100
    // is 160 ms. The bound of 150 leaves 10 ms for timer inaccuracy.
    QVERIFY(clock.elapsed() >= 150);
    QCOMPARE(finished.first().at(1).toBool(), true);

    StationTest::LogCapture log;
    // Once stopped, an instruction cannot be executed any more: the attempt fails, is logged and
    // draws no order id.
    instruction->executeTheInstruction();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to execute the instruction, it's stopping or stopped")), 1);
    QCOMPARE(instruction->getOrderId(), 0ULL);
}

void TestDLocalDestination::startsNothingWithoutADestination()
{
    PlainCommand command;
    // The missing destination is logged by the constructor, so the capture must start first.
    StationTest::LogCapture log;
    DLocalInstruction instruction(0, nullptr, QStringLiteral("answer"), {}, 100, m_plugin->messenger(), &command,
                                  nullptr);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get the local destination pointer for the command")), 1);
    QSignalSpy sent(&instruction, &DLocalInstruction::sigInstructionSent);
    QSignalSpy failed(&instruction, &DLocalInstruction::sigInstructionFailed);
    QSignalSpy finished(&instruction, &DLocalInstruction::sigInstructionFinished);

    instruction.executeTheInstruction();
    // The sending is announced even here, with 0 in place of an order id.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(1).toULongLong(), 0ULL);
    // Nothing runs, and a command cannot stop what has no order id: it ends now, undone.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(failed.count(), 0);
    instruction.stopTheInstruction();
    // The wait is longer than the finish timeout of 160 ms, so a second finish caused by the stop
    // would be seen.
    QVERIFY(!finished.wait(200));
    QCOMPARE(finished.count(), 1);
}

void TestDLocalDestination::endsACommandOfAPluginWithoutWorker()
{
    // The worker still exists, but the command finds no destination. Its order must end all the
    // same and not stay in the plug-in's count.
    m_plugin->pluginParameters().remove(QStringLiteral("localDestination"));
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(1, c_sender, QStringLiteral("local"), {}, 9000);
    QVERIFY(dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(m_plugin->orderCount(), 0);
}

void TestDLocalDestination::hearsOnlyItsLatestOrder()
{
    PlainCommand command;
    // Without a worker the destination still draws order ids but reports nothing by itself, so the
    // emissions below are the only reports.
    DLocalDestination *silent = DLocalDestination::create(nullptr, m_plugin);
    DLocalInstruction instruction(0, silent, QStringLiteral("answer"), {}, 0, m_plugin->messenger(), &command,
                                  nullptr);
    QSignalSpy replies(&instruction, &DLocalInstruction::sigReplyReceived);
    QSignalSpy finished(&instruction, &DLocalInstruction::sigInstructionFinished);
    instruction.executeTheInstruction();
    const quint64 first = instruction.getOrderId();
    // Executing again draws a new id, which replaces the first as the one the instruction listens
    // for.
    instruction.executeTheInstruction();
    const quint64 latest = instruction.getOrderId();
    QVERIFY(first != 0 && latest != first);

    // Reports for the replaced id and for an id not yet drawn must be ignored. The finish of the
    // first order comes before the valid reply, so heeding it would end the instruction too early.
    // The valid finish is emitted last, so once it has arrived the replies can be counted.
    emit silent->sigReceiveAnOrderReply(first, { { "step", 1 } });
    emit silent->sigReceiveAnOrderReply(latest + 1, { { "step", 2 } });
    emit silent->sigOrderFinished(first, true);
    emit silent->sigReceiveAnOrderReply(latest, { { "step", 3 } });
    emit silent->sigOrderFinished(latest, true);
    // The instruction takes the destination's reports as they come, on its thread.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.first().at(1).toMap(), QVariantMap({ { "step", 3 } }));
    QCOMPARE(finished.first().at(1).toBool(), true);
}

void TestDLocalDestination::outlivesAnOrderThatGoesFirst()
{
    // The command may still hold the instruction when its order, the
    // instruction's parent, is deleted: it must stay usable until released.
    PlainCommand command;
    auto *order = new QObject;
    QSharedPointer<IInstruction> instruction = DLocalInstruction::create(
        1, m_plugin->localDestination(), QStringLiteral("answer"), {}, 100, m_plugin->messenger(), &command, order);
    // Does not own the instruction; it turns null when the object is destroyed, which makes the
    // lifetime visible.
    const QPointer<QObject> guard(dynamic_cast<DLocalInstruction *>(instruction.data()));
    QVERIFY(guard);
    QCOMPARE(guard->parent(), order);
    // Qt deletes the children of a deleted object, which would destroy the instruction under the
    // shared pointer. The guard shows that it survives the loss of its parent.
    delete order;
    QVERIFY(guard);
    instruction->stopTheInstruction();
    QCOMPARE(instruction->commandName(), QStringLiteral("answer"));
    // Releasing the last shared pointer destroys the instruction immediately, with no event loop
    // needed.
    instruction.reset();
    QVERIFY(!guard);
}

// Runs the tests with a core application, which supplies the event loop that the waits and
// timeouts need without requiring a display.
QTEST_GUILESS_MAIN(TestDLocalDestination)
#include "tst_d_local_destination.moc"
