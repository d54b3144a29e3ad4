/*
 * Sends commands through three loaded plugins and a real Modbus TCP connection, then checks the
 * registers left in the peer, the requests it recorded and the reply to the caller. initTestCase
 * starts the peer first, because the driver is configured with the ports in use, and then stacks
 * device and tool on the driver. During a test the peer hands its requests to playController,
 * which fills the last-point registers that the teaching commands read back. Registers persist
 * from test to test, so tests preset the ones whose change they want to see.
 */
#include "tessaro_arm_fixture.h"

#include <device_bench.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/open_orders.h>
#include <test_support/plugin_files.h>
#include <test_support/scripted_http_server.h>
#include <test_support/wait_helpers.h>

#include <QMutex>
#include <QtTest>

#include <atomic>

using namespace TessaroArm;
using Request = StationTest::ModbusRequest;
using ControllerSimulation::ModbusTcpPeer;

/*
 * The positioning tool on its whole chain, each element loaded from its
 * built file by the real manager: the tool above the Tessaro device above
 * the Modbus driver, against a libmodbus server on 127.0.0.1 that plays
 * the controller. The peer's request observer does what the controller
 * does with a command block: it stores the taught point where the tool
 * reads it back.
 */
class TestPositioningOnTessaro : public QObject
{
    Q_OBJECT

private:
    // Serves the commands that need only one final reply. Polling and the upload are followed
    // reply by reply, so they use send on the bench and keep the exchange.
    QVariantMap ask(const QString &command, const QVariantMap &parameters) { return m_bench.ask(m_tool, command, parameters); }
    // The values are raw 16-bit words: a negative number appears in two's complement, so -1 reads
    // as 65535.
    QList<quint16> registers(int address, int count) const
    {
        QList<quint16> values;
        for (int i = 0; i < count; ++i)
            values.append(m_peer.holdingRegister(address + i));
        return values;
    }
    //! Plays the controller: a command block stores its point, the stop of an automatic teaching too.
    void playController(const QByteArray &request);

    //! The target ids written, in order, as the controller took them.
    QList<quint16> targets() const
    {
        // The lock covers the copying, so the caller gets a list of its own that the observer can
        // no longer change while it is compared.
        QMutexLocker lock(&m_targetsLock);
        return m_targets;
    }

    //! The controller's web server, which the driver element gives as its "httpPort".
    StationTest::ScriptedHttpServer m_server;
    ModbusTcpPeer m_peer { c_tableSize };
    // Mutable so that the const targets() can lock it.
    mutable QMutex m_targetsLock;
    QList<quint16> m_targets;
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();
    //! The point of an automatic teaching under way, 0 when none.
    std::atomic<int> m_autoPoint { 0 };

private slots:
    void initTestCase();

    void initWritesTheArmConfiguration();
    void addPointTeachesThePointAndReadsItBack();
    void automaticTeachingStoresThePointOnStop();
    void pollingFollowsThePointStateRegisters_data();
    void pollingFollowsThePointStateRegisters();

    void setTargetClearsThenWritesTheTarget();
    void getPointStateReadsTheControllersRegisters();
    void deletePointWritesTheCommandBlockInOneRequest();
    void setOffsetAsThePanelSendsIt_data();
    void setOffsetAsThePanelSendsIt();
    void savePointsReportsARefusedWrite_data();
    void savePointsReportsARefusedWrite();
    void resetPointsWritesTheAxesOnlyOnceTheMemoryModeIsTaken_data();
    void resetPointsWritesTheAxesOnlyOnceTheMemoryModeIsTaken();
    void loadPointsUploadsToTheControllersWebServer();
};

// Reacts to function 16, the writing of multiple registers, and goes by its start address. The
// values come from the peer's table and not from the request, so the write must already be in the
// table when the observer is called.
void TestPositioningOnTessaro::playController(const QByteArray &request)
{
    const Request write = Request::decoded(request);
    if (write.function == 16 && write.address == c_cmdRegisters) {
        const QList<quint16> block = registers(c_cmdRegisters, 7);
        // Index 6 holds the command and index 1 the point. The block 1, 7, 5, 5, 10, 65535, 1
        // stores point 7 with axes 65535, 10, 0, 0 and tolerances 5, 5, 10, 65535. Other commands,
        // such as the 4 of deletePoint, leave the last point as it is.
        if (block.at(6) == 1) {
            // The arm's current position, stored with the given tolerances.
            m_peer.setHoldingRegisters(c_lastPointInfo,
                { block.at(1), 65535, 10, 0, 0, block.at(2), block.at(3), block.at(4), block.at(5) });
        } else if (block.at(6) == 2) {
            // Only remembered at this stage. The point is stored once 0 is written to
            // c_cmdRegister, and exchange(0) then takes the id and forgets it in one step. A
            // second stop therefore stores point 0.
            m_autoPoint = block.at(1);
        }
    } else if (write.function == 16 && write.address == c_singlePointId) {
        QMutexLocker lock(&m_targetsLock);
        m_targets.append(m_peer.holdingRegister(c_singlePointId));
    } else if (write.function == 16 && write.address == c_cmdRegister && m_peer.holdingRegister(c_cmdRegister) == 0) {
        // Tolerances of its own, computed while the arm moved.
        m_peer.setHoldingRegisters(c_lastPointInfo, { quint16(m_autoPoint.exchange(0)), 120, 65534, 3, 4, 21, 22, 23, 24 });
    }
}

void TestPositioningOnTessaro::initTestCase()
{
    m_peer.setServerId(identification(1234, "TESS-0042"));
    // Installed before the peer starts, so that no write can pass unobserved.
    m_peer.setRequestObserver([this](const QByteArray &request) { playController(request); });
    QVERIFY(m_peer.start());
    QVERIFY(m_server.isListening());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_positioning")),
        StationTest::pluginFile(QStringLiteral("plgn_device_tessaro")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    // Peer and web server must be up by now, since their actual ports go into the driver's
    // parameters.
    QVERIFY(m_bench.addDeviceOnDriver(c_tessaroPluginId, m_device, c_modbusDriverId,
        { { "host", "127.0.0.1" }, { "port", m_peer.port() }, { "httpPort", m_server.port() } }, controller()));
    // The tool finds its controller through the device's id, so the device has to be added first.
    QVERIFY(m_bench.addUpper(c_positioningPluginId, m_tool, { { "device", m_device } }, linearArm()));
}

void TestPositioningOnTessaro::initWritesTheArmConfiguration()
{
    // Preset to the opposite of the expected 0, so that the check below proves a write and not an
    // untouched register.
    m_peer.setHoldingRegister(c_volatileFlag, 1);
    m_peer.clearRequests();
    QCOMPARE(ask("init", {}).value("doneOk"), QVariant(true));
    // Function 17 asks a Modbus server for its identification; init must do so exactly once.
    QCOMPARE(m_peer.requests(17).size(), 1);
    QCOMPARE(int(m_peer.holdingRegister(c_volatileFlag)), 0);
    QCOMPARE(registers(c_axesRegister, 5), (QList<quint16> { 6, 0, 0, 5, 2 }));
    QCOMPARE(int(m_peer.holdingRegister(c_cmdRegister)), 16);
    // In this order, one after the other.
    const QList<Request> writes = Request::decoded(m_peer.requests(), { 6, 16 });
    // Only functions 6 and 16 were kept, the two register writes, so reads and the identification
    // do not shift the indexes checked below.
    QCOMPARE(writes.size(), 3);
    QCOMPARE(writes.at(0).address, c_volatileFlag);
    QCOMPARE(writes.at(1).address, c_axesRegister);
    QCOMPARE(writes.at(2).address, c_cmdRegister);
}

void TestPositioningOnTessaro::addPointTeachesThePointAndReadsItBack()
{
    const QVariantMap reply
        = ask("addPoint", { { "pointId", 7 }, { "tolerance1", 5 }, { "tolerance2", 5 }, { "tolerance3", 10 }, { "tolerance4", 65535 } });
    QCOMPARE(registers(c_cmdRegisters, 7), (QList<quint16> { 1, 7, 5, 5, 10, 65535, 1 }));
    QCOMPARE(reply.value("doneOk"), QVariant(true));
    QCOMPARE(reply.value("pointId").toInt(), 7);
    // Axes are signed: the 65535 stored by playController comes back as -1. Tolerances are not, so
    // the same word in tolerance4 stays 65535.
    QCOMPARE(reply.value("axis1").toInt(), -1);
    QCOMPARE(reply.value("axis2").toInt(), 10);
    QCOMPARE(reply.value("tolerance3").toInt(), 10);
    QCOMPARE(reply.value("tolerance4").toInt(), 65535);
}

void TestPositioningOnTessaro::automaticTeachingStoresThePointOnStop()
{
    QCOMPARE(ask("startPointAuto", { { "pointId", 9 }, { "volatileMode", false } }).value("doneOk"), QVariant(true));
    QCOMPARE(registers(c_cmdRegisters, 7), (QList<quint16> { 0, 9, 0, 0, 0, 0, 2 }));
    // Set directly in the table, not by a request, so playController does not take part. Starting
    // from 16 makes the 0 written by the stop visible.
    m_peer.setHoldingRegister(c_cmdRegister, 16);
    const QVariantMap stored = ask("stopPointAuto", {});
    QCOMPARE(int(m_peer.holdingRegister(c_cmdRegister)), 0);
    QCOMPARE(stored.value("doneOk"), QVariant(true));
    QCOMPARE(stored.value("pointId").toInt(), 9);
    QCOMPARE(stored.value("axis1").toInt(), 120);
    // 65534 is -2 as a signed 16-bit number. The tolerances 21 to 24 come from the controller
    // here, since the start command sent zeros.
    QCOMPARE(stored.value("axis2").toInt(), -2);
    QCOMPARE(stored.value("tolerance1").toInt(), 21);
    // No teaching under way: the controller stores nothing.
    QCOMPARE(ask("stopPointAuto", {}).value("doneOk"), QVariant(false));
}

void TestPositioningOnTessaro::pollingFollowsThePointStateRegisters_data()
{
    QTest::addColumn<bool>("mode");
    QTest::newRow("all points") << false;
    QTest::newRow("single point") << true;
}

void TestPositioningOnTessaro::pollingFollowsThePointStateRegisters()
{
    QFETCH(bool, mode);
    // In the mode for all points the id and the state are neighbours. For a single point the state
    // lies 18 registers after the id, at the end of a block of nineteen.
    const int first = mode ? c_allPointId : c_pointState;
    const int stateRegister = mode ? c_allPointId + 18 : c_pointState + 1;
    m_peer.setHoldingRegister(first, 12);
    m_peer.setHoldingRegister(stateRegister, 0);
    // Taken before the polling starts. The device may hold orders of its own, so the test waits
    // for this same list to return and not for an empty one.
    const QList<quint64> controllerOrders = StationTest::openOrders(m_bench.manager().instanceOf(m_device));
    const auto exchange = m_bench.send(m_tool, "pollPointState", { { "mode", mode } });
    // Waits until the latest reply shows both values and ignores those before it. That matters
    // below, where id and state are set in two steps and a poll in between may report 13 with the
    // old state.
    const auto reported = [&](int point, int state) {
        return StationTest::waitUntil([&] {
            return !exchange->replies.isEmpty() && exchange->replies.last().value("pointId").toInt() == point
                && exchange->replies.last().value("pointState").toInt() == state;
        });
    };
    QVERIFY(reported(12, 0));
    m_peer.setHoldingRegister(stateRegister, 1);
    QVERIFY(reported(12, 1));
    m_peer.setHoldingRegisters(first, { 13 });
    m_peer.setHoldingRegister(stateRegister, 2);
    QVERIFY(reported(13, 2));
    // Polling goes on until it is stopped, so the test has to end it before it can look at the
    // device's orders.
    QVERIFY(m_bench.stopAndWait(exchange));
    // The controller's listening ends with the polling.
    QVERIFY(StationTest::waitUntil(
        [&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_device)) == controllerOrders; }));
}

void TestPositioningOnTessaro::setTargetClearsThenWritesTheTarget()
{
    // Starts from a target other than 0, as if one had been set before. The register shows only
    // the last write; that the clearing went first is proved by the list of targets.
    m_peer.setHoldingRegister(c_singlePointId, 5);
    QCOMPARE(ask("setTarget", { { "targetId", 12 } }).value("doneOk"), QVariant(true));
    QCOMPARE(int(m_peer.holdingRegister(c_singlePointId)), 12);
    QCOMPARE(ask("setTarget", { { "targetId", 0 } }).value("doneOk"), QVariant(true));
    QCOMPARE(int(m_peer.holdingRegister(c_singlePointId)), 0);
    // Cleared first, each write once the one before was answered.
    QCOMPARE(targets(), (QList<quint16> { 0, 12, 0 }));
}

void TestPositioningOnTessaro::getPointStateReadsTheControllersRegisters()
{
    // The state registers and the single-point block are set to different points, 3 and 8, so
    // reading the wrong one cannot pass.
    m_peer.setHoldingRegisters(c_pointState, { 3, 2 });
    const QVariantMap all = ask("getPointState", { { "mode", 0 } });
    QCOMPARE(all.value("pointId").toInt(), 3);
    QCOMPARE(all.value("pointState").toInt(), 2);
    m_peer.setHoldingRegister(c_allPointId, 8);
    m_peer.setHoldingRegister(c_allPointId + 18, 1);
    const QVariantMap single = ask("getPointState", { { "mode", true } });
    QCOMPARE(single.value("pointId").toInt(), 8);
    QCOMPARE(single.value("pointState").toInt(), 1);
}

void TestPositioningOnTessaro::deletePointWritesTheCommandBlockInOneRequest()
{
    m_peer.clearRequests();
    QCOMPARE(ask("deletePoint", { { "pointId", 17 } }).value("doneOk"), QVariant(true));
    QCOMPARE(registers(c_cmdRegisters, 7), (QList<quint16> { 1, 17, 0, 0, 0, 0, 4 }));
    // One request carries all seven registers. Split into several, the block could reach the
    // controller with the command and its point apart.
    QCOMPARE(Request::decoded(m_peer.requests(), { 6, 16 }), (QList<Request> { { 16, c_cmdRegisters, 7 } }));
}

void TestPositioningOnTessaro::setOffsetAsThePanelSendsIt_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("code");
    QTest::newRow("set") << "set" << 14;
    QTest::newRow("reset") << "reset" << 15;
}

void TestPositioningOnTessaro::setOffsetAsThePanelSendsIt()
{
    QFETCH(QString, offset);
    QFETCH(int, code);
    // The panel's Set and Reset buttons send it so; the panel itself comes later.
    QCOMPARE(ask("setOffset", { { "offset", offset } }).value("doneOk"), QVariant(true));
    QCOMPARE(int(m_peer.holdingRegister(c_cmdRegister)), code);
}

void TestPositioningOnTessaro::savePointsReportsARefusedWrite_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("taken") << false;
    QTest::newRow("refused") << true;
}

void TestPositioningOnTessaro::savePointsReportsARefusedWrite()
{
    QFETCH(bool, refused);
    // 16 stays in the register when the write is refused and becomes 8 when it is taken, so the
    // table shows whether the write had an effect.
    m_peer.setHoldingRegister(c_cmdRegister, 16);
    if (refused)
        m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 16, c_cmdRegister, -1);
    QCOMPARE(ask("savePoints", {}).value("doneOk"), QVariant(!refused));
    QCOMPARE(int(m_peer.holdingRegister(c_cmdRegister)), refused ? 16 : 8);
    // The peer is shared with the rows and tests that follow, so the fault is taken back here.
    m_peer.setFault(ModbusTcpPeer::Fault::None, 16);
}

void TestPositioningOnTessaro::resetPointsWritesTheAxesOnlyOnceTheMemoryModeIsTaken_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("taken") << false;
    QTest::newRow("memory mode refused") << true;
}

// The fault hits only writes that concern the memory flag, so the axes would be accepted if they
// were sent. That they are still zero in the refused row shows the tool held them back.
void TestPositioningOnTessaro::resetPointsWritesTheAxesOnlyOnceTheMemoryModeIsTaken()
{
    QFETCH(bool, refused);
    m_peer.setHoldingRegisters(c_axesRegister, { 0, 0, 0, 0, 0 });
    m_peer.setHoldingRegister(c_volatileFlag, 0);
    if (refused)
        m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 16, c_volatileFlag, -1);
    QCOMPARE(ask("resetPoints", {}).value("doneOk"), QVariant(!refused));
    QCOMPARE(int(m_peer.holdingRegister(c_volatileFlag)), refused ? 0 : 1);
    QCOMPARE(registers(c_axesRegister, 5), refused ? (QList<quint16> { 0, 0, 0, 0, 0 }) : (QList<quint16> { 6, 0, 0, 5, 2 }));
    m_peer.setFault(ModbusTcpPeer::Fault::None, 16);
}

void TestPositioningOnTessaro::loadPointsUploadsToTheControllersWebServer()
{
    // 250 points make three pages. The last one holds 50, counted below by its semicolons, which
    // leaves 200 for the two before it.
    QVariantList points;
    for (int id = 1; id <= 250; ++id)
        points.append(QVariantMap { { "pointId", id }, { "coord", QStringLiteral("%1,-1,0,35").arg(id) }, { "tolerances", "5,5,10,10" } });
    m_peer.setHoldingRegister(c_volatileFlag, 0);
    m_peer.setHoldingRegisters(c_axesRegister, { 0, 0, 0, 0, 0 });
    m_peer.clearRequests();
    // The upload replies more than once, so the exchange is kept and watched until a reply carries
    // orderFinished; the totals are read from that last one.
    const auto exchange = m_bench.send(m_tool, "loadPoints", { { "points", points } });
    QVERIFY(StationTest::waitUntil([&] {
        return !exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished");
    }));
    const QVariantMap last = exchange->replies.last();
    QCOMPARE(last.value("doneOk"), QVariant(true));
    QCOMPARE(last.value("currentPage").toInt(), 3);
    QCOMPARE(last.value("totalPages").toInt(), 3);
    QCOMPARE(last.value("pointsSent").toInt(), 250);
    // The memory mode, the controller's address and port, then all points cleared with the axes.
    QCOMPARE(int(m_peer.holdingRegister(c_volatileFlag)), 1);
    QCOMPARE(m_peer.requests(17).size(), 1);
    QCOMPARE(registers(c_axesRegister, 5), (QList<quint16> { 6, 0, 0, 5, 2 }));
    const QList<Request> writes = Request::decoded(m_peer.requests(), { 6, 16 });
    // The whole list is compared, so order, addresses and lengths are fixed and any further
    // register write during the upload fails the test.
    QCOMPARE(writes, (QList<Request> { { 16, c_volatileFlag, 1 }, { 16, c_axesRegister, 5 } }));
    // Three pages to the port the driver element gives.
    const QList<StationTest::ScriptedHttpServer::Request> posts = m_server.requests();
    QCOMPARE(posts.size(), 3);
    QCOMPARE(posts.first().path, QByteArray("/loadPoints"));
    QCOMPARE(posts.first().contentType(), QByteArray("text/plain"));
    // A record is the id, then the id again as the first coordinate, the other coordinates, the
    // tolerances and a semicolon. Point 1 with "1,-1,0,35" and "5,5,10,10" becomes
    // 1,1,65535,0,35,5,5,10,10; where -1 is sent as its unsigned 16-bit word.
    QVERIFY(posts.first().body.startsWith("1,1,65535,0,35,5,5,10,10;2,2,65535,0,35,5,5,10,10;"));
    QVERIFY(posts.last().body.endsWith("250,250,65535,0,35,5,5,10,10;"));
    QCOMPARE(posts.last().body.count(';'), 50);
    QVERIFY(m_bench.stopAndWait(exchange));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPositioningOnTessaro)
#include "tst_positioning_on_tessaro.moc"
