/*
 * Runs the Modbus driver plug-in end to end: a simulated server holds registers and coils, orders
 * travel over the bus to the driver, and the replies are checked against what the server received.
 * Qt Test calls the slots in declaration order, and the order matters: initTestCase makes the one
 * shared instance, connectReportsTheLinkOnce opens the link that the later tests use,
 * disconnectClosesTheLink closes and reopens it, and the last test deletes the instance while that
 * link is still open. Only theWorkerIsBoundBeforeTheCommandsAreAnnounced builds a driver of its
 * own, outside the manager.
 */
#include "driver_identity.h"
#include "d_worker_modbus.h"
#include "instruction_sender.h"
#include "manager_bench.h"
#include <controller_simulation/modbus_tcp_peer.h>
#include "p_driver_modbus.h"
#include "signal_log.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/workers/d_local_destination.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace ModbusDriver;

using StationTest::Exchange;
using StationTest::LogCapture;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_driverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_values = QStringLiteral("values");

} // namespace

/*
 * The real plug-in, loaded from a plug-in folder by the real plug-in
 * manager, on its own thread, and driven over the real bus by a device's
 * messenger, against a Modbus TCP server on libmodbus.
 */
class TestPDriverModbus : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private:
    // Declared before m_bench and so destroyed after it: the folder the plug-in was loaded from
    // outlives the manager that loaded it.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    ModbusTcpPeer m_peer;
    QUuid m_objectId = QUuid::createUuid();
    // The "connect" order that holds the link open. It is null until connectReportsTheLinkOnce has
    // run, so a test that needs the link checks it first and fails at once instead of waiting for
    // a time-out.
    QSharedPointer<Exchange> m_connection;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aNewDriverNamesItselfAndItsCommands();
    void theWorkerIsBoundBeforeTheCommandsAreAnnounced();
    void connectReportsTheLinkOnce();
    void readsWritesAndDeviceInformation();
    void listenRepliesOnlyWhenValuesChange();
    void unmanagedRegisterTypesFailAtOnce_data();
    void unmanagedRegisterTypesFailAtOnce();
    void aWriteWithoutAValidRegisterReachesNothing_data();
    void aWriteWithoutAValidRegisterReachesNothing();
    void aRegisterOutsideTheDeviceGetsTheException();
    void disconnectClosesTheLink();
    void deletingTheInstanceReleasesItsWorker();
};

void TestPDriverModbus::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(StationTest::copyPluginFiles({ QStringLiteral("plgn_driver_modbus") }, folder));
    QCOMPARE(m_bench.load({ folder }), 1);
    const QPair<pDElement, bool> created = m_bench.create(c_driverId, m_objectId);
    QVERIFY(created.first);
    // create() returns before the commands are there; they are announced later, from the plug-in's
    // own thread, so the list is polled.
    QTRY_VERIFY_WITH_TIMEOUT(!created.first->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    // The watch is set before the call is queued, otherwise a quick initialisation could emit its
    // signal unseen.
    StationTest::SignalLog initialised;
    initialised.watch(m_bench.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
                              Q_ARG(QUuid, m_objectId), Q_ARG(QVariantMap, QVariantMap()),
                              Q_ARG(QVariantMap, QVariantMap()));
    QVERIFY(initialised.waitFor(QStringLiteral("initDone")));

    QVERIFY(joinBus(m_objectId));

    // Later tests count on these two values: a read of two registers from 16 must give 42 and 256.
    m_peer.setHoldingRegister(16, 42);
    m_peer.setHoldingRegister(17, 256);
    QVERIFY(m_peer.start());
}

void TestPDriverModbus::cleanupTestCase()
{
    // After a full run the last test has already removed the instance. This branch serves a run of
    // selected tests, or one where that test stopped early.
    if (m_bench.manager()->getElement(m_objectId)) {
        m_bench.remove(m_objectId);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.manager()->getElement(m_objectId), StationTest::c_eventuallyMs);
    }
    leaveBus();
    m_peer.stop();
}

void TestPDriverModbus::aNewDriverNamesItselfAndItsCommands()
{
    DAbstractPlugin *instance = m_bench.instanceOf(m_objectId);
    // Compared with an empty string rather than tested as a condition, so that a failure prints
    // the text of the fault.
    QCOMPARE(StationTest::driverIdentityFault(instance, c_driverId, QStringLiteral("Plugin MODBUS Driver")), QString());
    // The whole list is compared, order included: adding, renaming or removing a command means
    // changing this line.
    QCOMPARE(m_bench.manager()->getElement(m_objectId)->pluginCommandList(),
             (QStringList { "connect", "deviceInformation", "init", "listen", "read", "write" }));
    QVERIFY(instance->getFunctionDescription(QStringLiteral("connect"))
                .contains(QStringLiteral("Connect the driver to an Ethernet device")));

    // The library tells the manager its interface and class, and nothing more.
    const QJsonObject metaData = QPluginLoader(StationTest::pluginFile(QStringLiteral("plgn_driver_modbus"))).metaData();
    // QPluginLoader reads this data from the library file without creating the plug-in object.
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("fr.velmar.rd.box.PDriverModbus"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("PDriverModbus"));
    QVERIFY(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());
}

void TestPDriverModbus::theWorkerIsBoundBeforeTheCommandsAreAnnounced()
{
    // The class itself, as the library builds it, on this thread.
    PDriverModbus driver(QUuid::createUuid());
    QCOMPARE(QByteArray(driver.pluginSubTypeName()), QByteArray());
    QCOMPARE(driver.getProperty(QStringLiteral("typeName")).toString(), QString());
    QPointer<DWorkerModbus> worker;
    bool boundFirst = false;
    QStringList names;
    // The lambda looks at the driver at the very moment of the signal. Looking after the call
    // below would not show whether the worker was bound before or after the announcement.
    connect(&driver, &DAbstractPlugin::sigCommandsInitDone, this, [&](const QUuid &, const QStringList &commands) {
        worker = qobject_cast<DWorkerModbus *>(driver.worker());
        boundFirst = worker && driver.findChild<DLocalDestination *>();
        names = commands;
    });
    // Called directly on this thread, so the signal has to arrive before the call returns: the
    // checks that follow do not wait.
    driver.sltInitPluginsCommands(driver.objectUuid());
    // Also protects the last check of this test: boundFirst is true only if the worker was found,
    // and a failed QVERIFY leaves the function before the pointer is used.
    QVERIFY(boundFirst);
    QCOMPARE(names.count(QStringLiteral("connect")), 1);
    QVERIFY(names.contains(QStringLiteral("init")));
    QVERIFY(!worker->objectName().isEmpty());
}

void TestPDriverModbus::connectReportsTheLinkOnce()
{
    // The final true marks an order that lasts until it is stopped, as "connect" and "listen" do;
    // "read" and "write" are sent without it.
    m_connection = send(QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", m_peer.port() } }, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    // An absolute count, valid because no earlier test opens a connection to the peer. Later tests
    // compare with a count they took themselves.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer.acceptedClients(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value("connected"), QVariant(true));
    // The first exchanges and keep-alives bring no second report.
    QCOMPARE(ask(QStringLiteral("read"), { { "registerType", "holdingRegisters" }, { "register", 16 } })
                 .value(c_values)
                 .toList(),
             QVariantList { 42 });
    QCOMPARE(m_connection->replies.size(), 1);
}

void TestPDriverModbus::readsWritesAndDeviceInformation()
{
    QVERIFY(m_connection);
    // "dataSize" counts registers from the first one: 2 from 16 covers 16 and 17. The read without
    // it in the previous test gave one value.
    QCOMPARE(ask(QStringLiteral("read"), { { "registerType", "holdingRegisters" }, { "register", 16 }, { "dataSize", 2 } }),
             (QVariantMap { { c_values, QVariantList { 42, 256 } } }));

    // The reply to a write is a single 1, not the number of registers: three are written here and
    // the answer is still { 1 }.
    QCOMPARE(ask(QStringLiteral("write"),
                 { { "registerType", "multipleRegisters" }, { "register", 5 }, { "data", QVariantList { 1, 2, 4660 } } }),
             (QVariantMap { { c_values, QVariantList { 1 } } }));
    QCOMPARE(m_peer.holdingRegister(5), quint16(1));
    QCOMPARE(m_peer.holdingRegister(6), quint16(2));
    // 4660 is 0x1234, whose two bytes differ, so a swap of bytes would show as 0x3412, that is
    // 13330.
    QCOMPARE(m_peer.holdingRegister(7), quint16(4660));

    QCOMPARE(ask(QStringLiteral("write"), { { "registerType", "coilsRegister" }, { "register", 3 }, { "data", 1 } }),
             (QVariantMap { { c_values, QVariantList { 1 } } }));
    QVERIFY(m_peer.coil(3));
    // Coil 3 is still on from the write above. With 4 and 5 on as well, the three coils come back
    // packed in one value, the first in the lowest bit: 1 + 2 + 4 = 7.
    m_peer.setCoil(4, true);
    m_peer.setCoil(5, true);
    QCOMPARE(ask(QStringLiteral("read"), { { "registerType", "coilsRegister" }, { "register", 3 }, { "dataSize", 3 } }),
             (QVariantMap { { c_values, QVariantList { 7 } } }));

    // The value is given as text on purpose: the driver has to turn "77" into the number 77.
    QCOMPARE(ask(QStringLiteral("write"), { { "registerType", "singleRegister" }, { "register", 9 }, { "data", "77" } }),
             (QVariantMap { { c_values, QVariantList { 1 } } }));
    QCOMPARE(m_peer.holdingRegister(9), quint16(77));

    QCOMPARE(ask(QStringLiteral("write"),
                 { { "registerType", "multipleCoils" }, { "register", 20 }, { "data", QVariantList { 1, 0, 1 } } }),
             (QVariantMap { { c_values, QVariantList { 1 } } }));
    // The middle coil has to be off: a driver that set the whole range, or only its first coil,
    // would fail here.
    QVERIFY(m_peer.coil(20) && !m_peer.coil(21) && m_peer.coil(22));

    const QVariantMap information = ask(QStringLiteral("deviceInformation"), {}).value("deviceInformation").toMap();
    QCOMPARE(information,
             (QVariantMap { { "info", m_peer.serverId() }, { "ipAdress", "127.0.0.1" }, { "httpPort", 80 } }));
    QCOMPARE(m_peer.serverId().size(), 10);
}

void TestPDriverModbus::listenRepliesOnlyWhenValuesChange()
{
    QVERIFY(m_connection);
    // Sets the starting value again, so that the change to 43 below is a real one whatever ran
    // before.
    m_peer.setHoldingRegister(16, 42);
    // With the default reply time-out of 9 s the order's own reminder of its
    // results is not due before 7.2 s: the first 5 s carry changes only.
    const auto listen = send(QStringLiteral("listen"),
                             { { "registerType", "holdingRegisters" }, { "register", 16 }, { "recurrentInterval", 50 } },
                             true, 9000);
    // The first reply needs no change: it reports the value found by the first poll.
    QTRY_COMPARE_WITH_TIMEOUT(listen->replies.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(listen->replies.first().value(c_values).toList(), QVariantList { 42 });
    // Polled all the while, and still quiet.
    const int polls = m_peer.requests(3).size();
    // waitUntil has to run out its 5 s here; a second reply within that time makes the test fail.
    QVERIFY(!StationTest::waitUntil([&] { return listen->replies.size() > 1; }, 5000));
    // requests() takes a Modbus function code, and 3 reads holding registers. A poll every 50 ms
    // makes about 100 in 5 s; asking for 50 leaves room for a slow machine while still proving
    // that the silence was not an idle worker.
    QVERIFY(m_peer.requests(3).size() >= polls + 50);

    m_peer.setHoldingRegister(16, 43);
    QTRY_COMPARE_WITH_TIMEOUT(listen->replies.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(listen->replies.last().value(c_values).toList(), QVariantList { 43 });
    const int pollsSinceChange = m_peer.requests(3).size();
    // Ten more polls of the unchanged 43 must pass before the count of replies is checked, or a
    // repeated report could come after the check.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer.requests(3).size() >= pollsSinceChange + 10, StationTest::c_eventuallyMs);
    QCOMPARE(listen->replies.size(), 2);

    QVERIFY(stop(*listen) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        !listen->replies.isEmpty() && listen->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    // Give a poll already under way time to end, then no more reads.
    QTest::qWait(200);
    const int after = m_peer.requests(3).size();
    // At 50 ms a poll, a listening that went on would add about six requests in this time.
    QTest::qWait(300);
    QCOMPARE(m_peer.requests(3).size(), after);
}

void TestPDriverModbus::unmanagedRegisterTypesFailAtOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("registerType");
    // Three commands by three names give nine rows. "coilRegister" lacks the "s" of
    // "coilsRegister" and "HoldingRegisters" differs from the valid name only in its capital, so a
    // loose match would be caught.
    for (const char *command : { "read", "write", "listen" }) {
        for (const char *type : { "coilRegister", "HoldingRegisters", "" })
            QTest::addRow("%s %s", command, type) << QString::fromLatin1(command) << QString::fromLatin1(type);
    }
}

void TestPDriverModbus::unmanagedRegisterTypesFailAtOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, registerType);
    QVERIFY(m_connection);
    LogCapture log;
    // Empties the peer's record, so that the counts below belong to this row alone.
    m_peer.clearRequests();
    const auto exchange = send(command, { { "registerType", registerType }, { "register", 3 }, { "data", 1 } },
                               command == QLatin1String("listen"));
    // Well before the requester's own time-out of 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty(), StationTest::c_eventuallyMs);
    QVERIFY(!exchange->replies.last().contains(c_values));
    QVERIFY(log.contains(QStringLiteral("ERROR: Register type not managed")));
    // The worker runs one order after the other: once a later read is back,
    // anything the refused order had sent would have reached the peer first.
    QVERIFY(ask(QStringLiteral("read"), { { "registerType", "holdingRegisters" }, { "register", 16 } }).contains(c_values));
    // The one request is the control read just above; a second would come from the refused order.
    QCOMPARE(m_peer.requests(3).size(), 1);
    // Function codes 1, 5 and 15 read coils, write one coil and write several coils.
    QVERIFY(m_peer.requests(1).isEmpty() && m_peer.requests(5).isEmpty() && m_peer.requests(15).isEmpty());
}

void TestPDriverModbus::aWriteWithoutAValidRegisterReachesNothing_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // A missing register and the text "x" both become 0 in a plain conversion to a number. That is
    // why the test puts 11 in register 0 and checks that the 5 has not replaced it.
    QTest::newRow("no register") << QVariantMap { { "registerType", "singleRegister" }, { "data", 5 } };
    QTest::newRow("not a number") << QVariantMap { { "registerType", "singleRegister" }, { "register", "x" }, { "data", 5 } };
    // Cut to 16 bits, -1 would be address 65535. This row uses a coil, so a leaked write would
    // show under function 5 and not 6.
    QTest::newRow("negative") << QVariantMap { { "registerType", "coilsRegister" }, { "register", -1 }, { "data", 1 } };
}

void TestPDriverModbus::aWriteWithoutAValidRegisterReachesNothing()
{
    QFETCH(QVariantMap, parameters);
    QVERIFY(m_connection);
    LogCapture log;
    m_peer.clearRequests();
    m_peer.setHoldingRegister(0, 11);
    const auto exchange = send(QStringLiteral("write"), parameters);
    // Waits for the end of the order, not for a reply, because a refused write may end without
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QVERIFY(exchange->replies.isEmpty() || !exchange->replies.last().contains(c_values));
    QVERIFY(log.contains(QStringLiteral("ERROR: register is not valid")));
    // As in the previous test, a later read that has come back shows that the refused order is
    // over and sent nothing before it.
    QVERIFY(ask(QStringLiteral("read"), { { "registerType", "holdingRegisters" }, { "register", 16 } }).contains(c_values));
    QVERIFY(m_peer.requests(5).isEmpty() && m_peer.requests(6).isEmpty());
    QCOMPARE(m_peer.holdingRegister(0), quint16(11));
}

void TestPDriverModbus::aRegisterOutsideTheDeviceGetsTheException()
{
    QVERIFY(m_connection);
    LogCapture log;
    // The peer has no register 200, so it answers with a Modbus exception instead of data.
    const QVariantMap reply = ask(QStringLiteral("read"), { { "registerType", "holdingRegisters" }, { "register", 200 } });
    QVERIFY(!reply.contains(c_values));
    // In the logged frame, 83 is function 3 with its high bit set, the mark of an exception, and
    // 02 is the code for an illegal data address.
    QVERIFY(log.contains(QStringLiteral("ERROR: !!!!!  EXCEPTION  !!!!! Reply = AA:BB:00:00:00:03:00:83:02")));
}

void TestPDriverModbus::disconnectClosesTheLink()
{
    QVERIFY(m_connection);
    // Taken before the link closes, so the check at the end counts just the one new connection.
    const int accepted = m_peer.acceptedClients();
    QVERIFY(stop(*m_connection) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty() && m_connection->replies.last().contains("orderFinished"),
        StationTest::c_eventuallyMs);
    // The worker closed its socket: an order now finds no link.
    const auto exchange = send(QStringLiteral("read"), { { "registerType", "holdingRegisters" }, { "register", 16 } });
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QVERIFY(exchange->replies.isEmpty() || !exchange->replies.first().contains(c_values));

    // A new "connect" is accepted as a new client.
    m_connection = send(QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", m_peer.port() } }, true);
    // m_connection is now the new exchange, with replies of its own; those of the stopped order no
    // longer count. The link stays open for the next test.
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value("connected"), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(m_peer.acceptedClients(), accepted + 1, StationTest::c_eventuallyMs);
}

void TestPDriverModbus::deletingTheInstanceReleasesItsWorker()
{
    QVERIFY(m_connection);
    const int accepted = m_peer.acceptedClients();
    // The instance is removed with its "connect" order still running, so closing the socket is
    // left to the deletion itself.
    m_bench.remove(m_objectId);
    QTRY_VERIFY_WITH_TIMEOUT(!m_bench.manager()->getElement(m_objectId), StationTest::c_eventuallyMs);
    // Its socket went with it: the peer waits for a new client, and takes one.
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), m_peer.port());
    // Not proof enough alone: the system can complete a TCP connection before the server accepts
    // it. The count of accepted clients below is what shows that the peer let go of the old link.
    QVERIFY(probe.waitForConnected(2000));
    QTRY_COMPARE_WITH_TIMEOUT(m_peer.acceptedClients(), accepted + 1, StationTest::c_eventuallyMs);
}

QTEST_MAIN(TestPDriverModbus)
#include "tst_p_driver_modbus.moc"
