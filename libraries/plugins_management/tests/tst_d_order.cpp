/*
 * Tests how a DOrder runs a command for a sender by reading what the plug-in's messenger puts on
 * the bus: acknowledgements, replies, errors, instructions and diffusions. An order is started in
 * one of two ways: through the plug-in's receiveInstruction(), which needs the command declared
 * first, or through startOrder(), which clones a prototype and drives the order directly. The
 * messages land in an Outbox that is renewed with the plug-in for every test and data row, so
 * counts start from zero. Acknowledgements can be read at once, but much of an order's end arrives
 * through the event loop, so the tests wait on a spy or a QTRY macro before they judge the last
 * reply.
 */
#include "bus_relay.h"
#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/commands/d_order.h>
#include <test_support/log_capture.h>
#include "test_plugin.h"
#include "test_commands.h"
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace PluginTest;

namespace {

// One bus message cut down to the arguments of sigSendMessage that the tests compare.
// Outbox::ofType() fills it by position, so the order of the fields must match its braces.
struct Sent
{
    quint64 id;
    QUuid dst;
    int type;
    QVariantMap body;
};

//! What a messenger put on the bus, read from a spy on its sigSendMessage.
class Outbox : public QSignalSpy
{
public:
    explicit Outbox(DMessenger *messenger)
        : QSignalSpy(messenger, &DMessenger::sigSendMessage)
    {
    }

    // Builds a fresh list from everything recorded so far, in the order of emission. The result is
    // a snapshot: call it again after a wait to see later messages.
    QList<Sent> ofType(IMessenger::EnMessageType type) const
    {
        QList<Sent> found;
        for (const QList<QVariant> &arguments : *this) {
            // Argument 3 is the message type, 0 the message id, 2 the destination and 4 the body.
            // These positions follow the signature of sigSendMessage and must change with it.
            if (arguments.at(3).value<IMessenger::EnMessageType>() == type)
                found << Sent { arguments.at(0).toULongLong(), arguments.at(2).toUuid(), int(type),
                                arguments.at(4).toMap() };
        }
        return found;
    }
    // Unwraps each Reply down to its "replyData". A Reply without that key gives an empty map, the
    // same as an empty answer, so use ofType() where the rest of the body matters.
    QList<QVariantMap> replies() const
    {
        QList<QVariantMap> data;
        for (const Sent &reply : ofType(IMessenger::Reply))
            data << reply.body.value(QStringLiteral("replyData")).toMap();
        return data;
    }
};

//! A recurrent command that sends nothing and has no keep-alive callback.
class SilentRecurrentCommand : public Cloneable<SilentRecurrentCommand>
{
public:
    // Two names make the command recurrent: "listen" starts it and "stopListen" ends it. The
    // default arguments let a test create a bare prototype, which is then cloned for the order.
    explicit SilentRecurrentCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : Cloneable(QStringLiteral("listen"), QStringLiteral("stopListen"), parameters, parent)
    {
        // Each instance offers "skipStep" for itself, so the number of handlers at the messenger
        // shows how many of these commands are still registered.
        declareSpecialCommand(QStringLiteral("skipStep"), DSpecialCommandHandler(this, &SilentRecurrentCommand::skip));
    }

    // Static because the running instance is a clone that the tests don't hold when the plug-in
    // creates it. The value outlives a test, so set it to 0 before counting.
    static int skips;

private:
    void skip(const QUuid &, const QString &, const QVariantMap &) { ++skips; }
};

int SilentRecurrentCommand::skips = 0;

//! "ab" that hands over {A: 1, B: 2}, then {A: 3, B: 2} while it starts, and starts or refuses to, with "reason" or none.
class StartingResultsCommand : public Cloneable<StartingResultsCommand>
{
    Q_OBJECT

public:
    explicit StartingResultsCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : Cloneable(QStringLiteral("ab"), parameters, parent)
    {
        // "start" defaults to true and "reason" to an empty string, so an instruction without
        // parameters starts normally.
        declareAParameter(QStringLiteral("start"), QStringLiteral("bool"), QStringLiteral("Starts"), true);
        declareAParameter(QStringLiteral("reason"), QStringLiteral("strg"), QStringLiteral("Why it refuses"), QString());
        declareAResult(QStringLiteral("A"), QStringLiteral("uint"), QStringLiteral("First"));
        declareAResult(QStringLiteral("B"), QStringLiteral("uint"), QStringLiteral("Second"));
    }

    // Answers before it tells whether it started, so the order has to deal with results that come
    // before the outcome is known. The return value decides: true leaves the order running until
    // commandFinish(), false makes it a refusal.
    bool executeTheCommand() override
    {
        commandExecute();
        commandUpdateResults({ { QStringLiteral("A"), 1u }, { QStringLiteral("B"), 2u } });
        // Changes A alone. B keeps its 2 from the line above, so the second set is {A: 3, B: 2}
        // and counts as a new, complete answer.
        commandUpdateResult(QStringLiteral("A"), 3u);
        // Set before returning, since a refusal takes its "errDetails" from here. With an empty
        // reason the order falls back on its own text with the command's name.
        setFailureDetails(getParameterValue(QStringLiteral("reason")).toString());
        return getParameterValue(QStringLiteral("start")).toBool();
    }
};

// The party that gives the instructions. Acknowledgements and replies must be addressed to it,
// while errors go to the bus's error endpoint.
const QUuid c_sender { QStringLiteral("{5e9d2a30-6f43-4a57-9b64-3d4d6a0c1a11}") };
// The element behind the role "device", as init() declares it. Instructions sent to that role must
// carry this id as their destination.
const QUuid c_device { QStringLiteral("{2c8b7e10-1b2d-4c4e-8f00-aa55aa55aa55}") };

} // namespace

// Holds one relay for the whole run, and a plug-in with its outbox for each test or data row.
// Slots ending in _data fill the table for the slot of the same name. Qt calls them before init(),
// so they must not use m_plugin or m_outbox.
class TestDOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void keepsAliveAtEightTenths_data();
    void keepsAliveAtEightTenths();
    void runsAOneShotInstruction();
    void sendsEachChangedResultSetOnce();
    void sendsAnEmptyResultSetEachTime();
    void dropsLowerElementEndFlagsSilently();
    void sendsKeepAliveRepliesWhileSilent();
    void sendsNoKeepAliveWithoutCallbackOrResults();
    void sendsNoKeepAliveWithoutAReplyTimeout();
    void refusesAnUnknownName();
    void endsARecurrentOrderOnItsStop();
    void keepsAFinishedRecurrentOrderUntilItsStop();
    void reportsAStoppedOrderFinishedOnce();
    void flagsTheLastReplyOfAStoppedOrder_data();
    void flagsTheLastReplyOfAStoppedOrder();
    void endsARecurrentOrderWhoseCommandFails();
    void resolvesDestinationsAndTimeouts_data();
    void resolvesDestinationsAndTimeouts();
    void offersSpecialCommandsToLiveOrdersOnly();
    void saysASpecialCommandUnmanagedOnceNoOrderLives();
    void finishesOnceHandingOverItsResults();
    void answersAOneShotEndingWithNothingOnce();
    void sendsWhatACommandAnswersWhileItStarts_data();
    void sendsWhatACommandAnswersWhileItStarts();
    void replacesItsResultsWithAWrappedResult();
    void waitsForTheAcknowledgementToStopAnInstruction();
    void diffusesToTheEndpointOfEachName_data();
    void diffusesToTheEndpointOfEachName();

private:
    // Takes ownership of the prototype. Pass a clone pointer when the test must drive the running
    // command itself.
    QSharedPointer<DOrder> startOrder(DAbstractCommand *prototype, const QVariantMap &parameters, int replyTimeout,
                                      QSharedPointer<ICommand> *clone = nullptr);

    TestPlugin *m_plugin = nullptr;
    Outbox *m_outbox = nullptr;
    StationTest::ScopedBusRelay *m_relay = nullptr;
};

void TestDOrder::initTestCase()
{
    // QSignalSpy copies signal arguments by their registered type. Without this, the type argument
    // could not be stored and ofType() would find nothing, so it has to come before the first
    // Outbox is made.
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    // The instances' messengers join the real manager's relay.
    m_relay = new StationTest::ScopedBusRelay;
}

void TestDOrder::cleanupTestCase()
{
    delete m_relay;
}

// Runs before every test and every data row. The relay is shared, so it is emptied first;
// otherwise messages of the previous test would count in this one.
void TestDOrder::init()
{
    m_relay->relay()->clear();
    m_plugin = new TestPlugin(QStringLiteral("Plug"), QUuid::createUuid());
    // "device" is the one role the plug-in knows. Any other role, such as "driver", can't be
    // resolved, which resolvesDestinationsAndTimeouts() relies on.
    m_plugin->setLowers({ { QStringLiteral("device"), c_device } });
    // Created before any order, because a spy records only what is emitted after it was connected.
    m_outbox = new Outbox(m_plugin->messenger().data());
}

// The outbox goes first, as it watches the messenger of the plug-in deleted next. Orders held in a
// test's local variables are released before this runs.
void TestDOrder::cleanup()
{
    delete m_outbox;
    delete m_plugin;
}

// Does by hand what receiveInstruction() would start: clones the prototype, builds the order for
// message 11 from c_sender, and executes it under the command's own name. The command needs no
// declaration at the plug-in. The first acknowledgement is already in the outbox on return.
QSharedPointer<DOrder> TestDOrder::startOrder(DAbstractCommand *prototype, const QVariantMap &parameters,
                                              int replyTimeout, QSharedPointer<ICommand> *clone)
{
    QVariantMap cloneParameters = parameters;
    // Passes a pointer to the plug-in's own parameters, not a copy, so the plug-in must outlive
    // the command.
    cloneParameters.insert(QStringLiteral("pluginParameters"), QVariant::fromValue(&m_plugin->pluginParameters()));
    const QSharedPointer<ICommand> command = prototype->clone(cloneParameters);
    // The clone is independent of its prototype, which can go as soon as it has been copied.
    delete prototype;
    const auto order = DOrder::createAndInitOrder(11, c_sender, command, replyTimeout, m_plugin, m_plugin->messenger());
    order->executeTheOrder(11, command->commandName());
    if (clone)
        *clone = command;
    return order;
}

void TestDOrder::keepsAliveAtEightTenths_data()
{
    // The interval is eight tenths of the reply time-out, cut to whole milliseconds: 9000 gives
    // 7200, and 1001 gives 800.8, hence 800. A time-out of 0 gives 0, which stands for no
    // keep-alive, see sendsNoKeepAliveWithoutAReplyTimeout().
    QTest::addColumn<int>("replyTimeout");
    QTest::addColumn<int>("interval");
    QTest::newRow("9000") << 9000 << 7200;
    QTest::newRow("1001") << 1001 << 800;
    QTest::newRow("0") << 0 << 0;
}

void TestDOrder::keepsAliveAtEightTenths()
{
    QFETCH(int, replyTimeout);
    QFETCH(int, interval);
    // The temporary prototype is gone after this line, while the clone lives on in the shared
    // pointer. The order is built but not executed, as the interval depends on the time-out alone.
    const QSharedPointer<ICommand> command = ReadCommand().clone({});
    DOrder order(1, c_sender, command, replyTimeout, m_plugin, m_plugin->messenger());
    QCOMPARE(order.keepAliveInterval(), interval);
}

// Follows a one-shot command through the whole plug-in: acknowledged, answered once, dropped.
void TestDOrder::runsAOneShotInstruction()
{
    m_plugin->declareInstructionCommand(new ReadCommand);
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(77, c_sender, QStringLiteral("read"), { { "value", 5 } }, 9000);

    // Read without waiting: the acknowledgement is sent within receiveInstruction(). It ties the
    // sender's message id, 77, to the order id that all later messages use.
    const QList<Sent> acks = m_outbox->ofType(IMessenger::Acknowledge);
    QCOMPARE(acks.size(), 1);
    QCOMPARE(acks.first().dst, c_sender);
    QCOMPARE(acks.first().body.value(QStringLiteral("originalMessageId")).toULongLong(), 77ULL);
    const quint64 orderId = acks.first().body.value(QStringLiteral("orderId")).toULongLong();
    QVERIFY(orderId != 0);
    // The key must be there even though its value is empty. Without this check the next comparison
    // would also pass on a missing key, since value() then gives an empty string. An empty name
    // tells the sender that there is nothing to stop.
    QVERIFY(acks.first().body.contains(QStringLiteral("stopCommandName")));
    QCOMPARE(acks.first().body.value(QStringLiteral("stopCommandName")).toString(), QString());

    // The signal carries the order id and whether the order succeeded. Once it is out, the reply
    // has been sent and the plug-in no longer counts the order.
    QVERIFY(dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(dropped.first().at(0).toULongLong(), orderId);
    QCOMPARE(dropped.first().at(1).toBool(), true);
    QCOMPARE(m_outbox->replies(), QList<QVariantMap>({ { { "value", 5 } } }));
    QCOMPARE(m_outbox->ofType(IMessenger::Reply).first().body.value("orderId").toULongLong(), orderId);
    QCOMPARE(m_plugin->orderCount(), 0);
    // Both went over the bus to the sender.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_relay->relay()->received(IMessenger::Acknowledge, c_sender).size(), 1, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_relay->relay()->received(IMessenger::Reply, c_sender).size(), 1, StationTest::c_eventuallyMs);
}

// Covers two rules: a set is sent when it is complete, and a set equal to the last one is not
// repeated. A = 1 sends nothing, B = 2 sends {1, 2}, the same set twice more sends nothing, and A
// = 3 sends {3, 2}.
void TestDOrder::sendsEachChangedResultSetOnce()
{
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new ResultsCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());

    // Nothing goes out until every declared result has a value.
    QVERIFY(command->commandUpdateResult(QStringLiteral("A"), 1u));
    QCOMPARE(m_outbox->replies().size(), 0);
    QVERIFY(command->commandUpdateResult(QStringLiteral("B"), 2u));
    QVERIFY(command->commandUpdateResults({ { "A", 1u }, { "B", 2u } }));
    QVERIFY(order->setResults({ { "A", 1u }, { "B", 2u } }));
    QCOMPARE(m_outbox->replies(), QList<QVariantMap>({ { { "A", 1u }, { "B", 2u } } }));

    QVERIFY(command->commandUpdateResult(QStringLiteral("A"), 3u));
    QCOMPARE(m_outbox->replies().size(), 2);
    QCOMPARE(m_outbox->replies().last(), QVariantMap({ { "A", 3u }, { "B", 2u } }));
}

void TestDOrder::sendsAnEmptyResultSetEachTime()
{
    // An empty answer is still an answer: the sender hears of each one.
    const auto order = startOrder(new ResultsCommand, {}, 9000);
    // Equal sets are normally sent once, as in sendsEachChangedResultSetOnce(). The empty set is
    // the exception: two calls must give two replies.
    QVERIFY(order->setResults({}));
    QVERIFY(order->setResults({}));
    QCOMPARE(m_outbox->replies(), QList<QVariantMap>({ QVariantMap(), QVariantMap() }));
}

// A command may pass on the whole answer of a lower element, with that element's end flags in it.
// These are not results of this command, so they are refused without a log line, while an
// undeclared key such as "C" is refused with one.
void TestDOrder::dropsLowerElementEndFlagsSilently()
{
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new ResultsCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    StationTest::LogCapture log;
    QVERIFY(!command->commandUpdateResults({ { "doneOk", true }, { "cmd_success", true } }));
    QCOMPARE(log.lines().size(), 0);
    QVERIFY(!command->commandUpdateResults({ { "C", 1 } }));
    QCOMPARE(log.count(QStringLiteral(": Try to set unmanaged result key")), 1);
    QCOMPARE(m_outbox->replies().size(), 0);
}

void TestDOrder::sendsKeepAliveRepliesWhileSilent()
{
    // A time-out of 250 gives an interval of 200 ms, so the second keep-alive can't be due before
    // 400 ms. The callback numbers its answers, which shows that none is lost or doubled.
    const auto recurrent = startOrder(new KeepAliveCommand(true), {}, 250, nullptr);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(m_outbox->replies().size() >= 2, StationTest::c_eventuallyMs);
    QVERIFY(clock.elapsed() >= 2 * 200);
    QCOMPARE(m_outbox->replies().mid(0, 2), QList<QVariantMap>({ { { "alive", 1 } }, { { "alive", 2 } } }));
    recurrent->executeTheOrder(12, QStringLiteral("stopWatch"));
    // Wait for the final reply before clearing the outbox, or it would be counted among those of
    // the one-shot order below.
    QTRY_COMPARE_WITH_TIMEOUT(m_outbox->replies().last().value(QStringLiteral("orderFinished")).toULongLong(),
        recurrent->orderId(), StationTest::c_eventuallyMs);

    // A one-shot order gets a single keep-alive, when it has answered nothing yet.
    m_outbox->clear();
    const auto oneShot = startOrder(new KeepAliveCommand(false), {}, 250, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_outbox->replies().size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_outbox->replies().first(), QVariantMap({ { "alive", 1 } }));
    // 500 ms span more than two further intervals of 200 ms, so a repeated keep-alive would show
    // up here. wait() returns false when nothing at all was sent.
    QVERIFY(!m_outbox->wait(500));
    QCOMPARE(m_outbox->replies().size(), 1);
}

void TestDOrder::sendsNoKeepAliveWithoutCallbackOrResults()
{
    const auto order = startOrder(new SilentRecurrentCommand, {}, 100, nullptr);
    // Proves that the order did start, so that the silence that follows means something. A
    // time-out of 100 gives an interval of 80 ms, and the 400 ms of waiting cover five of them.
    QCOMPARE(m_outbox->ofType(IMessenger::Acknowledge).size(), 1);
    QVERIFY(!m_outbox->wait(400));
    QCOMPARE(m_outbox->replies().size(), 0);
}

void TestDOrder::sendsNoKeepAliveWithoutAReplyTimeout()
{
    // A zero interval must not turn every turn of the event loop into a Reply.
    const auto order = startOrder(new KeepAliveCommand(true), {}, 0, nullptr);
    QCOMPARE(order->keepAliveInterval(), 0);
    QVERIFY(!m_outbox->wait(200));
    QCOMPARE(m_outbox->replies().size(), 0);
}

// A running order accepts its command's start and stop names. Any other name is reported as an
// Error to the bus's error endpoint, not to the sender, whose id is put in the error data instead.
void TestDOrder::refusesAnUnknownName()
{
    const auto order = startOrder(new SilentRecurrentCommand, {}, 9000, nullptr);
    order->executeTheOrder(21, QStringLiteral("listenMore"));
    const QList<Sent> errors = m_outbox->ofType(IMessenger::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().dst, C_busErrorId);
    QCOMPARE(errors.first().body.value(QStringLiteral("errorCode")).toInt(), 1);
    // The id is that of the refused call, 21, not of message 11 that created the order.
    QCOMPARE(errors.first().body.value(QStringLiteral("originalMessageId")).toULongLong(), 21ULL);
    const QVariantMap data = errors.first().body.value(QStringLiteral("errorData")).toMap();
    QCOMPARE(data.value(QStringLiteral("errDetails")).toString(), QStringLiteral("Unknown command name"));
    QCOMPARE(data.value(QStringLiteral("commandName")).toString(), QStringLiteral("listenMore"));
    QCOMPARE(data.value(QStringLiteral("orderId")).toULongLong(), order->orderId());
    QCOMPARE(data.value(QStringLiteral("senderId")).toUuid(), c_sender);
}

// Ends a streaming order as a sender does: it takes the stop name and the order id from the
// acknowledgement, then sends a second instruction with both.
void TestDOrder::endsARecurrentOrderOnItsStop()
{
    m_plugin->declareInstructionCommand(new StreamCommand);
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(31, c_sender, QStringLiteral("stream"), { { "period", 20 } }, 9000);
    const QVariantMap ack = m_outbox->ofType(IMessenger::Acknowledge).first().body;
    QCOMPARE(ack.value(QStringLiteral("stopCommandName")).toString(), QStringLiteral("stopStream"));
    const quint64 orderId = ack.value(QStringLiteral("orderId")).toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(m_outbox->replies().size() >= 3, StationTest::c_eventuallyMs);

    // No event is processed between this and the stop, so the outbox then holds what belongs to
    // the stop, plus any tick still sent before the end.
    m_outbox->clear();
    m_plugin->receiveInstruction(32, c_sender, QStringLiteral("stopStream"), { { "orderId", orderId } }, 9000);
    QVERIFY(dropped.wait(StationTest::c_eventuallyMs));
    const QList<Sent> acks = m_outbox->ofType(IMessenger::Acknowledge);
    QCOMPARE(acks.size(), 1);
    // The stop has its own acknowledgement, for message 32, but names the order of the stream. Its
    // stop name is empty, as a stop can't be stopped.
    QCOMPARE(acks.first().body.value(QStringLiteral("originalMessageId")).toULongLong(), 32ULL);
    QCOMPARE(acks.first().body.value(QStringLiteral("orderId")).toULongLong(), orderId);
    QCOMPARE(acks.first().body.value(QStringLiteral("stopCommandName")).toString(), QString());
    const QVariantMap last = m_outbox->replies().last();
    // The end flags are added to the last results instead of replacing them, which is why "tick"
    // is still present.
    QCOMPARE(last.value(QStringLiteral("orderFinished")).toULongLong(), orderId);
    QCOMPARE(last.value(QStringLiteral("commandStopped")).toBool(), true);
    QVERIFY(last.contains(QStringLiteral("tick")));
    // The plug-in must also forget the stop name it kept for this order; otherwise registrations
    // would pile up with each recurrent order.
    QCOMPARE(m_plugin->stopRegistrationCount(), 0);
}

// With 2 ticks the stream finishes by itself. The sender is told so through "orderFinished", yet
// the plug-in keeps the order, because the sender may still send the stop it was promised.
void TestDOrder::keepsAFinishedRecurrentOrderUntilItsStop()
{
    m_plugin->declareInstructionCommand(new StreamCommand);
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(41, c_sender, QStringLiteral("stream"), { { "period", 10 }, { "ticks", 2 } },
                                      9000);
    const quint64 orderId = m_outbox->ofType(IMessenger::Acknowledge).first().body.value("orderId").toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(!m_outbox->replies().isEmpty()
            && m_outbox->replies().last().value(QStringLiteral("orderFinished")).toULongLong() == orderId,
        StationTest::c_eventuallyMs);
    QVERIFY(!dropped.wait(300));
    QCOMPARE(m_plugin->orderCount(), 1);

    // The stop it still waited for ends it.
    m_plugin->receiveInstruction(42, c_sender, QStringLiteral("stopStream"), { { "orderId", orderId } }, 9000);
    // wait() sees only emissions that come after it is called. The count is checked first in case
    // the order was dropped within receiveInstruction().
    QVERIFY(dropped.count() == 1 || dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(m_plugin->orderCount(), 0);
    QCOMPARE(m_outbox->ofType(IMessenger::Acknowledge).last().body.value("orderId").toULongLong(), orderId);
}

void TestDOrder::reportsAStoppedOrderFinishedOnce()
{
    // A driver may stop its own orders directly, also one that a stop has
    // ended already and that its plug-in has not destroyed yet.
    QSharedPointer<ICommand> clone;
    // Driven without receiveInstruction(), and held by the local pointer, so the order still
    // exists after its end and can take the second stop.
    const auto order = startOrder(new StreamCommand, {}, 9000, &clone);
    QSignalSpy finished(order.data(), &DOrder::sigOrderFinished);
    order->executeTheOrder(12, QStringLiteral("stopStream"));
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    order->executeTheOrder(13, QStringLiteral("stopStream"));
    // The second stop must not emit the signal again, or a plug-in would drop the same order
    // twice. An order ended by its stop counts as a success, hence the true checked below.
    QVERIFY(!finished.wait(200));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(m_outbox->ofType(IMessenger::Acknowledge).last().body.value("orderId").toULongLong(), order->orderId());
}

void TestDOrder::flagsTheLastReplyOfAStoppedOrder_data()
{
    // "runsUntil" is the result key that must appear in the last reply before the stop is sent;
    // empty means stop at once. The three rows cover an order with no reply yet, with results, and
    // with keep-alives alone: 100 gives one every 80 ms.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("replyTimeout");
    QTest::addColumn<QString>("runsUntil");

    QTest::newRow("stopped before any reply") << "listen" << QVariantMap() << 9000 << "";
    QTest::newRow("stopped while answering")
        << "stream" << QVariantMap({ { "period", 20 } }) << 9000 << "tick";
    QTest::newRow("stopped while kept alive") << "watch" << QVariantMap() << 100 << "alive";
}

void TestDOrder::flagsTheLastReplyOfAStoppedOrder()
{
    // The sender lets go of a stopped order, and of the instance running it,
    // only on the flag: whenever the stop comes, the last reply carries it.
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, replyTimeout);
    QFETCH(QString, runsUntil);

    // The table holds names rather than prototypes, since startOrder() deletes what it is given
    // and each row needs a new one.
    DAbstractCommand *prototype = nullptr;
    if (command == QLatin1String("listen"))
        prototype = new SilentRecurrentCommand;
    else if (command == QLatin1String("stream"))
        prototype = new StreamCommand;
    else
        prototype = new KeepAliveCommand(true);
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(prototype, parameters, replyTimeout, &clone);
    QSignalSpy finished(order.data(), &DOrder::sigOrderFinished);
    if (!runsUntil.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(!m_outbox->replies().isEmpty() && m_outbox->replies().last().contains(runsUntil),
            StationTest::c_eventuallyMs);

    // The stop name comes from the clone, as it differs from command to command.
    order->executeTheOrder(12, clone->stopCommandName());
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.first().at(1).toBool(), true);
    // Read after sigOrderFinished, when no more replies are due. In the "listen" row this is the
    // first Reply of all, sent just to carry the two flags.
    const QVariantMap last = m_outbox->replies().last();
    QCOMPARE(last.value(QStringLiteral("commandStopped")).toBool(), true);
    QCOMPARE(last.value(QStringLiteral("orderFinished")).toULongLong(), order->orderId());
}

void TestDOrder::endsARecurrentOrderWhoseCommandFails()
{
    // Only a success waits for the stop; a failure ends the order at once.
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new SilentRecurrentCommand, {}, 9000, &clone);
    QSignalSpy finished(order.data(), &DOrder::sigOrderFinished);
    // Emitted from outside in the command's place, as this command has no failure of its own. No
    // stop is sent in this test, so the end can come from the failure alone.
    emit dynamic_cast<DAbstractCommand *>(clone.data())->sigCommandFinished(false);
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.first().at(0).toULongLong(), order->orderId());
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(m_outbox->replies().last().value(QStringLiteral("orderFinished")).toULongLong(), order->orderId());
}

// The time-out sent down is the smaller of the one asked for and nine tenths of the order's own,
// so a lower element gives up before this order's sender does. With 9000 the limit is 8100: 10000
// becomes 8100, while 5000 stays. With 1001 it is 900.9, cut to 900. Zero stays zero.
void TestDOrder::resolvesDestinationsAndTimeouts_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("sentTimeout");

    const QString device = c_device.toString();
    QTest::newRow("role, 9000 / 10000") << "device" << 9000 << 10000 << device << 8100;
    QTest::newRow("role, 9000 / 5000") << "device" << 9000 << 5000 << device << 5000;
    QTest::newRow("role, 1001 / 2000") << "device" << 1001 << 2000 << device << 900;
    QTest::newRow("role, any / 0") << "device" << 4321 << 0 << device << 0;
    // "me" stands for the plug-in's own id, which is random and not known yet when this table is
    // filled. The test replaces it with objectId().
    QTest::newRow("myself") << "myself" << 9000 << 1000 << QString("me") << 1000;
    QTest::newRow("element id") << "{0b4a1c52-93e1-4f0e-a7f6-2b7c5d9e8f10}" << 9000 << 1000
                                << "{0b4a1c52-93e1-4f0e-a7f6-2b7c5d9e8f10}" << 1000;
    // An empty expected destination means that the instruction is refused: id 0 and nothing sent.
    QTest::newRow("absent role") << "driver" << 9000 << 1000 << QString() << 0;
    QTest::newRow("null id") << QUuid().toString() << 9000 << 1000 << QString() << 0;
}

void TestDOrder::resolvesDestinationsAndTimeouts()
{
    QFETCH(QString, destination);
    QFETCH(int, own);
    QFETCH(int, timeoutMs);
    QFETCH(QString, expected);
    QFETCH(int, sentTimeout);

    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new SilentRecurrentCommand, { { "replyTimeout", own } }, own, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    StationTest::LogCapture log;
    const quint64 id = command->addInstruction(destination, QStringLiteral("read"), { { "x", 1 } }, timeoutMs);
    const QList<Sent> instructions = m_outbox->ofType(IMessenger::Instruction);
    if (expected.isEmpty()) {
        QCOMPARE(id, 0ULL);
        QCOMPARE(instructions.size(), 0);
        // The refusal is silent, so a caller has to check for the id 0 itself.
        QCOMPARE(log.lines().size(), 0);
        return;
    }
    QVERIFY(id != 0);
    QCOMPARE(instructions.size(), 1);
    const QUuid dst = expected == QLatin1String("me") ? m_plugin->objectId() : QUuid(expected);
    QCOMPARE(instructions.first().dst, dst);
    const QVariantMap body = instructions.first().body;
    // The time-out is written twice, in the body and among the instruction's parameters, and both
    // must hold the limited value. The parent ids link the instruction to this order and to the id
    // that was returned, and the caller's own "x" passes through unchanged.
    QCOMPARE(body.value(QStringLiteral("replyTimeout")).toInt(), sentTimeout);
    QCOMPARE(body.value(QStringLiteral("parentOrderId")).toULongLong(), order->orderId());
    const QVariantMap parameters = body.value(QStringLiteral("instructionParameters")).toMap();
    QCOMPARE(parameters.value(QStringLiteral("replyTimeout")).toInt(), sentTimeout);
    QCOMPARE(parameters.value(QStringLiteral("parentInstructionId")).toULongLong(), id);
    QCOMPARE(parameters.value(QStringLiteral("x")).toInt(), 1);
}

// One lasting order and a thousand short ones: whatever an ended order left registered at the
// messenger would show up in the counts.
void TestDOrder::offersSpecialCommandsToLiveOrdersOnly()
{
    m_plugin->declareInstructionCommand(new ReadCommand);
    m_plugin->declareInstructionCommand(new SilentRecurrentCommand);
    m_plugin->receiveInstruction(50, c_sender, QStringLiteral("listen"), {}, 9000);
    for (int i = 0; i < 1000; ++i)
        m_plugin->receiveInstruction(100 + i, c_sender, QStringLiteral("read"), {}, 9000);
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->orderCount(), 1, StationTest::c_eventuallyMs);
    // Waited for separately, since an order may leave the plug-in's count before its object is
    // destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->findChildren<DOrder *>().size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_plugin->messenger()->commandHandlerCount(QStringLiteral("skipStep")), 1);
    // The total must not depend on how many orders have run. Adjust the 6 when the plug-in, its
    // messenger or the "listen" command gains or loses a handler.
    QCOMPARE(m_plugin->messenger()->commandHandlerCount(), 6);

    SilentRecurrentCommand::skips = 0;
    // Handed straight to the messenger's receiving slot instead of going over the relay. One live
    // handler must give exactly one skip.
    m_plugin->messenger()->sltReceiveMessage(9999, c_sender, m_plugin->objectId(), IMessenger::Command,
                                             { { "code", "skipStep" }, { "data", QVariantMap() } });
    QTRY_COMPARE_WITH_TIMEOUT(SilentRecurrentCommand::skips, 1, StationTest::c_eventuallyMs);
}

// Once every order has ended, nothing takes a special command: the
// endpoint says so, as of any code that nobody handles.
void TestDOrder::saysASpecialCommandUnmanagedOnceNoOrderLives()
{
    m_plugin->declareInstructionCommand(new ReadCommand);
    m_plugin->declareInstructionCommand(new SilentRecurrentCommand);
    m_plugin->receiveInstruction(50, c_sender, QStringLiteral("listen"), {}, 9000);
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->findChildren<DOrder *>().size(), 1, StationTest::c_eventuallyMs);
    // The order id is taken from the object itself, as the stop below needs it to find its order.
    const quint64 listening = m_plugin->findChildren<DOrder *>().first()->orderId();

    StationTest::LogCapture log;
    const QVariantMap skip { { "code", "skipStep" }, { "data", QVariantMap() } };
    SilentRecurrentCommand::skips = 0;
    // First sent while the order lives, to show that the code is handled and gives no warning. The
    // same message after the end then differs in nothing but the missing order.
    m_plugin->messenger()->sltReceiveMessage(9998, c_sender, m_plugin->objectId(), IMessenger::Command, skip);
    QTRY_COMPARE_WITH_TIMEOUT(SilentRecurrentCommand::skips, 1, StationTest::c_eventuallyMs);
    QCOMPARE(log.count(QStringLiteral("unmanaged command code")), 0);

    m_plugin->receiveInstruction(51, c_sender, QStringLiteral("stopListen"), { { "orderId", listening } }, 9000);
    // The order object must be gone before the message is repeated, or its handler could still
    // take it.
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->findChildren<DOrder *>().size(), 0, StationTest::c_eventuallyMs);
    m_plugin->messenger()->sltReceiveMessage(9999, c_sender, m_plugin->objectId(), IMessenger::Command, skip);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("WARNING: unmanaged command code : \"skipStep\" from")), 1,
                              StationTest::c_eventuallyMs);
    QCOMPARE(SilentRecurrentCommand::skips, 1);
}

// Two values tell the outcome of commandFinish(): it returns true if the call was in order, and
// sets "done" if this very call ended the command. The second call returns true but leaves "done"
// false and emits nothing.
void TestDOrder::finishesOnceHandingOverItsResults()
{
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new ResultsCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    QSignalSpy finished(command, &DAbstractCommand::sigCommandFinished);

    // Nothing went out yet: finishing hands the partial results over.
    QVERIFY(command->commandUpdateResult(QStringLiteral("A"), 1u));
    QCOMPARE(m_outbox->replies().size(), 0);
    bool done = false;
    QVERIFY(command->commandFinish(done));
    QVERIFY(done);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    // B has no value, so updates alone would not have sent this set. Finishing lifts that
    // condition, and A is not lost.
    QCOMPARE(m_outbox->replies(), QList<QVariantMap>({ { { "A", 1u } } }));

    StationTest::LogCapture log;
    done = false;
    QVERIFY(command->commandFinish(done));
    QVERIFY(!done);
    QCOMPARE(finished.count(), 1);
    // Answers after the end are not sent.
    QVERIFY(command->commandUpdateResult(QStringLiteral("B"), 9u));
    QCOMPARE(m_outbox->replies().size(), 1);
    QCOMPARE(log.count(QStringLiteral(": No result for command")), 1);
    QCOMPARE(log.count(QStringLiteral("can be sent in the status \"Stopped\"")), 1);
}

void TestDOrder::answersAOneShotEndingWithNothingOnce()
{
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new ResultsCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    QSignalSpy orderFinished(order.data(), &DOrder::sigOrderFinished);

    bool done = false;
    QVERIFY(command->commandFinish(done));
    // Lets the order handle the command's end first. If it added a final Reply of its own, that
    // would be in the outbox by now.
    QVERIFY(orderFinished.wait());
    // The empty set handed over by the finish is the one and only answer.
    QCOMPARE(m_outbox->replies(), QList<QVariantMap>({ QVariantMap() }));
}

void TestDOrder::sendsWhatACommandAnswersWhileItStarts_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QList<QVariantMap>>("replies");
    QTest::addColumn<bool>("doneOk");

    // Started, each set is its own Reply, in turn; refused, only the last
    // one goes out, as the order's final answer.
    QTest::newRow("started") << true << QString()
                             << QList<QVariantMap> { { { "A", 1u }, { "B", 2u } }, { { "A", 3u }, { "B", 2u } } }
                             << true;
    // Without the station's texts, the identifier of the text names the command.
    QTest::newRow("refused") << false << QString()
                             << QList<QVariantMap> { { { "A", 3u },
                                                       { "B", 2u },
                                                       { "doneOk", false },
                                                       { "errDetails", "DOrder_Command_refused_to_start ab" } } }
                             << false;
    // The operator reads the command's own reason alone: its name is for the log.
    QTest::newRow("refused with its reason") << false << QStringLiteral("the channel \"Tool lock\" is not configured")
                             << QList<QVariantMap> { { { "A", 3u },
                                                       { "B", 2u },
                                                       { "doneOk", false },
                                                       { "errDetails", "the channel \"Tool lock\" is not configured" } } }
                             << false;
}

// Each row runs the same command, which answers twice before it says whether it starts. For a
// refusal, {1, 2} is dropped and {3, 2} is sent together with the end flags.
void TestDOrder::sendsWhatACommandAnswersWhileItStarts()
{
    QFETCH(bool, start);
    QFETCH(QString, reason);
    QFETCH(QList<QVariantMap>, replies);
    QFETCH(bool, doneOk);

    m_plugin->declareInstructionCommand(new StartingResultsCommand);
    QSignalSpy dropped(m_plugin, &TestPlugin::sigOrderDropped);
    m_plugin->receiveInstruction(77, c_sender, QStringLiteral("ab"), { { "start", start }, { "reason", reason } }, 9000);
    // A refused start has its answer and its end at once.
    QCOMPARE(m_outbox->replies(), replies);
    if (start) {
        bool done = false;
        // The last results have been sent already, so finishing must not send them again; the
        // second comparison with the same list checks that.
        QVERIFY(m_plugin->runningCommand<StartingResultsCommand>()->commandFinish(done));
    }
    QVERIFY(dropped.count() == 1 || dropped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(dropped.first().at(1).toBool(), doneOk);
    // The command's own report of its finish, when it comes, adds nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->orderCount(), 0, StationTest::c_eventuallyMs);
    // Delivers what is still queued before the final comparison, so that a late second reply or
    // drop would be caught.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_outbox->replies(), replies);
    QCOMPARE(dropped.count(), 1);
}

// A map given as the value of A is unwrapped if it holds the key A itself, and it replaces the
// whole result set. After {1, 2}, the wrapped A = 5 also discards B = 2, so the set is incomplete
// and nothing is sent. B = 6 completes it and {5, 6} goes out.
void TestDOrder::replacesItsResultsWithAWrappedResult()
{
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new ResultsCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    QVERIFY(command->commandUpdateResults({ { "A", 1u }, { "B", 2u } }));
    QVERIFY(command->commandUpdateResult(QStringLiteral("A"), QVariantMap { { "A", 5u } }));
    StationTest::LogCapture log;
    // A map without the key B can't be unwrapped for B. It is refused with an error in the log,
    // and the results stay as they were.
    QVERIFY(!command->commandUpdateResult(QStringLiteral("B"), QVariantMap { { "x", 1 } }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Try to set uncompatible result value")), 1);
    // Still just the first set {1, 2}: neither the wrapped A nor the refused B caused a Reply.
    QCOMPARE(m_outbox->replies().size(), 1);
    QVERIFY(command->commandUpdateResult(QStringLiteral("B"), 6u));
    QCOMPARE(m_outbox->replies().last(), QVariantMap({ { "A", 5u }, { "B", 6u } }));
}

void TestDOrder::waitsForTheAcknowledgementToStopAnInstruction()
{
    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new SilentRecurrentCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    // 100 is far below the limit of 8100 that a time-out of 9000 allows, so it is used as it
    // stands.
    const quint64 id = command->addInstruction(QStringLiteral("device"), QStringLiteral("read"), {}, 100);
    QVERIFY(command->stopTheInstruction(id));
    // An id that was not given out is refused, so a true result means that the instruction is
    // known and its stop has been noted.
    QVERIFY(!command->stopTheInstruction(id + 1000));
    // Nothing is sent to stop it yet: no acknowledgement named its order.
    QCOMPARE(m_outbox->ofType(IMessenger::Instruction).size(), 1);
    QVERIFY(command->getInstruction(id));
    // With none coming, it ends at its finish time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!command->getInstruction(id), StationTest::c_eventuallyMs);
}

// "target" picks the method to call in the test below, 0, 1 or 2, and must stay in step with the
// conditions there.
void TestDOrder::diffusesToTheEndpointOfEachName_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QUuid>("destination");
    QTest::newRow("display") << 0 << C_busDisplayId;
    QTest::newRow("report") << 1 << C_busReportId;
    QTest::newRow("sequencer") << 2 << C_busSequencerId;
}

void TestDOrder::diffusesToTheEndpointOfEachName()
{
    QFETCH(int, target);
    QFETCH(QUuid, destination);

    QSharedPointer<ICommand> clone;
    const auto order = startOrder(new ResultsCommand, {}, 9000, &clone);
    auto *command = dynamic_cast<DAbstractCommand *>(clone.data());
    const QVariantMap data { { "step", 3 } };
    // 0 and 1 are tested, and every other value falls through to the sequencer, so a new row needs
    // its own condition here.
    const bool sent = target == 0   ? command->commandToDisplay(QStringLiteral("show"), data)
                      : target == 1 ? command->commandToReport(QStringLiteral("show"), data)
                                    : command->commandToSequencer(QStringLiteral("show"), data);
    QVERIFY(sent);
    const QList<Sent> diffusions = m_outbox->ofType(IMessenger::Diffusion);
    QCOMPARE(diffusions.size(), 1);
    QCOMPARE(diffusions.first().dst, destination);
    // The whole body is compared, so an additional key in a diffusion would fail this test.
    QCOMPARE(diffusions.first().body, QVariantMap({ { "code", "show" }, { "data", data } }));

    // A diffusion marks the command answered: finishing hands no result values to the order.
    bool done = false;
    QVERIFY(command->commandFinish(done));
    QVERIFY(done);
    // In contrast to answersAOneShotEndingWithNothingOnce(), where finishing without results sends
    // an empty Reply, no Reply is sent here.
    QCOMPARE(m_outbox->replies().size(), 0);
}

// Runs the tests with a QCoreApplication, which provides the event loop the waits need, and
// without a GUI. The moc include below is needed because classes with Q_OBJECT are defined in this
// source file.
QTEST_GUILESS_MAIN(TestDOrder)
#include "tst_d_order.moc"
