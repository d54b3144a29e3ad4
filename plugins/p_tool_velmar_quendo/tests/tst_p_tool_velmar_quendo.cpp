/*
 * Checks the tool's commands end to end: a test scripts what the driver answers for certain
 * registers, sends a command to the tool, then compares the replies and the driver's records with
 * what is expected. One bench with one device and one tool is set up in initTestCase() and shared
 * by all tests, and init() puts the driver's answers and records back before each of them.
 * Commands with a single reply go through ask(). Those that keep running are sent through the
 * bench, which gives an exchange that collects their replies, and the test stops them itself,
 * because init() waits until no listening is open at the driver.
 */
#include "device_bench.h"
#include "quendo_controller_configuration.h"
#include "scripted_driver.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_messenger.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using Exchange = StationTest::DeviceBench::Exchange;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

using namespace QuendoToolTest;

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");

//! The controller's configuration, its generation known before any "getInfo".
QVariantMap deviceParameters()
{
    QVariantMap parameters = secondGenerationController();
    parameters.insert(QStringLiteral("softwareVersion"), 2);
    return parameters;
}

// Wraps one reply map as a driver answer made of that single reply.
QVariantMap answering(const QVariantMap &reply)
{
    return ScriptedDriver::replies({ reply });
}

// A write's answer: 1 in "values" for accepted, 0 for refused. The tests of refused steps rely on
// the device reading the 0 as a refusal.
QVariantMap acknowledged(bool ok)
{
    return answering({ { c_values, QVariantList { ok ? 1 : 0 } } });
}

//! A preset block of 12.5 N·m (a float over the first two registers), 90° and torque control.
QVariantList presetBlock()
{
    // The high word comes first: 0x41480000 is 1.5625 * 8 = 12.5. The angle and the control mode
    // follow at indexes 2 and 3, which are the spans 3 and 4 of the configuration, counted from 1.
    QVariantList block { 0x4148, 0x0000, 90, 0 };
    // Filled up to the 40 registers that the device asks for when it reads a preset.
    while (block.size() < c_blockSize)
        block.append(0);
    return block;
}

} // namespace

/*
 * The Quendo tool plug-in above the real Quendo device plug-in, above the
 * scripted test driver, each loaded from its built file by the real
 * plug-in manager. The test plays the tightening step and the workspace;
 * the driver's records show what reached the controller.
 */
class TestPToolVelmarQuendo : public QObject
{
    Q_OBJECT

private:
    // Looked up by the device instance, so it can be used only once initTestCase() has added the
    // device.
    ScriptedDriver &driver() { return m_bench.driver(m_device); }
    QVariantMap ask(const QString &command, const QVariantMap &parameters = QVariantMap());
    //! The "write"s that reached \a address, their data in order.
    QVariantList writesTo(int address) const;
    void answerLikeAController();

    StationTest::DeviceBench m_bench;
    // Ids of the two instances, new for each run; the plug-ins they are made from are named by the
    // fixed c_deviceId and c_toolId.
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();
    void identityAndCommands();
    void unknownCommandsAreRefused_data();
    void unknownCommandsAreRefused();
    void startTighteningSelectsLocksAndReadsThePreset();
    void startTighteningDefaultsToLooseningLocked();
    void aRefusedProgramNeverUnlocks_data();
    void aRefusedProgramNeverUnlocks();
    void aRefusedLockLeavesNoLockingData();
    void theDevicesReasonsReachTheCaller();
    void stopTighteningLocksBothDirections();
    void listeningRelaysEachTighteningWithTheToolsIdentity();
    void directionReadsTheFirstValue_data();
    void directionReadsTheFirstValue();
    void initLocksThenSetsTheScreenLock_data();
    void initLocksThenSetsTheScreenLock();
    void presetInfoSummarisesThePreset_data();
    void presetInfoSummarisesThePreset();
    void triggerUnlocksOnlyOnTheTriggerProgram();
    void aRefusedTriggerProgramKeepsTheToolLocked();
    void aLockRefusedAfterTheRunIsNoTrigger();
    void aStopWhileArmedLocksAndPutsTheProgramBack();
    void aStopWhilePreparingPutsTheProgramBack();
    void restoreRelaysTheDeviceStatusWithTheToolIdentity();
};

// Sends a command and waits for its first reply or error. The map is empty when the wait times out
// or when only an error came, so a test that expects a missing key should also check one that must
// be there. Later replies are not seen here.
QVariantMap TestPToolVelmarQuendo::ask(const QString &command, const QVariantMap &parameters)
{
    const auto exchange = m_bench.send(m_tool, command, parameters, 5000);
    if (!StationTest::waitUntil(
            [&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    // value(0) gives an empty map when the list is empty, as after a bus error; first() would need
    // a reply.
    return exchange->replies.value(0);
}

// Filters by register but keeps the order of the writes, so a test can compare the whole list and
// thereby also prove that no other write reached that register.
QVariantList TestPToolVelmarQuendo::writesTo(int address) const
{
    QVariantList data;
    // The bench holds a single device, so the first driver is its driver; driver() itself cannot
    // be called from a const method.
    for (const ScriptedDriver::Record &record : m_bench.drivers().first()->records(QStringLiteral("write"))) {
        if (record.parameters.value(QStringLiteral("register")).toInt() == address)
            data.append(record.parameters.value(QStringLiteral("data")));
    }
    return data;
}

// Brings the driver back to a controller that accepts each write and answers each read. The old
// answers are cleared first, or a refusal scripted by one test would last into the next. The
// answers given with a register take precedence over the general one for the same command.
void TestPToolVelmarQuendo::answerLikeAController()
{
    driver().clearAnswers();
    driver().clearRecords();
    driver().setAnswer(QStringLiteral("write"), acknowledged(true));
    // Every other register holds 7, program 15's first six included.
    driver().setAnswer(QStringLiteral("read"), answering({ { c_values, QVariantList { 7 } } }));
    // Register 81 is where preset 3 starts, (3 - 1) * 40 + 1, the preset that several tests
    // select.
    driver().setAnswer(QStringLiteral("read"), 81, answering({ { c_values, presetBlock() } }));
    driver().setAnswer(QStringLiteral("read"), c_directionRegister, answering({ { c_values, QVariantList { 1 } } }));
    driver().setAnswer(QStringLiteral("deviceInformation"),
        answering({ { QStringLiteral("deviceInformation"),
            QVariantMap { { QStringLiteral("info"), QByteArray::fromHex("00000001000310AC0102030405") } } } }));
}

void TestPToolVelmarQuendo::initTestCase()
{
    // Both plug-ins have to be loaded before their instances are added, and the device comes
    // before the tool that is placed above it.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_quendo")) }));
    QVERIFY(m_bench.addDevice(c_deviceId, m_device, deviceParameters()));
    // The instance's name and the two parameters are what the identity checks expect back: "QS1"
    // as "toolName", and the serial number and validity date under their own keys.
    QVERIFY(m_bench.addAbove(c_toolId, m_tool, QStringLiteral("device"), m_device,
        { { QStringLiteral("name"), QStringLiteral("QS1") },
            { QStringLiteral("parameters"),
                QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("SN-42") },
                    { QStringLiteral("validityDate"), QStringLiteral("2030-01-31") } } } }));
}

void TestPToolVelmarQuendo::init()
{
    // A test's stopped listening ends at the driver a moment after the tool's order: let it
    // arrive before the records are cleared, or it lands among the next test's records.
    QVERIFY(StationTest::waitUntil([this] { return driver().openOrders(QStringLiteral("listen")) == 0; },
        StationTest::c_eventuallyMs));
    answerLikeAController();
}

void TestPToolVelmarQuendo::identityAndCommands()
{
    // The first half checks what the constructor and the static identity give, the second half
    // what initPluginCommands() declared.
    DAbstractPlugin *tool = m_bench.manager().instanceOf(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_toolId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Quendo"));
    QCOMPARE(tool->pluginType(), IPlugin::Tool);
    QCOMPARE(QString::fromLatin1(tool->pluginSubTypeName()), QStringLiteral("tightening"));
    QCOMPARE(tool->getProperty(QStringLiteral("toolType")), QVariant(0));
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")).toString(), QStringLiteral("tightening"));
    QCOMPARE(tool->getProperty(QStringLiteral("features")).toStringList(), QStringList { QStringLiteral("allow_loosening") });

    QStringList commands = m_bench.manager().manager()->getElement(m_tool)->pluginCommandList();
    // Both lists are sorted because only the set of names matters, not the order of declaration.
    // Comparing whole lists also catches an additional or doubled command.
    commands.sort();
    QStringList expected { "startTightening", "stopTightening", "startListening", "getDirection", "init", "restore",
        "listenTrigger", "getPresetInfo" };
    expected.sort();
    QCOMPARE(commands, expected);
}

void TestPToolVelmarQuendo::unknownCommandsAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("connect") << QStringLiteral("connect");
    QTest::newRow("disconnect") << QStringLiteral("disconnect");
}

// The tool has neither command, so the bus has to answer with an error and nothing may reach the
// controller. A messenger of its own is used here to get at the error code itself.
void TestPToolVelmarQuendo::unknownCommandsAreRefused()
{
    QFETCH(QString, command);
    QObject context;
    const QSharedPointer<DMessenger> messenger
        = DMessenger::createAndInitMessenger(QStringLiteral("Workspace"), QUuid::createUuid(), &context);
    QVERIFY(messenger && messenger->connectToManager());
    QList<int> codes;
    QObject::connect(messenger.data(), &DMessenger::sigReceiveABusError, &context,
        [&](qulonglong, const QUuid &src, IMessenger::EnErrorCode code, const QVariantMap &) {
            // Errors from other senders are left out, so the final comparison speaks for the tool
            // alone.
            if (src == m_tool)
                codes.append(int(code));
        });
    // The sending itself succeeds, with an id other than 0; the refusal arrives afterwards as a
    // bus error.
    QVERIFY(messenger->sendAnInstruction(m_tool, command, {}, 5000) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!codes.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(codes, QList<int> { IMessenger::CeUnknownCommand });
    QVERIFY(driver().records().isEmpty());
}

// Walks through the whole accepted sequence and checks its order at the driver, with program 5 and
// lock code 3 so that neither value is a default.
void TestPToolVelmarQuendo::startTighteningSelectsLocksAndReadsThePreset()
{
    driver().setAnswer(QStringLiteral("read"), 161, answering({ { c_values, presetBlock() } }));
    const QVariantMap reply = ask(QStringLiteral("startTightening"),
        { { QStringLiteral("program"), 5 }, { QStringLiteral("locking"), 3 }, { QStringLiteral("replyTimeout"), 5000 } });

    // The program first, then the lock, then the preset's block (preset 5 of 40 registers starts at 161).
    const QList<ScriptedDriver::Record> records = driver().records();
    // Exactly three orders: a repeated lock or a second read of the preset would show up here.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).parameters.value(QStringLiteral("register")).toInt(), c_programRegister);
    QCOMPARE(records.at(0).parameters.value(QStringLiteral("data")).toInt(), 5);
    QCOMPARE(records.at(1).parameters.value(QStringLiteral("register")).toInt(), c_lockRegister);
    QCOMPARE(records.at(1).parameters.value(QStringLiteral("data")).toInt(), 3);
    QCOMPARE(records.at(2).command, QStringLiteral("read"));
    QCOMPARE(records.at(2).parameters.value(QStringLiteral("register")).toInt(), 161);
    QCOMPARE(records.at(2).parameters.value(QStringLiteral("dataSize")).toInt(), c_blockSize);
    // The read goes out with a timeout of 3000 and not with the 5000 given to the command.
    QCOMPARE(records.at(2).replyTimeout, 3000);

    // "lockStatus" names the direction that stays free: code 3 locks the fastening, so the status
    // is "loosening".
    QCOMPARE(reply.value(QStringLiteral("lockingData")).toMap(),
        (QVariantMap { { QStringLiteral("lockStatus"), QStringLiteral("loosening") },
            { QStringLiteral("fasteningLocked"), true }, { QStringLiteral("looseningLocked"), false }, { c_doneOk, true } }));
    QCOMPARE(reply.value(c_doneOk), QVariant(true));
}

// Without "locking" the command has to write code 2, which leaves only the fastening free.
void TestPToolVelmarQuendo::startTighteningDefaultsToLooseningLocked()
{
    driver().setAnswer(QStringLiteral("read"), 81, answering({ { c_values, presetBlock() } }));
    const QVariantMap reply = ask(QStringLiteral("startTightening"), { { QStringLiteral("program"), 3 } });
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 2 });
    // The torque reaches the caller as a whole number a hundred times the register value: 12.5
    // becomes 1250. The angle and the control mode come through unchanged.
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap(),
        (QVariantMap { { QStringLiteral("torque"), 1250 }, { QStringLiteral("targetAngle"), 90 },
            { QStringLiteral("tcamActm"), 0 } }));
    QCOMPARE(reply.value(QStringLiteral("lockingData")).toMap().value(QStringLiteral("lockStatus")),
        QVariant(QStringLiteral("fastening")));
}

// Three ways for the program step to fail. "programWrites" tells whether the order still reached
// the controller: once when the controller or the driver turns it down, not at all when no program
// was given.
void TestPToolVelmarQuendo::aRefusedProgramNeverUnlocks_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("programAnswer");
    QTest::addColumn<int>("programWrites");
    QTest::newRow("refused by the controller")
        << QVariantMap { { "program", 5 } } << acknowledged(false) << 1;
    // The driver would accept the write here, so the failure can come only from the missing
    // parameter.
    QTest::newRow("no program") << QVariantMap {} << acknowledged(true) << 0;
    QTest::newRow("error from the driver") << QVariantMap { { "program", 5 } } << ScriptedDriver::error(1) << 1;
}

// Whatever the cause, the chain has to end at the program: no lock is written and no preset is
// read, and the reply carries neither result.
void TestPToolVelmarQuendo::aRefusedProgramNeverUnlocks()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, programAnswer);
    QFETCH(int, programWrites);
    // Only the program's register gets the special answer; a lock sent by mistake would be
    // accepted and then found among the writes.
    driver().setAnswer(QStringLiteral("write"), c_programRegister, programAnswer);
    LogCapture log;
    parameters.insert(QStringLiteral("replyTimeout"), 2000);
    const QVariantMap reply = ask(QStringLiteral("startTightening"), parameters);

    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QVERIFY(!reply.contains(QStringLiteral("lockingData")));
    QVERIFY(!reply.contains(QStringLiteral("presetData")));
    QCOMPARE(writesTo(c_programRegister).size(), programWrites);
    // The essential check: the lock register is untouched, so the tool keeps the state it had.
    QVERIFY(writesTo(c_lockRegister).isEmpty());
    QVERIFY(driver().records(QStringLiteral("read")).isEmpty());
    QVERIFY(log.contains(QStringLiteral("failed")));
}

// The program is accepted and the lock is refused. The caller must then get "doneOk" false and no
// "lockingData" that could be taken for a valid lock state.
void TestPToolVelmarQuendo::aRefusedLockLeavesNoLockingData()
{
    driver().setAnswer(QStringLiteral("write"), c_lockRegister, acknowledged(false));
    const QVariantMap reply = ask(QStringLiteral("startTightening"), { { QStringLiteral("program"), 3 } });
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QVERIFY(!reply.contains(QStringLiteral("lockingData")));
}

void TestPToolVelmarQuendo::theDevicesReasonsReachTheCaller()
{
    // The device refuses a lock that is no lock code, and says why: the
    // step shows the operator the device's words, not a bare "not ready"
    // (here, without the station's texts, the identifier of its text).
    const QVariantMap reply
        = ask(QStringLiteral("startTightening"), { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 7 } });
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QCOMPARE(reply.value(QStringLiteral("errDetails")).toString(),
        QStringLiteral("DCmdSetLock_Lock_code_out_of_range 7"));
    QVERIFY(!reply.contains(QStringLiteral("lockingData")));
    // The device turns the code down before writing, so the controller never sees the 7.
    QVERIFY(writesTo(c_lockRegister).isEmpty());
}

// One write of code 1 and nothing else on the lock register; the device's word for it is "locked".
void TestPToolVelmarQuendo::stopTighteningLocksBothDirections()
{
    const QVariantMap reply = ask(QStringLiteral("stopTightening"));
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 1 });
    QCOMPARE(reply.value(QStringLiteral("lockStatus")).toString(), QStringLiteral("locked"));
}

// Covers a listening from start to stop: the first reading sets the reference, each later count
// gives one event with the tool's identity, and an error code with a known text is also logged.
void TestPToolVelmarQuendo::listeningRelaysEachTighteningWithTheToolsIdentity()
{
    LogCapture log;
    const auto exchange = m_bench.send(m_tool, QStringLiteral("startListening"), {}, 5000);
    // The pushes below need an open listening at the driver, so the test waits until the order has
    // arrived there.
    QVERIFY(driver().waitForRecords(QStringLiteral("listen"), 1));
    QCOMPARE(driver().records(QStringLiteral("listen")).first().parameters.value(QStringLiteral("register")).toInt(),
        c_eventRegister);

    // The first reading is where the counter stood: no tightening yet.
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 11, 0 } } }), 1);
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 12, 302 } } }), 1);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // The identity is merged into the event's own map, next to the count and the error. The first
    // reply has count 12, which shows that reading 11 was not relayed.
    QCOMPARE(exchange->replies.first().value(QStringLiteral("eventData")).toMap(),
        (QVariantMap { { QStringLiteral("eventCountNo"), 12 }, { QStringLiteral("error"), 302 },
            { QStringLiteral("serialNumber"), QStringLiteral("SN-42") },
            { QStringLiteral("validityDate"), QStringLiteral("2030-01-31") },
            { QStringLiteral("toolName"), QStringLiteral("QS1") } }));
    // Waited for and not checked at once, so the test does not depend on whether the line or the
    // reply comes first.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Quendo screwdriver QS1 error code 302: Model setting error")),
        StationTest::c_eventuallyMs);

    // A code without a text is relayed without a line.
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 13, 305 } } }), 1);
    // Waits for the event with count 13 before looking at the log; checked any earlier, the
    // absence of a line for code 305 would prove nothing.
    QVERIFY(StationTest::waitUntil(
        [&] { return exchange->replies.last().value(QStringLiteral("eventData")).toMap().value("eventCountNo") == 13; },
        StationTest::c_eventuallyMs));
    QVERIFY(!log.contains(QStringLiteral("error code 305")));

    QVERIFY(m_bench.stopAndWait(exchange));
    QVERIFY(driver().waitForRecords(QStringLiteral("stopListening"), 1, StationTest::c_eventuallyMs));
    // A single stop must reach the driver, as a single listening was opened.
    QCOMPARE(driver().records(QStringLiteral("stopListening")).size(), 1);
}

// The rows fix how the register becomes a direction: 0 stays 0, another value gives 1 (here 1 and
// 3), further registers are ignored, and an empty answer gives no direction at all.
void TestPToolVelmarQuendo::directionReadsTheFirstValue_data()
{
    QTest::addColumn<QVariantList>("registerValues");
    QTest::addColumn<QVariant>("direction");
    QTest::newRow("loosening") << QVariantList { 1 } << QVariant(1);
    QTest::newRow("fastening") << QVariantList { 0 } << QVariant(0);
    QTest::newRow("first of two") << QVariantList { 3, 0 } << QVariant(1);
    QTest::newRow("no value") << QVariantList {} << QVariant();
}

// Checks both the reading and the orders behind it: the device asks for the controller's
// information before it reads the direction register.
void TestPToolVelmarQuendo::directionReadsTheFirstValue()
{
    QFETCH(QVariantList, registerValues);
    QFETCH(QVariant, direction);
    driver().setAnswer(QStringLiteral("read"), c_directionRegister, answering({ { c_values, registerValues } }));
    LogCapture log;
    const QVariantMap reply = ask(QStringLiteral("getDirection"));

    const QList<ScriptedDriver::Record> records = driver().records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).command, QStringLiteral("deviceInformation"));
    QCOMPARE(records.at(1).parameters.value(QStringLiteral("register")).toInt(), c_directionRegister);
    QCOMPARE(reply.value(QStringLiteral("direction")), direction);
    // Only the row without a value has an invalid direction, and only there is the log line
    // required.
    if (!direction.isValid())
        QVERIFY(log.contains(QStringLiteral("ERROR: Invalid reply format")));
}

// A "refusedRegister" of 0 means that nothing is refused. The number of writes is 2 in each row
// because a refused lock does not keep the screen lock from being sent.
void TestPToolVelmarQuendo::initLocksThenSetsTheScreenLock_data()
{
    QTest::addColumn<int>("refusedRegister");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<int>("writes");
    QTest::newRow("all accepted") << 0 << true << 2;
    QTest::newRow("lock refused") << c_lockRegister << false << 2;
    QTest::newRow("screen lock refused") << c_screenRegister << false << 2;
}

// The lock has to come before the screen lock, and "doneOk" is true only when both were accepted.
void TestPToolVelmarQuendo::initLocksThenSetsTheScreenLock()
{
    QFETCH(int, refusedRegister);
    QFETCH(bool, doneOk);
    QFETCH(int, writes);
    // Replaces the answer for one register only; the other write is still accepted by the general
    // answer.
    if (refusedRegister != 0)
        driver().setAnswer(QStringLiteral("write"), refusedRegister, acknowledged(false));
    const QVariantMap reply = ask(QStringLiteral("init"));

    const QList<ScriptedDriver::Record> records = driver().records();
    // The additional record is the request for the controller's information, which comes before
    // the writes.
    QCOMPARE(records.size(), 1 + writes);
    QCOMPARE(records.at(0).command, QStringLiteral("deviceInformation"));
    QCOMPARE(records.at(1).parameters.value(QStringLiteral("register")).toInt(), c_lockRegister);
    QCOMPARE(records.at(1).parameters.value(QStringLiteral("data")).toInt(), 1);
    // Index 2 exists in each row, since the size check above requires three records.
    QCOMPARE(records.at(2).parameters.value(QStringLiteral("register")).toInt(), c_screenRegister);
    QCOMPARE(reply.value(c_doneOk), QVariant(doneOk));
}

// The rows vary the control mode (0 for torque, 1 for angle), the type of "prog" (a number or a
// text) and its range: 21 lies just past the 20 presets and gives an empty summary.
void TestPToolVelmarQuendo::presetInfoSummarisesThePreset_data()
{
    QTest::addColumn<QVariant>("prog");
    QTest::addColumn<int>("control");
    QTest::addColumn<QVariantMap>("summary");
    const QVariantMap torqueControlled { { "GetPresetInfo_Control_Mode", "GetPresetInfo_Torque" },
        { "GetPresetInfo_Target_torque", 12.5 }, { "GetPresetInfo_Target_Angle", 90 } };
    // Only the mode's text differs; torque and angle are reported in both modes.
    QVariantMap angleControlled = torqueControlled;
    angleControlled.insert("GetPresetInfo_Control_Mode", "GetPresetInfo_Angle");
    QTest::newRow("torque") << QVariant(3) << 0 << torqueControlled;
    QTest::newRow("angle, program as text") << QVariant("3") << 1 << angleControlled;
    QTest::newRow("beyond the presets") << QVariant(c_presetCount + 1) << 0 << QVariantMap();
}

// Unlike the "presetData" of startTightening, this summary gives the torque as 12.5 and not as
// 1250.
void TestPToolVelmarQuendo::presetInfoSummarisesThePreset()
{
    QFETCH(QVariant, prog);
    QFETCH(int, control);
    QFETCH(QVariantMap, summary);
    QVariantList block = presetBlock();
    // Index 3 is the fourth register of the block, the control mode's span in the configuration.
    block[3] = control;
    driver().setAnswer(QStringLiteral("read"), 81, answering({ { c_values, block } }));
    const QVariantMap reply = ask(QStringLiteral("getPresetInfo"), { { QStringLiteral("prog"), prog } });
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap(), summary);
}

// Follows a teaching through its full course: preparation, selection, unlock, one run, lock and
// reset, then the stop. The order of the writes is what proves that the tool is not free on
// another program.
void TestPToolVelmarQuendo::triggerUnlocksOnlyOnTheTriggerProgram()
{
    const auto exchange = m_bench.send(m_tool, QStringLiteral("listenTrigger"), {}, 5000);
    QVERIFY(driver().waitForRecords(QStringLiteral("listen"), 1));
    // Program 15 prepared (six registers from 561 read, then written), then selected, and only then the tool freed.
    const QList<ScriptedDriver::Record> writes = driver().records(QStringLiteral("write"));
    // Six writes for the program's registers (indexes 0 to 5), one to select it (index 6) and one
    // to unlock (index 7).
    QCOMPARE(writes.size(), 8);
    QCOMPARE(writes.at(0).parameters.value(QStringLiteral("register")).toInt(), 561);
    QCOMPARE(writes.at(6).parameters.value(QStringLiteral("register")).toInt(), c_programRegister);
    QCOMPARE(writes.at(6).parameters.value(QStringLiteral("data")).toInt(), 15);
    QCOMPARE(writes.at(7).parameters.value(QStringLiteral("register")).toInt(), c_lockRegister);
    QCOMPARE(writes.at(7).parameters.value(QStringLiteral("data")).toInt(), 0);

    // From here on only what the run causes is recorded, so the lock and the reset can be compared
    // as whole lists.
    driver().clearRecords();
    // The device reports -1 until the counter moves: the first run triggers.
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 7, 0 } } }), 1);
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 8, 0 } } }), 1);
    // Two replies are awaited because a run is reported as true and then false. The true is sent
    // only once the lock is confirmed, so the lock's write is already recorded below.
    QVERIFY(m_bench.waitForReplies(exchange, 2));
    QCOMPARE(exchange->replies.at(0).value(c_doneOk), QVariant(true));
    QCOMPARE(exchange->replies.at(1).value(c_doneOk), QVariant(false));
    QVERIFY(driver().waitForRecords(QStringLiteral("stopListening"), 1));
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 1 });
    // Program 15 put back: its six registers hold 7 again.
    QCOMPARE(writesTo(561), QVariantList { 7 });

    // Cleared again to show that the stop sends a lock of its own, although the run has already
    // locked the tool.
    driver().clearRecords();
    QVERIFY(m_bench.stopAndWait(exchange));
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 1 });
    // The first two replies belong to the run; what follows them must not look like another
    // trigger.
    const QList<QVariantMap> afterTheStop = exchange->replies.mid(2);
    for (const QVariantMap &reply : afterTheStop)
        QVERIFY(reply.value(c_doneOk) != QVariant(true));
}

// Refuses the very first write of the preparation. The chain must end there, with no selection, no
// unlock and no listening.
void TestPToolVelmarQuendo::aRefusedTriggerProgramKeepsTheToolLocked()
{
    driver().setAnswer(QStringLiteral("write"), 561, acknowledged(false));
    LogCapture log;
    const auto exchange = m_bench.send(m_tool, QStringLiteral("listenTrigger"), {}, 5000);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(c_doneOk), QVariant(false));
    QVERIFY(writesTo(c_programRegister).isEmpty());
    QVERIFY(writesTo(c_lockRegister).isEmpty());
    QVERIFY(driver().records(QStringLiteral("listen")).isEmpty());
    QVERIFY(log.contains(QStringLiteral("Trigger listening abandoned")));

    QVERIFY(m_bench.stopAndWait(exchange));
    // The stop locks even after an abandoned teaching, because finishTheCommand() calls lockTool()
    // in any case. It is the only lock write of the whole test.
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 1 });
}

// The run is seen but the tool cannot be locked again. The caller must then not get the true that
// stands for a finished teaching.
void TestPToolVelmarQuendo::aLockRefusedAfterTheRunIsNoTrigger()
{
    const auto exchange = m_bench.send(m_tool, QStringLiteral("listenTrigger"), {}, 5000);
    QVERIFY(driver().waitForRecords(QStringLiteral("listen"), 1));
    // Set only after the listening has started: the unlock uses the same register, and its refusal
    // would end the teaching before the run.
    driver().setAnswer(QStringLiteral("write"), c_lockRegister, acknowledged(false));
    LogCapture log;
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 7, 0 } } }), 1);
    QCOMPARE(driver().push(QStringLiteral("listen"), { { c_values, QVariantList { 8, 0 } } }), 1);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(c_doneOk), QVariant(false));
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral("ERROR: Tool not locked after trigger")), StationTest::c_eventuallyMs);
    // A single reply means that no true came before the false.
    QCOMPARE(exchange->replies.size(), 1);
    // The lock is still refused during the stop. The command ends all the same, because
    // receiveLockState() counts the answer off whether or not it confirms the lock.
    QVERIFY(m_bench.stopAndWait(exchange));
}

// The tool is free and no run has taken place, so this is the stop that really has to lock it.
void TestPToolVelmarQuendo::aStopWhileArmedLocksAndPutsTheProgramBack()
{
    const auto exchange = m_bench.send(m_tool, QStringLiteral("listenTrigger"), {}, 5000);
    QVERIFY(driver().waitForRecords(QStringLiteral("listen"), 1));
    // Shows that the tool was unlocked before the stop; without it the lock found afterwards would
    // say little.
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 0 });
    driver().clearRecords();

    // Stopped before any run: the tool is locked again and program 15 put back before the end.
    QVERIFY(m_bench.stopAndWait(exchange));
    // Read right after the command's end with no further waiting, so these checks hold only if the
    // command waited for the lock and the reset.
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 1 });
    QCOMPARE(writesTo(561), QVariantList { 7 });
    QVERIFY(!driver().records(QStringLiteral("stopListening")).isEmpty());
    // A stop must not be reported as a trigger.
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        QVERIFY(reply.value(c_doneOk) != QVariant(true));
}

void TestPToolVelmarQuendo::aStopWhilePreparingPutsTheProgramBack()
{
    // Program 15's first register answers late: the stop's lock is in before the preparation ends.
    driver().setAnswer(QStringLiteral("write"), 561, ScriptedDriver::delayedReplies({ { { c_values, QVariantList { 1 } } } }, 300));
    const auto exchange = m_bench.send(m_tool, QStringLiteral("listenTrigger"), {}, 5000);
    // The preparation's first write is out but its answer is held back, so the stop arrives while
    // m_preparing is true.
    QVERIFY(StationTest::waitUntil([&] { return !writesTo(561).isEmpty(); }));

    QVERIFY(m_bench.stopAndWait(exchange));
    // Only the lock of the stop is found: the late confirmation must neither select the program
    // nor free the tool.
    QCOMPARE(writesTo(c_lockRegister), QVariantList { 1 });
    QVERIFY(writesTo(c_programRegister).isEmpty());
    // Prepared after all, so put back (its six registers hold 7) before the order ended.
    QCOMPARE(writesTo(561).size(), 2);
    QCOMPARE(writesTo(561).last(), QVariant(7));
}

// "restore" without a file: the device's status comes back under "statusData", with the tool's
// identity added as "toolInfo".
void TestPToolVelmarQuendo::restoreRelaysTheDeviceStatusWithTheToolIdentity()
{
    const auto exchange = m_bench.send(m_tool, QStringLiteral("restore"), {}, 5000);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    const QVariantMap status = exchange->replies.first().value(QStringLiteral("statusData")).toMap();
    // No file: the device refuses, and the tool relays it with its identity.
    QCOMPARE(status.value(c_doneOk).toInt(), 3);
    QCOMPARE(status.value(QStringLiteral("toolInfo")).toMap(),
        (QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("SN-42") },
            { QStringLiteral("validityDate"), QStringLiteral("2030-01-31") },
            { QStringLiteral("toolName"), QStringLiteral("QS1") } }));
    // The refusal has to come before anything is written to the controller.
    QVERIFY(driver().records(QStringLiteral("write")).isEmpty());
    QVERIFY(m_bench.stopAndWait(exchange));
}

// Runs the tests on a QCoreApplication: the bus and the timers get an event loop, and no display
// is needed.
QTEST_GUILESS_MAIN(TestPToolVelmarQuendo)
#include "tst_p_tool_velmar_quendo.moc"
