/*
 * Runs a backup, a restore and an alarm reset through the device and driver plug-ins and checks
 * the outcome on the controller's side. Registers of the simulated controller start with values
 * computed from their addresses, so that a line in the backup file or a restored register can be
 * checked by arithmetic. A command goes out through the bench and its replies come back in an
 * exchange, while the peer records the Modbus requests that the command caused. initTestCase must
 * succeed first, because the tests share its peer, bench and configured device.
 */
#include "device_bench.h"
#include <controller_simulation/modbus_tcp_peer.h>

#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_driverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_statusData = QStringLiteral("statusData");
// The peer serves addresses 0 to 199, which leaves room above the backup range that ends at 130.
constexpr int c_tableSize = 200;
constexpr int c_alarmRegister = 47;

quint16 controllerValue(int address)
{
    // Gives almost every register a value of its own, so a shifted address shows up: register 1
    // holds 3 and register 130 holds 390.
    return quint16(address * 3);
}

//! A second-generation controller: its backup range, preset 1, its torque unit and its alarm reset.
QVariantMap controllerConfiguration()
{
    const QVariantMap channels {
        { QStringLiteral("torqueUnitV2"),
            QVariantMap { { QStringLiteral("register"), 12 },
                { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") } } },
        { QStringLiteral("alarmReset"),
            QVariantMap { { QStringLiteral("register"), c_alarmRegister },
                { QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister") } } },
    };
    // The key is the configuration name of a second-generation controller, QNgen2, followed by
    // _config. Preset 1 lies inside the backup range, so the saved file holds the registers that
    // the restore needs.
    return { { QStringLiteral("channels"), channels },
        { QStringLiteral("parameters"),
            QVariantMap { { QStringLiteral("QNgen2_config"),
                QStringLiteral("\"backup_range\": [1-130]; \"preset1\": [21-40];") } } } };
}

} // namespace

/*
 * The backup, its restore and the alarm reset of the Quendo device through
 * the real Modbus driver, both loaded from their built files by the real
 * manager, against a second-generation controller played by a libmodbus
 * server on 127.0.0.1.
 */
class TestQuendoBackupModbus : public QObject
{
    Q_OBJECT

private:
    // Sends a command and returns its first reply. The map is empty when nothing arrives in time
    // or only an error does, so a comparison in the calling test fails instead of the wait
    // hanging.
    QVariantMap ask(const QString &command, const QVariantMap &parameters = {});

    QTemporaryDir m_folder;
    ModbusTcpPeer m_peer { c_tableSize };
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();

private slots:
    void initTestCase();
    void aBackupIsRestoredIntoTheController();
    void alarmResetSetsTheAlarmRegister();
};

QVariantMap TestQuendoBackupModbus::ask(const QString &command, const QVariantMap &parameters)
{
    const auto exchange = m_bench.send(m_device, command, parameters, 8000);
    if (!StationTest::waitUntil(
            [&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    return exchange->replies.value(0);
}

void TestQuendoBackupModbus::initTestCase()
{
    QVERIFY(m_folder.isValid());
    for (int address = 1; address < c_tableSize; ++address)
        m_peer.setHoldingRegister(address, controllerValue(address));
    // Overrides the 141 that the loop has just written (47 × 3), so that the alarm register starts
    // out cleared.
    m_peer.setHoldingRegister(c_alarmRegister, 0);
    // Firmware 4012, serial 0504030201.
    m_peer.setServerId(QByteArray::fromHex("000000010003"
                                           "0FAC"
                                           "0102030405"));
    // The peer starts before the device is added, because the driver's connection parameters below
    // take the port from it.
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(c_deviceId, m_device, c_driverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        controllerConfiguration()));
}

void TestQuendoBackupModbus::aBackupIsRestoredIntoTheController()
{
    // Drops the requests made while the device was being set up; otherwise their reads would be
    // counted with those of the backup.
    m_peer.clearRequests();
    const QVariantMap saved = ask(QStringLiteral("backup"),
        { { QStringLiteral("backupName"), QStringLiteral("line3") },
            { QStringLiteral("folderPath"), m_folder.path() } });
    QCOMPARE(saved.value(c_doneOk), QVariant(true));
    QCOMPARE(saved.value(QStringLiteral("errorMessage")), QVariant(QString()));
    // Three reads of holding registers, of at most 60 registers each.
    QList<int> counts;
    // Function code 3 reads holding registers. In a Modbus TCP request the register count stands
    // in bytes 10 and 11, high byte first. A frame too short to hold it yields -1, which makes the
    // comparison fail rather than reading past the end.
    for (const QByteArray &request : m_peer.requests(3))
        counts.append(request.size() >= 12 ? (quint8(request.at(10)) << 8) | quint8(request.at(11)) : -1);
    // 130 registers split into 60 + 60 + 10; both the order and the sizes are checked.
    QCOMPARE(counts, (QList<int> { 60, 60, 10 }));
    const QString path = saved.value(QStringLiteral("filePath")).toString();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_folder.path()).absoluteFilePath());
    QVERIFY2(QFileInfo(path).fileName().contains(QStringLiteral("_line3_")), qPrintable(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Five header lines, one line for each of the 130 registers, and the empty piece that split()
    // leaves after the last newline: 136.
    QCOMPARE(lines.size(), 5 + 130 + 1);
    QCOMPARE(lines.at(2), QStringLiteral("Driver serial,0504030201"));
    QCOMPARE(lines.at(3), QStringLiteral("Firmware version,4.01.2"));
    QCOMPARE(lines.at(5), QStringLiteral("A0001,3"));
    // The register lines start at index 5 with register 1, so register n is at index 5 + n - 1.
    // Register 130 is thus at 134 and holds 130 × 3.
    QCOMPARE(lines.at(5 + 129), QStringLiteral("A0130,390"));

    // Spoils preset 1 so that the restore has something to repair. The original values there run
    // from 63 to 120, so a 7 can't pass for a restored register.
    for (int address = 21; address <= 40; ++address)
        m_peer.setHoldingRegister(address, 7);
    const auto restore = m_bench.send(m_device, QStringLiteral("restoreBackup"),
        { { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 },
            { QStringLiteral("endPreset"), 1 } },
        8000);
    // Gives an empty map until the first reply arrives; doneOk then reads as 0 and the wait goes
    // on.
    const auto last = [&] {
        return restore->replies.isEmpty() ? QVariantMap() : restore->replies.last().value(c_statusData).toMap();
    };
    // The status reports 1 while the restore is running, 2 once it is complete and 3 when it has
    // failed. Waiting for 2 or more also ends early on a failure, which the next comparison then
    // shows.
    QVERIFY(StationTest::waitUntil(
        [&] { return !restore->errors.isEmpty() || last().value(c_doneOk).toInt() >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(last(), (QVariantMap { { QStringLiteral("progress"), 100 }, { c_doneOk, 2 } }));
    for (int address = 21; address <= 40; ++address)
        QCOMPARE(m_peer.holdingRegister(address), controllerValue(address));
    QVERIFY(m_bench.stopAndWait(restore));
}

void TestQuendoBackupModbus::alarmResetSetsTheAlarmRegister()
{
    // Cleared again here, so the 1 expected below can come only from this command and not from an
    // earlier test.
    m_peer.setHoldingRegister(c_alarmRegister, 0);
    QCOMPARE(ask(QStringLiteral("resetAlarm")), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(m_peer.holdingRegister(c_alarmRegister), quint16(1));
}

QTEST_GUILESS_MAIN(TestQuendoBackupModbus)
#include "tst_quendo_backup_modbus.moc"
