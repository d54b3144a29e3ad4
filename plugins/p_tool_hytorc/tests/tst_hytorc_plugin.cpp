/*
 * Plays the device for the tool's "init" and checks what the tool sends, answers and logs at each
 * point. initUpTo() starts a run and answers its first instructions well, which leaves the next
 * one waiting; a test then refuses it, fails it, delays it or repeats an answer, and reads the end
 * through resultOf(). The step number used throughout is an index into c_chain, which goodAnswer()
 * and the data rows share. One bench and one tool serve all tests, so init() clears the sent
 * instructions before each of them.
 */
#include "hytorc_bench.h"

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace HytorcTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

// These lines are compared with the log character for character, so the doubled spaces and the
// quotes around the name count.
const QString c_readyLine = QStringLiteral("Tool Hytorc \"HT-1\"  ready to use");
const QString c_startingLine = QStringLiteral("Tool Hytorc  \"HT-1\"  starting initialization...");
const QString c_failedLine = QStringLiteral("Tool Hytorc \"HT-1\"  connection failed");
const QString c_noAddressLine = QStringLiteral("ERROR: Tool Hytorc  \"HT-1\"  does not have a mac adress");

// The workspace gives a tool's "init" 60000 ms.
const QVariantMap c_asTheWorkspaceAsks { { "replyTimeout", 60000 } };

// The order is part of what is tested. Inserting or moving a name shifts the step numbers in
// goodAnswer(), in the data rows and in the parameter list of the full run.
const QStringList c_chain { "checkSerialId", "searchAndConnect", "setPingInterval", "getToolInfo", "listProgram",
    "setLock", "setKeepAliveFonction" };

//! The answer of each step of the chain that lets it go on.
QVariantMap goodAnswer(int step)
{
    // Step 0 needs both an address and "doneOk". Steps 3 and 4 are answered with "cmd_success" and
    // the data they ask for, without a "doneOk".
    switch (step) {
    case 0:
        return { { "serialId", "00:11:22:33:44:55" }, { "doneOk", true } };
    case 3:
        return { { "cmd_success", true },
            { "deviceInformation", QVariantMap { { "model", "LION" }, { "serial", "L-42" } } } };
    case 4:
        return { { "cmd_success", true }, { "programList", QVariantList { QVariantMap { { "progId", 1 } } } } };
    // Steps 1, 2, 5 and 6 get both flags.
    default:
        return { { "cmd_success", true }, { "doneOk", true } };
    }
}

} // namespace

/*
 * The HYTORC tool as the station loads it: its identity, its six commands,
 * the direction it answers by itself, and the chain of device instructions
 * its "init" runs, with each way the device can answer a step.
 */
class TestHytorcPlugin : public QObject
{
    Q_OBJECT

private:
    //! Starts "init" and answers the first \a steps steps of the chain well.
    QSharedPointer<Exchange> initUpTo(int steps, const QVariantMap &parameters = {});
    // Waits for the run to end and gives its last reply; an empty map when there was none.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange);
    // Names in the order of sending, ready to be compared with the start of c_chain.
    QStringList sentNames() const;

    Bench m_bench;
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();

    void theToolHasItsIdentityAndSixCommands();
    void otherCommandsAreUnknown_data();
    void otherCommandsAreUnknown();
    void getDirectionAnswersClockwiseWithoutTheDevice();

    void initConnectsAndPreparesTheWrench();
    void aDeviceWithoutAnAddressIsNotConnected_data();
    void aDeviceWithoutAnAddressIsNotConnected();
    void aRefusedStepStopsTheChain_data();
    void aRefusedStepStopsTheChain();
    void aRefusedKeepAliveEndsWithoutAnOutcome();
    void aStepThatFailsOnTheBusEndsTheChain_data();
    void aStepThatFailsOnTheBusEndsTheChain();
    void aRepeatedAnswerMovesTheChainOnce();
    void aConnectionAsSlowAsARealOneIsAwaited();
};

// initUpTo(3) answers steps 0, 1 and 2 and returns once the fourth instruction is there, so that
// sent().at(3) can be read. The default of no steps leaves "checkSerialId" unanswered.
QSharedPointer<Exchange> TestHytorcPlugin::initUpTo(int steps, const QVariantMap &parameters)
{
    const auto exchange = m_bench.send("init", parameters);
    for (int step = 0; step < steps; ++step) {
        // Step n is instruction n + 1. If it does not come, the run is returned as it stands and
        // the caller's checks fail.
        if (!m_bench.waitForSent(step + 1))
            return exchange;
        m_bench.answer(m_bench.sent().at(step), goodAnswer(step));
    }
    // After the whole chain there is no further instruction to wait for, and waiting would just
    // use up the time limit.
    if (steps < c_chain.size())
        m_bench.waitForSent(steps + 1);
    return exchange;
}

QVariantMap TestHytorcPlugin::resultOf(const QSharedPointer<Exchange> &exchange)
{
    // The result of the wait is not checked here: a run that does not end in time yields its
    // latest reply so far.
    StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs);
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

QStringList TestHytorcPlugin::sentNames() const
{
    QStringList names;
    for (const Sent &instruction : m_bench.sent())
        names.append(instruction.name);
    return names;
}

void TestHytorcPlugin::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "HT-1" } });
    QVERIFY(!m_tool.isNull());
    // Joined once, since all tests of this class use the same tool.
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestHytorcPlugin::init()
{
    // Lets a test take index 0 as the first instruction of its own run.
    m_bench.clearSent();
}

void TestHytorcPlugin::theToolHasItsIdentityAndSixCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Hytorc"));
    QCOMPARE(int(tool->pluginType()), 0x546F6F6C);
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tool->pluginSubTypeName()), QByteArray("tightening"));
    QVariant toolType;
    QVariant typeName;
    // The properties are read on the tool's own thread. Capturing the two variables by reference
    // works because onToolThread() blocks until the lambda has run.
    m_bench.onToolThread(m_tool, [&](DAbstractPlugin *plugin) {
        toolType = plugin->getProperty(QStringLiteral("toolType"));
        typeName = plugin->getProperty(QStringLiteral("typeName"));
    });
    QCOMPARE(toolType, QVariant(0));
    QCOMPARE(typeName, QVariant(QStringLiteral("tightening")));
    // Read from the plug-in manager's element and not from the plug-in, so this is the list the
    // station sees. It is sorted because the order of declaration does not matter.
    QStringList commands = m_bench.manager().manager()->getElement(m_tool)->pluginCommandList();
    commands.sort();
    // Compares the full list: a command inherited from the base class and still declared would
    // fail here too.
    QCOMPARE(commands,
        (QStringList { "getDirection", "getPresetInfo", "init", "startListening", "startTightening", "stopTightening" }));
}

void TestHytorcPlugin::otherCommandsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "connect", "disconnect", "sendCommand", "setProgram" })
        QTest::newRow(command) << command;
}

void TestHytorcPlugin::otherCommandsAreUnknown()
{
    QFETCH(QString, command);
    // Cleared so that the errors counted below belong to this command alone.
    m_bench.relay().clear();
    const auto exchange = m_bench.send(command, {});
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QList<int> codes;
    for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error)) {
        // Keeps just the errors sent by the tool itself.
        if (error.src == m_tool)
            codes.append(error.body.value("errorCode").toInt());
    }
    // Exactly one error is expected: neither silence nor a second one passes.
    QCOMPARE(codes, QList<int>({ int(IMessenger::CeUnknownCommand) }));
    QVERIFY(m_bench.nothingMoreWithin(50));
    // The refusal comes from the tool; the device is not asked about a command that the tool does
    // not know.
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestHytorcPlugin::getDirectionAnswersClockwiseWithoutTheDevice()
{
    // Asked twice, so that an answer which works just on the first run would show.
    for (int round = 0; round < 2; ++round) {
        const QVariantMap reply = m_bench.ask("getDirection", {});
        QCOMPARE(reply.value("direction"), QVariant(1));
        // The comparison above goes by value, so the type is checked apart.
        QCOMPARE(reply.value("direction").userType(), int(QMetaType::Int));
    }
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestHytorcPlugin::initConnectsAndPreparesTheWrench()
{
    LogCapture log;
    // As the workspace asks it: with the time a Bluetooth connection takes.
    const auto exchange = initUpTo(c_chain.size(), c_asTheWorkspaceAsks);
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(true));

    QCOMPARE(sentNames(), c_chain);
    const QList<Sent> sent = m_bench.sent();
    // One entry for each name of c_chain, in the same order; an empty map means that the
    // instruction goes out without parameters.
    const QList<QVariantMap> parameters { {}, {}, { { "interval", 125 } }, {}, {}, { { "lock", true } },
        { { "frame", "GET STATE BATTERY\r\n" } } };
    for (int step = 0; step < c_chain.size(); ++step) {
        QCOMPARE(sent.at(step).parameters, parameters.at(step));
        // The Bluetooth connection gets the time a real one takes.
        QCOMPARE(sent.at(step).replyTimeout, step == 1 ? 30000 : 4000);
    }
    // Comparing the maps would accept 125 in another number type, and the same holds for the lock
    // flag, so both types are checked separately.
    QCOMPARE(sent.at(2).parameters.value("interval").userType(), int(QMetaType::Int));
    QCOMPARE(sent.at(5).parameters.value("lock").userType(), int(QMetaType::Bool));

    QStringList lines;
    for (const LogCapture::Line &line : log.linesContaining("Tool Hytorc"))
        lines.append(line.text);
    // Exactly these two lines, in this order: a third line about the tool would fail the
    // comparison.
    QCOMPARE(lines, (QStringList { c_startingLine, c_readyLine }));
    QVERIFY(m_bench.nothingMoreWithin(50));
}

void TestHytorcPlugin::aDeviceWithoutAnAddressIsNotConnected_data()
{
    // Each row breaks one or both of the two conditions of step 0, an address and "doneOk" true:
    // the second row has the address alone, the third "doneOk" alone.
    QTest::addColumn<QVariantMap>("answer");
    QTest::newRow("empty address") << QVariantMap { { "serialId", "" }, { "doneOk", false } };
    QTest::newRow("address but not done") << QVariantMap { { "serialId", "00:11:22:33:44:55" }, { "doneOk", false } };
    QTest::newRow("done without an address") << QVariantMap { { "doneOk", true } };
}

void TestHytorcPlugin::aDeviceWithoutAnAddressIsNotConnected()
{
    QFETCH(QVariantMap, answer);
    LogCapture log;
    // Answers nothing and returns when the first instruction is waiting.
    const auto exchange = initUpTo(0);
    m_bench.answer(m_bench.sent().at(0), answer);
    // Nothing was connected: the wrench is not ready.
    QCOMPARE(resultOf(exchange).value("doneOk"), QVariant(false));
    QCOMPARE(log.count(c_noAddressLine), 1);
    // The count finds the line by a part of its text; this check makes sure that nothing stands
    // before or after it.
    QCOMPARE(log.linesContaining(c_noAddressLine).first().text, c_noAddressLine);
    // The start is announced after the address check has passed, so a run that stops there must
    // not log it.
    QVERIFY(!log.contains("starting initialization"));
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(sentNames(), QStringList { "checkSerialId" });
}

void TestHytorcPlugin::aRefusedStepStopsTheChain_data()
{
    // The step to refuse and the answer that refuses it; the steps before it are answered well.
    QTest::addColumn<int>("step");
    QTest::addColumn<QVariantMap>("answer");
    QTest::newRow("connection refused") << 1 << QVariantMap { { "doneOk", false }, { "failed", true } };
    // An answer without "failed" is still a refusal when "doneOk" is false.
    QTest::newRow("connection with neither flag") << 1 << QVariantMap { { "doneOk", false }, { "failed", false } };
    QTest::newRow("ping interval refused") << 2 << QVariantMap { { "cmd_success", false }, { "doneOk", false } };
    // This row and the one for the lock are opposites: here "doneOk" is true and "cmd_success"
    // false, there the other way round. Neither flag can stand in for the other.
    QTest::newRow("tool information: done but no success")
        << 3 << QVariantMap { { "doneOk", true }, { "cmd_success", false } };
    QTest::newRow("program list refused") << 4 << QVariantMap { { "cmd_success", false } };
    QTest::newRow("lock refused, success without done")
        << 5 << QVariantMap { { "cmd_success", true }, { "doneOk", false } };
}

void TestHytorcPlugin::aRefusedStepStopsTheChain()
{
    QFETCH(int, step);
    QFETCH(QVariantMap, answer);
    LogCapture log;
    const auto exchange = initUpTo(step);
    // Makes sure that the instruction to refuse is there and is the last one sent.
    QCOMPARE(m_bench.sent().size(), step + 1);
    m_bench.answer(m_bench.sent().at(step), answer);
    QCOMPARE(resultOf(exchange).value("doneOk"), QVariant(false));
    QCOMPARE(log.count("connection failed"), 1);
    QCOMPARE(log.linesContaining("connection failed").first().text, c_failedLine);
    QVERIFY(!log.contains("ready to use"));
    QVERIFY(m_bench.nothingMoreWithin(100));
    // The chain stops at the refused step: for step 2 these are the first three names, with
    // "getToolInfo" not sent.
    QCOMPARE(sentNames(), c_chain.mid(0, step + 1));
}

void TestHytorcPlugin::aRefusedKeepAliveEndsWithoutAnOutcome()
{
    LogCapture log;
    // The last index of the chain, 6 for its seven steps.
    const int keepAlive = c_chain.size() - 1;
    const auto exchange = initUpTo(keepAlive);
    m_bench.answer(m_bench.sent().at(keepAlive), { { "cmd_success", false }, { "doneOk", false } });
    const QVariantMap result = resultOf(exchange);
    // The run ends in the regular way, with no error on the bus. What sets it apart from a refusal
    // at an earlier step is that the reply has no "doneOk" and that neither closing line is
    // logged.
    QVERIFY(exchange->errors.isEmpty());
    QVERIFY(!result.contains("doneOk"));
    QVERIFY(!log.contains("connection failed"));
    QVERIFY(!log.contains("ready to use"));
}

void TestHytorcPlugin::aStepThatFailsOnTheBusEndsTheChain_data()
{
    // With "silent" the device accepts the instruction and then says nothing, so the run ends by
    // time-out; otherwise it answers with a bus error at once.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("silent");
    QTest::newRow("address check, bus error") << 0 << false;
    QTest::newRow("connection, silence") << 1 << true;
    QTest::newRow("program list, bus error") << 4 << false;
    QTest::newRow("keep-alive, silence") << 6 << true;
}

void TestHytorcPlugin::aStepThatFailsOnTheBusEndsTheChain()
{
    QFETCH(int, step);
    QFETCH(bool, silent);
    LogCapture log;
    // The run's own reply time-out bounds each step's wait to 0.9 of it.
    const auto exchange = initUpTo(step, { { "replyTimeout", 1000 } });
    const Sent failing = m_bench.sent().at(step);
    // 0.9 of 1000 ms is 900 ms, which is below the usual 4000 ms and also below the 30000 ms of
    // the connection, so it applies at each step tested here. With the workspace's 60000 ms the
    // bound is 54000 ms and both usual values stand.
    QCOMPARE(failing.replyTimeout, 900);
    if (silent)
        m_bench.accept(failing);
    else
        m_bench.device().error(m_tool, failing.message.id, int(IMessenger::CeUnknownCommand));
    QCOMPARE(resultOf(exchange).value("doneOk"), QVariant(false));
    QVERIFY(!log.contains("ready to use"));
    // Unlike a refusal by the wrench, a failure on the bus reports "doneOk" false without the line
    // about the connection.
    QVERIFY(!log.contains("connection failed"));
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(sentNames(), c_chain.mid(0, step + 1));
}

void TestHytorcPlugin::aConnectionAsSlowAsARealOneIsAwaited()
{
    // The device's Bluetooth connection answers later than any other step
    // may take, as a real one does.
    const auto exchange = initUpTo(1, c_asTheWorkspaceAsks);
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("searchAndConnect"));
    const Sent connection = m_bench.sent().at(1);
    // Accepted by hand, without the answer, so that the order stays open while the time passes.
    const qulonglong order = m_bench.accept(connection);
    QElapsedTimer clock;
    clock.start();
    // 4500 ms is past the 4000 ms that other steps get and well within the 30000 ms of the
    // connection: a run with the shorter limit would have ended here.
    QVERIFY(!StationTest::waitUntil([&] { return exchange->ended(); }, 4500));
    // Confirms that the wait really lasted that long, without which the check before it would
    // prove nothing.
    QVERIFY(clock.elapsed() >= 4500);
    m_bench.reply(connection.message.src, order, goodAnswer(1));
    // Continues by hand where initUpTo(1) left off: steps 2 to 6, each answered after it has
    // arrived.
    for (int step = 2; step < c_chain.size(); ++step) {
        QVERIFY(m_bench.waitForSent(step + 1));
        m_bench.answer(m_bench.sent().at(step), goodAnswer(step));
    }
    QCOMPARE(resultOf(exchange).value("doneOk"), QVariant(true));
    QCOMPARE(sentNames(), c_chain);
}

void TestHytorcPlugin::aRepeatedAnswerMovesTheChainOnce()
{
    const auto exchange = initUpTo(1);
    // A device order that keeps running repeats its answer.
    const Sent connect = m_bench.sent().at(1);
    // The second argument names the command that stops this order; the tool is expected to send it
    // at the end of the test.
    const qulonglong order = m_bench.accept(connect, QStringLiteral("stopSearch"));
    m_bench.reply(m_tool, order, goodAnswer(1));
    // The first answer has moved the chain on to its third instruction, "setPingInterval".
    QVERIFY(m_bench.waitForSent(3));
    m_bench.reply(m_tool, order, goodAnswer(1));
    // The repeat must not send anything: taken for an answer to the ping interval, it would bring
    // "getToolInfo".
    QVERIFY(m_bench.nothingMoreWithin(150));
    QCOMPARE(sentNames(), c_chain.mid(0, 3));
    // Refuses the ping interval, so the run fails while the connection's order is still open.
    m_bench.answer(m_bench.sent().at(2), { { "doneOk", false } });
    QTRY_VERIFY_WITH_TIMEOUT(
        !exchange->replies.isEmpty() && exchange->replies.last().value("doneOk") == QVariant(false),
        StationTest::c_eventuallyMs);
    // The device ends its order: the tool lets go of it, and sends nothing else.
    m_bench.reply(m_tool, order, goodAnswer(1), true);
    // The fourth instruction is the stop of the connection's order, not a further step of the
    // chain.
    QVERIFY(m_bench.waitForSent(4));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(sentNames(), c_chain.mid(0, 3) << QStringLiteral("stopSearch"));
}

// Runs without a window system. The moc output is included below because the class with Q_OBJECT
// is declared in this source file.
QTEST_GUILESS_MAIN(TestHytorcPlugin)
#include "tst_hytorc_plugin.moc"
