/*
 * Drives the riveter and the nutrunner through the same cases, each against its own scripted
 * controller. initTestCase() builds the chain once, from controller through device to tool, and
 * init() then empties the recorded frames and sets the replies before each data row, so the frame
 * counts checked belong to that row alone. The bool column "riveter" picks the matching controller
 * and tool through controller() and tool(). Each case sends a command to the tool, then checks
 * both the reply or events and the frames that reached the controller.
 */
#include "stanley_tool_bench.h"

#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QtTest>

using namespace StanleyToolTest;
using StationTest::DeviceBench;
using StationTest::OpenProtocolController;

namespace {

const QUuid c_openProtocolDriver(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));

//! MID 13 data of parameter set 005: clockwise, torque 12.50 (in hundredths), target angle 90.
QByteArray parameterSetFive()
{
    // Each field is a two-digit number followed by a value of fixed width, so a value of another
    // length would shift all the fields after it. For example, "07001250" is field 07 with 001250,
    // the torque. The name is padded with spaces, which is why the test trims it.
    return "01005"
           "02Rivet set                "
           "031"
           "0402"
           "05001000"
           "06001500"
           "07001250"
           "0800030"
           "0900090"
           "1000090";
}

} // namespace

/*
 * A STANLEY riveter and a STANLEY nutrunner, each above its own real
 * STANLEY device over the real Open Protocol driver, all loaded from their
 * built files, against the controller simulator on 127.0.0.1: what the
 * step asks of a tool reaches the controller as MIDs, and the results the
 * controller pushes come back to the step as the tool's events.
 */
class TestStanleyToolsEndToEnd : public QObject
{
    Q_OBJECT

private:
    OpenProtocolController &controller(bool riveter) { return riveter ? m_riveterController : m_nutrunnerController; }
    const QUuid &tool(bool riveter) const { return riveter ? m_riveter : m_nutrunner; }
    void bothTools();

    OpenProtocolController m_riveterController;
    OpenProtocolController m_nutrunnerController;
    // Declared after the controllers, so it is destroyed before them and the simulators outlive
    // the devices connected to them.
    DeviceBench m_bench;
    SummaryTranslator m_translator;
    const QUuid m_riveter = QUuid::createUuid();
    const QUuid m_nutrunner = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();
    void startTighteningGetsTheProgramsParameterSet_data();
    void startTighteningGetsTheProgramsParameterSet();
    void initLocksTheSpindle_data();
    void initLocksTheSpindle();
    void getPresetInfoAndDirectionReadTheParameterSet_data();
    void getPresetInfoAndDirectionReadTheParameterSet();
    void pushedResultsBecomeEventsUntilStopped_data();
    void pushedResultsBecomeEventsUntilStopped();
};

// The column name must match the QFETCH in each case, and the rows run in this order: riveter,
// then nutrunner.
void TestStanleyToolsEndToEnd::bothTools()
{
    QTest::addColumn<bool>("riveter");
    QTest::newRow("riveter") << true;
    QTest::newRow("nutrunner") << false;
}

void TestStanleyToolsEndToEnd::initTestCase()
{
    // Supplies the text behind the riveter's "abstract"; without a translation, summary() returns
    // the bare text id and the check on that entry fails.
    QCoreApplication::installTranslator(&m_translator);
    QVERIFY(m_riveterController.start());
    QVERIFY(m_nutrunnerController.start());
    QVERIFY(m_bench.start(pluginFiles({ StationTest::pluginFile(QStringLiteral("plgn_driver_open_protocol")) })));
    for (bool riveter : { true, false }) {
        const QUuid device = QUuid::createUuid();
        // The controllers are already started here, because the device needs the port to connect
        // to.
        QVERIFY(m_bench.addDeviceOnDriver(c_devicePlugin, device, c_openProtocolDriver,
            { { "host", "127.0.0.1" }, { "port", controller(riveter).port() } }));
        // Exactly one client on each controller shows that each device has reached its own
        // simulator before a tool is put on top of it.
        QTRY_COMPARE_WITH_TIMEOUT(controller(riveter).acceptedClients(), 1, StationTest::c_eventuallyMs);
        QVERIFY(m_bench.addUpper(riveter ? c_riveterPlugin : c_nutrunnerPlugin, tool(riveter),
            { { "device", device } }, toolParameters()));
    }
}

void TestStanleyToolsEndToEnd::init()
{
    for (bool riveter : { true, false }) {
        OpenProtocolController &peer = controller(riveter);
        peer.clearFrames();
        // The controller holds the jobs 1, 5 and 7 and the parameter sets 1, 4 and 5.
        peer.script(30, { OpenProtocolController::frame(31, "03010507") });
        // MID 5 accepts a command and carries the number of the MID it accepts, hence "0038" here
        // and "0060" and "0063" below.
        peer.script(38, { OpenProtocolController::frame(5, "0038") });
        // A three-digit count comes before three-digit ids: 003, then 001, 004 and 005. The job
        // list above uses two digits throughout: 03, then 01, 05 and 07.
        peer.script(10, { OpenProtocolController::frame(11, "003001004005") });
        peer.script(12, { OpenProtocolController::frame(13, parameterSetFive()) });
        peer.script(60, { OpenProtocolController::frame(5, "0060") });
        peer.script(63, { OpenProtocolController::frame(5, "0063") });
    }
}

void TestStanleyToolsEndToEnd::startTighteningGetsTheProgramsParameterSet_data()
{
    bothTools();
}

void TestStanleyToolsEndToEnd::startTighteningGetsTheProgramsParameterSet()
{
    QFETCH(bool, riveter);
    OpenProtocolController &peer = controller(riveter);
    // Program 5 is in both the job list and the parameter set list set up by init().
    const auto exchange
        = m_bench.send(tool(riveter), QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1, StationTest::c_eventuallyMs));
    const QVariantMap reply = exchange->replies.first();
    QCOMPARE(reply.value("lockingData").toMap().value("lockStatus"), QVariant("unlocked"));
    const QVariantMap preset = reply.value("presetData").toMap();
    QCOMPARE(preset.value("name").toString().trimmed(), QStringLiteral("Rivet set"));
    // The torque stays in hundredths here, whereas getPresetInfo gives the same field as 12.5.
    QCOMPARE(preset.value("torque").toUInt(), 1250u);

    // Job 5 selected, the tool enabled, and the program's own set read.
    QCOMPARE(peer.framesOf(38).size(), 1);
    QCOMPARE(peer.framesOf(38).first().data, QByteArray("05"));
    QCOMPARE(peer.framesOf(43).size(), 1);
    QCOMPARE(peer.framesOf(12).size(), 1);
    // Job numbers travel as two digits and set numbers as three, so program 5 is "05" in MID 38
    // but "005" here.
    QCOMPARE(peer.framesOf(12).first().data, QByteArray("005"));
}

void TestStanleyToolsEndToEnd::initLocksTheSpindle_data()
{
    bothTools();
}

void TestStanleyToolsEndToEnd::initLocksTheSpindle()
{
    QFETCH(bool, riveter);
    const QVariantMap reply = m_bench.ask(tool(riveter), QStringLiteral("init"), {});
    QCOMPARE(reply.value("doneOk"), QVariant(true));
    // MID 42 disables the tool and MID 43 enables it. Nothing waits here, so the frame must have
    // arrived by the time the reply is in.
    QCOMPARE(controller(riveter).framesOf(42).size(), 1);
    QVERIFY(controller(riveter).framesOf(43).isEmpty());
}

void TestStanleyToolsEndToEnd::getPresetInfoAndDirectionReadTheParameterSet_data()
{
    bothTools();
}

void TestStanleyToolsEndToEnd::getPresetInfoAndDirectionReadTheParameterSet()
{
    QFETCH(bool, riveter);
    const QVariantMap info = m_bench.ask(tool(riveter), QStringLiteral("getPresetInfo"), { { "prog", 5 } });
    // The whole map is compared, so an extra entry fails the case too.
    QCOMPARE(info.value("presetData").toMap(),
        (QVariantMap { { "GetPresetInfo_Target_torque", 12.5 }, { "GetPresetInfo_Target_Angle", 90 } }));
    // The direction is that of the device's default parameter set, 1; the simulator answers every set alike.
    const QVariantMap direction = m_bench.ask(tool(riveter), QStringLiteral("getDirection"), {});
    // False stands for clockwise, the direction in the scripted set.
    QCOMPARE(direction.value("direction"), QVariant(false));
    // The last frame is taken because getPresetInfo may have sent its own MID 12 for set 005
    // before.
    QCOMPARE(controller(riveter).framesOf(12).last().data, QByteArray("001"));
}

void TestStanleyToolsEndToEnd::pushedResultsBecomeEventsUntilStopped_data()
{
    bothTools();
}

void TestStanleyToolsEndToEnd::pushedResultsBecomeEventsUntilStopped()
{
    QFETCH(bool, riveter);
    OpenProtocolController &peer = controller(riveter);
    const auto exchange = m_bench.send(tool(riveter), QStringLiteral("startListening"), {});
    // The result is pushed only once the subscription, MID 60, has reached the controller.
    QTRY_COMPARE_WITH_TIMEOUT(peer.framesOf(60).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(peer.framesOf(60).first().revision, 1);

    peer.push(OpenProtocolController::lastResultFixture());
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    // MID 62 is the tool side's acknowledgement of the pushed result.
    QTRY_COMPARE_WITH_TIMEOUT(peer.framesOf(62).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = events(*exchange).first();
    QCOMPARE(event.value("eventCountNo"), QVariant(0ull));
    QCOMPARE(event.value("presetNo"), QVariant(1u));
    QCOMPARE(event.value("status"), QVariant(1));
    QCOMPARE(event.value("toolName"), QVariant("R1"));
    if (riveter) {
        // Both tools get the same pushed result; the riveter reads its torque field as force and
        // its angle field as stroke. The summary divides the force by 100, so 1234 becomes 12.34.
        QCOMPARE(event.value("force"), QVariant(1234u));
        QCOMPARE(event.value("stroke"), QVariant(190u));
        QCOMPARE(event.value("abstract"), QVariant("Prog 1 F 12.34N S 190"));
    } else {
        QCOMPARE(event.value("convertedTorque"), QVariant(1234u));
        QCOMPARE(event.value("snugTorqueAngle"), QVariant(190u));
    }

    // Stopping must cancel the subscription with MID 63 and close the exchange.
    m_bench.stop(exchange);
    QTRY_COMPARE_WITH_TIMEOUT(peer.framesOf(63).size(), 1, StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
    // Checked after the close, so that stopping is shown to add no further event.
    QCOMPARE(events(*exchange).size(), 1);
}

QTEST_GUILESS_MAIN(TestStanleyToolsEndToEnd)
#include "tst_stanley_tools_end_to_end.moc"
