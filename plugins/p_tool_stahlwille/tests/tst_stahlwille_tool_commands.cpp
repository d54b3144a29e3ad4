/*
 * Plays the device below the tool: a test sends the tool a command, takes the instructions it
 * issues one at a time, answers them and checks what follows, up to the command's result. One
 * bench with two tools, one with a serial and one without, serves all tests. Before each test the
 * bench joins the bus for the first tool and forgets what was sent, so instructions are numbered
 * from 1. Where a run must leave nothing behind, the test ends by checking that the tool runs no
 * more orders.
 */
#include "stahlwille_tool_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace StahlwilleToolTest;
using StationTest::LogCapture;

namespace {

// Both flags false tells no outcome. The connection check and the lock keep waiting on such a
// reply, while the reset goes on to the next step.
const QVariantMap c_neither { { "doneOk", false }, { "failed", false } };
const QVariantMap c_done { { "doneOk", true }, { "failed", false } };
const QVariantMap c_failed { { "doneOk", false }, { "failed", true } };
const QVariantMap c_unlocked { { "lockStatus", "unlocked" }, { "fasteningLocked", false },
    { "looseningLocked", false } };
const QVariantMap c_locked { { "lockStatus", "locked" }, { "fasteningLocked", true }, { "looseningLocked", true } };

//! Reaches the orders an instance runs, which only plug-ins see.
struct OrdersOf : DAbstractPlugin
{
    using DAbstractPlugin::orderIds;
};

} // namespace

/*
 * The Stahlwille tool's commands other than its listening: what each sends
 * to the device, in which order and with which time-out, and what it makes
 * of the device's answers, failures included.
 */
class TestStahlwilleToolCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void theToolHasItsIdentityAndCommands();
    void connectIsUnknown();
    void getDirectionAnswersAtOnce();

    void initChecksResetsAndLocks();
    void initWithoutSerialSkipsTheCheck();
    void aFailedInitStepEndsTheRunUndone_data();
    void aFailedInitStepEndsTheRunUndone();
    void anInitStepWithoutOutcomeGoesOnAsSet();

    void startTighteningSetsTheProgramAndUnlocks();
    void startTighteningReportsTheAskedLocking_data();
    void startTighteningReportsTheAskedLocking();
    void anUnknownProgramIsStillSet();
    void aFailedUnlockIsAFailure();
    void stopTighteningLocks();
    void aFailedLockIsAFailure();
    void aSilentDeviceEndsTheRunUndone_data();
    void aSilentDeviceEndsTheRunUndone();
    void aBusErrorEndsTheRunUndone();

    void getPresetInfoLabelsThePreset_data();
    void getPresetInfoLabelsThePreset();
    void aMalformedPresetGivesNoResult_data();
    void aMalformedPresetGivesNoResult();

    void sendCommandPassesTheCommandWithTheSerial();
    void sendCommandWithoutSerialKeepsTheCallers();

private:
    //! Answers \a instruction as an order of its own (recurrent with \a stopName) with \a replies in turn; the order.
    qulonglong answerWith(const Sent &instruction, const QList<QVariantMap> &replies, const QString &stopName = QString());
    //! Whether no order is left running on the tool \a tool.
    bool noOrderLeft(const QUuid &tool);

    Bench m_bench;
    // The tool with the serial SW-1, for which init() joins the bus before each test.
    QUuid m_tool;
    // The tool without a serial. A test that uses it must join the bus for it itself, after init()
    // has joined for m_tool.
    QUuid m_anonymous;
};

void TestStahlwilleToolCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "SW-1" }, { "parameters", QVariantMap { { "serial", "SW-1" } } } });
    QVERIFY(!m_tool.isNull());
    // No "parameters" are given, only a name, and that is what leaves this tool without a serial.
    m_anonymous = m_bench.addTool({ { "name", "SW-2" } });
    QVERIFY(!m_anonymous.isNull());
}

void TestStahlwilleToolCommands::init()
{
    // Joining each time brings the bench back to m_tool after a test that switched to m_anonymous.
    // If it fails here, Qt Test does not run the test function.
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestStahlwilleToolCommands::cleanupTestCase()
{
    m_bench.leaveBus();
}

qulonglong TestStahlwilleToolCommands::answerWith(
    const Sent &instruction, const QList<QVariantMap> &replies, const QString &stopName)
{
    // The replies need the order number that accepting gives. It is returned so that a test can
    // send further replies on the same order later, as anInitStepWithoutOutcomeGoesOnAsSet() does.
    const qulonglong order = m_bench.accept(instruction, stopName);
    for (const QVariantMap &reply : replies)
        m_bench.reply(instruction.message.src, order, reply);
    return order;
}

bool TestStahlwilleToolCommands::noOrderLeft(const QUuid &tool)
{
    DAbstractPlugin *instance = m_bench.instance(tool);
    // A using-declaration changes only the access to the name, so the pointer's type is still that
    // of a DAbstractPlugin member. It can be called on the real instance, and no OrdersOf is ever
    // created.
    QList<quint64> (DAbstractPlugin::*orderIds)() const = &OrdersOf::orderIds;
    // A missing instance gives false at once. Otherwise the list is read again and again, as the
    // tool may close its last order a little after its result went up.
    return instance && StationTest::waitUntil([&] {
        QList<quint64> orders;
        // The orders are read in the instance's own thread while this one waits. The instance must
        // live in another thread, since a blocking queued call to the caller's own thread never
        // returns.
        QMetaObject::invokeMethod(instance, [&] { orders = (instance->*orderIds)(); }, Qt::BlockingQueuedConnection);
        return orders.isEmpty();
    });
}

void TestStahlwilleToolCommands::theToolHasItsIdentityAndCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Stahlwille"));
    QCOMPARE(int(tool->pluginType()), 0x546F6F6C);
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tool->pluginSubTypeName()), QByteArray("tightening"));
    QCOMPARE(tool->getProperty(QStringLiteral("toolType")), QVariant(0));
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("tightening")));
    // The list is compared in full and in order, so a new command must be entered here at its
    // place. "connect" is not in it, which fits the refusal tested next.
    QCOMPARE(m_bench.manager().manager()->getElement(m_tool)->pluginCommandList(),
        (QStringList { "getDirection", "getPresetInfo", "init", "sendCommand", "startListening", "startTightening",
            "stopTightening" }));
}

void TestStahlwilleToolCommands::connectIsUnknown()
{
    // Errors that earlier tests left in the relay would otherwise be counted below.
    m_bench.relay().clear();
    const auto exchange = m_bench.send("connect", {});
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QList<int> codes;
    for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error)) {
        if (error.src == m_tool)
            codes.append(error.body.value("errorCode").toInt());
    }
    // The whole list is compared, so the tool must report this error exactly once, and no other
    // error beside it.
    QCOMPARE(codes, QList<int>({ int(IMessenger::CeUnknownCommand) }));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestStahlwilleToolCommands::getDirectionAnswersAtOnce()
{
    // Asked twice, so that a first answer which left the tool busy would show in the second.
    for (int i = 0; i < 2; ++i) {
        const QVariantMap result = Bench::resultOf(m_bench.send("getDirection", {}));
        QCOMPARE(result.value("direction"), QVariant(1));
        // The comparison above goes by value, so a 1 of another number type would pass it. This
        // line fixes the type as int.
        QCOMPARE(result.value("direction").userType(), int(QMetaType::Int));
    }
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::initChecksResetsAndLocks()
{
    // Each step takes two numbers, its instruction and the stop that ends it: check 1 and 2, reset
    // 3 and 4, lock 5 and 6.
    const auto exchange = m_bench.send("init", {});
    const Sent check = m_bench.waitForInstruction(1);
    QCOMPARE(check.name, QStringLiteral("checkConnectionWithSerial"));
    QCOMPARE(check.parameters, (QVariantMap { { "serialId", "SW-1" } }));
    QCOMPARE(check.replyTimeout, 4000);
    // The stop name makes the check a recurrent order, which would go on after its answer. Hence
    // the tool has to send "stopCheck" once it knows the outcome.
    answerWith(check, { c_done }, "stopCheck");
    QCOMPARE(m_bench.waitForInstruction(2).name, QStringLiteral("stopCheck"));
    const Sent config = m_bench.waitForInstruction(3);
    QCOMPARE(config.name, QStringLiteral("setInitConfig"));
    QCOMPARE(config.parameters, (QVariantMap { { "mode", "clic" }, { "serialId", "SW-1" } }));
    QCOMPARE(config.replyTimeout, 4000);
    answerWith(config, { c_done }, "stopInitConfig");
    QCOMPARE(m_bench.waitForInstruction(4).name, QStringLiteral("stopInitConfig"));
    const Sent lock = m_bench.waitForInstruction(5);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true }, { "serialId", "SW-1" } }));
    QCOMPARE(lock.replyTimeout, 4000);
    // The check and the reset have both succeeded by now, yet the caller hears nothing until the
    // lock is answered.
    QVERIFY(exchange->replies.isEmpty());
    answerWith(lock, { c_done }, "stopSetLock");
    QCOMPARE(Bench::resultOf(exchange), (QVariantMap { { "doneOk", true } }));
    // The stop is awaited after the result, but the test does not say which of the two leaves the
    // tool first.
    QCOMPARE(m_bench.waitForInstruction(6).name, QStringLiteral("stopSetLock"));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::initWithoutSerialSkipsTheCheck()
{
    // Moves the bench over to the tool without a serial, so that send() and the instruction
    // numbers now concern that one.
    QVERIFY(m_bench.joinBus(m_anonymous));
    const auto exchange = m_bench.send("init", {});
    // With the check left out, the reset is instruction 1 and not 3, and the lock is 3 and not 5.
    const Sent config = m_bench.waitForInstruction(1);
    QCOMPARE(config.name, QStringLiteral("setInitConfig"));
    // The "serialId" key is still sent, with empty text, and not left out.
    QCOMPARE(config.parameters, (QVariantMap { { "mode", "clic" }, { "serialId", "" } }));
    answerWith(config, { c_done }, "stopInitConfig");
    QCOMPARE(m_bench.waitForInstruction(2).name, QStringLiteral("stopInitConfig"));
    const Sent lock = m_bench.waitForInstruction(3);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true }, { "serialId", "" } }));
    answerWith(lock, { c_done }, "stopSetLock");
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(true));
    QCOMPARE(m_bench.waitForInstruction(4).name, QStringLiteral("stopSetLock"));
    QVERIFY(noOrderLeft(m_anonymous));
}

void TestStahlwilleToolCommands::aFailedInitStepEndsTheRunUndone_data()
{
    QTest::addColumn<int>("failingStep");
    QTest::addColumn<QString>("logLine");
    // The steps are counted from 0: check, reset, lock. The first two share one log text, which is
    // compared as it stands, spelling and double spaces included.
    QTest::newRow("wrench not answering") << 0 << "Wrech tool  \"SW-1\"  is not connected";
    QTest::newRow("reset failed") << 1 << "Wrech tool  \"SW-1\"  is not connected";
    QTest::newRow("lock failed") << 2 << "ERROR: The wrench \"SW-1\" could not be locked";
}

void TestStahlwilleToolCommands::aFailedInitStepEndsTheRunUndone()
{
    QFETCH(int, failingStep);
    QFETCH(QString, logLine);
    const QStringList stops { "stopCheck", "stopInitConfig", "stopSetLock" };
    // The capture must exist before the command is sent, or an early line could be missed.
    LogCapture log;
    const auto exchange = m_bench.send("init", {});
    int received = 0;
    // With failingStep 1, the check is instruction 1, done, with stop 2, and the reset is
    // instruction 3, failed, with stop 4. The loop ends with received at 4, the number of
    // instructions expected in all.
    for (int step = 0; step <= failingStep; ++step) {
        const Sent instruction = m_bench.waitForInstruction(++received);
        answerWith(instruction, { step == failingStep ? c_failed : c_done }, stops.at(step));
        // The step is stopped once it told its outcome.
        QCOMPARE(m_bench.waitForInstruction(++received).name, stops.at(step));
    }
    QCOMPARE(Bench::resultOf(exchange), (QVariantMap { { "doneOk", false } }));
    // The steps after the failed one must not be tried: a failed check leads to neither reset nor
    // lock.
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(m_bench.sent().size(), received);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(logLine), StationTest::c_eventuallyMs);
    // The failed lock logs a different text, so the search for "is not connected" is made for
    // steps 0 and 1 only.
    if (failingStep < 2) {
        const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("is not connected"));
        QCOMPARE(lines.size(), 1);
        // An information line of its text alone, without the standard items.
        QCOMPARE(lines.first().type, QtInfoMsg);
        QCOMPARE(lines.first().text, logLine);
    }
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::anInitStepWithoutOutcomeGoesOnAsSet()
{
    const auto exchange = m_bench.send("init", {});
    const Sent check = m_bench.waitForInstruction(1);
    // The device's keep-alive replies of a running check carry neither flag.
    const qulonglong order = answerWith(check, { c_neither, c_neither }, "stopCheck");
    // Two replies without an outcome neither stop the check nor start the reset, and the caller is
    // told nothing.
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(exchange->replies.isEmpty());

    // The outcome comes on the order that is already running, which shows that the tool was still
    // listening to it.
    m_bench.reply(m_tool, order, c_done);
    QCOMPARE(m_bench.waitForInstruction(2).name, QStringLiteral("stopCheck"));
    const Sent config = m_bench.waitForInstruction(3);
    QCOMPARE(config.name, QStringLiteral("setInitConfig"));
    QCOMPARE(config.parameters, (QVariantMap { { "mode", "clic" }, { "serialId", "SW-1" } }));
    QCOMPARE(config.replyTimeout, 4000);

    // A reset reply that tells no outcome leads to the lock all the same.
    answerWith(config, { c_neither }, "stopInitConfig");
    // The lock is instruction 4 here and not 5, because no "stopInitConfig" goes out before it:
    // the reset has not told its outcome.
    const Sent lock = m_bench.waitForInstruction(4);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true }, { "serialId", "SW-1" } }));
    QCOMPARE(lock.replyTimeout, 4000);
    // Unlike the reset, the lock does not go on at the first reply without an outcome. Only c_done
    // settles it.
    answerWith(lock, { c_neither, c_done }, "stopSetLock");
    QCOMPARE(Bench::resultOf(exchange), (QVariantMap { { "doneOk", true } }));
    // Both the lock and the reset that never told its outcome are stopped.
    QStringList stops { m_bench.waitForInstruction(5).name, m_bench.waitForInstruction(6).name };
    // The two stops may arrive in either order, so the names are sorted before they are compared.
    stops.sort();
    QCOMPARE(stops, (QStringList { "stopInitConfig", "stopSetLock" }));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::startTighteningSetsTheProgramAndUnlocks()
{
    const QVariantMap preset { { "presetNo", "5" }, { "torque", 2000.0 }, { "targetAngle", 30.0 },
        { "torque_str", "20Nm (30°)" }, { "priority", "torque" } };
    const auto exchange = m_bench.send("startTightening", { { "program", 5 }, { "locking", 2 } });
    const Sent lookup = m_bench.waitForInstruction(1);
    QCOMPARE(lookup.name, QStringLiteral("getPresetData"));
    QCOMPARE(lookup.parameters, (QVariantMap { { "program", 5 }, { "serialId", "SW-1" } }));
    // The steps of startTightening get 3000 ms each, where those of init and stopTightening get
    // 4000.
    QCOMPARE(lookup.replyTimeout, 3000);
    // The program is not set before the lookup has been answered, though its number is known from
    // the start.
    QVERIFY(m_bench.nothingMoreWithin(50));
    // The lookup is answered once and has no stop name, so no stop follows it and the program
    // setting is instruction 2.
    m_bench.answer(lookup, { { "cmd_success", true }, { "presetData", preset } });

    const Sent program = m_bench.waitForInstruction(2);
    QCOMPARE(program.name, QStringLiteral("setProgram"));
    QCOMPARE(program.parameters, (QVariantMap { { "program", 5 }, { "serialId", "SW-1" } }));
    QCOMPARE(program.replyTimeout, 3000);
    QVERIFY(m_bench.nothingMoreWithin(50));
    // The program setting repeats its answer as its keep-alive: one unlock only.
    answerWith(program, { { { "cmd_success", true }, { "failed", false } },
                            { { "cmd_success", true }, { "failed", false }, { "again", true } } },
        "stopSetProgram");

    // Instruction 3 is the stop of the program setting, whatever the variable is called. The
    // unlock itself comes as instruction 4.
    const Sent lock = m_bench.waitForInstruction(3);
    QCOMPARE(lock.name, QStringLiteral("stopSetProgram"));
    const Sent unlock = m_bench.waitForInstruction(3 + 1);
    QCOMPARE(unlock.name, QStringLiteral("setLock"));
    QCOMPARE(unlock.parameters, (QVariantMap { { "lock", false }, { "serialId", "SW-1" } }));
    QCOMPARE(unlock.replyTimeout, 3000);
    // An unlock for each answer of the program setting would show here as a second "setLock".
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(exchange->replies.isEmpty());

    // A reply with "doneOk" false alone tells nothing yet.
    answerWith(unlock, { { { "doneOk", false } }, c_done }, "stopSetLock");
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("presetData").toMap(), preset);
    QCOMPARE(result.value("lockingData").toMap(), c_unlocked);
    QCOMPARE(result.value("doneOk"), QVariant(true));
    // Preset, locking and outcome come together in one reply, sent only after the unlock has
    // succeeded.
    QCOMPARE(exchange->replies.size(), 1);
    QCOMPARE(m_bench.waitForInstruction(5).name, QStringLiteral("stopSetLock"));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::startTighteningReportsTheAskedLocking_data()
{
    QTest::addColumn<int>("locking");
    QTest::addColumn<QVariantMap>("lockingData");
    // With the 2 used in other tests, the values 0 to 3 are covered, and only 1 is reported as
    // locked.
    QTest::newRow("0") << 0 << c_unlocked;
    QTest::newRow("1") << 1 << c_locked;
    QTest::newRow("3") << 3 << c_unlocked;
}

void TestStahlwilleToolCommands::startTighteningReportsTheAskedLocking()
{
    QFETCH(int, locking);
    QFETCH(QVariantMap, lockingData);
    const auto exchange = m_bench.send("startTightening", { { "program", 2 }, { "locking", locking } });
    // An empty preset is still an answer, so the run goes on to set the program.
    m_bench.answer(m_bench.waitForInstruction(1), { { "cmd_success", true }, { "presetData", QVariantMap() } });
    answerWith(m_bench.waitForInstruction(2), { { { "cmd_success", true } } }, "stopSetProgram");
    QCOMPARE(m_bench.waitForInstruction(3).name, QStringLiteral("stopSetProgram"));
    const Sent unlock = m_bench.waitForInstruction(4);
    // The wrench is freed whatever the step asked.
    QCOMPARE(unlock.parameters.value("lock"), QVariant(false));
    answerWith(unlock, { c_done }, "stopSetLock");
    // The report follows what was asked and not what was sent: with locking 1 it says locked,
    // although the instruction above carried "lock" false.
    QCOMPARE(Bench::resultOf(exchange).value("lockingData").toMap(), lockingData);
    QCOMPARE(m_bench.waitForInstruction(5).name, QStringLiteral("stopSetLock"));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::anUnknownProgramIsStillSet()
{
    // No "locking" is given here, and the result below is the same as for 0: unlocked.
    const auto exchange = m_bench.send("startTightening", { { "program", 9 } });
    // The lookup fails but brings data all the same. The tool must drop it, or "stale" would turn
    // up in the result.
    m_bench.answer(m_bench.waitForInstruction(1),
        { { "cmd_success", false }, { "presetData", QVariantMap { { "stale", 1 } } } });
    const Sent program = m_bench.waitForInstruction(2);
    QCOMPARE(program.name, QStringLiteral("setProgram"));
    // A failed program setting still leads to the unlock.
    answerWith(program, { { { "cmd_success", false }, { "failed", true } } }, "stopSetProgram");
    QCOMPARE(m_bench.waitForInstruction(3).name, QStringLiteral("stopSetProgram"));
    const Sent unlock = m_bench.waitForInstruction(4);
    QCOMPARE(unlock.name, QStringLiteral("setLock"));
    answerWith(unlock, { c_done }, "stopSetLock");
    const QVariantMap result = Bench::resultOf(exchange);
    // Compared as a QVariant and not through toMap(), since toMap() gives an empty map for a
    // missing key too. The key must be there, with an empty map as its value.
    QCOMPARE(result.value("presetData"), QVariant(QVariantMap()));
    QCOMPARE(result.value("lockingData").toMap(), c_unlocked);
    QCOMPARE(m_bench.waitForInstruction(5).name, QStringLiteral("stopSetLock"));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::aFailedUnlockIsAFailure()
{
    const auto exchange = m_bench.send("startTightening", { { "program", 5 }, { "locking", 2 } });
    m_bench.answer(m_bench.waitForInstruction(1), { { "cmd_success", true }, { "presetData", QVariantMap() } });
    answerWith(m_bench.waitForInstruction(2), { { { "cmd_success", true } } }, "stopSetProgram");
    QCOMPARE(m_bench.waitForInstruction(3).name, QStringLiteral("stopSetProgram"));
    // A failed unlock ends the run as a failure, whereas a failed lookup or program setting does
    // not, as anUnknownProgramIsStillSet() shows.
    answerWith(m_bench.waitForInstruction(4), { c_failed }, "stopSetLock");
    QCOMPARE(m_bench.waitForInstruction(5).name, QStringLiteral("stopSetLock"));
    // The whole map is compared: preset and locking data are left out of a failure, though the
    // preset was looked up before.
    QCOMPARE(Bench::resultOf(exchange), (QVariantMap { { "doneOk", false } }));
    QCOMPARE(exchange->replies.size(), 1);
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::stopTighteningLocks()
{
    const auto exchange = m_bench.send("stopTightening", {});
    const Sent lock = m_bench.waitForInstruction(1);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true }, { "serialId", "SW-1" } }));
    QCOMPARE(lock.replyTimeout, 4000);
    // The first reply tells no outcome and must not end the run; the second one does.
    answerWith(lock, { c_neither, c_done }, "stopSetLock");
    // Only "lockStatus" is reported here, without the two flags for fastening and loosening that
    // startTightening adds.
    QCOMPARE(Bench::resultOf(exchange), (QVariantMap { { "lockStatus", "locked" }, { "doneOk", true } }));
    QCOMPARE(m_bench.waitForInstruction(2).name, QStringLiteral("stopSetLock"));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::aFailedLockIsAFailure()
{
    const auto exchange = m_bench.send("stopTightening", {});
    answerWith(m_bench.waitForInstruction(1), { c_failed }, "stopSetLock");
    QCOMPARE(m_bench.waitForInstruction(2).name, QStringLiteral("stopSetLock"));
    // No "lockStatus" goes with a failure, so the caller is not told a state that was never
    // reached.
    QCOMPARE(Bench::resultOf(exchange), (QVariantMap { { "doneOk", false } }));
}

void TestStahlwilleToolCommands::aSilentDeviceEndsTheRunUndone_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    // Each row is a command whose first step waits for the device. getDirection has no row, as it
    // asks the device nothing.
    QTest::newRow("init") << "init" << QVariantMap();
    QTest::newRow("startTightening") << "startTightening" << QVariantMap { { "program", 1 } };
    QTest::newRow("stopTightening") << "stopTightening" << QVariantMap();
    QTest::newRow("getPresetInfo") << "getPresetInfo" << QVariantMap { { "prog", 1 } };
}

void TestStahlwilleToolCommands::aSilentDeviceEndsTheRunUndone()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    // The step's own time-out bounds the device's: 0.9 of 1000 ms.
    parameters.insert("replyTimeout", 1000);
    // The limit of 1000 ms is given twice, once among the command's parameters and once to the
    // bench for the exchange itself.
    const auto exchange = m_bench.send(command, parameters, false, 1000);
    const Sent first = m_bench.waitForInstruction(1);
    // 900 ms replaces the usual 3000 or 4000, and leaves the tool 100 ms to report the failure
    // within the caller's own limit.
    QCOMPARE(first.replyTimeout, 900);
    // The instruction is accepted but never answered, so it is the time-out that ends the run and
    // not a refusal.
    m_bench.accept(first);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }));
    QCOMPARE(exchange->replies.last().value("doneOk"), QVariant(false));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::aBusErrorEndsTheRunUndone()
{
    const auto exchange = m_bench.send("stopTightening", {});
    const Sent lock = m_bench.waitForInstruction(1);
    // Long before its time-out: the device refused the instruction.
    QElapsedTimer clock;
    clock.start();
    // The error carries the id of the lock's message, which ties it to that one instruction.
    m_bench.device().error(C_busErrorId, lock.message.id, int(IMessenger::CeUnknownCommand));
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(false));
    // Less than the lock's 4000 ms have passed, so the failure came from the error and not from
    // the time-out.
    QVERIFY(clock.elapsed() < lock.replyTimeout);
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::getPresetInfoLabelsThePreset_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariantMap>("labelled");
    // The torque is divided by 100: 1250 becomes 12.5. An angle of 0 counts as not set, and the
    // start torque is then left out as well.
    QTest::newRow("torque, no angle")
        << QVariantMap { { "torque", 1250 }, { "targetAngle", 0 }, { "startTorque", 5 } }
        << QVariantMap { { "GetPresetInfo_Target_torque", 12.5 } };
    // With an angle above 0, the angle and the start torque are added, both with their values
    // unchanged.
    QTest::newRow("torque and angle")
        << QVariantMap { { "torque", 1250 }, { "targetAngle", 30 }, { "startTorque", 5 } }
        << QVariantMap { { "GetPresetInfo_Target_torque", 12.5 }, { "GetPresetInfo_Target_Angle", 30 },
               { "Start torque", 5 } };
    // A ready-made text takes the place of the single values: torque and angle are set here too,
    // yet neither gets a label.
    QTest::newRow("configuration text")
        << QVariantMap { { "torque_str", "30° (12.5Nm)" }, { "torque", 1250 }, { "targetAngle", 30 } }
        << QVariantMap { { "GetPresetInfo_configuration", "30° (12.5Nm)" } };
    QTest::newRow("nothing set") << QVariantMap { { "presetNo", "4" } } << QVariantMap();
    QTest::newRow("empty") << QVariantMap() << QVariantMap();
}

void TestStahlwilleToolCommands::getPresetInfoLabelsThePreset()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QVariantMap, labelled);
    // The caller names the program "prog", while the device is asked for it as "program".
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 2 } });
    const Sent lookup = m_bench.waitForInstruction(1);
    QCOMPARE(lookup.name, QStringLiteral("getPresetData"));
    // The presets are the device's own: no serial.
    QCOMPARE(lookup.parameters, (QVariantMap { { "program", 2 } }));
    QCOMPARE(lookup.replyTimeout, 4000);
    m_bench.answer(lookup, { { "cmd_success", true }, { "presetData", preset } });
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("presetData").toMap(), labelled);
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::aMalformedPresetGivesNoResult_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("logLine");
    // A "presetData" that is there but is no map, here a list and below a text, gives another log
    // line than one that is missing.
    QTest::newRow("list") << QVariantMap { { "cmd_success", true }, { "presetData", QVariantList { 1, 2 } } }
                          << "ERROR: Reply data format not managed";
    QTest::newRow("text") << QVariantMap { { "cmd_success", true }, { "presetData", "12.5" } }
                          << "ERROR: Reply data format not managed";
    QTest::newRow("missing") << QVariantMap { { "cmd_success", true } } << "ERROR: Invalid reply format";
}

void TestStahlwilleToolCommands::aMalformedPresetGivesNoResult()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, logLine);
    LogCapture log;
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 2 } });
    m_bench.answer(m_bench.waitForInstruction(1), reply);
    // Waits for the end of the exchange and not for a reply, as a run without a result need not
    // send one.
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }));
    for (const QVariantMap &answer : exchange->replies)
        QVERIFY(!answer.contains("presetData"));
    // One line exactly: the fault must be logged, but not once more for each stage that meets it.
    QCOMPARE(log.count(logLine), 1);
    QCOMPARE(log.linesContaining(logLine).first().type, QtCriticalMsg);
}

void TestStahlwilleToolCommands::sendCommandPassesTheCommandWithTheSerial()
{
    // The caller brings a "serialId" of its own, X, which the tool replaces with its configured
    // SW-1. The other parameters go through unchanged.
    const auto exchange = m_bench.send("sendCommand",
        { { "commandName", "setLock" }, { "parameters", QVariantMap { { "lock", true }, { "serialId", "X" } } } });
    const Sent lock = m_bench.waitForInstruction(1);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true }, { "serialId", "SW-1" } }));
    QCOMPARE(lock.replyTimeout, 4000);
    // The relay is read again from its start below, so replies from before this point have to be
    // gone.
    m_bench.relay().clear();
    const QList<QVariantMap> replies { c_neither, c_done };
    const qulonglong order = m_bench.accept(lock, "stopSetLock");
    for (const QVariantMap &reply : replies)
        m_bench.reply(m_tool, order, reply);
    // The last argument closes the order. This reply repeats c_done, and the list expected below
    // still holds two results and not three.
    m_bench.reply(m_tool, order, c_done, true);

    // Each reply of the device goes up as an update of its own.
    QList<QVariantMap> results;
    // Each try empties the list and reads all recorded replies again, so no reply is counted
    // twice. Replies of other senders, or without "result", are passed over.
    const auto resultsSoFar = [&] {
        results.clear();
        for (const StationTest::BusMessage &message : m_bench.relay().received(IMessenger::Reply)) {
            const QVariantMap data = message.body.value("replyData").toMap();
            if (message.src == m_tool && data.contains("result"))
                results.append(data.value("result").toMap());
        }
        return results.size() >= 2;
    };
    QVERIFY(StationTest::waitUntil(resultsSoFar));
    QCOMPARE(results, (QList<QVariantMap> { c_neither, c_done }));
    // The exchange gives the first update, c_neither, as its result: sendCommand hands replies on
    // without waiting for an outcome. The later one is therefore read from the relay.
    QCOMPARE(Bench::resultOf(exchange).value("result").toMap(), c_neither);
    // The device's end of its order ends the run.
    QCOMPARE(m_bench.waitForInstruction(2).name, QStringLiteral("stopSetLock"));
    QVERIFY(noOrderLeft(m_tool));
}

void TestStahlwilleToolCommands::sendCommandWithoutSerialKeepsTheCallers()
{
    QVERIFY(m_bench.joinBus(m_anonymous));
    const auto exchange = m_bench.send("sendCommand",
        { { "commandName", "setProgram" }, { "parameters", QVariantMap { { "program", 3 }, { "serialId", "X" } } } });
    const Sent program = m_bench.waitForInstruction(1);
    QCOMPARE(program.name, QStringLiteral("setProgram"));
    // The tool has no serial to put in, so the caller's X reaches the device.
    QCOMPARE(program.parameters, (QVariantMap { { "program", 3 }, { "serialId", "X" } }));
    // A single answer without a stop name, so no stop instruction is awaited here.
    m_bench.answer(program, { { "cmd_success", true } });
    QCOMPARE(Bench::resultOf(exchange).value("result").toMap(), (QVariantMap { { "cmd_success", true } }));
}

QTEST_GUILESS_MAIN(TestStahlwilleToolCommands)
#include "tst_stahlwille_tool_commands.moc"
