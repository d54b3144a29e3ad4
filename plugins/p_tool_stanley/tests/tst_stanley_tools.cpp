/*
 * Drives both tools end to end: a test scripts the driver's answers, sends a command to a tool,
 * then compares the instructions on the bus, the requests at the driver and the replies to the
 * step. Plug-ins, devices and tools are set up once and shared, while init() wipes answers and
 * records before each row. A "riveter" flag in most tests picks the tool together with its device
 * and driver. The tools' event count survives from test to test, so event numbers are checked
 * relative to the first one seen. Tests that open a listening wait for its order to close before
 * they end.
 */
#include "stanley_tool_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <test_support/log_capture.h>
#include <test_support/qml_type_check.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

using namespace StanleyToolTest;
using StationTest::DeviceBench;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

// Driver command that carries a single MID. Its answers can be scripted per MID number, which lets
// one test prepare a whole dialogue.
const QString c_sendMid = QStringLiteral("sendMid");
// Driver command that stays open after its first answer; results are pushed, repeated or aborted
// through it.
const QString c_subscribe = QStringLiteral("subscribe");

// Id 5 accepts a command and id 4 refuses it, as in the Open Protocol; another id, such as 13,
// names the data telegram that answers.
QVariantMap midAnswer(int responseId, const QVariantMap &fields = QVariantMap())
{
    return { { "response_id", responseId }, { "parameters", fields } };
}

//! A MID 31 job list or a MID 11 parameter-set list: the count first, then the ids.
QVariantMap idList(int responseId, const QList<int> &ids, int width)
{
    // Fields are numbered from 1 and hold zero-padded text: idList(31, { 1, 5 }, 2) gives "1" =
    // "02", "2" = "01", "3" = "05". MID 31 lists use two digits here, MID 11 lists three.
    QVariantMap fields { { "1", QByteArray::number(ids.size()).rightJustified(width, '0') } };
    for (int i = 0; i < ids.size(); ++i)
        fields.insert(QString::number(i + 2), QByteArray::number(ids.at(i)).rightJustified(width, '0'));
    return midAnswer(responseId, fields);
}

//! MID 13 of a parameter set: rotation (1 clockwise, 2 counter-clockwise), torque in hundredths, target angle.
QVariantMap parameterSet(const QByteArray &rotation, const QByteArray &torque, const QByteArray &angle)
{
    return midAnswer(13, { { "2", QByteArray("Set") }, { "3", rotation }, { "7", torque }, { "10", angle } });
}

// Makes both kinds of subscription reply. Without fields it is the bare acceptance, with response
// id 0; with fields it is a result under MID 61, even if the fields hold nothing but the spindle.
QVariantMap subscription(const QVariantMap &fields = QVariantMap())
{
    return { { "is_subscripted", true }, { "response_id", fields.isEmpty() ? 0 : 61 }, { "parameters", fields } };
}

//! A last-tightening result as the device passes it up: the data fields by number, and the spindle.
QVariantMap result(const QByteArray &job, const QByteArray &pset, const QByteArray &status, const QByteArray &torque,
    const QByteArray &angle)
{
    // The values stay text with their leading zeros, and the spindle alone is a number. A job
    // other than zero takes precedence over the parameter set: "02" with "007" is reported as
    // preset 2, "0000" with "003" as preset 3.
    return { { "5", job }, { "6", pset }, { "9", status }, { "15", torque }, { "19", angle }, { "spindleId", 1 } };
}

} // namespace

/*
 * The STANLEY riveter and nutrunner plug-ins, each above the real STANLEY
 * device over the scripted test driver: what the step asks of a tool is
 * checked at the device (on the bus) and at the driver, and what the
 * driver answers comes back to the step as the tool's results.
 */
class TestStanleyTools : public QObject
{
    Q_OBJECT

private:
    // These helpers turn a row's flag into the matching tool, device and driver, so that a test
    // body is written once for both tools. The references point to members and stay valid as long
    // as the test object.
    const QUuid &tool(bool riveter) const { return riveter ? m_riveter : m_nutrunner; }
    const QUuid &device(bool riveter) const { return riveter ? m_riveterDevice : m_nutrunnerDevice; }
    ScriptedDriver &driver(bool riveter) { return m_bench.driver(device(riveter)); }
    // Filtered by the device's id, so traffic to the other tool's device does not show up.
    QList<Sent> sentTo(bool riveter) const { return instructionsTo(*m_relay.relay(), device(riveter)); }
    //! Sends the one-shot \a command to a tool and waits for its one reply.
    QSharedPointer<DeviceBench::Exchange> run(bool riveter, const QString &command, const QVariantMap &parameters);
    //! Opens a listening on a tool whose subscription the driver accepts.
    QSharedPointer<DeviceBench::Exchange> listen(bool riveter);
    // Not a slot, because QtTest would run it as a test; the _data functions call it to fill their
    // rows.
    void bothTools();

    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    // Declared after the relay, so it is also destroyed before it, while the relay its endpoints
    // talk through still exists.
    DeviceBench m_bench;
    // Installed for the whole run; one test takes it out for a while and puts it back.
    SummaryTranslator m_translator;
    // Each tool has a device of its own, so a device's traffic and its driver's records belong to
    // one tool.
    const QUuid m_riveterDevice = QUuid::createUuid();
    const QUuid m_nutrunnerDevice = QUuid::createUuid();
    const QUuid m_riveter = QUuid::createUuid();
    const QUuid m_nutrunner = QUuid::createUuid();
    // A riveter linked under a role that its commands do not use, for the case in which no
    // instruction can be sent.
    const QUuid m_orphan = QUuid::createUuid();

private slots:
    // QtTest calls initTestCase() once and init() before each row. The other slots run in the
    // order of declaration, and a slot ending in _data supplies the rows of its namesake.
    void initTestCase();
    void init();

    void bothToolsLoadWithTheirIdentity_data();
    void bothToolsLoadWithTheirIdentity();
    void otherCommandsAreUnknown_data();
    void otherCommandsAreUnknown();
    void panelTypesAreRegistered_data();
    void panelTypesAreRegistered();

    void startTighteningRunsTheGenericChain_data();
    void startTighteningRunsTheGenericChain();
    void aRefusedProgramLeavesTheToolLocked_data();
    void aRefusedProgramLeavesTheToolLocked();
    void stopTighteningLocksBothDirections_data();
    void stopTighteningLocksBothDirections();

    void getDirectionReadsTheParameterSet_data();
    void getDirectionReadsTheParameterSet();
    void getPresetInfoShowsTheTargets_data();
    void getPresetInfoShowsTheTargets();
    void initLocks_data();
    void initLocks();
    void nothingSentEndsAtOnce_data();
    void nothingSentEndsAtOnce();

    void listenSubscribesToTheLastResults_data();
    void listenSubscribesToTheLastResults();
    void eachResultIsOneEvent_data();
    void eachResultIsOneEvent();
    void theRiveterSummarisesEachCycle_data();
    void theRiveterSummarisesEachCycle();
    void theSummaryIsTheBareIdWithoutLanguageFiles();
    void theNumbersGoOnAcrossListenings_data();
    void theNumbersGoOnAcrossListenings();
    void theControllersRecordIsKept_data();
    void theControllersRecordIsKept();
    void anUnreadableResultIsNoTightening_data();
    void anUnreadableResultIsNoTightening();
    void aLostSubscriptionEndsTheListening_data();
    void aLostSubscriptionEndsTheListening();
    void aRefusedSubscriptionEndsTheListening_data();
    void aRefusedSubscriptionEndsTheListening();
};

QSharedPointer<DeviceBench::Exchange> TestStanleyTools::run(
    bool riveter, const QString &command, const QVariantMap &parameters)
{
    const auto exchange = m_bench.send(tool(riveter), command, parameters);
    // The wait ends on a reply, on the end of the exchange or on the timeout, and the outcome is
    // not passed on. Callers therefore check that there are replies before they read the last one.
    StationTest::waitUntil(
        [&] { return !exchange->replies.isEmpty() || exchange->ended; }, StationTest::c_eventuallyMs);
    return exchange;
}

QSharedPointer<DeviceBench::Exchange> TestStanleyTools::listen(bool riveter)
{
    // The scripted answer only accepts the subscription; results follow by push().
    driver(riveter).setAnswer(c_subscribe, ScriptedDriver::replies({ subscription() }));
    const auto exchange = m_bench.send(tool(riveter), QStringLiteral("startListening"), {});
    // Waiting for the driver's record ensures that the subscription is there before a test pushes
    // a result. It counts from the empty records init() leaves, so this helper suits the first
    // listening of a test only. A null return means the subscription did not arrive, and callers
    // verify that.
    if (!driver(riveter).waitForRecords(c_subscribe, 1))
        return {};
    return exchange;
}

void TestStanleyTools::bothTools()
{
    QTest::addColumn<bool>("riveter");
    QTest::newRow("riveter") << true;
    QTest::newRow("nutrunner") << false;
}

// Goes from the bottom up: plug-ins, then the two devices, then the tools that name a device by
// its id. If a check fails here, QtTest runs none of the test functions.
void TestStanleyTools::initTestCase()
{
    QCoreApplication::installTranslator(&m_translator);
    QVERIFY(m_bench.start(pluginFiles()));
    QVERIFY(m_bench.addDevice(c_devicePlugin, m_riveterDevice));
    QVERIFY(m_bench.addDevice(c_devicePlugin, m_nutrunnerDevice));
    // The role name "device" is the link the tools send their instructions over; compare the
    // orphan below.
    QVERIFY(m_bench.addUpper(c_riveterPlugin, m_riveter, { { "device", m_riveterDevice } }, toolParameters()));
    QVERIFY(m_bench.addUpper(c_nutrunnerPlugin, m_nutrunner, { { "device", m_nutrunnerDevice } }, toolParameters()));
    // Configured on the wrong role: it counts as connected, but has no device to ask.
    QVERIFY(m_bench.addUpper(c_riveterPlugin, m_orphan, { { "controller", m_riveterDevice } }, toolParameters()));
}

// Leaves the plug-ins and tools running but forgets what earlier rows scripted and recorded.
// Without this, checks on the exact list of instructions or on the number of records would also
// count the traffic of earlier rows.
void TestStanleyTools::init()
{
    for (ScriptedDriver *driver : m_bench.drivers()) {
        driver->clearAnswers();
        driver->clearRecords();
    }
    m_relay->clear();
}

void TestStanleyTools::bothToolsLoadWithTheirIdentity_data()
{
    QTest::addColumn<bool>("riveter");
    QTest::addColumn<QUuid>("pluginId");
    QTest::addColumn<QString>("name");
    QTest::newRow("riveter") << true << c_riveterPlugin << "Plugin Tool Stanley Riveter";
    QTest::newRow("nutrunner") << false << c_nutrunnerPlugin << "Plugin Tool Stanley";
}

void TestStanleyTools::bothToolsLoadWithTheirIdentity()
{
    QFETCH(bool, riveter);
    QFETCH(QUuid, pluginId);
    QFETCH(QString, name);
    // Looks at the running instance, so the properties set in the plug-in's constructor are
    // checked as well as its static identity.
    DAbstractPlugin *instance = m_bench.manager().instanceOf(tool(riveter));
    QVERIFY(instance);
    QCOMPARE(instance->pluginUuid(), pluginId);
    QCOMPARE(instance->pluginName(), name);
    QCOMPARE(int(instance->pluginType()), 0x546F6F6C);
    QCOMPARE(instance->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(instance->pluginSubTypeName()), QByteArray("tightening"));
    // The property holds the enumerator as an int, so this also pins IPlugin::Tightening to 0 for
    // whoever reads the property.
    QCOMPARE(instance->getProperty(QStringLiteral("toolType")), QVariant(0));
    QCOMPARE(instance->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("tightening")));
    bool found = false;
    // The found flag tells a missing property from one without a value: the nutrunner must not
    // have "features" at all, while the riveter hides the bit/socket tray.
    const QVariant features = instance->getProperty(QStringLiteral("features"), &found);
    QCOMPARE(found, riveter);
    if (riveter)
        QCOMPARE(features.toStringList(), QStringList { "hide_bit_socket_tray" });

    // Sorted first, so the check covers the exact set of commands but not the order in which the
    // plug-in lists them.
    QStringList commands = m_bench.manager().manager()->getElement(tool(riveter))->pluginCommandList();
    commands.sort();
    QCOMPARE(commands,
        (QStringList { "getDirection", "getPresetInfo", "init", "startListening", "startTightening",
            "stopTightening" }));
}

void TestStanleyTools::otherCommandsAreUnknown_data()
{
    QTest::addColumn<bool>("riveter");
    QTest::addColumn<QString>("command");
    // Four names for each of the two tools make eight rows; none of them is in the command list
    // checked above.
    for (const char *command : { "connect", "disconnect", "restore", "listenTrigger" }) {
        QTest::addRow("riveter %s", command) << true << command;
        QTest::addRow("nutrunner %s", command) << false << command;
    }
}

void TestStanleyTools::otherCommandsAreUnknown()
{
    QFETCH(bool, riveter);
    QFETCH(QString, command);
    const auto exchange = m_bench.send(tool(riveter), command, {});
    // Waits for the end of the exchange and not for a reply, since the refusal is looked up among
    // the bus's error messages.
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended, StationTest::c_eventuallyMs);
    QList<int> codes;
    for (const StationTest::BusMessage &error : m_relay->received(IMessenger::Error)) {
        if (error.src == tool(riveter))
            codes.append(error.body.value("errorCode").toInt());
    }
    // Comparing the whole list demands exactly one error from this tool, with code 6; none, two or
    // another code would fail. Nothing may have been passed on to the device either.
    QCOMPARE(codes, QList<int> { 6 });
    QVERIFY(sentTo(riveter).isEmpty());
}

void TestStanleyTools::panelTypesAreRegistered_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    // Left empty for the two panel back-ends. The channels carry a class name because both modules
    // offer the same class under different QML names.
    QTest::addColumn<QString>("className");
    // Each tool's name for the panel library's plain channel item.
    QTest::newRow("riveter panel") << "PlgLibToolStanleyRiveter"
                                   << "BeMaintenanceToolStanleyRiveter" << QString();
    QTest::newRow("riveter channel") << "PlgLibToolStanleyRiveter"
                                     << "DStanleyRiveterToolChannel"
                                     << "DToolPanelChannel";
    QTest::newRow("nutrunner panel") << "PlgLibToolStanley"
                                     << "BeMaintenanceToolStanley" << QString();
    QTest::newRow("nutrunner channel") << "PlgLibToolStanley"
                                       << "DStanleyToolChannel"
                                       << "DToolPanelChannel";
}

void TestStanleyTools::panelTypesAreRegistered()
{
    QFETCH(QString, module);
    QFETCH(QString, type);
    QFETCH(QString, className);
    // Relies on the tools made in initTestCase(), as the nutrunner's constructor is what registers
    // its panel types. The helper returns its complaint as text, and an empty text means success.
    const QString error = StationTest::createRegisteredType(module, type, className);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestStanleyTools::startTighteningRunsTheGenericChain_data()
{
    bothTools();
}

void TestStanleyTools::startTighteningRunsTheGenericChain()
{
    QFETCH(bool, riveter);
    // Scripts the whole dialogue: the job list (30), the job selection (38), the tool's release
    // (43), the parameter set list (10) and one parameter set (12). Program 5 stands in both
    // lists; the next test leaves it out of the job list, and the chain stops there.
    driver(riveter).setAnswer(c_sendMid, 30, ScriptedDriver::replies({ idList(31, { 1, 5 }, 2) }));
    driver(riveter).setAnswer(c_sendMid, 38, ScriptedDriver::replies({ midAnswer(5) }));
    driver(riveter).setAnswer(c_sendMid, 43, ScriptedDriver::replies({ midAnswer(5) }));
    driver(riveter).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ idList(11, { 1, 5 }, 3) }));
    driver(riveter).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ parameterSet("1", "001250", "00090") }));

    // Locking 2 leaves both directions free, as the reply's "lockingData" shows; value 1 is what
    // stopTightening sends to lock.
    const auto exchange = run(riveter, QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    QVERIFY(!exchange->replies.isEmpty());
    const QVariantMap reply = exchange->replies.last();
    QCOMPARE(reply.value("lockingData").toMap(),
        (QVariantMap { { "lockStatus", "unlocked" }, { "fasteningLocked", false }, { "looseningLocked", false },
            { "cmd_success", true } }));
    const QVariantMap preset = reply.value("presetData").toMap();
    // "001250" comes back as 1250, still in hundredths. getPresetInfo turns the same field into
    // 12.5.
    QCOMPARE(preset.value("torque").toUInt(), 1250u);
    QCOMPARE(preset.value("targetAngle").toUInt(), 90u);
    QCOMPARE(reply.value("doneOk"), QVariant(true));

    const QList<Sent> sent = sentTo(riveter);
    // The order matters: the tool is released only after its program is accepted, and the targets
    // are read last.
    QCOMPARE(namesOf(sent), (QStringList { "setProgram", "setLock", "getPresetData" }));
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "program", 5u } }));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "lock", 2u } }));
    QCOMPARE(sent.at(2).parameters, (QVariantMap { { "preset", 5 } }));
    for (const Sent &instruction : sent)
        QCOMPARE(instruction.replyTimeout, 4000);

    // Each went out only after the device had answered the one before.
    const QList<StationTest::BusMessage> traffic = m_relay->received();
    // Holds the position of the device's latest reply since the previous instruction, or -1 if
    // there was none. Instruction, reply, instruction passes; two instructions in a row fail at
    // the second, because the first has reset the value to -1.
    int lastReply = -1;
    for (int i = 0, instructions = 0; i < traffic.size(); ++i) {
        const StationTest::BusMessage &message = traffic.at(i);
        if (message.type == IMessenger::Reply && message.src == device(riveter))
            lastReply = i;
        if (message.type == IMessenger::Instruction && message.dst == device(riveter)) {
            // The counter is still 0 at the first instruction, which has no earlier one to wait
            // for and is therefore exempt.
            if (instructions++ > 0)
                QVERIFY2(lastReply >= 0, "an instruction went out before any answer");
            lastReply = -1;
        }
    }
    // The device asked the controller for the program's own parameter set.
    const QList<ScriptedDriver::Record> mids = driver(riveter).records(c_sendMid);
    // Reading the set is the last request of the chain. Its parameter is the program in three
    // digits, so 5 goes out as "005".
    QCOMPARE(mids.last().parameters.value("mid_id").toInt(), 12);
    QCOMPARE(mids.last().parameters.value("mid_param").toMap().value("0").toByteArray(), QByteArray("005"));
}

void TestStanleyTools::aRefusedProgramLeavesTheToolLocked_data()
{
    bothTools();
}

void TestStanleyTools::aRefusedProgramLeavesTheToolLocked()
{
    QFETCH(bool, riveter);
    // The controller holds no job 5.
    driver(riveter).setAnswer(c_sendMid, 30, ScriptedDriver::replies({ idList(31, { 1, 7 }, 2) }));
    // Set up before the command is sent, so that the error line of the refusal is caught.
    LogCapture log;
    const auto exchange = run(riveter, QStringLiteral("startTightening"), { { "program", 5 }, { "locking", 2 } });
    QVERIFY(!exchange->replies.isEmpty());
    // The chain ends at its first step: neither the lock nor the preset read is sent, so the reply
    // carries no data of theirs. The step still gets a reply and need not run into its timeout.
    QCOMPARE(namesOf(sentTo(riveter)), QStringList { "setProgram" });
    QVERIFY(!exchange->replies.last().contains("lockingData"));
    QVERIFY(!exchange->replies.last().contains("presetData"));
    // A refusal must not read as a tool readied for the tightening.
    QCOMPARE(exchange->replies.last().value("doneOk"), QVariant(false));
    // One refusal must give one line, not one for each step that was left out.
    QCOMPARE(log.count(QStringLiteral("ERROR: Set program failed for instructionId =")), 1);
    // MID 43 releases the tool, so its absence at the driver is what shows that the tool stayed
    // locked.
    for (const ScriptedDriver::Record &record : driver(riveter).records(c_sendMid))
        QVERIFY(record.parameters.value("mid_id").toInt() != 43);
}

void TestStanleyTools::stopTighteningLocksBothDirections_data()
{
    bothTools();
}

void TestStanleyTools::stopTighteningLocksBothDirections()
{
    QFETCH(bool, riveter);
    // Only the locking MID has a scripted answer, as this command needs no program and no preset.
    driver(riveter).setAnswer(c_sendMid, 42, ScriptedDriver::replies({ midAnswer(5) }));
    const auto exchange = run(riveter, QStringLiteral("stopTightening"), {});
    QVERIFY(!exchange->replies.isEmpty());
    QCOMPARE(exchange->replies.last().value("lockStatus"), QVariant("locked"));
    const QList<Sent> sent = sentTo(riveter);
    QCOMPARE(namesOf(sent), QStringList { "setLock" });
    // Value 1 locks both directions. Unlike init, this command names no spindle.
    QCOMPARE(sent.first().parameters, (QVariantMap { { "lock", 1 } }));
}

void TestStanleyTools::getDirectionReadsTheParameterSet_data()
{
    QTest::addColumn<bool>("riveter");
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QVariant>("direction");
    QTest::addColumn<bool>("failed");
    // Three cases for each tool: rotation 2 reads as true, rotation 1 as false, and a set without
    // field 3 gives no direction at all. The last must stay distinct from false, which would pass
    // for clockwise.
    for (bool riveter : { true, false }) {
        const char *name = riveter ? "riveter" : "nutrunner";
        QTest::addRow("%s counter-clockwise", name) << riveter << parameterSet("2", "0", "0") << QVariant(true) << false;
        QTest::addRow("%s clockwise", name) << riveter << parameterSet("1", "0", "0") << QVariant(false) << false;
        QTest::addRow("%s no rotation", name) << riveter << midAnswer(13, { { "7", QByteArray("1") } }) << QVariant()
                                               << true;
    }
}

void TestStanleyTools::getDirectionReadsTheParameterSet()
{
    QFETCH(bool, riveter);
    QFETCH(QVariantMap, answer);
    QFETCH(QVariant, direction);
    QFETCH(bool, failed);
    // The command names no program, so the list offers a single set, whose rotation is then read.
    driver(riveter).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ idList(11, { 1 }, 3) }));
    driver(riveter).setAnswer(c_sendMid, 12, ScriptedDriver::replies({ answer }));
    LogCapture log;
    const auto exchange = run(riveter, QStringLiteral("getDirection"), {});
    QVERIFY(!exchange->replies.isEmpty());
    // value() gives an invalid QVariant for a missing key, which is what the row without rotation
    // expects.
    QCOMPARE(exchange->replies.last().value("direction"), direction);
    const QList<Sent> sent = sentTo(riveter);
    QCOMPARE(namesOf(sent), QStringList { "getDirection" });
    QCOMPARE(sent.first().parameters, (QVariantMap { { "spindle_Id", 1 } }));
    QCOMPARE(sent.first().replyTimeout, 4000);
    // The failing row must log once and name the command in the line; the good rows must log
    // nothing of the kind.
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("ERROR: Command failed for instructionId ="));
    QCOMPARE(lines.size(), failed ? 1 : 0);
    if (failed)
        QVERIFY(lines.first().text.contains(QStringLiteral("d_cmd_getDirection")));
}

void TestStanleyTools::getPresetInfoShowsTheTargets_data()
{
    QTest::addColumn<bool>("riveter");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("sent");
    QTest::addColumn<QVariant>("presetData");
    QTest::addColumn<QString>("logLine");
    // Field "001250" is shown as 1250 / 100 = 12.5, and "00090" as 90. The keys are bare text ids
    // because the installed translator knows none but the summary line.
    const QVariantMap targets { { "GetPresetInfo_Target_torque", 12.5 }, { "GetPresetInfo_Target_Angle", 90 } };
    for (bool riveter : { true, false }) {
        const char *name = riveter ? "riveter" : "nutrunner";
        QTest::addRow("%s program 5", name) << riveter << QVariantMap { { "prog", 5 } }
                                            << QVariantMap { { "pset_id", 5 }, { "spindle_Id", 0u } }
                                            << QVariant(targets) << QString();
        // Program 9 is missing from the controller's list of 5 and 7, which gives an empty map;
        // this differs from the refused read below, where "presetData" is absent.
        QTest::addRow("%s unknown program", name) << riveter << QVariantMap { { "prog", 9 } }
                                                  << QVariantMap { { "pset_id", 9 }, { "spindle_Id", 0u } }
                                                  << QVariant(QVariantMap()) << QString();
        QTest::addRow("%s no program", name) << riveter << QVariantMap()
                                             << QVariantMap { { "pset_id", QString() }, { "spindle_Id", 0u } }
                                             << QVariant(QVariantMap()) << QString();
        // A spindle given by the step replaces the 0 that is sent otherwise.
        QTest::addRow("%s spindle of the instruction", name)
            << riveter << QVariantMap { { "prog", 5 }, { "spindle_Id", 2 } }
            << QVariantMap { { "pset_id", 5 }, { "spindle_Id", 2u } } << QVariant(targets) << QString();
        // Program 7 is in the list, but the read of its set is answered with MID 4. That counts as
        // an error and is logged.
        QTest::addRow("%s read refused", name) << riveter << QVariantMap { { "prog", 7 } }
                                               << QVariantMap { { "pset_id", 7 }, { "spindle_Id", 0u } } << QVariant()
                                               << QStringLiteral("ERROR: Invalid reply format");
    }
}

void TestStanleyTools::getPresetInfoShowsTheTargets()
{
    QFETCH(bool, riveter);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, sent);
    QFETCH(QVariant, presetData);
    QFETCH(QString, logLine);
    driver(riveter).setAnswer(c_sendMid, 10, ScriptedDriver::replies({ idList(11, { 5, 7 }, 3) }));
    // The answer depends on the row: a read of set 7 is refused, the others get the same targets.
    driver(riveter).setAnswer(c_sendMid, 12,
        ScriptedDriver::replies({ sent.value("pset_id") == 7 ? midAnswer(4) : parameterSet("1", "001250", "00090") }));
    LogCapture log;
    const auto exchange = run(riveter, QStringLiteral("getPresetInfo"), parameters);
    QVERIFY(!exchange->replies.isEmpty());
    QCOMPARE(exchange->replies.last().value("presetData"), presetData);
    const QList<Sent> instructions = sentTo(riveter);
    QCOMPARE(namesOf(instructions), QStringList { "getPresetData" });
    QCOMPARE(instructions.first().parameters, sent);
    QCOMPARE(instructions.first().replyTimeout, 4000);
    // Rows without an expected line make no statement about the log.
    if (!logLine.isEmpty()) {
        const QList<LogCapture::Line> lines = log.linesContaining(logLine);
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.first().text.contains(QStringLiteral("d_cmd_getPresetInfo")));
    }
}

void TestStanleyTools::initLocks_data()
{
    QTest::addColumn<bool>("riveter");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QVariant>("doneOk");
    // MID 5 confirms the lock and gives doneOk true. MID 4 refuses it, and then the reply holds no
    // "doneOk" at all, not a false one.
    for (bool riveter : { true, false }) {
        const char *name = riveter ? "riveter" : "nutrunner";
        QTest::addRow("%s locked", name) << riveter << 5 << QVariant(true);
        QTest::addRow("%s refused", name) << riveter << 4 << QVariant();
    }
}

void TestStanleyTools::initLocks()
{
    QFETCH(bool, riveter);
    QFETCH(int, answer);
    QFETCH(QVariant, doneOk);
    driver(riveter).setAnswer(c_sendMid, 42, ScriptedDriver::replies({ midAnswer(answer) }));
    LogCapture log;
    const auto exchange = run(riveter, QStringLiteral("init"), {});
    QVERIFY(!exchange->replies.isEmpty());
    QCOMPARE(exchange->replies.last().value("doneOk"), doneOk);
    const QList<Sent> sent = sentTo(riveter);
    QCOMPARE(namesOf(sent), QStringList { "setLock" });
    // Here the lock names spindle 1, in contrast to stopTightening, which sends the lock value
    // alone.
    QCOMPARE(sent.first().parameters, (QVariantMap { { "lock", 1 }, { "spindle_Id", 1 } }));
    QCOMPARE(sent.first().replyTimeout, 4000);
    // Never an unlock: the controller only ever got the lock MID.
    for (const ScriptedDriver::Record &record : driver(riveter).records(c_sendMid))
        QCOMPARE(record.parameters.value("mid_id").toInt(), 42);
    // An invalid QVariant marks the refused row, the one that must log the error.
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid reply format")), doneOk.isValid() ? 0 : 1);
}

void TestStanleyTools::nothingSentEndsAtOnce_data()
{
    QTest::addColumn<QString>("command");
    // startTightening and stopTightening are not covered by these rows.
    for (const char *command : { "init", "getDirection", "getPresetInfo", "startListening" })
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestStanleyTools::nothingSentEndsAtOnce()
{
    QFETCH(QString, command);
    // The command refuses to start, and its order says so in its one Reply
    // (without the station's texts, their identifier names the command).
    const QVariantMap reply { { "doneOk", false },
        { "errDetails", QStringLiteral("DOrder_Command_refused_to_start %1").arg(command) } };
    QElapsedTimer clock;
    clock.start();
    // The step grants 9000 ms, but the wait below gives up after 5000. A tool that let the step's
    // time run out would therefore fail here.
    const auto exchange = m_bench.send(m_orphan, command, {}, 9000);
    QVERIFY(m_bench.waitForReplies(exchange, 1, 5000));
    // Well before the step's own 9000 ms: the tool did not leave it waiting.
    QVERIFY(clock.elapsed() < 5000);
    QVariantMap first = exchange->replies.first();
    // The closing key is set aside so that the rest can be compared exactly: the reply may hold
    // nothing beyond "doneOk" and "errDetails".
    first.remove("orderFinished");
    QCOMPARE(first, reply);
    // The orphan is linked to this device, though under "controller"; the tool must not fall back
    // on that link.
    QCOMPARE(m_relay->received(IMessenger::Instruction, m_riveterDevice).size(), 0);
}

void TestStanleyTools::listenSubscribesToTheLastResults_data()
{
    bothTools();
}

void TestStanleyTools::listenSubscribesToTheLastResults()
{
    QFETCH(bool, riveter);
    const auto exchange = listen(riveter);
    QVERIFY(exchange);
    const QList<Sent> sent = sentTo(riveter);
    QCOMPARE(namesOf(sent), QStringList { "listenEventsData" });
    // The Open Protocol numbers of the last tightening result: 60 subscribes, 61 carries the
    // result, 62 acknowledges it and 63 unsubscribes. The whole map is compared, so an additional
    // parameter would fail too.
    QCOMPARE(sent.first().parameters,
        (QVariantMap { { "mid_id", 60u }, { "revision", 1 }, { "mid_param", QVariantMap() },
            { "mid_id_unsubscribe", 63u }, { "spindle_Id", 1 }, { "mid_id_result", 61 }, { "mid_id_ack", 62 },
            { "subscription", true } }));
    QCOMPARE(sent.first().replyTimeout, 4000);

    // The device's own subscription request, for the spindle the tool named.
    const ScriptedDriver::Record subscribe = driver(riveter).records(c_subscribe).first();
    QCOMPARE(subscribe.parameters.value("mid_id").toInt(), 60);
    QCOMPARE(subscribe.parameters.value("mid_id_result").toInt(), 61);
    QCOMPARE(subscribe.parameters.value("spindle_Id").toInt(), 1);

    // Stopping must reach the controller: one unsubscribe arrives at the driver, the step's order
    // closes and no subscription stays open at the driver.
    m_bench.stop(exchange);
    QVERIFY(driver(riveter).waitForRecords(QStringLiteral("unsubscribe"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(driver(riveter).openOrders(c_subscribe), 0, StationTest::c_eventuallyMs);
    QCOMPARE(driver(riveter).records(QStringLiteral("unsubscribe")).size(), 1);
    // The acceptance of the subscription is no tightening.
    QVERIFY(events(*exchange).isEmpty());
}

void TestStanleyTools::eachResultIsOneEvent_data()
{
    bothTools();
}

void TestStanleyTools::eachResultIsOneEvent()
{
    QFETCH(bool, riveter);
    // Spans the whole test, so the last line shows that none of the odd results below, such as a
    // torque of "letters", is logged as an error.
    LogCapture log;
    const auto exchange = listen(riveter);
    QVERIFY(exchange);
    ScriptedDriver &controller = driver(riveter);

    QCOMPARE(controller.push(c_subscribe, subscription(result("0000", "003", "1", "001234", "00056"))), 1);
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    // The tool's numbers go on from its earlier listenings: they never repeat.
    const quint64 first = events(*exchange).first().value("eventCountNo").toULongLong();
    // The complete event for job "0000", set "003", status "1", torque "001234" and angle "00056".
    // The job is zero, so the set gives preset 3; the numbers lose their zeros but are not scaled.
    // In the riveter's summary alone, 1234 becomes 12.34.
    QVariantMap expected { { "eventCountNo", first }, { "serialNumber", "SN-1" }, { "validityDate", "2030-01-31" },
        { "toolName", "R1" }, { "presetNo", 3u }, { "status", 1 } };
    if (riveter) {
        expected.insert("force", 1234u);
        expected.insert("stroke", 56u);
        expected.insert("abstract", "Prog 3 F 12.34N S 56");
    } else {
        expected.insert("convertedTorque", 1234u);
        expected.insert("snugTorqueAngle", 56u);
    }
    QCOMPARE(events(*exchange).first(), expected);

    // The device's keep-alive repeat, and a reply without data fields, are no tightenings.
    QCOMPARE(controller.repeat(c_subscribe), 1);
    // These replies are not waited for one by one: a stray event from them would take index 1 and
    // fail the checks on the second tightening.
    controller.push(c_subscribe, subscription());
    controller.push(c_subscribe, subscription({ { "spindleId", 1 } }));
    // Job 2 wins over the parameter set; a NOK status.
    controller.push(c_subscribe, subscription(result("02", "007", "0", "letters", "")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 2, StationTest::c_eventuallyMs);
    QVariantMap second = events(*exchange).at(1);
    // events() folds an identical repeat into its predecessor, so it is this number, first + 1,
    // that shows the repeat was not counted either.
    QCOMPARE(second.value("eventCountNo"), QVariant(first + 1));
    QCOMPARE(second.value("presetNo"), QVariant(2u));
    QCOMPARE(second.value("status"), QVariant(2));
    // The torque "letters" is no number and reads as 0 without spoiling the rest of the event.
    QCOMPARE(second.value(riveter ? "force" : "convertedTorque"), QVariant(0u));

    // Any other controller status, and a missing status (read as 0, not OK).
    QVariantMap other = result("0000", "004", "2", "1", "1");
    controller.push(c_subscribe, subscription(other));
    other.remove("9");
    controller.push(c_subscribe, subscription(other));
    // The same result again after another one is a new tightening.
    controller.push(c_subscribe, subscription(result("0000", "003", "1", "001234", "00056")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 5, StationTest::c_eventuallyMs);
    // The controller's "1" is reported as 1 and "0" as 2, while "2" is reported as 0. A missing
    // field is taken for "0" and so gives 2.
    QCOMPARE(events(*exchange).at(2).value("status"), QVariant(0));
    QCOMPARE(events(*exchange).at(3).value("status"), QVariant(2));
    QVariantMap again = events(*exchange).at(4);
    // Five tightenings carry the numbers first to first + 4 without a gap. Apart from its number,
    // the last event must equal the very first one.
    QCOMPARE(again.take("eventCountNo"), QVariant(first + 4));
    expected.remove("eventCountNo");
    QCOMPARE(again, expected);

    // Both tools share six entries. The nutrunner adds two measurements, and the riveter adds two
    // and its summary, which makes 8 and 9.
    for (const QVariantMap &event : events(*exchange))
        QCOMPARE(event.size(), riveter ? 9 : 8);
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).size(), 5);
    QCOMPARE(log.count(QStringLiteral("ERROR:")), 0);
}

void TestStanleyTools::theRiveterSummarisesEachCycle_data()
{
    QTest::addColumn<QByteArray>("force");
    QTest::addColumn<QString>("abstract");
    // The force arrives in hundredths and is shown divided by 100, without trailing zeros: 2000
    // becomes 20 and 5 becomes 0.05. With six significant digits, 123456789 / 100 = 1234567.89
    // turns into 1.23457e+06. A missing force reads as 0.
    QTest::newRow("hundredths") << QByteArray("001234") << "Prog 3 F 12.34N S 56";
    QTest::newRow("whole newtons") << QByteArray("2000") << "Prog 3 F 20N S 56";
    QTest::newRow("small") << QByteArray("5") << "Prog 3 F 0.05N S 56";
    QTest::newRow("six digits") << QByteArray("123456789") << "Prog 3 F 1.23457e+06N S 56";
    QTest::newRow("no force") << QByteArray() << "Prog 3 F 0N S 56";
}

void TestStanleyTools::theRiveterSummarisesEachCycle()
{
    QFETCH(QByteArray, force);
    QFETCH(QString, abstract);
    const auto exchange = listen(true);
    QVERIFY(exchange);
    // Job "0" leaves the choice to set "3", hence "Prog 3" in each row.
    driver(true).push(c_subscribe, subscription(result("0", "3", "1", force, "56")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).first().value("abstract"), QVariant(abstract));
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
}

void TestStanleyTools::theSummaryIsTheBareIdWithoutLanguageFiles()
{
    // Without a translator the lookup falls back to the id itself.
    QCoreApplication::removeTranslator(&m_translator);
    LogCapture log;
    const auto exchange = listen(true);
    QVERIFY(exchange);
    driver(true).push(c_subscribe, subscription(result("0", "3", "1", "1234", "56")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).first().value("abstract"), QVariant("DCmdStart_Prog_1_F_2N_S_3"));
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
    // Put back for the tests that follow, once the summary has been received and compared.
    QCoreApplication::installTranslator(&m_translator);
    // The bare id has no place markers, and QString::arg() prints a warning when it finds none to
    // replace. A count of zero shows that the numbers were not applied to it.
    QCOMPARE(log.count(QStringLiteral("QString::arg")), 0);
}

void TestStanleyTools::theNumbersGoOnAcrossListenings_data()
{
    bothTools();
}

void TestStanleyTools::theNumbersGoOnAcrossListenings()
{
    QFETCH(bool, riveter);
    // A listening that ends (a reconnection, the next step) leaves the tool's count where it was.
    driver(riveter).setAnswer(c_subscribe, ScriptedDriver::replies({ subscription() }));
    // Opens a listening with its own parameters, which listen() cannot do. Records add up within a
    // test, so it waits for one more than before; a wait for the first record would be over at
    // once on the second call.
    const auto listening = [&](const QVariantMap &parameters) {
        const int before = driver(riveter).records(c_subscribe).size();
        const auto started = m_bench.send(tool(riveter), QStringLiteral("startListening"), parameters);
        return driver(riveter).waitForRecords(c_subscribe, before + 1) ? started : nullptr;
    };
    auto exchange = listening({});
    QVERIFY(exchange);
    driver(riveter).push(c_subscribe, subscription(result("0", "3", "1", "1000", "10")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const quint64 first = events(*exchange).first().value("eventCountNo").toULongLong();
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);

    exchange = listening({});
    QVERIFY(exchange);
    // The very same result again is another tightening: the driver numbered it anew.
    QVariantMap again = result("0", "3", "1", "1000", "10");
    // Marks the otherwise equal result as a new reception.
    again.insert("receptionNo", 2);
    driver(riveter).push(c_subscribe, subscription(again));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    // The second listening starts a new exchange, yet its first event is numbered first + 1 and
    // not from the beginning.
    QCOMPARE(events(*exchange).first().value("eventCountNo"), QVariant(first + 1));
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);

    // After a restart of the station, its run's last stored number is where they go on from.
    exchange = listening({ { "lastEventCountNo", first + 40 } });
    QVERIFY(exchange);
    driver(riveter).push(c_subscribe, subscription(result("0", "3", "1", "1100", "10")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).first().value("eventCountNo"), QVariant(first + 41));
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
}

void TestStanleyTools::theControllersRecordIsKept_data()
{
    QTest::addColumn<bool>("riveter");
    QTest::addColumn<QByteArray>("torqueStatus");
    QTest::addColumn<QByteArray>("angleStatus");
    QTest::addColumn<QString>("cause");
    // Of the single statuses, 0 means too low, 1 in range and 2 too high. The cause names each
    // value out of range, so torque 0 with angle 2 gives "Torque low, angle high"; the OK row
    // expects no cause.
    for (const bool riveter : { false, true }) {
        const char *tool = riveter ? "riveter" : "nutrunner";
        QTest::addRow("%s: OK", tool) << riveter << QByteArray("1") << QByteArray("1") << QString();
        QTest::addRow("%s: torque high", tool) << riveter << QByteArray("2") << QByteArray("1") << "Torque high";
        QTest::addRow("%s: angle low", tool) << riveter << QByteArray("1") << QByteArray("0") << "Angle low";
        QTest::addRow("%s: both", tool) << riveter << QByteArray("0") << QByteArray("2") << "Torque low, angle high";
    }
}

void TestStanleyTools::theControllersRecordIsKept()
{
    QFETCH(bool, riveter);
    QFETCH(QByteArray, torqueStatus);
    QFETCH(QByteArray, angleStatus);
    QFETCH(QString, cause);
    // The causes are translated texts, so English ones are loaded for this scope.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    const auto exchange = listen(riveter);
    QVERIFY(exchange);
    // The overall status follows the row: "1" when there is no cause to report, "0" otherwise.
    QVariantMap fields = result("0", "3", cause.isEmpty() ? "1" : "0", "1234", "56");
    fields.insert("10", torqueStatus);
    fields.insert("11", angleStatus);
    fields.insert("20", QByteArray("2026-03-04:05:06:07"));
    fields.insert("23", QByteArray("0000054321"));
    driver(riveter).push(c_subscribe, subscription(fields));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = events(*exchange).first();
    // The id is read as a number and loses its leading zeros, "0000054321" becoming 54321. The
    // time stays exactly the text the controller sent.
    QCOMPARE(event.value("tighteningId"), QVariant(54321ull));
    QCOMPARE(event.value("controllerTime"), QVariant("2026-03-04:05:06:07"));
    QCOMPARE(event.value("torqueStatus"), QVariant(torqueStatus.toUInt()));
    QCOMPARE(event.value("angleStatus"), QVariant(angleStatus.toUInt()));
    QCOMPARE(event.value("nokCause").toString(), cause);
    // A missing entry also reads as empty text in the line above, so this check is needed to show
    // that an OK tightening has no "nokCause" entry at all.
    QCOMPARE(event.contains("nokCause"), !cause.isEmpty());
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
}

void TestStanleyTools::anUnreadableResultIsNoTightening_data()
{
    bothTools();
}

void TestStanleyTools::anUnreadableResultIsNoTightening()
{
    QFETCH(bool, riveter);
    // The event's "abstract" is compared with its English wording, which needs the station's
    // texts.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    LogCapture log;
    const auto exchange = listen(riveter);
    QVERIFY(exchange);
    // The driver refused a result that did not fit its layout.
    driver(riveter).push(c_subscribe, subscription({ { "unreadable", QByteArray("0001020103Station") },
        { "spindleId", 1 }, { "receptionNo", 7 } }));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = events(*exchange).first();
    // The step still gets an event, marked as unreadable, so the lost result does not pass
    // unnoticed.
    QCOMPARE(event.value("unreadable"), QVariant(true));
    QCOMPARE(event.value("abstract"), QVariant("The controller's answer could not be read"));
    // No value, no status: nobody takes it for a tightening.
    for (const char *key : { "status", "convertedTorque", "force", "presetNo" })
        QVERIFY2(!event.contains(QLatin1String(key)), key);
    QCOMPARE(event.value("toolName"), QVariant("R1"));
    QCOMPARE(log.count(QStringLiteral("ERROR: A result of the controller could not be read")), 1);
    m_bench.stop(exchange);
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
}

void TestStanleyTools::aLostSubscriptionEndsTheListening_data()
{
    bothTools();
}

void TestStanleyTools::aLostSubscriptionEndsTheListening()
{
    QFETCH(bool, riveter);
    const auto exchange = listen(riveter);
    QVERIFY(exchange);
    driver(riveter).push(c_subscribe, subscription(result("0", "3", "1", "10", "10")));
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);

    // The link to the controller falls: the device ends its listening undone.
    QCOMPARE(driver(riveter).abort(c_subscribe), 1);
    // The order closes although the step has not stopped it, and the loss adds no event to the one
    // already received.
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).size(), 1);
}

void TestStanleyTools::aRefusedSubscriptionEndsTheListening_data()
{
    bothTools();
}

void TestStanleyTools::aRefusedSubscriptionEndsTheListening()
{
    QFETCH(bool, riveter);
    // listen() cannot be used here, because it scripts an accepted subscription.
    driver(riveter).setAnswer(c_subscribe,
        ScriptedDriver::replies({ { { "is_subscripted", false }, { "response_id", 0 }, { "parameters", QVariantMap() } } }));
    const auto exchange = m_bench.send(tool(riveter), QStringLiteral("startListening"), {});
    // The step is not left waiting for tightenings that cannot come.
    QTRY_VERIFY_WITH_TIMEOUT(closed(*exchange), StationTest::c_eventuallyMs);
    QVERIFY(events(*exchange).isEmpty());
    // The refused subscription must not stay open at the driver either.
    QTRY_COMPARE_WITH_TIMEOUT(driver(riveter).openOrders(c_subscribe), 0, StationTest::c_eventuallyMs);
}

// Provides a QCoreApplication without a GUI, which is enough for the translator and the timed
// waits. The test class has Q_OBJECT in a .cpp file, so its generated moc code has to be included
// after it.
QTEST_GUILESS_MAIN(TestStanleyTools)
#include "tst_stanley_tools.moc"
