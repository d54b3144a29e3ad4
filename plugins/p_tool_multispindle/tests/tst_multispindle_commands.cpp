/*
 * Checks the tool's commands from both ends: a test sends a command as the tightening step would,
 * then plays the device that answers the instructions coming out below. Both tools are created
 * once in initTestCase() and shared by all tests, while init() joins the bus for the default tool
 * again and clears the sent list, so positions in sent() start at 0 in each test and data row.
 * start() sends a command, answerInTurn() answers a range of instructions by position, and
 * resultOf() waits for the end and picks the last reply. Most expectations rest on the fixed order
 * of the instructions.
 */
#include "multispindle_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>
#include <test_support/qml_type_check.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace MultispindleTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

const QVariantMap c_unlocked { { "lockStatus", "unlocked" }, { "fasteningLocked", false },
    { "looseningLocked", false }, { "cmd_success", true } };
const QVariantMap c_locked { { "lockStatus", "locked" }, { "fasteningLocked", true }, { "looseningLocked", true },
    { "cmd_success", true } };
const QVariantMap c_preset { { "name", "Wheel" }, { "torque", 1250 }, { "targetAngle", 90 } };
const QVariantMap c_programSet { { "cmd_success", true } };

// Only the exact text "locked" gives the flags of a locked spindle. For "Locked" or "Unlocked" the
// answer keeps that spelling as its status and carries both flags as false, which lets tests tell
// an exact match from one that ignores case.
QVariantMap lockAnswer(const QString &status)
{
    QVariantMap answer = status == QLatin1String("locked") ? c_locked : c_unlocked;
    answer.insert("lockStatus", status);
    return answer;
}

} // namespace

/*
 * The multispindle's one-shot commands: what each spindle's device
 * instruction carries, in which order they go, and the one result for the
 * whole tool that the answers give.
 */
class TestMultispindleCommands : public QObject
{
    Q_OBJECT

private:
    //! Sends \a command to the tool and waits until the device has \a instructions of it.
    QSharedPointer<Exchange> start(const QString &command, const QVariantMap &parameters, int instructions);
    //! Answers the instructions \a from .. \a from + answers.size() - 1 of the device in turn.
    void answerInTurn(int from, const QList<QVariantMap> &answers);
    //! The final results of \a exchange once it ended.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange);

    // Declared before the tool ids and kept for the whole test object, because loading the plug-in
    // and connecting the tools is done once.
    Bench m_bench;
    // Configured without "spindleNumber", so it has one spindle unless a command's own parameters
    // give another number.
    QUuid m_tool;
    QUuid m_fourSpindles;

private slots:
    void initTestCase();
    void init();

    void theToolHasItsIdentityAndCommands();
    void otherCommandsAreUnknown_data();
    void otherCommandsAreUnknown();
    void panelTypesAreRegistered_data();
    void panelTypesAreRegistered();
    void aConfiguredSpindleCountAddressesEverySpindle();

    void startTighteningLocksOnlyAfterEveryProgram();
    void theLockResultStandsForTheWholeTool_data();
    void theLockResultStandsForTheWholeTool();
    void aRefusedProgramLeavesEverySpindleLocked_data();
    void aRefusedProgramLeavesEverySpindleLocked();
    void startTighteningDefaults();
    void aGivenSpindleNamesEveryInstruction();
    void aBadPresetIsNotTaken_data();
    void aBadPresetIsNotTaken();
    void noSpindleReadsOnlyThePreset();

    void eachSpindleAnswersIntoOneResult_data();
    void eachSpindleAnswersIntoOneResult();
    void aFailedDirectionGivesNone();
    void initWithoutLockStatusReportsNothing();
    void noSpindleSendsNothing_data();
    void noSpindleSendsNothing();
};

QSharedPointer<Exchange> TestMultispindleCommands::start(
    const QString &command, const QVariantMap &parameters, int instructions)
{
    const auto exchange = m_bench.send(command, parameters);
    // With 0 instructions there is nothing to wait for and the exchange is returned at once.
    if (instructions > 0)
        m_bench.waitForSent(instructions);
    return exchange;
}

void TestMultispindleCommands::answerInTurn(int from, const QList<QVariantMap> &answers)
{
    // The wait covers earlier instructions too: from 3 with two answers needs five instructions on
    // the device. A failed QVERIFY leaves this helper but not the calling test, which goes on to
    // its own checks.
    QVERIFY(m_bench.waitForSent(from + answers.size()));
    const QList<Sent> sent = m_bench.sent();
    for (int i = 0; i < answers.size(); ++i)
        m_bench.answer(sent.at(from + i), answers.at(i));
}

QVariantMap TestMultispindleCommands::resultOf(const QSharedPointer<Exchange> &exchange)
{
    StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs);
    // An exchange without any reply gives an empty map, so a check that a key is absent also
    // passes when no reply came at all.
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

void TestMultispindleCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "MS1" } });
    QVERIFY(!m_tool.isNull());
    m_fourSpindles = m_bench.addTool({ { "name", "MS4" }, { "parameters", QVariantMap { { "spindleNumber", 4 } } } });
    QVERIFY(!m_fourSpindles.isNull());
}

void TestMultispindleCommands::init()
{
    // A test may have joined the bus for the other tool, so each one starts by coming back to this
    // one.
    QVERIFY(m_bench.joinBus(m_tool));
    // Without this, instructions of the previous test would shift every position used with sent().
    m_bench.clearSent();
}

void TestMultispindleCommands::theToolHasItsIdentityAndCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Multispindle"));
    QCOMPARE(int(tool->pluginType()), 0x546F6F6C);
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tool->pluginSubTypeName()), QByteArray("tightening"));
    // IPlugin::Tightening is stored as a plain int, and 0 is a real value here, not a sign of a
    // missing property.
    QCOMPARE(tool->getProperty(QStringLiteral("toolType")), QVariant(0));
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("tightening")));
    // Starts as true, so the check below passes only if getProperty() itself reports the property
    // as absent.
    bool found = true;
    tool->getProperty(QStringLiteral("features"), &found);
    QVERIFY(!found);
    QStringList commands = m_bench.manager().manager()->getElement(m_tool)->pluginCommandList();
    // Sorted so that the comparison does not depend on the order in which the plug-in declares its
    // commands.
    commands.sort();
    QCOMPARE(commands, (QStringList { "getDirection", "init", "startListening", "startTightening", "stopTightening" }));
}

void TestMultispindleCommands::otherCommandsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "connect", "disconnect", "getPresetInfo", "restore", "listenTrigger" })
        QTest::newRow(command) << command;
}

void TestMultispindleCommands::otherCommandsAreUnknown()
{
    QFETCH(QString, command);
    // Errors of the previous data row must not be counted for this one.
    m_bench.relay().clear();
    const auto exchange = m_bench.send(command, {});
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QList<int> codes;
    for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error)) {
        // Only errors sent by the tool count; other peers on the bus may report their own.
        if (error.src == m_tool)
            codes.append(error.body.value("errorCode").toInt());
    }
    // Comparing the whole list also demands that the error is sent once, not twice.
    QCOMPARE(codes, QList<int>({ int(IMessenger::CeUnknownCommand) }));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestMultispindleCommands::panelTypesAreRegistered_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("className");
    QTest::newRow("back-end") << "BeMaintenanceToolMultispindle"
                              << "BeMaintenanceToolMultispindle";
    // The tool's name for the panel library's plain channel item.
    QTest::newRow("channel") << "DMultispindleToolChannel"
                             << "DToolPanelChannel";
}

void TestMultispindleCommands::panelTypesAreRegistered()
{
    QFETCH(QString, type);
    QFETCH(QString, className);
    QCOMPARE(StationTest::createRegisteredType(QStringLiteral("PlgLibToolMultispindle"), type, className), QString());
}

void TestMultispindleCommands::aConfiguredSpindleCountAddressesEverySpindle()
{
    // Switches from the tool joined in init() to the one configured with four spindles; the
    // command itself gives no "spindleNumber".
    QVERIFY(m_bench.joinBus(m_fourSpindles));
    const auto exchange = start("startTightening", { { "program", 5 } }, 4);
    // start() returns once four instructions are there, so this pause is what would reveal a
    // fifth.
    QVERIFY(m_bench.nothingMoreWithin(100));
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), 4);
    for (int spindle = 1; spindle <= 4; ++spindle) {
        QCOMPARE(sent.at(spindle - 1).name, QStringLiteral("setProgram"));
        QCOMPARE(sent.at(spindle - 1).parameters.value("spindle_Id"), QVariant(spindle));
    }
    answerInTurn(0, { c_programSet, c_programSet, c_programSet, c_programSet });
    // Four programs, four locks and one preset read make nine.
    QVERIFY(m_bench.waitForSent(9));
    // Positions 0 to 3 are the programs and 4 to 7 the locks, so 7 is the lock of the fourth
    // spindle.
    QCOMPARE(m_bench.sent().at(7).parameters.value("spindle_Id"), QVariant(4));
}

void TestMultispindleCommands::startTighteningLocksOnlyAfterEveryProgram()
{
    const auto exchange = start("startTightening", { { "program", 5 }, { "locking", 2 }, { "spindleNumber", 3 } }, 3);
    QVERIFY(m_bench.nothingMoreWithin(100));
    answerInTurn(0, { c_programSet, c_programSet });
    // Two of three programs in place: no spindle may be freed yet.
    QVERIFY(m_bench.nothingMoreWithin(150));
    answerInTurn(2, { c_programSet });
    // The third program answer releases the rest: three locks and one preset read on top of the
    // three programs.
    QVERIFY(m_bench.waitForSent(7));
    QVERIFY(m_bench.nothingMoreWithin(50));

    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), 7);
    // For spindle 1 the program is at position 0 and the lock at 3; for spindle 3 they are at 2
    // and 5.
    for (int spindle = 1; spindle <= 3; ++spindle) {
        QCOMPARE(sent.at(spindle - 1).name, QStringLiteral("setProgram"));
        QCOMPARE(sent.at(spindle - 1).parameters, (QVariantMap { { "program", 5 }, { "spindle_Id", spindle } }));
        QCOMPARE(sent.at(spindle + 2).name, QStringLiteral("setLock"));
        QCOMPARE(sent.at(spindle + 2).parameters, (QVariantMap { { "lock", 2 }, { "spindle_Id", spindle } }));
    }
    QCOMPARE(sent.at(6).name, QStringLiteral("getPresetData"));
    // The preset is read once for the whole tool, from spindle 1, with the program number as the
    // preset.
    QCOMPARE(sent.at(6).parameters, (QVariantMap { { "preset", 5 }, { "spindle_Id", 1 } }));
    for (const Sent &instruction : sent)
        QCOMPARE(instruction.replyTimeout, 4000);

    // The preset is answered ahead of the locks, although it was asked for last: the result must
    // not depend on the order of the answers.
    m_bench.answer(sent.at(6), { { "cmd_success", true }, { "presetData", c_preset } });
    answerInTurn(3, { lockAnswer("unlocked"), lockAnswer("locked") });
    // The lock of the whole tool is known at the last spindle's answer only.
    QVERIFY(!StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 150));
    answerInTurn(5, { lockAnswer("unlocked") });
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("presetData").toMap(), c_preset);
    // The second spindle stayed locked, which outweighs the two unlocked ones.
    QCOMPARE(result.value("lockingData").toMap().value("lockStatus"), QVariant("locked"));
    QCOMPARE(result.value("doneOk"), QVariant(true));
}

void TestMultispindleCommands::theLockResultStandsForTheWholeTool_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QVariantMap>("lockingData");

    QTest::newRow("all unlocked: the last answer")
        << QStringList { "unlocked", "unlocked", "unlocked" } << lockAnswer("unlocked");
    // The flags come from the last answer and the status from all of them. With "unlocked",
    // "locked", "unlocked" the flags are therefore false, while the status says "locked".
    QVariantMap heldBack = lockAnswer("unlocked");
    heldBack.insert("lockStatus", "locked");
    QTest::newRow("one locked") << QStringList { "unlocked", "locked", "unlocked" } << heldBack;
    // "Unlocked" is not the awaited text, so the tool is reported as locked; a spelling that does
    // not match never frees it.
    QTest::newRow("another case counts as locked") << QStringList { "unlocked", "Unlocked", "unlocked" } << heldBack;
}

void TestMultispindleCommands::theLockResultStandsForTheWholeTool()
{
    QFETCH(QStringList, answers);
    QFETCH(QVariantMap, lockingData);
    const auto exchange = start("startTightening", { { "program", 5 }, { "spindleNumber", 3 } }, 3);
    answerInTurn(0, { c_programSet, c_programSet, c_programSet });
    QVERIFY(m_bench.waitForSent(7));
    // Answered first, so that the last lock answer is the one that completes the command. It has
    // no "cmd_success", and the preset is still taken.
    answerInTurn(6, { { { "presetData", c_preset } } });
    answerInTurn(3, { lockAnswer(answers.at(0)), lockAnswer(answers.at(1)), lockAnswer(answers.at(2)) });
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("lockingData").toMap(), lockingData);
    QCOMPARE(result.value("doneOk"), QVariant(true));
}

void TestMultispindleCommands::aRefusedProgramLeavesEverySpindleLocked_data()
{
    QTest::addColumn<QVariantMap>("refusal");
    QTest::newRow("cmd_success false") << QVariantMap { { "cmd_success", false } };
    // A missing "cmd_success" counts as a refusal, and "doneOk" does not make up for it.
    QTest::newRow("no cmd_success") << QVariantMap { { "doneOk", true } };
}

void TestMultispindleCommands::aRefusedProgramLeavesEverySpindleLocked()
{
    QFETCH(QVariantMap, refusal);
    LogCapture log;
    const auto exchange = start("startTightening", { { "program", 5 }, { "spindleNumber", 3 } }, 3);
    // The third program stays unanswered: the refusal by the second spindle has to end the command
    // without waiting for it.
    answerInTurn(0, { c_programSet, refusal });
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QVERIFY(!result.contains("lockingData"));
    QVERIFY(!result.contains("presetData"));
    // One refusal, one log line, even though three programs were sent.
    QCOMPARE(log.count(QStringLiteral("ERROR: Set program failed for instructionId =")), 1);
    QVERIFY(m_bench.nothingMoreWithin(150));
    // No "setLock" may appear here, since it could free a spindle whose neighbour has no program.
    for (const Sent &instruction : m_bench.sent())
        QCOMPARE(instruction.name, QStringLiteral("setProgram"));
}

void TestMultispindleCommands::startTighteningDefaults()
{
    // Without parameters there is one spindle, so one program goes out first, followed by one lock
    // and one preset read.
    const auto exchange = start("startTightening", {}, 1);
    answerInTurn(0, { c_programSet });
    QVERIFY(m_bench.waitForSent(3));
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "program", 0u }, { "spindle_Id", 1 } }));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "lock", 2u }, { "spindle_Id", 1 } }));
    // The default preset is an empty string and not the default program number 0, so the two
    // defaults are not the same value.
    QCOMPARE(sent.at(2).parameters, (QVariantMap { { "preset", QString() }, { "spindle_Id", 1 } }));
    // Comparing variants may convert between types, so the type is checked separately.
    QCOMPARE(sent.at(2).parameters.value("preset").userType(), int(QMetaType::QString));
}

void TestMultispindleCommands::aGivenSpindleNamesEveryInstruction()
{
    // "spindle_Id" replaces the running number but not the count: two programs, two locks and one
    // preset read still go out, five in all, each naming spindle 2.
    const auto exchange = start("startTightening", { { "program", 7 }, { "spindle_Id", 2 }, { "spindleNumber", 2 } }, 2);
    answerInTurn(0, { c_programSet, c_programSet });
    QVERIFY(m_bench.waitForSent(5));
    for (const Sent &instruction : m_bench.sent())
        QCOMPARE(instruction.parameters.value("spindle_Id"), QVariant(2));
}

void TestMultispindleCommands::aBadPresetIsNotTaken_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QString>("logLine");
    // Each row fails at a different check, which the expected log line tells apart: a value of the
    // wrong type, no value, and a value whose read failed.
    QTest::newRow("a list") << QVariantMap { { "presetData", QVariantList { 1, 2 } } }
                            << "ERROR: Reply data format not managed";
    QTest::newRow("missing") << QVariantMap { { "cmd_success", true } } << "ERROR: Invalid reply format";
    // The preset map is present but empty; the false "cmd_success" is what the log line must name.
    QTest::newRow("a failed read") << QVariantMap { { "cmd_success", false }, { "presetData", QVariantMap() } }
                                   << "ERROR: Failure to retrieve preset data for instructionId =";
}

void TestMultispindleCommands::aBadPresetIsNotTaken()
{
    QFETCH(QVariantMap, answer);
    QFETCH(QString, logLine);
    LogCapture log;
    const auto exchange = start("startTightening", { { "program", 5 } }, 1);
    answerInTurn(0, { c_programSet });
    QVERIFY(m_bench.waitForSent(3));
    // Position 1 is the lock and 2 the preset. The lock answer is a good one, so the false
    // "doneOk" can come from the preset alone.
    answerInTurn(1, { lockAnswer("unlocked"), answer });
    const QVariantMap result = resultOf(exchange);
    QVERIFY(!result.contains("presetData"));
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QCOMPARE(log.count(logLine), 1);
}

void TestMultispindleCommands::noSpindleReadsOnlyThePreset()
{
    // With 0 spindles there are no programs to wait for, so the preset read is the first
    // instruction and sits at position 0.
    const auto exchange = start("startTightening", { { "program", 5 }, { "spindleNumber", 0 } }, 1);
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(m_bench.sent().size(), 1);
    QCOMPARE(m_bench.sent().first().name, QStringLiteral("getPresetData"));
    answerInTurn(0, { { { "presetData", c_preset } } });
    const QVariantMap result = resultOf(exchange);
    QVERIFY(!result.contains("lockingData"));
    // The preset arrived, but no lock was ever answered, so the command must not count as done.
    QCOMPARE(result.value("doneOk"), QVariant(false));
}

void TestMultispindleCommands::eachSpindleAnswersIntoOneResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QList<QVariantMap>>("answers");
    QTest::addColumn<QVariantMap>("result");

    // These commands lock with 1, whereas "startTightening" sends 2 by default.
    const QVariantMap lock { { "lock", 1 } };
    const auto locks = [](const QStringList &statuses) {
        QList<QVariantMap> answers;
        for (const QString &status : statuses)
            answers.append(lockAnswer(status));
        return answers;
    };
    // Builds one answer per spindle from its "values" flag, where true stands for loosening.
    const auto directions = [](const QList<bool> &loosening) {
        QList<QVariantMap> answers;
        for (bool value : loosening)
            answers.append({ { "cmd_success", true }, { "values", value } });
        return answers;
    };
    QTest::newRow("stop: both locked") << "stopTightening" << "setLock" << lock << locks({ "locked", "locked" })
                                       << QVariantMap { { "lockStatus", "locked" } };
    QTest::newRow("stop: one unlocked") << "stopTightening" << "setLock" << lock << locks({ "locked", "unlocked" })
                                        << QVariantMap { { "lockStatus", "unlocked" } };
    // Here "Locked" gives "unlocked", while in "startTightening" an unexpected spelling gives
    // "locked": each command accepts only the exact text it waits for.
    QTest::newRow("stop: another case") << "stopTightening" << "setLock" << lock << locks({ "Locked", "locked" })
                                        << QVariantMap { { "lockStatus", "unlocked" } };
    QTest::newRow("direction: all tighten") << "getDirection" << "getDirection" << QVariantMap()
                                            << directions({ false, false, false })
                                            << QVariantMap { { "direction", false } };
    // One loosening spindle is enough to give true for the tool, and it sits in the middle so that
    // taking the first or the last answer would fail.
    QTest::newRow("direction: one loosens") << "getDirection" << "getDirection" << QVariantMap()
                                            << directions({ false, true, false })
                                            << QVariantMap { { "direction", true } };
    QTest::newRow("init: both locked") << "init" << "setLock" << lock << locks({ "locked", "locked" })
                                       << QVariantMap { { "doneOk", true } };
    // "init" reports the combined lock as "doneOk" instead of as a status text.
    QTest::newRow("init: one unlocked") << "init" << "setLock" << lock << locks({ "locked", "unlocked" })
                                        << QVariantMap { { "doneOk", false } };
    QTest::newRow("init: another case") << "init" << "setLock" << lock << locks({ "locked", "Locked" })
                                        << QVariantMap { { "doneOk", false } };
}

void TestMultispindleCommands::eachSpindleAnswersIntoOneResult()
{
    QFETCH(QString, command);
    QFETCH(QString, instruction);
    QFETCH(QVariantMap, parameters);
    QFETCH(QList<QVariantMap>, answers);
    QFETCH(QVariantMap, result);
    // The number of answers in the row sets the number of spindles, so both always fit together.
    const int spindles = answers.size();
    const auto exchange = start(command, { { "spindleNumber", spindles } }, spindles);
    QVERIFY(m_bench.nothingMoreWithin(50));
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), spindles);
    for (int spindle = 1; spindle <= spindles; ++spindle) {
        // Each instruction must carry the row's parameters plus its own spindle number, and
        // nothing else.
        QVariantMap expected = parameters;
        expected.insert("spindle_Id", spindle);
        QCOMPARE(sent.at(spindle - 1).name, instruction);
        QCOMPARE(sent.at(spindle - 1).parameters, expected);
        QCOMPARE(sent.at(spindle - 1).replyTimeout, 4000);
    }
    // The tool's answer stands for every spindle: none comes before the last one's.
    answerInTurn(0, answers.mid(0, spindles - 1));
    QVERIFY(!StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 100));
    answerInTurn(spindles - 1, { answers.last() });
    const QVariantMap reply = resultOf(exchange);
    // Only the keys named in the row are compared, so the reply may carry more.
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        QCOMPARE(reply.value(it.key()), it.value());
}

void TestMultispindleCommands::aFailedDirectionGivesNone()
{
    LogCapture log;
    const auto exchange = start("getDirection", { { "spindleNumber", 2 }, { "spindle_Id", 2 } }, 2);
    for (const Sent &instruction : m_bench.sent())
        QCOMPARE(instruction.parameters.value("spindle_Id"), QVariant(2));
    // The failed answer comes first and carries a usable value, which must be ignored. The good
    // answer after it must not turn into a direction for the whole tool either.
    answerInTurn(0, { { { "cmd_success", false }, { "values", true } }, { { "cmd_success", true }, { "values", false } } });
    QVERIFY(!resultOf(exchange).contains("direction"));
    QCOMPARE(log.count(QStringLiteral("ERROR: Command failed for instructionId =")), 1);
}

void TestMultispindleCommands::initWithoutLockStatusReportsNothing()
{
    LogCapture log;
    const auto exchange = start("init", { { "spindleNumber", 2 } }, 2);
    // The second answer reports success but has no "lockStatus", which makes it unusable for the
    // combined state.
    answerInTurn(0, { lockAnswer("locked"), { { "cmd_success", true } } });
    // Accepts both a false and an absent "doneOk"; what matters is that success is not reported.
    QVERIFY(resultOf(exchange).value("doneOk") != QVariant(true));
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid reply format")), 1);
}

void TestMultispindleCommands::noSpindleSendsNothing_data()
{
    QTest::addColumn<QString>("command");
    // "startTightening" is left out because it still reads the preset when there are no spindles.
    for (const char *command : { "stopTightening", "getDirection", "init" })
        QTest::newRow(command) << command;
}

void TestMultispindleCommands::noSpindleSendsNothing()
{
    QFETCH(QString, command);
    // Sent directly and not through start(), as no instruction is expected that could be waited
    // for.
    const auto exchange = m_bench.send(command, { { "spindleNumber", 0 } });
    QVERIFY(m_bench.nothingMoreWithin(150));
    QCOMPARE(m_bench.sent().size(), 0);
    // Zero spindles is treated as a valid request, so no error may come back.
    QVERIFY(exchange->errors.isEmpty());
}

// The test class with its Q_OBJECT is declared in this source file, so the generated moc code has
// to be included after it.
QTEST_MAIN(TestMultispindleCommands)
#include "tst_multispindle_commands.moc"
