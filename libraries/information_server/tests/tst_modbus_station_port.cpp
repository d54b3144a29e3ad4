#include "modbus_clients.h"
#include "status_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <information_server/d_information_server.h>
#include <information_server/modbus_server_worker.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QtTest>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using InfoServerTest::QtModbusClient;
using InfoServerTest::StatusBench;
using StationTest::LogCapture;

/*!
 * The registers where plant systems look for them: port 5000, unit 1, on
 * the information server as the station makes it. The other tests serve
 * them on free ports of their own; this one alone opens the fixed port.
 */
class TestModbusStationPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersOnTheStationPort();
    void editorOnlyLeavesThePortFree();
};

namespace {

//! Waits until nothing holds port 5000 on any IPv4 address; false when it stays held.
bool waitForFreeStationPort()
{
    return StationTest::waitUntil([] {
        QTcpServer probe;
        return probe.listen(QHostAddress::AnyIPv4, ModbusServer::c_defaultPort);
    });
}

} // namespace

void TestModbusStationPort::registersOnTheStationPort()
{
    StatusBench bench;
    QVERIFY(bench.isValid());
    // The bench moves the port; the station never does.
    ModbusServer::setListenPort(0);
    QCOMPARE(ModbusServer::listenPort(), quint16(5000));
    QCOMPARE(ModbusServer::c_defaultPort, quint16(5000));

    // Suites of other checkouts on the same machine may hold the port for a while.
    if (!waitForFreeStationPort())
        QSKIP("port 5000 stays held by another program");

    LogCapture log;
    QVERIFY(bench.start());
    QtModbusClient qtClient(5000);
    QVERIFY2(qtClient.connectToServer(),
             log.contains(QStringLiteral("[ModbusServer] ERROR: Modbus server connection error"))
                 ? "another program took port 5000 first"
                 : "nothing answers on port 5000");
    LibmodbusClient libmodbusClient(5000);
    QVERIFY(libmodbusClient.connectToServer());

    QVERIFY(bench.update({ { "sequenceStatus", 1 }, { "currentStepIndex", 3 }, { "stepType", "tightening" } }));
    const QList<quint16> expected { 1, 0, 3, 4, 0 };
    const ModbusAnswer fromQt = qtClient.read(QModbusDataUnit::HoldingRegisters, 0, 5);
    QVERIFY2(fromQt.ok, qPrintable(fromQt.error));
    QCOMPARE(fromQt.values, expected);
    const ModbusAnswer fromLibmodbus = libmodbusClient.readHoldingRegisters(0, 5);
    QVERIFY2(fromLibmodbus.ok, qPrintable(fromLibmodbus.error));
    QCOMPARE(fromLibmodbus.values, expected);
}

void TestModbusStationPort::editorOnlyLeavesThePortFree()
{
    StatusBench bench;
    QVERIFY(bench.isValid());
    ModbusServer::setListenPort(0);
    if (!waitForFreeStationPort())
        QSKIP("port 5000 stays held by another program");

    QVERIFY(bench.start({ { "isEditorOnly", true } }));
    bench.settleWorkers();
    QVERIFY(bench.update({ { "sequenceStatus", 1 } }));
    // Nothing took the port: another program may still open it.
    QTcpServer probe;
    QVERIFY2(probe.listen(QHostAddress::AnyIPv4, ModbusServer::c_defaultPort), qPrintable(probe.errorString()));
}

QTEST_GUILESS_MAIN(TestModbusStationPort)
#include "tst_modbus_station_port.moc"
