#include "headless_station.h"
#include "run_database.h"
#include "station_chain.h"

#include <sequencer/controller/lib_sequencer.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/serial_link/serial_device_link.h>
#include <tessaro_fixture.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::ModbusTcpPeer;
using StationTest::waitUntil;

namespace {

const QUuid c_modbusDriverPlugin(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_gpioToolPlugin(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));
const QUuid c_pickToLightPlugin(QStringLiteral("{5b536053-f7b8-4d88-9b7b-bd510116613c}"));
const QUuid c_caliperDevicePlugin(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}"));
const QUuid c_caliperToolPlugin(QStringLiteral("{21595f2f-8c77-4288-ae49-e4126df86f16}"));
const QMap<QString, QUuid> c_stepPlugins {
    { QStringLiteral("analogInput"), QUuid(QStringLiteral("{d0f54553-52cf-45c5-8a55-e2623a1feb81}")) },
    { QStringLiteral("measurement"), QUuid(QStringLiteral("{e84c3136-bb81-4c06-af64-1c9adc4439b5}")) },
    { QStringLiteral("picking"), QUuid(QStringLiteral("{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}")) },
};
const QString c_partSerial = QStringLiteral("PART0031");
// The pressure sensor on the first controller's input register 30; the rack's
// light on the second controller's coil 3 (its DO1), its detector on the
// discrete input 5 (its DI5).
constexpr int c_pressureRegister = 30;
constexpr int c_lightCoil = 3;
constexpr int c_detectorInput = 5;
constexpr quint8 c_readDiscreteInputs = 0x02;
constexpr quint8 c_readInputRegisters = 0x04;

//! An entry of an element's section as the element file holds it: its fields in its "value" list.
QVariantMap entry(const QString &id, const QVariantMap &fields)
{
    QVariantList nodes;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        nodes.append(QVariantMap { { "id", it.key() }, { "value", it.value() } });
    return { { "id", id }, { "name", id }, { "visibility", "public" }, { "value", nodes } };
}

QVariantMap links(const QList<QPair<QString, QString>> &pairs)
{
    QVariantList channels;
    for (const auto &pair : pairs)
        channels.append(QVariantMap { { "id", pair.first }, { "value", pair.second } });
    return { { "channels", channels } };
}

} // namespace

/*
 * One production run of a headless station through the three steps that
 * read or guide with a tool of their own, each on the real tool, device
 * and driver that the station's workspace builds from its element file:
 * an analog-input step on the GPIO tool over a Tessaro controller's input
 * register (libmodbus peer), a measurement step on the Mitutoyo caliper
 * tool over its receiver and the serial driver (a pseudo-terminal), and a
 * picking step on the pick-to-light tool over a second Tessaro controller.
 */
class TestMeasureStepsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aRunReadsMeasuresAndPicks();

private:
    //! Waits until the picking controller has been read \a count more times.
    bool waitForDetectorReads(int count);

    ModbusTcpPeer m_analogPeer { 200 };
    ModbusTcpPeer m_pickingPeer { 200 };
    StationTest::SerialDeviceLink m_caliperLink;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestMeasureStepsRun::initTestCase()
{
    QVERIFY(m_analogPeer.start());
    QVERIFY(m_pickingPeer.start());
    // Below the limits at first: 300 reads as 7 mA.
    m_analogPeer.setInputRegister(c_pressureRegister, 300);
    m_pickingPeer.setCoil(c_lightCoil, false);
    m_pickingPeer.setDiscreteInput(c_detectorInput, false);

    const QStringList plugins { "plgn_driver_serial", "plgn_device_mitutoyo_caliper", "plgn_tool_mitutoyo_caliper",
        "plgn_driver_modbus", "plgn_device_tessaro", "plgn_tool_gpio", "plgn_tool_velmar_pick_to_light",
        "plgn_step_analog_input", "plgn_step_measurement", "plgn_step_picking" };
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins(plugins));
    // The serial link joins the bus of the station's plug-in manager.
    QVERIFY(m_caliperLink.start());

    const QVariant usbPath = m_caliperLink.driverParameters().value("parameters").toMap().value("usbPath");
    const StationTest::ToolChain caliper {
        { StationTest::SerialDeviceLink::driverPluginId(), QStringLiteral("SER1"),
            { { "parameters", QVariantList { QVariantMap { { "id", "usbPath" }, { "value", usbPath } } } } } },
        { c_caliperDevicePlugin, QStringLiteral("UWAVE1"), {} },
        { c_caliperToolPlugin, QStringLiteral("CAL1"),
            { { "parameters",
                QVariantList { QVariantMap { { "id", "serialNumber" }, { "value", "CAL-SN-7" } },
                    QVariantMap { { "id", "validityDate" }, { "value", "2031-06-30" } } } } } },
        plugins,
    };

    QVariantMap analogController = TessaroTest::element();
    QVariantList table = analogController.value("channels").toList();
    table.append(entry("AI1",
        { { "register", c_pressureRegister }, { "readRegisterType", "inputRegisters" }, { "size", 1 },
            { "type", "analogInput" } }));
    analogController.insert("channels", table);
    const StationTest::ToolChain analog {
        { c_modbusDriverPlugin, QStringLiteral("MB1"), { { "host", "127.0.0.1" }, { "port", m_analogPeer.port() } } },
        { TessaroTest::c_tessaroPluginId, QStringLiteral("TES1"), analogController },
        { c_gpioToolPlugin, QStringLiteral("IO1"),
            { { "channels", QVariantList { entry("pressure", { { "direction", "in" }, { "type", "analogInput" } }) } },
                { "links", QVariantList { links({ { "AI1", "pressure" } }) } } } },
        plugins,
    };
    const StationTest::ToolChain picking {
        { c_modbusDriverPlugin, QStringLiteral("MB2"), { { "host", "127.0.0.1" }, { "port", m_pickingPeer.port() } } },
        { TessaroTest::c_tessaroPluginId, QStringLiteral("TES2"), TessaroTest::element() },
        { c_pickToLightPlugin, QStringLiteral("PTL1"),
            { { "channels",
                  QVariantMap { { "P1.EN", QVariantMap { { "activeLevelHigh", true } } }, { "P1.ST", QVariantMap {} } } },
                { "links", QVariantList { links({ { "DO1", "P1.EN" }, { "DI5", "P1.ST" } }) } } } },
        plugins,
    };
    QVERIFY(m_station->addChains(caliper, { { QStringLiteral("analog"), analog }, { QStringLiteral("picking"), picking } }));

    const QList<StationTest::SequenceStep> steps {
        { "analogInput", "Pressure", "IO1", {},
            { { { "id", "A1" }, { "label", "Pressure" }, { "channel", "pressure" }, { "unit", "mA" },
                { "convertValues", true }, { "paramA", 0.01 }, { "paramB", 4 }, { "lowerLimit", 400 },
                { "upperLimit", 2000 }, { "saveIn", "pressure" } } } },
        { "measurement", "Diameter", "CAL1", {},
            { { { "id", "M1" }, { "label", "Diameter" }, { "unit", "mm" }, { "lowerLimit", 10 },
                { "upperLimit", 20 }, { "condition", "BTW" }, { "retries", 1 }, { "saveIn", "diameter" } } } },
        { "picking", "Nuts", "PTL1", { { "channel", "P1" }, { "onDuration", "0" } },
            { { { "id", "N1" }, { "label", "Nut 1" } }, { { "id", "N2" }, { "label", "Nut 2" } } } },
    };
    m_sequence = m_station->saveStepsSequence(QStringLiteral("MEAS1"), QStringLiteral("read-measure-pick"), steps,
        c_stepPlugins);
    QVERIFY(!m_sequence.isEmpty());
}

void TestMeasureStepsRun::cleanupTestCase()
{
    if (m_station)
        QVERIFY(m_station->unload());
    m_station.reset();
}

bool TestMeasureStepsRun::waitForDetectorReads(int count)
{
    m_pickingPeer.clearRequests();
    return waitUntil([&] { return m_pickingPeer.requests(c_readDiscreteInputs).size() >= count; });
}

void TestMeasureStepsRun::aRunReadsMeasuresAndPicks()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("MEAS1"), 1, QStringLiteral("read-measure-pick"), c_partSerial));

    // The analog step listens: the controller's register is being read; then the pressure rises into the limits.
    m_analogPeer.clearRequests();
    QVERIFY(waitUntil([&] { return !m_analogPeer.requests(c_readInputRegisters).isEmpty(); }));
    m_analogPeer.setInputRegister(c_pressureRegister, 1200);

    // The measurement step listens next: a reading sent before reaches no one, so it is sent until the
    // run goes on to the picking, which lights the rack.
    QVERIFY(m_caliperLink.probeUntil("01A+0015.00 mm\r", [&] { return m_pickingPeer.coil(c_lightCoil); }));

    // The detector's released state has been read: each press from now on is one pick.
    QVERIFY(waitForDetectorReads(2));
    m_pickingPeer.setDiscreteInput(c_detectorInput, true);
    QVERIFY(waitForDetectorReads(2));
    m_pickingPeer.setDiscreteInput(c_detectorInput, false);
    QVERIFY(waitForDetectorReads(2));
    m_pickingPeer.setDiscreteInput(c_detectorInput, true);

    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // The tool switches the light off once both nuts are picked.
    QVERIFY(waitUntil([&] { return !m_pickingPeer.coil(c_lightCoil); }));

    QJsonObject contents;
    QVERIFY(waitUntil([&] {
        const QString database = StationTest::findRunDatabase(
            { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }, c_partSerial, m_sequence);
        contents = database.isEmpty() ? QJsonObject() : StationTest::inspectRunDatabase(database);
        return contents.value(QStringLiteral("steps")).toArray().size() == 3;
    }));
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(),
        (QJsonArray { QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK") }));
    // Each accepted value went into the run's data once: 1200 read as 16 mA, the caliper's 15 mm.
    QMap<QString, QVariantList> stored;
    for (const QVariantMap &data : m_station->bench().resultsManagerCommands().data(QStringLiteral("UpdateSequenceData")))
        stored[data.value("name").toString()].append(data.value("value"));
    QCOMPARE(stored.value("pressure"), (QVariantList { 16.0 }));
    QCOMPARE(stored.value("diameter"), (QVariantList { 15.0 }));

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestMeasureStepsRun)
#include "tst_measure_steps_run.moc"
