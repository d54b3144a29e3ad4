/*
 * Plays both neighbours of the tool, the step that commands it and the unit below it, and checks
 * what the tool sends, replies and logs. initTestCase() builds five tool configurations once and
 * the tests share them, so a test that sends commands first calls use() to join the bus towards
 * one tool and drop what earlier tests left. A typical test then sends a command, waits for the
 * unit instruction, compares its name, parameters and time-out, answers it and reads the replies.
 * Many end by checking that no order stays open.
 */
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>
#include <test_support/open_orders.h>
#include <test_support/tool_bench/tool_bench.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using StationTest::Exchange;
using StationTest::LogCapture;
using Sent = StationTest::SentInstruction;

namespace {

// Has to equal the id in PToolGpioMoxa::pluginIdentity: the bench is built with it, and
// theToolSaysWhatItIs() compares the loaded plug-in with it.
const QUuid c_pluginId(QStringLiteral("{63bb2fd4-a6a4-44bd-95c7-37cfd9f52379}"));
const QString c_doneOk = QStringLiteral("doneOk");
// Path prefix that loggedOnceFrom() looks for in a captured line, so a message from another
// directory does not count as the tool's own.
const QString c_source = QStringLiteral("plugins/p_tool_gpio_moxa/source/");
// Far beyond a test's length: no keep-alive repeats a listening's last reply.
constexpr int c_listeningTimeoutMs = 600000;

// One entry of a "channels" list. Direction is passed on as written, which lets a test use "OUT"
// to show that the tool compares it with "out" case by case.
QVariantMap channel(const QString &id, const QString &direction, const QString &unitChannel = QString())
{
    QVariantMap entry { { "id", id }, { "direction", direction } };
    // The key is left out rather than set empty, so that such an entry has only the tool's "links"
    // to give it a unit channel.
    if (!unitChannel.isEmpty())
        entry.insert("channel", unitChannel);
    return entry;
}

//! The tool's "links": each tool channel of \a pairs to its unit channel.
QVariantList links(const QList<QPair<QString, QString>> &pairs)
{
    // The pair is turned round on the way: the unit channel becomes "id" and the tool channel
    // "value". For example { "led", "DO2" } gives { id: DO2, value: led }.
    QVariantList channels;
    for (const auto &pair : pairs)
        channels.append(QVariantMap { { "id", pair.second }, { "value", pair.first } });
    // The channel list sits inside a single map, itself the only entry of the returned list; the
    // tools are configured with "links" in this nesting.
    return { QVariantMap { { "channels", channels } } };
}

//! A "setBlink" as the unit receives it, the widths as floats.
QVariantMap blink(const QString &channel, float on, float off, int level)
{
    // The float parameters keep the widths floats inside the QVariants, which matters to
    // sameTyped(): an int 250 would not pass for 250.0f there. The level goes in as an int, in a
    // list of one.
    return { { "channel", channel }, { "pulseOnWidth", on }, { "pulseOffWidth", off },
        { "values", QVariantList { level } } };
}

} // namespace

/*
 * The Moxa GPIO tool loaded from its built file by the real manager, above
 * a scripted unit on the real bus: the test plays the step and the unit, so
 * it sees every instruction with its keys, their types and its time-out,
 * and chooses each answer, silence included.
 */
class TestGpioMoxaToolCommands : public QObject
{
    Q_OBJECT

private:
    //! Joins the bus towards \a tool and forgets what the unit received.
    bool use(const QUuid &tool);
    //! The last reply of \a exchange once it ended; empty when it did not.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange);
    //! Sends \a command and answers its one unit instruction with \a answer; the command's result.
    QVariantMap exchangeOnce(const QString &command, const QVariantMap &parameters, const QVariantMap &answer);
    //! The one critical line holding \a text, which must name \a file of the plug-in's sources.
    static bool loggedOnceFrom(const LogCapture &log, const QString &text, const QString &file);
    // Polls instead of looking once, because an order may still be closing when the reply that
    // ends it has already been seen.
    bool noOrderLeft(const QUuid &tool)
    {
        return StationTest::waitUntil([&] { return StationTest::openOrders(m_bench.instance(tool)).isEmpty(); });
    }
    //! Compares the keys and the value types of \a actual with \a expected.
    static bool sameTyped(const QVariantMap &actual, const QVariantMap &expected);

    // Shared by all the tests, together with the tools below; what it recorded of one test stays
    // until use() clears it for the next.
    StationTest::ToolBench m_bench { QStringLiteral("plgn_tool_gpio_moxa"), c_pluginId };
    //! Outputs led (DO2), lamp (DO3), big ("OUT", DO4), x (unlinked); input button (DI2).
    QUuid m_tool;
    //! DO0 out, DI0 in, DO1 out, each naming its unit channel: the list form of a configuration.
    QUuid m_listTool;
    //! The same outputs keyed by id, linked to DO5 and DO6, and Q without unit channel.
    QUuid m_mapTool;
    // Its only channel is DI0, an input, so init finds nothing to switch off.
    QUuid m_inputsTool;
    // Configured with a name alone, without a "channels" key.
    QUuid m_bareTool;

private slots:
    // Qt Test runs initTestCase() before the first test and cleanupTestCase() after the last, and
    // pairs each test with the slot of the same name ending in _data, which fills its rows. A
    // renamed test therefore needs its data slot renamed too.
    void initTestCase();
    void cleanupTestCase();

    void theToolSaysWhatItIs();
    void undeclaredCommandsAreUnknown_data();
    void undeclaredCommandsAreUnknown();

    void initSwitchesEveryOutputOff_data();
    void initSwitchesEveryOutputOff();
    void initFailsWithARefusedWrite();
    void initWithoutOutputsIsDoneAtOnce_data();
    void initWithoutOutputsIsDoneAtOnce();

    void setValueSendsOneBlink_data();
    void setValueSendsOneBlink();
    void setValueTakesTheUnitsAnswer_data();
    void setValueTakesTheUnitsAnswer();
    void unusableWritesAreRefusedBeforeSending_data();
    void unusableWritesAreRefusedBeforeSending();
    void anAnsweredPulseEndsWithItsFirstWrite();
    void aSilentUnitGetsThePulseEndFromTheTool();

    void switchValueWritesTheOppositeLevel_data();
    void switchValueWritesTheOppositeLevel();
    void switchValueWithoutReadingWritesNothing();

    void getValueGivesTheUnitsWord_data();
    void getValueGivesTheUnitsWord();
    void getValueWithoutReadingGivesNoValue();
    void unlinkedChannelsAreNeverRead_data();
    void unlinkedChannelsAreNeverRead();

    void listeningJudgesEachReading_data();
    void listeningJudgesEachReading();
    void listeningRefusesAPlainNumber();
    void stoppingTheListeningStopsTheUnits();
};

bool TestGpioMoxaToolCommands::use(const QUuid &tool)
{
    // Tests count from zero: waitForSent(1) and sent().first() mean the first instruction of the
    // present test only because the record is emptied here.
    m_bench.clearSent();
    return m_bench.joinBus(tool);
}

QVariantMap TestGpioMoxaToolCommands::resultOf(const QSharedPointer<Exchange> &exchange)
{
    // The wait gives up after a time and its result is not looked at. An exchange without replies
    // then yields an empty map, so last() is not called on an empty list and the caller's
    // comparison decides the test.
    StationTest::waitUntil([&] { return exchange->ended(); });
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

QVariantMap TestGpioMoxaToolCommands::exchangeOnce(
    const QString &command, const QVariantMap &parameters, const QVariantMap &answer)
{
    // Serves commands that need a single unit instruction. If none arrives in time, the empty map
    // is returned without an answer being given, so sent().first() is reached only when an entry
    // exists. Call use() before it, or an older instruction would be the one answered.
    const auto exchange = m_bench.send(command, parameters);
    if (!m_bench.waitForSent(1))
        return {};
    m_bench.answer(m_bench.sent().first(), answer);
    return resultOf(exchange);
}

bool TestGpioMoxaToolCommands::loggedOnceFrom(const LogCapture &log, const QString &text, const QString &file)
{
    // Exactly one line may hold the text: a message logged twice fails as one not logged at all
    // does. The file is given without its extension, so "d_cmd_init" is found in the path of any
    // source file whose name starts that way.
    const QList<LogCapture::Line> lines = log.linesContaining(text);
    return lines.size() == 1 && lines.first().type == QtCriticalMsg && lines.first().text.contains(c_source + file);
}

bool TestGpioMoxaToolCommands::sameTyped(const QVariantMap &actual, const QVariantMap &expected)
{
    if (actual != expected || actual.keys() != expected.keys())
        return false;
    // QVariant's equality can convert between number types, so 0 and 0.0f may compare equal above;
    // the types are therefore compared on their own. Only the map's direct values are checked this
    // way, not the elements inside a list such as "values".
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (actual.value(it.key()).userType() != it.value().userType())
            return false;
    }
    return true;
}

void TestGpioMoxaToolCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    // No entry names a unit channel, so every address of this tool comes from "links". "big" is
    // linked although its direction is "OUT", which shows that its refusal is due to the
    // direction; "x" is a proper output but has no link, which isolates the other refusal.
    m_tool = m_bench.addTool({ { "name", "GPIO1" },
        { "channels",
            QVariantList { channel("led", "out"), channel("lamp", "out"), channel("big", "OUT"), channel("x", "out"),
                channel("button", "in") } },
        { "links", links({ { "led", "DO2" }, { "lamp", "DO3" }, { "big", "DO4" }, { "button", "DI2" } }) } });
    QVERIFY(!m_tool.isNull());
    // The counterpart without "links": each entry carries its unit channel itself.
    m_listTool = m_bench.addTool({ { "name", "GPIO2" },
        { "channels", QVariantList { channel("DO0", "out", "DO0"), channel("DI0", "in", "DI0"), channel("DO1", "out", "DO1") } } });
    QVERIFY(!m_listTool.isNull());
    // P3 gives its direction in a nested form, as an id and value pair in a list under "value".
    // Init is expected to write to DO6, so this form has to be understood as well as the plain key
    // of P1.
    m_mapTool = m_bench.addTool({ { "name", "GPIO3" },
        { "channels",
            QVariantMap { { "P1", QVariantMap { { "direction", "out" } } }, { "P2", QVariantMap { { "direction", "in" } } },
                { "P3", QVariantMap { { "value", QVariantList { QVariantMap { { "id", "direction" }, { "value", "out" } } } } } },
                { "Q", QVariantMap { { "direction", "out" } } } } },
        { "links", links({ { "P1", "DO5" }, { "P2", "DI5" }, { "P3", "DO6" } }) } });
    QVERIFY(!m_mapTool.isNull());
    m_inputsTool = m_bench.addTool({ { "name", "GPIO4" }, { "channels", QVariantList { channel("DI0", "in", "DI0") } } });
    QVERIFY(!m_inputsTool.isNull());
    m_bareTool = m_bench.addTool({ { "name", "GPIO5" } });
    QVERIFY(!m_bareTool.isNull());
}

void TestGpioMoxaToolCommands::cleanupTestCase()
{
    m_bench.leaveBus();
}

void TestGpioMoxaToolCommands::theToolSaysWhatItIs()
{
    // Asks the loaded instance itself, so that the constructor's arguments and properties are
    // checked as they come out of the built plug-in.
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Tool Gpio Moxa hardware blink"));
    QCOMPARE(int(tool->pluginType()), 0x546F6F6C);
    // The version string "1.0" as a number: the major 1 stands in the top 16 bits, and the minor 0
    // leaves the rest zero.
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    const QVariant toolType = tool->getProperty(QStringLiteral("toolType"));
    // The type is checked apart from the value, since toInt() would also turn a string "3" into 3.
    QCOMPARE(toolType.userType(), int(QMetaType::Int));
    QCOMPARE(toolType.toInt(), 3);
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("gpio")));
    QStringList commands = m_bench.manager().manager()->getElement(m_tool)->pluginCommandList();
    // Sorted so that the comparison does not depend on the order of declaration. The list is
    // complete: an added command fails here until it is entered, and "stopListening" does not
    // appear, being no command of its own.
    commands.sort();
    QCOMPARE(commands, (QStringList { "getValue", "init", "setValue", "startListening", "switchValue" }));
}

void TestGpioMoxaToolCommands::undeclaredCommandsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "listenToAll", "connect" })
        QTest::newRow(command) << command;
}

void TestGpioMoxaToolCommands::undeclaredCommandsAreUnknown()
{
    QFETCH(QString, command);
    QVERIFY(use(m_tool));
    // Clears messages of earlier tests, so that the errors collected below belong to this command.
    m_bench.relay().clear();
    const auto exchange = m_bench.send(command, {});
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QList<int> codes;
    // Other elements may report errors on the same relay, so only those whose source is the tool
    // are kept. The comparison after the loop asks for exactly one, with the unknown command code.
    for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error)) {
        if (error.src == m_tool)
            codes.append(error.body.value("errorCode").toInt());
    }
    QCOMPARE(codes, QList<int>({ int(IMessenger::CeUnknownCommand) }));
    // The refusal has to come before any traffic to the unit.
    QVERIFY(m_bench.sent().isEmpty());
}

void TestGpioMoxaToolCommands::initSwitchesEveryOutputOff_data()
{
    QTest::addColumn<QUuid>("tool");
    QTest::addColumn<QStringList>("unitChannels");

    // DI0 stands between the two outputs in the configuration and has to be passed over.
    QTest::newRow("a list naming the unit channels") << m_listTool << QStringList { "DO0", "DO1" };
    // P1 and P3 are the linked outputs. A QVariantMap is ordered by key, so DO5 is expected before
    // DO6; P2 is an input and Q has no unit channel, so neither gives an instruction.
    QTest::newRow("the map by id, through the links") << m_mapTool << QStringList { "DO5", "DO6" };
}

// Checks init in two halves: first that all the writes go out together, without waiting for each
// other's answers, then that the reply waits for the last answer. An output without a unit channel
// is logged and skipped, and does not make init fail.
void TestGpioMoxaToolCommands::initSwitchesEveryOutputOff()
{
    QFETCH(QUuid, tool);
    QFETCH(QStringList, unitChannels);

    LogCapture log;
    QVERIFY(use(tool));
    const auto exchange = m_bench.send("init", {});
    QVERIFY(m_bench.waitForSent(unitChannels.size()));
    // waitForSent() returns as soon as enough instructions are there; this pause catches one too
    // many, for instance for an input.
    QVERIFY(m_bench.nothingMoreWithin(50));
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), unitChannels.size());
    // Init is expected to send its zero widths as ints, whereas setValue sends floats, so the
    // expected map is written out here instead of being taken from blink().
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).name, QStringLiteral("setBlink"));
        QVERIFY(sameTyped(sent.at(i).parameters,
            { { "channel", unitChannels.at(i) }, { "pulseOnWidth", 0 }, { "pulseOffWidth", 0 },
                { "values", QVariantList { 0 } } }));
        QCOMPARE(sent.at(i).replyTimeout, 4000);
    }
    // Done only once every output is off.
    m_bench.answer(sent.first(), { { c_doneOk, true } });
    // Both tools have two outputs, so one answer leaves one write open, and 100 ms without a reply
    // show that init still waits.
    QVERIFY(!StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 100));
    // An answer without "doneOk" counts as success, as it does for setValue.
    m_bench.answer(sent.last(), {});
    QCOMPARE(resultOf(exchange), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(noOrderLeft(tool));
    if (tool == m_mapTool)
        QVERIFY(loggedOnceFrom(log, "ERROR: Output channel \"Q\" has no unit channel", "d_cmd_init"));
}

void TestGpioMoxaToolCommands::initFailsWithARefusedWrite()
{
    QVERIFY(use(m_listTool));
    const auto exchange = m_bench.send("init", {});
    QVERIFY(m_bench.waitForSent(2));
    // The refusal is given first and a success after it: the later answer must not cover the
    // earlier failure.
    m_bench.answer(m_bench.sent().at(0), { { c_doneOk, false } });
    m_bench.answer(m_bench.sent().at(1), { { c_doneOk, true } });
    QCOMPARE(resultOf(exchange).value(c_doneOk), QVariant(false));
}

void TestGpioMoxaToolCommands::initWithoutOutputsIsDoneAtOnce_data()
{
    QTest::addColumn<QUuid>("tool");
    QTest::newRow("only inputs") << m_inputsTool;
    QTest::newRow("no channels at all") << m_bareTool;
}

void TestGpioMoxaToolCommands::initWithoutOutputsIsDoneAtOnce()
{
    QFETCH(QUuid, tool);
    QVERIFY(use(tool));
    // Run twice to show that a run with nothing to wait for leaves init ready for the next one.
    for (int run = 0; run < 2; ++run)
        QCOMPARE(resultOf(m_bench.send("init", {})), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(m_bench.sent().isEmpty());
    QVERIFY(noOrderLeft(tool));
}

void TestGpioMoxaToolCommands::setValueSendsOneBlink_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("unit");

    // Fills every key of an order for "led", so that a row also shows which of them its state
    // ignores.
    const auto order = [](const QString &state, const QVariant &value, int duration, int dutyCycle) {
        return QVariantMap { { "channel", "led" }, { "state", state }, { "value", value }, { "duration", duration },
            { "dutyCycle", dutyCycle } };
    };
    // The on width is the duration times the duty cycle: 1000 at 25 % gives 250 on, and the
    // remaining 750 off.
    QTest::newRow("BLINK 1000 at 25 %") << order("BLINK", 1, 1000, 25) << blink("DO2", 250.0f, 750.0f, 1);
    // With no on time the level is 0 as well, while the off width keeps the whole 1000.
    QTest::newRow("BLINK at 0 %: always off") << order("BLINK", 1, 1000, 0) << blink("DO2", 0.0f, 1000.0f, 0);
    // Value 0 overrides the blinking: both widths become 0, unlike the 0 % row above, where the
    // off width stays 1000.
    QTest::newRow("BLINK of value 0") << order("BLINK", 0, 1000, 25) << blink("DO2", 0.0f, 0.0f, 0);
    // 65537 is 65536 + 1, so 1 remains of it and the output blinks as it does for value 1.
    QTest::newRow("BLINK of 65537: its low 16 bits") << order("BLINK", 65537, 1000, 25) << blink("DO2", 250.0f, 750.0f, 1);
    QTest::newRow("BLINK at 100 %") << order("BLINK", 1, 400, 100) << blink("DO2", 400.0f, 0.0f, 1);
    // Neither value 0 nor duty cycle 50 has a say here: the whole 200 is on time and the level is
    // 1.
    QTest::newRow("ON 200, whatever the value") << order("ON", 0, 200, 50) << blink("DO2", 200.0f, 0.0f, 1);
    QTest::newRow("ON, the default duration") << QVariantMap { { "channel", "lamp" }, { "state", "ON" } }
                                              << blink("DO3", 1000.0f, 0.0f, 1);
    // The duration 1000 and the value 1 are ignored; everything sent is zero.
    QTest::newRow("OFF") << order("OFF", 1, 1000, 50) << blink("DO2", 0.0f, 0.0f, 0);
}

void TestGpioMoxaToolCommands::setValueSendsOneBlink()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, unit);

    QVERIFY(use(m_tool));
    const auto exchange = m_bench.send("setValue", parameters);
    QVERIFY(m_bench.waitForSent(1));
    const Sent sent = m_bench.sent().first();
    QCOMPARE(sent.name, QStringLiteral("setBlink"));
    // Compared twice on purpose: QCOMPARE shows the differing content when it fails, and
    // sameTyped() adds the check that the widths are floats.
    QCOMPARE(sent.parameters, unit);
    QVERIFY(sameTyped(sent.parameters, unit));
    QCOMPARE(sent.replyTimeout, 4000);
    // Nothing is done before the unit says so.
    QVERIFY(!StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 50));
    m_bench.answer(sent, { { c_doneOk, true } });
    QCOMPARE(resultOf(exchange), (QVariantMap { { c_doneOk, true } }));
    // A write with "ON", "OFF" or "BLINK" is complete with one instruction; the unit times the
    // widths, and the tool sends nothing after the answer.
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(noOrderLeft(m_tool));
}

void TestGpioMoxaToolCommands::setValueTakesTheUnitsAnswer_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("doneOk");

    QTest::newRow("done") << QVariantMap { { c_doneOk, true } } << true;
    QTest::newRow("refused") << QVariantMap { { c_doneOk, false } } << false;
    // Only an explicit false is a failure; an answer that says nothing about it counts as done.
    QTest::newRow("no doneOk") << QVariantMap() << true;
}

void TestGpioMoxaToolCommands::setValueTakesTheUnitsAnswer()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, doneOk);

    QVERIFY(use(m_tool));
    QCOMPARE(exchangeOnce("setValue", { { "channel", "led" }, { "state", "ON" } }, answer).value(c_doneOk),
        QVariant(doneOk));
}

void TestGpioMoxaToolCommands::unusableWritesAreRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");

    // A well-formed write except for its channel, so that the channel alone can be the cause of
    // the refusal.
    const auto on = [](const QString &channel) { return QVariantMap { { "channel", channel }, { "state", "ON" } }; };
    QTest::newRow("an input") << "setValue" << on("button") << "ERROR: Trying to write on an non output io"
                              << "d_cmd_setValue";
    QTest::newRow("\"OUT\" is no output") << "setValue" << on("big") << "ERROR: Trying to write on an non output io"
                                          << "d_cmd_setValue";
    // A channel missing from the configuration gets the same message as an input, whereas a
    // missing "channel" key, in the next row, has its own.
    QTest::newRow("an unknown channel") << "setValue" << on("nowhere") << "ERROR: Trying to write on an non output io"
                                        << "d_cmd_setValue";
    QTest::newRow("no channel") << "setValue" << QVariantMap { { "state", "ON" } } << "ERROR: Channel not managed"
                                << "d_cmd_setValue";
    QTest::newRow("an unlinked output") << "setValue" << on("x") << "ERROR: Tool channel: x is not linked to device"
                                        << "d_cmd_setValue";
    // States are compared with their case, so "on" is not "ON"; the message quotes what was
    // received.
    QTest::newRow("\"on\" is no state") << "setValue" << QVariantMap { { "channel", "led" }, { "state", "on" } }
                                        << "ERROR: State not managed: \"on\"" << "d_cmd_setValue";
    QTest::newRow("no state") << "setValue" << QVariantMap { { "channel", "led" } } << "ERROR: State not managed: \"\""
                              << "d_cmd_setValue";
    // Together with the next row this marks the outside of the range; the 0 % and 100 % rows of
    // setValueSendsOneBlink show that both ends belong to it.
    QTest::newRow("BLINK at 150 %")
        << "setValue" << QVariantMap { { "channel", "led" }, { "state", "BLINK" }, { "dutyCycle", 150 } }
        << "ERROR: Duty cycle out of 0-100 %: 150" << "d_cmd_setValue";
    QTest::newRow("BLINK at -1 %")
        << "setValue" << QVariantMap { { "channel", "led" }, { "state", "BLINK" }, { "dutyCycle", -1 } }
        << "ERROR: Duty cycle out of 0-100 %: -1" << "d_cmd_setValue";
    // A toggle starts with a reading, which an input could give. The refusal has to come before
    // it, so that not even a "getValue" reaches the unit.
    QTest::newRow("toggle an input") << "switchValue" << QVariantMap { { "channel", "button" } }
                                     << "ERROR: Trying to write on an non output io" << "d_cmd_switchValue";
    QTest::newRow("toggle without channel") << "switchValue" << QVariantMap() << "ERROR: Channel not managed"
                                            << "d_cmd_switchValue";
    QTest::newRow("toggle an unlinked output") << "switchValue" << QVariantMap { { "channel", "x" } }
                                               << "ERROR: Tool channel: x is not linked to device" << "d_cmd_switchValue";
}

void TestGpioMoxaToolCommands::unusableWritesAreRefusedBeforeSending()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, line);
    QFETCH(QString, file);

    // Created before the command is sent, so that the line logged on refusal is captured.
    LogCapture log;
    QVERIFY(use(m_tool));
    const QVariantMap result = resultOf(m_bench.send(command, parameters));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(loggedOnceFrom(log, line, file));
    // A refused command must not be followed by a late instruction either, which a look at sent()
    // straight after the reply could miss.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(m_bench.sent().isEmpty());
    QVERIFY(noOrderLeft(m_tool));
}

// A pulse replies as soon as it is sent, and the unit's answer then ends the run. The tool's own
// switching off would be due after 2000 ms, so the test watches for 2500 ms to see that it does
// not come. The unit has the pulse width and ends the pulse by itself.
void TestGpioMoxaToolCommands::anAnsweredPulseEndsWithItsFirstWrite()
{
    QVERIFY(use(m_tool));
    // A pulse longer than any answer takes, loaded machine or not.
    const auto exchange = m_bench.send("setValue", { { "channel", "led" }, { "state", "PULSE" }, { "duration", 2000 } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent first = m_bench.sent().first();
    QVERIFY(sameTyped(first.parameters, blink("DO2", 2000.0f, 0.0f, 1)));
    // Done before the unit answers.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(exchange->replies.first(), (QVariantMap { { c_doneOk, true } }));
    m_bench.answer(first, { { c_doneOk, true } });
    QVERIFY(noOrderLeft(m_tool));
    // The run is over: its pulse end never comes.
    QVERIFY(m_bench.nothingMoreWithin(2500));
    QCOMPARE(m_bench.sent().size(), 1);
}

// The counterpart of the test above: the first write stays unanswered, so once the duration is
// over the tool itself sends the write that switches the output off.
void TestGpioMoxaToolCommands::aSilentUnitGetsThePulseEndFromTheTool()
{
    QVERIFY(use(m_tool));
    QElapsedTimer elapsed;
    // Started before the command, so the measured time includes the whole pulse and cannot fall
    // short of 500 ms for a correct run.
    elapsed.start();
    const auto exchange = m_bench.send("setValue", { { "channel", "led" }, { "state", "PULSE" }, { "duration", 500 } });
    QVERIFY(m_bench.waitForSent(1));
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(exchange->replies.first(), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(m_bench.waitForSent(2));
    QVERIFY(elapsed.elapsed() >= 500);
    const Sent end = m_bench.sent().at(1);
    QCOMPARE(end.name, QStringLiteral("setBlink"));
    // The pulse end is the same instruction as that of "OFF": both widths 0 and level 0, as floats
    // and an int.
    QVERIFY(sameTyped(end.parameters, blink("DO2", 0.0f, 0.0f, 0)));
    QCOMPARE(end.replyTimeout, 4000);
    // Answers the pulse end first and the older write after it. With both answered, noOrderLeft()
    // can tell whether either order stays open.
    m_bench.answer(end, { { c_doneOk, true } });
    m_bench.answer(m_bench.sent().first(), { { c_doneOk, true } });
    QVERIFY(noOrderLeft(m_tool));
}

void TestGpioMoxaToolCommands::switchValueWritesTheOppositeLevel_data()
{
    QTest::addColumn<QVariant>("reading");
    QTest::addColumn<int>("level");

    QTest::newRow("1: off") << QVariant(1) << 0;
    QTest::newRow("0: on") << QVariant(0) << 1;
    // Every reading other than 0 counts as on, so 2 is switched to 0 and not to some other bit
    // pattern.
    QTest::newRow("2: off") << QVariant(2) << 0;
    QTest::newRow("true: off") << QVariant(true) << 0;
}

// A toggle takes two instructions in sequence: it reads the unit's channel, then writes the
// opposite of the answer. The level comes from the unit and not from what the tool last wrote.
void TestGpioMoxaToolCommands::switchValueWritesTheOppositeLevel()
{
    QFETCH(QVariant, reading);
    QFETCH(int, level);

    QVERIFY(use(m_tool));
    const auto exchange = m_bench.send("switchValue", { { "channel", "lamp" } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent read = m_bench.sent().first();
    QCOMPARE(read.name, QStringLiteral("getValue"));
    QCOMPARE(read.parameters, (QVariantMap { { "channel", "DO3" } }));
    QCOMPARE(read.replyTimeout, 4000);
    m_bench.answer(read, { { "value", reading } });
    QVERIFY(m_bench.waitForSent(2));
    const Sent write = m_bench.sent().at(1);
    // The write is a plain "setValues" without pulse widths, unlike the "setBlink" that setValue
    // and init send.
    QCOMPARE(write.name, QStringLiteral("setValues"));
    QVERIFY(sameTyped(write.parameters, { { "channel", "DO3" }, { "values", QVariantList { level } } }));
    QCOMPARE(write.replyTimeout, 4000);
    m_bench.answer(write, { { c_doneOk, true } });
    QCOMPARE(resultOf(exchange), (QVariantMap { { c_doneOk, true } }));
    QVERIFY(noOrderLeft(m_tool));
}

void TestGpioMoxaToolCommands::switchValueWithoutReadingWritesNothing()
{
    // The answer given below has "doneOk" but no "value". The toggle has to fail instead of taking
    // the missing level for 0 and switching the lamp on.
    LogCapture log;
    QVERIFY(use(m_tool));
    // Whatever else the unit says, no level was read.
    QCOMPARE(exchangeOnce("switchValue", { { "channel", "lamp" } }, { { c_doneOk, true } }).value(c_doneOk),
        QVariant(false));
    QVERIFY(loggedOnceFrom(log, "ERROR: Invalid reply format", "d_cmd_switchValue"));
    QVERIFY(m_bench.nothingMoreWithin(50));
    // The one instruction is the reading; no write followed it.
    QCOMPARE(m_bench.sent().size(), 1);
}

void TestGpioMoxaToolCommands::getValueGivesTheUnitsWord_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("unitChannel");
    QTest::addColumn<QVariant>("reading");
    QTest::addColumn<int>("value");

    // The reading is cut to 16 bits: 70000 - 65536 = 4464. The next row, 65535, is the largest
    // that passes unchanged, and it stays positive.
    QTest::newRow("70000") << "led" << "DO2" << QVariant(70000) << 4464;
    QTest::newRow("65535") << "led" << "DO2" << QVariant(65535) << 65535;
    // Text holding a number is converted, and so is a bool in the row below; the last row also
    // shows that inputs can be read, although they cannot be written.
    QTest::newRow("\"12\"") << "led" << "DO2" << QVariant("12") << 12;
    QTest::newRow("true, an input") << "button" << "DI2" << QVariant(true) << 1;
}

void TestGpioMoxaToolCommands::getValueGivesTheUnitsWord()
{
    QFETCH(QString, channel);
    QFETCH(QString, unitChannel);
    QFETCH(QVariant, reading);
    QFETCH(int, value);

    QVERIFY(use(m_tool));
    const auto exchange = m_bench.send("getValue", { { "channel", channel } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent read = m_bench.sent().first();
    QCOMPARE(read.name, QStringLiteral("getValue"));
    QCOMPARE(read.parameters, (QVariantMap { { "channel", unitChannel } }));
    QCOMPARE(read.replyTimeout, 4000);
    m_bench.answer(read, { { "value", reading } });
    const QVariantMap result = resultOf(exchange);
    // Whatever type the unit answered with, the result is an int; toInt() alone would hide a
    // string or a bool.
    QCOMPARE(result.value("value").userType(), int(QMetaType::Int));
    QCOMPARE(result.value("value").toInt(), value);
    QVERIFY(noOrderLeft(m_tool));
}

void TestGpioMoxaToolCommands::getValueWithoutReadingGivesNoValue()
{
    LogCapture log;
    QVERIFY(use(m_tool));
    // The absent key is what tells the caller that there is no reading: a 0 in its place would
    // look like a real level.
    QVERIFY(!exchangeOnce("getValue", { { "channel", "button" } }, { { c_doneOk, true } }).contains("value"));
    QVERIFY(loggedOnceFrom(log, "ERROR: Invalid reply format", "d_cmd_getValue"));
}

void TestGpioMoxaToolCommands::unlinkedChannelsAreNeverRead_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");

    QTest::newRow("getValue of x") << "getValue" << QVariantMap { { "channel", "x" } }
                                   << "ERROR: Tool channel: x is not linked to device" << "d_cmd_getValue";
    QTest::newRow("getValue without channel") << "getValue" << QVariantMap() << "ERROR: Channel not managed"
                                              << "d_cmd_getValue";
    // Listening is refused for the same two reasons and with the same texts as reading, but each
    // line has to come from the command's own source file.
    QTest::newRow("listening to x") << "startListening" << QVariantMap { { "channel", "x" }, { "edge", "RE" } }
                                    << "ERROR: Tool channel: x is not linked to device" << "d_cmd_listenEvents";
    QTest::newRow("listening without channel") << "startListening" << QVariantMap() << "ERROR: Channel not managed"
                                               << "d_cmd_listenEvents";
}

void TestGpioMoxaToolCommands::unlinkedChannelsAreNeverRead()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, line);
    QFETCH(QString, file);

    LogCapture log;
    QVERIFY(use(m_tool));
    const auto exchange = m_bench.send(command, parameters, command == QLatin1String("startListening"));
    // Waits for a first reply and not for the end of the exchange, so that the same test serves a
    // single reading and a listening.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    // Besides the failure, the reply must not carry a value that could be mistaken for a reading.
    QVERIFY(!exchange->replies.last().contains("value"));
    QCOMPARE(exchange->replies.last().value(c_doneOk), QVariant(false));
    QVERIFY(loggedOnceFrom(log, line, file));
    QVERIFY(m_bench.sent().isEmpty());
    QVERIFY(noOrderLeft(m_tool));
}

void TestGpioMoxaToolCommands::listeningJudgesEachReading_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QVariantList>("readings");
    QTest::addColumn<QList<QVariantMap>>("reports");

    // "lastValue" is the reading just judged, not the one before it: in the "RE" row the change
    // from 0 to 1 is reported with 1.
    const auto report = [](const QVariant &value, int last) { return QVariantMap { { "value", value }, { "lastValue", last } }; };
    // Only the step from 0 to 1 gives true. The second 1 in a row is reported too, but as false,
    // so each reading yields one report whether or not the condition holds.
    QTest::newRow("RE") << "RE" << QVariantList { 0, 1, 1, 0, 1 }
                        << QList<QVariantMap> { report(false, 0), report(true, 1), report(false, 1), report(false, 0),
                               report(true, 1) };
    // The first reading, a 1, already gives true with no reading before it.
    QTest::newRow("HL") << "HL" << QVariantList { 1, 0, 1 }
                        << QList<QVariantMap> { report(true, 1), report(false, 0), report(true, 1) };
    // The unit's bools are taken as 1 and 0, and the fall from one to the other gives true.
    QTest::newRow("FE, a unit's true and false") << "FE" << QVariantList { true, false }
                                                 << QList<QVariantMap> { report(false, 1), report(true, 0) };
    // Without a known condition "value" is the reading itself and no bool. It is cut to 16 bits as
    // in getValue, so 70000 gives 4464 in both fields.
    QTest::newRow("re is no condition") << "re" << QVariantList { 0, 65535, 70000 }
                                        << QList<QVariantMap> { report(0, 0), report(65535, 65535), report(4464, 4464) };
}

void TestGpioMoxaToolCommands::listeningJudgesEachReading()
{
    QFETCH(QString, edge);
    QFETCH(QVariantList, readings);
    QFETCH(QList<QVariantMap>, reports);

    QVERIFY(use(m_tool));
    const auto exchange
        = m_bench.send("startListening", { { "channel", "button" }, { "edge", edge } }, true, c_listeningTimeoutMs);
    QVERIFY(m_bench.waitForSent(1));
    const Sent listen = m_bench.sent().first();
    QCOMPARE(listen.name, QStringLiteral("listenEvents"));
    QCOMPARE(listen.parameters, (QVariantMap { { "channel", "DI2" } }));
    QCOMPARE(listen.replyTimeout, 4000);
    // Accepting gives the order its id; the readings that follow are replies to that one order,
    // and the command named here is the one that stops it.
    const qulonglong order = m_bench.accept(listen, QStringLiteral("stopListening"));
    for (int i = 0; i < readings.size(); ++i) {
        // The next reading waits for the report of this one, so that a missing report is noticed
        // at its own reading and the order of the reports is certain.
        m_bench.reply(m_tool, order, { { "values", QVariantList { readings.at(i) } } });
        QVERIFY(StationTest::waitUntil([&] { return exchange->replies.size() == i + 1; }));
    }
    QCOMPARE(exchange->replies, reports);
    QVERIFY(m_bench.stop(*exchange) != 0);
    // Stopping adds a closing reply with "orderFinished", which is why the reports are compared
    // before the stop.
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
}

void TestGpioMoxaToolCommands::listeningRefusesAPlainNumber()
{
    LogCapture log;
    QVERIFY(use(m_tool));
    const auto exchange
        = m_bench.send("startListening", { { "channel", "button" }, { "edge", "RE" } }, true, c_listeningTimeoutMs);
    QVERIFY(m_bench.waitForSent(1));
    const qulonglong order = m_bench.accept(m_bench.sent().first(), QStringLiteral("stopListening"));
    // Two unusable replies, a bare number and a list of two, come before a usable one. Each is
    // logged with its own message and gives no report, and the listening goes on.
    m_bench.reply(m_tool, order, { { "values", 1 } });
    m_bench.reply(m_tool, order, { { "values", QVariantList { 0, 1 } } });
    m_bench.reply(m_tool, order, { { "values", QVariantList { 0 } } });
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    // The first report belongs to the third reply: had either of the others been judged, it would
    // stand here instead.
    QCOMPARE(exchange->replies.first(), (QVariantMap { { "value", false }, { "lastValue", 0 } }));
    QVERIFY(loggedOnceFrom(log, "ERROR: reply does not have the correct format", "d_cmd_listenEvents"));
    QVERIFY(loggedOnceFrom(log, "ERROR: reply does not have the correct size", "d_cmd_listenEvents"));
    QVERIFY(m_bench.stop(*exchange) != 0);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().contains("orderFinished"); }));
    // One report and the closing reply, nothing for the two refused ones.
    QCOMPARE(exchange->replies.size(), 2);
}

void TestGpioMoxaToolCommands::stoppingTheListeningStopsTheUnits()
{
    QVERIFY(use(m_tool));
    // Sent without "edge": the listening starts all the same.
    const auto exchange = m_bench.send("startListening", { { "channel", "button" } }, true, c_listeningTimeoutMs);
    QVERIFY(m_bench.waitForSent(1));
    const qulonglong order = m_bench.accept(m_bench.sent().first(), QStringLiteral("stopListening"));
    QVERIFY(m_bench.stop(*exchange) != 0);
    QVERIFY(m_bench.waitForSent(2));
    const Sent stop = m_bench.sent().at(1);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The stop has to name the unit's own order, the id given on acceptance, and not the order of
    // the step's exchange with the tool.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), order);
    // Replies once more on the listening order after the stop, before the test checks that the
    // step's exchange is finished and the tool holds no open order.
    m_bench.reply(m_tool, order, {}, true);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"); }));
    QVERIFY(noOrderLeft(m_tool));
}

// Runs the tests with a QCoreApplication, which needs no display. The include after it brings in
// the moc output, needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestGpioMoxaToolCommands)
#include "tst_gpio_moxa_tool_commands.moc"
