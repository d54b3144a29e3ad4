/*
 * Runs the two commands over a bus relay, with one scripted peer as the caller and another as the
 * device below the tool. Each data row gives the command, the device instruction it must cause and
 * the device's answers; the number of answers is also the number of spindles. The test first
 * collects and acknowledges every instruction, then replies spindle by spindle, and checks that
 * the caller hears nothing until the last reply and then gets the expected result.
 */
#include <op_tool/d_cmd_getDirection.h>
#include <op_tool/d_cmd_init.h>

#include <bus_relay.h>
#include <scripted_peer.h>
#include <signal_log.h>
#include <test_plugin.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

#include <memory>

using namespace OpTool;

using PluginTest::PluginOnThread;
using PluginTest::TestPlugin;
using StationTest::BusMessage;
using StationTest::ScriptedPeer;

/*
 * The commands every tool on an Open Protocol controller device shares,
 * "init" and "getDirection", for a tool of one spindle (the STANLEY tools)
 * and of several (the multispindle): one device instruction per spindle,
 * each naming its spindle, and one result for the tool once the last
 * spindle has answered.
 */
class TestOpToolCommands : public QObject
{
    Q_OBJECT

private slots:
    void everySpindleIsAskedAndOneResultGiven_data();
    void everySpindleIsAskedAndOneResultGiven();

private:
    struct Bench
    {
        // Declared first, so the relay exists before the peers and the tool are built and is
        // destroyed after them.
        StationTest::ScopedBusRelay relay;
        ScriptedPeer caller;
        ScriptedPeer device;
        PluginOnThread tool { QStringLiteral("Tool") };
    };
};

void TestOpToolCommands::everySpindleIsAskedAndOneResultGiven_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QVariantMap>("sent");
    QTest::addColumn<QList<QVariantMap>>("answers");
    QTest::addColumn<QVariantMap>("result");

    // The parameters expected at the device, without the spindle number, which the test adds for
    // each instruction.
    const QVariantMap lock { { "lock", 1 } };
    const QVariantMap locked { { "lockStatus", "locked" } };
    const QVariantMap unlocked { { "lockStatus", "unlocked" } };
    // "values" is the direction the device reports: false for tightening, true for loosening.
    const QVariantMap tightening { { "cmd_success", true }, { "values", false } };
    const QVariantMap loosening { { "cmd_success", true }, { "values", true } };
    using Answers = QList<QVariantMap>;

    QTest::newRow("init, one spindle") << "init" << "setLock" << lock << Answers { locked }
                                       << QVariantMap { { "doneOk", true } };
    QTest::newRow("init, three spindles") << "init" << "setLock" << lock << Answers { locked, locked, locked }
                                          << QVariantMap { { "doneOk", true } };
    // One unlocked spindle is enough to make the whole "init" undone.
    QTest::newRow("init, one of two unlocked") << "init" << "setLock" << lock << Answers { locked, unlocked }
                                               << QVariantMap { { "doneOk", false } };
    QTest::newRow("direction, one spindle") << "getDirection" << "getDirection" << QVariantMap()
                                            << Answers { loosening } << QVariantMap { { "direction", true } };
    QTest::newRow("direction, three tightening")
        << "getDirection" << "getDirection" << QVariantMap() << Answers { tightening, tightening, tightening }
        << QVariantMap { { "direction", false } };
    // One loosening spindle makes the tool's direction true, even though the first spindle reports
    // tightening.
    QTest::newRow("direction, one of two loosening") << "getDirection" << "getDirection" << QVariantMap()
                                                     << Answers { tightening, loosening }
                                                     << QVariantMap { { "direction", true } };
}

void TestOpToolCommands::everySpindleIsAskedAndOneResultGiven()
{
    QFETCH(QString, command);
    QFETCH(QString, instruction);
    QFETCH(QVariantMap, sent);
    QFETCH(QList<QVariantMap>, answers);
    QFETCH(QVariantMap, result);

    const auto bench = std::make_unique<Bench>();
    QVERIFY(bench->caller.connectToRelay() && bench->device.connectToRelay());
    TestPlugin *tool = bench->tool.get();
    // Watching starts before the instruction is sent, so the end of the order cannot be missed.
    StationTest::SignalLog ended;
    ended.watch(tool, &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    const QUuid deviceId = bench->device.id();
    // The tool lives on its own thread, so its commands are created and declared there.
    tool->runHere([tool, deviceId] {
        tool->declareInstructionCommand(new DCmdInit(QStringLiteral("Init"), tool));
        tool->declareInstructionCommand(new DCmdGetDirection(tool));
        // Makes the device peer the destination that the commands address as "device".
        tool->setLowers({ { QStringLiteral("device"), deviceId } });
    });

    const int spindles = answers.size();
    bench->caller.send(tool->objectId(), IMessenger::Instruction,
        { { "commandName", command }, { "instructionParameters", QVariantMap { { "spindleNumber", spindles } } },
            { "replyTimeout", 9000 } });
    for (int spindle = 1; spindle <= spindles; ++spindle) {
        // Waits for the instruction with this running number, so the spindles must be asked in
        // ascending order.
        const BusMessage asked
            = bench->device.waitForMessage(IMessenger::Instruction, spindle, StationTest::c_eventuallyMs);
        QVERIFY(asked.isValid());
        QVariantMap expected = sent;
        expected.insert("spindle_Id", spindle);
        QCOMPARE(asked.body.value("commandName").toString(), instruction);
        QVariantMap parameters = asked.body.value("instructionParameters").toMap();
        // What the bus adds to every instruction's parameters.
        parameters.remove("parentInstructionId");
        parameters.remove("replyTimeout");
        QCOMPARE(parameters, expected);
        // The device instruction carries its own time-out of 4000 ms, not the 9000 ms the caller
        // gave.
        QCOMPARE(asked.body.value("replyTimeout").toInt(), 4000);
        // Gives each spindle its own order id, 41 for the first and 43 for the third, which the
        // replies below use again.
        bench->device.acknowledgeInstruction(asked, 40 + spindle);
    }
    // The tool's answer stands for every spindle: none before the last one's.
    for (int spindle = 1; spindle < spindles; ++spindle)
        bench->device.reply(tool->objectId(), 40 + spindle, answers.at(spindle - 1));
    // The absence of a reply can only be shown by waiting a while, here 100 ms.
    QVERIFY(!StationTest::waitUntil([&] { return !bench->caller.received(IMessenger::Reply).isEmpty(); }, 100));
    bench->device.reply(tool->objectId(), 40 + spindles, answers.last());
    // The order must also come to its end at the tool, not just answer.
    QVERIFY(ended.waitFor(QStringLiteral("dropped"), 1, StationTest::c_eventuallyMs));
    QVERIFY(bench->caller.waitFor(IMessenger::Reply, 1, StationTest::c_eventuallyMs));
    QCOMPARE(bench->caller.last(IMessenger::Reply).body.value("replyData").toMap(), result);
}

// Supplies an event loop without a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestOpToolCommands)
#include "tst_op_tool_commands.moc"
