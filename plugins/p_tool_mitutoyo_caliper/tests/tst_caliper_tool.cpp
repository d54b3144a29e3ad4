/*
 * Drives the loaded plugin from both ends: a test sends a command as the caller, reads from
 * m_bench.sent() what reached the device side, and answers, refuses or pushes data there. One
 * bench and one tool, set up in initTestCase(), serve all the tests. init() empties the record of
 * requests first, so sent().at(0) is the running test's own first request, and cleanup() ends the
 * listening kept in m_listening.
 */
#include <wrench_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/open_orders.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace WrenchToolTest;
using StationTest::LogCapture;

namespace {

const QUuid c_pluginId(QStringLiteral("{21595f2f-8c77-4288-ae49-e4126df86f16}"));

} // namespace

/*
 * The Mitutoyo caliper tool as the station loads it: its identity and
 * commands, its "init", its preset request and the generic start and stop
 * that the receiver cannot serve, and the readings it passes on.
 */
class TestCaliperTool : public QObject
{
    Q_OBJECT

private:
    Bench m_bench { QStringLiteral("plgn_tool_mitutoyo_caliper"), c_pluginId };
    QUuid m_tool;
    // Kept as a member so that cleanup() still reaches the listening when a failed check returns
    // early from the test.
    QSharedPointer<Exchange> m_listening;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theToolIsACaliperWithThreeCommandsOfItsOwn();
    void commandsItLacksAreUnknown_data();
    void commandsItLacksAreUnknown();
    void initAnswersWithoutTheDevice();
    void presetInfoAsksForThePresetParameter_data();
    void presetInfoAsksForThePresetParameter();
    void whatTheReceiverCannotServeEndsWithoutResult_data();
    void whatTheReceiverCannotServeEndsWithoutResult();

    void listeningSubscribesOnTheDevice();
    void eachReadingIsPassedOnWithTheToolsIdentity();
    void aReplyWithoutAReadingIsLogged_data();
    void aReplyWithoutAReadingIsLogged();
    void stopListeningEndsBothListenings();
};

// Qt Test runs this once before the tests and runs none of them when a check here fails.
void TestCaliperTool::initTestCase()
{
    QVERIFY(m_bench.start());
    // The name, serial number and validity date return in
    // eachReadingIsPassedOnWithTheToolsIdentity(), which expects exactly these values in the
    // event.
    m_tool = m_bench.addTool({ { "name", "CAL-1" },
        { "parameters", QVariantMap { { "serialNumber", "SN-9" }, { "validityDate", "2030-01-31" } } } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_bench.joinBus(m_tool));
}

// Runs before each data row too: without it, the second row of a table would read the first row's
// request at index 0.
void TestCaliperTool::init()
{
    m_bench.clearSent();
}

// Runs after failed tests as well. The pointer is null after a test that opened no listening, and
// clearing it keeps the next cleanup from ending the same listening again.
void TestCaliperTool::cleanup()
{
    m_bench.endListening(m_listening);
    m_listening.clear();
}

void TestCaliperTool::theToolIsACaliperWithThreeCommandsOfItsOwn()
{
    // The whole map is compared, so a key too many fails as surely as a wrong value, and the order
    // of the command names counts.
    const QVariantMap expected { { "pluginUuid", c_pluginId }, { "pluginName", "Plugin Tool MitutoyoCaliper" },
        { "pluginType", 0x546F6F6C }, { "pluginVersion", Q_UINT64_C(0x0001000000000000) },
        { "subType", "tightening" }, { "toolType", 8 }, { "typeName", "tightening" },
        { "commands", QStringList { "getPresetInfo", "init", "startListening", "startTightening", "stopTightening" } } };
    QCOMPARE(m_bench.identity(m_tool), expected);
}

void TestCaliperTool::commandsItLacksAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    // Each name serves both as the row's tag and as its data.
    for (const char *command : { "getDirection", "connect", "disconnect" })
        QTest::newRow(command) << command;
}

void TestCaliperTool::commandsItLacksAreUnknown()
{
    QFETCH(QString, command);
    QVERIFY(m_bench.refusesAsUnknown(m_tool, command));
}

// No test code answers for the device here, so "doneOk" has to come from the command itself.
void TestCaliperTool::initAnswersWithoutTheDevice()
{
    QCOMPARE(m_bench.ask("init", {}).value("doneOk"), QVariant(true));
    QVERIFY(StationTest::waitUntil(
        [&] { return StationTest::openOrders(m_bench.instance(m_tool)).isEmpty(); }, StationTest::c_eventuallyMs));
    // The quiet time comes before the count, so that a request sent late would still show up in
    // it.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestCaliperTool::presetInfoAsksForThePresetParameter_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // A QVariant, because the rows hold a number and a string. The test compares them as text, so
    // 4 matches "4".
    QTest::addColumn<QVariant>("asked");
    QTest::newRow("preset") << QVariantMap { { "preset", 4 } } << QVariant(4);
    // What the workspace sends is not what the caliper reads.
    QTest::newRow("prog only") << QVariantMap { { "prog", 1 } } << QVariant(QString());
}

void TestCaliperTool::presetInfoAsksForThePresetParameter()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariant, asked);
    // The exchange stays open while the test plays the device: it reads the request, answers it,
    // and only then takes the result.
    const auto exchange = m_bench.send("getPresetInfo", parameters);
    QVERIFY(m_bench.waitForSent(1));
    const Sent request = m_bench.sent().at(0);
    QCOMPARE(request.name, QStringLiteral("getPresetData"));
    // Comparing the full key list also shows that no parameter besides "pset_id" goes out.
    QCOMPARE(request.parameters.keys(), QStringList { "pset_id" });
    QCOMPARE(request.parameters.value("pset_id").toString(), asked.toString());
    QCOMPARE(request.replyTimeout, 4000);
    // The limits come back under other keys with their numbers unchanged: "torqueMin" 12.5 becomes
    // "GetPresetInfo_Torque_min" 12.5.
    m_bench.answer(request, { { "presetData", QVariantMap { { "torqueMin", 12.5 }, { "torqueMax", 15 } } } });
    QCOMPARE(Bench::resultOf(exchange).value("presetData").toMap(),
        (QVariantMap { { "GetPresetInfo_Torque_min", 12.5 }, { "GetPresetInfo_Torque_max", 15.0 } }));
}

void TestCaliperTool::whatTheReceiverCannotServeEndsWithoutResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("instruction");
    // The key that must be missing from the reply once the device has refused the instruction.
    QTest::addColumn<QString>("result");
    QTest::newRow("preset") << "getPresetInfo" << QVariantMap { { "preset", 1 } } << "getPresetData" << "presetData";
    // The generic start and stop of the tightening-tool base stay in force.
    QTest::newRow("start") << "startTightening" << QVariantMap { { "program", 1 } } << "setProgram" << "lockingData";
    QTest::newRow("stop") << "stopTightening" << QVariantMap() << "setLock" << "lockStatus";
}

void TestCaliperTool::whatTheReceiverCannotServeEndsWithoutResult()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, instruction);
    QFETCH(QString, result);
    const auto exchange = m_bench.send(command, parameters);
    QVERIFY(m_bench.waitForSent(1));
    QCOMPARE(m_bench.sent().at(0).name, instruction);
    // The error carries the id of the recorded request, which ties the refusal to that
    // instruction.
    m_bench.device().error(m_tool, m_bench.sent().at(0).message.id, int(IMessenger::CeUnknownCommand));
    const QVariantMap reply = Bench::resultOf(exchange);
    QVERIFY(!reply.contains(result));
    QCOMPARE(reply.value("doneOk"), QVariant(false));
    QVERIFY(m_bench.nothingMoreWithin(50));
    // Still one request: in the "start" row, neither a lock nor a preset request follows the
    // refused "setProgram".
    QCOMPARE(m_bench.sent().size(), 1);
}

void TestCaliperTool::listeningSubscribesOnTheDevice()
{
    m_listening = m_bench.listen(m_tool);
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(Bench::isSubscription(m_bench.sent().at(0)));
}

void TestCaliperTool::eachReadingIsPassedOnWithTheToolsIdentity()
{
    m_listening = m_bench.listen(m_tool);
    // "toolName" is sent as "dev" to show that the tool's own "CAL-1" replaces it, while the extra
    // "x" passes through untouched.
    m_bench.push({ { "value", 12.34 }, { "frameId", 7u }, { "x", 1 }, { "toolName", "dev" } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap expected { { "value", 12.34 }, { "frameId", 7u }, { "x", 1 }, { "serialNumber", "SN-9" },
        { "validityDate", "2030-01-31" }, { "toolName", "CAL-1" } };
    QCOMPARE(Bench::events(*m_listening).first(), expected);
    // Comparing variants can treat different number types as equal, so the type is checked
    // separately.
    QCOMPARE(Bench::events(*m_listening).first().value("value").userType(), int(QMetaType::Double));

    // Neither judged nor converted; a repeated line number is passed on again.
    m_bench.push({ { "value", 0.0 }, { "frameId", 7u } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(Bench::events(*m_listening).last().value("value"), QVariant(0.0));
    QCOMPARE(Bench::events(*m_listening).last().value("frameId"), QVariant(7u));
}

// A reading needs both "value" and "frameId". Each row leaves out one of them, and both lead to
// the same log line.
void TestCaliperTool::aReplyWithoutAReadingIsLogged_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::newRow("value without frame") << QVariantMap { { "value", 1.5 } };
    QTest::newRow("frame without value") << QVariantMap { { "frameId", 3u } };
}

void TestCaliperTool::aReplyWithoutAReadingIsLogged()
{
    QFETCH(QVariantMap, reply);
    m_listening = m_bench.listen(m_tool);
    // Capturing starts once the listening is open, which keeps the lines logged while opening it
    // out of the count.
    LogCapture log;
    m_bench.push(reply);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("ERROR: No frame provided for instructionId ="), StationTest::c_eventuallyMs);
    const QList<LogCapture::Line> lines = log.linesContaining("No frame provided");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // The logged id is the "parentInstructionId" inside the body of the subscription request, not
    // that message's own id.
    const quint64 instructionId = m_bench.sent().at(0).message.body.value("instructionParameters").toMap()
                                      .value("parentInstructionId").toULongLong();
    QCOMPARE(lines.first().message(), QStringLiteral("ERROR: No frame provided for instructionId = %1").arg(instructionId));
    // Listening goes on.
    m_bench.push({ { "value", 2.5 }, { "frameId", 4u } });
    // A size of 1 also shows that the incomplete reply produced no event of its own.
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(Bench::events(*m_listening).first().value("value"), QVariant(2.5));
}

void TestCaliperTool::stopListeningEndsBothListenings()
{
    m_listening = m_bench.listen(m_tool);
    m_bench.push({ { "value", 1.25 }, { "frameId", 1u } });
    // Waiting for a first reading proves that the listening works before it is stopped; otherwise
    // the silence checked at the end would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    QVERIFY(m_bench.stop(*m_listening) != 0);
    // The step's order ends with a final reply, and the receiver's order is stopped.
    QTRY_VERIFY_WITH_TIMEOUT(Bench::ended(*m_listening), StationTest::c_eventuallyMs);
    QVERIFY(m_bench.waitForSent(2));
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("stopListening"));
    // Index 0 holds the subscription and index 1 the stop, which must name the order that the
    // subscription opened.
    QCOMPARE(m_bench.sent().at(1).parameters.value("orderId").toULongLong(), m_bench.listenOrder());
    // Counted after the final reply has arrived, so that reply cannot be mistaken for one caused
    // by the next push.
    const int before = m_listening->replies.size();
    m_bench.push({ { "value", 1.5 }, { "frameId", 2u } });
    // Passes only when the wait runs out, so a successful run spends the full 150 ms here.
    QVERIFY(!StationTest::waitUntil([&] { return m_listening->replies.size() > before; }, 150));
}

// Qt Test gets an application object without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestCaliperTool)
#include "tst_caliper_tool.moc"
