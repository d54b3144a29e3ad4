/*
 * Drives the start and stop tightening commands of a tool plugin over a message bus and checks the
 * instructions they send down, the results the caller gets and the errors they log. A start is a
 * chain of setProgram, setLock and getPresetData in which the reply to one instruction lets the
 * next go out; a stop sends a single setLock. A typical test sends with sendToTool(), plays the
 * device with answerInstruction() and then collects the caller's replies with
 * repliesOnceDropped(), which has to come last because it waits for the tool's order to end. The
 * last test puts a second plugin, with commands of its own, in the place of the scripted device.
 */
#include <plugins_management/tightening/d_cmd_start_tightening.h>
#include <plugins_management/tightening/d_cmd_stop_tightening.h>
#include <test_support/log_capture.h>
#include "plugin_above_device.h"
#include "test_commands.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

#include <functional>

using namespace PluginTest;
using StationTest::BusMessage;
using StationTest::SignalLog;

namespace {

// A text that ends in "=" is logged with the instruction's id after it.
// endsTheStartChainOnARejectedReply() looks at that last character to decide whether to expect an
// id, so it must stay in step with the logged line.
const QString c_setProgramFailed = QStringLiteral("ERROR: Set program failed for instructionId =");
const QString c_invalidLockReply = QStringLiteral("ERROR: Invalid reply format");
const QString c_invalidPresetData = QStringLiteral("ERROR: Invalid or null format for presetData for instructionId =");
const QString c_presetReadFailed = QStringLiteral("ERROR: Failure to retrieve preset data for instructionId =");
const QString c_invalidStopReply = QStringLiteral("ERROR: Locking data: Invalid reply format");

const QVariantMap c_programSet { { "cmd_success", true } };
// The state for lock value 2, the "locking" that the start tests send. The device in
// startsAndStopsThroughARealDevice() works out the same map from that value.
const QVariantMap c_lockReply { { "lockStatus", "loosening locked" }, { "fasteningLocked", false },
    { "looseningLocked", true }, { "cmd_success", true } };
// Only the inner map reaches the caller, as "presetData"; "cmd_success" is used up by the chain.
const QVariantMap c_presetReply { { "cmd_success", true }, { "presetData", QVariantMap { { "torque", 12 } } } };

//! What the tightening-tool base declares at construction.
void declareGenericTighteningCommands(TestPlugin *tool)
{
    tool->declareInstructionCommand(new DAbstractCmdStartTightening(tool));
    tool->declareInstructionCommand(new DAbstractCmdStopTightening(tool));
}

//! An instruction's parameters without the two keys that every sub-instruction carries.
QVariantMap ownParameters(const BusMessage &instruction)
{
    // toMap() yields a copy, so removing keys here leaves the received message whole for later
    // checks of its time-out and id.
    QVariantMap parameters = instruction.body.value("instructionParameters").toMap();
    parameters.remove("replyTimeout");
    parameters.remove("parentInstructionId");
    return parameters;
}

// Reads as 0 when the key is absent or is no number, which is why a check against 0 is enough to
// prove that the id was sent.
quint64 instructionIdOf(const BusMessage &instruction)
{
    return instruction.body.value("instructionParameters").toMap().value("parentInstructionId").toULongLong();
}

//! A command of a test device that answers at once what \a answer makes of its parameters.
class DeviceCommand : public DAbstractCommand
{
public:
    using Answer = std::function<QVariantMap(const DAbstractCommand &)>;

    // The result names serve twice: they are declared here, each with its own name as description,
    // and kept so that clone() can declare them again.
    DeviceCommand(const QString &name, const QStringList &results, const Answer &answer,
        const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : DAbstractCommand(name, parameters, parent)
        , m_results(results)
        , m_answer(answer)
    {
        for (const QString &result : results)
            declareAResult(result, QStringLiteral("vart"), result);
    }

    // Goes through the constructor again with the new parameters, so the clone declares the same
    // results and answers with the same function.
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override
    {
        return QSharedPointer<DeviceCommand>(
            new DeviceCommand(commandName(), m_results, m_answer, parameters, parent()));
    }

    // Starts, fills in the results and finishes within one call, so the device's order has nothing
    // left to wait for. The answer function gets this very object and so reads the parameters of
    // the clone that runs.
    bool executeTheCommand() override
    {
        commandExecute();
        commandUpdateResults(m_answer(*this));
        bool done = false;
        return commandFinish(done);
    }

private:
    QStringList m_results;
    // Copied into each clone, so anything a lambda captured by reference would have to outlive the
    // commands. The lambdas passed in this test capture nothing.
    Answer m_answer;
};

//! A tool's own "startTightening", in place of the generic one.
class OwnStartCommand : public Cloneable<OwnStartCommand>
{
public:
    explicit OwnStartCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : Cloneable(QStringLiteral("startTightening"), parameters, parent)
    {
        // The generic start has no result of this name, so a reply that carries it shows which of
        // the two commands ran.
        declareAResult(QStringLiteral("own"), QStringLiteral("bool"), QStringLiteral("Answered by the tool"));
    }

    // Finishes without sending the device anything, which aToolsOwnStartReplacesTheGenericOne()
    // checks.
    bool executeTheCommand() override
    {
        commandExecute();
        commandUpdateResult(QStringLiteral("own"), true);
        bool done = false;
        return commandFinish(done);
    }
};

//! A device that answers "setProgram" with "ok" and "setLock" with "state": only the reply handlers differ.
class OtherDeviceStartCommand : public DAbstractCmdStartTightening
{
public:
    explicit OtherDeviceStartCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : DAbstractCmdStartTightening(parameters, parent)
    {
    }

    // Needed although the base can be cloned too: a clone made by the base would not be of this
    // type and would lose the reply handler below.
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override
    {
        return QSharedPointer<OtherDeviceStartCommand>(new OtherDeviceStartCommand(parameters, parent()));
    }

    // Only the key is translated: {"ok": true} becomes {"ok": true, "cmd_success": true}. The base
    // then judges the reply, so the logging and the step to setLock remain the generic ones.
    bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply) override
    {
        QVariantMap translated = reply;
        translated.insert(QStringLiteral("cmd_success"), reply.value(QStringLiteral("ok")));
        return DAbstractCmdStartTightening::receiveSetProgram(instructionId, translated);
    }
};

class OtherDeviceStopCommand : public DAbstractCmdStopTightening
{
public:
    explicit OtherDeviceStopCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : DAbstractCmdStopTightening(parameters, parent)
    {
    }

    // Keeps the derived type in the clone, for the same reason as in OtherDeviceStartCommand.
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override
    {
        return QSharedPointer<OtherDeviceStopCommand>(new OtherDeviceStopCommand(parameters, parent()));
    }

    // Replaces the base's handler instead of calling it, so the base's check for "lockStatus" does
    // not apply: {"state": "locked"} goes straight into the result "lockStatus".
    bool receiveLockingData(quint64, const QVariantMap &reply) override
    {
        return commandUpdateResult(QStringLiteral("lockStatus"), reply.value(QStringLiteral("state")));
    }
};

// Keeps the order of the array, so a comparison with a list also pins the order of declaration. An
// item without a name still adds an empty entry and cannot go unnoticed.
QStringList namesOf(const QJsonArray &items)
{
    QStringList names;
    for (const QJsonValue &item : items)
        names << item.toObject().value("name").toString();
    return names;
}

// Returns the first match, or an empty object when there is none; a missing item then fails the
// comparison of its fields instead of stopping the lookup.
QJsonObject itemNamed(const QJsonArray &items, const QString &name)
{
    for (const QJsonValue &item : items)
        if (item.toObject().value("name").toString() == name)
            return item.toObject();
    return {};
}

} // namespace

class TestDTighteningCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void describesTheGenericCommands();
    void startsProgramLockAndPresetInTurn_data();
    void startsProgramLockAndPresetInTurn();
    void endsTheStartChainOnARejectedReply_data();
    void endsTheStartChainOnARejectedReply();
    void stopLocksBothDirections_data();
    void stopLocksBothDirections();
    void stopRejectsAReplyWithoutLockStatus();
    void endsAtOnceWithoutADevice_data();
    void endsAtOnceWithoutADevice();
    void aToolsOwnStartReplacesTheGenericOne();
    void aDerivedCommandReadsTheRepliesItself();
    void startsAndStopsThroughARealDevice();

private:
    //! Sends \a command with \a parameters from the caller to the tool.
    void sendToTool(const QString &command, const QVariantMap &parameters);
    //! The replyData of the tool's Replies to the caller, once the tool has dropped its order.
    QList<QVariantMap> repliesOnceDropped();
    //! The \a number-th instruction the device got, acknowledged as \a orderId and answered with \a reply.
    BusMessage answerInstruction(int number, quint64 orderId, const QVariantMap &reply);

    // Owns the bus peers, the tool and the signal log of one test run; init() makes it and
    // cleanup() destroys it.
    std::unique_ptr<PluginAboveDevice> m_bench;
};

void TestDTighteningCommands::init()
{
    // Qt Test calls init() before each data row as well, so no row sees the instructions, replies
    // or log marks of another and counts start from zero.
    m_bench = std::make_unique<PluginAboveDevice>();
    QVERIFY(m_bench->connectPeers());
    // The generic commands are declared first, so a test that declares a command of the same name
    // later can replace one.
    m_bench->setUp([](TestPlugin *tool) {
        declareGenericTighteningCommands(tool);
    });
}

void TestDTighteningCommands::cleanup()
{
    // Runs after a failed test too, so orders that a test left open go away with their bench.
    m_bench.reset();
}

void TestDTighteningCommands::sendToTool(const QString &command, const QVariantMap &parameters)
{
    // This "replyTimeout" belongs to the caller's instruction and lies beside the parameters, not
    // in them. A test that wants to give the command a time-out of its own puts the key into the
    // parameters as well.
    m_bench->caller.send(m_bench->tool->objectId(), IMessenger::Instruction,
        { { "commandName", command }, { "instructionParameters", parameters }, { "replyTimeout", 9000 } });
}

QList<QVariantMap> TestDTighteningCommands::repliesOnceDropped()
{
    QList<QVariantMap> replies;
    // A wait that times out gives an empty list. That differs from an order that ended without
    // results, which gives a list holding one empty map, so the two cannot be confused in a
    // comparison.
    if (!m_bench->log.waitFor(QStringLiteral("dropped")))
        return replies;
    // The relay keeps the tool's order: once this mark is in, every Reply
    // the order sent before its end is in too.
    TestPlugin *tool = m_bench->tool.get();
    const QUuid callerId = m_bench->caller.id();
    // Counted before the new mark is sent, so that a mark from an earlier call cannot satisfy the
    // wait below.
    const int marks = m_bench->caller.received(IMessenger::Command).size();
    tool->runHere([tool, callerId] { tool->messenger()->sendACommand(callerId, QStringLiteral("mark"), {}); });
    if (!m_bench->caller.waitFor(IMessenger::Command, marks + 1))
        return replies;
    // Takes every Reply since the caller was last cleared. A test that calls this twice has to
    // clear the caller and the log in between.
    for (const BusMessage &reply : m_bench->caller.received(IMessenger::Reply))
        replies << reply.body.value("replyData").toMap();
    return replies;
}

BusMessage TestDTighteningCommands::answerInstruction(int number, quint64 orderId, const QVariantMap &reply)
{
    // The number counts from 1 and from the device's last clear().
    const BusMessage instruction = m_bench->device.waitForMessage(IMessenger::Instruction, number);
    // Nothing is answered when the instruction did not come; the invalid message goes back so that
    // the test can fail with its own check.
    if (!instruction.isValid())
        return instruction;
    // The acknowledgement comes first because it ties the order id to the instruction, while the
    // reply names only the order id.
    m_bench->device.acknowledgeInstruction(instruction, orderId);
    m_bench->device.reply(m_bench->tool->objectId(), orderId, reply);
    return instruction;
}

void TestDTighteningCommands::describesTheGenericCommands()
{
    // Built without a parent, so the description has to be complete without any tool behind it.
    DAbstractCmdStartTightening start(nullptr);
    QCOMPARE(start.commandName(), QStringLiteral("startTightening"));
    QVERIFY(!start.isRecurrent());
    QCOMPARE(QString::fromLatin1(start.metaObject()->className()), QStringLiteral("DAbstractCmdStartTightening"));
    const QJsonObject startDescription = start.description();
    QCOMPARE(startDescription.value("description").toString(), QStringLiteral("Start polling current point state"));
    const QJsonArray parameters = startDescription.value("parameters").toArray();
    QCOMPARE(namesOf(parameters), QStringList({ "replyTimeout", "program", "locking" }));
    QCOMPARE(itemNamed(parameters, "program").value("type").toString(), QStringLiteral("ui16"));
    // QJsonValue compares the type along with the value, so this pins a default that is text,
    // whereas that of "locking" is a number.
    QCOMPARE(itemNamed(parameters, "program").value("default"), QJsonValue(QString()));
    QCOMPARE(itemNamed(parameters, "locking").value("type").toString(), QStringLiteral("ui16"));
    QCOMPARE(itemNamed(parameters, "locking").value("default"), QJsonValue(0));
    const QJsonArray startResults = startDescription.value("results").toArray();
    QCOMPARE(namesOf(startResults), QStringList({ "presetData", "lockingData", "doneOk" }));
    QCOMPARE(itemNamed(startResults, "doneOk").value("type").toString(), QStringLiteral("bool"));
    QCOMPARE(itemNamed(startResults, "presetData").value("type").toString(), QStringLiteral("varM"));
    QCOMPARE(itemNamed(startResults, "lockingData").value("description").toString(),
        QStringLiteral("Locking data from Tool"));

    DAbstractCmdStopTightening stop(nullptr);
    QCOMPARE(stop.commandName(), QStringLiteral("stopTightening"));
    QVERIFY(!stop.isRecurrent());
    // It adds no meta-object of its own.
    QCOMPARE(QString::fromLatin1(stop.metaObject()->className()), QStringLiteral("DAbstractCommand"));
    const QJsonObject stopDescription = stop.description();
    QCOMPARE(stopDescription.value("description").toString(), QStringLiteral("Start polling current point state"));
    QCOMPARE(namesOf(stopDescription.value("parameters").toArray()), QStringList({ "replyTimeout" }));
    const QJsonArray stopResults = stopDescription.value("results").toArray();
    QCOMPARE(namesOf(stopResults), QStringList({ "lockStatus" }));
    QCOMPARE(itemNamed(stopResults, "lockStatus").value("type").toString(), QStringLiteral("strg"));
    QCOMPARE(itemNamed(stopResults, "lockStatus").value("description").toString(),
        QStringLiteral("Locking status from Quendo"));
}

void TestDTighteningCommands::startsProgramLockAndPresetInTurn_data()
{
    // The first two columns are input, from the caller and from the tool's configuration; the
    // other four are what the instructions must carry.
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("toolParameters");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("spindle");
    QTest::addColumn<uint>("program");
    QTest::addColumn<QVariant>("preset");

    const QVariantMap start { { "program", 5 }, { "locking", 2 } };
    // Works on a copy of the common parameters, so each row changes just one key, by adding it or
    // by replacing its value.
    auto with = [start](const QString &key, const QVariant &value) {
        QVariantMap parameters = start;
        parameters.insert(key, value);
        return parameters;
    };
    QTest::newRow("no spindle") << start << QVariantMap() << 4000 << 0 << 5u << QVariant(5);
    QTest::newRow("spindle 2") << with("spindle_Id", 2) << QVariantMap() << 4000 << 2 << 5u << QVariant(5);
    // Spindle 0 counts as no spindle: the key must be missing from the instructions, not be sent
    // as 0.
    QTest::newRow("spindle 0") << with("spindle_Id", 0) << QVariantMap() << 4000 << 0 << 5u << QVariant(5);
    // The caller names no spindle here, so the 3 has to come from the tool's own parameters.
    QTest::newRow("spindle of the tool") << start << QVariantMap { { "spindle_Id", 3 } } << 4000 << 3 << 5u
                                         << QVariant(5);
    // The text "7" takes two forms on its way: setProgram gets the unsigned number 7,
    // getPresetData gets the text as the caller wrote it.
    QTest::newRow("program as text") << with("program", "7") << QVariantMap() << 4000 << 0 << 7u << QVariant("7");
    // With 4000 ms from the caller, each instruction may take 3600 ms, less than the caller waits;
    // the other rows give no time-out and get 4000.
    QTest::newRow("short reply time-out")
        << with("replyTimeout", 4000) << QVariantMap() << 3600 << 0 << 5u << QVariant(5);
}

void TestDTighteningCommands::startsProgramLockAndPresetInTurn()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, toolParameters);
    QFETCH(int, timeout);
    QFETCH(int, spindle);
    QFETCH(uint, program);
    QFETCH(QVariant, preset);

    TestPlugin *tool = m_bench->tool.get();
    // Has to be in place before the start is sent, because the command falls back on these
    // parameters while it runs.
    tool->runHere([tool, toolParameters] { tool->pluginParameters().insert("parameters", toolParameters); });
    sendToTool(QStringLiteral("startTightening"), parameters);

    // Adds the spindle only when there is one: program 5 with spindle 2 gives {"program": 5,
    // "spindle_Id": 2}, with spindle 0 just {"program": 5}. As whole maps are compared, a stray
    // key fails the test.
    auto expected = [spindle](QVariantMap own) {
        if (spindle != 0)
            own.insert("spindle_Id", spindle);
        return own;
    };
    // A failing QCOMPARE in a lambda returns from the lambda only: the test is marked as failed
    // but the function goes on.
    auto checkSent = [&](const BusMessage &instruction, const QString &name) {
        QCOMPARE(instruction.src, tool->objectId());
        QCOMPARE(instruction.body.value("commandName").toString(), name);
        const QVariantMap sent = instruction.body.value("instructionParameters").toMap();
        QCOMPARE(sent.value("replyTimeout").toInt(), timeout);
        QVERIFY(instructionIdOf(instruction) != 0);
        if (spindle != 0)
            QCOMPARE(sent.value("spindle_Id").userType(), int(QMetaType::Int));
    };

    const BusMessage setProgram = m_bench->device.waitForMessage(IMessenger::Instruction);
    QVERIFY(setProgram.isValid());
    checkSent(setProgram, "setProgram");
    QCOMPARE(ownParameters(setProgram), expected({ { "program", program } }));
    // QVariant compares numbers by value, so 5 and 5u are equal in the map comparison above; the
    // type needs this check of its own.
    QCOMPARE(ownParameters(setProgram).value("program").userType(), int(QMetaType::UInt));
    // Each instruction waits for the reply of the one before.
    m_bench->device.acknowledgeInstruction(setProgram, 11);
    // The acknowledgement alone must not release setLock. A passing run waits out the full 200 ms
    // here.
    QVERIFY(!m_bench->device.waitFor(IMessenger::Instruction, 2, 200));
    m_bench->device.reply(tool->objectId(), 11, c_programSet);

    const BusMessage setLock = m_bench->device.waitForMessage(IMessenger::Instruction, 2);
    QVERIFY(setLock.isValid());
    checkSent(setLock, "setLock");
    QCOMPARE(ownParameters(setLock), expected({ { "lock", 2u } }));
    QCOMPARE(ownParameters(setLock).value("lock").userType(), int(QMetaType::UInt));
    m_bench->device.acknowledgeInstruction(setLock, 12);
    QVERIFY(!m_bench->device.waitFor(IMessenger::Instruction, 3, 200));
    m_bench->device.reply(tool->objectId(), 12, c_lockReply);

    const BusMessage getPreset = answerInstruction(3, 13, c_presetReply);
    QVERIFY(getPreset.isValid());
    checkSent(getPreset, "getPresetData");
    // The preset asked for is the caller's program, with its type unchanged.
    QCOMPARE(ownParameters(getPreset), expected({ { "preset", preset } }));
    QCOMPARE(ownParameters(getPreset).value("preset").userType(), preset.userType());

    const QList<QVariantMap> replies = repliesOnceDropped();
    // The lock reply is passed on whole, with its "cmd_success", while of the preset reply only
    // the inner map is kept.
    const QVariantMap both { { "lockingData", c_lockReply }, { "presetData", c_presetReply.value("presetData") },
        { "doneOk", true } };
    QCOMPARE(replies, QList<QVariantMap>({ both }));
    QCOMPARE(m_bench->device.received(IMessenger::Instruction).size(), 3);
    // Starts at -1, so a count that was never read cannot pass for zero open orders.
    int orders = -1;
    tool->runHere([&] { orders = tool->orderCount(); });
    QCOMPARE(orders, 0);
}

void TestDTighteningCommands::endsTheStartChainOnARejectedReply_data()
{
    // The scripted replies are given in the order of the chain, and their number is also the
    // number of instructions expected.
    QTest::addColumn<QVariantList>("replies");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QVariantMap>("replyData");

    // Only a program, a lock and a preset that all came through read as done.
    const QVariantMap notDone { { "doneOk", false } };
    const QVariantMap lockOnly { { "lockingData", c_lockReply }, { "doneOk", false } };
    const QVariantMap both { { "lockingData", c_lockReply }, { "presetData", c_presetReply.value("presetData") },
        { "doneOk", true } };
    // Complete in its three lock fields but marked as failed; the next map is the reverse,
    // successful but one field short.
    QVariantMap lockUndone = c_lockReply;
    lockUndone.insert("cmd_success", false);
    QVariantMap lockWithoutLoosening = c_lockReply;
    lockWithoutLoosening.remove("looseningLocked");
    const QVariantMap presetWithoutSuccess { { "presetData", QVariantMap { { "torque", 12 } } } };

    QTest::newRow("program not set") << QVariantList { QVariantMap { { "cmd_success", false } } } << c_setProgramFailed
                                     << notDone;
    // The device's own word on how its instruction ended is not the tool's.
    QTest::newRow("program not set, instruction done")
        << QVariantList { QVariantMap { { "cmd_success", false }, { "doneOk", true } } } << c_setProgramFailed
        << notDone;
    // A missing "cmd_success" counts as a failure for the program; the preset's reply is read
    // differently, see "preset data without cmd_success".
    QTest::newRow("program reply empty") << QVariantList { QVariantMap() } << c_setProgramFailed << notDone;
    QTest::newRow("lock reply without looseningLocked")
        << QVariantList { c_programSet, lockWithoutLoosening } << c_invalidLockReply << notDone;
    // The lock reply is judged by its fields, not by "cmd_success", so the chain goes on to the
    // preset and ends as done.
    QTest::newRow("lock undone but complete")
        << QVariantList { c_programSet, lockUndone, c_presetReply } << QString()
        << QVariantMap { { "lockingData", lockUndone }, { "presetData", c_presetReply.value("presetData") },
               { "doneOk", true } };
    // The lock data gathered before the failure stays in the final reply; only "presetData" is
    // missing and "doneOk" is false.
    QTest::newRow("preset data a list") << QVariantList { c_programSet, c_lockReply,
        QVariantMap { { "presetData", QVariantList { 1, 2 } } } }
                                        << c_invalidPresetData << lockOnly;
    QTest::newRow("preset data a text") << QVariantList { c_programSet, c_lockReply,
        QVariantMap { { "presetData", "torque" } } }
                                        << c_invalidPresetData << lockOnly;
    // Preset data that is a map is enough when "cmd_success" is absent.
    QTest::newRow("preset data without cmd_success")
        << QVariantList { c_programSet, c_lockReply, presetWithoutSuccess } << QString() << both;
    // An explicit false outweighs a well-formed preset map, and it logs a different error than
    // data of the wrong type.
    QTest::newRow("preset read failed") << QVariantList { c_programSet, c_lockReply,
        QVariantMap { { "cmd_success", false }, { "presetData", QVariantMap { { "torque", 12 } } } } }
                                        << c_presetReadFailed << lockOnly;
}

void TestDTighteningCommands::endsTheStartChainOnARejectedReply()
{
    QFETCH(QVariantList, replies);
    QFETCH(QString, logLine);
    QFETCH(QVariantMap, replyData);

    // Has to exist before the instruction is sent, or early log lines would be missed.
    StationTest::LogCapture capture;
    sendToTool(QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    BusMessage last;
    for (int i = 0; i < replies.size(); ++i) {
        // Instructions count from 1, hence i + 1; the order ids 20, 21 and 22 only need to differ.
        // After the loop, "last" is the instruction whose reply ended the chain, and its id is the
        // one looked for in the log.
        last = answerInstruction(i + 1, 20 + i, replies.at(i).toMap());
        QVERIFY2(last.isValid(), qPrintable(QStringLiteral("instruction %1 not sent").arg(i + 1)));
    }

    // One answer, at the end: no half-set result went out before it.
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ replyData }));
    // Nothing follows the reply that ended the chain.
    QCOMPARE(m_bench->device.received(IMessenger::Instruction).size(), replies.size());

    const QStringList errors { c_setProgramFailed, c_invalidLockReply, c_invalidPresetData, c_presetReadFailed };
    for (const QString &error : errors) {
        // Every error but the expected one must be absent, so a row that expects none checks all
        // four for zero.
        if (error != logLine)
            QCOMPARE(capture.count(error), 0);
        else if (error.endsWith(QLatin1Char('=')))
            QCOMPARE(capture.count(QStringLiteral("%1 %2").arg(error).arg(instructionIdOf(last))), 1);
        else
            QCOMPARE(capture.count(error), 1);
    }
}

void TestDTighteningCommands::stopLocksBothDirections_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("sent");

    // A stop takes no lock value from the caller; it sends 1, the value for both directions.
    QTest::newRow("no spindle") << QVariantMap() << QVariantMap { { "lock", 1 } };
    QTest::newRow("spindle 3") << QVariantMap { { "spindle_Id", 3 } }
                               << QVariantMap { { "lock", 1 }, { "spindle_Id", 3 } };
}

void TestDTighteningCommands::stopLocksBothDirections()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, sent);

    sendToTool(QStringLiteral("stopTightening"), parameters);
    const BusMessage setLock = answerInstruction(1, 31,
        { { "lockStatus", "locked" }, { "fasteningLocked", true }, { "looseningLocked", true },
            { "cmd_success", true } });
    QVERIFY(setLock.isValid());
    QCOMPARE(setLock.body.value("commandName").toString(), QStringLiteral("setLock"));
    QCOMPARE(ownParameters(setLock), sent);
    // The stop sends signed numbers where the start sends its "lock" unsigned, and the map
    // comparison above would not tell them apart.
    for (const QVariant &value : ownParameters(setLock))
        QCOMPARE(value.userType(), int(QMetaType::Int));
    QCOMPARE(setLock.body.value("instructionParameters").toMap().value("replyTimeout").toInt(), 4000);

    // Of the four fields in the device's reply only "lockStatus" is passed on.
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ { { "lockStatus", "locked" } } }));
    QCOMPARE(m_bench->device.received(IMessenger::Instruction).size(), 1);
}

void TestDTighteningCommands::stopRejectsAReplyWithoutLockStatus()
{
    StationTest::LogCapture capture;
    sendToTool(QStringLiteral("stopTightening"), {});
    QVERIFY(answerInstruction(1, 32, { { "cmd_success", true } }).isValid());
    // The order still ends with one reply, which carries no results.
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ QVariantMap() }));
    QCOMPARE(capture.count(c_invalidStopReply), 1);
}

void TestDTighteningCommands::endsAtOnceWithoutADevice_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("start") << QStringLiteral("startTightening");
    QTest::newRow("stop") << QStringLiteral("stopTightening");
}

void TestDTighteningCommands::endsAtOnceWithoutADevice()
{
    QFETCH(QString, command);
    TestPlugin *tool = m_bench->tool.get();
    // Takes the device away before the command is sent, so there is nobody to instruct.
    tool->runHere([tool] { tool->setLowers({}); });

    // Started before the instruction goes out, so the limit covers the whole way from the request
    // to the end of the order.
    QElapsedTimer elapsed;
    elapsed.start();
    sendToTool(command, { { "program", 5 }, { "locking", 2 } });
    const QList<QVariantMap> replies = repliesOnceDropped();
    // Long before the sender's own reply time-out would tell it anything.
    QVERIFY(elapsed.elapsed() < 2000);
    // Nothing could be readied: the start refuses to, the stop has nothing to report.
    const QVariantMap expected = command == QLatin1String("startTightening")
        ? QVariantMap { { "doneOk", false }, { "errDetails", "DOrder_Command_refused_to_start startTightening" } }
        : QVariantMap();
    QCOMPARE(replies, QList<QVariantMap>({ expected }));
    QVERIFY(m_bench->device.received(IMessenger::Instruction).isEmpty());
    int orders = -1;
    tool->runHere([&] { orders = tool->orderCount(); });
    QCOMPARE(orders, 0);
}

void TestDTighteningCommands::aToolsOwnStartReplacesTheGenericOne()
{
    TestPlugin *tool = m_bench->tool.get();
    // The tool's own commands are declared after the generic ones.
    tool->runHere([tool] { tool->declareInstructionCommand(new OwnStartCommand); });

    sendToTool(QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ { { "own", true } } }));
    QVERIFY(!m_bench->device.waitFor(IMessenger::Instruction, 1, 200));

    sendToTool(QStringLiteral("stopTightening"), {});
    // The first instruction the device ever gets is the stop's, which confirms again that the
    // tool's own start sent none, and that replacing the start left the generic stop in place.
    const BusMessage setLock = m_bench->device.waitForMessage(IMessenger::Instruction);
    QVERIFY(setLock.isValid());
    QCOMPARE(setLock.body.value("commandName").toString(), QStringLiteral("setLock"));
    QCOMPARE(ownParameters(setLock), QVariantMap({ { "lock", 1 } }));
}

void TestDTighteningCommands::aDerivedCommandReadsTheRepliesItself()
{
    TestPlugin *tool = m_bench->tool.get();
    tool->runHere([tool] {
        tool->declareInstructionCommand(new OtherDeviceStartCommand({}, tool));
        tool->declareInstructionCommand(new OtherDeviceStopCommand({}, tool));
    });

    // The generic chain goes on from the derived handler's verdict.
    sendToTool(QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    // This reply has no "cmd_success", so the generic handler would end the chain here; setLock
    // follows only because the derived handler translates "ok".
    QVERIFY(answerInstruction(1, 51, { { "ok", true } }).isValid());
    const BusMessage setLock = answerInstruction(2, 52, c_lockReply);
    QVERIFY(setLock.isValid());
    QCOMPARE(setLock.body.value("commandName").toString(), QStringLiteral("setLock"));
    QVERIFY(answerInstruction(3, 53, c_presetReply).isValid());
    const QVariantMap both { { "lockingData", c_lockReply }, { "presetData", c_presetReply.value("presetData") },
        { "doneOk", true } };
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ both }));

    // All three have to be cleared. Otherwise the start's "dropped" mark would end the next wait
    // at once, its reply would be counted again, and instruction 1 would still be the old
    // setProgram.
    m_bench->caller.clear();
    m_bench->log.clear();
    m_bench->device.clear();
    sendToTool(QStringLiteral("stopTightening"), {});
    QVERIFY(answerInstruction(1, 54, { { "state", "locked" } }).isValid());
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ { { "lockStatus", "locked" } } }));
}

void TestDTighteningCommands::startsAndStopsThroughARealDevice()
{
    PluginOnThread device(QStringLiteral("Device"));
    SignalLog deviceLog;
    // Watches from before the first instruction, because the waits further down count every order
    // the device has dropped.
    deviceLog.watch(device.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    device->runHere([&] {
        device->declareInstructionCommand(
            new DeviceCommand(QStringLiteral("setProgram"), { "cmd_success" }, [](const DAbstractCommand &command) {
                // Any program but 0 is accepted; the 5 sent below gives true.
                return QVariantMap { { "cmd_success", command.getParameterValue("program").toUInt() != 0 } };
            }));
        device->declareInstructionCommand(new DeviceCommand(QStringLiteral("setLock"),
            { "lockStatus", "fasteningLocked", "looseningLocked", "cmd_success" }, [](const DAbstractCommand &command) {
                // Value 1 locks both directions, 2 only loosening and 3 only fastening. The
                // start's 2 gives {false, true} for fastening and loosening, the stop's 1 gives
                // {true, true}.
                const uint lock = command.getParameterValue("lock").toUInt();
                return QVariantMap { { "lockStatus",
                                         lock == 1       ? "locked"
                                             : lock == 2 ? "loosening locked"
                                                         : "other" },
                    { "fasteningLocked", lock == 1 || lock == 3 }, { "looseningLocked", lock == 1 || lock == 2 },
                    { "cmd_success", true } };
            }));
        device->declareInstructionCommand(new DeviceCommand(
            QStringLiteral("getPresetData"), { "cmd_success", "presetData" }, [](const DAbstractCommand &command) {
                // Hands the requested preset back, so the caller's reply shows that the program
                // number came through all the way.
                return QVariantMap { { "cmd_success", true },
                    { "presetData",
                        QVariantMap { { "preset", command.getParameterValue("preset") }, { "torque", 12.5 } } } };
            }));
    });
    TestPlugin *tool = m_bench->tool.get();
    // Points the tool's "device" role at this plugin; from here on the bench's scripted device is
    // out of play.
    tool->runHere([&] { tool->setLowers({ { QStringLiteral("device"), device->objectId() } }); });

    sendToTool(QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    const QVariantMap started {
        { "lockingData",
            QVariantMap { { "lockStatus", "loosening locked" }, { "fasteningLocked", false },
                { "looseningLocked", true }, { "cmd_success", true } } },
        { "presetData", QVariantMap { { "preset", 5 }, { "torque", 12.5 } } },
        { "doneOk", true },
    };
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ started }));
    // Each of the three instructions is an order of its own on the device, and each has to end.
    QVERIFY(deviceLog.waitFor(QStringLiteral("dropped"), 3));
    QStringList sent;
    // The plugin keeps no list of what it got, so the sequence is read from the relay, limited to
    // messages for this device.
    for (const BusMessage &instruction : m_bench->relay->received(IMessenger::Instruction, device->objectId()))
        sent << instruction.body.value("commandName").toString();
    QCOMPARE(sent, QStringList({ "setProgram", "setLock", "getPresetData" }));

    // The device's log is not cleared, so the wait below counts on: three drops from the start
    // plus one from the stop make 4.
    m_bench->caller.clear();
    m_bench->log.clear();
    sendToTool(QStringLiteral("stopTightening"), {});
    QCOMPARE(repliesOnceDropped(), QList<QVariantMap>({ { { "lockStatus", "locked" } } }));
    QVERIFY(deviceLog.waitFor(QStringLiteral("dropped"), 4));
    int orders = -1;
    device->runHere([&] { orders = device->orderCount(); });
    QCOMPARE(orders, 0);
}

// Runs with a core application only, as nothing here needs a display. The include after it brings
// in the meta-object code for the test class, which Q_OBJECT requires for a class defined in a
// source file.
QTEST_GUILESS_MAIN(TestDTighteningCommands)
#include "tst_d_tightening_commands.moc"
