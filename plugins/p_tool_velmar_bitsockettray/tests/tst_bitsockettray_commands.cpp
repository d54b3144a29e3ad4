/*
 * Drives the tray's commands one at a time and plays the controller by hand. A test sends a
 * command through the bench, picks up the instruction that reaches the controller with sentAt(),
 * checks its name, parameters and timeout, answers it, and compares the final reply with what the
 * tightening step should see. Two trays are set up once and shared by the tests: m_tray with a
 * controller, m_lonely without. init() empties the record of sent instructions before each test,
 * and cleanup() checks that no order stays open after it.
 */
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/open_orders.h>
#include <test_support/tool_bench/tool_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::Exchange;
using StationTest::LogCapture;
using Sent = StationTest::SentInstruction;

namespace {

// Must equal the id in the plug-in's pluginIdentity, since the bench finds the tool by it.
const QUuid c_pluginId(QStringLiteral("{4d6c6161-fa2c-42fa-9000-b7ddf321977f}"));
// Serves both as the controller's accepting answer and as the result expected from the tray.
const QVariantMap c_done { { "doneOk", true } };

//! The last reply of \a exchange once it ended.
QVariantMap finalReply(const QSharedPointer<Exchange> &exchange)
{
    // Either sign of an end will do: the exchange itself has ended, or its last reply carries
    // "orderFinished".
    StationTest::waitUntil([&] {
        return exchange->ended()
            || (!exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")));
    });
    // Without any reply the index is -1, for which value() gives an empty map instead of reading
    // out of range.
    return exchange->replies.value(exchange->replies.size() - 1);
}

//! \a reply without the order's own keys.
QVariantMap withoutOrderKeys(QVariantMap reply)
{
    // Works on a copy, as the map is taken by value; the exchange keeps its reply intact.
    reply.remove(QStringLiteral("orderFinished"));
    reply.remove(QStringLiteral("errDetails"));
    return reply;
}

} // namespace

/*
 * The tray tool on its tray controller, loaded from its built file by the
 * real plug-in manager above a scripted controller on the real bus: what
 * each command asks of the controller, and what the controller's answers,
 * malformed ones and refusals included, become for the tightening step.
 */
class TestBitSocketTrayCommands : public QObject
{
    Q_OBJECT

private:
    Sent sentAt(int index)
    {
        // Index 1 needs two instructions, hence the + 1. If they do not come, value() below gives
        // an empty instruction and the caller's comparison of the name fails.
        m_bench.waitForSent(index + 1);
        return m_bench.sent().value(index);
    }
    QList<Sent> settled()
    {
        // Gives a surplus instruction 100 ms to show up, so that a count taken afterwards also
        // proves that nothing more was sent.
        m_bench.nothingMoreWithin(100);
        return m_bench.sent();
    }
    bool noOpenOrder(const QUuid &tool)
    {
        // Polls instead of looking once, because an order may close a little after its last reply.
        return StationTest::waitUntil([&] { return StationTest::openOrders(m_bench.instance(tool)).isEmpty(); });
    }

    StationTest::ToolBench m_bench { QStringLiteral("plgn_tool_velmar_bitsockettray"), c_pluginId };
    QUuid m_tray;
    // The tray without a controller, used for the commands that cannot send.
    QUuid m_lonely;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theTrayHasItsIdentityAndCommands();
    void initSelectsProgramZero();
    void setBitSelectsTheProgramAsItCame_data();
    void setBitSelectsTheProgramAsItCame();
    void theControllersVerdictIsTheResult_data();
    void theControllersVerdictIsTheResult();
    void setBitWithoutProgramIsRefused();
    void getAlarmStatusReadsTheAlarm_data();
    void getAlarmStatusReadsTheAlarm();
    void listeningReportsEachChangeOfReadiness();
    void withoutControllerEveryCommandAnswersAtOnce_data();
    void withoutControllerEveryCommandAnswersAtOnce();
};

void TestBitSocketTrayCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tray = m_bench.addTool({ { "name", "Tray" } });
    QVERIFY(!m_tray.isNull());
    // The tray's commands address the role "device"; this tool is set up with "driver" instead, so
    // they find nobody to send to.
    m_lonely = m_bench.addTool({ { "name", "Tray without controller" } }, "driver");
    QVERIFY(!m_lonely.isNull());
}

void TestBitSocketTrayCommands::init()
{
    QVERIFY(m_bench.joinBus(m_tray));
    // Makes sentAt(0) the first instruction of the current test and not one left from the test
    // before.
    m_bench.clearSent();
}

void TestBitSocketTrayCommands::cleanup()
{
    // Both trays are checked after each test, so an order left open is reported against the test
    // that caused it.
    QVERIFY(noOpenOrder(m_tray));
    QVERIFY(noOpenOrder(m_lonely));
}

void TestBitSocketTrayCommands::theTrayHasItsIdentityAndCommands()
{
    DAbstractPlugin *tray = m_bench.instance(m_tray);
    QVERIFY(tray);
    QCOMPARE(tray->pluginUuid(), c_pluginId);
    QCOMPARE(tray->pluginName(), QStringLiteral("Tool Velmar BitSocketTray"));
    QCOMPARE(int(tray->pluginType()), int(IPlugin::Tool));
    // Version "1.0" packed into 64 bits: the 1 sits in the topmost 16 bits, which is 1 << 48, and
    // the 0 leaves the rest empty.
    QCOMPARE(tray->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tray->pluginSubTypeName()), QByteArray("bitSocket"));
    const QVariant toolType = tray->getProperty(QStringLiteral("toolType"));
    QCOMPARE(toolType.userType(), int(QMetaType::Int));
    QCOMPARE(toolType.toInt(), 5);
    QCOMPARE(tray->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("bitSocket")));
    // Written in sorted order, because commandNames() is compared as it comes, while the published
    // list is sorted first. "stopListening" is absent: it is the stop name of "startListening" and
    // not a command of its own.
    const QStringList commands { "connect", "getAlarmStatus", "init", "setBit", "startListening" };
    QCOMPARE(tray->commandNames(), commands);
    QStringList published = m_bench.manager().manager()->getElement(m_tray)->pluginCommandList();
    published.sort();
    QCOMPARE(published, commands);
    // Two elements of the same plug-in must not share one instance, yet both offer the same
    // commands.
    QVERIFY(m_bench.instance(m_lonely) != tray);
    QCOMPARE(m_bench.instance(m_lonely)->commandNames(), commands);
}

void TestBitSocketTrayCommands::initSelectsProgramZero()
{
    const auto exchange = m_bench.send("init", {});
    const Sent program = sentAt(0);
    // The tray's own "init", not the generic one that would pass "init" down.
    QCOMPARE(program.name, QStringLiteral("program"));
    QCOMPARE(program.parameters, (QVariantMap { { "program", 0 } }));
    // The type needs its own check, since QVariant may treat numbers of different types as equal.
    QCOMPARE(program.parameters.value("program").userType(), int(QMetaType::Int));
    QCOMPARE(program.replyTimeout, 4000);
    m_bench.answer(program, c_done);
    QCOMPARE(withoutOrderKeys(finalReply(exchange)), c_done);
    // One command must cost exactly one instruction, so the count is taken once things are quiet.
    QCOMPARE(settled().size(), 1);
}

void TestBitSocketTrayCommands::setBitSelectsTheProgramAsItCame_data()
{
    QTest::addColumn<QVariant>("program");
    QTest::newRow("7") << QVariant(7);
    QTest::newRow("unsigned 15") << QVariant(15u);
    // A text must arrive as a text, even though the parameter is declared as "ui16".
    QTest::newRow("text 3") << QVariant(QStringLiteral("3"));
    // Program 0 is a valid choice when it is given explicitly; just a missing program is refused.
    QTest::newRow("0") << QVariant(0);
}

void TestBitSocketTrayCommands::setBitSelectsTheProgramAsItCame()
{
    QFETCH(QVariant, program);
    const auto exchange = m_bench.send("setBit", { { "program", program } });
    const Sent sent = sentAt(0);
    QCOMPARE(sent.name, QStringLiteral("program"));
    QCOMPARE(sent.replyTimeout, 4000);
    // Nothing but the program may be passed down to the controller.
    QCOMPARE(sent.parameters.keys(), QStringList { "program" });
    QCOMPARE(sent.parameters.value("program"), program);
    // Comparing the values alone could let a conversion from text or unsigned pass unnoticed.
    QCOMPARE(sent.parameters.value("program").userType(), program.userType());
    m_bench.answer(sent, c_done);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
}

void TestBitSocketTrayCommands::theControllersVerdictIsTheResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("doneOk");
    for (const char *command : { "setBit", "init" }) {
        QTest::addRow("%s done", command) << command << c_done << true;
        QTest::addRow("%s refused", command) << command << QVariantMap { { "doneOk", false } } << false;
        // An empty answer must count as a refusal and not as success.
        QTest::addRow("%s without verdict", command) << command << QVariantMap {} << false;
    }
}

void TestBitSocketTrayCommands::theControllersVerdictIsTheResult()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, answer);
    QFETCH(bool, doneOk);
    const auto exchange = m_bench.send(command, { { "program", 4 } });
    m_bench.answer(sentAt(0), answer);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(doneOk));
    // Looks at each reply and not just the last, so that a refused selection is not announced as
    // done even for a moment.
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        QCOMPARE(reply.value("doneOk").toBool(), doneOk);
}

void TestBitSocketTrayCommands::setBitWithoutProgramIsRefused()
{
    LogCapture log;
    // The parameters are not empty but lack "program", so the refusal is about that one key.
    const auto exchange = m_bench.send("setBit", { { "channel", "alarm" } });
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
    QCOMPARE(log.count("ERROR: Failure to get parameter"), 1);
    QVERIFY(log.linesContaining("ERROR: Failure to get parameter").value(0).text.contains("program"));
    // The refusal happens in the tray itself: the controller must not see any instruction.
    QCOMPARE(settled().size(), 0);
}

void TestBitSocketTrayCommands::getAlarmStatusReadsTheAlarm_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QVariant>("ready");
    QTest::addColumn<QString>("error");
    QTest::newRow("[0]") << QVariantMap { { "values", QVariantList { 0 } } } << QVariant(true) << QString();
    QTest::newRow("[1]") << QVariantMap { { "values", QVariantList { 1 } } } << QVariant(false) << QString();
    QTest::newRow("[true]") << QVariantMap { { "values", QVariantList { true } } } << QVariant(false) << QString();
    QTest::newRow("[false]") << QVariantMap { { "values", QVariantList { false } } } << QVariant(true) << QString();
    // For the malformed answers the expected "ready" is an invalid QVariant, meaning that the key
    // is absent from the reply, which differs from a false readiness.
    QTest::newRow("[]") << QVariantMap { { "values", QVariantList {} } } << QVariant()
                        << "ERROR: reply does not have the correct size";
    QTest::newRow("[0, 1]") << QVariantMap { { "values", QVariantList { 0, 1 } } } << QVariant()
                            << "ERROR: reply does not have the correct size";
    QTest::newRow("plain 0") << QVariantMap { { "values", 0 } } << QVariant()
                             << "ERROR: reply does not have the correct format";
    QTest::newRow("no values") << QVariantMap { { "doneOk", true } } << QVariant()
                               << "ERROR: reply does not contain values";
}

void TestBitSocketTrayCommands::getAlarmStatusReadsTheAlarm()
{
    QFETCH(QVariantMap, answer);
    QFETCH(QVariant, ready);
    QFETCH(QString, error);
    LogCapture log;
    // Its own "channel" is not read: the controller's alarm is.
    const auto exchange = m_bench.send("getAlarmStatus", { { "channel", "program" } });
    const Sent read = sentAt(0);
    QCOMPARE(read.name, QStringLiteral("getValues"));
    QCOMPARE(read.parameters, (QVariantMap { { "channel", "alarm" } }));
    QCOMPARE(read.replyTimeout, 4000);
    m_bench.answer(read, answer);
    const QVariantMap last = finalReply(exchange);
    // value() gives an invalid QVariant for a missing key, which is how the rows with an error
    // match.
    QCOMPARE(last.value("ready"), ready);
    // The rows with a well-formed answer have no error text and skip the log check.
    if (!error.isEmpty())
        QCOMPARE(log.count(error), 1);
    QCOMPARE(settled().size(), 1);
}

void TestBitSocketTrayCommands::listeningReportsEachChangeOfReadiness()
{
    const auto exchange = m_bench.send("startListening", { { "channel", "program" } }, true);
    const Sent listen = sentAt(0);
    QCOMPARE(listen.name, QStringLiteral("startListening"));
    QCOMPARE(listen.parameters, (QVariantMap { { "channel", "alarm" } }));
    QCOMPARE(listen.replyTimeout, 4000);
    // The returned number is the controller's own order; the readings below are sent under it, and
    // the stop has to name it.
    const qulonglong order = m_bench.accept(listen, "stopListening");
    // As readiness these read true, true, false, false, true; with the repeats dropped, true,
    // false, true remains, which is the expected list.
    const QList<int> alarms { 0, 0, 1, 1, 0 };
    QList<bool> expected { true, false, true };
    // Reduces the replies to their changes: a "ready" equal to the one before it is skipped, and
    // replies without the key are ignored.
    const auto readiness = [&] {
        QList<bool> seen;
        for (const QVariantMap &reply : qAsConst(exchange->replies)) {
            // The order repeats its last results to keep its caller waiting.
            if (reply.contains("ready") && (seen.isEmpty() || seen.last() != reply.value("ready").toBool()))
                seen.append(reply.value("ready").toBool());
        }
        return seen;
    };
    for (const int alarm : alarms)
        m_bench.reply(m_tray, order, { { "values", QVariantList { alarm } } });
    QVERIFY(StationTest::waitUntil([&] { return readiness() == expected; }));
    // Repeats are not sent again: one reply per change, keep-alives aside.
    int changes = 0;
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        changes += reply.contains("ready") ? 1 : 0;
    // A lower bound only, because replies that repeat the last results also contain "ready" and
    // are counted too.
    QVERIFY(changes >= 3);
    m_bench.stop(*exchange);
    // The listen instruction was number 0, so the stop is the second one sent.
    const Sent stop = sentAt(1);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // Without the controller's order number the stop could not tell which listening to end.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), order);
    // The stop is an instruction like the others and needs its answer before the tray's order is
    // expected to finish.
    m_bench.accept(stop);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
    // Checked once more after the end: the closing reply must not add a change of readiness.
    QCOMPARE(readiness(), expected);
}

void TestBitSocketTrayCommands::withoutControllerEveryCommandAnswersAtOnce_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "init", "setBit", "getAlarmStatus", "startListening" })
        QTest::newRow(command) << command;
}

void TestBitSocketTrayCommands::withoutControllerEveryCommandAnswersAtOnce()
{
    QFETCH(QString, command);
    // init() has joined the bench to m_tray, and send() takes no target, so the other tray has to
    // be joined first.
    QVERIFY(m_bench.joinBus(m_lonely));
    // The program lets "setBit" get past its check for a missing parameter, so that it fails at
    // the sending like the other commands.
    const auto exchange = m_bench.send(command, { { "program", 3 } }, command == QLatin1String("startListening"));
    QVERIFY(StationTest::waitUntil([&] {
        return exchange->ended() || (!exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"));
    }));
    // A missing "doneOk" also reads as false, which lets the same check serve the alarm commands,
    // whose result is "ready".
    QVERIFY(!exchange->replies.value(0).value("doneOk").toBool());
    QVERIFY(!exchange->replies.value(0).contains("ready"));
    QCOMPARE(settled().size(), 0);
}

QTEST_MAIN(TestBitSocketTrayCommands)
#include "tst_bitsockettray_commands.moc"
