/*
 * Runs a table of device answers through the three one-shot commands, with a new bench for each
 * row. The test sends the row's command from the caller, plays the device by acknowledging and
 * answering it, then compares the reply data that reaches the caller and the error lines logged on
 * the way. A new case needs only a row with command, answer, result and expected log line.
 */
#include <op_tool/d_cmd_getDirection.h>
#include <stanley_tool/d_cmd_getPresetInfo.h>
#include <op_tool/d_cmd_init.h>

#include <test_support/log_capture.h>
#include <plugin_above_device.h>

#include <QtTest>

#include <memory>

using namespace OpTool;
using namespace StanleyToolCore;

using PluginTest::PluginAboveDevice;
using PluginTest::TestPlugin;
using StationTest::BusMessage;

/*
 * The one-shot commands the STANLEY tools share, on a plug-in of their own
 * above a scripted device: the device's answers that a real controller
 * device does not give (a bare success, a lock status in another case, a
 * preset that is no map) and what each command makes of them.
 */
class TestStanleyToolReplies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachAnswerGivesItsResult_data();
    void eachAnswerGivesItsResult();

private:
    std::unique_ptr<PluginAboveDevice> m_bench;
};

void TestStanleyToolReplies::init()
{
    m_bench = std::make_unique<PluginAboveDevice>();
    // When this check fails, Qt Test does not run the row, so no case is tried on an unconnected
    // bench.
    QVERIFY(m_bench->connectPeers());
    m_bench->setUp([](TestPlugin *tool) {
        tool->declareInstructionCommand(new DCmdInit(QStringLiteral("Init stanley"), tool));
        tool->declareInstructionCommand(new DCmdGetDirection(tool));
        tool->declareInstructionCommand(new DCmdGetPresetInfo(tool));
    });
}

void TestStanleyToolReplies::cleanup()
{
    // Destroys the bench after each row, so that messages and log lines of one row cannot satisfy
    // the waits of the next.
    m_bench.reset();
}

void TestStanleyToolReplies::eachAnswerGivesItsResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QVariantMap>("result");
    // Holds the one error the row must log; an empty text means that none of the three watched
    // errors may appear.
    QTest::addColumn<QString>("logLine");

    QTest::newRow("direction loosening") << "getDirection" << QVariantMap { { "cmd_success", true }, { "values", true } }
                                         << QVariantMap { { "direction", true } } << QString();
    // "values" is present here too, so the row shows that a false "cmd_success" outweighs it.
    QTest::newRow("direction failed") << "getDirection" << QVariantMap { { "cmd_success", false }, { "values", true } }
                                      << QVariantMap() << "ERROR: Command failed for instructionId =";
    // A success without "values" gives no direction, yet logs none of the watched errors.
    QTest::newRow("direction without values")
        << "getDirection" << QVariantMap { { "cmd_success", true } } << QVariantMap() << QString();
    QTest::newRow("init locked") << "init" << QVariantMap { { "lockStatus", "locked" } }
                                 << QVariantMap { { "doneOk", true } } << QString();
    // The comparison is case-sensitive: "Locked" gives the same false "doneOk" as "unlocked", and
    // no error.
    QTest::newRow("init other case") << "init" << QVariantMap { { "lockStatus", "Locked" } }
                                     << QVariantMap { { "doneOk", false } } << QString();
    QTest::newRow("init unlocked") << "init" << QVariantMap { { "lockStatus", "unlocked" } }
                                   << QVariantMap { { "doneOk", false } } << QString();
    QTest::newRow("init without status") << "init" << QVariantMap { { "cmd_success", true } } << QVariantMap()
                                         << "ERROR: Invalid reply format";
    // The torque 1250 comes out as 12.5, the angle 90 stays as it is, and "name" is not passed on.
    // The expected keys are the bare ids because qtTrId() returns the id itself when no
    // translation is loaded.
    QTest::newRow("preset targets") << "getPresetInfo"
                                    << QVariantMap { { "presetData", QVariantMap { { "torque", 1250 }, { "targetAngle", 90 }, { "name", "x" } } } }
                                    << QVariantMap { { "presetData",
                                           QVariantMap { { "GetPresetInfo_Target_torque", 12.5 },
                                               { "GetPresetInfo_Target_Angle", 90 } } } }
                                    << QString();
    // The preset is not empty, so both targets appear, each with the 0 that a missing entry
    // converts to.
    QTest::newRow("preset without targets")
        << "getPresetInfo" << QVariantMap { { "presetData", QVariantMap { { "name", "x" } } } }
        << QVariantMap { { "presetData",
               QVariantMap { { "GetPresetInfo_Target_torque", 0.0 }, { "GetPresetInfo_Target_Angle", 0 } } } }
        << QString();
    QTest::newRow("preset empty") << "getPresetInfo" << QVariantMap { { "presetData", QVariantMap() } }
                                  << QVariantMap { { "presetData", QVariantMap() } } << QString();
    // The empty result means that the reply data lacks "presetData" altogether, unlike the row
    // above, where it is there but holds an empty map.
    QTest::newRow("preset a text") << "getPresetInfo" << QVariantMap { { "presetData", "torque" } } << QVariantMap()
                                   << "ERROR: Reply data format not managed";
    QTest::newRow("preset missing") << "getPresetInfo" << QVariantMap { { "cmd_success", false } } << QVariantMap()
                                    << "ERROR: Invalid reply format";
}

void TestStanleyToolReplies::eachAnswerGivesItsResult()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, answer);
    QFETCH(QVariantMap, result);
    QFETCH(QString, logLine);

    // Created before the instruction is sent, so that the counts at the end cover the whole
    // exchange.
    StationTest::LogCapture log;
    m_bench->caller.send(m_bench->tool->objectId(), IMessenger::Instruction,
        { { "commandName", command }, { "instructionParameters", QVariantMap() }, { "replyTimeout", 9000 } });
    const BusMessage instruction = m_bench->device.waitForMessage(IMessenger::Instruction);
    QVERIFY(instruction.isValid());
    // The same 30 is used in the acknowledgement and in the reply below; change both together.
    m_bench->device.acknowledgeInstruction(instruction, 30);
    m_bench->device.reply(m_bench->tool->objectId(), 30, answer);

    QVERIFY(m_bench->log.waitFor(QStringLiteral("dropped")));
    // The reply must have arrived before last() reads it.
    QVERIFY(m_bench->caller.waitFor(IMessenger::Reply));
    QCOMPARE(m_bench->caller.last(IMessenger::Reply).body.value("replyData").toMap(), result);
    // Each row counts all three errors, not only its own: "init without status" needs "ERROR:
    // Invalid reply format" once and the other two not at all, so an extra or repeated error fails
    // the row.
    for (const QString &error : { QStringLiteral("ERROR: Command failed for instructionId ="),
             QStringLiteral("ERROR: Invalid reply format"), QStringLiteral("ERROR: Reply data format not managed") })
        QCOMPARE(log.count(error), error == logLine ? 1 : 0);
}

// Runs the tests under a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(TestStanleyToolReplies)
#include "tst_stanley_tool_replies.moc"
