/*
 * Drives the tool's commands through the loaded plug-in chain and checks both ends: the replies
 * that come back up and the registers of the simulated controller below. initTestCase builds one
 * peer and one bench which the test slots then share, so register values carry over from slot to
 * slot, and Qt Test runs the slots in the order they are declared. For that reason the slots set
 * the registers they depend on before sending a command. Commands with a single answer go through
 * ask(), while listening, trigger and restore use send() and keep the exchange open, as their
 * replies arrive over time. These end with stopAndWait(), so that the exchange does not run on
 * into the next slot.
 */
#include "device_bench.h"
#include "quendo_controller_configuration.h"
#include <controller_simulation/modbus_tcp_peer.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using ControllerSimulation::ModbusTcpPeer;
using Fault = ControllerSimulation::ModbusTcpPeer::Fault;

namespace {

using namespace QuendoToolTest;

const QUuid c_driverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_tableSize = 1100;
constexpr quint8 c_writeSingleRegister = 6;

} // namespace

/*
 * The whole chain of a Quendo screwdriver, each plug-in loaded from its
 * built file by the real manager: the tool, the Quendo device, the Modbus
 * TCP driver, and a second-generation controller played by a libmodbus
 * server on 127.0.0.1. The test plays the tightening step and the
 * workspace, and reads back the registers the tool's commands wrote.
 */
class TestQuendoToolModbus : public QObject
{
    Q_OBJECT

private:
    QSharedPointer<StationTest::DeviceBench::Exchange> send(const QString &command, const QVariantMap &parameters = {});
    // Returns the first reply, or an empty map when nothing came in time or an error came alone.
    // An empty map yields invalid values, so a caller's comparison with the expected value fails
    // without a separate check.
    QVariantMap ask(const QString &command, const QVariantMap &parameters = {});
    //! Waits until the controller has been asked for the event block since clearRequests().
    bool waitForAnEventReading() const;

    QTemporaryDir m_root;
    // Declared before the bench, and so destroyed after it: the plug-ins shut down while the
    // controller they talk to still exists.
    ModbusTcpPeer m_peer { c_tableSize };
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();

private slots:
    void initTestCase();
    void initSetsTheStartingState();
    void tighteningSelectsLocksReadsAndLocksAgain();
    void directionFollowsTheRegister();
    void listeningRelaysATighteningOfTheController();
    void triggerRunTeachesAPoint();
    void restoreRelaysEveryStatusOfTheDevice();
    void aRefusalOfTheControllerReachesTheCaller_data();
    void aRefusalOfTheControllerReachesTheCaller();
};

QSharedPointer<StationTest::DeviceBench::Exchange> TestQuendoToolModbus::send(
    const QString &command, const QVariantMap &parameters)
{
    return m_bench.send(m_tool, command, parameters, 8000);
}

QVariantMap TestQuendoToolModbus::ask(const QString &command, const QVariantMap &parameters)
{
    const auto exchange = send(command, parameters);
    if (!StationTest::waitUntil(
            [&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    return exchange->replies.value(0);
}

bool TestQuendoToolModbus::waitForAnEventReading() const
{
    return StationTest::waitUntil(
        [&] {
            // Function code 3 reads holding registers. In a Modbus TCP frame the header takes
            // seven bytes and the function code the eighth, so the start address lies in bytes 8
            // and 9, high byte first. The quint8 casts keep a byte above 0x7F from being
            // sign-extended: 0x01 0x90 must give 400, not a negative number. Only a read that
            // starts exactly at the event register counts.
            for (const QByteArray &request : m_peer.requests(3)) {
                if (request.size() >= 10 && ((quint8(request.at(8)) << 8) | quint8(request.at(9))) == c_eventRegister)
                    return true;
            }
            return false;
        },
        StationTest::c_eventuallyMs);
}

void TestQuendoToolModbus::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Gives each register from 1 to 1099 a value that tells its address, so a changed or misplaced
    // one shows. The trigger test relies on it: 561 * 3 = 1683 is the first value it expects to
    // find put back.
    for (int address = 1; address < c_tableSize; ++address)
        m_peer.setHoldingRegister(address, quint16(address * 3));
    // The fill would leave arbitrary lock, program, direction and screen states, so these four go
    // back to zero after it.
    for (int address : { c_lockRegister, c_programRegister, c_directionRegister, c_screenRegister })
        m_peer.setHoldingRegister(address, 0);
    // The fill already gives 12 * 3 = 36; setting it here keeps the value if the fill changes. The
    // restore test writes the same 36 into row A0012 of its backup file.
    m_peer.setHoldingRegister(12, 36);
    // Preset 3 (registers 81 to 120): 12.5 N·m, 90°, angle control.
    m_peer.setHoldingRegister(81, 0x4148);
    // Low word of the torque: 0x4148 and 0x0000 together are the IEEE 754 float 12.5.
    m_peer.setHoldingRegister(82, 0);
    m_peer.setHoldingRegister(83, 90);
    m_peer.setHoldingRegister(84, 1);
    m_peer.setHoldingRegister(c_eventRegister, 7);
    m_peer.setHoldingRegister(c_eventRegister + 1, 0);
    // Firmware 4012: a second-generation controller.
    m_peer.setServerId(QByteArray::fromHex("000000010003"
                                           "0FAC"
                                           "0102030405"));
    QVERIFY(m_peer.start());

    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_quendo")) }));
    // The chain is built from the bottom up: the peer is started before its port goes into the
    // device's settings, and the device is added before the tool that refers to it.
    QVERIFY(m_bench.addDeviceOnDriver(c_deviceId, m_device, c_driverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        secondGenerationController()));
    // The name and serial number come back in the event data and in the restore's toolInfo, where
    // later slots compare them.
    QVERIFY(m_bench.addAbove(c_toolId, m_tool, QStringLiteral("device"), m_device,
        { { QStringLiteral("name"), QStringLiteral("QS1") },
            { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("SN-42") } } } }));
}

void TestQuendoToolModbus::initSetsTheStartingState()
{
    // Both registers start at values other than the expected 1 and 0, so the checks below pass
    // only if init really writes them.
    m_peer.setHoldingRegister(c_lockRegister, 0);
    m_peer.setHoldingRegister(c_screenRegister, 9);
    QCOMPARE(ask(QStringLiteral("init")).value(c_doneOk), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(c_lockRegister), quint16(1));
    QCOMPARE(m_peer.holdingRegister(c_screenRegister), quint16(0));
    QCOMPARE(m_bench.manager().instanceOf(m_device)->getProperty(QStringLiteral("softwareVersion")).toInt(), 2);
}

void TestQuendoToolModbus::tighteningSelectsLocksReadsAndLocksAgain()
{
    const QVariantMap started = ask(QStringLiteral("startTightening"),
        { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 3 }, { QStringLiteral("replyTimeout"), 5000 } });
    QCOMPARE(started.value(c_doneOk), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(c_programRegister), quint16(3));
    QCOMPARE(m_peer.holdingRegister(c_lockRegister), quint16(3));
    // The reply carries the torque in hundredths, 12.5 becoming 1250, and the control mode as the
    // raw 1 of register 84.
    QCOMPARE(started.value(QStringLiteral("presetData")).toMap(),
        (QVariantMap { { QStringLiteral("torque"), 1250 }, { QStringLiteral("targetAngle"), 90 },
            { QStringLiteral("tcamActm"), 1 } }));
    QCOMPARE(started.value(QStringLiteral("lockingData")).toMap().value(QStringLiteral("lockStatus")),
        QVariant(QStringLiteral("loosening")));

    // The same preset read through the other command: here the torque stays 12.5 and the control
    // mode 1 is given as a name.
    const QVariantMap summary = ask(QStringLiteral("getPresetInfo"), { { QStringLiteral("prog"), 3 } });
    QCOMPARE(summary.value(QStringLiteral("presetData")).toMap(),
        (QVariantMap { { "GetPresetInfo_Control_Mode", "GetPresetInfo_Angle" }, { "GetPresetInfo_Target_torque", 12.5 },
            { "GetPresetInfo_Target_Angle", 90 } }));

    QCOMPARE(ask(QStringLiteral("stopTightening")).value(QStringLiteral("lockStatus")), QVariant(QStringLiteral("locked")));
    QCOMPARE(m_peer.holdingRegister(c_lockRegister), quint16(1));
}

void TestQuendoToolModbus::directionFollowsTheRegister()
{
    // Checking 1 and then 0 shows that the register is read anew for each command.
    m_peer.setHoldingRegister(c_directionRegister, 1);
    QCOMPARE(ask(QStringLiteral("getDirection")).value(QStringLiteral("direction")), QVariant(1));
    m_peer.setHoldingRegister(c_directionRegister, 0);
    QCOMPARE(ask(QStringLiteral("getDirection")).value(QStringLiteral("direction")), QVariant(0));
}

void TestQuendoToolModbus::listeningRelaysATighteningOfTheController()
{
    m_peer.setHoldingRegister(c_eventRegister, 7);
    // Earlier readings must not satisfy the wait below: the counter may move only after this
    // listening has asked for the event block, or 8 could be taken as the starting count.
    m_peer.clearRequests();
    const auto exchange = send(QStringLiteral("startListening"));
    // The controller's counter moves with a tightening, here one that reports error 302.
    QVERIFY(waitForAnEventReading());
    // The error goes in before the counter. In the reverse order a reading between the two writes
    // would see count 8 with error 0.
    m_peer.setHoldingRegister(c_eventRegister + 1, 302);
    m_peer.setHoldingRegister(c_eventRegister, 8);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, StationTest::c_eventuallyMs));
    const QVariantMap event = exchange->replies.first().value(QStringLiteral("eventData")).toMap();
    QCOMPARE(event.value(QStringLiteral("eventCountNo")), QVariant(8));
    QCOMPARE(event.value(QStringLiteral("error")), QVariant(302));
    QCOMPARE(event.value(QStringLiteral("serialNumber")), QVariant(QStringLiteral("SN-42")));
    QCOMPARE(event.value(QStringLiteral("validityDate")), QVariant(QString()));
    QCOMPARE(event.value(QStringLiteral("toolName")), QVariant(QStringLiteral("QS1")));
    QVERIFY(m_bench.stopAndWait(exchange));
    // Later slots share the peer and should not read error 302 with their own events.
    m_peer.setHoldingRegister(c_eventRegister + 1, 0);
}

void TestQuendoToolModbus::triggerRunTeachesAPoint()
{
    // Program 15 of 40 registers starts at 561.
    const QList<quint16> program15 { 1683, 1686, 1689, 1692, 1695, 1698 };
    // Starting locked makes both changes visible: to 0 while the point is taught, and back to 1
    // afterwards.
    m_peer.setHoldingRegister(c_lockRegister, 1);
    m_peer.clearRequests();
    const auto exchange = send(QStringLiteral("listenTrigger"));
    QVERIFY(waitForAnEventReading());
    // Only the unlocking is waited for. The program and its registers are compared at once after
    // it, so the tool must have written them before it unlocks.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer.holdingRegister(c_lockRegister), quint16(0), StationTest::c_eventuallyMs);
    QCOMPARE(m_peer.holdingRegister(c_programRegister), quint16(15));
    QCOMPARE(m_peer.holdingRegister(561), quint16(1));
    QCOMPARE(m_peer.holdingRegister(562), quint16(100));

    // 9 differs from the 8 left by the listening test and from the 7 of initTestCase, so the
    // counter also moves when this slot runs alone.
    m_peer.setHoldingRegister(c_eventRegister, 9);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.size() >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(exchange->replies.at(0).value(c_doneOk), QVariant(true));
    QCOMPARE(exchange->replies.at(1).value(c_doneOk), QVariant(false));
    // Compared without waiting: the lock must be back before the second reply is sent. The
    // program's registers below may follow a little later, hence the retries there.
    QCOMPARE(m_peer.holdingRegister(c_lockRegister), quint16(1));
    // Teaching had overwritten the first two registers with 1 and 100; the expected values are the
    // address times three from the fill.
    for (int i = 0; i < program15.size(); ++i)
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.holdingRegister(561 + i), program15.at(i), StationTest::c_eventuallyMs);
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestQuendoToolModbus::restoreRelaysEveryStatusOfTheDevice()
{
    // The backup must name the model the device itself reports, so it is asked for rather than
    // written out.
    const QString model = m_bench.manager().instanceOf(m_device)->getProperty(QStringLiteral("controllerModel")).toString();
    QVERIFY(!model.isEmpty());
    const QString path = m_root.filePath(QStringLiteral("backup.csv"));
    {
        // The block ends the stream and then the file, which flushes and closes the backup before
        // the tool opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        // The header agrees with the peer's server id: its last five bytes 01 to 05 appear in
        // reverse as the serial, and 4012 as 4.01.2.
        out << "Driver Parameter data file,\nDriver model," << model << "\nDriver serial,0504030201\n"
            << "Firmware version,4.01.2\nDate,12/19/2026\n";
        // Rows hold five times the address where the peer holds three times, so a restored
        // register can be told from an untouched one: A0021 brings 105 in place of 63.
        for (int address = 1; address <= 130; ++address)
            out << 'A' << QString::number(address).rightJustified(4, QLatin1Char('0')) << ','
                << (address == 12 ? 36 : address * 5) << '\n';
    }
    const auto exchange = send(QStringLiteral("restore"),
        { { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 }, { QStringLiteral("endPreset"), 1 } });
    QVERIFY(StationTest::waitUntil(
        [&] {
            // doneOk is a number here, not a flag. The wait also ends on a value above 2, which
            // the exact comparison further down then rejects at once instead of after the full
            // timeout.
            return !exchange->replies.isEmpty()
                && exchange->replies.last().value(QStringLiteral("statusData")).toMap().value(c_doneOk).toInt() >= 2;
        },
        StationTest::c_eventuallyMs));
    QVERIFY(exchange->replies.size() >= 2);
    QCOMPARE(exchange->replies.first().value(QStringLiteral("statusData")).toMap().value(QStringLiteral("toolInfo")).toMap()
                 .value(QStringLiteral("toolName")),
        QVariant(QStringLiteral("QS1")));
    // The tool's own details belong to the first status alone.
    for (int i = 1; i < exchange->replies.size(); ++i)
        QVERIFY(!exchange->replies.at(i).value(QStringLiteral("statusData")).toMap().contains(QStringLiteral("toolInfo")));
    QCOMPARE(exchange->replies.last().value(QStringLiteral("statusData")).toMap().value(c_doneOk).toInt(), 2);
    // Preset 1 covers registers 1 to 40; the second half of it is compared.
    for (int address = 21; address <= 40; ++address)
        QCOMPARE(m_peer.holdingRegister(address), quint16(address * 5));
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestQuendoToolModbus::aRefusalOfTheControllerReachesTheCaller_data()
{
    QTest::addColumn<int>("refusedRegister");
    QTest::newRow("the program refused") << c_programRegister;
    QTest::newRow("the lock refused") << c_lockRegister;
}

// The controller answers the write with a Modbus exception: the driver, the
// device and the tool each pass its reason up, so that the step shows the
// operator why the screwdriver is not ready.
void TestQuendoToolModbus::aRefusalOfTheControllerReachesTheCaller()
{
    QFETCH(int, refusedRegister);
    // The lock starts at 1, so that the check after the refusal shows the screwdriver was left
    // locked, whichever of the two writes was refused.
    m_peer.setHoldingRegister(c_lockRegister, 1);
    m_peer.setFault(Fault::ExceptionCode, c_writeSingleRegister, refusedRegister, -1);
    const QVariantMap started = ask(QStringLiteral("startTightening"),
        { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 2 }, { QStringLiteral("replyTimeout"), 5000 } });
    // Lifted before the first comparison, because a failing QCOMPARE leaves the function and the
    // fault would stay on for the next row.
    m_peer.setFault(Fault::None, 0);
    QCOMPARE(started.value(c_doneOk), QVariant(false));
    QCOMPARE(started.value(QStringLiteral("errDetails")).toString(),
        QStringLiteral("The device answered with Modbus exception 4 (server device failure)"));
    QVERIFY(m_peer.faultsServed() > 0);
    QCOMPARE(m_peer.holdingRegister(c_lockRegister), quint16(1));

    // The controller takes writes again: the next tightening starts.
    QCOMPARE(ask(QStringLiteral("startTightening"),
                 { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 2 }, { QStringLiteral("replyTimeout"), 5000 } })
                 .value(c_doneOk),
        QVariant(true));
    QCOMPARE(ask(QStringLiteral("stopTightening")).value(QStringLiteral("lockStatus")), QVariant(QStringLiteral("locked")));
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestQuendoToolModbus)
#include "tst_quendo_tool_modbus.moc"
