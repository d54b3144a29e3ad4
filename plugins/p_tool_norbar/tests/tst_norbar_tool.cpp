/*
 * Plays the device's side against one running Norbar tool: a test sends a command through the
 * Bench, reads the instructions the tool puts out, answers them and compares the result, the
 * instruction names and the log. The Bench and its tool are set up once and shared by the tests,
 * while the list of sent instructions is cleared before each one, so that index 0 is the test's
 * own first instruction. Step numbers tie the parts together: the same index picks an instruction
 * name in c_chain, its answer in goodAnswer() and its place in the sent list.
 */
#include <wrench_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/open_orders.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace WrenchToolTest;
using StationTest::LogCapture;

namespace {

const QUuid c_pluginId(QStringLiteral("{0b4346b0-40e8-4b15-bf9a-52189d73900e}"));
// Compared as a whole text in aChainThatStopsIsNoInit(), so the double spaces around the name
// count; NB-1 is the name that initTestCase() gives the tool.
const QString c_noSerialLine = QStringLiteral("[Tool Norbar] ERROR: Tool  \"NB-1\"  does not have a serial Id");
const QString c_initOk = QStringLiteral("[TOOL NORBAR] INIT OK");
const QString c_initFailed = QStringLiteral("[TOOL NORBAR] INIT FAILED");
// The order matters: an entry's index is the step number used by goodAnswer(), initUpTo() and the
// data rows, and a stopped chain is expected to be a prefix of this list.
const QStringList c_chain { "checkSerialId", "searchAndConnect", "listProgram", "sendInitConfig",
    "setKeepAliveFonction" };

//! The answer of each step of the chain that lets it go on.
QVariantMap goodAnswer(int step)
{
    // The cases follow the indexes of c_chain; the default serves step 4, the keep-alive, for
    // which success alone is enough.
    switch (step) {
    case 0:
        return { { "serialId", "SN123" }, { "cmd_success", true } };
    case 1:
        // Both flags raised: success is read first.
        return { { "cmd_success", true }, { "failed", true } };
    case 2:
        return { { "cmd_success", true }, { "programList", QVariantList { QVariantMap { { "progId", 1 } } } } };
    case 3:
        return { { "cmd_success", true }, { "failed", false } };
    default:
        return { { "cmd_success", true } };
    }
}

} // namespace

/*
 * The Norbar tool as the station loads it: identity and commands, the
 * direction it answers by itself, the chain of device instructions of its
 * "init" with each way the Haitor device can answer a step, and
 * "getPresetInfo".
 */
class TestNorbarTool : public QObject
{
    Q_OBJECT

private:
    //! Starts "init" and answers the first \a steps steps of the chain well.
    QSharedPointer<Exchange> initUpTo(int steps, const QVariantMap &parameters = {});
    QStringList lines(const LogCapture &log) const;

    Bench m_bench { QStringLiteral("plgn_tool_norbar"), c_pluginId };
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();

    void theToolHasItsIdentityAndSixCommands();
    void elementCommandsAreUnknown_data();
    void elementCommandsAreUnknown();
    void getDirectionAnswersClockwiseWithoutTheDevice();

    void initBringsTheWrenchUp();
    void aChainThatStopsIsNoInit_data();
    void aChainThatStopsIsNoInit();
    void aStepThatFailsOnTheBusEndsTheChain_data();
    void aStepThatFailsOnTheBusEndsTheChain();
    void aRepeatedAnswerMovesTheChainOnce();

    void presetInfoShowsWholeUnits_data();
    void presetInfoShowsWholeUnits();
    void aMalformedPresetReplyIsNoResult_data();
    void aMalformedPresetReplyIsNoResult();
};

// Answers each step only once its instruction has been sent, then waits for the next one but
// leaves it unanswered. With steps 2 it answers "checkSerialId" and "searchAndConnect" and returns
// with "listProgram" pending. It needs an empty sent list at the start, because it takes
// sent().at(step) as the instruction of that step.
QSharedPointer<Exchange> TestNorbarTool::initUpTo(int steps, const QVariantMap &parameters)
{
    const auto exchange = m_bench.send("init", parameters);
    for (int step = 0; step < steps; ++step) {
        // A time-out returns early without failing the test, as QVERIFY cannot be used in a
        // function that returns a value; callers find out by checking the number of sent
        // instructions.
        if (!m_bench.waitForSent(step + 1))
            return exchange;
        m_bench.answer(m_bench.sent().at(step), goodAnswer(step));
    }
    // With the whole chain answered there is no further instruction to wait for.
    if (steps < c_chain.size())
        m_bench.waitForSent(steps + 1);
    return exchange;
}

// Gathers the texts of both spellings, since the error line says "Norbar" and the INIT lines
// "NORBAR". The result is grouped by spelling, not by time, and a text with both would be listed
// twice.
QStringList TestNorbarTool::lines(const LogCapture &log) const
{
    QStringList found;
    for (const LogCapture::Line &line : log.linesContaining("Norbar"))
        found.append(line.text);
    for (const LogCapture::Line &line : log.linesContaining("NORBAR"))
        found.append(line.text);
    return found;
}

void TestNorbarTool::initTestCase()
{
    // The order is needed: the bench runs before the tool is added, and the tool's id is needed to
    // join the bus. A failure here makes Qt Test skip the test functions.
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "NB-1" } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestNorbarTool::init()
{
    // Qt Test calls this before each test function and each data row, so instructions of an
    // earlier row don't shift the indexes.
    m_bench.clearSent();
}

void TestNorbarTool::theToolHasItsIdentityAndSixCommands()
{
    // The maps are compared whole, so an extra or missing key fails as well, and the command list
    // must match in order too.
    const QVariantMap expected { { "pluginUuid", c_pluginId }, { "pluginName", "Plugin Tool Norbar" },
        { "pluginType", 0x546F6F6C }, { "pluginVersion", Q_UINT64_C(0x0001000000000000) },
        { "subType", "tightening" }, { "toolType", 0 }, { "typeName", "tightening" },
        { "commands", QStringList { "getDirection", "getPresetInfo", "init", "startListening", "startTightening", "stopTightening" } } };
    QCOMPARE(m_bench.identity(m_tool), expected);
}

void TestNorbarTool::elementCommandsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    // Each row is named after its command, so a failure report tells which one was accepted.
    for (const char *command : { "connect", "disconnect", "setLock" })
        QTest::newRow(command) << command;
}

void TestNorbarTool::elementCommandsAreUnknown()
{
    QFETCH(QString, command);
    QVERIFY(m_bench.refusesAsUnknown(m_tool, command));
}

void TestNorbarTool::getDirectionAnswersClockwiseWithoutTheDevice()
{
    const QVariantMap reply = m_bench.ask("getDirection", {});
    QCOMPARE(reply.value("direction"), QVariant(1));
    // QVariant equality can convert between number types, so a double 1.0 would pass the line
    // above; the type needs its own check.
    QCOMPARE(reply.value("direction").userType(), int(QMetaType::Int));
    // No device reply will come to end this order, so the test polls until the tool has dropped it
    // by itself.
    QVERIFY(StationTest::waitUntil(
        [&] { return StationTest::openOrders(m_bench.instance(m_tool)).isEmpty(); }, StationTest::c_eventuallyMs));
    // The pause gives a late instruction time to show up before the count is compared with zero.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestNorbarTool::initBringsTheWrenchUp()
{
    // Must exist before "init" is sent, to catch the lines logged during the chain.
    LogCapture log;
    // Answers four of the five steps, which leaves "setKeepAliveFonction" sent and pending.
    const auto exchange = initUpTo(c_chain.size() - 1);
    // The start-up dialogue is reported before the keep-alive is asked for.
    QCOMPARE(m_bench.sent().size(), c_chain.size());
    QCOMPARE(log.count(c_initOk), 1);
    // Only this last answer completes the run; doneOk is read after it.
    m_bench.answer(m_bench.sent().last(), goodAnswer(c_chain.size() - 1));
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(true));

    QCOMPARE(m_bench.sentNames(), c_chain);
    const QList<Sent> sent = m_bench.sent();
    for (int step = 0; step < c_chain.size(); ++step) {
        // Without a "replyTimeout" parameter in "init" each step waits 4000 ms;
        // aStepThatFailsOnTheBusEndsTheChain() covers a run that brings its own.
        QCOMPARE(sent.at(step).replyTimeout, 4000);
        if (step < c_chain.size() - 1)
            QCOMPARE(sent.at(step).parameters, QVariantMap());
    }
    QCOMPARE(sent.last().parameters, (QVariantMap { { "frame", "DI:C\r\n" }, { "responseFrame", "OK:" } }));
    // Comparing the full list also proves that a good start logs no other Norbar line.
    QCOMPARE(lines(log), QStringList { c_initOk });
    QCOMPARE(log.linesContaining(c_initOk).first().text, c_initOk);
    QVERIFY(m_bench.nothingMoreWithin(50));
}

// The column "step" is the index of the step that gets the bad answer, after good answers to those
// before it; "logged" is the complete list of expected Norbar lines.
void TestNorbarTool::aChainThatStopsIsNoInit_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QStringList>("logged");
    const QStringList none;
    // This row and the next show that step 0 needs both a non-empty serial id and success: either
    // one missing gives the same log line.
    QTest::newRow("empty serial id") << 0 << QVariantMap { { "cmd_success", true }, { "serialId", "" } }
                                     << QStringList { c_noSerialLine };
    QTest::newRow("serial id without success")
        << 0 << QVariantMap { { "cmd_success", false }, { "serialId", "SN123" } } << QStringList { c_noSerialLine };
    QTest::newRow("wrench not found") << 1 << QVariantMap { { "cmd_success", false }, { "failed", true } } << none;
    QTest::newRow("connection with neither flag")
        << 1 << QVariantMap { { "cmd_success", false }, { "failed", false } } << none;
    QTest::newRow("program list without success")
        << 2 << QVariantMap { { "cmd_success", false }, { "failed", true } } << none;
    // At step 3 the failure line depends on "failed" being raised; the next row, with neither
    // flag, stops the chain just the same but logs nothing.
    QTest::newRow("start-up dialogue refused")
        << 3 << QVariantMap { { "cmd_success", false }, { "failed", true } } << QStringList { c_initFailed };
    QTest::newRow("start-up dialogue with neither flag")
        << 3 << QVariantMap { { "cmd_success", false }, { "failed", false } } << none;
    // INIT OK is already logged by the good answer to step 3, yet the run as a whole still ends
    // with doneOk false.
    QTest::newRow("keep-alive refused") << 4 << QVariantMap { { "cmd_success", false } } << QStringList { c_initOk };
}

void TestNorbarTool::aChainThatStopsIsNoInit()
{
    QFETCH(int, step);
    QFETCH(QVariantMap, answer);
    QFETCH(QStringList, logged);
    LogCapture log;
    const auto exchange = initUpTo(step);
    // Guards the at(step) below, as initUpTo() does not report a time-out itself.
    QCOMPARE(m_bench.sent().size(), step + 1);
    m_bench.answer(m_bench.sent().at(step), answer);
    // The workspace is told the wrench is not ready.
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(false));
    QVERIFY(m_bench.nothingMoreWithin(100));
    // For step 1 the expected names are "checkSerialId" and "searchAndConnect": nothing follows
    // the step that stopped.
    QCOMPARE(m_bench.sentNames(), c_chain.mid(0, step + 1));
    QCOMPARE(lines(log), logged);
}

// A silent row has its instruction accepted but never answered; the others get an error from the
// bus.
void TestNorbarTool::aStepThatFailsOnTheBusEndsTheChain_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("silent");
    QTest::newRow("serial id, bus error") << 0 << false;
    QTest::newRow("connection, silence") << 1 << true;
    QTest::newRow("program list, bus error") << 2 << false;
    QTest::newRow("keep-alive, silence") << 4 << true;
}

void TestNorbarTool::aStepThatFailsOnTheBusEndsTheChain()
{
    QFETCH(int, step);
    QFETCH(bool, silent);
    // The run's own reply time-out bounds each step's wait to 0.9 of it.
    const auto exchange = initUpTo(step, { { "replyTimeout", 1000 } });
    const Sent failing = m_bench.sent().at(step);
    QCOMPARE(failing.replyTimeout, 900);
    // After a bare accept only the 900 ms time-out can end the step, whereas the error ends it
    // without that wait.
    if (silent)
        m_bench.accept(failing);
    else
        m_bench.device().error(m_tool, failing.message.id, int(IMessenger::CeUnknownCommand));
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(false));
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(m_bench.sentNames(), c_chain.mid(0, step + 1));
}

// Step 1 is accepted as an order that stays open, so its good answer can arrive more than once.
// The second one must not send "listProgram" again or skip ahead.
void TestNorbarTool::aRepeatedAnswerMovesTheChainOnce()
{
    const auto exchange = initUpTo(1);
    // A device order that keeps running repeats its answer.
    const qulonglong order = m_bench.accept(m_bench.sent().at(1), QStringLiteral("stopSearch"));
    m_bench.reply(m_tool, order, goodAnswer(1));
    // Waiting for the third instruction makes sure the first answer has taken effect before it is
    // repeated.
    QVERIFY(m_bench.waitForSent(3));
    m_bench.reply(m_tool, order, goodAnswer(1));
    QVERIFY(m_bench.nothingMoreWithin(150));
    QCOMPARE(m_bench.sentNames(), c_chain.mid(0, 3));
    // Stops the chain at step 2 while the order of step 1 is still open.
    m_bench.answer(m_bench.sent().at(2), { { "cmd_success", false } });
    // The exchange may hold several replies, so the test polls for the last one to say false.
    QTRY_VERIFY_WITH_TIMEOUT(
        !exchange->replies.isEmpty() && exchange->replies.last().value("doneOk") == QVariant(false),
        StationTest::c_eventuallyMs);
    // The device ends its order: the tool lets go of it, and sends nothing else.
    m_bench.reply(m_tool, order, goodAnswer(1), true);
    QVERIFY(m_bench.waitForSent(4));
    QVERIFY(m_bench.nothingMoreWithin(50));
    // Beyond the three chain steps just one message is allowed: "stopSearch", the name given when
    // the order was accepted.
    QCOMPARE(m_bench.sentNames(), c_chain.mid(0, 3) << QStringLiteral("stopSearch"));
}

// The torque comes in hundredths and is cut to a whole number: 1299 gives 12, where rounding would
// give 13.
void TestNorbarTool::presetInfoShowsWholeUnits_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariantMap>("shown");
    QTest::newRow("torque and angle") << QVariantMap { { "torque", 1299 }, { "targetAngle", 90 } }
                                      << QVariantMap { { "GetPresetInfo_Target_torque", 12 },
                                             { "GetPresetInfo_Target_Angle", 90 } };
    // -150 gives -1, where rounding down would give -2; the angle sent as the text "30" must come
    // out as a number.
    QTest::newRow("negative torque toward zero")
        << QVariantMap { { "torque", -150 }, { "targetAngle", "30" } }
        << QVariantMap { { "GetPresetInfo_Target_torque", -1 }, { "GetPresetInfo_Target_Angle", 30 } };
    // Once a torque is there, a missing angle is shown as 0, and the unit is not passed on.
    QTest::newRow("torque only") << QVariantMap { { "torque", 2500 }, { "unit", "N.m" } }
                                 << QVariantMap { { "GetPresetInfo_Target_torque", 25 },
                                        { "GetPresetInfo_Target_Angle", 0 } };
    // An empty preset gives an empty map rather than two zeros.
    QTest::newRow("empty") << QVariantMap() << QVariantMap();
}

void TestNorbarTool::presetInfoShowsWholeUnits()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QVariantMap, shown);
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 2 } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent request = m_bench.sent().at(0);
    QCOMPARE(request.name, QStringLiteral("getPresetData"));
    // The command's "prog" travels to the device under the name "progId".
    QCOMPARE(request.parameters, (QVariantMap { { "progId", 2 } }));
    QCOMPARE(request.replyTimeout, 4000);
    m_bench.answer(request, { { "cmd_success", true }, { "presetData", preset } });
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("presetData").toMap(), shown);
    // Checks the type apart from the value, since 12.0 would compare equal to 12.
    for (const QVariant &value : result.value("presetData").toMap())
        QCOMPARE(value.userType(), int(QMetaType::Int));
}

// Two different faults, each with its own log line: the "presetData" key is absent, or it holds
// something other than a map.
void TestNorbarTool::aMalformedPresetReplyIsNoResult_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("no preset") << QVariantMap { { "cmd_success", true } } << "ERROR: Invalid reply format";
    QTest::newRow("a list") << QVariantMap { { "cmd_success", true }, { "presetData", QVariantList { 1299 } } }
                            << "ERROR: Reply data format not managed";
}

void TestNorbarTool::aMalformedPresetReplyIsNoResult()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);
    LogCapture log;
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 2 } });
    QVERIFY(m_bench.waitForSent(1));
    m_bench.answer(m_bench.sent().at(0), reply);
    // An invalid QVariant means that the result carries no preset at all, not an empty one.
    QVERIFY(!Bench::resultOf(exchange).value("presetData").isValid());
    QCOMPARE(log.count(line), 1);
    QCOMPARE(log.linesContaining(line).first().type, QtCriticalMsg);
}

// Runs under a QCoreApplication, which gives the waits an event loop without needing a display.
QTEST_GUILESS_MAIN(TestNorbarTool)
#include "tst_norbar_tool.moc"
