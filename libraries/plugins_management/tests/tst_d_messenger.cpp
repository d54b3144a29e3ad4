/*
 * Drives messengers that live on their own threads and talk through a bus relay, and checks what
 * arrives, what is dropped, what is reported and what is logged. Most tests build a Bus, send from
 * one endpoint's thread, and read the outcome on the test thread from a SignalLog, from the
 * relay's record or from captured log lines. Checks that something did not happen come after
 * Bus::flush(), a broadcast used as a barrier, or after a later event that proves the earlier
 * message was dealt with. Time-outs are shortened by an override that has to exist before the
 * messengers are created, since each reads its value at construction.
 */
#include "bus_relay.h"
#include "endpoint_thread.h"
#include <test_support/log_capture.h>
#include "signal_log.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_messenger.h>

#include <QMutex>
#include <QMutexLocker>
#include <QtTest>

#include <memory>

using StationTest::BusMessage;
using StationTest::EndpointThread;
using StationTest::LogCapture;
using StationTest::ScopedBusRelay;
using StationTest::SignalLog;

namespace {

// Marks the barrier broadcasts of Bus::flush(). They land in the same ".broadcast" log as the
// broadcasts under test, so expected counts there include one entry per flush.
const QString C_flush = QStringLiteral("flush");

// Handlers of the messenger under test call into this object, on the
// messenger's thread; the test reads what they saw from its own.
class Probe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returned by the handlers that answer with a bool, and so decides what the messenger makes of
    // the call. It has no lock: tests that change it do so inside run(), on the thread where the
    // handlers later read it.
    bool result = true;

    void onCommand(const QUuid &src, const QString &code, const QVariantMap &data)
    {
        // The arguments are packed into one list so that handlers with different signatures share
        // one signal. In the log, at(0) is then the probe's object name and at(1).toList() the
        // arguments in handler order.
        emit called(objectName(), { src, code, data });
    }
    bool onInstruction(qulonglong orderId, const QUuid &src, const QString &commandName,
                       const QVariantMap &parameters, int replyTimeout)
    {
        // The order id stands first here, ahead of the source, so a test reads call.at(0) as the
        // order and call.at(4) as the reply time-out.
        emit called(objectName(), { orderId, src, commandName, parameters, replyTimeout });
        return result;
    }
    bool onInitialization(const QVariantMap &lowers, const QVariantMap &parameters)
    {
        emit called(objectName(), { lowers, parameters });
        return result;
    }
    bool onReplyAcknowledge(qulonglong orderId, const QUuid &src)
    {
        emit called(objectName(), { orderId, src });
        return result;
    }

signals:
    void called(const QString &who, const QVariantList &arguments);
};

// Three components on three threads, each with an endpoint, and the relay
// on a fourth: every message of these tests crosses threads twice.
struct Bus
{
    // Runs after the relay, the endpoints and the log have been built, and connects the endpoints
    // in the order A, B, C. Their announcements reach the relay in that order too, which
    // helloWordNamesItsSenderAndReachesNobody relies on when it waits for C alone.
    Bus()
    {
        for (EndpointThread *endpoint : { &a, &b, &c }) {
            endpoint->connectToManager();
            // The log labels come from the owner's object name, giving keys such as "A.ack". Tests
            // spell these keys out and also match on the suffix, so renaming an endpoint or a
            // suffix here means changing them as well.
            const QString name = endpoint->owner()->objectName();
            DMessenger *messenger = endpoint->messenger().data();
            log.watch(messenger, &DMessenger::sigReceiveAnInstruction, name + ".instruction");
            log.watch(messenger, &DMessenger::sigReceiveAnInstructionAcknowledge, name + ".ack");
            log.watch(messenger, &DMessenger::sigReceiveAnOrderReply, name + ".reply");
            log.watch(messenger, &DMessenger::sigReceiveAReplyAcknowledge, name + ".replyAck");
            log.watch(messenger, &DMessenger::sigReceiveAnError, name + ".error");
            log.watch(messenger, &DMessenger::sigReceiveABusError, name + ".busError");
            log.watch(messenger, &DMessenger::sigReceiveAnInitializationAcknowledge, name + ".initAck");
            log.watch(messenger, &DMessenger::sigBroadcastDiffusion, name + ".broadcast");
        }
    }

    // Sends a raw body through the general sender, which lets tests leave keys out or give them
    // the wrong type. The id is a local captured by reference, so this works because run()
    // finishes the lambda before it returns.
    qulonglong send(EndpointThread &from, const QUuid &dst, IMessenger::EnMessageType type,
                    const QVariantMap &body)
    {
        qulonglong id = 0;
        from.run([&] { id = from.messenger()->sendAMessage(dst, type, body); });
        return id;
    }

    // Every endpoint takes the relayed messages in the relay's order, so
    // once each has seen a later broadcast it has handled all before it.
    bool flush()
    {
        // The counter lets flush() be called more than once on a bus: the second call waits until
        // each endpoint has logged two flush broadcasts, so those left from the first cannot
        // satisfy it.
        ++flushes;
        // Endpoint A sends the barrier and is also one of the three that must see it: a broadcast
        // comes back to its sender.
        send(a, C_busBroadcastId, IMessenger::Diffusion, { { QStringLiteral("code"), C_flush } });
        return StationTest::waitUntil([this] {
            for (const QString name : { "A", "B", "C" }) {
                int seen = 0;
                // Argument 1 of the broadcast signal is the code. Other broadcasts are skipped, so
                // a test may send its own without disturbing the count.
                for (const QVariantList &arguments : log.emissions(name + QStringLiteral(".broadcast")))
                    seen += arguments.at(1).toString() == C_flush;
                if (seen < flushes)
                    return false;
            }
            return true;
        });
    }

    // The declaration order matters. Members are built from top to bottom, so the relay exists
    // before any endpoint connects, and without it connectToManager() fails. They are destroyed in
    // reverse, so the log goes before the endpoints it watches, and the relay goes last.
    ScopedBusRelay relay;
    EndpointThread a { QStringLiteral("A") };
    EndpointThread b { QStringLiteral("B") };
    EndpointThread c { QStringLiteral("C") };
    SignalLog log;
    int flushes = 0;
};

} // namespace

// Has no members: relay, endpoints and logs are locals of the test functions, so each test and
// each data row starts from a fresh bus. A "_data" slot supplies the rows for the test of the same
// name.
class TestDMessenger : public QObject
{
    Q_OBJECT

private slots:

    void instructionReachesOnlyItsDestination_data();
    void instructionReachesOnlyItsDestination();
    void messageToOwnIdComesBack();
    void broadcastReachesEveryEndpoint_data();
    void broadcastReachesEveryEndpoint();
    void helloWordNamesItsSenderAndReachesNobody();
    void nameFollowsTheOwner();
    void sharedOwnersOutliveTheParent();
    void unrelayedTypesAreLoggedAndDropped_data();
    void unrelayedTypesAreLoggedAndDropped();
    void unmanagedTypeAtAnEndpointIsLogged();
    void malformedMessagesAreFailures_data();
    void malformedMessagesAreFailures();
    void sentBodiesFollowTheFormat();

    void acknowledgeTimeoutDefaultsTo200000();
    void unacknowledgedInstructionIsReportedOnce();
    void unacknowledgedReplyIsReportedWithCodeOne();
    void replyToAnEndpointThatLeftIsNotWatched();
    void acknowledgedInstructionIsNotReported();
    void receivedErrorCodes_data();
    void receivedErrorCodes();
    void errorsOnTheBusAreToldApart();

    void declaredInstructionIsAcknowledgedBeforeItsHandlerRuns();
    void stopCommandIsDeclaredFirst();
    void replyAcknowledgeGoesToItsCallback();
    void ignoredRepliesAreAcknowledgedAndDropped();
    void ignoreListKeepsTheLatestKeys();
    void commandHandlersRunLatestFirst();
    void codesWithoutHandler();
    void handlersOfDestroyedOwnersAreDropped();
    void initializationIsAcknowledged_data();
    void initializationIsAcknowledged();

    void connectWithoutRelayFails();
    void secondConnectFailsAndKeepsTheNewCallback();
};

void TestDMessenger::instructionReachesOnlyItsDestination_data()
{
    // The column is a QVariant so that one row can hold an invalid value, meaning that the key is
    // left out, and others a text or a number.
    QTest::addColumn<QVariant>("replyTimeout");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QVariant() << 9000;
    QTest::newRow("text") << QVariant(QStringLiteral("soon")) << 9000;
    QTest::newRow("integer") << QVariant(1500) << 1500;
}

// Checks addressing and the fallback for the reply time-out together. The body is written by hand
// because the value has to be missing or unusable in two of the rows.
void TestDMessenger::instructionReachesOnlyItsDestination()
{
    QFETCH(QVariant, replyTimeout);
    QFETCH(int, expected);
    Bus bus;
    QVariantMap body { { QStringLiteral("commandName"), QStringLiteral("measure") },
                       { QStringLiteral("instructionParameters"), QVariantMap { { QStringLiteral("p"), 1 } } } };
    if (replyTimeout.isValid())
        body.insert(QStringLiteral("replyTimeout"), replyTimeout);

    const qulonglong id = bus.send(bus.a, bus.b.id(), IMessenger::Instruction, body);
    // The zero counts for A and C mean something only after this barrier. Before it, a message
    // delivered to them by mistake could still be under way and the test would pass.
    QVERIFY(bus.flush());

    QCOMPARE(bus.log.count("A.instruction"), 0);
    QCOMPARE(bus.log.count("C.instruction"), 0);
    QCOMPARE(bus.log.count("B.instruction"), 1);
    const QVariantList received = bus.log.last("B.instruction");
    QCOMPARE(received.at(0).toULongLong(), id);
    QCOMPARE(received.at(1).toUuid(), bus.a.id());
    QCOMPARE(received.at(2).toString(), QStringLiteral("measure"));
    QCOMPARE(received.at(3).toMap(), (QVariantMap { { QStringLiteral("p"), 1 } }));
    // 1500 arrives as sent, while a missing value and the text "soon", which is no number, both
    // arrive as 9000.
    QCOMPARE(received.at(4).toInt(), expected);
}

// The relay goes by the destination id alone, so an endpoint that names itself gets its
// Instruction through the bus like any other, with its own id as the source.
void TestDMessenger::messageToOwnIdComesBack()
{
    Bus bus;
    bus.a.run([&] { bus.a.messenger()->sendAnInstruction(bus.a.id(), QStringLiteral("self"), {}, 100); });
    QVERIFY(bus.log.waitFor("A.instruction"));
    QCOMPARE(bus.log.last("A.instruction").at(1).toUuid(), bus.a.id());
}

void TestDMessenger::broadcastReachesEveryEndpoint_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("body");
    QTest::addColumn<QString>("code");
    // A broadcast Instruction is told through the broadcast signal as well, not as an instruction.
    // With no "code" in its body the code arrives as an empty string.
    QTest::newRow("instruction without code")
        << int(IMessenger::Instruction) << QVariantMap { { QStringLiteral("commandName"), QStringLiteral("x") } }
        << QString();
    QTest::newRow("diffusion")
        << int(IMessenger::Diffusion)
        << QVariantMap { { QStringLiteral("code"), QStringLiteral("news") },
                         { QStringLiteral("data"), QVariantMap { { QStringLiteral("k"), 2 } } } }
        << QStringLiteral("news");
}

void TestDMessenger::broadcastReachesEveryEndpoint()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, body);
    QFETCH(QString, code);
    Bus bus;
    bus.send(bus.b, C_busBroadcastId, IMessenger::EnMessageType(type), body);
    QVERIFY(bus.flush());
    for (const QString name : { "A", "B", "C" }) {
        const QList<QVariantList> broadcasts = bus.log.emissions(name + QStringLiteral(".broadcast"));
        // Two entries: the broadcast under test and the one from flush(). The tested one was sent
        // earlier, so it comes first.
        QCOMPARE(broadcasts.size(), 2);
        QCOMPARE(broadcasts.first().at(0).toUuid(), bus.b.id());
        QCOMPARE(broadcasts.first().at(1).toString(), code);
        // For the row without "data" the lookup gives an invalid variant, which toMap() turns into
        // an empty map, so the same comparison serves both rows.
        QCOMPARE(broadcasts.first().at(2).toMap(), body.value(QStringLiteral("data")).toMap());
        QCOMPARE(bus.log.count(name + QStringLiteral(".instruction")), 0);
    }
}

void TestDMessenger::helloWordNamesItsSenderAndReachesNobody()
{
    Bus bus;
    // Announcements travel to the relay's thread, so the name has to be waited for. C connected
    // last, so once its name is known those of A and B are too, and the checks below need no wait
    // of their own.
    QVERIFY(StationTest::waitUntil([&] { return bus.relay->endpointName(bus.c.id()) == QLatin1String("C"); }));
    QCOMPARE(bus.relay->endpointName(bus.a.id()), QStringLiteral("A"));
    QCOMPARE(bus.relay->received(IMessenger::HelloWord).size(), 3);
    // An announcement has the null id as its destination: it is meant for the relay itself, not
    // for an endpoint.
    QCOMPARE(bus.relay->received(IMessenger::HelloWord).first().dst, QUuid());
    bus.a.run([&] { QCOMPARE(bus.a.messenger()->objectName(), QStringLiteral("A_DMsgr")); });

    // A later announcement replaces the name, and is seen by nobody even when addressed.
    bus.send(bus.a, bus.b.id(), IMessenger::HelloWord, { { QStringLiteral("name"), QStringLiteral("renamed") } });
    // The barrier also orders the relay's side: it has handled the new announcement before it
    // passes on this later broadcast, so the name can be compared at once.
    QVERIFY(bus.flush());
    QCOMPARE(bus.relay->endpointName(bus.a.id()), QStringLiteral("renamed"));
    // Each endpoint has logged the flush broadcast by now. Any entry that does not end in
    // ".broadcast" would mean the announcement had been delivered to someone.
    for (const SignalLog::Entry &entry : bus.log.entries())
        QVERIFY2(entry.signal.endsWith(QLatin1String(".broadcast")), qPrintable(entry.signal));
}

// The announced name is taken from the owner when connecting, not from the name given at creation,
// so a rename in between counts.
void TestDMessenger::nameFollowsTheOwner()
{
    ScopedBusRelay relay;
    EndpointThread endpoint(QStringLiteral("Before"));
    endpoint.run([&] { endpoint.owner()->setObjectName(QStringLiteral("After")); });
    QVERIFY(endpoint.connectToManager());
    QVERIFY(StationTest::waitUntil([&] { return relay->endpointName(endpoint.id()) == QLatin1String("After"); }));
    endpoint.run([&] {
        DMessenger *messenger = endpoint.messenger().data();
        QCOMPARE(messenger->objectName(), QStringLiteral("After_DMsgr"));
        // The interface has to be reachable through Qt's own casts and not just through C++
        // inheritance. qobject_cast must give the same address as the static cast, and qt_metacast
        // must know both the interface id and the class name, the two spellings looked up at run
        // time.
        QCOMPARE(qobject_cast<IMessenger *>(messenger), static_cast<IMessenger *>(messenger));
        QVERIFY(messenger->qt_metacast(IMessenger_iid));
        QVERIFY(messenger->qt_metacast("IMessenger"));
    });

    // Without a parent the messenger has no name to announce.
    const auto orphan = DMessenger::createAndInitMessenger(QStringLiteral("ignored"), QUuid::createUuid());
    // The name passed at creation is not used for the object name. With a parent called "After" it
    // is "After_DMsgr", and without a parent just "DMsgr", with no underscore in front.
    QCOMPARE(orphan->objectName(), QStringLiteral("DMsgr"));
}

// A QObject normally deletes its children, which would leave the shared pointers dangling. The
// test shows that the messenger is a true child for lookup and thread moves, yet lives as long as
// a shared pointer holds it.
void TestDMessenger::sharedOwnersOutliveTheParent()
{
    auto *parent = new QObject;
    parent->setObjectName(QStringLiteral("Owner"));
    QSharedPointer<DMessenger> messenger =
        DMessenger::createAndInitMessenger(QStringLiteral("Owner"), QUuid::createUuid(), parent);
    QCOMPARE(messenger->parent(), parent);
    QCOMPARE(parent->findChild<DMessenger *>(), messenger.data());

    // The messenger follows its parent to the parent's thread.
    QThread thread;
    // Moving an object to another thread takes its children along. The thread is never started, as
    // only the affinity is compared, and so the objects can still be deleted from here.
    parent->moveToThread(&thread);
    QCOMPARE(messenger->thread(), &thread);

    // A QPointer turns null when its object is destroyed, without keeping it alive. It tells the
    // two moments apart: still set after the parent is gone, null after the last shared pointer is
    // reset.
    const QPointer<DMessenger> guard(messenger.data());
    delete parent;
    QVERIFY(guard);
    QVERIFY(!messenger->parent());
    // The deletion has to happen within this call. A deferred one would wait for the event loop of
    // a thread that never runs, and the guard would stay set.
    messenger.reset();
    QVERIFY(!guard);
}

void TestDMessenger::unrelayedTypesAreLoggedAndDropped_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("MaxNbr") << 7 << QStringLiteral("MaxNbr");
    QTest::newRow("Undefined") << 8 << QStringLiteral("Undefined");
    QTest::newRow("10") << 10 << QStringLiteral("---");
    QTest::newRow("42") << 42 << QStringLiteral("Unknown");
}

// These types stop on the way: one error line with both the name and the number, and no signal at
// any endpoint. The sender is not told, so the log line is the only trace the test looks for.
void TestDMessenger::unrelayedTypesAreLoggedAndDropped()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    Bus bus;
    LogCapture capture;
    bus.send(bus.a, bus.b.id(), IMessenger::EnMessageType(type), { { QStringLiteral("code"), QStringLiteral("x") } });
    // The barrier is sent after the odd message, so what is missing from the endpoints' logs by
    // now has been dropped and is not just late. It also shows that the bus still works
    // afterwards.
    QVERIFY(bus.flush());
    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("ERROR: Unmanaged message type ="));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().message().contains(name) && lines.first().message().contains(QString::number(type)),
             qPrintable(lines.first().message()));
    for (const SignalLog::Entry &entry : bus.log.entries())
        QVERIFY2(entry.signal.endsWith(QLatin1String(".broadcast")), qPrintable(entry.signal));
}

void TestDMessenger::unmanagedTypeAtAnEndpointIsLogged()
{
    Bus bus;
    LogCapture capture;
    bus.b.run([&] {
        // The slot is called directly, since the relay would drop this type before it got to B.
        // The call runs on B's thread, and run() waits for it, so the log can be read without a
        // flush.
        bus.b.messenger()->sltReceiveMessage(5, bus.a.id(), bus.b.id(), IMessenger::Undefined,
                                             { { QStringLiteral("k"), 1 } });
    });
    QCOMPARE(capture.count(QStringLiteral("WARNING: Messenger")), 1);
    QVERIFY(capture.linesContaining(QStringLiteral("WARNING: Messenger")).first().message().contains(
        QStringLiteral("received unmanaged message type : \"Undefined\" from")));
    // An unmanaged type counts as a failed receive, so the general error line follows the specific
    // warning.
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure when receive message")), 1);
}

void TestDMessenger::malformedMessagesAreFailures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("body");
    // Holds a text that must be logged besides the general failure line. An empty string means
    // that no further line is checked for.
    QTest::addColumn<QString>("extraLine");
    QTest::newRow("acknowledge without originalMessageId")
        << int(IMessenger::Acknowledge) << QVariantMap { { QStringLiteral("orderId"), 3 } }
        << QStringLiteral("ERROR: Failure");
    QTest::newRow("acknowledge with a text order id")
        << int(IMessenger::Acknowledge)
        << QVariantMap { { QStringLiteral("originalMessageId"), 3 }, { QStringLiteral("orderId"), QStringLiteral("x") } }
        << QStringLiteral("ERROR: Invalid OrderId value");
    QTest::newRow("reply without orderId")
        << int(IMessenger::Reply) << QVariantMap { { QStringLiteral("replyData"), QVariantMap() } } << QString();
    QTest::newRow("error without errorCode")
        << int(IMessenger::Error) << QVariantMap { { QStringLiteral("errorData"), QVariantMap() } } << QString();
}

// A message that lacks a required key, or has one of the wrong type, gives one failure line and
// none of the reply, error or acknowledge signals. The endpoint goes on working, or the flush
// after it would never complete.
void TestDMessenger::malformedMessagesAreFailures()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, body);
    QFETCH(QString, extraLine);
    Bus bus;
    LogCapture capture;
    bus.send(bus.a, bus.b.id(), IMessenger::EnMessageType(type), body);
    QVERIFY(bus.flush());
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure when receive message")), 1);
    if (!extraLine.isEmpty())
        QVERIFY(capture.contains(extraLine));
    QCOMPARE(bus.log.count("B.reply") + bus.log.count("B.error") + bus.log.count("B.ack")
                 + bus.log.count("B.replyAck"),
             0);
}

// Compares whole bodies as the relay recorded them, so a key too many fails the test just as a
// missing one does. Endpoint signals would not do here, because they show the values after
// parsing.
void TestDMessenger::sentBodiesFollowTheFormat()
{
    Bus bus;
    const QVariantMap data { { QStringLiteral("k"), 1 } };
    const QVariantMap lowers { { QStringLiteral("device"), bus.c.id() } };
    bus.a.run([&] {
        DMessenger *messenger = bus.a.messenger().data();
        // An original message id of 0 means there is none: this body has no "originalMessageId"
        // key at all, while the next one, sent with 33, carries it.
        messenger->sendAnError(0, IMessenger::CeUnknownOrder, data);
        messenger->sendAnError(33, IMessenger::CeMissingParameter, data);
        messenger->logToGui({ QStringLiteral("line"), 2 });
        // The destination is given as text here and as an id in initializationIsAcknowledged. Both
        // forms have to arrive at the endpoint with that id.
        messenger->sendAnInitialization(bus.b.id().toString(), lowers, data);
        messenger->sendAnInstructionAcknowledge(44, bus.b.id(), 45, QStringLiteral("halt"));
        messenger->sendAReplyAcknowledge(46, bus.b.id(), 47);
    });
    QVERIFY(bus.flush());

    const QList<BusMessage> errors = bus.relay->received(IMessenger::Error, C_busErrorId);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(0).body, (QVariantMap { { QStringLiteral("errorCode"), 5 }, { QStringLiteral("errorData"), data } }));
    QCOMPARE(errors.at(1).body, (QVariantMap { { QStringLiteral("errorCode"), 7 },
                                               { QStringLiteral("errorData"), data },
                                               { QStringLiteral("originalMessageId"), qulonglong(33) } }));

    const QList<BusMessage> logs = bus.relay->received(IMessenger::Diffusion, C_busDisplayId);
    QCOMPARE(logs.size(), 1);
    // The list passed to logToGui() is nested: "data" of the diffusion is a map that holds the
    // sender's id as "source" and the list under a second "data".
    QCOMPARE(logs.first().body,
             (QVariantMap { { QStringLiteral("code"), QStringLiteral("AddLog") },
                            { QStringLiteral("data"), QVariantMap { { QStringLiteral("source"), bus.a.id() },
                                                                    { QStringLiteral("data"),
                                                                      QVariantList { QStringLiteral("line"), 2 } } } } }));

    const QList<BusMessage> initializations = bus.relay->received(IMessenger::Initialization, bus.b.id());
    QCOMPARE(initializations.size(), 1);
    QCOMPARE(initializations.first().body,
             (QVariantMap { { QStringLiteral("lowers"), lowers }, { QStringLiteral("parameters"), data } }));

    const QList<BusMessage> acknowledges = bus.relay->received(IMessenger::Acknowledge, bus.b.id());
    // Instructions and replies are acknowledged with the same message type and the same two ids.
    // In these bodies "stopCommandName" is what sets the first apart from the second.
    QCOMPARE(acknowledges.size(), 2);
    QCOMPARE(acknowledges.at(0).body, (QVariantMap { { QStringLiteral("originalMessageId"), qulonglong(44) },
                                                     { QStringLiteral("orderId"), qulonglong(45) },
                                                     { QStringLiteral("stopCommandName"), QStringLiteral("halt") } }));
    QCOMPARE(acknowledges.at(1).body, (QVariantMap { { QStringLiteral("originalMessageId"), qulonglong(46) },
                                                     { QStringLiteral("orderId"), qulonglong(47) } }));
}

// A messenger takes its time-out once, when it is built. Tests that need a short one must
// therefore create the override before the Bus, or the endpoints keep the default of 200000.
void TestDMessenger::acknowledgeTimeoutDefaultsTo200000()
{
    QCOMPARE(DMessenger::defaultAcknowledgeTimeout(), 200000);
    DMessenger messenger(QStringLiteral("m"), QUuid::createUuid());
    QCOMPARE(messenger.acknowledgeTimeout(), 200000);

    {
        const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 50 } };
        DMessenger shortened(QStringLiteral("m"), QUuid::createUuid());
        QCOMPARE(shortened.acknowledgeTimeout(), 50);
        // The older messenger keeps 200000 although the override of 50 is in force, because it was
        // built before it.
        QCOMPARE(messenger.acknowledgeTimeout(), 200000);
    }
    {
        // An override of 0 is not taken as "no waiting": the default stays at 200000.
        const StationTimings::Override noAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 0 } };
        QCOMPARE(DMessenger::defaultAcknowledgeTimeout(), 200000);
    }
    QCOMPARE(DMessenger::defaultAcknowledgeTimeout(), 200000);
}

// Follows one instruction that B receives but never acknowledges. A reports it in three places:
// its own error signal, an Error on the bus and one log line, with the same data in the first two.
void TestDMessenger::unacknowledgedInstructionIsReportedOnce()
{
    // Has to stand before the Bus, whose messengers read the time-out while they are being built.
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 300 } };
    Bus bus;
    LogCapture capture;
    const QVariantMap parameters { { QStringLiteral("speed"), 3 } };
    qulonglong id = 0;
    bus.a.run([&] { id = bus.a.messenger()->sendAnInstruction(77, bus.b.id(), QStringLiteral("run"), parameters, 100); });

    QVERIFY(bus.log.waitFor("A.error"));
    const QVariantList local = bus.log.last("A.error");
    QCOMPARE(local.at(0).toULongLong(), id);
    // The source is the null id because this error was raised by A's own messenger and came from
    // no other endpoint.
    QCOMPARE(local.at(1).toUuid(), QUuid());
    QCOMPARE(local.at(2).value<IMessenger::EnErrorCode>(), IMessenger::CeNotAcknowledged);
    // Nothing of this comes back from B: the messenger keeps what it sent until the
    // acknowledgement, so that the report can name the command, its parameters, the destination
    // and the parent order 77.
    const QVariantMap expected { { QStringLiteral("commandName"), QStringLiteral("run") },
                                 { QStringLiteral("instructionParameters"), parameters },
                                 { QStringLiteral("messageDestination"), bus.b.id() },
                                 { QStringLiteral("parentOrderId"), qulonglong(77) },
                                 { QStringLiteral("originalMessageId"), id } };
    QCOMPARE(local.at(3).toMap(), expected);

    // The local signal and the bus message are separate events, and the second still has to cross
    // to the relay's thread, so seeing the first is not enough.
    QVERIFY(StationTest::waitUntil([&] { return !bus.relay->received(IMessenger::Error).isEmpty(); }));
    const BusMessage error = bus.relay->received(IMessenger::Error).first();
    QCOMPARE(error.src, bus.a.id());
    QCOMPARE(error.dst, C_busErrorId);
    QCOMPARE(error.body.value(QStringLiteral("errorCode")).toInt(), 2);
    QCOMPARE(error.body.value(QStringLiteral("originalMessageId")).toULongLong(), id);
    QCOMPARE(error.body.value(QStringLiteral("errorData")).toMap(), expected);

    const QList<LogCapture::Line> lines =
        capture.linesContaining(QStringLiteral("[-- ERR MSG --] : AcknowledgeTimeout : msgId ="));
    QCOMPARE(lines.size(), 1);
    // The logged order id is 0 even though the instruction was sent under parent order 77; that
    // number is found in the error data as "parentOrderId" instead.
    QVERIFY2(lines.first().message().contains(
                 QStringLiteral("msgId = %1 , orderId = 0 , commandName = \"run\" , destination = QUuid(\"%2\")")
                     .arg(id)
                     .arg(bus.b.id().toString())),
             qPrintable(lines.first().message()));

    // Nobody owns the error id: the Error reaches no endpoint, and the watch is over.
    QVERIFY(bus.flush());
    QCOMPARE(bus.log.count("A.error"), 1);
    QCOMPARE(bus.log.count("B.error") + bus.log.count("C.error"), 0);
    QCOMPARE(capture.count(QStringLiteral("AcknowledgeTimeout")), 1);
}

// A reply is watched like an instruction, but its time-out is reported as CeGeneralError and not
// as CeNotAcknowledged.
void TestDMessenger::unacknowledgedReplyIsReportedWithCodeOne()
{
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 200 } };
    Bus bus;
    Probe *probe = nullptr;
    qulonglong id = 0;
    bus.a.run([&] {
        // Created on A's thread because a QObject and its parent must live on the same one. The
        // owner then deletes the probe, and the raw pointer outside the lambda just refers to it.
        probe = new Probe(bus.a.owner());
        bus.a.messenger()->sendAnInstructionReply(bus.b.id(), 12, { { QStringLiteral("r"), 1 } },
                                                  DMessenger::ReplyAckCallback(probe, &Probe::onReplyAcknowledge));
    });
    // Watching after the send is early enough: the callback can run only on an acknowledgement,
    // and B sends none until further down.
    bus.log.watch(probe, &Probe::called, QStringLiteral("callback"));
    QVERIFY(bus.log.waitFor("B.reply"));
    // The message id is read from the reply as B received it, and the later checks use it to match
    // the time-out with that very message.
    id = bus.log.last("B.reply").at(0).toULongLong();
    QVERIFY(bus.log.waitFor("A.error"));
    const QVariantList local = bus.log.last("A.error");
    QCOMPARE(local.at(0).toULongLong(), id);
    QCOMPARE(local.at(2).value<IMessenger::EnErrorCode>(), IMessenger::CeGeneralError);
    // A reply has no command name of its own, so the report carries the fixed text "order reply"
    // in that field.
    QCOMPARE(local.at(3).toMap(), (QVariantMap { { QStringLiteral("orderId"), qulonglong(12) },
                                                 { QStringLiteral("commandName"), QStringLiteral("order reply") },
                                                 { QStringLiteral("messageDestination"), bus.b.id() },
                                                 { QStringLiteral("originalMessageId"), id } }));
    QCOMPARE(bus.log.count("B.reply"), 1);

    // The watch is over, its callback with it: a late acknowledgement is only signalled.
    bus.b.run([&] { bus.b.messenger()->sendAReplyAcknowledge(id, bus.a.id(), 12); });
    QVERIFY(bus.log.waitFor("A.replyAck"));
    QCOMPARE(bus.log.last("A.replyAck"), (QVariantList { id, bus.b.id(), qulonglong(12) }));
    // The late acknowledgement has already come out as a signal, so it was handled without the
    // callback. In time it is the other way round: the callback runs and the signal stays silent.
    QCOMPARE(bus.log.count("callback"), 0);
}

void TestDMessenger::replyToAnEndpointThatLeftIsNotWatched()
{
    // A run's step is gone when its tool's last answer comes: watched, each
    // such reply held a timer for the whole time-out and then an error.
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 200 } };
    Bus bus;
    // A new id that no endpoint has stands for a receiver that is gone.
    const QUuid gone = QUuid::createUuid();
    Probe *probe = nullptr;
    bus.a.run([&] {
        probe = new Probe(bus.a.owner());
        bus.a.messenger()->sendAnInstructionReply(gone, 7, { { QStringLiteral("r"), 1 } },
                                                  DMessenger::ReplyAckCallback(probe, &Probe::onReplyAcknowledge));
    });
    // Lets the relay deal with the undeliverable reply before the second one is sent.
    QVERIFY(bus.flush());

    // A reply sent after it to a present endpoint, left unacknowledged, is the first and only one reported.
    qulonglong unanswered = 0;
    bus.a.run([&] { unanswered = bus.a.messenger()->sendAnOrderReply(bus.b.id(), 8, {}); });
    QVERIFY(bus.log.waitFor("A.error"));
    // Both replies would have the same 200 to wait. Had the first been watched, it would have run
    // out earlier and stood first in the log, so comparing the first entry rules it out.
    QCOMPARE(bus.log.emissions(QStringLiteral("A.error")).first().at(0).toULongLong(), unanswered);
    QVERIFY(bus.flush());
    QCOMPARE(bus.log.count("A.error"), 1);
}

void TestDMessenger::acknowledgedInstructionIsNotReported()
{
    const StationTimings::Override shortAcknowledge { { DMessenger::AcknowledgeTimeoutTiming, 300 } };
    Bus bus;
    qulonglong acknowledged = 0;
    bus.a.run([&] { acknowledged = bus.a.messenger()->sendAnInstruction(bus.b.id(), QStringLiteral("run"), {}, 100); });
    QVERIFY(bus.log.waitFor("B.instruction"));
    // B has declared no handler, so nothing acknowledges the instruction for it and the test does
    // so by hand. It has to arrive within the 300 set above, or A would report the first
    // instruction too.
    bus.b.run([&] { bus.b.messenger()->sendAnInstructionAcknowledge(acknowledged, bus.a.id(), 41, QString()); });
    QVERIFY(bus.log.waitFor("A.ack"));
    QCOMPARE(bus.log.last("A.ack"), (QVariantList { acknowledged, bus.b.id(), qulonglong(41), QString() }));

    // A second instruction, never acknowledged, times out after the first
    // one would have: only the second is reported.
    qulonglong unanswered = 0;
    bus.a.run([&] { unanswered = bus.a.messenger()->sendAnInstruction(bus.b.id(), QStringLiteral("run"), {}, 100); });
    QVERIFY(bus.log.waitFor("A.error"));
    QCOMPARE(bus.log.count("A.error"), 1);
    QCOMPARE(bus.log.last("A.error").at(0).toULongLong(), unanswered);

    // An acknowledgement after the time-out changes nothing but is still signalled.
    bus.b.run([&] { bus.b.messenger()->sendAnInstructionAcknowledge(unanswered, bus.a.id(), 42, QString()); });
    // The 2 counts all acknowledgements logged since the start: the one for the first instruction
    // and this late one.
    QVERIFY(bus.log.waitFor("A.ack", 2));
    QVERIFY(bus.flush());
    QCOMPARE(bus.log.count("A.error"), 1);
}

// Codes 0 to 7 pass unchanged, and those outside, such as -1, 8 or 200, are received as 1. In the
// "received" column -1 is no code but means that no error signal is expected.
void TestDMessenger::receivedErrorCodes_data()
{
    QTest::addColumn<QVariant>("sent");
    QTest::addColumn<int>("received");
    QTest::newRow("9") << QVariant(9) << 1;
    QTest::newRow("200") << QVariant(200) << 1;
    QTest::newRow("-1") << QVariant(-1) << 1;
    QTest::newRow("8") << QVariant(8) << 1;
    QTest::newRow("0") << QVariant(0) << 0;
    QTest::newRow("4") << QVariant(4) << 4;
    QTest::newRow("7") << QVariant(7) << 7;
    QTest::newRow("missing") << QVariant() << -1;
}

void TestDMessenger::receivedErrorCodes()
{
    QFETCH(QVariant, sent);
    QFETCH(int, received);
    Bus bus;
    LogCapture capture;
    QVariantMap body { { QStringLiteral("originalMessageId"), qulonglong(5) },
                       { QStringLiteral("errorData"), QVariantMap { { QStringLiteral("why"), 1 } } } };
    if (sent.isValid())
        body.insert(QStringLiteral("errorCode"), sent);
    bus.send(bus.b, bus.a.id(), IMessenger::Error, body);
    QVERIFY(bus.flush());
    // Without "errorCode" the message is malformed: it leaves one failure line and no signal, so
    // there are no arguments to compare.
    if (received < 0) {
        QCOMPARE(bus.log.count("A.error"), 0);
        QCOMPARE(capture.count(QStringLiteral("ERROR: Failure when receive message")), 1);
        return;
    }
    QCOMPARE(bus.log.count("A.error"), 1);
    // The code is wrapped as the enum type because the signal carries it that way, and a plain int
    // in the expected list would be a variant of another type.
    QCOMPARE(bus.log.last("A.error"), (QVariantList { qulonglong(5), bus.b.id(),
                                                      QVariant::fromValue(IMessenger::EnErrorCode(received)),
                                                      QVariantMap { { QStringLiteral("why"), 1 } } }));
}

void TestDMessenger::errorsOnTheBusAreToldApart()
{
    // An Error goes to the error id, which no endpoint owns: every other
    // endpoint tells it by its own signal, never as an error of its own.
    Bus bus;
    LogCapture capture;
    const QVariantMap data { { QStringLiteral("commandName"), QStringLiteral("read") } };
    bus.b.run([&] {
        bus.b.messenger()->sendAnError(44, IMessenger::CeUnknownCommand, data);
        bus.b.messenger()->sendAnError(0, IMessenger::CeGeneralError, data);
    });
    // Goes to the error id without an "errorCode". Sent to an endpoint's own id, such a body is a
    // logged failure; here it is passed over in silence, so the lists below hold two entries and
    // not three.
    bus.send(bus.b, C_busErrorId, IMessenger::Error, { { QStringLiteral("errorData"), data } });
    QVERIFY(bus.flush());

    for (const QString name : { "A", "C" }) {
        const QList<QVariantList> told = bus.log.emissions(name + QStringLiteral(".busError"));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(0), (QVariantList { qulonglong(44), bus.b.id(),
                                             QVariant::fromValue(IMessenger::CeUnknownCommand), data }));
        QCOMPARE(told.at(1), (QVariantList { qulonglong(0), bus.b.id(),
                                             QVariant::fromValue(IMessenger::CeGeneralError), data }));
    }
    // B sent these errors and is not told about them, unlike an ordinary broadcast, which also
    // comes back to its sender.
    QCOMPARE(bus.log.count("B.busError"), 0);
    QCOMPARE(bus.log.count("A.error") + bus.log.count("B.error") + bus.log.count("C.error"), 0);
    // The one without "errorCode" concerns nobody, and nobody logs it.
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure when receive message")), 0);
}

void TestDMessenger::declaredInstructionIsAcknowledgedBeforeItsHandlerRuns()
{
    Bus bus;
    Probe *probe = nullptr;
    bus.b.run([&] {
        probe = new Probe(bus.b.owner());
        probe->setObjectName(QStringLiteral("handler"));
        // "halt" comes first because a stop command must already be declared when another
        // instruction names it. A failing QVERIFY inside a lambda leaves the lambda, not the test
        // function.
        QVERIFY(bus.b.messenger()->declareInstruction(
            QStringLiteral("halt"), DMessenger::InstructionHandler(probe, &Probe::onInstruction)));
        QVERIFY(bus.b.messenger()->declareInstruction(
            QStringLiteral("spin"), DMessenger::InstructionHandler(probe, &Probe::onInstruction),
            QStringLiteral("halt")));
    });
    // Watched before the instruction is sent, so that the handler's call cannot be missed.
    bus.log.watch(probe, &Probe::called, QStringLiteral("handler"));

    qulonglong id = 0;
    bus.a.run([&] { id = bus.a.messenger()->sendAMessage(bus.b.id(), IMessenger::Instruction,
                                                          { { QStringLiteral("commandName"), QStringLiteral("spin") },
                                                            { QStringLiteral("replyTimeout"), QStringLiteral("x") } }); });
    QVERIFY(bus.log.waitFor("A.ack"));
    QVERIFY(bus.log.waitFor("handler"));
    const QVariantList ack = bus.log.last("A.ack");
    QCOMPARE(ack.at(0).toULongLong(), id);
    QCOMPARE(ack.at(1).toUuid(), bus.b.id());
    // The order id is made by the receiving messenger and is not the message id. It is never 0 for
    // a declared instruction here, and the handler gets the same number, which ties later replies
    // to this acknowledgement.
    QVERIFY(ack.at(2).toULongLong() != 0);
    QCOMPARE(ack.at(3).toString(), QStringLiteral("halt"));

    const QVariantList call = bus.log.last("handler").at(1).toList();
    QCOMPARE(call.at(0).toULongLong(), ack.at(2).toULongLong());
    QCOMPARE(call.at(1).toUuid(), bus.a.id());
    QCOMPARE(call.at(2).toString(), QStringLiteral("spin"));
    // The text "x" is no usable time-out, so the handler gets 9000, the same fallback that the
    // instruction signal gives.
    QCOMPARE(call.at(4).toInt(), 9000);
    // A declared handler takes the place of the signal, so listeners of the signal do not see the
    // instruction a second time.
    QCOMPARE(bus.log.count("B.instruction"), 0);
}

void TestDMessenger::stopCommandIsDeclaredFirst()
{
    Bus bus;
    LogCapture capture;
    bus.b.run([&] {
        auto *probe = new Probe(bus.b.owner());
        const DMessenger::InstructionHandler handler(probe, &Probe::onInstruction);
        // "halt" was never declared on this bus, so the whole declaration of "spin" is refused and
        // returns false, instead of being accepted without its stop command.
        QVERIFY(!bus.b.messenger()->declareInstruction(QStringLiteral("spin"), handler, QStringLiteral("halt")));
    });
    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("ERROR: StopCommand:"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().message().contains(
        QStringLiteral("\"halt\" not yet declared, Failure to declare instruction: \"spin\"")));

    // The failed command stays undeclared: its Instruction goes to the listener.
    bus.send(bus.a, bus.b.id(), IMessenger::Instruction, { { QStringLiteral("commandName"), QStringLiteral("spin") } });
    QVERIFY(bus.log.waitFor("B.instruction"));
    // An instruction that goes to the signal is not acknowledged by the messenger. That is left to
    // whoever listens, as in acknowledgedInstructionIsNotReported.
    QCOMPARE(bus.log.count("A.ack"), 0);
}

void TestDMessenger::replyAcknowledgeGoesToItsCallback()
{
    Bus bus;
    Probe *probe = nullptr;
    bus.a.run([&] {
        probe = new Probe(bus.a.owner());
        QVERIFY(bus.a.messenger()->sendAnInstructionReply(bus.b.id(), 31, {},
                                                          DMessenger::ReplyAckCallback(probe, &Probe::onReplyAcknowledge)));
    });
    // The callback needs B's acknowledgement, which is sent below, so the watch is in place before
    // the probe can be called.
    bus.log.watch(probe, &Probe::called, QStringLiteral("callback"));
    QVERIFY(bus.log.waitFor("B.reply"));
    const QVariantList reply = bus.log.last("B.reply");
    bus.b.run([&] { bus.b.messenger()->sendAReplyAcknowledge(reply.at(0).toULongLong(), bus.a.id(), 31); });
    QVERIFY(bus.log.waitFor("callback"));
    QCOMPARE(bus.log.last("callback").at(1).toList(), (QVariantList { qulonglong(31), bus.b.id() }));
    QVERIFY(bus.flush());
    // A callback that took the acknowledgement replaces the signal. The flush gives a signal sent
    // by mistake the time to show up.
    QCOMPARE(bus.log.count("A.replyAck"), 0);
}

void TestDMessenger::ignoredRepliesAreAcknowledgedAndDropped()
{
    Bus bus;
    bus.a.run([&] { bus.a.messenger()->addInstructionToIgnore(DMessenger::ignoreKey(77, bus.b.id())); });
    // The key is the order number followed directly by the sender's id as text, so one order
    // number can be ignored for B and still be accepted from C.
    QCOMPARE(DMessenger::ignoreKey(77, bus.b.id()), QStringLiteral("77") + bus.b.id().toString());

    qulonglong replyId = 0;
    bus.b.run([&] { replyId = bus.b.messenger()->sendAnOrderReply(bus.a.id(), 77, {}); });
    // The acknowledgement comes from A's messenger by itself. Without it B would wait out its
    // time-out and report a reply that A dropped on purpose.
    QVERIFY(bus.log.waitFor("B.replyAck"));
    QCOMPARE(bus.log.last("B.replyAck"), (QVariantList { replyId, bus.a.id(), qulonglong(77) }));
    // The same order from another element is not ignored.
    bus.c.run([&] { bus.c.messenger()->sendAnOrderReply(bus.a.id(), 77, {}); });
    QVERIFY(bus.log.waitFor("A.reply"));
    // A had finished with B's reply before C sent its own, as the acknowledgement shows, so this
    // single entry can only be C's.
    QCOMPARE(bus.log.count("A.reply"), 1);
    QCOMPARE(bus.log.last("A.reply").at(1).toUuid(), bus.c.id());
}

// Finds the limit of the ignore list from outside, by adding keys after the one of interest until
// it no longer works.
void TestDMessenger::ignoreListKeepsTheLatestKeys()
{
    Bus bus;
    const QString kept = DMessenger::ignoreKey(5, bus.b.id());
    // The names start again at "filler0" in each call, so later calls add keys that were already
    // added before.
    auto addKeys = [&](int count) {
        bus.a.run([&] {
            for (int i = 0; i < count; ++i)
                bus.a.messenger()->addInstructionToIgnore(QStringLiteral("filler%1").arg(i));
        });
    };
    // A reply ends in one of two ways: acknowledged by A's messenger, which means ignored, or
    // signalled at A. The counts are taken first because the lambda runs twice on the same log,
    // and an ending from the earlier run must not be taken for the new one.
    auto replyIsIgnored = [&] {
        const int acks = bus.log.count("B.replyAck");
        const int replies = bus.log.count("A.reply");
        bus.b.run([&] { bus.b.messenger()->sendAnOrderReply(bus.a.id(), 5, {}); });
        StationTest::waitUntil([&] { return bus.log.count("B.replyAck") > acks || bus.log.count("A.reply") > replies; });
        return bus.log.count("B.replyAck") > acks;
    };

    addKeys(201);
    bus.a.run([&] { bus.a.messenger()->addInstructionToIgnore(kept); });
    // With 200 keys after it, the kept key is the oldest of the latest 201 and is still found. One
    // more filler pushes it out, and the same reply is then signalled.
    addKeys(200);
    QVERIFY(replyIsIgnored());
    addKeys(1);
    QVERIFY(!replyIsIgnored());
}

void TestDMessenger::commandHandlersRunLatestFirst()
{
    Bus bus;
    QList<Probe *> probes;
    bus.b.run([&] {
        for (const QString name : { "first", "second" }) {
            auto *probe = new Probe(bus.b.owner());
            probe->setObjectName(name);
            probes << probe;
            // Declaring the same code again adds a handler and does not replace the one before, so
            // both calls succeed and the count is 2.
            QVERIFY(bus.b.messenger()->declareCommand(QStringLiteral("go"),
                                                      DMessenger::CommandHandler(probe, &Probe::onCommand)));
        }
        QCOMPARE(bus.b.messenger()->commandHandlerCount(QStringLiteral("go")), 2);
    });
    for (Probe *probe : probes)
        bus.log.watch(probe, &Probe::called, QStringLiteral("handler"));

    const QVariantMap data { { QStringLiteral("n"), 1 } };
    bus.a.run([&] { bus.a.messenger()->sendACommand(bus.b.id(), QStringLiteral("go"), data); });
    // Each message runs both handlers, so the expected total grows by two per message: 2 after the
    // command, 4 after the diffusion, 6 after the broadcast.
    QVERIFY(bus.log.waitFor("handler", 2));
    const QList<QVariantList> calls = bus.log.emissions("handler");
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("second"));
    QCOMPARE(calls.at(1).at(0).toString(), QStringLiteral("first"));
    QCOMPARE(calls.at(0).at(1).toList(), (QVariantList { bus.a.id(), QStringLiteral("go"), data }));

    // A Diffusion and a broadcast of the code reach the same handlers.
    bus.a.run([&] { bus.a.messenger()->diffuseData(bus.b.id(), QStringLiteral("go"), data); });
    QVERIFY(bus.log.waitFor("handler", 4));
    bus.a.run([&] { bus.a.messenger()->sendACommand(C_busBroadcastId, QStringLiteral("go"), data); });
    QVERIFY(bus.log.waitFor("handler", 6));
}

// A code that nobody handles is worth a warning when it was sent to this endpoint, and nothing at
// all when it was broadcast, since a broadcast need not concern everyone. In neither case is it a
// failed receive.
void TestDMessenger::codesWithoutHandler()
{
    Bus bus;
    LogCapture capture;
    // A declared handler that refers to no function handles nothing.
    bus.b.run([&] { bus.b.messenger()->declareCommand(QStringLiteral("nobody"), DMessenger::CommandHandler()); });
    bus.a.run([&] {
        bus.a.messenger()->diffuseData(bus.b.id(), QStringLiteral("nobody"), {});
        bus.a.messenger()->sendACommand(bus.b.id(), QStringLiteral("noone"), {});
        bus.a.messenger()->diffuseData(C_busBroadcastId, QStringLiteral("anyone"), {});
    });
    QVERIFY(bus.flush());
    QCOMPARE(capture.count(QStringLiteral("WARNING: unmanaged diffusion code : \"nobody\" from")), 1);
    QCOMPARE(capture.count(QStringLiteral("WARNING: unmanaged command code : \"noone\" from")), 1);
    QCOMPARE(capture.count(QStringLiteral("anyone")), 0);
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure when receive message")), 0);
    // One is the "anyone" broadcast and the other the flush. The two messages addressed to B do
    // not come out as broadcasts.
    QCOMPARE(bus.log.count("B.broadcast"), 2);
}

// Handlers are never withdrawn by hand here: the death of the object they refer to is enough.
// Otherwise a messenger that outlives many short-lived owners would collect dead entries, 2000 in
// this test.
void TestDMessenger::handlersOfDestroyedOwnersAreDropped()
{
    Bus bus;
    QList<Probe *> survivors;
    bus.b.run([&] {
        DMessenger *messenger = bus.b.messenger().data();
        for (int i = 0; i < 1000; ++i) {
            auto *probe = new Probe(bus.b.owner());
            probe->setObjectName(QString::number(i));
            for (const QString code : { "skipStep", "rework" })
                messenger->declareCommand(code, DMessenger::CommandHandler(probe, &Probe::onCommand));
            // True for 0, 400 and 800, so three probes stay alive. With two codes each that gives
            // 3 handlers for one code and 6 in all.
            if (i % 400 == 0)
                survivors << probe;
            else
                delete probe;
        }
        QCOMPARE(messenger->commandHandlerCount(QStringLiteral("skipStep")), 3);
        QCOMPARE(messenger->commandHandlerCount(), 6);
    });
    for (Probe *probe : survivors)
        bus.log.watch(probe, &Probe::called, QStringLiteral("handler"));

    bus.a.run([&] { bus.a.messenger()->sendACommand(bus.b.id(), QStringLiteral("skipStep"), {}); });
    QVERIFY(bus.log.waitFor("handler", 3));
    // Three calls have been seen already; the barrier leaves time for a fourth that should not
    // come.
    QVERIFY(bus.flush());
    QStringList called;
    for (const QVariantList &call : bus.log.emissions("handler"))
        called << call.at(0).toString();
    // Latest declared runs first, so the surviving probes answer in falling order.
    QCOMPARE(called, QStringList({ "800", "400", "0" }));
}

void TestDMessenger::initializationIsAcknowledged_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no callback") << false << true;
    QTest::newRow("accepting callback") << true << true;
    QTest::newRow("refusing callback") << true << false;
}

// Built without a Bus because the callback is handed over in the element's first connection, while
// the endpoints of a Bus are connected already.
void TestDMessenger::initializationIsAcknowledged()
{
    QFETCH(bool, withCallback);
    QFETCH(bool, accepted);
    ScopedBusRelay relay;
    EndpointThread sender(QStringLiteral("S"));
    EndpointThread element(QStringLiteral("E"));
    SignalLog log;
    Probe *probe = nullptr;
    element.run([&] {
        probe = new Probe(element.owner());
        // Set before the element connects, so no initialization can reach the callback while the
        // value is still the default.
        probe->result = accepted;
    });
    log.watch(probe, &Probe::called, QStringLiteral("init"));
    log.watch(sender.messenger().data(), &DMessenger::sigReceiveAnInitializationAcknowledge, QStringLiteral("ack"));
    QVERIFY(sender.connectToManager());
    // An empty callback is a valid choice and not an error: the element then accepts each
    // initialization, as the first data row expects.
    QVERIFY(element.connectToManager(withCallback ? DMessenger::InitCallback(probe, &Probe::onInitialization)
                                                  : DMessenger::InitCallback()));

    const QVariantMap lowers { { QStringLiteral("device"), QUuid::createUuid() } };
    const QVariantMap parameters { { QStringLiteral("ip"), QStringLiteral("127.0.0.1") } };
    qulonglong id = 0;
    sender.run([&] { id = sender.messenger()->sendAnInitialization(element.id(), lowers, parameters); });
    QVERIFY(log.waitFor(QStringLiteral("ack")));
    QCOMPARE(log.last(QStringLiteral("ack")), (QVariantList { id, element.id(), accepted }));
    // The callback's result is what the acknowledgement carries, so once that has arrived the
    // callback has run and its count is final.
    QCOMPARE(log.count(QStringLiteral("init")), withCallback ? 1 : 0);
    if (withCallback)
        QCOMPARE(log.last(QStringLiteral("init")).at(1).toList(), (QVariantList { lowers, parameters }));
}

// No relay is created here, which is the point: connecting returns false, logs one line and sends
// nothing, not even the announcement.
void TestDMessenger::connectWithoutRelayFails()
{
    LogCapture capture;
    EndpointThread lonely(QStringLiteral("L"));
    SignalLog log;
    log.watch(lonely.messenger().data(), &DMessenger::sigSendMessage, QStringLiteral("sent"));
    QVERIFY(!lonely.connectToManager());
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure to get the plugin manager interface")), 1);
    // Delivers whatever may be queued for the test thread, so that the zero count below is not
    // just a matter of timing.
    QCoreApplication::processEvents();
    QCOMPARE(log.count(QStringLiteral("sent")), 0);

    // An object that is no bus relay is refused as well.
    QObject notARelay;
    // The object is refused when it is set, so the getter gives null afterwards. The log line
    // speaks of the "instance", unlike the one for a connection with no relay, which speaks of the
    // "interface".
    setPluginsManagerToConnect(&notARelay);
    QVERIFY(!getPluginsManagerToConnect());
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure to get the plugin manager instance")), 1);
    // The manager is shared by the whole process and this object is a local, so the setting is
    // cleared before the object goes out of scope and before another test connects.
    setPluginsManagerToConnect(nullptr);
}

// Connecting twice is an error, but the callback given the second time is kept. The endpoint also
// stays on the bus, as the initialization that follows still reaches it.
void TestDMessenger::secondConnectFailsAndKeepsTheNewCallback()
{
    Bus bus;
    LogCapture capture;
    Probe *probe = nullptr;
    bus.b.run([&] {
        probe = new Probe(bus.b.owner());
        // Refusing is what makes the new callback visible: the first connection had none, so
        // without the replacement the acknowledgement would say true.
        probe->result = false;
    });
    QVERIFY(!bus.b.connectToManager(DMessenger::InitCallback(probe, &Probe::onInitialization)));
    const QList<LogCapture::Line> lines =
        capture.linesContaining(QStringLiteral("ERROR: Failure to connect plugins manager object"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().message().endsWith(QStringLiteral(", errorCode = 3")), qPrintable(lines.first().message()));

    bus.a.run([&] { bus.a.messenger()->sendAnInitialization(bus.b.id(), {}, {}); });
    QVERIFY(bus.log.waitFor("A.initAck"));
    QCOMPARE(bus.log.last("A.initAck").at(2).toBool(), false);
    // Three announcements, one per endpoint from building the Bus. The failed connection did not
    // send another.
    QCOMPARE(bus.relay->received(IMessenger::HelloWord).size(), 3);
}

// Gives the tests a QCoreApplication, enough for events and threads without a display. The include
// after it is needed because the classes with Q_OBJECT are defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestDMessenger)
#include "tst_d_messenger.moc"
