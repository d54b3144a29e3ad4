/*
 * Runs the device plug-ins above scripted drivers and checks both sides: what reaches the driver
 * and what the tool gets back. initTestCase() loads three plug-ins and adds the devices that the
 * test functions share; init() clears the drivers' answers and records before each run, but leaves
 * the devices as they are. A typical case scripts an answer, sends a command through the bench,
 * then compares the reply, the driver's records and the captured log. State kept by a device
 * carries over, so the order of the functions matters for the generation-1 device.
 */
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/station_texts.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;

namespace {

// The same id that PDeviceQuendo declares in its identity; loadsBesideTheOpenProtocolDevices()
// compares it with the loaded instance.
const QUuid c_quendoId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_stanleyId(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_openProtocolId(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));

// A channel with a write type and no read type, hence one that resolve() accepts for writing only.
QVariantMap writeChannel(int address)
{
    return { { "register", address }, { "writeRegisterType", "singleRegister" } };
}

} // namespace

/*
 * The Quendo device loaded from its file by the real manager, above the
 * scripted test driver: what it asks of its driver, and what it makes of
 * every kind of answer.
 */
class TestPDeviceQuendo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loadsBesideTheOpenProtocolDevices_data();
    void loadsBesideTheOpenProtocolDevices();
    void anUnconfiguredChannelIsNotWritten_data();
    void anUnconfiguredChannelIsNotWritten();
    void theProgramGoesToTheConfiguredGenerationsChannel();
    void programReplies_data();
    void programReplies();
    void generation1ListeningMarksTheEventCounter();
    void generation2ListeningDecodesByTheKeyTable();
    void directionReplies_data();
    void directionReplies();
    // Qt Test runs the slots in declaration order. This one turns the generation-1 device into a
    // generation-2 one, so cases that need its generation-1 channels must stand before it.
    void identificationItemsAndProperties();
    void aFailingDriverEndsTheInstructionUndone_data();
    void aFailingDriverEndsTheInstructionUndone();
    void aSecondDeviceOnAConnectedDriverConnects();

private:
    DeviceBench m_bench;
    QUuid m_generation2Id = QUuid::createUuid();
    // Configured without a generation, so it uses the plain channel names until an identification
    // fixes one.
    QUuid m_generation1Id = QUuid::createUuid();
    QUuid m_stanleyObjectId = QUuid::createUuid();
    QUuid m_openProtocolObjectId = QUuid::createUuid();
};

void TestPDeviceQuendo::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")),
        StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_device_open_protocol")) }));
    // Both Quendo devices get the same channels, so the register reached depends on the generation
    // alone: a program goes to 20 or 1020. "directionChange" has no plain entry, which
    // anUnconfiguredChannelIsNotWritten() relies on.
    const QVariantMap channels { { "presetChange", writeChannel(20) }, { "presetChangeV2", writeChannel(1020) },
        { "directionChangeV2", writeChannel(1041) },
        { "eventDataV2",
            QVariantMap { { "register", 1000 }, { "size", 4 }, { "readRegisterType", "inputRegisters" } } },
        { "eventData",
            QVariantMap { { "register", 100 }, { "size", 3 }, { "readRegisterType", "holdingRegisters" } } } };
    // Addresses are absolute. The eventDataV2 block covers 1000 to 1003, so "torque" takes its
    // second and third registers, while "beyond" ends at 1004, one past the block.
    const QVariantList keysV2 {
        QVariantMap { { "parameter_name", "eventCountNo" }, { "start_address", 1000 }, { "end_address", 1000 },
            { "type", "int" } },
        QVariantMap {
            { "parameter_name", "torque" }, { "start_address", 1001 }, { "end_address", 1002 }, { "type", "float" } },
        QVariantMap {
            { "parameter_name", "beyond" }, { "start_address", 1003 }, { "end_address", 1004 }, { "type", "list" } },
    };
    QVERIFY(m_bench.addDevice(c_quendoId, m_generation2Id,
        { { "softwareVersion", 2 }, { "channels", channels },
            { "parameters", QVariantMap { { "eventDataKeysV2", keysV2 } } } }));
    // No "softwareVersion" here, unlike above: generationSuffix() then logs its critical line and
    // answers the empty suffix.
    QVERIFY(m_bench.addDevice(c_quendoId, m_generation1Id,
        { { "channels", channels },
            { "parameters",
                QVariantMap { { "eventDataKeys", QVariantList { "eventCountNo", "status", "torque" } } } } }));
    QVERIFY(m_bench.addDevice(c_stanleyId, m_stanleyObjectId));
    QVERIFY(m_bench.addDevice(c_openProtocolId, m_openProtocolObjectId));
}

void TestPDeviceQuendo::init()
{
    // Qt Test calls this before each data row too, so an answer scripted for one row cannot serve
    // the next, and records counted in a test are its own.
    for (ScriptedDriver *driver : m_bench.drivers()) {
        driver->clearAnswers();
        driver->clearRecords();
    }
}

void TestPDeviceQuendo::loadsBesideTheOpenProtocolDevices_data()
{
    QTest::addColumn<QUuid>("objectId");
    QTest::addColumn<QUuid>("pluginId");
    QTest::addColumn<QStringList>("commands");
    const QStringList openProtocol { "connect", "init", "getInfo", "setProgram", "setLock", "getDirection",
        "getPresetData", "listenEventsData" };
    QTest::newRow("Quendo") << m_generation2Id << c_quendoId
                            << QStringList { "connect", "init", "getInfo", "setDirection", "setProgram",
                                   "SetTriggerProgram", "setLock", "setLockScreen", "listenEventsData",
                                   "listenMotorRunState", "getPresetData", "backup", "restoreBackup", "resetAlarm",
                                   "getRegister" };
    QTest::newRow("STANLEY") << m_stanleyObjectId << c_stanleyId << openProtocol;
    QTest::newRow("generic Open Protocol") << m_openProtocolObjectId << c_openProtocolId << openProtocol;
}

void TestPDeviceQuendo::loadsBesideTheOpenProtocolDevices()
{
    QFETCH(QUuid, objectId);
    QFETCH(QUuid, pluginId);
    QFETCH(QStringList, commands);
    DAbstractPlugin *instance = m_bench.manager().instanceOf(objectId);
    QVERIFY(instance);
    QCOMPARE(instance->pluginUuid(), pluginId);
    QCOMPARE(int(instance->pluginType()), 0x44657669);
    // found tells a property that is set from one that is absent, which the comparison with an
    // empty text could not.
    bool found = false;
    const QVariant typeName = instance->getProperty(QStringLiteral("typeName"), &found);
    QVERIFY(found);
    QCOMPARE(typeName.toString(), QString());
    QStringList declared = m_bench.manager().manager()->getElement(objectId)->pluginCommandList();
    // Sorted on both sides, the lists compare regardless of declaration order, and a command too
    // many fails as surely as one too few.
    declared.sort();
    commands.sort();
    QCOMPARE(declared, commands);
}

void TestPDeviceQuendo::anUnconfiguredChannelIsNotWritten_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reason");
    // The reason must be the sentence of resolve() with the label filled in: "directionChange"
    // reads "Direction change" in English, and both sentence and label are translated.
    QTest::newRow("English") << "en_GB" << "the channel \"Direction change\" is not configured";
    QTest::newRow("French") << "fr_FR" << "la voie « Changement de sens » n'est pas configurée";
}

void TestPDeviceQuendo::anUnconfiguredChannelIsNotWritten()
{
    QFETCH(QString, language);
    QFETCH(QString, reason);
    // Only for this case: the other cases read the texts' identifiers.
    const StationTest::ScopedStationTexts texts(language);
    QVERIFY(texts.isLoaded());
    ScriptedDriver &driver = m_bench.driver(m_generation1Id);
    // Scripted to accept, so that a write slipping through would come back as done and fail the
    // checks below.
    driver.setAnswer("write", ScriptedDriver::replies({ { { "values", QVariantList { 1 } } } }));
    StationTest::LogCapture log;
    // Only the generation-2 direction channel is configured: without it, register 0 would be written.
    const auto exchange = m_bench.send(m_generation1Id, "setDirection", { { "direction", 1 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(false));
    // The log names the command and the channel by their ids.
    QCOMPARE(log.count("ERROR: channel \"directionChange\" is not configured, nothing is sent"), 1);
    const auto refusals = log.linesContaining(QStringLiteral("refused to start"));
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().text.contains(QStringLiteral("setDirection")), qPrintable(refusals.first().text));
    // The caller, and through it the operator, reads which channel is
    // missing, named as a person names it, in the station's language.
    QCOMPARE(exchange->replies.first().value("errDetails").toString(), reason);
    // resolve() refuses before sendToDriver() is reached, so the driver has no write on record.
    QVERIFY(driver.records("write").isEmpty());
}

void TestPDeviceQuendo::theProgramGoesToTheConfiguredGenerationsChannel()
{
    for (ScriptedDriver *driver : m_bench.drivers())
        driver->setAnswer("write", ScriptedDriver::replies({ { { "values", QVariantList { 1 } } } }));
    StationTest::LogCapture log;
    QCOMPARE(m_bench.ask(m_generation2Id, "setProgram", { { "program", 5 } }).value("doneOk"), QVariant(true));
    ScriptedDriver &generation2 = m_bench.driver(m_generation2Id);
    QVERIFY(generation2.waitForRecords("write", 1));
    const ScriptedDriver::Record write = generation2.records("write").first();
    // Generation 2 turns "presetChange" into "presetChangeV2", register 1020, and the program
    // number travels unchanged as the data.
    QCOMPARE(write.parameters.value("register").toInt(), 1020);
    QCOMPARE(write.parameters.value("data").toInt(), 5);
    QCOMPARE(write.parameters.value("registerType"), QVariant("singleRegister"));
    // The 3000 ms of sendToDriver(), as the request names no "replyTimeout" of its own; with one
    // of 1000 the driver gets 900, as the silent-driver rows further down show.
    QCOMPARE(write.replyTimeout, 3000);
    // Checked before the generation-1 device is used: the same capture must hold exactly one such
    // line afterwards.
    QCOMPARE(log.count("ERROR: version number is not found. using version 1"), 0);

    QCOMPARE(m_bench.ask(m_generation1Id, "setProgram", { { "program", 5 } }).value("doneOk"), QVariant(true));
    ScriptedDriver &generation1 = m_bench.driver(m_generation1Id);
    QVERIFY(generation1.waitForRecords("write", 1));
    // Without a known generation the plain "presetChange" is used, register 20, at the price of
    // the critical line counted below.
    QCOMPARE(generation1.records("write").first().parameters.value("register").toInt(), 20);
    QCOMPARE(log.count("ERROR: version number is not found. using version 1"), 1);
}

void TestPDeviceQuendo::programReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    // A QVariant and not a bool because three outcomes count: true, false, and an invalid value
    // where the reply carries no usable doneOk.
    QTest::addColumn<QVariant>("doneOk");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("acknowledged") << QVariantMap { { "values", QVariantList { 1 } } } << QVariant(true) << "";
    // A driver value of 0 is a clear refusal and gives false; the malformed replies further down
    // give no result at all, plus a log line.
    QTest::newRow("refused") << QVariantMap { { "values", QVariantList { 0 } } } << QVariant(false) << "";
    QTest::newRow("first value counts") << QVariantMap { { "values", QVariantList { 1, 7 } } } << QVariant(true) << "";
    QTest::newRow("values as text") << QVariantMap { { "values", "1" } } << QVariant()
                                    << "ERROR: Values list in reply data is not in the correct format";
    QTest::newRow("no values") << QVariantMap() << QVariant() << "ERROR: Reply data is not in the correct format";
    QTest::newRow("empty values") << QVariantMap { { "values", QVariantList() } } << QVariant()
                                  << "ERROR: Reply Values list is empty";
}

void TestPDeviceQuendo::programReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariant, doneOk);
    QFETCH(QString, logLine);
    m_bench.driver(m_generation2Id).setAnswer("write", ScriptedDriver::replies({ reply }));
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(m_generation2Id, "setProgram", { { "program", 5 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value("doneOk"), doneOk);
    // A row without a line makes no claim about the log, so unexpected lines do not fail it.
    if (!logLine.isEmpty())
        QCOMPARE(log.count(logLine), 1);
}

void TestPDeviceQuendo::generation1ListeningMarksTheEventCounter()
{
    ScriptedDriver &driver = m_bench.driver(m_generation1Id);
    const auto listening = m_bench.send(m_generation1Id, "listenEventsData", {});
    QVERIFY(driver.waitForRecords("listen", 1));
    const QVariantMap listen = driver.records("listen").first().parameters;
    // The request names no register: address, size and type come from the plain "eventData"
    // channel, as this device has no generation yet.
    QCOMPARE(listen.value("register").toInt(), 100);
    QCOMPARE(listen.value("dataSize").toInt(), 3);
    QCOMPARE(listen.value("registerType"), QVariant("holdingRegisters"));
    QCOMPARE(listen.value("recurrentInterval").toInt(), 100);

    StationTest::LogCapture log;
    const auto reading = [&](const QVariantList &values) {
        return driver.push("listen", { { "values", values } }) == 1;
    };
    // The first reading after the start is marked by an eventCountNo of -1 in place of 57; the
    // other values pass unchanged.
    QVERIFY(reading({ 57, 1, 1250 }));
    QVERIFY(m_bench.waitForReplies(listening, 1));
    QCOMPARE(listening->replies.at(0).value("values").toMap(),
        (QVariantMap { { "eventCountNo", -1 }, { "status", 1 }, { "torque", 1250 } }));
    // The same counter again, then a new one. If 57 were relayed twice, it would take the place
    // at(1), where 58 is expected.
    QVERIFY(reading({ 57, 1, 1250 }));
    QVERIFY(reading({ 58, 2, 900 }));
    QVERIFY(m_bench.waitForReplies(listening, 2));
    // The repeated reading brought nothing new.
    QCOMPARE(listening->replies.at(1).value("values").toMap(),
        (QVariantMap { { "eventCountNo", 58 }, { "status", 2 }, { "torque", 900 } }));
    // Two values for a three-register block cannot be matched with the keys: the tool still gets a
    // reply, but without "values", and the log says why.
    QVERIFY(reading({ 58, 2 }));
    QVERIFY(m_bench.waitForReplies(listening, 3));
    QVERIFY(!listening->replies.at(2).value("values").isValid());
    QCOMPARE(log.count("ERROR: Command returns unwaited number of data : 2 expected 3"), 1);
    // Listening goes on until it is stopped, and init() does not end it; left open, it would run
    // into the tests that follow.
    m_bench.stop(listening);
}

void TestPDeviceQuendo::generation2ListeningDecodesByTheKeyTable()
{
    ScriptedDriver &driver = m_bench.driver(m_generation2Id);
    const auto listening = m_bench.send(m_generation2Id, "listenEventsData", {});
    QVERIFY(driver.waitForRecords("listen", 1));
    QCOMPARE(driver.records("listen").first().parameters.value("registerType"), QVariant("inputRegisters"));
    StationTest::LogCapture log;
    // 1.0 as IEEE 754 single: 0x3F80 0x0000; a reading wrapped in a map counts as the plain list.
    QCOMPARE(
        driver.push("listen", { { "values", QVariantMap { { "values", QVariantList { 3, 0x3F80, 0, 9 } } } } }), 1);
    QVERIFY(m_bench.waitForReplies(listening, 1));
    const QVariantMap values = listening->replies.first().value("values").toMap();
    QCOMPARE(values.value("eventCountNo").toInt(), -1);
    // Registers 1001 and 1002 hold 0x3F80 and 0, high word first, together 1.0. It is reported as
    // 100, so the float arrives multiplied by a hundred.
    QCOMPARE(values.value("torque").toInt(), 100);
    // An entry beyond the block is reported without a value and stops no other.
    QVERIFY(values.contains("beyond"));
    QVERIFY(!values.value("beyond").isValid());
    // One line, for "beyond" alone: its offsets 3 to 4 leave the four values, whose last offset is
    // 3.
    QCOMPARE(log.count("ERROR: cannot parse modbus value, index is incorrect"), 1);
    m_bench.stop(listening);
}

void TestPDeviceQuendo::directionReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QVariant>("doneOk");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("applied") << QVariantMap { { "values", QVariantList { 1 } } } << QVariant(true) << "";
    // Unlike setProgram, a 0 here gives no valid doneOk, only the log line.
    QTest::newRow("not applied") << QVariantMap { { "values", QVariantList { 0 } } } << QVariant()
                                 << "ERROR: Direction not applied";
    QTest::newRow("no values") << QVariantMap() << QVariant() << "";
    QTest::newRow("empty values") << QVariantMap { { "values", QVariantList() } } << QVariant()
                                  << "ERROR: Direction reply values are not a list with a first value";
}

void TestPDeviceQuendo::directionReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariant, doneOk);
    QFETCH(QString, logLine);
    ScriptedDriver &driver = m_bench.driver(m_generation2Id);
    driver.setAnswer("write", ScriptedDriver::replies({ reply }));
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(m_generation2Id, "setDirection", { { "direction", 1 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value("doneOk"), doneOk);
    QVERIFY(driver.waitForRecords("write", 1));
    // Checked for each row: the command has to reach the generation-2 channel and send its
    // direction, whatever the driver answers afterwards.
    QCOMPARE(driver.records("write").first().parameters.value("register").toInt(), 1041);
    QCOMPARE(driver.records("write").first().parameters.value("data").toInt(), 1);
    if (!logLine.isEmpty())
        QCOMPARE(log.count(logLine), 1);
}

void TestPDeviceQuendo::identificationItemsAndProperties()
{
    ScriptedDriver &driver = m_bench.driver(m_generation1Id);
    const QByteArray block = QByteArray::fromHex("000000010003"
                                                 "0FAC"
                                                 "0102030405");
    // Answers with the raw bytes under "info", inside the reply's own "deviceInformation" map;
    // turning them into items is the device's work.
    driver.setAnswer("deviceInformation",
        ScriptedDriver::replies({ { { "deviceInformation", QVariantMap { { "info", block } } } } }));
    const QVariantList items = m_bench.ask(m_generation1Id, "getInfo", {}).value("deviceInformation").toList();
    QVERIFY(driver.waitForRecords("deviceInformation", 1));
    QCOMPARE(driver.records("deviceInformation").first().replyTimeout, 3000);
    QStringList ids;
    QStringList names;
    for (const QVariant &item : items) {
        ids << item.toMap().value("id").toString();
        names << item.toMap().value("name").toString();
    }
    QCOMPARE(
        ids, (QStringList { "controllerModel", "screwdriverModel", "version", "screwdriverSN", "softwareVersion" }));
    // No station texts are loaded in this case, so the names come back as their identifiers
    // instead of readable words.
    QCOMPARE(names,
        (QStringList { "DCmdGetInfo_Controller_model", "DCmdGetInfo_Screwdriver_model", "DCmdGetInfo_Version",
            "DCmdGetInfo_Screwdriver_S_N", "DCmdGetInfo_Software_version" }));
    QCOMPARE(items.at(1).toMap().value("value"), items.at(0).toMap().value("value"));

    // The instance now writes through the generation-2 channels, silently.
    driver.setAnswer("write", ScriptedDriver::replies({ { { "values", QVariantList { 1 } } } }));
    StationTest::LogCapture log;
    QCOMPARE(m_bench.ask(m_generation1Id, "setProgram", { { "program", 6 } }).value("doneOk"), QVariant(true));
    QVERIFY(driver.waitForRecords("write", 1));
    // Before the identification the same command went to register 20; the generation it stored now
    // selects "presetChangeV2".
    QCOMPARE(driver.records("write").first().parameters.value("register").toInt(), 1020);
    // Silent because generationSuffix() now finds the property, although the configuration still
    // has no generation.
    QCOMPARE(log.count("ERROR: version number is not found. using version 1"), 0);
}

void TestPDeviceQuendo::aFailingDriverEndsTheInstructionUndone_data()
{
    QTest::addColumn<QUuid>("objectId");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    // The command to wait for at the driver differs by device: a Quendo writes a register, the
    // other two send through "sendMid".
    QTest::addColumn<QString>("driverCommand");
    QTest::addColumn<bool>("answersWithAnError");

    const QVariantMap program { { "program", 5 } };
    QTest::newRow("Quendo setProgram, driver answers with an Error")
        << m_generation2Id << "setProgram" << program << "write" << true;
    QTest::newRow("Quendo setProgram, driver stays silent")
        << m_generation2Id << "setProgram" << program << "write" << false;
    QTest::newRow("STANLEY setProgram, driver answers with an Error")
        << m_stanleyObjectId << "setProgram" << program << "sendMid" << true;
    QTest::newRow("STANLEY setProgram, driver stays silent")
        << m_stanleyObjectId << "setProgram" << program << "sendMid" << false;
    QTest::newRow("generic getInfo, driver answers with an Error")
        << m_openProtocolObjectId << "getInfo" << QVariantMap() << "sendMid" << true;
    QTest::newRow("generic getInfo, driver stays silent")
        << m_openProtocolObjectId << "getInfo" << QVariantMap() << "sendMid" << false;
}

void TestPDeviceQuendo::aFailingDriverEndsTheInstructionUndone()
{
    QFETCH(QUuid, objectId);
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, driverCommand);
    QFETCH(bool, answersWithAnError);

    ScriptedDriver &driver = m_bench.driver(objectId);
    // No answer scripted means a silent driver, since init() has removed the earlier ones; the
    // shortened time-out keeps such a row brief.
    if (answersWithAnError)
        driver.setAnswer(driverCommand, ScriptedDriver::error(1));
    else
        // The tool's own reply time-out gives the driver 900 ms.
        parameters.insert("replyTimeout", 1000);
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(objectId, command, parameters);
    // Proves the instruction got as far as the driver, so the undone end comes from its failure
    // and not from a refusal before sending.
    QVERIFY(driver.waitForRecords(driverCommand, 1));
    QVERIFY(m_bench.waitForReplies(exchange, 1, StationTest::c_eventuallyMs));
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(false));
    QVERIFY(!exchange->replies.first().value("cmd_success").toBool());
    if (answersWithAnError) {
        // Ended by the Error itself, not by the 3000 ms the driver was given.
        QCOMPARE(driver.records(driverCommand).first().replyTimeout, 3000);
        QCOMPARE(log.linesContaining(QStringLiteral(") answered with the error 1 by")).size(), 1);
    } else {
        QCOMPARE(driver.records(driverCommand).first().replyTimeout, 900);
    }
    QCOMPARE(log.linesContaining(QStringLiteral("ended undone: the command ends with doneOk false")).size(), 1);

    // It ends once: nothing more reaches the tool, and nothing more is asked of the driver.
    QVERIFY(!m_bench.waitForReplies(exchange, 2, 600));
    // The wait above is meant to run out, which costs each of the six rows 600 ms. One record
    // afterwards shows that the command was not repeated.
    QCOMPARE(driver.records(driverCommand).size(), 1);
}

void TestPDeviceQuendo::aSecondDeviceOnAConnectedDriverConnects()
{
    // The driver below the generation-2 device is up already: the second
    // device sees no change of its state, and must count itself connected.
    const QUuid second = QUuid::createUuid();
    // Placed beside the generation-2 device, on a driver already connected. Its one channel,
    // "presetChangeV2", is what setProgram needs on generation 2.
    QVERIFY(m_bench.addDeviceBeside(c_quendoId, second, m_generation2Id,
        { { "softwareVersion", 2 }, { "channels", QVariantMap { { "presetChangeV2", writeChannel(1020) } } } }));
    ScriptedDriver &driver = m_bench.driver(second);
    driver.setAnswer("write", ScriptedDriver::replies({ { { "values", QVariantList { 1 } } } }));
    QCOMPARE(m_bench.ask(second, "setProgram", { { "program", 6 } }).value("doneOk"), QVariant(true));
    QCOMPARE(driver.records("write").first().parameters.value("data").toInt(), 6);
}

// Builds a QCoreApplication without a GUI, so the tests run on a machine without a display.
QTEST_GUILESS_MAIN(TestPDeviceQuendo)
#include "tst_p_device_quendo.moc"
