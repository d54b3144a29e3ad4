#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>
#include "run_database.h"
#include "station_chain.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;
using StationTest::ScriptedDriver;

namespace {

const QString c_serial = QStringLiteral("SN0063");
const QUuid c_artToolPluginId(QStringLiteral("{24564093-4d6f-4b90-8ad2-ec7597dca31d}"));
const QUuid c_artDevicePluginId(QStringLiteral("{8a762018-5221-4cda-9989-4f3bf14074a5}"));
const QUuid c_artElementPluginId(QStringLiteral("{7e3b52c4-1f0a-4d7e-9b6c-a2d41c8f5e37}"));
// The point the action stands at.
constexpr int c_pointId = 7;

StationTest::ToolChain artChain()
{
    return { { c_artElementPluginId, QStringLiteral("ArtController1"), {} },
        { c_artDevicePluginId, QStringLiteral("ArtDevice1"), {} }, { c_artToolPluginId, QStringLiteral("Art1"), {} }, {} };
}

QVariantMap pointState(int pointId, int state, const QString &proximity)
{
    return { { "results",
        QVariantMap { { "pointId", pointId }, { "pointState", state }, { "message", "tracking" }, { "proximity", proximity } } } };
}

} // namespace

/*
 * A headless station whose tightening step follows an ART positioning
 * tool: the ART tool → the ART device → the scripted ART controller
 * element (the lowest element, in place of the component that drives the
 * tracking system), beside the Quendo screwdriver on its libmodbus
 * controller, built and initialised by the station's own workspace from
 * its element file; a production run whose screwdriver is freed once the
 * ART system reports the operator's tool in the action's point.
 */
class TestArtPositioningRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theWorkspaceRegistersTheArtTool();
    void theStepFollowsTheArtPointState();

private:
    QuendoController m_screwdriver;
    QScopedPointer<HeadlessStation> m_station;
    QScopedPointer<ScriptedDriver> m_element;
    //! Plays the workspace towards the ART tool.
    StationTest::InstructionSender m_artSender;
    QString m_sequence;
    //! Made after the station, whose start installs its own message handler.
    QScopedPointer<StationTest::LogCapture> m_log;
};

void TestArtPositioningRun::initTestCase()
{
    m_screwdriver.setPreset(1, 10.0, 0);
    QVERIFY(m_screwdriver.start());

    m_station.reset(new HeadlessStation);
    m_log.reset(new StationTest::LogCapture);
    QVERIFY(m_station->loadPlugins({ "plgn_driver_modbus", "plgn_device_quendo", "plgn_tool_velmar_quendo",
        "plgn_step_tightening", "plgn_test_art_element", "plgn_device_art", "plgn_tool_art_positioning" }));
    // The element says nothing to "addTool": the station is ready once the tool's wait for it is over.
    QVERIFY(m_station->addChains(StationTest::QuendoStation::chain(m_screwdriver.port(), QuendoController::deviceConfiguration()),
        { { QStringLiteral("positioning"), artChain() } }));
    const QUuid elementId = m_station->guidanceIds(QStringLiteral("positioning")).driver;
    m_element.reset(new ScriptedDriver(m_station->bench().manager().instanceOf(elementId)));
    m_sequence = m_station->saveGuidedTighteningSequence(QStringLiteral("E2EA"), QStringLiteral("art"),
        { StationTest::GuidedAction { { 1, 0, 0 }, c_pointId, 0 } }, { QStringLiteral("positioning") });
    QVERIFY(!m_sequence.isEmpty());
}

void TestArtPositioningRun::cleanupTestCase()
{
    m_artSender.leaveBus();
    m_log.reset();
    m_element.reset();
    m_station.reset();
}

void TestArtPositioningRun::theWorkspaceRegistersTheArtTool()
{
    // The workspace's "init" went to the element as the tool's registration, which it left unanswered.
    QVERIFY(StationTest::waitUntil([&] { return m_log->contains(QStringLiteral("did not confirm addTool")); }));
    // The ART tool's name is its element's, as the station configures it.
    m_element->setAnswer(QStringLiteral("addTool"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    QVERIFY(m_artSender.joinBus(m_station->guidanceIds(QStringLiteral("positioning")).tool));
    const auto exchange = m_artSender.send(QStringLiteral("init"), {});
    QVERIFY(m_element->waitForRecords(QStringLiteral("addTool"), 1));
    const ScriptedDriver::Record addTool = m_element->records(QStringLiteral("addTool")).first();
    QCOMPARE(addTool.parameters.value("parameters").toMap().value("toolName"), QVariant(QStringLiteral("Art1")));
    QCOMPARE(addTool.parameters.value("parameters").toMap().value("toolOffset").toDouble(), 20.0);
    QCOMPARE(addTool.replyTimeout, 4000);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(true));
}

void TestArtPositioningRun::theStepFollowsTheArtPointState()
{
    m_element->setAnswer(QStringLiteral("loadPoints"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    m_element->setAnswer(QStringLiteral("setTarget"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    m_element->clearRecords();
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("E2EA"), 1, QStringLiteral("art"), c_serial));

    // The step hands its point to the ART system, then listens for the point state.
    QVERIFY(m_element->waitForRecords(QStringLiteral("loadPoints"), 1));
    const QVariantList points = m_element->records(QStringLiteral("loadPoints")).first().parameters.value("parameters").toMap().value("points").toList();
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.first().toMap().value("pointId").toInt(), c_pointId);
    QVERIFY(m_element->waitForRecords(QStringLiteral("listenEvents"), 1));
    QVERIFY(StationTest::waitUntil([&] { return m_element->openOrders(QStringLiteral("listenEvents")) == 1; }));
    const QVariantMap listen = m_element->records(QStringLiteral("listenEvents")).first().parameters.value("parameters").toMap();
    QCOMPARE(listen.value("toolName"), QVariant(QStringLiteral("Art1")));

    // Away from the point the screwdriver stays locked; in the point it is freed, and it tightens.
    QCOMPARE(m_element->push(QStringLiteral("listenEvents"), pointState(c_pointId, 0, QStringLiteral("out"))), 1);
    QVERIFY(!m_screwdriver.fasteningAllowed());
    const int writesBefore = m_screwdriver.writes().size();
    const int requestsBefore = m_screwdriver.peer().requests().size();
    QCOMPARE(m_element->push(QStringLiteral("listenEvents"), pointState(c_pointId, 2, QStringLiteral("in"))), 1);
    int next = -1;
    QVERIFY(StationTest::waitUntil([&] { return (next = m_screwdriver.readyToTighten(requestsBefore, 1)) >= 0; }));
    QVERIFY(m_screwdriver.tighten({ 10.05, 175, true, 0 }) > 0);
    // The screwdriver was freed only once the tool stood in the point.
    const QList<QuendoController::Write> writes = m_screwdriver.writes();
    int freed = -1;
    for (int i = 0; i < writes.size() && freed < 0; ++i) {
        if (writes.at(i) == QuendoController::Write { QuendoController::c_lockRegister, 2 })
            freed = i;
    }
    QVERIFY(freed >= writesBefore);
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // The step's end stops the listening at the element.
    QVERIFY(m_element->waitForRecords(QStringLiteral("stopListenEvents"), 1));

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

QTEST_MAIN(TestArtPositioningRun)
#include "tst_art_positioning_run.moc"
