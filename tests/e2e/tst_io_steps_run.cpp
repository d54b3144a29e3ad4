#include "headless_station.h"
#include "station_chain.h"

#include <test_support/log_capture.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <moxa_fixture.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::ModbusTcpPeer;
using StationTest::SequencerBench;
using StationTest::waitUntil;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_gpioToolId(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));
const QString c_toolName = QStringLiteral("GPIO1");
const QString c_serial = QStringLiteral("SN-IO-1");
// The module's identity registers sit at 5000 to 5032.
constexpr int c_tableSize = 5100;
// DI2 is the door, DI3 the guard.
constexpr int c_doorInput = 2;
constexpr int c_guardInput = 3;

QVariantMap toolChannel(const QString &id, const QString &direction, const QString &type)
{
    return { { "id", id }, { "name", id }, { "visibility", "public" },
        { "value", QVariantList { QVariantMap { { "id", "direction" }, { "value", direction } },
                       QVariantMap { { "id", "type" }, { "value", type } } } } };
}

StationTest::ToolChain ioChain(quint16 port)
{
    const QVariantMap driver { { "host", "127.0.0.1" }, { "port", port } };
    const QVariantMap device
        = MoxaTest::element(QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), MoxaTest::e1212Table() } });
    const QVariantList pairs { QVariantMap { { "id", "DI2" }, { "value", "door" } },
        QVariantMap { { "id", "DI3" }, { "value", "guard" } } };
    const QVariantMap tool { { "channels",
                                 QVariantList { toolChannel("door", "in", "digitalOutput"),
                                     toolChannel("guard", "in", "digitalOutput") } },
        { "links", QVariantList { QVariantMap { { "channels", pairs } } } } };
    return { { c_modbusDriverId, QStringLiteral("Modbus1"), driver },
        { MoxaTest::c_moxaPluginId, QStringLiteral("Moxa1"), device }, { c_gpioToolId, c_toolName, tool },
        { "plgn_driver_modbus", "plgn_device_moxa_iologik", "plgn_tool_gpio", "plgn_step_tightening", "plgn_step_gpio",
            "plgn_step_input_polling" } };
}

QVariantMap ioAction(const QString &id, const QString &channel, const QString &key, const QString &value)
{
    return { { "id", id }, { "label", id }, { "role", "tool" }, { "channel", channel }, { key, value } };
}

} // namespace

/*
 * A production run of a headless station through the I/O steps, on the
 * GPIO tool → Moxa ioLogik device → Modbus driver chain that the station's
 * workspace builds from its element file, against a libmodbus module on
 * 127.0.0.1: an input-polling step watches the guard in the background,
 * two GPIO input steps wait for the door to close and then to open again,
 * the first one storing its level, and a "stopInputPolling" step ends the
 * watch.
 * (The module takes no plain level from the GPIO tool, so the output step
 * runs on the board's GPIO driver in its own tests only.)
 */
class TestIoStepsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aRunFollowsTheDoorWhileTheWatchRunsInTheBackground();

private:
    ModbusTcpPeer m_peer { c_tableSize };
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestIoStepsRun::initTestCase()
{
    QVERIFY(m_peer.start());
    m_peer.setDiscreteInput(c_doorInput, false);
    m_peer.setDiscreteInput(c_guardInput, false);
    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain = ioChain(m_peer.port());
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_station->addChain(chain));

    const QVariantMap tools { { "tool", c_toolName } };
    // "LL" is the guard's high level for the tool: the low guard never meets it.
    const QVariantMap polling { { "id", "S1" }, { "type", "inputPolling" }, { "label", "Guard" }, { "tools", tools },
        { "actions", QVariantList { ioAction("g1", "guard", "condition", "LL") } } };
    const QVariantMap door { { "id", "S2" }, { "type", "digitalInput" }, { "label", "Door" }, { "tools", tools },
        { "saveIn", "doorLevel" }, { "non-blocking", false },
        { "actions", QVariantList { ioAction("d1", "door", "condition", "HL") } } };
    const QVariantMap opened { { "id", "S3" }, { "type", "digitalInput" }, { "label", "Door open" }, { "tools", tools },
        { "saveIn", "" }, { "non-blocking", false },
        { "actions", QVariantList { ioAction("o1", "door", "condition", "LL") } } };
    const QVariantMap stop { { "id", "S4" }, { "type", "stopInputPolling" }, { "label", "End of the watch" },
        { "tools", QVariantMap() }, { "destination", "S1" } };
    const QJsonArray nodes
        = SequencerBench::linearSequence("IO1", "io-steps", { polling, door, opened, stop }, { c_toolName });
    m_sequence = m_station->bench().writeSequence(QStringLiteral("IO1"), 1, QStringLiteral("io-steps"), nodes);
    QVERIFY(!m_sequence.isEmpty());
}

void TestIoStepsRun::cleanupTestCase()
{
    if (m_station)
        QVERIFY(m_station->unload());
    m_station.reset();
}

void TestIoStepsRun::aRunFollowsTheDoorWhileTheWatchRunsInTheBackground()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    StationTest::BusCommandLog &results = m_station->bench().resultsManagerCommands();
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("IO1"), 1, QStringLiteral("io-steps"), c_serial));

    // The watch runs in the background while the run waits at the door.
    QVERIFY(results.waitFor(QStringLiteral("UpdatePollingStatus")));
    QCOMPARE(results.last(QStringLiteral("UpdatePollingStatus")),
        QVariantMap({ { "name", "startPolling" }, { "value", "S1" } }));
    QVERIFY(!results.waitFor(QStringLiteral("SequenceEnded"), 1, 1000));

    m_peer.setDiscreteInput(c_doorInput, true);
    // The closed door's level is stored for the run.
    QVERIFY(waitUntil([&] {
        for (const QVariantMap &data : results.data(QStringLiteral("UpdateSequenceData")))
            if (data == QVariantMap({ { "name", "doorLevel" }, { "value", "1" } }))
                return true;
        return false;
    }));
    QVERIFY(!results.waitFor(QStringLiteral("SequenceEnded"), 1, 1000));
    m_peer.setDiscreteInput(c_doorInput, false);
    QVERIFY(results.waitFor(QStringLiteral("SequenceEnded")));
    QCOMPARE(results.last(QStringLiteral("SequenceEnded")).value("doneOk"), QVariant(true));

    QVERIFY(waitUntil([&] {
        return results.data(QStringLiteral("UpdatePollingStatus"))
            .contains(QVariantMap({ { "name", "stopPolling" }, { "value", "S1" } }));
    }));
    // Each action ended done: the door twice, and the guard that was never met.
    QVERIFY(waitUntil([&] { return results.count(QStringLiteral("EndAction")) >= 3; }));
    for (const QVariantMap &action : results.data(QStringLiteral("EndAction")))
        QVERIFY2(action.value("doneOk").toBool(), qPrintable(action.value("actionId").toString()));

    m_station->destroySequencer(sequencer);
}

QTEST_GUILESS_MAIN(TestIoStepsRun)
#include "tst_io_steps_run.moc"
