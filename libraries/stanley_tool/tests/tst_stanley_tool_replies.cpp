#include "d_cmd_getDirection.h"
#include "d_cmd_getPresetInfo.h"
#include "d_cmd_init.h"

#include <bus_relay.h>
#include <log_capture.h>
#include <scripted_peer.h>
#include <signal_log.h>
#include <test_plugin.h>

#include <QtTest>

using namespace OpTool;
using namespace StanleyToolCore;

using PluginTest::PluginOnThread;
using PluginTest::TestPlugin;
using StationTest::BusMessage;
using StationTest::ScriptedPeer;
using StationTest::SignalLog;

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
    StationTest::ScopedBusRelay *m_relay = nullptr;
    ScriptedPeer *m_caller = nullptr;
    ScriptedPeer *m_device = nullptr;
    PluginOnThread *m_tool = nullptr;
    SignalLog *m_log = nullptr;
};

void TestStanleyToolReplies::init()
{
    m_relay = new StationTest::ScopedBusRelay;
    m_caller = new ScriptedPeer;
    m_device = new ScriptedPeer;
    QVERIFY(m_caller->connectToRelay() && m_device->connectToRelay());
    m_tool = new PluginOnThread(QStringLiteral("Tool"));
    m_log = new SignalLog;
    m_log->watch(m_tool->get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    TestPlugin *tool = m_tool->get();
    const QUuid deviceId = m_device->id();
    tool->runHere([tool, deviceId] {
        tool->declareInstructionCommand(new DCmdInit(QStringLiteral("Init stanley"), tool));
        tool->declareInstructionCommand(new DCmdGetDirection(tool));
        tool->declareInstructionCommand(new DCmdGetPresetInfo(tool));
        tool->setLowers({ { QStringLiteral("device"), deviceId } });
    });
}

void TestStanleyToolReplies::cleanup()
{
    delete m_log;
    delete m_tool;
    delete m_device;
    delete m_caller;
    delete m_relay;
}

void TestStanleyToolReplies::eachAnswerGivesItsResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QVariantMap>("result");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("direction loosening") << "getDirection" << QVariantMap { { "cmd_success", true }, { "values", true } }
                                         << QVariantMap { { "direction", true } } << QString();
    QTest::newRow("direction failed") << "getDirection" << QVariantMap { { "cmd_success", false }, { "values", true } }
                                      << QVariantMap() << "ERROR: Command failed for instructionId =";
    QTest::newRow("direction without values")
        << "getDirection" << QVariantMap { { "cmd_success", true } } << QVariantMap() << QString();
    QTest::newRow("init locked") << "init" << QVariantMap { { "lockStatus", "locked" } }
                                 << QVariantMap { { "doneOk", true } } << QString();
    QTest::newRow("init other case") << "init" << QVariantMap { { "lockStatus", "Locked" } }
                                     << QVariantMap { { "doneOk", false } } << QString();
    QTest::newRow("init unlocked") << "init" << QVariantMap { { "lockStatus", "unlocked" } }
                                   << QVariantMap { { "doneOk", false } } << QString();
    QTest::newRow("init without status") << "init" << QVariantMap { { "cmd_success", true } } << QVariantMap()
                                         << "ERROR: Invalid reply format";
    QTest::newRow("preset targets") << "getPresetInfo"
                                    << QVariantMap { { "presetData", QVariantMap { { "torque", 1250 }, { "targetAngle", 90 }, { "name", "x" } } } }
                                    << QVariantMap { { "presetData",
                                           QVariantMap { { "GetPresetInfo_Target_torque", 12.5 },
                                               { "GetPresetInfo_Target_Angle", 90 } } } }
                                    << QString();
    QTest::newRow("preset without targets")
        << "getPresetInfo" << QVariantMap { { "presetData", QVariantMap { { "name", "x" } } } }
        << QVariantMap { { "presetData",
               QVariantMap { { "GetPresetInfo_Target_torque", 0.0 }, { "GetPresetInfo_Target_Angle", 0 } } } }
        << QString();
    QTest::newRow("preset empty") << "getPresetInfo" << QVariantMap { { "presetData", QVariantMap() } }
                                  << QVariantMap { { "presetData", QVariantMap() } } << QString();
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

    StationTest::LogCapture log;
    m_caller->send((*m_tool)->objectId(), IMessenger::Instruction,
        { { "commandName", command }, { "instructionParameters", QVariantMap() }, { "replyTimeout", 9000 } });
    const BusMessage instruction = m_device->waitForMessage(IMessenger::Instruction);
    QVERIFY(instruction.isValid());
    m_device->acknowledgeInstruction(instruction, 30);
    m_device->reply((*m_tool)->objectId(), 30, answer);

    QVERIFY(m_log->waitFor(QStringLiteral("dropped")));
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    QCOMPARE(m_caller->last(IMessenger::Reply).body.value("replyData").toMap(), result);
    for (const QString &error : { QStringLiteral("ERROR: Command failed for instructionId ="),
             QStringLiteral("ERROR: Invalid reply format"), QStringLiteral("ERROR: Reply data format not managed") })
        QCOMPARE(log.count(error), error == logLine ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestStanleyToolReplies)
#include "tst_stanley_tool_replies.moc"
