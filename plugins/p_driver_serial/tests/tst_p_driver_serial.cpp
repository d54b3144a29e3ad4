/*
 * Drives a serial driver plug-in from outside, by instructions sent over the bus, and checks its
 * replies, its log and the state of a pseudo-terminal. The plug-in manager, the USB service and
 * one line are set up once and shared; createDriver then gives a test its own plug-in instance and
 * its own bus peer, and cleanup takes both away so that the line is free for the next one. An
 * instruction passes through three steps: send returns a message id, ackOf turns it into an order
 * id, and repliesOf or waitForReply collects what that order answers. An order may go on replying
 * long after its first answer, which is how lost links are noticed.
 */
#include <bus_message.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <utilities/usb/d_usb_device.h>
#include <usb_service/d_usb_service.h>
#include <test_support/environment_guard.h>
#include <test_support/usb_tree/fake_usb_tree.h>
#include <test_support/log_capture.h>
#include <manager_bench.h>
#include <test_support/plugin_files.h>
#include <test_support/pseudo_terminal.h>
#include <scripted_peer.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using StationTest::BusMessage;
using StationTest::ScriptedPeer;

namespace {

const QUuid c_pluginId { QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}") };
// Name under which the manager's signal is recorded in the log. Its entries are counted, so a wait
// compares with the count taken beforehand.
const QString c_initDone = QStringLiteral("initDone");
const QString c_connected = QStringLiteral("connected");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
//! The pty's identity in the USB register, and the element's "usbPath" naming it.
const QString c_usbPath = QStringLiteral("SER42;tty;0403;6001");

} // namespace

/*
 * The serial driver plug-in loaded by the real plug-in manager, its
 * element's device found through the real USB device service over a
 * register that names a pseudo-terminal, driven over the real bus by a
 * device endpoint.
 */
class TestPDriverSerial : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the first test, and cleanup after each test or data
    // row, including one that failed halfway.
    void initTestCase();
    void cleanup();

    void anInstanceDeclaresTheSerialCommands();
    void connectWriteListenAndClose();
    void aQuietLinkKeepsItsListeningAndItsConnection();
    void aPanelListeningNextToAToolTakesNothing();
    void aSilentDeviceLosesTheLinkToTheKeepAlive();
    void linkControlAnswersWithTheWorkersOutcome();
    void theElementsBaudRateWins_data();
    void theElementsBaudRateWins();
    void aMalformedUsbPathSendsNothing_data();
    void aMalformedUsbPathSendsNothing();
    void aReservationElsewhereEndsTheConnectOrder();
    void aForgedNotificationIsIgnored();
    void anAdapterPluggedInWhileTheStationRuns();
    void aBluetoothElementTellsTheControllersState_data();
    void aBluetoothElementTellsTheControllersState();
    void aSlowControllerIsAwaited();

private:
    //! A driver element whose parameters hold \a usbPath and \a extra.
    bool createDriver(const QString &usbPath, const QVariantMap &extra = QVariantMap());
    qulonglong send(const QString &command, const QVariantMap &parameters, int replyTimeout = 9000);
    //! The acknowledged order id of the Instruction \a messageId; -1 when no acknowledgement came.
    qint64 ackOf(qulonglong messageId) const;
    QList<QVariantMap> repliesOf(quint64 orderId) const;
    //! Waits for a reply of \a orderId holding \a key, and returns it.
    QVariantMap waitForReply(quint64 orderId, const QString &key) const;
    quint64 connectDriver();
    //! Has the driver "write" \a frame, and gives what \a line then read, once as long as the frame.
    QByteArray writtenThrough(StationTest::PseudoTerminal &line, const QByteArray &frame);

    QTemporaryDir m_root;
    StationTest::ManagerBench m_manager;
    // One line for the whole run, named in the register. A test that leaves it open or leaves
    // bytes in it would disturb the next one, hence the draining in cleanup.
    StationTest::PseudoTerminal m_device;
    QObject m_serviceOwner;
    QPointer<DUsbService> m_service;
    // Made anew by createDriver, so the messages it has received belong to the current test alone.
    std::unique_ptr<ScriptedPeer> m_tool;
    // Null while there is no instance to remove; cleanup relies on this.
    QUuid m_driverId;
};

void TestPDriverSerial::initTestCase()
{
    // Comes first, ahead of the service and of any message that carries a DUsbDevice in a variant.
    DUsbDevice::registerMetaTypes();
    QVERIFY(m_root.isValid());
    QVERIFY(m_device.isValid());
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    // The plug-in is copied into a folder of its own, so that loading the folder finds exactly
    // one.
    QVERIFY(StationTest::copyPluginFiles({ QStringLiteral("plgn_driver_serial") }, folder));
    // Watching starts before any instance exists, so that no initialisation is missed by the
    // counts.
    m_manager.log().watch(m_manager.manager(), &DPluginsManager::sigInstanceInitDone, c_initDone);
    QCOMPARE(m_manager.load({ folder }), 1);

    QFile registerFile(m_root.filePath(QStringLiteral("usb-register.csv")));
    QVERIFY(registerFile.open(QIODevice::WriteOnly));
    // One register line in quoted fields. Ids, serial number and "tty" match the parts of
    // c_usbPath, and the last field is the slave's name: this is how an element that knows only
    // the identity gets to the pseudo-terminal.
    registerFile.write("\"1-1.2\",\"0403\",\"6001\",\"SER42\",\"tty\",\"/sys/devices/1-1.2\",\""
        + m_device.slaveName().toUtf8() + "\"\n");
    // Closing writes out the buffered line before the service is given the file.
    registerFile.close();
    m_service = DUsbService::initService(registerFile.fileName(), &m_serviceOwner);
    QVERIFY(m_service);
}

void TestPDriverSerial::cleanup()
{
    if (!m_driverId.isNull()) {
        const QString deleted = QStringLiteral("deleted");
        // The count is read before the removal is asked for, so the wait is for this instance and
        // not satisfied by an earlier one.
        const int before = m_manager.log().count(deleted);
        m_manager.remove(m_driverId);
        m_manager.log().waitFor(deleted, before + 1);
        m_driverId = QUuid();
    }
    m_tool.reset();
    // Throws away bytes the test did not read, so that the next test sees only its own.
    m_device.readAvailable();
}

// Gives false at the first step that fails. The peer is connected to the relay before the instance
// is created, so it is ready when the driver starts to work.
bool TestPDriverSerial::createDriver(const QString &usbPath, const QVariantMap &extra)
{
    m_tool = std::make_unique<ScriptedPeer>();
    if (!m_tool->connectToRelay())
        return false;
    // The id is stored before the creation is tried, so cleanup also attempts the removal when a
    // later step fails.
    m_driverId = QUuid::createUuid();
    if (!m_manager.create(c_pluginId, m_driverId).first)
        return false;
    const int before = m_manager.log().count(c_initDone);
    QVariantMap elementParameters = extra;
    // Inserted after the extra values have been copied, so the path given as argument wins over a
    // "usbPath" among them.
    elementParameters.insert(QStringLiteral("usbPath"), usbPath);
    const QVariantMap parameters { { QStringLiteral("parameters"), elementParameters } };
    // The call is queued and returns before the slot has run. That is why the count of finished
    // initialisations was taken above and is awaited below.
    QMetaObject::invokeMethod(m_manager.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_driverId), Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QVariantMap, parameters));
    return m_manager.log().waitFor(c_initDone, before + 1);
}

// The returned id is that of the message, not of the order; it has to go through ackOf before
// replies can be looked up. The time-out is in milliseconds and travels with the instruction.
qulonglong TestPDriverSerial::send(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    return m_tool->send(m_driverId, IMessenger::Instruction,
        { { QStringLiteral("commandName"), command }, { QStringLiteral("instructionParameters"), parameters },
            { QStringLiteral("replyTimeout"), replyTimeout } });
}

qint64 TestPDriverSerial::ackOf(qulonglong messageId) const
{
    // Signed, so that -1 can mean that no acknowledgement came, as distinct from an order id of 0.
    // Tests that need an accepted order therefore ask for an id above 0.
    qint64 orderId = -1;
    StationTest::waitUntil([&] {
        for (const BusMessage &ack : m_tool->received(IMessenger::Acknowledge))
            if (ack.body.value(QStringLiteral("originalMessageId")).toULongLong() == messageId)
                orderId = qint64(ack.body.value(QStringLiteral("orderId")).toULongLong());
        return orderId >= 0;
    });
    return orderId;
}

// A snapshot of the replies so far, in the order received. It does not wait, so callers poll it
// when more are due.
QList<QVariantMap> TestPDriverSerial::repliesOf(quint64 orderId) const
{
    QList<QVariantMap> replies;
    for (const BusMessage &reply : m_tool->received(IMessenger::Reply))
        if (reply.body.value(QStringLiteral("orderId")).toULongLong() == orderId)
            replies << reply.body.value(QStringLiteral("replyData")).toMap();
    return replies;
}

// Returns the first reply with the key, even if a later one holds another value; a change of state
// has to be read from the last entry of repliesOf. When the wait runs out the map is empty, and a
// value taken from it reads as false.
QVariantMap TestPDriverSerial::waitForReply(quint64 orderId, const QString &key) const
{
    QVariantMap found;
    StationTest::waitUntil([&] {
        for (const QVariantMap &reply : repliesOf(orderId))
            if (reply.contains(key)) {
                found = reply;
                return true;
            }
        return false;
    });
    return found;
}

// Connects with no parameters of its own, so the element's settings and the defaults apply. Gives
// the id of the connect order, or 0 both when the order was not accepted and when its first answer
// says it is not connected.
quint64 TestPDriverSerial::connectDriver()
{
    const qint64 orderId = ackOf(send(QStringLiteral("connect"), QVariantMap()));
    if (orderId <= 0)
        return 0;
    return waitForReply(quint64(orderId), c_connected).value(c_connected).toBool() ? quint64(orderId) : 0;
}

// Empty when the write was refused or reported as failed. Bytes beyond the length of the frame are
// returned too if they came with the last read, so comparing for equality also notices an
// addition; a wait that runs out returns what had arrived.
QByteArray TestPDriverSerial::writtenThrough(StationTest::PseudoTerminal &line, const QByteArray &frame)
{
    const qint64 write = ackOf(send(QStringLiteral("write"), { { QStringLiteral("frame"), frame } }));
    if (write <= 0 || !waitForReply(quint64(write), c_cmdSuccess).value(c_cmdSuccess).toBool())
        return QByteArray();
    QByteArray written;
    StationTest::waitUntil([&] {
        written += line.readAvailable();
        return written.size() >= frame.size();
    });
    return written;
}

void TestPDriverSerial::anInstanceDeclaresTheSerialCommands()
{
    QVERIFY(createDriver(c_usbPath));
    DAbstractPlugin *driver = m_manager.instanceOf(m_driverId);
    QVERIFY(driver);
    // The whole list is compared, in this order, so a command added or renamed has to be entered
    // here. "stopListening" is not in it, although a later test sends it as an instruction.
    QCOMPARE(driver->commandNames(),
        (QStringList { "changeDevicePath", "closeConnection", "connect", "init", "listenEventsData",
            "setKeepAliveFonction", "setParallelListening", "write" }));
    QVERIFY(driver->getFunctionDescription(QStringLiteral("connect")).contains(QStringLiteral("Configure serial connection")));
    QCOMPARE(driver->pluginType(), IPlugin::Driver);
    QCOMPARE(driver->getProperty(QStringLiteral("typeName")).toString(), QString());
}

void TestPDriverSerial::connectWriteListenAndClose()
{
    QVERIFY(createDriver(c_usbPath));
    const quint64 connect = connectDriver();
    QVERIFY(connect);
    // One descriptor of the slave side stays open without the driver; the second is the driver's
    // port. The count falls back to 1 when the port is closed.
    QCOMPARE(m_device.slaveDescriptors(), 2);

    QCOMPARE(writtenThrough(m_device, "ABC"), QByteArray("ABC"));

    const qint64 listen = ackOf(send(QStringLiteral("listenEventsData"), QVariantMap()));
    QVERIFY(listen > 0);
    // Two frames in one write: CR LF ends the first as a single terminator, and a lone CR ends the
    // second.
    QVERIFY(m_device.write("P\r\nQ\r"));
    QTRY_VERIFY_WITH_TIMEOUT(repliesOf(quint64(listen)).size() >= 2, 10000);
    const QList<QVariantMap> frames = repliesOf(quint64(listen));
    QCOMPARE(frames.at(0).value(QStringLiteral("frame")).toByteArray(), QByteArray("P\r\n"));
    QCOMPARE(frames.at(1).value(QStringLiteral("frame")).toByteArray(), QByteArray("Q\r"));
    // The numbers need not start at a known value, but must follow each other without a gap.
    QCOMPARE(frames.at(1).value(QStringLiteral("number")).toUInt(),
        frames.at(0).value(QStringLiteral("number")).toUInt() + 1);

    const qint64 close = ackOf(send(QStringLiteral("closeConnection"), QVariantMap()));
    QVERIFY(close > 0);
    QCOMPARE(waitForReply(quint64(close), c_cmdSuccess).value(c_cmdSuccess), QVariant(true));
    // Retried, as the reply to the command may arrive before the port has been released.
    QTRY_COMPARE(m_device.slaveDescriptors(), 1);

    // The link is closed: nothing more is written, and closing again is no success.
    const qulonglong refusedWrite = send(QStringLiteral("write"), { { QStringLiteral("frame"), QByteArray("X") } });
    const qint64 refused = ackOf(refusedWrite);
    // Two forms of refusal are accepted: an acknowledgement with order id 0, or an order that
    // starts and does not end with doneOk true. Only a missing acknowledgement fails here.
    QVERIFY(refused >= 0);
    if (refused > 0)
        QTRY_VERIFY(!waitForReply(quint64(refused), QStringLiteral("doneOk")).value(QStringLiteral("doneOk")).toBool());
    const qint64 closeAgain = ackOf(send(QStringLiteral("closeConnection"), QVariantMap()));
    QVERIFY(closeAgain >= 0);
    if (closeAgain > 0) {
        // waitForReply gives an empty map if nothing arrives, and both values then read as false,
        // so silence also passes as no success.
        const QVariantMap last = waitForReply(quint64(closeAgain), QStringLiteral("doneOk"));
        QVERIFY(!last.value(QStringLiteral("doneOk")).toBool());
        QVERIFY(!last.value(c_cmdSuccess).toBool());
    }
    // The "X" of the refused write must not be found on the line.
    QCOMPARE(m_device.readAvailable(), QByteArray());
}

void TestPDriverSerial::aQuietLinkKeepsItsListeningAndItsConnection()
{
    QVERIFY(createDriver(c_usbPath));
    const quint64 connect = connectDriver();
    QVERIFY(connect);
    // Its reply time-out of 3000 ms is shorter than the 3500 ms of silence below, so the listening
    // has to outlive the instruction that started it.
    const qint64 listen = ackOf(send(QStringLiteral("listenEventsData"), QVariantMap(), 3000));
    QVERIFY(listen > 0);

    // Longer than any time-out of the instructions behind the two orders.
    QTest::qWait(3500);
    QVERIFY(m_device.write("late\r"));
    QTRY_VERIFY_WITH_TIMEOUT(!repliesOf(quint64(listen)).isEmpty()
            && repliesOf(quint64(listen)).last().value(QStringLiteral("frame")).toByteArray() == "late\r",
        10000);
    // An order that had been ended in the meantime would carry an "orderFinished" reply. Neither
    // the connection nor the listening may have one.
    for (const quint64 orderId : { connect, quint64(listen) })
        for (const QVariantMap &reply : repliesOf(orderId))
            QVERIFY(!reply.contains(QStringLiteral("orderFinished")));
    QCOMPARE(m_device.slaveDescriptors(), 2);
}

void TestPDriverSerial::aPanelListeningNextToAToolTakesNothing()
{
    QVERIFY(createDriver(c_usbPath));
    QVERIFY(connectDriver());
    // The tool and the panel use the same validator, so both are entitled to the same results;
    // with different ones, only one of them would receive a frame.
    const qint64 tool = ackOf(send(QStringLiteral("listenEventsData"), { { QStringLiteral("validator"), "RES" } }));
    QVERIFY(tool > 0);
    // A second endpoint on the bus. It sends its messages itself, because the helpers of this
    // class speak through m_tool.
    ScriptedPeer panel;
    QVERIFY(panel.connectToRelay());
    const qulonglong panelListen = panel.send(m_driverId, IMessenger::Instruction,
        { { QStringLiteral("commandName"), QStringLiteral("listenEventsData") },
            { QStringLiteral("instructionParameters"), QVariantMap { { QStringLiteral("validator"), "RES" } } },
            { QStringLiteral("replyTimeout"), 9000 } });
    QVERIFY(panel.waitFor(IMessenger::Acknowledge));
    // The panel has sent a single instruction so far, so its last acknowledgement is the one for
    // its listening order.
    const quint64 panelOrder = panel.last(IMessenger::Acknowledge).body.value(QStringLiteral("orderId")).toULongLong();
    QVERIFY(panelOrder);
    Q_UNUSED(panelListen)
    const auto panelFrames = [&] {
        QByteArrayList frames;
        for (const BusMessage &reply : panel.received(IMessenger::Reply)) {
            const QVariantMap data = reply.body.value(QStringLiteral("replyData")).toMap();
            // Replies of other orders and replies that carry no frame, such as the end of the
            // order, are left out.
            if (reply.body.value(QStringLiteral("orderId")).toULongLong() == panelOrder && data.contains("frame"))
                frames << data.value(QStringLiteral("frame")).toByteArray();
        }
        return frames;
    };
    const auto toolFrames = [&] {
        QByteArrayList frames;
        // Repeated frames are listed once, so this shows which results the tool got and not how
        // often.
        for (const QVariantMap &reply : repliesOf(quint64(tool)))
            if (reply.contains(QStringLiteral("frame")) && !frames.contains(reply.value("frame").toByteArray()))
                frames << reply.value(QStringLiteral("frame")).toByteArray();
        return frames;
    };

    QVERIFY(m_device.write("RES 1\r"));
    QTRY_COMPARE(toolFrames(), QByteArrayList { "RES 1\r" });
    QTRY_VERIFY(panelFrames().contains("RES 1\r"));

    // The panel closes: its order ends, and the tool keeps every result.
    panel.send(m_driverId, IMessenger::Instruction,
        { { QStringLiteral("commandName"), QStringLiteral("stopListening") },
            { QStringLiteral("instructionParameters"),
                QVariantMap { { QStringLiteral("orderId"), QVariant::fromValue<quint64>(panelOrder) } } },
            { QStringLiteral("replyTimeout"), 9000 } });
    // The second result is written only after the panel's order has finished; before that the
    // panel would still be entitled to it.
    QVERIFY(StationTest::waitUntil([&] {
        for (const BusMessage &reply : panel.received(IMessenger::Reply))
            if (reply.body.value(QStringLiteral("orderId")).toULongLong() == panelOrder
                && reply.body.value(QStringLiteral("replyData")).toMap().contains(QStringLiteral("orderFinished")))
                return true;
        return false;
    }));
    QVERIFY(m_device.write("RES 2\r"));
    QTRY_COMPARE(toolFrames(), (QByteArrayList { "RES 1\r", "RES 2\r" }));
    QVERIFY(!panelFrames().contains("RES 2\r"));
}

void TestPDriverSerial::aSilentDeviceLosesTheLinkToTheKeepAlive()
{
    QVERIFY(createDriver(c_usbPath));
    const quint64 connect = connectDriver();
    QVERIFY(connect);
    DAbstractPlugin *driver = m_manager.instanceOf(m_driverId);
    QVERIFY(driver);
    // Retried, since the driver's own state may follow the reply that the connect order received.
    QTRY_VERIFY(driver->isConnected());

    const qint64 keepAlive = ackOf(send(QStringLiteral("setKeepAliveFonction"),
        { { QStringLiteral("frame"), QByteArray("KA\r") }, { QStringLiteral("responseFrame"), QByteArray("ALIVE") },
            { QStringLiteral("timeout"), 500 } }));
    QVERIFY(keepAlive > 0);
    QCOMPARE(waitForReply(quint64(keepAlive), c_cmdSuccess).value(c_cmdSuccess), QVariant(true));

    QByteArray written;
    QVERIFY(StationTest::waitUntil(
        [&] {
            written += m_device.readAvailable();
            // The loop ends when the driver itself reports the loss. The first frame after 500 ms
            // and five waits of about 1000 ms come to some 5.5 s, well within the 15 s allowed.
            return !driver->isConnected();
        },
        15000));
    // Exactly five frames: four misses leave the link up, and the fifth brings it down with no
    // further frame sent.
    QCOMPARE(written, QByteArray("KA\rKA\rKA\rKA\rKA\r"));
    // The lost link ends the connect order, and leaves the port closed.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> replies = repliesOf(connect);
        return !replies.isEmpty() && replies.last().contains(QStringLiteral("orderFinished"));
    }));
    QTRY_COMPARE(m_device.slaveDescriptors(), 1);
}

void TestPDriverSerial::linkControlAnswersWithTheWorkersOutcome()
{
    QVERIFY(createDriver(c_usbPath));
    QVERIFY(connectDriver());

    const qint64 parallel = ackOf(send(QStringLiteral("setParallelListening"),
        { { QStringLiteral("parallelListening"), true } }));
    QVERIFY(parallel > 0);
    QCOMPARE(waitForReply(quint64(parallel), c_cmdSuccess).value(c_cmdSuccess), QVariant(true));

    StationTest::PseudoTerminal other;
    QVERIFY(other.isValid());
    // A speed is sent along with the path, so that the reply can be checked for not handing the
    // request's parameters back.
    const qint64 moved = ackOf(send(QStringLiteral("changeDevicePath"),
        { { QStringLiteral("devicePath"), other.slaveName() }, { QStringLiteral("baud_rate"), 115200 } }));
    QVERIFY(moved > 0);
    const QVariantMap results = waitForReply(quint64(moved), QStringLiteral("results"));
    // This command reports its outcome in a nested "results" map under doneOk, where others answer
    // with cmd_success at the top level.
    QCOMPARE(results.value(QStringLiteral("results")).toMap().value(QStringLiteral("doneOk")), QVariant(true));
    QVERIFY(!results.contains(QStringLiteral("baud_rate")));
    // The first line must be released and the new one held: moving must not keep both ports open.
    QTRY_COMPARE(m_device.slaveDescriptors(), 1);
    QCOMPARE(other.slaveDescriptors(), 2);

    // A path that does not exist is still answered, with doneOk as false, so the caller can tell
    // it from a lost instruction.
    const qint64 nowhere = ackOf(send(QStringLiteral("changeDevicePath"),
        { { QStringLiteral("devicePath"), QStringLiteral("/dev/no-such-serial-port") } }));
    QVERIFY(nowhere > 0);
    QCOMPARE(waitForReply(quint64(nowhere), QStringLiteral("results"))
                 .value(QStringLiteral("results"))
                 .toMap()
                 .value(QStringLiteral("doneOk")),
        QVariant(false));
}

void TestPDriverSerial::theElementsBaudRateWins_data()
{
    // "element" goes into the instance's parameters when it is created, "caller" into the connect
    // instruction.
    QTest::addColumn<QVariantMap>("element");
    QTest::addColumn<QVariantMap>("caller");
    QTest::addColumn<int>("baudRate");
    QTest::newRow("nothing given: the default") << QVariantMap() << QVariantMap() << 9600;
    QTest::newRow("the caller's") << QVariantMap() << QVariantMap { { "baud_rate", 19200 } } << 19200;
    // Both sides name a speed and they differ, so the row tells which one is used: 115200 from the
    // element.
    QTest::newRow("the element's over the caller's")
        << QVariantMap { { "baud_rate", 115200 } } << QVariantMap { { "baud_rate", 19200 } } << 115200;
    // A negative speed in the element counts as not set, so the caller's 19200 is used and not the
    // default of 9600.
    QTest::newRow("a negative element value leaves the caller's")
        << QVariantMap { { "baud_rate", -1 } } << QVariantMap { { "baud_rate", 19200 } } << 19200;
}

void TestPDriverSerial::theElementsBaudRateWins()
{
    QFETCH(QVariantMap, element);
    QFETCH(QVariantMap, caller);
    QFETCH(int, baudRate);
    QVERIFY(createDriver(c_usbPath, element));
    const qint64 connect = ackOf(send(QStringLiteral("connect"), caller));
    QVERIFY(connect > 0);
    QCOMPARE(waitForReply(quint64(connect), c_connected).value(c_connected), QVariant(true));
    // Read back from the line itself, so the value has passed through the driver down to the
    // opened port.
    QCOMPARE(m_device.lineSettings().baudRate, baudRate);
}

void TestPDriverSerial::aMalformedUsbPathSendsNothing_data()
{
    QTest::addColumn<QString>("usbPath");
    // The path needs four parts separated by semicolons; the last one is missing here.
    QTest::newRow("three parts") << QStringLiteral("SER42;tty;0403");
    // The closing semicolon adds a fifth, empty part, which is counted and makes the size wrong.
    QTest::newRow("a trailing separator") << QStringLiteral("SER42;tty;0403;6001;");
    // Only the lower-case word selects Bluetooth. Written like this, it is taken for a USB path
    // with a single part.
    QTest::newRow("another letter case of bluetooth") << QStringLiteral("Bluetooth");
}

void TestPDriverSerial::aMalformedUsbPathSendsNothing()
{
    QFETCH(QString, usbPath);
    StationTest::LogCapture log;
    QVERIFY(createDriver(usbPath));
    const qint64 connect = ackOf(send(QStringLiteral("connect"), QVariantMap()));
    // The order itself is accepted. The bad path shows only in the log, and the order then stays
    // without a reply.
    QVERIFY(connect > 0);
    QTRY_VERIFY(log.contains(QStringLiteral("ERROR: usb path parameters does not have the correct size")));
    // Anything sent would be answered by now: a later instruction's reply overtakes nothing on the bus.
    QVERIFY(ackOf(send(QStringLiteral("init"), QVariantMap())) >= 0);
    QTest::qWait(200);
    QVERIFY(repliesOf(quint64(connect)).isEmpty());
    // The single descriptor is not the driver's: no port was opened for the malformed path.
    QCOMPARE(m_device.slaveDescriptors(), 1);
}

void TestPDriverSerial::aReservationElsewhereEndsTheConnectOrder()
{
    QVERIFY(createDriver(c_usbPath));
    const quint64 connect = connectDriver();
    QVERIFY(connect);
    QCOMPARE(m_device.slaveDescriptors(), 2);

    ScriptedPeer other;
    QVERIFY(other.connectToRelay());
    DUsbDevice hint;
    // Only the serial number is filled in, which is enough for the service to find the device that
    // the driver is using.
    hint.serialNumber = QStringLiteral("SER42");
    // Addressed to the USB service and not to the driver; the driver learns of the reservation
    // through the service alone.
    other.send(DUsbService::serviceId(), IMessenger::Instruction,
        { { QStringLiteral("commandName"), QStringLiteral("subscribe") },
            { QStringLiteral("instructionParameters"),
                QVariantMap { { QStringLiteral("hint"), QVariant::fromValue(hint) },
                    { QStringLiteral("reserve"), true } } },
            { QStringLiteral("replyTimeout"), 9000 } });

    // The reservation takes the device away, so the driver's connect order must finish without
    // having been asked to, and the port must be released.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> replies = repliesOf(connect);
        return !replies.isEmpty() && replies.last().contains(QStringLiteral("orderFinished"));
    }));
    QTRY_COMPARE(m_device.slaveDescriptors(), 1);
}

void TestPDriverSerial::aForgedNotificationIsIgnored()
{
    StationTest::LogCapture log;
    QVERIFY(createDriver(c_usbPath));
    const quint64 connect = connectDriver();
    QVERIFY(connect);
    // The code, the success flag and the order id are all fitting. Only the sender is wrong, so
    // the sender must be what the driver refuses.
    m_tool->send(m_driverId, IMessenger::Command,
        { { QStringLiteral("code"), QStringLiteral("usbPermanentDisconnect") },
            { QStringLiteral("data"),
                QVariantMap { { QStringLiteral("cmd_success"), true },
                    { QStringLiteral("orderId"), QVariant::fromValue<quint64>(connect) } } } });
    // The log line shows that the message has been handled, which makes the unchanged state below
    // meaningful.
    QTRY_VERIFY(log.contains(QStringLiteral("ignored from")));
    QCOMPARE(m_device.slaveDescriptors(), 2);
    for (const QVariantMap &reply : repliesOf(connect))
        QVERIFY(!reply.contains(QStringLiteral("orderFinished")));
}

void TestPDriverSerial::anAdapterPluggedInWhileTheStationRuns()
{
    StationTest::FakeUsbTree tree;
    StationTest::PseudoTerminal adapter;
    QVERIFY(tree.isValid() && adapter.isValid());
    // The service is shared and this test does not set the watch back; the tests declared after it
    // use a bluetooth element and do not need the register's device.
    QVERIFY(m_service->watchDevices(tree.rootPath()));
    QVERIFY(createDriver(QStringLiteral("ADP7;tty;0403;6001")));

    // Not plugged in yet: the connection's order says so, and waits for it.
    const qint64 first = ackOf(send(QStringLiteral("connect"), QVariantMap()));
    QVERIFY(first > 0);
    const quint64 connect = quint64(first);
    // The answer is "not connected", yet the order stays open: it is the same order that reports
    // the link once the adapter appears.
    QCOMPARE(waitForReply(connect, c_connected).value(c_connected), QVariant(false));
    // Serial number and ids match the element's usbPath, and the node leads to the second
    // pseudo-terminal, which stands in for the adapter.
    const StationTest::FakeUsbTree::Device device = StationTest::FakeUsbTree::device(
        QStringLiteral("usb-FTDI_FT232R_ADP7-if00-port0"), adapter.slaveName(), QStringLiteral("3-2"),
        QStringLiteral("0403"), QStringLiteral("6001"), QStringLiteral("ADP7"));

    // Only the service's word opens a port: another endpoint naming the adapter opens nothing.
    {
        StationTest::LogCapture log;
        DUsbDevice forged;
        // Everything the driver would need to open the port is present, including the adapter's
        // real path, so the refusal cannot come from missing data.
        forged.serialNumber = QStringLiteral("ADP7");
        forged.subsystem = QStringLiteral("tty");
        forged.devicePaths = QStringList { adapter.slaveName() };
        m_tool->send(m_driverId, IMessenger::Command,
            { { QStringLiteral("code"), QStringLiteral("usbConnect") },
                { QStringLiteral("data"),
                    QVariantMap { { QStringLiteral("cmd_success"), true },
                        { QStringLiteral("orderId"), QVariant::fromValue<quint64>(connect) },
                        { QStringLiteral("usbDev"), QVariant::fromValue(forged) } } } });
        QTRY_VERIFY(log.contains(QStringLiteral("ignored from")));
        QCOMPARE(adapter.slaveDescriptors(), 1);
    }

    // Plugged in: the waiting order opens it, and the link is up with no
    // new connection asked for.
    QVERIFY(!tree.plug(device).isEmpty());
    // Looks at the last reply, because the first one already holds "connected" as false and
    // waitForReply would return that one again.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> replies = repliesOf(connect);
        return !replies.isEmpty() && replies.last().value(c_connected).toBool();
    }));
    QTRY_COMPARE(adapter.slaveDescriptors(), 2);
    QCOMPARE(writtenThrough(adapter, "UP"), QByteArray("UP"));

    // Removed, the service takes the link down: the connection's order ends and the port is closed.
    QVERIFY(tree.unplug(device));
    // Being unplugged ends the order, while not being plugged in yet only kept it waiting. A new
    // connect is needed after this.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> replies = repliesOf(connect);
        return !replies.isEmpty() && replies.last().contains(QStringLiteral("orderFinished"));
    }));
    QTRY_COMPARE(adapter.slaveDescriptors(), 1);

    // Plugged in again, the adapter is the driver's at its next connection.
    QVERIFY(!tree.plug(device).isEmpty());
    // The service has to list the adapter before the connect is sent; otherwise the first answer
    // would be "not connected" and connectDriver would return 0.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<DUsbDevice> devices = m_service->devices();
        return !devices.isEmpty() && devices.first().serialNumber == QLatin1String("ADP7");
    }));
    const quint64 again = connectDriver();
    QVERIFY(again);
    QTRY_COMPARE(adapter.slaveDescriptors(), 2);
}

void TestPDriverSerial::aBluetoothElementTellsTheControllersState_data()
{
    QTest::addColumn<QByteArray>("show");
    QTest::addColumn<bool>("connected");
    // A powered and pairable controller counts as connected; there is no line to open for this
    // kind of element.
    QTest::newRow("ready") << QByteArray("Controller 00:11:22:33:44:55\nPowered: yes\nPairable: yes") << true;
    QTest::newRow("no controller") << QByteArray("No default controller available") << false;
}

void TestPDriverSerial::aBluetoothElementTellsTheControllersState()
{
    QFETCH(QByteArray, show);
    QFETCH(bool, connected);
    // A bluetoothctl first on PATH that only answers "show".
    const QString bin = m_root.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile script(bin + QStringLiteral("/bluetoothctl"));
    // The rows write to the same path, so the script of the previous row has to be cut off first.
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text stands between single quotes in the shell script, so a row must not contain one;
    // line breaks are kept as they are. Arguments are not looked at, so each call prints the same.
    script.write("#!/bin/sh\nprintf '%s\\n' '" + show + "'\n");
    script.close();
    // Without the execute permission the script would be passed over in the search along PATH.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Placed in front of the existing PATH, so that this script is found before an installed one
    // while the rest stays reachable. It has to be set before the driver is created and must live
    // until the end of the test.
    const StationTest::EnvironmentGuard path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));

    QVERIFY(createDriver(QStringLiteral("bluetooth")));
    const qint64 connect = ackOf(send(QStringLiteral("connect"), QVariantMap()));
    QVERIFY(connect > 0);
    QCOMPARE(waitForReply(quint64(connect), c_connected).value(c_connected), QVariant(connected));
}

void TestPDriverSerial::aSlowControllerIsAwaited()
{
    // A controller that answers each call of its preparation late, as a
    // busy Bluetooth stack does, within the bound of each call.
    const QString bin = m_root.filePath(QStringLiteral("slowbin"));
    QVERIFY(QDir().mkpath(bin));
    QFile script(bin + QStringLiteral("/bluetoothctl"));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each call sleeps for 2.5 s before it prints, whatever its arguments, so the delays of
    // successive calls add up.
    script.write("#!/bin/sh\nsleep 2.5\nprintf '%s\\n' 'Controller 00:11:22:33:44:55' 'Powered: yes' 'Pairable: yes'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const StationTest::EnvironmentGuard path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    // Listens at the bus's error address. It is connected before the driver is created, so that
    // errors from the whole preparation are caught.
    ScriptedPeer errors(C_busErrorId);
    QVERIFY(errors.connectToRelay());

    QVERIFY(createDriver(QStringLiteral("bluetooth")));
    const qint64 connect = ackOf(send(QStringLiteral("connect"), QVariantMap()));
    QVERIFY(connect > 0);
    // Given 10 s because the calls follow one another: three of them already take 7.5 s. The last
    // reply is examined, as the state may be preceded by others.
    QVERIFY(StationTest::waitUntil([&] { return !repliesOf(quint64(connect)).isEmpty()
                                                && repliesOf(quint64(connect)).last().contains(c_connected); },
                                   10000));
    QCOMPARE(repliesOf(quint64(connect)).last().value(c_connected), QVariant(true));
    // Nobody was told that the driver's own connection gave up meanwhile.
    for (const BusMessage &error : errors.received(IMessenger::Error))
        QVERIFY(error.src != m_driverId);
}

// Runs without a graphical session. The moc output is included after it because the test class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestPDriverSerial)
#include "tst_p_driver_serial.moc"
