/*
 * Checks how the "connect" command behaves for the Modbus, Open Protocol and TCP drivers, from a
 * device's instruction on the bus down to the driver's worker and back. makeDriver() must come
 * first: it builds the plug-in, its scripted worker and the device. connect() then sends the
 * instruction, and the worker's recorded orders show what reached it. Later answers of the worker
 * are fed straight into the running command through replyToConnect(), while reported() reads what
 * the device heard. The relay serves the whole run; the other objects last for one data row.
 */
#include "bus_relay.h"
#include "scripted_peer.h"
#include "test_plugin.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/workers/d_abstract_worker.h>
#include <plugins_management/commands/d_cmd_drv_connect.h>
#include <test_support/log_capture.h>

#include <QtTest>

using namespace PluginTest;
using StationTest::BusMessage;
using StationTest::LogCapture;
using Driver = DCmdDrvConnect::Driver;

// Lets a Driver be stored in a QVariant, which the addColumn<Driver>() and QFETCH calls of the
// data-driven tests depend on.
Q_DECLARE_METATYPE(DCmdDrvConnect::Driver)

namespace {

/*!
 * A driver's worker whose "connect" and "disconnect" answer what the test
 * scripted, and which records every order it is given with its time-out.
 */
class LinkWorker : public DAbstractWorker
{
    Q_OBJECT

public:
    struct Order
    {
        qulonglong id;
        QString command;
        QVariantMap parameters;
        int timeout;
    };

    // Both lambdas read the answer members when an order runs, not when they are declared here. A
    // test can therefore set connectAnswer after makeDriver() has built the worker, as long as it
    // does so before connect().
    LinkWorker()
        : DAbstractWorker(QStringLiteral("LinkWorker"))
    {
        declareFunction(QStringLiteral("connect"), DWorkerFunction(this, [this](quint64, const QVariantMap &, QVariantMap &out) {
                            out = connectAnswer;
                            return true;
                        }));
        declareFunction(QStringLiteral("disconnect"),
                        DWorkerFunction(this, [this](quint64, const QVariantMap &, QVariantMap &out) {
                            out = disconnectAnswer;
                            return true;
                        }));
    }

    bool isConnected() override { return true; }
    void sltStartOrder(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                       int timeout) override
    {
        orders.append({ orderId, commandName, parameters, timeout });
        events.append(commandName);
        DAbstractWorker::sltStartOrder(orderId, commandName, parameters, timeout);
    }
    // A stop brings only an id, so the command's name is looked up among the orders started. An id
    // that was never started adds no event, yet still goes on to the base class.
    void sltStopOrder(qulonglong orderId) override
    {
        for (const Order &order : qAsConst(orders))
            if (order.id == orderId)
                events.append(QStringLiteral("stop ") + order.command);
        DAbstractWorker::sltStopOrder(orderId);
    }
    // Returns copies in the order they were started, or an empty list, so callers make sure there
    // is an entry before they take first().
    QList<Order> ordersOf(const QString &command) const
    {
        QList<Order> found;
        for (const Order &order : orders)
            if (order.command == command)
                found.append(order);
        return found;
    }

    QVariantMap connectAnswer { { "connected", true } };
    QVariantMap disconnectAnswer { { "doneOk", true }, { "disconnected", true } };
    // Grows for as long as the worker lives and is never cleared, so sizes and positions checked
    // by a test count from makeDriver().
    QList<Order> orders;
    //! Each order started, by its command, and each stopped, as "stop " and its command.
    QStringList events;
};

} // namespace

/*
 * The driver's "connect" in a plug-in instance bound to a scripted worker,
 * asked for by a device endpoint over the real bus.
 */
class TestDCmdDrvConnect : public QObject
{
    Q_OBJECT

private:
    void makeDriver(Driver driver, const QVariantMap &configuration = {});
    //! Sends "connect" with \a parameters and waits for the worker's "connect".
    bool connect(const QVariantMap &parameters = {});
    //! Hands the running command \a reply as its worker would; returns the callback's answer.
    bool replyToConnect(const QVariantMap &reply);
    //! The "connected" values the device heard, in order.
    QVariantList reported() const;

    StationTest::ScopedBusRelay *m_relay = nullptr;
    StationTest::ScriptedPeer *m_device = nullptr;
    TestPlugin *m_plugin = nullptr;
    LinkWorker *m_worker = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void declaresWhatItsDriverNeeds_data();
    void declaresWhatItsDriverNeeds();
    void sendsTheConnectionSettings_data();
    void sendsTheConnectionSettings();
    void reportsTheLinkByItsDriversRule_data();
    void reportsTheLinkByItsDriversRule();
    void aLostLinkNeedsNoDisconnect();
    void stoppingDisconnectsThenFinishes_data();
    void stoppingDisconnectsThenFinishes();
};

void TestDCmdDrvConnect::initTestCase()
{
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    m_relay = new StationTest::ScopedBusRelay;
}

void TestDCmdDrvConnect::cleanupTestCase()
{
    delete m_relay;
}

// Runs after each row, failed ones included. The worker is deleted after the plug-in because the
// plug-in was handed its pointer. The pointers are reset since declaresWhatItsDriverNeeds() never
// calls makeDriver(): cleanup then deletes null, which does nothing, instead of objects already
// gone.
void TestDCmdDrvConnect::cleanup()
{
    delete m_device;
    delete m_plugin;
    delete m_worker;
    m_device = nullptr;
    m_plugin = nullptr;
    m_worker = nullptr;
}

void TestDCmdDrvConnect::makeDriver(Driver driver, const QVariantMap &configuration)
{
    m_plugin = new TestPlugin(QStringLiteral("Driver"), QUuid::createUuid(), IPlugin::Driver);
    // The configuration goes in before the command is declared and the worker attached, so it is
    // complete when either of them could read it.
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it)
        m_plugin->pluginParameters().insert(it.key(), it.value());
    m_plugin->declareInstructionCommand(new DCmdDrvConnect(driver, m_plugin));
    m_worker = new LinkWorker;
    m_plugin->initLocalDestination(m_worker);
    m_device = new StationTest::ScriptedPeer;
    QVERIFY(m_device->connectToRelay());
}

// Hides QObject::connect inside this class; a signal connection made here would have to name
// QObject explicitly. False comes back when either the acknowledgement or the worker's order is
// missing; without the first, the second is not waited for.
bool TestDCmdDrvConnect::connect(const QVariantMap &parameters)
{
    // This time-out belongs to the instruction and is kept out of its parameters. The expected
    // worker time-outs of 2000 and 1000 ms show that the 9000 is not what the worker gets.
    m_device->send(m_plugin->objectId(), IMessenger::Instruction,
                   { { "commandName", "connect" }, { "instructionParameters", parameters }, { "replyTimeout", 9000 } });
    return m_device->waitFor(IMessenger::Acknowledge)
        && QTest::qWaitFor(
            [this] { return !m_worker->ordersOf(QStringLiteral("connect")).isEmpty(); }, StationTest::c_eventuallyMs);
}

bool TestDCmdDrvConnect::replyToConnect(const QVariantMap &reply)
{
    // The reply skips the bus and the worker and enters the command directly. False means either
    // that no "connect" runs or that the command turned the reply down, so a test that expects
    // false first checks that the command is there.
    DCmdDrvConnect *command = m_plugin->runningCommand<DCmdDrvConnect>();
    return command && command->receiveConnectReply(0, reply);
}

// Keeps repeats and skips replies without a "connected" key, so a list such as { true, false }
// shows both what changed and that nothing was said twice.
QVariantList TestDCmdDrvConnect::reported() const
{
    QVariantList values;
    for (const BusMessage &reply : m_device->received(IMessenger::Reply)) {
        const QVariantMap data = reply.body.value("replyData").toMap();
        if (data.contains("connected"))
            values.append(data.value("connected"));
    }
    return values;
}

void TestDCmdDrvConnect::declaresWhatItsDriverNeeds_data()
{
    QTest::addColumn<Driver>("driver");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("Modbus") << Driver::Modbus
                            << QStringList { "host", "httpPort", "keepAlive", "port", "replyTimeout", "timeout" };
    QTest::newRow("Open Protocol") << Driver::OpenProtocol << QStringList { "host", "port", "replyTimeout", "timeout" };
    QTest::newRow("TCP") << Driver::Tcp << QStringList { "host", "keepAlive", "port", "replyTimeout", "timeout" };
}

void TestDCmdDrvConnect::declaresWhatItsDriverNeeds()
{
    QFETCH(Driver, driver);
    QFETCH(QStringList, parameters);
    DCmdDrvConnect command(driver, nullptr);
    QCOMPARE(command.commandName(), QStringLiteral("connect"));
    QCOMPARE(command.stopCommandName(), QStringLiteral("disconnect"));
    QStringList names;
    for (const QJsonValue &parameter : command.description().value(QStringLiteral("parameters")).toArray())
        names.append(parameter.toObject().value(QStringLiteral("name")).toString());
    names.sort();
    QCOMPARE(names, parameters);
    QCOMPARE(command.getResultVariableName(), QStringList { "connected" });
}

void TestDCmdDrvConnect::sendsTheConnectionSettings_data()
{
    QTest::addColumn<Driver>("driver");
    QTest::addColumn<QVariantMap>("request");
    QTest::addColumn<QVariantMap>("configuration");
    QTest::addColumn<QVariantMap>("sent");
    QTest::addColumn<int>("timeout");
    // With neither a request nor a configuration the worker still gets a full set: port 0,
    // time-out 2000 and HTTP port 80. The replyTimeout follows the connection time-out, here 2000.
    QTest::newRow("Modbus, nothing given")
        << Driver::Modbus << QVariantMap() << QVariantMap()
        << QVariantMap { { "host", "" }, { "port", 0u }, { "timeout", 2000 }, { "keepAliveFunction", "" },
                         { "keepAliveFunctionRegister", "" }, { "httpPort", 80 }, { "replyTimeout", 2000 } }
        << 2000;
    // The plug-in's configuration fills what the request leaves out. The HTTP port of 70000 does
    // not fit 16 bits and arrives as 70000 - 65536 = 4464. The requested keepAlive of 5 is absent
    // from what is sent, and a time-out of 1000 sets replyTimeout and the order's time-out alike.
    QTest::newRow("Modbus, configured")
        << Driver::Modbus << QVariantMap { { "keepAlive", 5 } }
        << QVariantMap { { "host", "10.0.0.2" }, { "port", 502 }, { "timeout", 1000 }, { "httpPort", 70000 },
                         { "keepAliveFunction", "modbus_read_holdingRegisters" }, { "keepAliveFunctionRegister", "100" } }
        << QVariantMap { { "host", "10.0.0.2" }, { "port", 502u }, { "timeout", 1000 },
                         { "keepAliveFunction", "modbus_read_holdingRegisters" },
                         { "keepAliveFunctionRegister", "100" }, { "httpPort", 4464 }, { "replyTimeout", 1000 } }
        << 1000;
    QTest::newRow("Open Protocol")
        << Driver::OpenProtocol << QVariantMap { { "host", "127.0.0.1" }, { "port", 4545 } } << QVariantMap()
        << QVariantMap { { "host", "127.0.0.1" }, { "port", 4545u }, { "timeout", 2000 }, { "opRev", "-1" },
                         { "replyTimeout", 2000 } }
        << 2000;
    // An opRev in a TCP request is dropped: the map below has no such key, and the comparison is
    // for the whole map.
    QTest::newRow("TCP") << Driver::Tcp << QVariantMap { { "opRev", "3" } } << QVariantMap()
                         << QVariantMap { { "host", "" }, { "port", 0u }, { "timeout", 2000 }, { "keepAliveFunction", "" },
                                          { "replyTimeout", 2000 } }
                         << 2000;
}

void TestDCmdDrvConnect::sendsTheConnectionSettings()
{
    QFETCH(Driver, driver);
    QFETCH(QVariantMap, request);
    QFETCH(QVariantMap, configuration);
    QFETCH(QVariantMap, sent);
    QFETCH(int, timeout);
    makeDriver(driver, configuration);
    QVERIFY(connect(request));
    const LinkWorker::Order order = m_worker->ordersOf(QStringLiteral("connect")).first();
    QCOMPARE(order.parameters, sent);
    QCOMPARE(order.timeout, timeout);
}

void TestDCmdDrvConnect::reportsTheLinkByItsDriversRule_data()
{
    QTest::addColumn<Driver>("driver");
    QTest::addColumn<QVariantMap>("first");
    QTest::addColumn<QList<QVariantMap>>("replies");
    QTest::addColumn<QVariantList>("expected");
    //! Whether the order ends by itself, asking the worker for "disconnect".
    QTest::addColumn<bool>("ends");
    const QVariantMap up { { "connected", true } };
    const QVariantMap down { { "connected", false } };
    const QVariantMap lost { { "disconnected", true } };
    // Both drivers follow one rule. A "connected: false" ends the order, while "disconnected:
    // true" only reports a link that was up and leaves the order open.
    for (Driver driver : { Driver::Modbus, Driver::Tcp }) {
        const char *name = driver == Driver::Modbus ? "Modbus" : "TCP";
        QTest::addRow("%s: up twice", name) << driver << up << QList<QVariantMap> { up } << QVariantList { true } << false;
        // The worker's one attempt failed: the order says so and ends.
        QTest::addRow("%s: down on a fresh order", name)
            << driver << down << QList<QVariantMap>() << QVariantList { false } << true;
        // Nothing was up, so there is no change to report, and the order goes on waiting.
        QTest::addRow("%s: lost on a fresh order", name)
            << driver << lost << QList<QVariantMap>() << QVariantList() << false;
        QTest::addRow("%s: up then lost", name)
            << driver << up << QList<QVariantMap> { lost } << QVariantList { true, false } << false;
        QTest::addRow("%s: up then down", name)
            << driver << up << QList<QVariantMap> { down } << QVariantList { true, false } << true;
    }
    QTest::newRow("Open Protocol: up twice")
        << Driver::OpenProtocol << up << QList<QVariantMap> { up } << QVariantList { true } << false;
    // Its worker keeps trying by itself: the order waits for the link.
    QTest::newRow("Open Protocol: down on a fresh order")
        << Driver::OpenProtocol << down << QList<QVariantMap> { down } << QVariantList() << false;
    // The second "down" changes nothing and is not reported: { true, false } rather than { true,
    // false, false }.
    QTest::newRow("Open Protocol: up, down, down")
        << Driver::OpenProtocol << up << QList<QVariantMap> { down, down } << QVariantList { true, false } << false;
}

void TestDCmdDrvConnect::reportsTheLinkByItsDriversRule()
{
    QFETCH(Driver, driver);
    QFETCH(QVariantMap, first);
    QFETCH(QList<QVariantMap>, replies);
    QFETCH(QVariantList, expected);
    QFETCH(bool, ends);
    makeDriver(driver);
    m_worker->connectAnswer = first;
    QVERIFY(connect());
    if (ends) {
        // The worker's first answer is heard before what follows it.
        QTRY_VERIFY_WITH_TIMEOUT(!reported().isEmpty(), StationTest::c_eventuallyMs);
        for (const QVariantMap &reply : replies)
            QVERIFY(replyToConnect(reply));
        // As a stop does: the worker's "connect" is stopped, then its link closed, then the order ends.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_device->last(IMessenger::Reply).body.value("replyData").toMap().contains("orderFinished"),
            StationTest::c_eventuallyMs);
        QCOMPARE(m_device->last(IMessenger::Reply).body.value("replyData").toMap().value("connected"), QVariant(false));
        QCOMPARE(m_worker->ordersOf(QStringLiteral("disconnect")).size(), 1);
        QCOMPARE(m_worker->events.mid(0, 3), (QStringList { "connect", "stop connect", "disconnect" }));
        // What was heard before the end, then nothing but the link down.
        const QVariantList heard = reported();
        // Only the start must match exactly, as closing the link may repeat that it is down. With
        // { true, false } expected, hearing true, false, false passes, and true, false, true
        // fails.
        QCOMPARE(heard.mid(0, expected.size()), expected);
        for (const QVariant &value : heard.mid(expected.size()))
            QCOMPARE(value, QVariant(false));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_plugin->runningCommand<DCmdDrvConnect>(), StationTest::c_eventuallyMs);
    // Gives the worker's own first answer time to reach the command before others are handed in.
    // It cannot be waited for by its report, because rows such as "lost on a fresh order" report
    // nothing.
    QTest::qWait(50);
    for (const QVariantMap &reply : replies)
        QVERIFY(replyToConnect(reply));
    QTRY_COMPARE_WITH_TIMEOUT(reported(), expected, StationTest::c_eventuallyMs);
    // The order stays open while the link is up, or went under another rule.
    QVERIFY(m_plugin->runningCommand<DCmdDrvConnect>());

    LogCapture log;
    // A reply with neither "connected" nor "disconnected" is turned down and logged. The command
    // was found running just above, so the false comes from the command itself.
    QVERIFY(!replyToConnect({ { "doneOk", true } }));
    QVERIFY(log.contains(QStringLiteral("ERROR: Invalid reply format")));
}

void TestDCmdDrvConnect::aLostLinkNeedsNoDisconnect()
{
    makeDriver(Driver::Modbus);
    QVERIFY(connect());
    // The link has to be up first: a loss on a fresh order is not reported, and the { true, false
    // } below would never come.
    QTRY_COMPARE_WITH_TIMEOUT(reported(), QVariantList { true }, StationTest::c_eventuallyMs);
    QVERIFY(replyToConnect({ { "disconnected", true } }));
    QTRY_COMPARE_WITH_TIMEOUT(reported(), (QVariantList { true, false }), StationTest::c_eventuallyMs);

    // Only one instruction has been sent, so the last Acknowledge is that of "connect" and carries
    // the id the "disconnect" must name.
    const quint64 orderId = m_device->last(IMessenger::Acknowledge).body.value("orderId").toULongLong();
    m_device->send(m_plugin->objectId(), IMessenger::Instruction,
                   { { "commandName", "disconnect" }, { "instructionParameters", QVariantMap { { "orderId", orderId } } },
                     { "replyTimeout", 9000 } });
    // The end of the order is awaited first; looking for a "disconnect" earlier could miss one
    // still to come.
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->orderCount(), 0, StationTest::c_eventuallyMs);
    QVERIFY(m_worker->ordersOf(QStringLiteral("disconnect")).isEmpty());
}

void TestDCmdDrvConnect::stoppingDisconnectsThenFinishes_data()
{
    QTest::addColumn<Driver>("driver");
    QTest::addColumn<int>("timeout");
    QTest::newRow("Modbus") << Driver::Modbus << 0;
    QTest::newRow("Open Protocol") << Driver::OpenProtocol << 2000;
    QTest::newRow("TCP") << Driver::Tcp << 0;
}

void TestDCmdDrvConnect::stoppingDisconnectsThenFinishes()
{
    QFETCH(Driver, driver);
    QFETCH(int, timeout);
    makeDriver(driver);
    QVERIFY(connect());
    QTRY_COMPARE_WITH_TIMEOUT(reported(), QVariantList { true }, StationTest::c_eventuallyMs);
    const quint64 orderId = m_device->last(IMessenger::Acknowledge).body.value("orderId").toULongLong();
    m_device->send(m_plugin->objectId(), IMessenger::Instruction,
                   { { "commandName", "disconnect" }, { "instructionParameters", QVariantMap { { "orderId", orderId } } },
                     { "replyTimeout", 9000 } });
    QTRY_COMPARE_WITH_TIMEOUT(m_worker->ordersOf(QStringLiteral("disconnect")).size(), 1, StationTest::c_eventuallyMs);
    const LinkWorker::Order disconnect = m_worker->ordersOf(QStringLiteral("disconnect")).first();
    QCOMPARE(disconnect.timeout, timeout);
    QCOMPARE(disconnect.parameters, (QVariantMap { { "replyTimeout", timeout } }));
    // The running "connect" is stopped before the worker is asked to disconnect.
    QCOMPARE(m_worker->events.mid(0, 3), (QStringList { "connect", "stop connect", "disconnect" }));
    QTRY_COMPARE_WITH_TIMEOUT(m_plugin->orderCount(), 0, StationTest::c_eventuallyMs);
    // The order leaves the plug-in and its last Reply reaches the device separately, so each gets
    // its own wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_device->last(IMessenger::Reply).body.value("replyData").toMap().contains("orderFinished"),
        StationTest::c_eventuallyMs);
    QCOMPARE(m_device->last(IMessenger::Reply).body.value("replyData").toMap().value("connected"), QVariant(false));
}

QTEST_MAIN(TestDCmdDrvConnect)
#include "tst_d_cmd_drv_connect.moc"
