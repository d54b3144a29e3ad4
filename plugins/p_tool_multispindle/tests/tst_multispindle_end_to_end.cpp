/*
 * Drives a two-spindle tightening tool through whole commands and checks both ends: the frames the
 * simulated controller receives and the replies the caller gets. One controller, one bench and one
 * tool serve all the tests, so initTestCase opens the connection once, while init empties the
 * recorded frames and scripts the controller's answers anew before each test. A test sends a
 * command on the tool, pushes results from the controller where needed, and reads the outcome from
 * the exchange. Result numbers run on between listenings, so the order of the tests matters.
 */
#include <device_bench.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::OpenProtocolController;

namespace {

const QUuid c_toolPlugin(QStringLiteral("{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}"));
const QUuid c_devicePlugin(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_openProtocolDriver(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));

//! MID 13 data of parameter set 005: torque 12.50 (in hundredths), target angle 90.
QByteArray parameterSetFive()
{
    // Each piece is a two-digit field number followed by its value: "07001250" is field 07 with
    // 001250, the 1250 that startTighteningReadiesBothSpindles expects as torque. The name is
    // padded with blanks because the fields have fixed widths, and a shorter one would shift all
    // that follows.
    return "01005"
           "02Wheel nuts               "
           "031"
           "0402"
           "05001000"
           "06001500"
           "07001250"
           "0800030"
           "0900090"
           "1000090";
}

//! The last tightening result of \a spindle, with \a torque (six digits) in field 15.
QByteArray resultOf(int spindle, const QByteArray &torque)
{
    // The first 20 bytes are the fixture's own header, dropped because frame() writes a new one
    // for the wanted spindle. The torque must keep its six digits, or the fields after it would
    // move.
    const QByteArray data = OpenProtocolController::lastResultFixture().mid(20).replace("15001234", "15" + torque);
    return OpenProtocolController::frame(61, data, 1, spindle);
}

//! The distinct "eventData" maps of \a exchange, in order.
QList<QVariantMap> events(const DeviceBench::Exchange &exchange)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : exchange.replies) {
        const QVariant event = reply.value(QStringLiteral("eventData"));
        // Only the event found last is compared, so replies A, A, B, A give A, B, A. That is
        // enough to drop a reply that merely repeats the one before it.
        if (event.isValid() && (found.isEmpty() || found.last() != event.toMap()))
            found.append(event.toMap());
    }
    return found;
}

} // namespace

/*
 * A two-spindle multispindle tool above the real STANLEY controller device
 * over the real Open Protocol driver, all loaded from their built files,
 * against the controller simulator on 127.0.0.1: each spindle's MIDs reach
 * the controller on that spindle, and each spindle hears only its own
 * results, acknowledged on its spindle.
 */
class TestMultispindleEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Declared before the bench, so it is destroyed after it: the devices on the bench go while
    // their controller still exists.
    OpenProtocolController m_controller;
    DeviceBench m_bench;
    // Made once per test object, so every test addresses the tool that initTestCase added.
    const QUuid m_tool = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();
    void startTighteningReadiesBothSpindles();
    void eachSpindleReportsIntoOneCycle();
    void theSpindlesShareTheControllersOneSubscription();
};

void TestMultispindleEndToEnd::initTestCase()
{
    // The controller must listen first, since the device is configured with its port.
    QVERIFY(m_controller.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_open_protocol")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_multispindle")) }));
    // The tool names this id as its "device", which is what places it above the controller device.
    const QUuid device = QUuid::createUuid();
    QVERIFY(m_bench.addDeviceOnDriver(
        c_devicePlugin, device, c_openProtocolDriver, { { "host", "127.0.0.1" }, { "port", m_controller.port() } }));
    // The tool is added only once the connection stands, and exactly one client may connect: both
    // spindles use the same connection.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.acceptedClients(), 1, StationTest::c_eventuallyMs);
    QVERIFY(m_bench.addUpper(c_toolPlugin, m_tool, { { "device", device } },
        { { "name", "MS1" }, { "parameters", QVariantMap { { "spindleNumber", 2 }, { "serialNumber", "SN-2" } } } }));
}

void TestMultispindleEndToEnd::init()
{
    // The connection stays open between tests, so without this the frame counts below would
    // include those of earlier tests.
    m_controller.clearFrames();
    // The controller holds the jobs 1, 5 and 7 and the parameter sets 1, 4 and 5.
    m_controller.script(30, { OpenProtocolController::frame(31, "03010507") });
    // MID 5 accepts a command and carries the number of the MID it accepts, here 0038.
    m_controller.script(38, { OpenProtocolController::frame(5, "0038") });
    // The list begins with its length: 003, then the sets 001, 004 and 005.
    m_controller.script(10, { OpenProtocolController::frame(11, "003001004005") });
    m_controller.script(12, { OpenProtocolController::frame(13, parameterSetFive()) });
    m_controller.script(60, { OpenProtocolController::frame(5, "0060") });
    m_controller.script(63, { OpenProtocolController::frame(5, "0063") });
}

void TestMultispindleEndToEnd::startTighteningReadiesBothSpindles()
{
    // Program 5 is looked up both ways: it goes out as job "05" in MID 38 and as parameter set
    // "005" in MID 12.
    const auto exchange = m_bench.send(m_tool, QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1, StationTest::c_eventuallyMs));
    const QVariantMap reply = exchange->replies.first();
    QCOMPARE(reply.value("doneOk"), QVariant(true));
    QCOMPARE(reply.value("lockingData").toMap().value("lockStatus"), QVariant("unlocked"));
    QCOMPARE(reply.value("presetData").toMap().value("torque").toUInt(), 1250u);

    // Job 5 on each spindle, both enabled after, and the program's own set read from spindle 1.
    const QList<OpenProtocolController::Frame> selections = m_controller.framesOf(38);
    // The size is checked before the frames are read by index, as at() needs an existing one.
    QCOMPARE(selections.size(), 2);
    QCOMPARE(selections.at(0).spindle, 1);
    QCOMPARE(selections.at(1).spindle, 2);
    QCOMPARE(selections.at(1).data, QByteArray("05"));
    const QList<OpenProtocolController::Frame> enabled = m_controller.framesOf(43);
    QCOMPARE(enabled.size(), 2);
    QCOMPARE(enabled.at(0).spindle, 1);
    QCOMPARE(enabled.at(1).spindle, 2);
    QCOMPARE(m_controller.framesOf(12).size(), 1);
    QCOMPARE(m_controller.framesOf(12).first().data, QByteArray("005"));
    // lastSelection ends on the last MID 38, while firstEnable keeps the first MID 43, 0 meaning
    // none seen yet. With selections at 2 and 3 and enables at 4 and 5 the check is 3 < 4. It
    // fails if a spindle is enabled before the other one's job is selected.
    int lastSelection = 0;
    int firstEnable = 0;
    for (int i = 0; i < m_controller.frames().size(); ++i) {
        const int mid = m_controller.frames().at(i).mid;
        if (mid == 38)
            lastSelection = i;
        if (mid == 43 && firstEnable == 0)
            firstEnable = i;
    }
    QVERIFY(lastSelection < firstEnable);
}

void TestMultispindleEndToEnd::eachSpindleReportsIntoOneCycle()
{
    const auto exchange = m_bench.send(m_tool, QStringLiteral("startListening"), {});
    // One subscription for the connection, which both spindles' listenings share.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(60).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller.framesOf(60).at(0).spindle, 1);
    // Let both subscriptions be accepted before the controller pushes.
    QVERIFY(m_bench.waitForReplies(exchange, 0));

    // Spindle 2 reports first, so that the order of arrival differs from the order of the
    // spindles.
    m_controller.push(resultOf(2, "002000"));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(62).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller.framesOf(62).first().spindle, 2);
    // The result is acknowledged at once but must not be reported yet: the cycle still lacks
    // spindle 1.
    QVERIFY(!StationTest::waitUntil([&] { return !events(*exchange).isEmpty(); }, 200));
    m_controller.push(resultOf(1, "001000"));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(62).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller.framesOf(62).last().spindle, 1);

    const QVariantMap cycle = events(*exchange).first();
    // Spindle 1's result forms the cycle itself, and the other spindle's goes into "annexData".
    QCOMPARE(cycle.value("spindleId"), QVariant(1));
    QCOMPARE(cycle.value("convertedTorque"), QVariant(1000u));
    QCOMPARE(cycle.value("status"), QVariant(1));
    QCOMPARE(cycle.value("serialNumber"), QVariant("SN-2"));
    const QVariantList annexes = cycle.value("annexData").toList();
    QCOMPARE(annexes.size(), 1);
    QCOMPARE(annexes.first().toMap().value("spindleId"), QVariant(2));
    QCOMPARE(annexes.first().toMap().value("convertedTorque"), QVariant(2000u));
    // Results are numbered as they arrive, so spindle 2 holds number 0. This holds only while no
    // earlier test pushes a result to the tool.
    QCOMPARE(annexes.first().toMap().value("eventCountNo"), QVariant(0ull));

    QVERIFY(m_bench.stopAndWait(exchange));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(63).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).size(), 1);
}

void TestMultispindleEndToEnd::theSpindlesShareTheControllersOneSubscription()
{
    // A controller that holds one subscription per connection: a second one
    // is answered MID 0004 error 09, and one unsubscription ends it for all.
    m_controller.clearScript(60);
    // Without these scripted answers the simulator's own subscription handling decides the reply.
    m_controller.clearScript(63);
    m_controller.setSubscriptionsHeld(true);
    const auto exchange = m_bench.send(m_tool, QStringLiteral("startListening"), {});
    QTRY_VERIFY_WITH_TIMEOUT(m_controller.isSubscribed(), StationTest::c_eventuallyMs);
    QVERIFY(m_bench.waitForReplies(exchange, 0));
    QCOMPARE(m_controller.framesOf(60).size(), 1);

    // Both spindles' results make one cycle.
    QVERIFY(m_controller.pushSubscribed(resultOf(2, "002100")));
    QVERIFY(m_controller.pushSubscribed(resultOf(1, "001100")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap cycle = events(*exchange).first();
    QCOMPARE(cycle.value("convertedTorque"), QVariant(1100u));
    // value(0) gives an invalid variant when there is no annex, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(cycle.value("annexData").toList().value(0).toMap().value("convertedTorque"), QVariant(2100u));
    // A refused second subscription would have ended the listening; it must still be running, with
    // nothing unsubscribed.
    QVERIFY(!exchange->replies.last().contains("orderFinished"));
    QCOMPARE(m_controller.framesOf(63).size(), 0);

    QVERIFY(m_bench.stopAndWait(exchange));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(63).size(), 1, StationTest::c_eventuallyMs);
    QVERIFY(!m_controller.isSubscribed());
    // The controller outlives this test, so the mode is switched off again.
    m_controller.setSubscriptionsHeld(false);
}

QTEST_GUILESS_MAIN(TestMultispindleEndToEnd)
#include "tst_multispindle_end_to_end.moc"
