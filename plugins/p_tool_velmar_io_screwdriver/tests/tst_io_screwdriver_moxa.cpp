#include "io_screwdriver_bench.h"

#include <device_bench.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <moxa_fixture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace IoScrewdriverTest;
using StationTest::DeviceBench;
using ControllerSimulation::ModbusTcpPeer;
using StationTest::waitUntil;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// The module's identity registers sit at 5000 to 5032.
constexpr int c_tableSize = 5100;

QList<int> statusesOf(const DeviceBench::Exchange &exchange)
{
    QList<int> statuses;
    for (const QVariantMap &reply : exchange.replies) {
        const QVariantMap event = reply.value("eventData").toMap();
        if (!event.isEmpty() && !reply.contains("orderFinished"))
            statuses.append(event.value("status").toInt());
    }
    return statuses;
}

} // namespace

/*
 * The screwdriver on a Moxa ioLogik module: the tool, the real Moxa device
 * and the real Modbus driver, loaded from their built files by the real
 * manager, against a libmodbus server on 127.0.0.1 that plays the module.
 * The module's discrete inputs make the results, and the tool's single
 * lock level reaches its output as it does on any other device.
 */
class TestIoScrewdriverMoxa : public QObject
{
    Q_OBJECT

private:
    ModbusTcpPeer m_peer { c_tableSize };
    DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();

private slots:
    void initTestCase();

    void theModulesInputsMakeResults();
    void theLockReachesTheModule();
};

void TestIoScrewdriverMoxa::initTestCase()
{
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_moxa_iologik")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_io_screwdriver")) }));
    QVERIFY(m_bench.addDeviceOnDriver(MoxaTest::c_moxaPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        MoxaTest::element(QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), MoxaTest::e1212Table() } })));
    QVERIFY(m_bench.addUpper(c_pluginId, m_tool, { { QStringLiteral("device"), m_device } },
        toolConfiguration("IO-moxa", { { "DO2", "lock" }, { "DI2", "torqueUp" }, { "DI3", "failed" } })));
}

void TestIoScrewdriverMoxa::theModulesInputsMakeResults()
{
    m_peer.setDiscreteInput(2, false);
    m_peer.setDiscreteInput(3, false);
    m_peer.clearRequests();
    const auto listening = m_bench.send(m_tool, "startListening", {}, 5000);
    // Both inputs have been read more than once: their first readings are in before they change.
    QVERIFY(waitUntil([&] { return m_peer.requests(0x02).size() >= 6; }));
    m_peer.setDiscreteInput(2, true);
    QVERIFY(waitUntil([&] { return statusesOf(*listening).size() == 1; }));
    m_peer.setDiscreteInput(2, false);
    m_peer.setDiscreteInput(3, true);
    QVERIFY(waitUntil([&] { return statusesOf(*listening).size() == 2; }));
    QCOMPARE(statusesOf(*listening), (QList<int> { 1, 2 }));
    QVERIFY(m_bench.stopAndWait(listening));
}

void TestIoScrewdriverMoxa::theLockReachesTheModule()
{
    // The lock output DO2 (active high: low locks), written through the
    // module's pulse status coils (16 + 2).
    constexpr int lockStatusCoil = 18;
    m_peer.setCoil(lockStatusCoil, true);
    m_peer.clearRequests();
    QCOMPARE(m_bench.ask(m_tool, "init", {}).value("doneOk"), QVariant(true));
    QVERIFY(!m_peer.requests(15).isEmpty());
    QVERIFY(!m_peer.coil(lockStatusCoil));
    m_peer.setCoil(lockStatusCoil, true);
    const QVariantMap stopped = m_bench.ask(m_tool, "stopTightening", {});
    QCOMPARE(stopped.value("lockStatus"), QVariant(QStringLiteral("locked")));
    QVERIFY(!m_peer.coil(lockStatusCoil));
}

QTEST_GUILESS_MAIN(TestIoScrewdriverMoxa)
#include "tst_io_screwdriver_moxa.moc"
