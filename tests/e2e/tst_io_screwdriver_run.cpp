#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <tessaro_fixture.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::ModbusTcpPeer;
using StationTest::waitUntil;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_ioScrewdriverId(QStringLiteral("{d18ed0bd-b773-4a84-bb72-c8ad0ead3532}"));
const QString c_toolName = QStringLiteral("IO-T1");
const QString c_partSerial = QStringLiteral("PART0002");
// The controller's channels the screwdriver is wired to: the lock on the
// output DO1 (coil 3), the torque-up on DI5 (discrete input 5) and the
// failure on DI3 (coil 12).
constexpr int c_lockCoil = 3;
constexpr int c_torqueUpInput = 5;
constexpr int c_failedCoil = 12;
constexpr quint8 c_readDiscreteInputs = 0x02;

QVariantMap parameter(const QString &id, const QVariant &value)
{
    return { { "id", id }, { "name", id }, { "value", value }, { "visibility", "public" } };
}

} // namespace

/*
 * A production run of a headless station whose tightening step drives the
 * I/O screwdriver through a Tessaro I/O controller and the Modbus driver to
 * a libmodbus controller on 127.0.0.1: the station frees the screwdriver on
 * the lock coil, the test plays the screwdriver's torque-up on a discrete
 * input, and the result lands in the run's database.
 */
class TestIoScrewdriverRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aConfirmedTorqueUpMakesAnOkRun();

private:
    QString runDatabase(const QString &sequence) const;

    ModbusTcpPeer m_peer { 200 };
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestIoScrewdriverRun::initTestCase()
{
    QVERIFY(m_peer.start());
    // Released, so that the station's own locking shows.
    m_peer.setCoil(c_lockCoil, true);
    m_peer.setDiscreteInput(c_torqueUpInput, false);
    m_peer.setCoil(c_failedCoil, false);
    m_station.reset(new HeadlessStation);
    const QStringList plugins { QStringLiteral("plgn_driver_modbus"), QStringLiteral("plgn_device_tessaro"),
        QStringLiteral("plgn_tool_velmar_io_screwdriver"), QStringLiteral("plgn_step_tightening") };
    QVERIFY(m_station->loadPlugins(plugins));

    const QVariantMap presets { { "3", QVariantMap { { "tcamActm", 1 }, { "targetAngle", 90 }, { "torque", 2.5 } } } };
    const QVariantList pairs { QVariantMap { { "id", "DO1" }, { "value", "lock" } },
        QVariantMap { { "id", "DI5" }, { "value", "torqueUp" } }, QVariantMap { { "id", "DI3" }, { "value", "failed" } } };
    const StationTest::ToolChain chain { { c_modbusDriverId, QStringLiteral("Modbus1"),
                                             { { "host", "127.0.0.1" }, { "port", m_peer.port() } } },
        { TessaroTest::c_tessaroPluginId, QStringLiteral("Tessaro1"), TessaroTest::element() },
        { c_ioScrewdriverId, c_toolName,
            { { "presets", presets }, { "links", QVariantList { QVariantMap { { "channels", pairs } } } },
                { "parameters",
                    QVariantList { parameter("serialNumber", "IO-0042"), parameter("validityDate", "2031-06-30") } } } },
        plugins };
    // Ready means the workspace's "init" of the tool was answered: the screwdriver is locked.
    QVERIFY(m_station->addChain(chain));
    QVERIFY(waitUntil([&] { return !m_peer.coil(c_lockCoil); }));

    m_sequence = m_station->saveTighteningSequence(
        QStringLiteral("IO1"), QStringLiteral("one-io-screw"), { HeadlessStation::Action { 3, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestIoScrewdriverRun::cleanupTestCase()
{
    m_station.reset();
}

QString TestIoScrewdriverRun::runDatabase(const QString &sequence) const
{
    return StationTest::findRunDatabase(
        { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }, c_partSerial, sequence);
}

void TestIoScrewdriverRun::aConfirmedTorqueUpMakesAnOkRun()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("IO1"), 1, QStringLiteral("one-io-screw"), c_partSerial));

    // The step frees the screwdriver, and the tool's listening reads the torque-up input.
    QVERIFY(waitUntil([&] { return m_peer.coil(c_lockCoil); }));
    m_peer.clearRequests();
    QVERIFY(waitUntil([&] { return !m_peer.requests(c_readDiscreteInputs).isEmpty(); }));

    // The operator tightens: the torque-up holds past its confirmation.
    m_peer.setDiscreteInput(c_torqueUpInput, true);
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // Locked again once the action was done.
    QVERIFY(waitUntil([&] { return !m_peer.coil(c_lockCoil); }));
    m_peer.setDiscreteInput(c_torqueUpInput, false);

    // Read once the run is closed: until then its last results may still be on their way to the file.
    const QString database = m_station->closedRunDatabase(c_partSerial, m_sequence);
    QVERIFY(!database.isEmpty());
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    const QJsonObject event = events.first().toObject();
    QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    const QJsonObject data = event.value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), 3);
    QCOMPARE(data.value(QStringLiteral("convertedTorque")).toString(), QStringLiteral("2.5"));
    QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("IO-0042"));
    QCOMPARE(data.value(QStringLiteral("toolName")).toString(), c_toolName);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestIoScrewdriverRun)
#include "tst_io_screwdriver_run.moc"
