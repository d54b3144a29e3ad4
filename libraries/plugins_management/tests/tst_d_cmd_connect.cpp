#include "bus_relay.h"
#include <plugins_management/commands/d_cmd_connect.h>
#include <plugins_management/commands/d_cmd_init_gen.h>
#include "test_plugin.h"
#include "scripted_peer.h"
#include "signal_log.h"
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QtTest>

using namespace PluginTest;
using StationTest::BusMessage;
using StationTest::ScriptedPeer;
using StationTest::SignalLog;

namespace {

//! An instruction's parameters without the link to the instruction that sent it.
QVariantMap ownParameters(const BusMessage &instruction)
{
    QVariantMap parameters = instruction.body.value("instructionParameters").toMap();
    parameters.remove("parentInstructionId");
    return parameters;
}

QJsonObject onlyItem(const QJsonObject &description, const QString &place)
{
    const QJsonArray items = description.value(place).toArray();
    return items.size() == 1 ? items.first().toObject() : QJsonObject();
}

} // namespace

class TestDCmdConnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void describesTheBuiltInCommands();
    void passesConnectDownToEveryLower_data();
    void passesConnectDownToEveryLower();
    void reportsTheConnectionUntilALowerGoesDown();
    void stopsALowerThatEndedItselfOnce();
    void ignoresADownReportBeforeTheFirstUp();
    void runsWithoutLowersUntilDisconnect();
    void reportsDownBeforeTheEndOnDisconnect();
    void reportsDownWhenALowersConnectFails();
    void answersInitAtOnceAndEnds();

private:
    //! Sends \a command from the caller to the device; the id of the Instruction.
    qulonglong sendToDevice(const QString &command, const QVariantMap &parameters);
    //! The device's order id for the Instruction \a msgId, from its acknowledgement to the caller.
    quint64 orderIdOf(qulonglong msgId) const;
    //! Waits for the "connect" of \a lower and acknowledges it as order \a orderId with the stop "disconnect".
    BusMessage acknowledgeConnect(ScriptedPeer &lower, quint64 orderId);
    QList<QVariantMap> callerReplies() const;
    int deviceOrders() const;

    StationTest::ScopedBusRelay *m_relay = nullptr;
    ScriptedPeer *m_caller = nullptr;
    ScriptedPeer *m_driver = nullptr;
    ScriptedPeer *m_tool = nullptr;
    PluginOnThread *m_device = nullptr;
    SignalLog *m_log = nullptr;
};

void TestDCmdConnect::init()
{
    m_relay = new StationTest::ScopedBusRelay;
    m_caller = new ScriptedPeer;
    m_driver = new ScriptedPeer;
    m_tool = new ScriptedPeer;
    QVERIFY(m_caller->connectToRelay() && m_driver->connectToRelay() && m_tool->connectToRelay());
    m_device = new PluginOnThread(QStringLiteral("Device"));
    m_log = new SignalLog;
    m_log->watch(m_device->get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    TestPlugin *device = m_device->get();
    const QVariantMap lowers { { QStringLiteral("driver"), m_driver->id() }, { QStringLiteral("tool"), m_tool->id() } };
    // What the plug-in base declares for devices and drivers.
    device->runHere([device, lowers] {
        device->declareInstructionCommand(new DCmdConnect(device));
        device->declareInstructionCommand(new DCmdInitGen(device));
        device->setLowers(lowers);
    });
}

void TestDCmdConnect::cleanup()
{
    delete m_log;
    delete m_device;
    delete m_tool;
    delete m_driver;
    delete m_caller;
    delete m_relay;
}

qulonglong TestDCmdConnect::sendToDevice(const QString &command, const QVariantMap &parameters)
{
    return m_caller->send((*m_device)->objectId(), IMessenger::Instruction,
        { { "commandName", command }, { "instructionParameters", parameters }, { "replyTimeout", 9000 } });
}

quint64 TestDCmdConnect::orderIdOf(qulonglong msgId) const
{
    if (!m_caller->waitFor(IMessenger::Acknowledge))
        return 0;
    for (const BusMessage &ack : m_caller->received(IMessenger::Acknowledge))
        if (ack.body.value("originalMessageId").toULongLong() == msgId)
            return ack.body.value("orderId").toULongLong();
    return 0;
}

BusMessage TestDCmdConnect::acknowledgeConnect(ScriptedPeer &lower, quint64 orderId)
{
    const BusMessage connect = lower.waitForMessage(IMessenger::Instruction);
    if (connect.isValid())
        lower.acknowledgeInstruction(connect, orderId, QStringLiteral("disconnect"));
    return connect;
}

QList<QVariantMap> TestDCmdConnect::callerReplies() const
{
    QList<QVariantMap> replies;
    for (const BusMessage &reply : m_caller->received(IMessenger::Reply))
        replies << reply.body.value("replyData").toMap();
    return replies;
}

int TestDCmdConnect::deviceOrders() const
{
    int orders = -1;
    TestPlugin *device = m_device->get();
    device->runHere([&] { orders = device->orderCount(); });
    return orders;
}

void TestDCmdConnect::describesTheBuiltInCommands()
{
    DCmdConnect connect(nullptr);
    QCOMPARE(connect.commandName(), QStringLiteral("connect"));
    QCOMPARE(connect.stopCommandName(), QStringLiteral("disconnect"));
    QVERIFY(connect.isRecurrent());
    QCOMPARE(QString::fromLatin1(connect.metaObject()->className()), QStringLiteral("DCmdConnect"));
    QCOMPARE(connect.description().value("description").toString(),
        QStringLiteral("Send the connect command to its lowers elements"));
    const QJsonObject connected = onlyItem(connect.description(), "results");
    QCOMPARE(connected.value("name").toString(), QStringLiteral("connected"));
    QCOMPARE(connected.value("type").toString(), QStringLiteral("bool"));
    QCOMPARE(connected.value("description").toString(), QStringLiteral("Return TRUE if connected, FALSE otherwise"));

    DCmdInitGen init(nullptr);
    QCOMPARE(init.commandName(), QStringLiteral("init"));
    QVERIFY(!init.isRecurrent());
    QCOMPARE(QString::fromLatin1(init.metaObject()->className()), QStringLiteral("DCmdInitGen"));
    QCOMPARE(init.description().value("description").toString(), QStringLiteral("Send the init command to the tool"));
    const QJsonObject doneOk = onlyItem(init.description(), "results");
    QCOMPARE(doneOk.value("name").toString(), QStringLiteral("doneOk"));
    QCOMPARE(doneOk.value("type").toString(), QStringLiteral("bool"));
    QCOMPARE(doneOk.value("description").toString(), QStringLiteral("Return TRUE if initialized, FALSE otherwise"));
}

void TestDCmdConnect::passesConnectDownToEveryLower_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("deviceParameters");
    QTest::addColumn<QVariant>("opRev");

    const QVariantMap timeout { { "replyTimeout", 5000 } };
    auto with = [timeout](const QVariant &opRev) {
        QVariantMap parameters = timeout;
        parameters.insert("opRev", opRev);
        return parameters;
    };
    QTest::newRow("no revision anywhere") << timeout << QVariantMap() << QVariant("-1");
    QTest::newRow("revision of the device") << timeout << QVariantMap { { "opRev", "3" } } << QVariant("3");
    QTest::newRow("revision of the instruction, as a number")
        << with(4) << QVariantMap { { "opRev", "3" } } << QVariant("4");
    QTest::newRow("empty revision") << with("") << QVariantMap() << QVariant();
}

void TestDCmdConnect::passesConnectDownToEveryLower()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, deviceParameters);
    QFETCH(QVariant, opRev);

    TestPlugin *device = m_device->get();
    device->runHere([&] { device->pluginParameters().insert("parameters", deviceParameters); });
    sendToDevice(QStringLiteral("connect"), parameters);

    const BusMessage toDriver = m_driver->waitForMessage(IMessenger::Instruction);
    const BusMessage toTool = m_tool->waitForMessage(IMessenger::Instruction);
    QVERIFY(toDriver.isValid() && toTool.isValid());
    for (const BusMessage &connect : { toDriver, toTool }) {
        QCOMPARE(connect.src, device->objectId());
        QCOMPARE(connect.body.value("commandName").toString(), QStringLiteral("connect"));
    }
    QVariantMap expected { { "replyTimeout", 4500 } };
    QCOMPARE(ownParameters(toTool), expected);
    if (opRev.isValid())
        expected.insert("opRev", opRev);
    QCOMPARE(ownParameters(toDriver), expected);
    if (opRev.isValid())
        QCOMPARE(ownParameters(toDriver).value("opRev").userType(), int(QMetaType::QString));
}

void TestDCmdConnect::reportsTheConnectionUntilALowerGoesDown()
{
    const qulonglong msgId = sendToDevice(QStringLiteral("connect"), { { "replyTimeout", 5000 } });
    const quint64 orderId = orderIdOf(msgId);
    QVERIFY(orderId != 0);
    QVERIFY(acknowledgeConnect(*m_driver, 41).isValid());
    QVERIFY(acknowledgeConnect(*m_tool, 42).isValid());
    const QUuid deviceId = (*m_device)->objectId();

    m_driver->reply(deviceId, 41, { { "connected", true } });
    m_tool->reply(deviceId, 42, { { "connected", true } });
    m_driver->reply(deviceId, 41, { { "connected", false } });

    QVERIFY(m_caller->waitFor(IMessenger::Reply, 3));
    const QVariantMap last { { "connected", false }, { "orderFinished", orderId } };
    QCOMPARE(callerReplies(), QList<QVariantMap>({ { { "connected", true } }, { { "connected", false } }, last }));

    // The end runs down the tree: each lower gets the stop its acknowledgement named.
    for (const auto &lower : { std::make_pair(m_driver, 41ULL), std::make_pair(m_tool, 42ULL) }) {
        const BusMessage stop = lower.first->waitForMessage(IMessenger::Instruction, 2);
        QVERIFY(stop.isValid());
        QCOMPARE(stop.body.value("commandName").toString(), QStringLiteral("disconnect"));
        QCOMPARE(ownParameters(stop), QVariantMap({ { "orderId", lower.second } }));
    }
    QVERIFY(!m_caller->waitFor(IMessenger::Reply, 4, 200));
}

void TestDCmdConnect::stopsALowerThatEndedItselfOnce()
{
    const qulonglong msgId = sendToDevice(QStringLiteral("connect"), { { "replyTimeout", 5000 } });
    QVERIFY(orderIdOf(msgId) != 0);
    QVERIFY(acknowledgeConnect(*m_driver, 44).isValid());
    QVERIFY(acknowledgeConnect(*m_tool, 45).isValid());
    const QUuid deviceId = (*m_device)->objectId();

    // A lower built the same way reports the loss, then ends its own order
    // with a last Reply, which reaches the device after its stop went out.
    m_driver->reply(deviceId, 44, { { "connected", true } });
    m_driver->reply(deviceId, 44, { { "connected", false } });
    m_driver->reply(deviceId, 44, { { "connected", false }, { "orderFinished", 44ULL } });
    QVERIFY(m_caller->waitFor(IMessenger::Reply, 3));
    QVERIFY(m_driver->waitFor(IMessenger::Acknowledge, 3));

    const BusMessage stop = m_driver->waitForMessage(IMessenger::Instruction, 2);
    QVERIFY(stop.isValid());
    QCOMPARE(stop.body.value("commandName").toString(), QStringLiteral("disconnect"));
    QVERIFY(!m_driver->waitFor(IMessenger::Instruction, 3, 300));
    QVERIFY(m_tool->waitFor(IMessenger::Instruction, 2));
    QCOMPARE(m_tool->received(IMessenger::Instruction).size(), 2);
}

void TestDCmdConnect::ignoresADownReportBeforeTheFirstUp()
{
    const qulonglong msgId = sendToDevice(QStringLiteral("connect"), {});
    QVERIFY(orderIdOf(msgId) != 0);
    QVERIFY(acknowledgeConnect(*m_driver, 43).isValid());
    m_driver->reply((*m_device)->objectId(), 43, { { "connected", false } });
    QVERIFY(m_driver->waitFor(IMessenger::Acknowledge));
    QVERIFY(!m_caller->waitFor(IMessenger::Reply, 1, 300));
    QCOMPARE(deviceOrders(), 1);
    QCOMPARE(m_driver->received(IMessenger::Instruction).size(), 1);
}

void TestDCmdConnect::runsWithoutLowersUntilDisconnect()
{
    TestPlugin *device = m_device->get();
    device->runHere([device] { device->setLowers({}); });
    const qulonglong msgId = sendToDevice(QStringLiteral("connect"), {});
    const quint64 orderId = orderIdOf(msgId);
    QVERIFY(orderId != 0);
    QVERIFY(!m_log->waitFor(QStringLiteral("dropped"), 1, 200));
    QVERIFY((*m_relay)->received(IMessenger::Instruction).size() == 1);

    sendToDevice(QStringLiteral("disconnect"), { { "orderId", orderId } });
    QVERIFY(m_log->waitFor(QStringLiteral("dropped")));
    QTRY_VERIFY_WITH_TIMEOUT(
        !callerReplies().isEmpty() && callerReplies().last().contains("orderFinished"), StationTest::c_eventuallyMs);
    QCOMPARE(callerReplies().last().value("orderFinished").toULongLong(), orderId);
    for (const QVariantMap &reply : callerReplies())
        QVERIFY(!reply.contains("connected"));
    QCOMPARE(deviceOrders(), 0);
}

void TestDCmdConnect::reportsDownBeforeTheEndOnDisconnect()
{
    const qulonglong msgId = sendToDevice(QStringLiteral("connect"), {});
    const quint64 orderId = orderIdOf(msgId);
    QVERIFY(orderId != 0);
    QVERIFY(acknowledgeConnect(*m_driver, 44).isValid());
    QVERIFY(acknowledgeConnect(*m_tool, 45).isValid());
    m_tool->reply((*m_device)->objectId(), 45, { { "connected", true } });
    QVERIFY(m_caller->waitFor(IMessenger::Reply));

    sendToDevice(QStringLiteral("disconnect"), { { "orderId", orderId } });
    QVERIFY(m_log->waitFor(QStringLiteral("dropped")));
    QVERIFY(m_caller->waitFor(IMessenger::Reply, 3));
    const QList<QVariantMap> replies = callerReplies();
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies.at(0), QVariantMap({ { "connected", true } }));
    QCOMPARE(replies.at(1), QVariantMap({ { "connected", false } }));
    QCOMPARE(replies.at(2).value("connected"), QVariant(false));
    QCOMPARE(replies.at(2).value("orderFinished").toULongLong(), orderId);
    QVERIFY(m_driver->waitFor(IMessenger::Instruction, 2));
    QVERIFY(m_tool->waitFor(IMessenger::Instruction, 2));
    QCOMPARE(m_tool->last(IMessenger::Instruction).body.value("commandName").toString(), QStringLiteral("disconnect"));
}

void TestDCmdConnect::reportsDownWhenALowersConnectFails()
{
    const qulonglong msgId = sendToDevice(QStringLiteral("connect"), {});
    const quint64 orderId = orderIdOf(msgId);
    QVERIFY(orderId != 0);
    QVERIFY(acknowledgeConnect(*m_driver, 46).isValid());
    m_driver->reply((*m_device)->objectId(), 46, { { "connected", true } });
    QVERIFY(m_caller->waitFor(IMessenger::Reply));

    const BusMessage toTool = m_tool->waitForMessage(IMessenger::Instruction);
    QVERIFY(toTool.isValid());
    m_tool->acknowledgeInstruction(toTool, 0);

    QVERIFY(m_caller->waitFor(IMessenger::Reply, 3));
    const QList<QVariantMap> replies = callerReplies();
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies.at(0), QVariantMap({ { "connected", true } }));
    QCOMPARE(replies.at(1), QVariantMap({ { "connected", false } }));
    QCOMPARE(replies.at(2).value("orderFinished").toULongLong(), orderId);
    const BusMessage stop = m_driver->waitForMessage(IMessenger::Instruction, 2);
    QVERIFY(stop.isValid());
    QCOMPARE(stop.body.value("commandName").toString(), QStringLiteral("disconnect"));
    QCOMPARE(ownParameters(stop), QVariantMap({ { "orderId", 46ULL } }));

    // As a sending instruction does on "orderFinished": its stop releases the order.
    sendToDevice(QStringLiteral("disconnect"), { { "orderId", orderId } });
    QVERIFY(m_log->waitFor(QStringLiteral("dropped")));
    QCOMPARE(deviceOrders(), 0);
    QCOMPARE(callerReplies().size(), 3);
}

void TestDCmdConnect::answersInitAtOnceAndEnds()
{
    sendToDevice(QStringLiteral("init"), {});
    QVERIFY(m_log->waitFor(QStringLiteral("dropped")));
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    QVERIFY(!m_caller->waitFor(IMessenger::Reply, 2, 200));
    QCOMPARE(callerReplies(), QList<QVariantMap>({ { { "doneOk", true } } }));
    QCOMPARE(deviceOrders(), 0);
    QVERIFY(m_driver->received(IMessenger::Instruction).isEmpty());
    QVERIFY(m_tool->received(IMessenger::Instruction).isEmpty());
}

QTEST_GUILESS_MAIN(TestDCmdConnect)
#include "tst_d_cmd_connect.moc"
