#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>
#include "run_database.h"
#include "station_chain.h"

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <tessaro_arm_fixture.h>
#include <test_support/wait_helpers.h>
#include <zelto_fixture.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::ModbusTcpPeer;
using ControllerSimulation::QuendoController;
using Request = StationTest::ModbusRequest;

namespace {

const QString c_serial = QStringLiteral("SN0042");
const QUuid c_trayPluginId(QStringLiteral("{4d6c6161-fa2c-42fa-9000-b7ddf321977f}"));
// The Zelto fixture's registers: the program at 10, the alarm at 20.
constexpr int c_trayProgram = 10;
constexpr int c_trayAlarm = 20;
// The point the action stands at, and the tray slot its socket is in.
constexpr int c_pointId = 7;
constexpr int c_bitId = 3;

StationTest::ToolChain armChain(quint16 port)
{
    return { { TessaroArm::c_modbusDriverId, QStringLiteral("ModbusArm"),
                 { { "host", "127.0.0.1" }, { "port", port }, { "httpPort", 8080 } } },
        { TessaroArm::c_tessaroPluginId, QStringLiteral("Tessaro1"), TessaroArm::controller() },
        { TessaroArm::c_positioningPluginId, QStringLiteral("Arm1"), TessaroArm::linearArm() }, {} };
}

StationTest::ToolChain trayChain(quint16 port)
{
    return { { TessaroArm::c_modbusDriverId, QStringLiteral("ModbusTray"), { { "host", "127.0.0.1" }, { "port", port } } },
        { ZeltoTest::c_zeltoPluginId, QStringLiteral("Zelto1"), ZeltoTest::element() },
        { c_trayPluginId, QStringLiteral("Tray1"), {} }, {} };
}

} // namespace

/*
 * A headless station with a positioning arm (tool → Tessaro device →
 * Modbus driver), a bit/socket tray (tool → Zelto device → Modbus driver)
 * and the Quendo screwdriver, each controller a libmodbus peer on
 * 127.0.0.1, built and initialised by the station's own workspace from its
 * element file; and a production run whose tightening step takes its
 * socket from the tray before the screwdriver is freed.
 */
class TestPositioningTrayRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theWorkspaceInitialisesTheArmAndTheTray();
    void theStepWaitsForTheTrayBeforeTightening();
    void theArmReportsWhereItStands();

private:
    //! Requests read from \a peer at \a address, from the \a from-th request on.
    static int readsAt(const ModbusTcpPeer &peer, int address, int from = 0)
    {
        const QList<Request> reads = Request::decoded(peer.requests().mid(from), { 3 });
        return int(std::count_if(reads.cbegin(), reads.cend(), [&](const Request &read) { return read.address == address; }));
    }

    QuendoController m_screwdriver;
    ModbusTcpPeer m_arm { TessaroArm::c_tableSize };
    ModbusTcpPeer m_tray;
    QScopedPointer<HeadlessStation> m_station;
    //! Plays the step's positioning role towards the workspace's arm.
    StationTest::InstructionSender m_armSender;
    QString m_sequence;
};

void TestPositioningTrayRun::initTestCase()
{
    m_screwdriver.setPreset(1, 10.0, 0);
    QVERIFY(m_screwdriver.start());
    m_arm.setServerId(TessaroArm::identification(1234, "TESS-0042"));
    // The arm stands in the target point; the tray's alarm is set.
    m_arm.setHoldingRegister(TessaroArm::c_allPointId, c_pointId);
    m_arm.setHoldingRegister(TessaroArm::c_allPointId + 18, 2);
    m_tray.setHoldingRegister(c_trayProgram, 9);
    m_tray.setHoldingRegister(c_trayAlarm, 1);
    QVERIFY(m_arm.start());
    QVERIFY(m_tray.start());

    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ "plgn_driver_modbus", "plgn_device_quendo", "plgn_tool_velmar_quendo",
        "plgn_step_tightening", "plgn_device_tessaro", "plgn_tool_velmar_positioning", "plgn_device_zelto",
        "plgn_tool_velmar_bitsockettray" }));
    QVERIFY(m_station->addChains(StationTest::QuendoStation::chain(m_screwdriver.port(), QuendoController::deviceConfiguration()),
        { { QStringLiteral("positioning"), armChain(m_arm.port()) }, { QStringLiteral("bitSocket"), trayChain(m_tray.port()) } }));
    // The tray alone guides the step: a step that has the arm starts by loading its points,
    // which tst_positioning_upload_run follows.
    m_sequence = m_station->saveGuidedTighteningSequence(QStringLiteral("E2EP"), QStringLiteral("guided"),
        { StationTest::GuidedAction { { 1, 0, 0 }, c_pointId, c_bitId } }, { QStringLiteral("bitSocket") });
    QVERIFY(!m_sequence.isEmpty());
}

void TestPositioningTrayRun::cleanupTestCase()
{
    m_armSender.leaveBus();
    m_station.reset();
}

void TestPositioningTrayRun::theWorkspaceInitialisesTheArmAndTheTray()
{
    // The arm's "init": the volatile flag cleared, the linear arm's X and Z axes, then 16.
    QList<quint16> axes;
    for (int i = 0; i < 5; ++i)
        axes.append(m_arm.holdingRegister(TessaroArm::c_axesRegister + i));
    QCOMPARE(axes, (QList<quint16> { 6, 0, 0, 5, 2 }));
    QCOMPARE(int(m_arm.holdingRegister(TessaroArm::c_cmdRegister)), 16);
    QVERIFY(!m_arm.requests(17).isEmpty());
    // The tray's "init": program 0.
    QCOMPARE(int(m_tray.holdingRegister(c_trayProgram)), 0);
}

void TestPositioningTrayRun::theStepWaitsForTheTrayBeforeTightening()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    const int trayFrom = m_tray.requests().size();
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("E2EP"), 1, QStringLiteral("guided"), c_serial));

    // The step selects the action's socket, then reads and follows the tray's alarm.
    QVERIFY(StationTest::waitUntil([&] { return m_tray.holdingRegister(c_trayProgram) == c_bitId; }));
    QVERIFY(StationTest::waitUntil([&] { return readsAt(m_tray, c_trayAlarm, trayFrom) >= 3; }));
    // The alarm holds the operator: the screwdriver stays locked.
    QVERIFY(!m_screwdriver.fasteningAllowed());
    const int writesBefore = m_screwdriver.writes().size();
    const int requestsBefore = m_screwdriver.peer().requests().size();

    m_tray.setHoldingRegister(c_trayAlarm, 0);
    int next = -1;
    QVERIFY(StationTest::waitUntil([&] { return (next = m_screwdriver.readyToTighten(requestsBefore, 1)) >= 0; }));
    QVERIFY(m_screwdriver.tighten({ 10.05, 175, true, 0 }) > 0);
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // The screwdriver was freed only once the alarm had gone.
    const QList<QuendoController::Write> writes = m_screwdriver.writes();
    int freed = -1;
    for (int i = 0; i < writes.size() && freed < 0; ++i) {
        if (writes.at(i) == QuendoController::Write { QuendoController::c_lockRegister, 2 })
            freed = i;
    }
    QVERIFY(freed >= writesBefore);

    // The run's database holds the tightening as the screwdriver made it.
    const QStringList parts = m_sequence.split(QLatin1Char('_'));
    const QString database = QDir(m_station->bench().resultsSavePath())
        .filePath(QStringLiteral("%1_%2_%3_%4_O.sqlite").arg(c_serial, parts.value(0), parts.value(1), parts.value(2)));
    QVERIFY2(StationTest::waitUntil([&] { return QFileInfo::exists(database); }), qPrintable(database));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    m_station->destroySequencer(sequencer);
}

void TestPositioningTrayRun::theArmReportsWhereItStands()
{
    // What the step's positioning role asks of the arm the workspace built: its point state, followed.
    QVERIFY(m_armSender.joinBus(m_station->guidanceIds(QStringLiteral("positioning")).tool));
    m_arm.setHoldingRegister(TessaroArm::c_allPointId + 18, 1);
    const auto exchange = m_armSender.send(QStringLiteral("pollPointState"), { { "mode", true } }, true);
    const auto reported = [&](int state) {
        return StationTest::waitUntil([&] {
            return !exchange->replies.isEmpty() && exchange->replies.last().value("pointId").toInt() == c_pointId
                && exchange->replies.last().value("pointState").toInt() == state;
        });
    };
    QVERIFY(reported(1));
    m_arm.setHoldingRegister(TessaroArm::c_allPointId + 18, 2);
    QVERIFY(reported(2));
    QVERIFY(m_armSender.stop(*exchange) != 0);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
}

QTEST_MAIN(TestPositioningTrayRun)
#include "tst_positioning_tray_run.moc"
