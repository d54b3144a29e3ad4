/*
 * Drives the device plug-in's commands from a caller on the bus and checks both the replies and
 * the registers they leave in the simulated controller. A command travels from DeviceCaller to the
 * device instance, from there to the driver instance it was configured with, and on over TCP to
 * the peer. The instances, the connection and the register contents are shared by the tests, and
 * Qt Test runs them in the order of their declaration. A test that changes registers or needs a
 * clean request record therefore prepares them itself. Registers normally hold address × 3 and
 * backups address × 5, which tells an untouched register from a restored one.
 */
#include "device_caller.h"
#include "manager_bench.h"
#include <controller_simulation/modbus_tcp_peer.h>
#include "signal_log.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using QuendoTest::DeviceCaller;
using QuendoTest::Exchange;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_driverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// The addresses served are 0 to 1099. The presets and the backup reach beyond that, which is how a
// refused write is provoked.
constexpr int c_tableSize = 1100;
// One register more than the controller has, for a write it refuses.
constexpr int c_backupEnd = c_tableSize + 1;

// The field that names the register type differs between reading and writing, hence a parameter
// for it.
QVariantMap channel(int address, const QString &typeField, const QString &type)
{
    return { { QStringLiteral("register"), address }, { typeField, type } };
}

QVariantMap readChannel(int address)
{
    return channel(address, QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters"));
}

QVariantMap writeChannel(int address)
{
    return channel(address, QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister"));
}

//! The channels of a second-generation controller, keyed by id.
QVariantMap channels()
{
    // The three torque unit channels point to different registers, which hold 30, 33 and 36. Only
    // a device that picks the V2 channel sees the 36 that the restore tests put into their backup.
    return { { QStringLiteral("torqueUnit"), readChannel(10) }, { QStringLiteral("torqueUnitGen1V1"), readChannel(11) },
        { QStringLiteral("torqueUnitV2"), readChannel(12) },
        { QStringLiteral("currentPresetV2"), QVariantMap { { QStringLiteral("size"), 20 } } },
        { QStringLiteral("lockChangeV2"), writeChannel(1040) },
        { QStringLiteral("directionChangeV2"), writeChannel(1041) },
        { QStringLiteral("directionV2"), readChannel(1043) }, { QStringLiteral("motorRunV2"), readChannel(1044) },
        { QStringLiteral("lockScreenV2"), writeChannel(1045) } };
}

} // namespace

/*
 * The Quendo device plug-in above the real Modbus driver plug-in, both
 * loaded from their built files by the real manager, against a Modbus TCP
 * server on libmodbus that plays a second-generation controller.
 */
class TestQuendoCommandsModbus : public QObject
{
    Q_OBJECT

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters = QVariantMap());
    //! A backup of every register and one more, holding address × 5, but \a torqueUnit in register 12.
    QString writeBackup(const QString &model, int torqueUnit) const;

    // Declared first and so destroyed last: the folder with the plug-in files outlives the bench
    // that loaded them. The backup files are written here too.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    ModbusTcpPeer m_peer { c_tableSize };
    QUuid m_deviceObject = QUuid::createUuid();
    QUuid m_driverObject = QUuid::createUuid();
    DeviceCaller m_tool;
    // A member, so that the exchange of the connect command outlives initTestCase and lasts for
    // all the tests.
    QSharedPointer<Exchange> m_connection;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void identificationChoosesTheSecondGeneration();
    void lockWritesTheLockRegister();
    void registerReadAndScreenLockReachTheirRegisters();
    void refusedRequestsReachNoRegister_data();
    void refusedRequestsReachNoRegister();
    void motorRunFollowsTheRegister();
    void triggerProgramIsPutBackAsItWas();
    void restoreWritesTheSelectedPresets();
    void restoreRefusesAnotherTorqueUnit();
    void restoreStopsAtARefusedWrite();
};

QString TestQuendoCommandsModbus::writeBackup(const QString &model, int torqueUnit) const
{
    // Numbers the files over the whole run, so each test gets a backup of its own and never
    // overwrites an earlier one.
    static int count = 0;
    const QString path = m_root.filePath(QStringLiteral("backup-%1.csv").arg(++count));
    QFile file(path);
    // An empty path tells the caller that the file couldn't be created.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream out(&file);
    // Five header lines precede the registers. The model is passed in because the tests take it
    // from the identified device; the serial and the firmware agree with the server id set in
    // initTestCase.
    out << "Driver Parameter data file,\nDriver model," << model << "\nDriver serial,0504030201\n"
        << "Firmware version,4.01.2\nDate,12/19/2026\n";
    // Addresses are padded to at least four digits: register 21 becomes A0021,105 and register
    // 1098 becomes A1098,5490. Only register 12 departs from the pattern, since the restore
    // compares its torque unit with the controller's.
    for (int address = 1; address <= c_backupEnd; ++address)
        out << 'A' << QString::number(address).rightJustified(4, QLatin1Char('0')) << ','
            << (address == 12 ? torqueUnit : address * 5) << '\n';
    return path;
}

QVariantMap TestQuendoCommandsModbus::ask(const QString &command, const QVariantMap &parameters)
{
    return m_tool.ask(m_deviceObject, command, parameters, 10000);
}

void TestQuendoCommandsModbus::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    // The plug-ins are copied into a folder of their own, so the manager finds these two and
    // nothing else, which the count of 2 confirms.
    QVERIFY(StationTest::copyPluginFiles(
        { QStringLiteral("plgn_device_quendo"), QStringLiteral("plgn_driver_modbus") }, folder));
    QCOMPARE(m_bench.load({ folder }), 2);
    QVERIFY(m_bench.create(c_driverId, m_driverObject).first);
    QVERIFY(m_bench.create(c_deviceId, m_deviceObject).first);

    // An instance takes its configuration only once its commands are declared.
    for (const QUuid &id : { m_driverObject, m_deviceObject }) {
        const pDElement element = m_bench.manager()->getElement(id);
        QVERIFY(element);
        // Polls while the event loop runs, since the commands are declared some time after
        // create() has returned.
        QTRY_VERIFY_WITH_TIMEOUT(!element->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    }
    // Ties the device to its driver: the device instance is given the driver's object id under the
    // key driver.
    const QVariantMap lowers { { QStringLiteral("driver"), m_driverObject } };
    StationTest::SignalLog initialised;
    // Watching starts before the two calls are queued, so neither signal can be missed.
    initialised.watch(m_bench.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    // Each range serves a test: presets 1 and 2 for a complete restore, preset 3 for one that runs
    // past register 1099, and extra as an entry that no preset selection may touch.
    const QVariantMap parameters { { QStringLiteral("channels"), channels() },
        { QStringLiteral("parameters"),
            QVariantMap { { QStringLiteral("QNgen2_config"),
                QStringLiteral("\"backup_range\": [1-1101]; \"preset1\": [21-40]; \"preset2\": [41-60]; "
                               "\"preset3\": [1098-1100]; \"extra\": [1-9];") } } } };
    // Both calls are queued to the same object and so run in this order: the driver is initialised
    // before the device that refers to it.
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_driverObject), Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QVariantMap, QVariantMap()));
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_deviceObject), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    // One signal for each instance; sending commands earlier could reach an instance without its
    // configuration.
    QVERIFY(initialised.waitFor(QStringLiteral("initDone"), 2));

    // Address 0 is left out, since the ranges count from 1.
    for (int address = 1; address < c_tableSize; ++address)
        m_peer.setHoldingRegister(address, quint16(address * 3));
    // The direction register gets the 1 that the register read test expects.
    m_peer.setHoldingRegister(1043, 1);
    // These registers start at 0, so a value written by a command, or the motor state set by a
    // test, stands out from the pattern.
    for (int address : { 1040, 1041, 1044, 1045 })
        m_peer.setHoldingRegister(address, 0);
    // Bytes 6 and 7 are 0x0FAC = 4012, that is firmware 4.01.2, which makes this a
    // second-generation controller. The last five bytes give the serial in reverse order.
    m_peer.setServerId(QByteArray::fromHex("000000010003"
                                           "0FAC"
                                           "0102030405"));
    QVERIFY(m_peer.start());

    QVERIFY(m_tool.connectToBus());
    // The connection is opened on the driver itself, not through the device, and only once the
    // peer is listening on the port passed here.
    m_connection = m_tool.send(m_driverObject, QStringLiteral("connect"),
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } }, true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(m_connection->replies.first().value(QStringLiteral("connected")), QVariant(true));
}

void TestQuendoCommandsModbus::cleanupTestCase()
{
    // The device goes first because it works through the driver. Each removal is awaited, since it
    // isn't finished when remove() returns.
    for (const QUuid &id : { m_deviceObject, m_driverObject }) {
        if (m_bench.manager()->getElement(id)) {
            m_bench.remove(id);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bench.manager()->getElement(id), StationTest::c_eventuallyMs);
        }
    }
    // Stopped last, so the driver doesn't lose its server while it is still being removed.
    m_peer.stop();
}

// Stands first among the tests, so the later ones find a device that already knows its generation
// and its controller model.
void TestQuendoCommandsModbus::identificationChoosesTheSecondGeneration()
{
    QVERIFY(!ask(QStringLiteral("getInfo")).value(QStringLiteral("deviceInformation")).toList().isEmpty());
    DAbstractPlugin *device = m_bench.instanceOf(m_deviceObject);
    QVERIFY(device);
    // The property is polled instead of being read once, because it may be set only after the
    // reply to getInfo has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(
        device->getProperty(QStringLiteral("softwareVersion")).toInt(), 2, StationTest::c_eventuallyMs);
}

void TestQuendoCommandsModbus::lockWritesTheLockRegister()
{
    // Lock code 1 must show in both places: as the text locked in the reply and as a 1 in register
    // 1040, which was 0 until now.
    const QVariantMap results = ask(QStringLiteral("setLock"), { { QStringLiteral("lock"), 1 } });
    QCOMPARE(results.value(QStringLiteral("lockStatus")).toString(), QStringLiteral("locked"));
    QCOMPARE(results.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(1040), quint16(1));
}

void TestQuendoCommandsModbus::registerReadAndScreenLockReachTheirRegisters()
{
    // The caller names the channel without a suffix. The device has to turn direction into
    // directionV2, which leads to register 1043 and its value 1.
    QCOMPARE(ask(QStringLiteral("getRegister"), { { QStringLiteral("channel"), QStringLiteral("direction") } })
                 .value(QStringLiteral("values")),
        QVariant(QVariantList { 1 }));

    // 7 is neither of the two values expected below, so whichever appears must have been written
    // by the command.
    m_peer.setHoldingRegister(1045, 7);
    DAbstractPlugin *device = m_bench.instanceOf(m_deviceObject);
    // The value written depends on the controller model: 2 if its name contains korb in any letter
    // case, otherwise 0.
    const bool korb
        = device->getProperty(QStringLiteral("controllerModel")).toString().contains("korb", Qt::CaseInsensitive);
    QCOMPARE(ask(QStringLiteral("setLockScreen")).value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(m_peer.holdingRegister(1045), quint16(korb ? 2 : 0));
}

void TestQuendoCommandsModbus::refusedRequestsReachNoRegister_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("no lock code") << "setLock" << QVariantMap();
    QTest::newRow("lock code 7") << "setLock" << QVariantMap { { "lock", 7 } };
    // Cut to 16 bits, 65536 would become 0, so the code has to be checked before it is narrowed to
    // a register value.
    QTest::newRow("lock code 65536") << "setLock" << QVariantMap { { "lock", 65536 } };
    QTest::newRow("unknown channel") << "getRegister" << QVariantMap { { "channel", "pressure" } };
}

void TestQuendoCommandsModbus::refusedRequestsReachNoRegister()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    m_peer.clearRequests();
    const QVariantMap results = ask(command, parameters);
    // Accepts a false doneOk as well as a missing one; the row only requires that the command
    // doesn't claim success.
    QVERIFY(results.value(QStringLiteral("doneOk")) != QVariant(true));
    QVERIFY(!results.contains(QStringLiteral("values")));
    // Function code 6 writes a single register and 3 reads holding registers, so a refused command
    // must have caused neither.
    QVERIFY(m_peer.requests(6).isEmpty());
    QVERIFY(m_peer.requests(3).isEmpty());
}

void TestQuendoCommandsModbus::motorRunFollowsTheRegister()
{
    // Set before listening starts, so that the first reply is known to be false.
    m_peer.setHoldingRegister(1044, 0);
    const auto exchange = m_tool.send(m_deviceObject, QStringLiteral("listenMotorRunState"), {}, true);
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(exchange->last().value(QStringLiteral("isRunning")), QVariant(false));
    // The state changes on the controller's side only. A Modbus server can't push it, so the new
    // reply shows that the device keeps reading the register.
    m_peer.setHoldingRegister(1044, 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        exchange->last().value(QStringLiteral("isRunning")), QVariant(true), StationTest::c_eventuallyMs);
    // Ends the polling. Left running, it would add reads to those that the next test requires to
    // be absent.
    m_tool.stop(exchange);
}

void TestQuendoCommandsModbus::triggerProgramIsPutBackAsItWas()
{
    QCOMPARE(ask(QStringLiteral("SetTriggerProgram")).value(QStringLiteral("doneOk")), QVariant(true));
    // The trigger program fills the six registers 281 to 286, in this order.
    const QList<quint16> trigger { 1, 100, 0, 1, 0, 3 };
    for (int i = 0; i < trigger.size(); ++i)
        QCOMPARE(m_peer.holdingRegister(281 + i), trigger.at(i));

    // A second run before the reset must not save the trigger values over the program.
    m_peer.clearRequests();
    QCOMPARE(ask(QStringLiteral("SetTriggerProgram")).value(QStringLiteral("doneOk")), QVariant(true));
    // No read means that the program wasn't fetched a second time, so the copy saved by the first
    // run is still the original.
    QVERIFY(m_peer.requests(3).isEmpty());

    QCOMPARE(ask(QStringLiteral("SetTriggerProgram"), { { QStringLiteral("resetMode"), true } })
                 .value(QStringLiteral("doneOk")),
        QVariant(true));
    // The reset brings back the values from before the first run, for example 281 × 3 = 843 in
    // register 281.
    for (int address = 281; address <= 286; ++address)
        QCOMPARE(m_peer.holdingRegister(address), quint16(address * 3));
}

void TestQuendoCommandsModbus::restoreWritesTheSelectedPresets()
{
    DAbstractPlugin *device = m_bench.instanceOf(m_deviceObject);
    QVERIFY(device);
    // The backup header must carry the model of this very device, so it is taken from the property
    // and can't be a constant.
    const QString model = device->getProperty(QStringLiteral("controllerModel")).toString();
    QVERIFY(!model.isEmpty());

    // 36 is what register 12 holds (12 × 3), so the torque units agree and the restore may go on.
    const QString path = writeBackup(model, 36);
    QVERIFY(!path.isEmpty());

    const auto exchange = m_tool.send(m_deviceObject, QStringLiteral("restoreBackup"),
        { { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 },
            { QStringLiteral("endPreset"), 2 } },
        true, 20000);
    // A status of 3 also ends the wait, so a failed restore is reported at once by the comparison
    // below and not after 20 seconds.
    QVERIFY(StationTest::waitUntil(
        [&] {
            return !exchange->errors.isEmpty()
                || (!exchange->replies.isEmpty()
                    && exchange->replies.last().value(QStringLiteral("statusData")).toMap().value("doneOk").toInt()
                        >= 2);
        },
        20000));
    QVERIFY(exchange->errors.isEmpty());
    QCOMPARE(exchange->replies.last().value(QStringLiteral("statusData")).toMap(),
        (QVariantMap { { QStringLiteral("progress"), 100 }, { QStringLiteral("doneOk"), 2 } }));
    // Presets 1 and 2 together cover registers 21 to 60. Register 21, for instance, goes from 63
    // to 105.
    for (int address = 21; address <= 60; ++address)
        QCOMPARE(m_peer.holdingRegister(address), quint16(address * 5));
    // These registers are in the backup file and in the extra range, but in neither selected
    // preset, so they must keep their old values.
    for (int address = 1; address <= 9; ++address)
        QCOMPARE(m_peer.holdingRegister(address), quint16(address * 3));
    m_tool.stop(exchange);
}

void TestQuendoCommandsModbus::restoreRefusesAnotherTorqueUnit()
{
    DAbstractPlugin *device = m_bench.instanceOf(m_deviceObject);
    // One less than the 36 in register 12, which is enough for the restore to be refused.
    const QString path = writeBackup(device->getProperty(QStringLiteral("controllerModel")).toString(), 35);
    m_peer.clearRequests();
    const auto exchange = m_tool.send(m_deviceObject, QStringLiteral("restoreBackup"),
        { { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 },
            { QStringLiteral("endPreset"), 2 } },
        true, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->replies.isEmpty(), StationTest::c_eventuallyMs);
    // Status 3 comes with a message and without a progress value.
    QCOMPARE(exchange->last().value(QStringLiteral("statusData")).toMap(),
        (QVariantMap { { QStringLiteral("doneOk"), 3 },
            { QStringLiteral("message"), QStringLiteral("DCmdRestore_torque_unit_not_matching") } }));
    // The units are compared before the first write, so a refused backup leaves every register as
    // it was.
    QVERIFY(m_peer.requests(6).isEmpty());
    m_tool.stop(exchange);
}

void TestQuendoCommandsModbus::restoreStopsAtARefusedWrite()
{
    DAbstractPlugin *device = m_bench.instanceOf(m_deviceObject);
    // The torque unit agrees here, so the restore gets as far as writing and fails only at a
    // register.
    const QString path = writeBackup(device->getProperty(QStringLiteral("controllerModel")).toString(), 36);
    const auto exchange = m_tool.send(m_deviceObject, QStringLiteral("restoreBackup"),
        { { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 3 },
            { QStringLiteral("endPreset"), 3 } },
        true, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        exchange->last().value(QStringLiteral("statusData")).toMap().value("doneOk"), QVariant(3), 10000);
    // The controller has no register 1100: its refusal is no restored register.
    QCOMPARE(exchange->last().value(QStringLiteral("statusData")).toMap().value("message"),
        QVariant(QStringLiteral("DCmdRestore_register_write_failed")));
    // Two of the three registers of preset 3 are done by the first report: 2 × 100 / 3 is 66 in
    // whole numbers. The refused third one adds no further progress.
    QCOMPARE(exchange->replies.first().value(QStringLiteral("statusData")).toMap(),
        (QVariantMap { { QStringLiteral("progress"), 66 }, { QStringLiteral("doneOk"), 1 } }));
    // The writes before the refusal aren't undone: 1098 and 1099 keep the values from the backup.
    QCOMPARE(m_peer.holdingRegister(1098), quint16(1098 * 5));
    QCOMPARE(m_peer.holdingRegister(1099), quint16(1099 * 5));
    m_tool.stop(exchange);
}

QTEST_GUILESS_MAIN(TestQuendoCommandsModbus)
#include "tst_quendo_commands_modbus.moc"
