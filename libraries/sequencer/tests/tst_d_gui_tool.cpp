/*
 * Tests DGuiTool from two sides: finding a tool by name among elements a plug-in manager has
 * created, and exchanging instructions with an element over the bus. The element is either
 * scripted by hand or a real plug-in. In the exchange the tool sends an instruction, the element
 * acknowledges it with an order id, and a reply with that id may change the connection state. The
 * manager is loaded once for the class, while relays are made per test. A tool takes its relay
 * when it is built, so the relay has to be set up first.
 */
#include <bus_relay.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <sequencer/run/d_gui_tool.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <test_support/log_capture.h>
#include <manager_bench.h>
#include <test_support/plugin_files.h>
#include <scripted_peer.h>
#include <sequence_plugin_records.h>
#include <test_plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using StationTest::BusMessage;
using StationTest::LogCapture;
using StationTest::ManagerBench;
using StationTest::ScriptedPeer;
using StationTest::SequencePluginRecords;

namespace {

// Type id for tools built by hand; no element is created under it.
const QUuid c_typeId { QStringLiteral("{2b1f6c9e-0d5a-4f3e-9c1b-7a8e6d5c4b3a}") };
// Configured elements of the sequence test tool: T2 answers "connect" with an empty map.
const QUuid c_t1 { QStringLiteral("{5a0e2d14-7c3b-4f69-9e8d-1b2c3d4e5f61}") };
const QUuid c_t2 { QStringLiteral("{5a0e2d14-7c3b-4f69-9e8d-1b2c3d4e5f62}") };

// Configuration of one element, tied to the sequence test tool by "plgId". The name given here is
// what DGuiTool::create() searches for, and the flag selects an element that answers "connect"
// with an empty map.
QJsonObject toolSection(const QString &name, bool answersEmpty)
{
    return { { "plgId", SequencePluginRecords::toolPluginId().toString() }, { "name", name },
        { "connectAnswersEmpty", answersEmpty } };
}

// A tool whose element is played by hand over the real bus.
struct ToolOnBus
{
    // A failed QVERIFY in a constructor would not end the test function, so the result is stored
    // and each test verifies "connected" first.
    ToolOnBus()
        : connected(element.connectToRelay())
        , tool(new DGuiTool(QStringLiteral("T1"), element.id(), c_typeId))
    {
    }

    // The order of these members matters: the relay must exist before the element connects, and
    // the tool comes after both. They are destroyed in reverse, so the tool goes while its relay
    // and its element are still there.
    StationTest::ScopedBusRelay relay;
    ScriptedPeer element;
    const bool connected;
    QScopedPointer<DGuiTool> tool;
};

} // namespace

class TestDGuiTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aToolIsFoundByItsElementName();
    void anUnknownNameGivesNoTool();
    void aToolWithoutRelaySendsNothing();
    void theConnectionFollowsTheLastConnectReply();
    void aStaleReplyChangesNothing();
    void disconnectingStopsTheLastInstruction();
    void setConnectedAndSetName();
    void aConfiguredToolElementAnswersItsTool();

private:
    // Declared before the bench and therefore destroyed after it, so the plug-in folder outlives
    // the manager that loaded from it.
    QTemporaryDir m_root;
    ManagerBench m_bench;
    SequencePluginRecords m_records;
    // Id of the one element that has no entry in the configuration.
    QUuid m_toolObjectId;
};

// The order is fixed: plug-in files and configuration have to be in place before the load, and the
// load before elements are created.
void TestDGuiTool::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString path = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(TestPlugins::copyInto(path, { "plgn_test_tool.dll" }));
    // The manager loads the first folder that holds plug-ins: both tools go into one.
    QVERIFY(StationTest::copyPluginFiles({ QStringLiteral("plgn_test_sequence_tool") }, path));
    auto configuration = pConfigObject::create();
    configuration->insert(
        QStringLiteral("_hidden_"), QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_root.path() } });
    // The sections are keyed by element id. T1 and T2 must later be created under exactly these
    // ids, or they would not receive their names.
    configuration->insert(QStringLiteral("elements"),
        QJsonObject { { c_t1.toString(), toolSection(QStringLiteral("T1"), false) },
            { c_t2.toString(), toolSection(QStringLiteral("T2"), true) } });
    QCOMPARE(m_bench.load({ path }, configuration), 2);
    // The recorder joins the bus before any element exists, so it is listening from their first
    // message on.
    QVERIFY(m_records.connectToBus());
    m_toolObjectId = QUuid::createUuid();
    // The random id has no section in the configuration, which gives the element without a name
    // that the first test looks for.
    QVERIFY(m_bench.create(TestPlugins::toolId, m_toolObjectId).first);
    QVERIFY(m_bench.create(SequencePluginRecords::toolPluginId(), c_t1).first);
    QVERIFY(m_bench.create(SequencePluginRecords::toolPluginId(), c_t2).first);
}

void TestDGuiTool::aToolIsFoundByItsElementName()
{
    // Without a configured name the element is named after its plug-in.
    const pDGuiTool tool = DGuiTool::create(QStringLiteral("TestTool"), this);
    QVERIFY(tool);
    QCOMPARE(tool->name(), QStringLiteral("TestTool"));
    QCOMPARE(tool->objectName(), QStringLiteral("GuiTool_TestTool"));
    // Read through the property system, as QML does; ids are given there as text with braces.
    QCOMPARE(tool->property("id").toString(), m_toolObjectId.toString(QUuid::WithBraces));
    QCOMPARE(tool->property("type").toString(), TestPlugins::toolId.toString(QUuid::WithBraces));
    QCOMPARE(tool->property("icon").toString(), QString());
    QCOMPARE(tool->isConnected(), false);
    QCOMPARE(tool->parent(), this);
    // With C++ ownership the QML engine does not delete the tool when QML no longer refers to it.
    QCOMPARE(QQmlEngine::objectOwnership(tool.data()), QQmlEngine::CppOwnership);
}

// A failed search returns null and writes exactly one error line, which has to quote the name that
// was asked for.
void TestDGuiTool::anUnknownNameGivesNoTool()
{
    LogCapture logs;
    QVERIFY(!DGuiTool::create(QStringLiteral("nope")));
    const QList<LogCapture::Line> lines = logs.linesContaining(QStringLiteral("ERROR: No tool found with name"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().items().contains(QStringLiteral("static")));
    QVERIFY(lines.first().message().contains(QStringLiteral("\"nope\"")));
    QVERIFY(lines.first().message().contains(QStringLiteral(" and typeId")));
}

void TestDGuiTool::aToolWithoutRelaySendsNothing()
{
    StationTest::ScopedBusRelay relay;
    // The relay is taken away just while the tool is built and set again before the calls. The
    // tool must still fail, which shows that it does not look for a relay later.
    setPluginsManagerToConnect(nullptr);
    ScriptedPeer element;
    LogCapture logs;
    DGuiTool tool(QStringLiteral("T1"), element.id(), c_typeId);
    setPluginsManagerToConnect(relay.relay());

    tool.connectTool({});
    tool.sendCommand(QStringLiteral("setValue"), {});
    tool.disconnectTool();
    // One line each for connecting, the command and disconnecting; none of the three may reach the
    // relay.
    QCOMPARE(logs.count(QStringLiteral("ERROR: Failure to get the instructionRunner pointer")), 3);
    QVERIFY(relay->received(IMessenger::Instruction).isEmpty());
}

// Runs two connections in a row. Order 11 is answered with "connected" true and order 12 with an
// empty map, so the state goes to true and back to false, with one signal for each change.
void TestDGuiTool::theConnectionFollowsTheLastConnectReply()
{
    ToolOnBus bench;
    QVERIFY(bench.connected);
    ScriptedPeer &element = bench.element;
    DGuiTool &tool = *bench.tool;
    QSignalSpy connectedSpy(&tool, &DGuiTool::connectedChanged);

    tool.connectTool({ { "p", 1 } });
    const BusMessage first = element.waitForMessage(IMessenger::Instruction, 1);
    QVERIFY(first.isValid());
    QCOMPARE(first.body.value(QStringLiteral("commandName")).toString(), QStringLiteral("connect"));
    QCOMPARE(first.body.value(QStringLiteral("instructionParameters")).toMap(), (QVariantMap { { "p", 1 } }));
    QCOMPARE(first.body.value(QStringLiteral("replyTimeout")).toInt(), 9000);
    // The acknowledgement comes first because it tells the tool the order id, 11, by which it
    // recognizes the reply that follows.
    element.acknowledgeInstruction(first, 11);
    element.reply(first.src, 11, { { "connected", true } });
    QVERIFY(connectedSpy.wait());
    QVERIFY(tool.isConnected());

    // A reply without "connected" counts as disconnected.
    tool.connectTool({});
    // The number counts instructions from the first one the element received, so the second
    // connect is number 2.
    const BusMessage second = element.waitForMessage(IMessenger::Instruction, 2);
    element.acknowledgeInstruction(second, 12);
    element.reply(second.src, 12, {});
    QVERIFY(connectedSpy.wait());
    QVERIFY(!tool.isConnected());
    QCOMPARE(connectedSpy.count(), 2);
}

// Order 21 is the connection and order 22 the command sent after it. When the reply to 21 says
// "connected", 22 is already the instruction that counts, so the state must stay false.
void TestDGuiTool::aStaleReplyChangesNothing()
{
    ToolOnBus bench;
    QVERIFY(bench.connected);
    ScriptedPeer &element = bench.element;
    DGuiTool &tool = *bench.tool;
    QSignalSpy connectedSpy(&tool, &DGuiTool::connectedChanged);

    tool.connectTool({});
    const BusMessage connect = element.waitForMessage(IMessenger::Instruction, 1);
    element.acknowledgeInstruction(connect, 21);
    tool.sendCommand(QStringLiteral("setValue"), { { "value", 3 } });
    const BusMessage setValue = element.waitForMessage(IMessenger::Instruction, 2);
    QCOMPARE(setValue.body.value(QStringLiteral("commandName")).toString(), QStringLiteral("setValue"));
    QCOMPARE(setValue.body.value(QStringLiteral("instructionParameters")).toMap(), (QVariantMap { { "value", 3 } }));
    element.acknowledgeInstruction(setValue, 22);

    // The connection's reply comes after the command was sent: the tool
    // follows the command now. The tool acknowledges each reply it handled.
    element.reply(connect.src, 21, { { "connected", true } });
    element.reply(connect.src, 22, {}, true);
    // Waiting for both acknowledgements proves that the replies were handled. Without it the
    // checks below could pass simply because nothing had arrived yet.
    QVERIFY(element.waitFor(IMessenger::Acknowledge, 2));
    QCOMPARE(connectedSpy.count(), 0);
    QVERIFY(!tool.isConnected());
}

// Both instructions are acknowledged with a stop command of their own: "stopConnect" for order 31
// and "stopSetValue" for order 32. Disconnecting must send the second one with order id 32.
void TestDGuiTool::disconnectingStopsTheLastInstruction()
{
    ToolOnBus bench;
    QVERIFY(bench.connected);
    ScriptedPeer &element = bench.element;
    DGuiTool &tool = *bench.tool;
    auto *runner = tool.findChild<DInstructionRunner *>();
    QVERIFY(runner);
    QSignalSpy recurrentSpy(runner, &DInstructionRunner::sigInstructionIsRecurrent);

    tool.connectTool({});
    const BusMessage connect = element.waitForMessage(IMessenger::Instruction, 1);
    element.acknowledgeInstruction(connect, 31, QStringLiteral("stopConnect"));
    // Continues once the runner has taken in the stop command; disconnecting earlier would leave
    // the tool without a command to send.
    QVERIFY(recurrentSpy.wait());
    tool.sendCommand(QStringLiteral("setValue"), {});
    const BusMessage setValue = element.waitForMessage(IMessenger::Instruction, 2);
    element.acknowledgeInstruction(setValue, 32, QStringLiteral("stopSetValue"));
    QVERIFY(recurrentSpy.wait());

    tool.disconnectTool();
    const BusMessage stop = element.waitForMessage(IMessenger::Instruction, 3);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), QStringLiteral("stopSetValue"));
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(), (QVariantMap { { "orderId", 32 } }));
}

void TestDGuiTool::setConnectedAndSetName()
{
    // The setters work on the tool alone, so no relay is needed.
    setPluginsManagerToConnect(nullptr);
    LogCapture logs;
    const QUuid elementId = QUuid::createUuid();
    DGuiTool tool(QStringLiteral("T1"), elementId, c_typeId);
    QSignalSpy connectedSpy(&tool, &DGuiTool::connectedChanged);
    QSignalSpy nameSpy(&tool, &DGuiTool::nameChanged);

    // The id says which element the news is about. A foreign id is ignored, and repeating the same
    // state for the right id raises no second signal.
    tool.setConnected(QUuid::createUuid(), true);
    QVERIFY(!tool.isConnected());
    tool.setConnected(elementId, true);
    tool.setConnected(elementId, true);
    QVERIFY(tool.isConnected());
    QCOMPARE(connectedSpy.count(), 1);

    // Setting the present name again is no change, so the two calls give one signal.
    tool.setName(QStringLiteral("T1"));
    tool.setName(QStringLiteral("T2"));
    QCOMPARE(tool.name(), QStringLiteral("T2"));
    QCOMPARE(nameSpy.count(), 1);
}

void TestDGuiTool::aConfiguredToolElementAnswersItsTool()
{
    // Made before the tools, because a tool picks up its relay when it is built.
    StationTest::ScopedBusRelay relay;
    const pDGuiTool t1 = DGuiTool::create(QStringLiteral("T1"));
    const pDGuiTool t2 = DGuiTool::create(QStringLiteral("T2"));
    QVERIFY(t1 && t2);
    QCOMPARE(t1->toolElementId(), c_t1);
    QCOMPARE(t1->typeId(), SequencePluginRecords::toolPluginId());
    QCOMPARE(t1->objectName(), QStringLiteral("GuiTool_T1"));
    QSignalSpy t1Spy(t1.data(), &DGuiTool::connectedChanged);
    QSignalSpy t2Spy(t2.data(), &DGuiTool::connectedChanged);

    t1->connectTool({});
    QVERIFY(t1Spy.wait());
    QVERIFY(t1->isConnected());
    // The plug-in's record travels apart from its answer and may come after it.
    QVERIFY(m_records.waitFor(c_t1, QStringLiteral("Instruction"), QStringLiteral("connect"), 1,
                              StationTest::c_eventuallyMs));
    // Exactly one record: the element answered "connect" and has received no stop.
    QCOMPARE(m_records.names(c_t1), QStringList { QStringLiteral("connect") });

    // An answer without "connected" leaves the tool disconnected.
    auto *runner = t2->findChild<DInstructionRunner *>();
    QVERIFY(runner);
    QSignalSpy recurrentSpy(runner, &DInstructionRunner::sigInstructionIsRecurrent);
    t2->connectTool({});
    // Sent without waiting for the connect to be acknowledged, so two orders are open at the same
    // time.
    t2->sendCommand(QStringLiteral("setValue"), { { "ch", 1 } });
    // Both orders run until stopped; the element acknowledges them in order.
    QTRY_COMPARE_WITH_TIMEOUT(recurrentSpy.count(), 2, StationTest::c_eventuallyMs);
    QVERIFY(!t2->isConnected());
    QCOMPARE(t2Spy.count(), 0);

    // The command is the last instruction: disconnecting stops it, not the connection.
    t2->disconnectTool();
    QVERIFY(m_records.waitFor(c_t2, QStringLiteral("Instruction"), QStringLiteral("stopSetValue")));
    // The list has no stop for "connect": that order is not stopped by the disconnect.
    QCOMPARE(m_records.names(c_t2),
        (QStringList { QStringLiteral("connect"), QStringLiteral("setValue"), QStringLiteral("stopSetValue") }));
}

QTEST_MAIN(TestDGuiTool)
#include "tst_d_gui_tool.moc"
