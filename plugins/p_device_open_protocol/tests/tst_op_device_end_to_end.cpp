/*
 * Sends "setProgram" and "listenEventsData" orders through one bench and one simulated controller,
 * both kept for the whole run. initTestCase() starts them and waits for the driver's connection;
 * init() then empties the recorded frames and scripts the default answers before each test. A test
 * can therefore count frames from zero and override a single answer. Checks are made on both ends:
 * the replies to the tool and the frames the controller received.
 */
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::OpenProtocolController;

namespace {

const QUuid c_stanleyPlugin(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_openProtocolDriver(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));

// The four MIDs of one subscription: 60 opens it, 61 brings a result, 62 acknowledges that result
// and 63 closes the subscription. The listening tests look for each of these roles by number.
const QVariantMap c_lastResultMids { { "mid_id", 60 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 },
    { "mid_id_unsubscribe", 63 } };

} // namespace

/*
 * The STANLEY device above the real Open Protocol driver, both loaded from
 * their built files, against the controller simulator: what a tool asks
 * reaches the controller as MIDs, and what the controller answers or
 * pushes comes back to the tool.
 */
class TestOpDeviceEndToEnd : public QObject
{
    Q_OBJECT

private:
    OpenProtocolController m_controller;
    DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();
    void setProgramSelectsAJobTheControllerHolds();
    void setProgramRefusesAJobTheControllerLacks();
    void listenPassesPushedResultsUntilStopped();
    void aRefusedSubscriptionEndsTheListening();
};

void TestOpDeviceEndToEnd::initTestCase()
{
    // The simulator has to start first, since its port goes into the device's driver settings
    // below.
    QVERIFY(m_controller.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_open_protocol")) }));
    QVERIFY(m_bench.addDeviceOnDriver(
        c_stanleyPlugin, m_device, c_openProtocolDriver, { { "host", "127.0.0.1" }, { "port", m_controller.port() } }));
    // The driver connects in its own time. Without this wait the first test could send its order
    // before there is a connection.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.acceptedClients(), 1, StationTest::c_eventuallyMs);
}

void TestOpDeviceEndToEnd::init()
{
    // The connection and its simulator outlive each test, so old frames must go or counts such as
    // one MID 30 would include those of earlier tests.
    m_controller.clearFrames();
    // The controller holds the jobs 1, 5 and 7 and accepts their selection.
    m_controller.script(30, { OpenProtocolController::frame(31, "03010507") });
    // In the MID 31 data above, 03 counts the jobs and two digits follow for each. MID 5 accepts
    // the command whose four-digit number it carries, here 0038.
    m_controller.script(38, { OpenProtocolController::frame(5, "0038") });
    m_controller.script(60, { OpenProtocolController::frame(5, "0060") });
}

void TestOpDeviceEndToEnd::setProgramSelectsAJobTheControllerHolds()
{
    const QVariantMap reply = m_bench.ask(m_device, QStringLiteral("setProgram"), { { "program", 5 } });
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    QCOMPARE(m_controller.framesOf(30).size(), 1);
    const QList<OpenProtocolController::Frame> selections = m_controller.framesOf(38);
    QCOMPARE(selections.size(), 1);
    // The job number goes out padded to two digits, as in the list: program 5 becomes "05".
    QCOMPARE(selections.first().data, QByteArray("05"));
}

// Job 3 is not among 1, 5 and 7. The simulator would accept any MID 38, so the refusal can only
// come from the check against the list, and no selection may reach the controller.
void TestOpDeviceEndToEnd::setProgramRefusesAJobTheControllerLacks()
{
    const QVariantMap reply = m_bench.ask(m_device, QStringLiteral("setProgram"), { { "program", 3 } });
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    QVERIFY(m_controller.framesOf(38).isEmpty());
}

void TestOpDeviceEndToEnd::listenPassesPushedResultsUntilStopped()
{
    const auto exchange = m_bench.send(m_device, QStringLiteral("listenEventsData"), c_lastResultMids, 4000);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // The first reply only confirms the subscription: response 0 with no parameters, before any
    // result has been pushed.
    QCOMPARE(exchange->replies.first(), (QVariantMap { { "response_id", 0 }, { "parameters", QVariantMap() } }));

    m_controller.push(OpenProtocolController::lastResultFixture());
    QVERIFY(m_bench.waitForReplies(exchange, 2));
    const QVariantMap result = exchange->replies.at(1);
    QCOMPARE(result.value("response_id").toInt(), 61);
    const QVariantMap fields = result.value("parameters").toMap();
    QCOMPARE(fields.value("9").toByteArray(), QByteArray("1"));
    // Field values stay as the controller's text, so "001234" keeps its leading zeros; reading it
    // as a number would lose them.
    QCOMPARE(fields.value("15").toByteArray(), QByteArray("001234"));
    QCOMPARE(fields.value("spindleId").toInt(), 1);
    // The acknowledgement is sent without the tool asking for it, once per pushed result, and may
    // reach the simulator after the tool has its reply.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(62).size(), 1, StationTest::c_eventuallyMs);

    // Stopping the order must also end the subscription at the controller, which shows as one MID
    // 63.
    m_bench.stop(exchange);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(63).size(), 1, StationTest::c_eventuallyMs);
}

void TestOpDeviceEndToEnd::aRefusedSubscriptionEndsTheListening()
{
    // Takes the place of the acceptance scripted by init(). MID 4 refuses a command: 0060 names
    // the refused MID and the last two digits are the error code. init() scripts the acceptance
    // again before the next test.
    m_controller.script(60, { OpenProtocolController::frame(4, "006001") });
    // Capturing starts before the order is sent, so the error line cannot be missed.
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(m_device, QStringLiteral("listenEventsData"), c_lastResultMids, 4000);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(false));
    // The refusal is not the end of the exchange: a closing reply with "orderFinished" follows.
    // last() is evaluated at every poll, so it sees replies that arrive during the wait.
    QTRY_VERIFY_WITH_TIMEOUT(exchange->replies.last().contains("orderFinished"), StationTest::c_eventuallyMs);
    QCOMPARE(log.count(QStringLiteral("ERROR: Subscription failed for instructionId =")), 1);
}

QTEST_GUILESS_MAIN(TestOpDeviceEndToEnd)
#include "tst_op_device_end_to_end.moc"
