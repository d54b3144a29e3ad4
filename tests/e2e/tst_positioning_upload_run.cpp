#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>
#include "run_database.h"
#include "station_chain.h"

#include <sequencer/controller/lib_sequencer.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/scripted_http_server.h>
#include <tessaro_arm_fixture.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::ModbusTcpPeer;
using ControllerSimulation::QuendoController;
using StationTest::ScriptedHttpServer;

namespace {

const QString c_serial = QStringLiteral("SN0077");
// The point of the step's one action, where the operator must bring the arm.
constexpr int c_pointId = 7;

StationTest::ToolChain armChain(quint16 modbusPort, quint16 httpPort)
{
    return { { TessaroArm::c_modbusDriverId, QStringLiteral("ModbusArm"),
                 { { "host", "127.0.0.1" }, { "port", modbusPort }, { "httpPort", httpPort } } },
        { TessaroArm::c_tessaroPluginId, QStringLiteral("Tessaro1"), TessaroArm::controller() },
        { TessaroArm::c_positioningPluginId, QStringLiteral("Arm1"), TessaroArm::linearArm() }, {} };
}

} // namespace

/*
 * A headless station with a positioning arm (tool → Tessaro device →
 * Modbus driver, a libmodbus controller on 127.0.0.1 with its web server,
 * a scripted HTTP server) and the Quendo screwdriver, built and
 * initialised by the station's own workspace from its element file; and a
 * production run whose tightening step first loads its points into the
 * controller over HTTP, then frees the screwdriver only once the arm
 * stands in the action's point.
 */
class TestPositioningUploadRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theRunLoadsItsPointsThenFollowsTheArm();

private:
    void setPointState(int state)
    {
        m_arm.setHoldingRegisters(TessaroArm::c_pointState, { c_pointId, quint16(state) });
        m_arm.setHoldingRegister(TessaroArm::c_allPointId, c_pointId);
        m_arm.setHoldingRegister(TessaroArm::c_allPointId + 18, quint16(state));
    }

    QuendoController m_screwdriver;
    ModbusTcpPeer m_arm { TessaroArm::c_tableSize };
    ScriptedHttpServer m_web;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestPositioningUploadRun::initTestCase()
{
    m_screwdriver.setPreset(1, 10.0, 0);
    QVERIFY(m_screwdriver.start());
    m_arm.setServerId(TessaroArm::identification(1234, "TESS-0077"));
    // The arm stands away from the point.
    setPointState(0);
    QVERIFY(m_arm.start());
    QVERIFY(m_web.isListening());

    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ "plgn_driver_modbus", "plgn_device_quendo", "plgn_tool_velmar_quendo",
        "plgn_step_tightening", "plgn_device_tessaro", "plgn_tool_velmar_positioning" }));
    QVERIFY(m_station->addChains(StationTest::QuendoStation::chain(m_screwdriver.port(), QuendoController::deviceConfiguration()),
        { { QStringLiteral("positioning"), armChain(m_arm.port(), m_web.port()) } }));
    StationTest::GuidedAction action { { 1, 0, 0 }, c_pointId, 0 };
    action.coordinates = QStringLiteral("120,-1,0,35");
    action.tolerances = QStringLiteral("5,5,10,10");
    m_sequence = m_station->saveGuidedTighteningSequence(QStringLiteral("E2EU"), QStringLiteral("upload"), { action },
        { QStringLiteral("positioning") });
    QVERIFY(!m_sequence.isEmpty());
}

void TestPositioningUploadRun::cleanupTestCase()
{
    m_station.reset();
}

void TestPositioningUploadRun::theRunLoadsItsPointsThenFollowsTheArm()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    // The workspace's "init" has configured the arm: volatile flag 0 until the step loads its points.
    QCOMPARE(int(m_arm.holdingRegister(TessaroArm::c_volatileFlag)), 0);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("E2EU"), 1, QStringLiteral("upload"), c_serial));

    // The step's points reach the controller's web server through the arm's whole chain.
    QVERIFY(m_web.waitForRequests(1));
    const ScriptedHttpServer::Request post = m_web.requests().first();
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path, QByteArray("/loadPoints"));
    QCOMPARE(post.contentType(), QByteArray("text/plain"));
    QCOMPARE(post.body, QByteArray("7,120,65535,0,35,5,5,10,10;"));
    // Before it: the memory mode, then every point cleared with the linear arm's X and Z axes.
    QCOMPARE(int(m_arm.holdingRegister(TessaroArm::c_volatileFlag)), 1);
    QList<quint16> axes;
    for (int i = 0; i < 5; ++i)
        axes.append(m_arm.holdingRegister(TessaroArm::c_axesRegister + i));
    QCOMPARE(axes, (QList<quint16> { 6, 0, 0, 5, 2 }));

    // The arm away from the point holds the operator: the screwdriver stays locked until it stands in.
    QVERIFY(!m_screwdriver.fasteningAllowed());
    const int requestsBefore = m_screwdriver.peer().requests().size();
    setPointState(2);
    int next = -1;
    QVERIFY(StationTest::waitUntil([&] { return (next = m_screwdriver.readyToTighten(requestsBefore, 1)) >= 0; }));
    QVERIFY(m_screwdriver.tighten({ 10.05, 175, true, 0 }) > 0);
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    QCOMPARE(m_web.requests().size(), 1);

    // The run's database holds the tightening as the screwdriver made it.
    QString database;
    QVERIFY2(StationTest::waitUntil([&] {
        database = StationTest::findRunDatabase({ m_station->bench().resultsSavePath() }, c_serial, m_sequence);
        // Renamed once the run is over, with its status: O for a good one.
        return database.endsWith(QLatin1String("_O.sqlite"));
    }), qPrintable(database));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestPositioningUploadRun)
#include "tst_positioning_upload_run.moc"
