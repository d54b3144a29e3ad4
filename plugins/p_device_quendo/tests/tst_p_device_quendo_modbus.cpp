/*
 * Checks which controller registers the commands of a Quendo device reach, depending on whether
 * its generation is unknown, configured or learned from getInfo. One initialisation sets up a
 * driver and three differently configured device instances that share it, and m_peer plays the
 * controller behind that driver. A test sends a command through m_tool, then compares the reply,
 * the registers or requests seen by m_peer, and the captured log lines. Register contents and a
 * learned generation outlive the test that produced them, so the order of the tests matters.
 */
#include "device_caller.h"
#include "manager_bench.h"
#include <controller_simulation/modbus_tcp_peer.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using QuendoTest::DeviceCaller;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_quendoId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_modbusId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// Counting this line tells whether a command fell back to generation 1 because no generation was
// known. The text must match the plug-in's log output exactly.
const QString c_versionMissing = QStringLiteral("ERROR: version number is not found. using version 1");

// The address is passed on unchecked, which lets a test configure one that is no valid register,
// such as 70000.
QVariantMap writeChannel(int address)
{
    return { { "register", address }, { "writeRegisterType", "singleRegister" } };
}

QVariantMap readChannel(int address, int size)
{
    return { { "register", address }, { "readRegisterType", "holdingRegisters" }, { "size", size } };
}

// Both addresses are inclusive: 1002 to 1003 covers the two registers of a float, and 1000 to 1000
// a single one.
QVariantMap keyOf(const QString &name, int start, int end, const QString &type)
{
    return { { "parameter_name", name }, { "start_address", start }, { "end_address", end }, { "type", type } };
}

//! The IEEE 754 single of \a value as its two registers, high half first.
QPair<quint16, quint16> floatRegisters(float value)
{
    // Copying the bytes keeps the bit pattern without breaking aliasing rules. For example, 12.5
    // is 0x41480000 and gives the registers 0x4148 and 0x0000.
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return { quint16(bits >> 16), quint16(bits & 0xFFFF) };
}

//! The identification of a generation-2 controller: code 1, model key 3, firmware 4012, serial 05 04 03 02 01.
QByteArray generation2Block()
{
    // The firmware is stored high byte first, 0x0FAC being 4012, while the serial bytes 01 to 05
    // appear in the reply in reverse order, as 0504030201.
    return QByteArray::fromHex("000000010003"
                               "0FAC"
                               "0102030405");
}

} // namespace

/*
 * The Quendo device plug-in and the real Modbus TCP driver, both loaded
 * from their plug-in files by the real manager, each on its own thread,
 * the device driven over the real bus by a tool's messenger, the driver
 * talking to a libmodbus controller on 127.0.0.1.
 */
class TestPDeviceQuendoModbus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of their declaration, and several rely on it: the
    // generation 1 fallback must be tested before getInfo identifies m_deviceId, and register 70
    // keeps the program 3 written there for later checks.
    void initTestCase();
    void cleanupTestCase();
    void theDeviceNamesItselfAndItsCommands();
    void beforeIdentificationTheProgramGoesToTheGeneration1Register();
    void identificationFixesGeneration2();
    void theProgramAndTheDirectionReachTheirGeneration2Registers();
    void listeningReportsANewTighteningWhenTheCounterMoves();
    void aConfiguredGenerationChoosesTheChannelsSilently();
    void channelsThatWouldWriteTheWrongRegisterAreRefused_data();
    void channelsThatWouldWriteTheWrongRegisterAreRefused();
    void aDirectionThatIsNoNumberIsNotWritten();
    void generation1ListeningNamesOnlyTheRegistersItHasNamesFor();
    void onlyARecognisedIdentificationFixesTheGeneration();

private:
    // Declared before m_bench and therefore destroyed after it, so the folder with the copied
    // plug-in files outlasts the manager that loaded them.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    ModbusTcpPeer m_peer { 1100 };
    DeviceCaller m_tool;
    QUuid m_driverId = QUuid::createUuid();
    QUuid m_deviceId = QUuid::createUuid();
    //! Generation 2 configured, with channels that must not reach the controller.
    QUuid m_misconfiguredId = QUuid::createUuid();
    //! No generation known, a key table shorter than its event block.
    QUuid m_generation1Id = QUuid::createUuid();
    // The connect order stays open for the whole run; cleanupTestCase stops it.
    QSharedPointer<QuendoTest::Exchange> m_connection;
};

// A failed check here returns at once and Qt Test then skips the tests, but cleanupTestCase still
// runs and has to cope with a partial setup.
void TestPDeviceQuendoModbus::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(StationTest::copyPluginFiles(
        { QStringLiteral("plgn_driver_modbus"), QStringLiteral("plgn_device_quendo") }, folder));
    QCOMPARE(m_bench.load({ folder }), 2);

    // One driver and three devices of the same plug-in are created. Each is awaited until its
    // command list is filled, so that the initialisation below finds a finished instance.
    for (const auto &[pluginId, objectId] : { qMakePair(c_modbusId, m_driverId), qMakePair(c_quendoId, m_deviceId),
             qMakePair(c_quendoId, m_misconfiguredId), qMakePair(c_quendoId, m_generation1Id) }) {
        const QPair<pDElement, bool> created = m_bench.create(pluginId, objectId);
        QVERIFY(created.first);
        QTRY_VERIFY_WITH_TIMEOUT(!created.first->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    }

    // The two generations use different addresses for the same purpose, 70 against 1070 and 41
    // against 1041, so the register that changed reveals the generation that was chosen. The six
    // registers from 1000 are exactly those named by eventDataKeysV2: counter, status, two for
    // torque and two for angles.
    const QVariantMap channels {
        { "presetChange", writeChannel(70) },
        { "presetChangeV2", writeChannel(1070) },
        { "directionChange", writeChannel(41) },
        { "directionChangeV2", writeChannel(1041) },
        { "eventData", readChannel(100, 3) },
        { "eventDataV2", readChannel(1000, 6) },
    };
    const QVariantMap parameters {
        { "channels", channels },
        { "parameters",
            QVariantMap { { "eventDataKeys", QVariantList { "eventCountNo", "status", "torque" } },
                { "eventDataKeysV2",
                    QVariantList { keyOf("eventCountNo", 1000, 1000, "int"), keyOf("status", 1001, 1001, "int"),
                        keyOf("torque", 1002, 1003, "float"), keyOf("angles", 1004, 1005, "list") } } } },
    };
    // The watch starts before the first call is queued, otherwise an early signal could be missed
    // and the wait for four would time out.
    StationTest::SignalLog initialised;
    initialised.watch(m_bench.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    // Calls queued to the same receiver are handled in order, so the driver is initialised before
    // the devices that name it under "driver".
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_driverId), Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QVariantMap, QVariantMap()));
    const QVariantMap lowers { { "driver", m_driverId } };
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_deviceId), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    // Each V2 channel lacks something different: presetChangeV2 a register, eventDataV2 a size,
    // and directionChangeV2 has an address above 65535, which cut to 16 bits would be register
    // 4464. The sound presetChange would expose a wrong fallback to generation 1.
    const QVariantMap misconfigured {
        { "softwareVersion", 2 },
        { "channels",
            QVariantMap { { "presetChangeV2", QVariantMap { { "writeRegisterType", "singleRegister" } } },
                { "directionChangeV2", writeChannel(70000) },
                { "eventDataV2", QVariantMap { { "register", 1000 }, { "readRegisterType", "holdingRegisters" } } },
                { "presetChange", writeChannel(70) } } },
    };
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_misconfiguredId), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, misconfigured));
    // The event block has four registers but three names. There is no directionChangeV2, so once
    // this instance counts as generation 2, setDirection fails, which is how the last test
    // recognises the change.
    const QVariantMap generation1 {
        { "channels", QVariantMap { { "eventData", readChannel(100, 4) }, { "directionChange", writeChannel(41) } } },
        { "parameters", QVariantMap { { "eventDataKeys", QVariantList { "eventCountNo", "status", "torque" } } } },
    };
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_generation1Id), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, generation1));
    QVERIFY(initialised.waitFor(QStringLiteral("initDone"), 4));

    m_peer.setServerId(generation2Block());
    QVERIFY(m_peer.start());
    QVERIFY(m_tool.connectToBus());
    m_connection = m_tool.send(
        m_driverId, QStringLiteral("connect"), { { "host", "127.0.0.1" }, { "port", m_peer.port() } }, true);
    // The device takes commands once its driver is linked.
    for (const QUuid &device : { m_deviceId, m_misconfiguredId, m_generation1Id })
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.manager()->isObjectConnected(device), StationTest::c_eventuallyMs);
}

void TestPDeviceQuendoModbus::cleanupTestCase()
{
    // The connection is null if initTestCase failed before sending the connect order.
    if (m_connection)
        m_tool.stop(m_connection);
    // The devices go before the driver they are linked to, and each removal is awaited before the
    // next begins. Instances that were not created are skipped.
    for (const QUuid &id : { m_deviceId, m_misconfiguredId, m_generation1Id, m_driverId }) {
        if (m_bench.manager()->getElement(id)) {
            m_bench.remove(id);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bench.manager()->getElement(id), StationTest::c_eventuallyMs);
        }
    }
    m_peer.stop();
}

void TestPDeviceQuendoModbus::theDeviceNamesItselfAndItsCommands()
{
    DAbstractPlugin *device = m_bench.instanceOf(m_deviceId);
    QVERIFY(device);
    QCOMPARE(device->pluginUuid(), c_quendoId);
    QCOMPARE(device->pluginName(), QStringLiteral("Plugin Device QUENDO"));
    QCOMPARE(int(device->pluginType()), 0x44657669);
    QCOMPARE(device->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(device->pluginSubTypeName()), QByteArray());
    // Both lists are sorted before the comparison, so a missing or additional command fails the
    // test but a different order does not.
    QStringList commands = m_bench.manager()->getElement(m_deviceId)->pluginCommandList();
    commands.sort();
    QStringList expected { "connect", "init", "getInfo", "setDirection", "setProgram", "SetTriggerProgram", "setLock",
        "setLockScreen", "listenEventsData", "listenMotorRunState", "getPresetData", "backup", "restoreBackup",
        "resetAlarm", "getRegister" };
    expected.sort();
    QCOMPARE(commands, expected);
}

void TestPDeviceQuendoModbus::beforeIdentificationTheProgramGoesToTheGeneration1Register()
{
    StationTest::LogCapture log;
    // No getInfo has been sent to this instance yet, so its generation is unknown. Program 3 lands
    // in register 70 with one log line, and 1070 keeps its 0.
    const QVariantMap reply = m_tool.ask(m_deviceId, QStringLiteral("setProgram"), { { "program", 3 } });
    QCOMPARE(reply.value("doneOk"), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(70), quint16(3));
    QCOMPARE(m_peer.holdingRegister(1070), quint16(0));
    QCOMPARE(log.count(c_versionMissing), 1);
}

void TestPDeviceQuendoModbus::identificationFixesGeneration2()
{
    // This also prepares the following tests: from here on m_deviceId uses its V2 channels.
    // Firmware 4012 is shown as 4.01.2.
    const QVariantMap reply = m_tool.ask(m_deviceId, QStringLiteral("getInfo"));
    const QVariantList items = reply.value("deviceInformation").toList();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.at(2).toMap().value("value"), QVariant("4.01.2"));
    QCOMPARE(items.at(3).toMap().value("value"), QVariant("0504030201"));
    QCOMPARE(items.at(4).toMap().value("id"), QVariant("softwareVersion"));
    QCOMPARE(items.at(4).toMap().value("value").toInt(), 2);
}

void TestPDeviceQuendoModbus::theProgramAndTheDirectionReachTheirGeneration2Registers()
{
    StationTest::LogCapture log;
    QCOMPARE(
        m_tool.ask(m_deviceId, QStringLiteral("setProgram"), { { "program", 4 } }).value("doneOk"), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(1070), quint16(4));
    // Still the 3 from the earlier test; a 4 here would mean that the program went to the
    // generation 1 register as well.
    QCOMPARE(m_peer.holdingRegister(70), quint16(3));
    QCOMPARE(
        m_tool.ask(m_deviceId, QStringLiteral("setDirection"), { { "direction", 1 } }).value("doneOk"), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(1041), quint16(1));
    QCOMPARE(log.count(c_versionMissing), 0);
}

void TestPDeviceQuendoModbus::listeningReportsANewTighteningWhenTheCounterMoves()
{
    const auto torque = floatRegisters(12.5f);
    // The registers are filled before listening starts, because the first reply already carries
    // their contents.
    m_peer.setHoldingRegister(1000, 57);
    m_peer.setHoldingRegister(1001, 1);
    m_peer.setHoldingRegister(1002, torque.first);
    m_peer.setHoldingRegister(1003, torque.second);
    m_peer.setHoldingRegister(1004, 90);
    m_peer.setHoldingRegister(1005, 91);

    const auto listening = m_tool.send(m_deviceId, QStringLiteral("listenEventsData"), {}, true);
    QTRY_VERIFY_WITH_TIMEOUT(!listening->replies.isEmpty(), StationTest::c_eventuallyMs);
    const QVariantMap first = listening->replies.first().value("values").toMap();
    // The first report gives -1 in place of the counter value 57, so what was already on the
    // controller can be told apart from a new tightening.
    QCOMPARE(first.value("eventCountNo").toInt(), -1);
    QCOMPARE(first.value("status").toInt(), 1);
    // The float arrives as an integer in hundredths: 12.5 becomes 1250, and -3.25 below becomes
    // -325.
    QCOMPARE(first.value("torque").toInt(), 1250);
    QCOMPARE(first.value("angles").toList(), (QVariantList { 90, 91 }));

    // The next tightening: the controller moves its counter and its results.
    const auto nextTorque = floatRegisters(-3.25f);
    // The counter is written last. A poll that falls between these writes still sees 57, so 58
    // cannot be reported together with the old torque.
    m_peer.setHoldingRegister(1003, nextTorque.second);
    m_peer.setHoldingRegister(1002, nextTorque.first);
    m_peer.setHoldingRegister(1000, 58);
    QVERIFY(StationTest::waitUntil(
        [&] { return listening->last().value("values").toMap().value("eventCountNo").toInt() == 58; }, 5000));
    const QVariantMap next = listening->last().value("values").toMap();
    QCOMPARE(next.value("torque").toInt(), -325);
    QVERIFY(listening->errors.isEmpty());
    m_tool.stop(listening);
}

void TestPDeviceQuendoModbus::aConfiguredGenerationChoosesTheChannelsSilently()
{
    // Only "presetChange" is sound on this instance; the configured
    // generation must still choose "presetChangeV2", which is not.
    StationTest::LogCapture log;
    m_peer.clearRequests();
    const QVariantMap reply = m_tool.ask(m_misconfiguredId, QStringLiteral("setProgram"), { { "program", 9 } });
    QCOMPARE(reply.value("doneOk"), QVariant(false));
    QCOMPARE(log.count(c_versionMissing), 0);
    QCOMPARE(log.count(QStringLiteral("\"presetChangeV2\" has no valid register")), 1);
    // The 3 written by the first setProgram test is still there, so program 9 did not fall back to
    // the sound generation 1 channel.
    QCOMPARE(m_peer.holdingRegister(70), quint16(3));
}

// Each row gives a command, its parameters and the log line expected exactly once. The first row's
// text runs on into the printed QVariant, so the rejected value has to be logged too.
void TestPDeviceQuendoModbus::channelsThatWouldWriteTheWrongRegisterAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("register beyond 65535") << "setDirection" << QVariantMap { { "direction", 1 } }
                                           << "\"directionChangeV2\" has no valid register: QVariant(";
    QTest::newRow("no register") << "setProgram" << QVariantMap { { "program", 9 } }
                                 << "\"presetChangeV2\" has no valid register";
    QTest::newRow("listening without a size")
        << "listenEventsData" << QVariantMap() << "\"eventDataV2\" has no valid size";
}

void TestPDeviceQuendoModbus::channelsThatWouldWriteTheWrongRegisterAreRefused()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, logLine);
    StationTest::LogCapture log;
    m_peer.clearRequests();
    // Listening is sent as a lasting order, the other commands as single ones.
    const auto exchange = m_tool.send(m_misconfiguredId, command, parameters, command.startsWith("listen"));
    // The order ends at once instead of leaving its caller to its time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty(), StationTest::c_eventuallyMs);
    QVERIFY(exchange->errors.isEmpty());
    // A reply without doneOk is accepted here; the check for absent values below applies to every
    // row.
    if (exchange->last().contains("doneOk"))
        QCOMPARE(exchange->last().value("doneOk"), QVariant(false));
    QVERIFY(!exchange->last().value("values").isValid());
    QCOMPARE(log.count(logLine), 1);
    // One round trip through the driver later, nothing of that command reached the controller.
    QVERIFY(
        !m_tool.ask(m_driverId, QStringLiteral("read"), { { "register", 1 }, { "registerType", "holdingRegisters" } })
             .isEmpty());
    // Function 6 writes a single register and function 3 reads holding registers. The one expected
    // read is the round trip just made, so a refused listening order that polled anyway would
    // raise that count.
    QCOMPARE(m_peer.requests(6).size(), 0);
    QCOMPARE(m_peer.requests(3).size(), 1);
}

void TestPDeviceQuendoModbus::aDirectionThatIsNoNumberIsNotWritten()
{
    // The 7 is a marker. A missing direction or "left" would convert to 0, which is also a valid
    // direction, so starting from 0 would hide a wrong write.
    m_peer.setHoldingRegister(41, 7);
    StationTest::LogCapture log;
    QCOMPARE(m_tool.ask(m_generation1Id, QStringLiteral("setDirection")).value("doneOk"), QVariant(false));
    QCOMPARE(m_tool.ask(m_generation1Id, QStringLiteral("setDirection"), { { "direction", "left" } }).value("doneOk"),
        QVariant(false));
    QCOMPARE(log.count(QStringLiteral("ERROR: DCmdSetDirection: direction is missing or not a number")), 2);
    QCOMPARE(m_peer.holdingRegister(41), quint16(7));
    QCOMPARE(m_tool.ask(m_generation1Id, QStringLiteral("setDirection"), { { "direction", 0 } }).value("doneOk"),
        QVariant(true));
    QCOMPARE(m_peer.holdingRegister(41), quint16(0));
}

void TestPDeviceQuendoModbus::generation1ListeningNamesOnlyTheRegistersItHasNamesFor()
{
    // Registers 100 to 103 receive 1 to 4.
    for (int address = 100; address < 104; ++address)
        m_peer.setHoldingRegister(address, quint16(address - 99));
    StationTest::LogCapture log;
    const auto listening = m_tool.send(m_generation1Id, QStringLiteral("listenEventsData"), {}, true);
    QTRY_VERIFY_WITH_TIMEOUT(!listening->replies.isEmpty(), StationTest::c_eventuallyMs);
    // The whole map is compared, so the unnamed fourth register with its 4 must not appear under
    // any key. The counter 1 is replaced by -1 in this first report, and torque stays 3, unlike
    // the scaled float of generation 2.
    QCOMPARE(listening->replies.first().value("values").toMap(),
        (QVariantMap { { "eventCountNo", -1 }, { "status", 2 }, { "torque", 3 } }));
    m_peer.setHoldingRegister(100, 5);
    QVERIFY(StationTest::waitUntil(
        [&] { return listening->last().value("values").toMap().value("eventCountNo").toInt() == 5; }, 5000));
    m_tool.stop(listening);
    // Once for the whole listening, although the block was read again until the counter showed 5.
    QCOMPARE(log.count(QStringLiteral("ERROR: eventDataKeys names 3 of 4 registers")), 1);
    QVERIFY(log.count(c_versionMissing) >= 1);
}

void TestPDeviceQuendoModbus::onlyARecognisedIdentificationFixesTheGeneration()
{
    const QString notConfiguredV2 = QStringLiteral("ERROR: channel \"directionChangeV2\" is not configured");
    // The log is captured across all three identifications, so the counts below are cumulative.
    StationTest::LogCapture log;
    // An answer of no known layout is shown, and stores nothing.
    m_peer.setServerId(QByteArray::fromHex("00000001000300000000"));
    const QVariantList unknown
        = m_tool.ask(m_generation1Id, QStringLiteral("getInfo")).value("deviceInformation").toList();
    QCOMPARE(unknown.size(), 5);
    QCOMPARE(unknown.at(0).toMap().value("value"), QVariant("????"));
    // The reply shows generation 1, but this is not stored: the next setDirection still logs the
    // missing version and writes through directionChange.
    QCOMPARE(unknown.at(4).toMap().value("value").toInt(), 1);
    QCOMPARE(m_tool.ask(m_generation1Id, QStringLiteral("setDirection"), { { "direction", 1 } }).value("doneOk"),
        QVariant(true));
    QCOMPARE(log.count(c_versionMissing), 1);

    // The first recognised identification fixes generation 2 ...
    m_peer.setServerId(generation2Block());
    m_tool.ask(m_generation1Id, QStringLiteral("getInfo"));
    // This refusal proves that generation 2 is now in force, since this instance has no V2 channel
    // for the direction.
    QCOMPARE(m_tool.ask(m_generation1Id, QStringLiteral("setDirection"), { { "direction", 1 } }).value("doneOk"),
        QVariant(false));
    QCOMPARE(log.count(notConfiguredV2), 1);

    // ... and a later one of another generation keeps it.
    m_peer.setServerId(QByteArray::fromHex("000000010003"
                                           "0F9F"
                                           "E707050C"));
    // This block carries firmware 3999 and a date with its year low byte first: E7 07 is 2023, 05
    // the month and 0C the day 12. The reply describes it as generation 1.
    const QVariantList later
        = m_tool.ask(m_generation1Id, QStringLiteral("getInfo")).value("deviceInformation").toList();
    QCOMPARE(later.at(3).toMap().value("value"), QVariant("12.05.2023"));
    QCOMPARE(later.at(4).toMap().value("value").toInt(), 1);
    QCOMPARE(m_tool.ask(m_generation1Id, QStringLiteral("setDirection"), { { "direction", 1 } }).value("doneOk"),
        QVariant(false));
    // A second refusal, and no further missing version line, shows that generation 2 was kept
    // despite the reply.
    QCOMPARE(log.count(notConfiguredV2), 2);
    QCOMPARE(log.count(c_versionMissing), 1);
    m_peer.setServerId(generation2Block());
}

// Creates a QCoreApplication, which supplies the event loop for queued calls and timed waits
// without needing a display. The moc output is included below because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestPDeviceQuendoModbus)
#include "tst_p_device_quendo_modbus.moc"
