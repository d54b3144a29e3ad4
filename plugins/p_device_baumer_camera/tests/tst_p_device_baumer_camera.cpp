/*
 * Checks the camera device by comparing the two hops of each exchange, tool to device and device
 * to driver, as the relay recorded them. initTestCase() builds one device above the TCP driver and
 * one with nothing below it, then learns the bus ids of the tool and the driver from the first
 * messages. init() empties the records before each test, so the tests can expect exact message
 * counts. The helper messages() picks one direction of one hop by type, sender and receiver.
 */
#include <bus_message.h>
#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <device_identity.h>
#include <test_support/plugin_files.h>
#include <test_support/scripted_tcp_peer.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::BusMessage;
using StationTest::DeviceBench;
using StationTest::ScriptedTcpPeer;

namespace {

// Both ids must match those inside the plug-in files loaded in initTestCase(), since the bench
// creates the elements by them.
const QUuid c_cameraDeviceId(QStringLiteral("{0f4d961a-94e5-4611-886d-7763bace2229}"));
const QUuid c_tcpDriverId(QStringLiteral("{95bb7011-131e-4587-a327-2c4b12c37635}"));

} // namespace

/*
 * The camera's parent device loaded from its file by the real manager,
 * above the real TCP driver, which talks to a scripted TCP peer on
 * 127.0.0.1. The test plays the camera tool; a tap on the bus shows what
 * the device passes on, and to whom.
 */
class TestPDeviceBaumerCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void identityAndCommands();
    void aRequestGoesToTheDriverUnchangedAndItsAnswerComesBack();
    void listeningIsStoppedAtTheDriver();
    void withoutLowerElementAnInstructionIsOnlyAcknowledged();

private:
    //! The instructions \a src sent, in order.
    QList<BusMessage> instructionsFrom(const QUuid &src) const;
    //! The messages of \a type that \a src sent to \a dst.
    QList<BusMessage> messages(IMessenger::EnMessageType type, const QUuid &src, const QUuid &dst) const;

    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    ScriptedTcpPeer m_peer;
    const QUuid m_camera = QUuid::createUuid();
    // A second device of the same plug-in, added without a driver below it.
    const QUuid m_lonely = QUuid::createUuid();
    // Read from recorded traffic in initTestCase(), because the bench is not asked for these ids.
    // They stay fixed for all tests.
    QUuid m_driver;
    QUuid m_tool;
};

void TestPDeviceBaumerCamera::initTestCase()
{
    // The peer has to listen before the driver is created, because its port goes into the driver's
    // parameters.
    QVERIFY(m_peer.isListening());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_baumer_camera")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_tcp")) }));
    QVERIFY(m_bench.addDeviceOnDriver(c_cameraDeviceId, m_camera, c_tcpDriverId,
        { { "host", "127.0.0.1" }, { "port", m_peer.port() } }));
    // Waits for the TCP connection, so that no test starts sending before the driver has reached
    // the peer.
    QVERIFY(m_peer.waitForConnections(1));
    QVERIFY(m_bench.addLonelyDevice(c_cameraDeviceId, m_lonely));

    // The tool is the bench's endpoint, the driver the one the device passes the tool's "connect" to.
    const QList<BusMessage> connects = instructionsFrom(m_camera);
    // Checked before first(), which must not be called on an empty list.
    QVERIFY(!connects.isEmpty());
    m_driver = connects.first().dst;
    const QList<BusMessage> toCamera = m_relay->received(IMessenger::Instruction, m_camera);
    QVERIFY(!toCamera.isEmpty());
    m_tool = toCamera.first().src;
}

void TestPDeviceBaumerCamera::init()
{
    // Runs after initTestCase() and before each test function. Without it, the set-up's "connect"
    // messages would spoil counts such as sent.size() == 1.
    m_relay->clear();
    m_peer.clearReads();
}

QList<BusMessage> TestPDeviceBaumerCamera::instructionsFrom(const QUuid &src) const
{
    // The null id as receiver stands for any receiver, which is how the set-up can find a driver
    // whose id it does not know yet.
    return messages(IMessenger::Instruction, src, QUuid());
}

QList<BusMessage> TestPDeviceBaumerCamera::messages(
    IMessenger::EnMessageType type, const QUuid &src, const QUuid &dst) const
{
    QList<BusMessage> found;
    // The relay filters by type and receiver; the sender is filtered here, and the recorded order
    // is kept.
    for (const BusMessage &message : m_relay->received(type, dst))
        if (message.src == src)
            found << message;
    return found;
}

void TestPDeviceBaumerCamera::identityAndCommands()
{
    QCOMPARE(StationTest::deviceIdentityMismatch(m_bench.manager().instanceOf(m_camera),
                 StationTest::pluginFile(QStringLiteral("plgn_device_baumer_camera")),
                 { c_cameraDeviceId, QStringLiteral("Plugin Device Baumer Camera"),
                     QStringLiteral("fr.velmar.rd.box.PDeviceBaumer"), QStringLiteral("PDeviceBaumerCamera"), true,
                     { "connect", "init" } }),
        QString());
}

void TestPDeviceBaumerCamera::aRequestGoesToTheDriverUnchangedAndItsAnswerComesBack()
{
    // The answer is in place before the request goes out, so the first read already gets it.
    m_peer.answerEveryRead("R1 OK\r");
    const auto exchange = m_bench.send(m_camera, QStringLiteral("send"), { { "frame", "T1\r" } }, 3000);
    // Waits for a reply with "results" and not just for the first reply, since replies without
    // that key may come earlier.
    QVERIFY(StationTest::waitUntil([&] {
        for (const QVariantMap &reply : exchange->replies)
            if (reply.contains(QStringLiteral("results")))
                return true;
        return false;
    }));
    QVERIFY(m_peer.allBytes().contains("T1\r"));

    // What the tool sent is what the driver got: name, parameters, reply time-out.
    const QList<BusMessage> sent = messages(IMessenger::Instruction, m_tool, m_camera);
    const QList<BusMessage> passed = messages(IMessenger::Instruction, m_camera, m_driver);
    // Exactly one message on each hop: the device neither repeats the request nor adds an
    // instruction of its own.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(passed.size(), 1);
    // The bodies are compared key by key and not whole, so the test makes no demand on other keys
    // they may hold.
    for (const char *key : { "commandName", "instructionParameters", "replyTimeout" })
        QCOMPARE(passed.first().body.value(QLatin1String(key)), sent.first().body.value(QLatin1String(key)));
    QCOMPARE(passed.first().body.value("replyTimeout").toInt(), 3000);
    QCOMPARE(passed.first().body.value("instructionParameters").toMap().value("frame").toString(), QStringLiteral("T1\r"));

    // The tool hears the driver's order: its id in the acknowledgement and on every reply.
    const QList<BusMessage> driverAcks = messages(IMessenger::Acknowledge, m_driver, m_camera);
    const QList<BusMessage> toolAcks = messages(IMessenger::Acknowledge, m_camera, m_tool);
    QCOMPARE(driverAcks.size(), 1);
    QCOMPARE(toolAcks.size(), 1);
    const quint64 driverOrder = driverAcks.first().body.value("orderId").toULongLong();
    // Order id 0 is what a device with nothing below it acknowledges, so a real order must have
    // another id.
    QVERIFY(driverOrder != 0);
    QCOMPARE(toolAcks.first().body.value("orderId").toULongLong(), driverOrder);
    // The driver answered the device's message, but the tool must find the id of its own message
    // here, or it could not match the acknowledgement to its request.
    QCOMPARE(toolAcks.first().body.value("originalMessageId").toULongLong(), sent.first().id);
    const QList<BusMessage> driverReplies = messages(IMessenger::Reply, m_driver, m_camera);
    const QList<BusMessage> toolReplies = messages(IMessenger::Reply, m_camera, m_tool);
    QVERIFY(!toolReplies.isEmpty());
    // The sizes must agree before the loop, which reads both lists with one index.
    QCOMPARE(toolReplies.size(), driverReplies.size());
    for (int i = 0; i < toolReplies.size(); ++i) {
        QCOMPARE(toolReplies.at(i).body.value("orderId").toULongLong(), driverOrder);
        QCOMPARE(toolReplies.at(i).body.value("replyData"), driverReplies.at(i).body.value("replyData"));
    }
}

void TestPDeviceBaumerCamera::listeningIsStoppedAtTheDriver()
{
    m_peer.answerEveryRead("V1\r");
    const auto exchange = m_bench.send(
        m_camera, QStringLiteral("listenEventsData"), { { "frame", "P\r" }, { "recurrentInterval", 200 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // Read before the stop is sent, while the listening's acknowledgement is the one expected from
    // the driver.
    const QList<BusMessage> driverAcks = messages(IMessenger::Acknowledge, m_driver, m_camera);
    QCOMPARE(driverAcks.size(), 1);
    const quint64 driverOrder = driverAcks.first().body.value("orderId").toULongLong();
    // The driver names the command that ends its order; the stop below is looked for under this
    // name.
    QCOMPARE(driverAcks.first().body.value("stopCommandName").toString(), QStringLiteral("stopListening"));

    QVERIFY(m_bench.stopAndWait(exchange));
    QList<BusMessage> stops;
    for (const BusMessage &instruction : messages(IMessenger::Instruction, m_camera, m_driver))
        if (instruction.body.value("commandName").toString() == QLatin1String("stopListening"))
            stops << instruction;
    // One stop for one order, carrying the driver's order id as its parameter, so the driver can
    // tell which listening to end.
    QCOMPARE(stops.size(), 1);
    QCOMPARE(stops.first().body.value("instructionParameters").toMap().value("orderId").toULongLong(), driverOrder);
    // The final reply the tool got is the driver's own, for its order.
    const QList<BusMessage> toolReplies = messages(IMessenger::Reply, m_camera, m_tool);
    QVERIFY(toolReplies.last().body.value("replyData").toMap().contains(QStringLiteral("orderFinished")));
    QCOMPARE(toolReplies.last().body.value("orderId").toULongLong(), driverOrder);
}

void TestPDeviceBaumerCamera::withoutLowerElementAnInstructionIsOnlyAcknowledged()
{
    m_bench.send(m_lonely, QStringLiteral("send"), { { "frame", "T1\r" } }, 3000);
    // No reply will come, so the test waits for the acknowledgement. The absence checks below
    // would prove little before it has arrived.
    QVERIFY(StationTest::waitUntil([&] { return !messages(IMessenger::Acknowledge, m_lonely, m_tool).isEmpty(); }));
    const BusMessage ack = messages(IMessenger::Acknowledge, m_lonely, m_tool).first();
    // Order id 0 and no stop command: there is no order, and so nothing the tool could stop.
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
    QCOMPARE(ack.body.value("stopCommandName").toString(), QString());
    // The acknowledgement is all: nothing went anywhere from the lonely device.
    QVERIFY(instructionsFrom(m_lonely).isEmpty());
    QVERIFY(messages(IMessenger::Reply, m_lonely, m_tool).isEmpty());
}

QTEST_GUILESS_MAIN(TestPDeviceBaumerCamera)
#include "tst_p_device_baumer_camera.moc"
