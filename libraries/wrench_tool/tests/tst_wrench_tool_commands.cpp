/*
 * Runs the shared wrench commands in two ways. For round trips, Bench links a calling peer, a
 * plug-in holding the commands and a peer standing in for the device through one relay, and the
 * tests compare the reply data and look for instructions that reached the device peer.
 * Declarations and the reading of a device reply are checked on command objects built inside the
 * plug-in's runHere(), without a relay. Locking data and marker filling are plain function calls.
 * Except for the direction and declaration tests, the cases come from the matching _data() tables.
 */
#include <wrench_tool/d_cmd_getDirection.h>
#include <wrench_tool/d_cmd_getPresetInfo.h>
#include <wrench_tool/d_cmd_get_preset_limits.h>
#include <wrench_tool/d_cmd_init.h>
#include <wrench_tool/d_wrench_values.h>

#include <bus_relay.h>
#include <test_support/log_capture.h>
#include <scripted_peer.h>
#include <test_plugin.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QtTest>

#include <memory>

using PluginTest::PluginOnThread;
using PluginTest::TestPlugin;
using StationTest::ScriptedPeer;

namespace {

// A tool's own "getPresetInfo" on the shared declaration: it echoes what it was asked.
class DCmdEchoPresetInfo : public WrenchTool::DCmdGetPresetInfo
{
public:
    using WrenchTool::DCmdGetPresetInfo::DCmdGetPresetInfo;

    bool executeTheCommand() override
    {
        // On failure the command ends before any "presetData" is put into the result.
        if (!commandExecute())
            return false;
        return commandUpdateResult(QStringLiteral("presetData"),
            QVariantMap { { QStringLiteral("asked"), getParameterValue(QStringLiteral("prog")) } });
    }
    // Returns the echoing type itself, so a run on the copy still goes through the
    // executeTheCommand() above.
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override
    {
        return QSharedPointer<DCmdEchoPresetInfo>(new DCmdEchoPresetInfo(parameters, parent()));
    }
    using WrenchTool::DCmdGetPresetInfo::readPresetData;
};

} // namespace

/*
 * The commands every wrench tool shares, declared on the framework's test
 * plug-in: what the caller gets back, and that the device below the tool is
 * never asked.
 */
class TestWrenchToolCommands : public QObject
{
    Q_OBJECT

private slots:
    void answersAtOnceWithoutTheDevice_data();
    void answersAtOnceWithoutTheDevice();
    void directionIsAnIntegerOnEveryRun();
    void declarationsAsTheEditorReadsThem();
    void presetDataOfADeviceReply_data();
    void presetDataOfADeviceReply();
    void lockingDataFollowsTheLockingAsked_data();
    void lockingDataFollowsTheLockingAsked();
    void placeMarkersAreFilledInTheirOrder_data();
    void placeMarkersAreFilledInTheirOrder();

private:
    struct Bench
    {
        Bench()
        {
            TestPlugin *plugin = tool.get();
            const QUuid deviceId = device.id();
            // The lambda takes the pointer and the id by value, so it does not touch Bench from
            // inside the plug-in.
            plugin->runHere([plugin, deviceId] {
                plugin->declareInstructionCommand(new WrenchTool::DCmdGetDirection(plugin));
                plugin->declareInstructionCommand(new WrenchTool::DCmdInit(plugin));
                plugin->declareInstructionCommand(new DCmdEchoPresetInfo(QVariantMap(), plugin));
                // Names the device peer as the tool's lower "device": an instruction the tool
                // passed down would show up in device.received().
                plugin->setLowers({ { QStringLiteral("device"), deviceId } });
            });
        }
        // The device is not connected when the caller already failed.
        bool connect() { return caller.connectToRelay() && device.connectToRelay(); }
        //! Sends \a command and waits for reply number \a count; its data.
        QVariantMap run(const QString &command, const QVariantMap &parameters, int count = 1)
        {
            caller.send(tool->objectId(), IMessenger::Instruction,
                { { "commandName", command }, { "instructionParameters", parameters }, { "replyTimeout", 5000 } });
            // The count covers all replies since the bench was made, so a second run on the same
            // bench must pass 2; with 1 the first reply would already satisfy the wait. A timeout
            // gives an empty map, which the callers' comparisons then reject.
            if (!caller.waitFor(IMessenger::Reply, count, StationTest::c_eventuallyMs))
                return {};
            return caller.last(IMessenger::Reply).body.value("replyData").toMap();
        }

        // Declared first, so the relay exists before the peers and the tool and is destroyed after
        // them.
        StationTest::ScopedBusRelay relay;
        ScriptedPeer caller;
        ScriptedPeer device;
        PluginOnThread tool { QStringLiteral("Wrench") };
    };
};

void TestWrenchToolCommands::answersAtOnceWithoutTheDevice_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("result");

    QTest::newRow("direction") << "getDirection" << QVariantMap() << QVariantMap { { "direction", 1 } };
    QTest::newRow("init") << "init" << QVariantMap() << QVariantMap { { "doneOk", true } };
    QTest::newRow("preset info, tool's own execution")
        << "getPresetInfo" << QVariantMap { { "prog", 3 } }
        << QVariantMap { { "presetData", QVariantMap { { "asked", 3 } } } };
    // A missing "prog" still gives an "asked" entry, holding an empty string, so the key is
    // expected in the reply.
    QTest::newRow("preset info without program")
        << "getPresetInfo" << QVariantMap() << QVariantMap { { "presetData", QVariantMap { { "asked", QString() } } } };
}

void TestWrenchToolCommands::answersAtOnceWithoutTheDevice()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, result);

    const auto bench = std::make_unique<Bench>();
    QVERIFY(bench->connect());
    QVariantMap reply = bench->run(command, parameters);
    QCOMPARE(reply, result);
    QVERIFY(bench->device.received(IMessenger::Instruction).isEmpty());
}

void TestWrenchToolCommands::directionIsAnIntegerOnEveryRun()
{
    const auto bench = std::make_unique<Bench>();
    QVERIFY(bench->connect());
    for (int run = 1; run <= 2; ++run) {
        const QVariant direction = bench->run(QStringLiteral("getDirection"), {}, run).value("direction");
        // The type is checked on its own because toInt() would also turn the text "1" into 1 and
        // hide a changed type.
        QCOMPARE(direction.userType(), int(QMetaType::Int));
        QCOMPARE(direction.toInt(), 1);
    }
    // Exactly one reply per run: a command that answered twice would fail here.
    QCOMPARE(bench->caller.received(IMessenger::Reply).size(), 2);
    QVERIFY(bench->device.received(IMessenger::Instruction).isEmpty());
}

void TestWrenchToolCommands::declarationsAsTheEditorReadsThem()
{
    PluginOnThread tool;
    QJsonObject direction, init, fhInit, presetInfo, caliperPresetInfo;
    TestPlugin *plugin = tool.get();
    // The commands live only inside the lambda; their JSON descriptions are what remains.
    // Capturing by reference relies on runHere() returning after the lambda has run.
    plugin->runHere([&] {
        direction = WrenchTool::DCmdGetDirection(plugin).description();
        init = WrenchTool::DCmdInit(QVariantMap(), QStringLiteral("Set initial state"), plugin).description();
        fhInit = WrenchTool::DCmdInit(plugin).description();
        presetInfo = DCmdEchoPresetInfo(QVariantMap(), plugin).description();
        caliperPresetInfo = WrenchTool::DCmdGetPresetLimits(QStringLiteral("preset"), plugin).description();
    });

    QCOMPARE(direction.value("description").toString(), QStringLiteral("Start polling current point state"));
    // With no declared result, first() gives an undefined value and toObject() an empty object, so
    // the name check below fails instead of the access.
    const QJsonObject directionResult = direction.value("results").toArray().first().toObject();
    QCOMPARE(directionResult.value("name").toString(), QStringLiteral("direction"));
    // This is the declared type; the value sent in a reply is an int, as
    // directionIsAnIntegerOnEveryRun() checks.
    QCOMPARE(directionResult.value("type").toString(), QStringLiteral("uint"));
    QCOMPARE(directionResult.value("description").toString(), QStringLiteral("Direction, 1 for CW 2 for CCW"));

    QCOMPARE(init.value("description").toString(), QStringLiteral("Set initial state"));
    // Without a text of its own the command keeps its default one. It is compared letter by
    // letter, so a change in the declaration needs the same change here.
    QCOMPARE(fhInit.value("description").toString(), QStringLiteral("Set initia values of a GPIO pin"));
    QCOMPARE(fhInit.value("results").toArray().first().toObject().value("name").toString(), QStringLiteral("doneOk"));

    QCOMPARE(presetInfo.value("name").toString(), QStringLiteral("getPresetInfo"));
    QCOMPARE(presetInfo.value("description").toString(), QStringLiteral("Return the mesured value on GPIO pins"));
    QStringList parameters;
    for (const QJsonValue &parameter : presetInfo.value("parameters").toArray())
        parameters << parameter.toObject().value("name").toString();
    QVERIFY(parameters.contains(QStringLiteral("prog")));
    // A tool may name the program it is asked about otherwise: the caliper's "preset".
    QStringList caliperParameters;
    for (const QJsonValue &parameter : caliperPresetInfo.value("parameters").toArray())
        caliperParameters << parameter.toObject().value("name").toString();
    QVERIFY(caliperParameters.contains(QStringLiteral("preset")));
    // The given name replaces "prog" and is not added beside it.
    QVERIFY(!caliperParameters.contains(QStringLiteral("prog")));
    const QJsonObject presetResult = presetInfo.value("results").toArray().first().toObject();
    QCOMPARE(presetResult.value("name").toString(), QStringLiteral("presetData"));
    QCOMPARE(presetResult.value("type").toString(), QStringLiteral("varM"));
}

void TestWrenchToolCommands::presetDataOfADeviceReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("logged");

    QTest::newRow("a map") << QVariantMap { { "cmd_success", true }, { "presetData", QVariantMap { { "torque", 1250 } } } }
                           << true << QString();
    QTest::newRow("an empty map") << QVariantMap { { "presetData", QVariantMap() } } << true << QString();
    // A true "cmd_success" does not make up for the missing map, and the row above is read without
    // that flag.
    QTest::newRow("no preset data") << QVariantMap { { "cmd_success", true } } << false << "ERROR: Invalid reply format";
    QTest::newRow("a list") << QVariantMap { { "presetData", QVariantList { 1250 } } } << false
                            << "ERROR: Reply data format not managed";
}

void TestWrenchToolCommands::presetDataOfADeviceReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, read);
    QFETCH(QString, logged);

    PluginOnThread tool;
    TestPlugin *plugin = tool.get();
    StationTest::LogCapture log;
    // Starts as the opposite of the expected result, so the comparison fails if the lambda never
    // sets it.
    bool got = !read;
    QVariantMap preset;
    plugin->runHere([&] { got = DCmdEchoPresetInfo(QVariantMap(), plugin).readPresetData(reply, preset); });
    QCOMPARE(got, read);
    // A refused reply must leave the output map as empty as it was passed in.
    QCOMPARE(preset, read ? reply.value("presetData").toMap() : QVariantMap());
    if (!logged.isEmpty()) {
        // One critical line per refused reply, neither silence nor repeats.
        QCOMPARE(log.linesContaining(logged).size(), 1);
        QCOMPARE(log.linesContaining(logged).first().type, QtCriticalMsg);
    }
}

void TestWrenchToolCommands::lockingDataFollowsTheLockingAsked_data()
{
    QTest::addColumn<QVariant>("locking");
    QTest::addColumn<bool>("locked");
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2: loosening only is no lock here") << QVariant(2) << false;
    QTest::newRow("3: fastening only is no lock here") << QVariant(3) << false;
    // The value is converted before it is compared, so text from a caller locks just like the
    // number.
    QTest::newRow("1 as text") << QVariant("1") << true;
    QTest::newRow("-1") << QVariant(-1) << false;
    QTest::newRow("none") << QVariant() << false;
}

void TestWrenchToolCommands::lockingDataFollowsTheLockingAsked()
{
    QFETCH(QVariant, locking);
    QFETCH(bool, locked);
    // The extra parentheses keep the preprocessor from splitting the map at its commas into more
    // macro arguments. For 2 the expected map is "unlocked" with both flags false.
    QCOMPARE(WrenchTool::lockingData(locking),
        (QVariantMap { { "lockStatus", locked ? "locked" : "unlocked" }, { "fasteningLocked", locked },
            { "looseningLocked", locked } }));
}

void TestWrenchToolCommands::placeMarkersAreFilledInTheirOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    QTest::newRow("in order") << "P%1 %2Nm %3" << "P5 12.5Nm 30";
    // The marker's number picks the value. Chained QString::arg() calls would fill the lowest
    // marker first and give "12.5 / 5" here.
    QTest::newRow("out of order") << "%3 / %1" << "30 / 5";
    QTest::newRow("no marker") << "DCmdStart_Prog___1__C___2Nm__A___3_" << "DCmdStart_Prog___1__C___2Nm__A___3_";
    // There are three values, so %4 stays as written, and so does a lone percent sign.
    QTest::newRow("a marker without a value") << "%1 %4 %" << "5 %4 %";
}

void TestWrenchToolCommands::placeMarkersAreFilledInTheirOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QCOMPARE(WrenchTool::fillPlaceMarkers(text, { "5", "12.5", "30" }), filled);
}

QTEST_GUILESS_MAIN(TestWrenchToolCommands)
#include "tst_wrench_tool_commands.moc"
