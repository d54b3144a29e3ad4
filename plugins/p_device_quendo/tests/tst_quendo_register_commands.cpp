/*
 * Sends register commands to a device plug-in and checks both ends: the instructions a scripted
 * driver recorded and the replies the caller got. One device and its driver serve all the tests;
 * init() puts answers, records, identity and saved trigger values back to a known state before
 * each test and each data row, so a test scripts just the answers it needs. send() hands back an
 * exchange whose replies can be watched, ask() the results of one request. The restore tests also
 * write a backup file and follow the "statusData" reports up to a final "doneOk" code.
 */
#include "device_bench.h"
#include "scripted_driver.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using Exchange = StationTest::DeviceBench::Exchange;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QString c_values = QStringLiteral("values");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_statusData = QStringLiteral("statusData");
// The reply timeout expected on the driver's instructions when the caller names none.
constexpr int c_timeoutMs = 3000;

// The caller names the type field because a channel keeps its register type under one key for
// reading and another for writing.
QVariantMap channel(int address, const QString &typeField, const QString &type)
{
    return { { QStringLiteral("register"), address }, { typeField, type } };
}

QVariantMap readChannel(int address)
{
    return channel(address, QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters"));
}

QVariantMap writeChannel(int address)
{
    return channel(address, QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister"));
}

QVariantMap sized(int size)
{
    return { { QStringLiteral("size"), size } };
}

//! Both generations' channels: the first at the second's addresses minus 1000.
QVariantMap channels()
{
    // The plain names serve the first generation, "V2" and "V3" the later ones, and "Gen1V1" the
    // first generation with a 1.x firmware. As the addresses of such variants differ, the recorded
    // register tells which name was looked up.
    return { { QStringLiteral("lockChange"), writeChannel(40) }, { QStringLiteral("lockChangeV2"), writeChannel(1040) },
        { QStringLiteral("motorRun"), readChannel(44) }, { QStringLiteral("motorRunV2"), readChannel(1044) },
        { QStringLiteral("motorRunV3"), readChannel(2044) }, { QStringLiteral("lockScreen"), writeChannel(45) },
        { QStringLiteral("lockScreenGen1V1"), writeChannel(46) },
        { QStringLiteral("lockScreenV2"), writeChannel(1045) },
        { QStringLiteral("noRegister"), QVariantMap { { QStringLiteral("readRegisterType"), "holdingRegisters" } } },
        { QStringLiteral("beyond"), readChannel(70000) }, { QStringLiteral("currentPreset"), sized(5) },
        { QStringLiteral("currentPresetV2"), sized(20) }, { QStringLiteral("currentPresetV3"), sized(5000) },
        { QStringLiteral("torqueUnitGen1V1"), readChannel(11) }, { QStringLiteral("torqueUnitV2"), readChannel(12) } };
}

//! The identification block of a second-generation controller (firmware 4.01.2).
const QByteArray c_secondGeneration = QByteArray::fromHex("00000001000310AC0102030405");
//! The identification block of a first-generation controller with a 1.x firmware (1.50.0).
const QByteArray c_firstGenerationV1 = QByteArray::fromHex("00000001000305DCE707050C");

// Wraps the block as the driver's answer to "deviceInformation", with the raw bytes under "info";
// the device derives its identification from them.
QVariantMap identification(const QByteArray &block)
{
    return ScriptedDriver::replies(
        { { { QStringLiteral("deviceInformation"), QVariantMap { { QStringLiteral("info"), block } } } } });
}

QVariantMap answering(const QVariantMap &reply)
{
    return ScriptedDriver::replies({ reply });
}

// The form in which the driver returns registers. For a write the list holds the acknowledgement:
// 1 for accepted, 0 for refused.
QVariantMap values(const QVariantList &list)
{
    return { { c_values, list } };
}

} // namespace

/*
 * The Quendo device plug-in loaded from its built file by the real manager,
 * over the real bus, with the scripted test driver as its lower element
 * "driver": what each register command sends, and what it makes of the
 * driver's answers.
 */
class TestQuendoRegisterCommands : public QObject
{
    Q_OBJECT

private:
    QSharedPointer<Exchange> send(const QString &command, const QVariantMap &parameters, bool recurrent = false);
    QVariantMap ask(const QString &command, const QVariantMap &parameters = QVariantMap());
    //! Stores the identification items on the device, as a first "getInfo" does.
    void setIdentity(const QVariant &generation, const QVariant &firmware, const QString &model);
    void setDeviceProperty(const QString &name, const QVariant &value);
    QVariant deviceProperty(const QString &name);
    //! The parameters of the recorded instructions \a command.
    QList<QVariantMap> sent(const QString &command) const;
    //! A backup file of registers 1 to \a last, valued address × 5 except \a overrides.
    QString writeBackup(
        const QString &model, int last, const QMap<int, QString> &overrides = {}, const QString &extraLine = QString());
    //! The controller model the second-generation block reports.
    QString secondGenerationModel();
    QSharedPointer<Exchange> restore(const QVariantMap &parameters);
    //! The last "statusData" of \a exchange once one with "doneOk" \a atLeast came.
    QVariantMap statusOnceAtLeast(const QSharedPointer<Exchange> &exchange, int atLeast);

    // Holds the backup files. Being declared before m_station it is destroyed after it, so the
    // files outlast the device that reads them.
    QTemporaryDir m_root;
    StationTest::DeviceBench m_station;
    QUuid m_deviceObject = QUuid::createUuid();
    // Obtained from m_station and not deleted here. It is null until initTestCase() has added the
    // device.
    ScriptedDriver *m_driver = nullptr;
    // The model as read once by secondGenerationModel(). init() leaves it alone, since the block
    // it comes from is constant.
    QString m_model;

private slots:
    void initTestCase();
    void init();

    void lockWritesTheCodeAndReportsTheState_data();
    void lockWritesTheCodeAndReportsTheState();
    void lockRefusesWhatIsNoLockCode_data();
    void lockRefusesWhatIsNoLockCode();
    void unacknowledgedLockSetsNoResult_data();
    void unacknowledgedLockSetsNoResult();
    void lockFollowsTheGeneration_data();
    void lockFollowsTheGeneration();

    void screenLockChoosesChannelAndValue_data();
    void screenLockChoosesChannelAndValue();
    void screenLockReportsOnlyOneValueReplies_data();
    void screenLockReportsOnlyOneValueReplies();

    void registerReadGoesToTheNamedChannel();
    void registerReadRefusesUnusableChannels_data();
    void registerReadRefusesUnusableChannels();

    void motorRunReportsEveryReading();

    void triggerProgramSavesThenWritesProgram15();
    void triggerProgramReadsOneRegisterAtATime();
    void triggerProgramKeepsUnrestoredValues();
    void triggerProgramResetWithNothingSavedFails();
    void triggerProgramStopsOnARefusal_data();
    void triggerProgramStopsOnARefusal();
    void triggerProgramRefusesAnUnfitBlock_data();
    void triggerProgramRefusesAnUnfitBlock();

    void restoreWritesTheSelectedRegistersInOrder_data();
    void restoreWritesTheSelectedRegistersInOrder();
    void restoreReportsProgressOnEvenPercentages();
    void restoreRefusesBeforeWriting_data();
    void restoreRefusesBeforeWriting();
    void restoreStopsAtARefusedWrite();
    void restoreRefusesAnUnreadableTorqueUnit_data();
    void restoreRefusesAnUnreadableTorqueUnit();
};

QSharedPointer<Exchange> TestQuendoRegisterCommands::send(
    const QString &command, const QVariantMap &parameters, bool recurrent)
{
    Q_UNUSED(recurrent)
    return m_station.send(m_deviceObject, command, parameters);
}

QVariantMap TestQuendoRegisterCommands::ask(const QString &command, const QVariantMap &parameters)
{
    return m_station.ask(m_deviceObject, command, parameters);
}

void TestQuendoRegisterCommands::setDeviceProperty(const QString &name, const QVariant &value)
{
    DAbstractPlugin *device = m_station.manager().instanceOf(m_deviceObject);
    // The device lives in another thread, so the property is set there. The blocking connection
    // returns once the lambda has run, which means that a command sent next finds the new value.
    // Called from the device's own thread it would deadlock.
    QMetaObject::invokeMethod(
        device, [device, name, value] { device->setProperty(name, value, true); }, Qt::BlockingQueuedConnection);
}

QVariant TestQuendoRegisterCommands::deviceProperty(const QString &name)
{
    DAbstractPlugin *device = m_station.manager().instanceOf(m_deviceObject);
    QVariant value;
    // Capturing value by reference relies on the blocking connection: with a plain queued one, the
    // function could have returned before the lambda wrote to it.
    QMetaObject::invokeMethod(
        device, [device, name, &value] { value = device->getProperty(name, nullptr); }, Qt::BlockingQueuedConnection);
    return value;
}

// An invalid QVariant stands for an item the device does not know, which the generation and screen
// lock tests use for their "not found" rows.
void TestQuendoRegisterCommands::setIdentity(const QVariant &generation, const QVariant &firmware, const QString &model)
{
    // The generation picks the channel names: with 2, "lockChange" is looked up as "lockChangeV2",
    // with 1 or 0 under its plain name.
    setDeviceProperty(QStringLiteral("softwareVersion"), generation);
    setDeviceProperty(QStringLiteral("version"), firmware);
    setDeviceProperty(QStringLiteral("controllerModel"), model);
}

// Keeps the order in which the driver recorded the instructions; the restore tests need it to
// check that registers are written in ascending order.
QList<QVariantMap> TestQuendoRegisterCommands::sent(const QString &command) const
{
    QList<QVariantMap> parameters;
    for (const ScriptedDriver::Record &record : m_driver->records(command))
        parameters.append(record.parameters);
    return parameters;
}

void TestQuendoRegisterCommands::initTestCase()
{
    QVERIFY(m_root.isValid());
    // A name lists one or more register ranges, both ends included, and they need not ascend.
    // "extra" comes into play when the controller's parameters are asked for. "preset" and
    // "presetA" have no number, so registers 25 and 26 are expected in no restore, and "preset12"
    // must be matched by its whole number, not as preset 1.
    const QVariantMap configurations {
        { QStringLiteral("QNgen2_config"),
            QStringLiteral("\"preset1\": [10-12]; \"preset2\": [20-21], [5-5]; \"extra\": [1-3]; \"preset\": [25-25]; "
                           "\"presetA\": [26-26]; \"preset12\": [27-27];") },
        { QStringLiteral("QNgen1V1_config"), QStringLiteral("\"backup_range\": [1-2000]; \"preset1\": [10-12];") }
    };
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")) }));
    QVERIFY(m_station.addDevice(c_deviceId, m_deviceObject,
        { { QStringLiteral("channels"), channels() }, { QStringLiteral("parameters"), configurations } }));
    // Fetched once and kept, so the tests talk to the same driver object and depend on init() to
    // clear it.
    m_driver = &m_station.driver(m_deviceObject);
}

void TestQuendoRegisterCommands::init()
{
    // An answer left by an earlier test would reply to instructions that a later one needs
    // unanswered, as triggerProgramReadsOneRegisterAtATime() does.
    m_driver->clearAnswers();
    m_driver->clearRecords();
    // The starting point is a second-generation controller. Setting it here also undoes what
    // "getInfo" stored on the device during a restore test.
    setIdentity(2, 4012, QStringLiteral("QN controller"));
    // An empty list means that nothing is saved. A leftover would make the next trigger run skip
    // its six reads.
    setDeviceProperty(QStringLiteral("triggerBackupRegister"), QVariantList());
}

// Lock ------------------------------------------------------------------------

void TestQuendoRegisterCommands::lockWritesTheCodeAndReportsTheState_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<bool>("unlockLoosening");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("fasteningLocked");
    QTest::addColumn<bool>("looseningLocked");

    // Code 1 locks both directions, 2 loosening and 3 fastening. The status names the direction
    // that is still free, so code 2 reports "fastening".
    QTest::newRow("unlock") << 0 << false << 0 << "unlocked" << false << false;
    QTest::newRow("both") << 1 << false << 1 << "locked" << true << true;
    QTest::newRow("loosening locked") << 2 << false << 2 << "fastening" << false << true;
    QTest::newRow("fastening locked") << 3 << false << 3 << "loosening" << true << false;
    // With "unlockLoosening" the loosening lock is taken out of the code before it is written: 1
    // becomes 3, 2 becomes 0, and 0 and 3 stay as they are. Status and flags follow the code
    // written, not the one asked for.
    QTest::newRow("both, loosening free") << 1 << true << 3 << "loosening" << true << false;
    QTest::newRow("loosening locked, loosening free") << 2 << true << 0 << "unlocked" << false << false;
    QTest::newRow("unlock, loosening free") << 0 << true << 0 << "unlocked" << false << false;
    QTest::newRow("fastening locked, loosening free") << 3 << true << 3 << "loosening" << true << false;
}

void TestQuendoRegisterCommands::lockWritesTheCodeAndReportsTheState()
{
    QFETCH(int, lock);
    QFETCH(bool, unlockLoosening);
    QFETCH(int, written);
    // The 1 acknowledges the write. Without it no state is reported, as
    // unacknowledgedLockSetsNoResult() checks.
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));

    const QVariantMap results = ask(QStringLiteral("setLock"),
        { { QStringLiteral("lock"), lock }, { QStringLiteral("unlockLoosening"), unlockLoosening } });

    const QList<ScriptedDriver::Record> writes = m_driver->records(QStringLiteral("write"));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().parameters,
        (QVariantMap { { "register", 1040 }, { "data", written }, { "registerType", "singleRegister" } }));
    QCOMPARE(writes.first().replyTimeout, c_timeoutMs);
    // QTEST compares with the data column of the given name, so these three columns need no
    // QFETCH.
    QTEST(results.value(QStringLiteral("lockStatus")).toString(), "status");
    QTEST(results.value(QStringLiteral("fasteningLocked")).toBool(), "fasteningLocked");
    QTEST(results.value(QStringLiteral("looseningLocked")).toBool(), "looseningLocked");
    QCOMPARE(results.value(c_doneOk), QVariant(true));
}

void TestQuendoRegisterCommands::lockRefusesWhatIsNoLockCode_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("missing") << QVariantMap();
    QTest::newRow("not a code") << QVariantMap { { "lock", 7 } };
    // The lower 16 bits of 65536 are 0 and those of 65537 are 1. The range has to be checked on
    // the full number, or these two would pass as the codes for unlocking and locking.
    QTest::newRow("unlock once cut to 16 bits") << QVariantMap { { "lock", 65536 } };
    QTest::newRow("lock once cut to 16 bits") << QVariantMap { { "lock", 65537 } };
    QTest::newRow("negative") << QVariantMap { { "lock", -1 } };
    QTest::newRow("text") << QVariantMap { { "lock", "locked" } };
}

void TestQuendoRegisterCommands::lockRefusesWhatIsNoLockCode()
{
    QFETCH(QVariantMap, parameters);
    // An acknowledgement is scripted so that a write sent despite the refusal would succeed and be
    // noticed.
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    LogCapture log;

    const QVariantMap results = ask(QStringLiteral("setLock"), parameters);

    QCOMPARE(results.value(c_doneOk), QVariant(false));
    // The refusal names the code it refuses (here, without the station's
    // texts, after the identifier of its text).
    QCOMPARE(results.value(QStringLiteral("errDetails")).toString(),
        QStringLiteral("DCmdSetLock_Lock_code_out_of_range ") + parameters.value(QStringLiteral("lock")).toString());
    // Nothing but "doneOk" and "errDetails": a refusal must not carry a lock state. For the
    // missing code the text ends in its space, since toString() of an absent value is empty.
    QCOMPARE(results.size(), 2);
    QVERIFY(m_driver->records(QStringLiteral("write")).isEmpty());
    QVERIFY(log.contains(QStringLiteral("is not one of 0 to 3")));
}

void TestQuendoRegisterCommands::unacknowledgedLockSetsNoResult_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("refused") << values({ 0 }) << "ERROR: Device is not locked as wanted";
    QTest::newRow("empty") << values({}) << "ERROR: Device is not locked as wanted";
    // Here the list itself is absent, which the log tells apart from a list that holds no
    // acknowledgement.
    QTest::newRow("no values") << QVariantMap { { "doneOk", false } } << "ERROR: Invalid reply format";
}

void TestQuendoRegisterCommands::unacknowledgedLockSetsNoResult()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);
    m_driver->setAnswer(QStringLiteral("write"), answering(reply));
    LogCapture log;

    // The exchange gives access to the first reply as it came, whatever it holds.
    const auto exchange = send(QStringLiteral("setLock"), { { QStringLiteral("lock"), 1 } });
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, StationTest::c_eventuallyMs));

    QVERIFY(log.contains(line));
    const QVariantMap results = exchange->replies.first();
    QVERIFY(!results.contains(QStringLiteral("lockStatus")));
    // Passes for a "doneOk" of false and for none at all; what must not happen is a reported
    // success.
    QVERIFY(results.value(c_doneOk) != QVariant(true));
}

void TestQuendoRegisterCommands::lockFollowsTheGeneration_data()
{
    QTest::addColumn<QVariant>("generation");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("missingLine");
    QTest::newRow("second") << QVariant(2) << 1040 << false;
    QTest::newRow("first") << QVariant(1) << 40 << false;
    // A stored 0 counts as a known number and uses address 40 without the log line. An unset
    // generation uses the same address but is logged.
    QTest::newRow("zero") << QVariant(0) << 40 << false;
    QTest::newRow("unknown") << QVariant() << 40 << true;
}

void TestQuendoRegisterCommands::lockFollowsTheGeneration()
{
    QFETCH(QVariant, generation);
    QFETCH(int, address);
    QFETCH(bool, missingLine);
    setDeviceProperty(QStringLiteral("softwareVersion"), generation);
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    LogCapture log;

    QCOMPARE(ask(QStringLiteral("setLock"), { { QStringLiteral("lock"), 1 } }).value(c_doneOk), QVariant(true));

    // value(0) gives an empty map when nothing was written, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(sent(QStringLiteral("write")).value(0).value(QStringLiteral("register")), QVariant(address));
    QCOMPARE(log.contains(QStringLiteral("ERROR: version number is not found. using version 1")), missingLine);
}

// Screen lock -----------------------------------------------------------------

void TestQuendoRegisterCommands::screenLockChoosesChannelAndValue_data()
{
    QTest::addColumn<QVariant>("generation");
    QTest::addColumn<QVariant>("firmware");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("line");

    // Firmware 1500 selects "lockScreenGen1V1" at 46, while 999 and 2000, on either side of 1.x,
    // select "lockScreen" at 45.
    QTest::newRow("1.x firmware") << QVariant(1) << QVariant(1500) << "QN" << 46 << 0 << QString();
    // A model name containing "korb", in capitals or not, changes the value written from 0 to 2.
    // For generation 1 it also selects 46, although firmware 2100 is outside 1.x.
    QTest::newRow("korb model") << QVariant(1) << QVariant(2100) << "QN KORB 12" << 46 << 2 << QString();
    QTest::newRow("below 1.x") << QVariant(1) << QVariant(999) << "QN" << 45 << 0 << QString();
    QTest::newRow("above 1.x") << QVariant(1) << QVariant(2000) << "QN" << 45 << 0 << QString();
    // The firmware number is cut to 16 bits: 66536 - 65536 = 1000, which falls into the 1.x range.
    QTest::newRow("firmware cut to 16 bits") << QVariant(1) << QVariant(66536) << "QN" << 46 << 0 << QString();
    QTest::newRow("second generation korb") << QVariant(2) << QVariant(4012) << "korb" << 1045 << 2 << QString();
    // Firmware 1500 would lead to 46 with generation 1. Here 0 is treated as not found and leads
    // to 45, unlike in the lock command, which takes 0 without a log line.
    QTest::newRow("generation zero") << QVariant(0) << QVariant(1500) << "QN" << 45 << 0
                                     << "ERROR: version number is not found. using version gen 1 V2";
    // The missing firmware outweighs the generation: although that is 2, the plain address 45 is
    // written and not 1045.
    QTest::newRow("no firmware") << QVariant(2) << QVariant() << "QN" << 45 << 0
                                 << "ERROR: software Version number is not found. using version 1";
}

void TestQuendoRegisterCommands::screenLockChoosesChannelAndValue()
{
    QFETCH(QVariant, generation);
    QFETCH(QVariant, firmware);
    QFETCH(QString, model);
    QFETCH(int, address);
    QFETCH(int, data);
    QFETCH(QString, line);
    setIdentity(generation, firmware, model);
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    LogCapture log;

    // Comparing the whole map also shows that this command returns no lock state, as "setLock"
    // would.
    QCOMPARE(ask(QStringLiteral("setLockScreen")), (QVariantMap { { c_doneOk, true } }));

    QCOMPARE(sent(QStringLiteral("write")),
        (QList<QVariantMap> { { { "register", address }, { "data", data }, { "registerType", "singleRegister" } } }));
    if (!line.isEmpty())
        QVERIFY(log.contains(line));
}

void TestQuendoRegisterCommands::screenLockReportsOnlyOneValueReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QVariantMap>("results");
    QTest::newRow("refused") << values({ 0 }) << QVariantMap { { "doneOk", false } };
    // Success is read from a list of exactly one value. Two acknowledging values, or a "doneOk" of
    // true without a list, give an empty result.
    QTest::newRow("two values") << values({ 1, 1 }) << QVariantMap();
    QTest::newRow("no values") << QVariantMap { { "doneOk", true } } << QVariantMap();
}

void TestQuendoRegisterCommands::screenLockReportsOnlyOneValueReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariantMap, results);
    m_driver->setAnswer(QStringLiteral("write"), answering(reply));
    LogCapture log;

    const auto exchange = send(QStringLiteral("setLockScreen"), {});
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, StationTest::c_eventuallyMs));

    QCOMPARE(exchange->replies.first(), results);
    // A refusal with 0 is a well-formed reply, so the format error is expected just in the rows
    // with an empty result.
    QCOMPARE(log.contains(QStringLiteral("ERROR: Invalid reply format")), results.isEmpty());
}

// Register read ---------------------------------------------------------------

void TestQuendoRegisterCommands::registerReadGoesToTheNamedChannel()
{
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 42 })));
    // The caller gives the name without a suffix; generation 2 turns it into "motorRunV2", hence
    // register 1044.
    QCOMPARE(ask(QStringLiteral("getRegister"), { { QStringLiteral("channel"), QStringLiteral("motorRun") } }),
        (QVariantMap { { c_values, QVariantList { 42 } } }));
    // This read carries no "dataSize", unlike the reads of the trigger program.
    QCOMPARE(sent(QStringLiteral("read")),
        (QList<QVariantMap> { { { "register", 1044 }, { "registerType", "holdingRegisters" } } }));
    QCOMPARE(m_driver->records(QStringLiteral("read")).first().replyTimeout, c_timeoutMs);

    // Replaces the answer above. A "doneOk" without values must not be passed on as a reading.
    m_driver->setAnswer(QStringLiteral("read"), answering({ { c_doneOk, true } }));
    LogCapture log;
    const QVariantMap results = ask(QStringLiteral("getRegister"), { { QStringLiteral("channel"), "motorRun" } });
    QVERIFY(!results.contains(c_values));
    QVERIFY(log.contains(QStringLiteral("ERROR: Reply does not contain values key")));
}

void TestQuendoRegisterCommands::registerReadRefusesUnusableChannels_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("channelId");
    QTest::newRow("not configured") << "pressure"
                                    << "pressureV2";
    // The suffix is appended whatever the name ends in, so a caller who already adds it asks for a
    // channel that does not exist. In the same way an empty name becomes "V2".
    QTest::newRow("suffix twice") << "motorRunV2"
                                  << "motorRunV2V2";
    QTest::newRow("empty") << ""
                           << "V2";
    QTest::newRow("no register") << "noRegister"
                                 << "noRegisterV2";
}

void TestQuendoRegisterCommands::registerReadRefusesUnusableChannels()
{
    QFETCH(QString, channel);
    QFETCH(QString, channelId);
    // A usable reading is scripted, so an empty record list shows that the refusal came before the
    // driver was asked.
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 42 })));
    LogCapture log;

    const QVariantMap results = ask(QStringLiteral("getRegister"), { { QStringLiteral("channel"), channel } });

    QVERIFY(!results.contains(c_values));
    QVERIFY(m_driver->records(QStringLiteral("read")).isEmpty());
    // The log gives the name with its suffix, which is the one to look for in the configuration.
    QVERIFY(log.contains(channelId));
}

// Motor run -------------------------------------------------------------------

void TestQuendoRegisterCommands::motorRunReportsEveryReading()
{
    // Answers the "listen" instruction itself; later readings arrive through push().
    m_driver->setAnswer(QStringLiteral("listen"), answering(values({ 0 })));
    const auto exchange = send(QStringLiteral("listenMotorRunState"), {}, true);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, StationTest::c_eventuallyMs));
    // The device sends a single instruction and leaves the repetition to the driver through
    // "recurrentInterval".
    QCOMPARE(sent(QStringLiteral("listen")),
        (QList<QVariantMap> { { { "register", 1044 }, { "dataSize", 1 }, { "registerType", "holdingRegisters" },
            { "recurrentInterval", 100 } } }));
    QCOMPARE(exchange->replies.first().value(QStringLiteral("isRunning")), QVariant(false));

    // Every bit of the low byte of 256 is 0, so a reading cut to 8 bits would be taken for a
    // stopped motor. The full value is not 0 and means running.
    QCOMPARE(m_driver->push(QStringLiteral("listen"), values({ 256 })), 1);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.size() >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(exchange->replies.at(1).value(QStringLiteral("isRunning")), QVariant(true));

    LogCapture log;
    // Neither of these two may become a state. The leading 1 of the first would show as a reply of
    // true in the loop below. The second has no list and causes the log line that is waited for
    // before the next usable reading is pushed.
    m_driver->push(QStringLiteral("listen"), values({ 1, 0 }));
    m_driver->push(QStringLiteral("listen"), { { c_doneOk, true } });
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral("ERROR: Reply does not contain values key")), StationTest::c_eventuallyMs);
    m_driver->push(QStringLiteral("listen"), values({ 0 }));
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.size() >= 3; }, StationTest::c_eventuallyMs));
    for (const QVariantMap &reply : exchange->replies.mid(2))
        QCOMPARE(reply.value(QStringLiteral("isRunning")), QVariant(false));

    // Ending the exchange has to close the driver's order too, or it would go on listening for a
    // caller that has gone. The close takes a moment to arrive, hence the wait.
    m_station.stop(exchange);
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->openOrders(QStringLiteral("listen")), 0, StationTest::c_eventuallyMs);
}

// Trigger program -------------------------------------------------------------

void TestQuendoRegisterCommands::triggerProgramSavesThenWritesProgram15()
{
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 843 })));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));

    QCOMPARE(ask(QStringLiteral("SetTriggerProgram")), (QVariantMap { { c_doneOk, true } }));

    const QList<ScriptedDriver::Record> records = m_driver->records();
    // Six reads and then six writes: the whole block is saved before the first register is
    // overwritten, so a failure among the reads leaves the controller's program as it was.
    QCOMPARE(records.size(), 12);
    const QVariantList trigger { 1, 100, 0, 1, 0, 3 };
    // Both passes cover registers 281 to 286. With the 20 registers of "currentPresetV2", program
    // 15 starts at (15 - 1) × 20 + 1 = 281.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(records.at(i).command, QStringLiteral("read"));
        QCOMPARE(records.at(i).parameters,
            (QVariantMap { { "register", 281 + i }, { "dataSize", 1 }, { "registerType", "holdingRegisters" } }));
        QCOMPARE(records.at(6 + i).command, QStringLiteral("write"));
        QCOMPARE(records.at(6 + i).parameters,
            (QVariantMap { { "register", 281 + i }, { "data", trigger.at(i) }, { "dataSize", 1 },
                { "registerType", "singleRegister" } }));
    }
    QCOMPARE(deviceProperty(QStringLiteral("triggerBackupRegister")),
        QVariant(QVariantList { 843, 843, 843, 843, 843, 843 }));

    // The reset writes the saved values back, without reading, and drops them.
    m_driver->clearRecords();
    QCOMPARE(ask(QStringLiteral("SetTriggerProgram"), { { QStringLiteral("resetMode"), true } }),
        (QVariantMap { { c_doneOk, true } }));
    QVERIFY(m_driver->records(QStringLiteral("read")).isEmpty());
    const QList<QVariantMap> writes = sent(QStringLiteral("write"));
    QCOMPARE(writes.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(writes.at(i).value(QStringLiteral("register")), QVariant(281 + i));
        QCOMPARE(writes.at(i).value(QStringLiteral("data")), QVariant(843));
    }
    // toList() gives an empty list for an unset property as well as for an empty one, so either
    // counts as dropped.
    QCOMPARE(deviceProperty(QStringLiteral("triggerBackupRegister")).toList(), QVariantList());
}

void TestQuendoRegisterCommands::triggerProgramReadsOneRegisterAtATime()
{
    // The driver leaves the first read unanswered: the next one waits for
    // it, and the unanswered one ends the command instead of holding it.
    LogCapture log;
    const auto exchange = send(QStringLiteral("SetTriggerProgram"), { { QStringLiteral("replyTimeout"), 1000 } });
    QVERIFY(m_driver->waitForRecords(QStringLiteral("read"), 1));
    // 500 ms is well within the 900 ms the first read may take, so a second read seen here would
    // have been sent without waiting for the first.
    QVERIFY(!m_driver->waitForRecords(QStringLiteral("read"), 2, 500));
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, StationTest::c_eventuallyMs));
    // Its caller is told why.
    QCOMPARE(exchange->replies.first().value(QStringLiteral("errDetails")).toString(),
        QStringLiteral("No reply to \"read\" within 900 ms"));
    QCOMPARE(exchange->replies.first(),
        (QVariantMap { { c_doneOk, false }, { QStringLiteral("errDetails"), QStringLiteral("No reply to \"read\" within 900 ms") } }));
    QCOMPARE(m_driver->records().size(), 1);
    // The read gets 900 ms of the command's 1000, so it runs out first and its reason can still be
    // returned to the caller.
    QCOMPARE(m_driver->records().first().replyTimeout, 900);
    QCOMPARE(deviceProperty(QStringLiteral("triggerBackupRegister")).toList(), QVariantList());
    QVERIFY(log.contains(QStringLiteral("ended undone")));
}

void TestQuendoRegisterCommands::triggerProgramKeepsUnrestoredValues()
{
    const QVariantList original { 7, 8, 9, 10, 11, 12 };
    // Stands for a trigger run that was not reset. The registers then hold the trigger program,
    // and reading them again would save its values over the ones to be restored.
    setDeviceProperty(QStringLiteral("triggerBackupRegister"), original);
    // The 1 occurs nowhere in the saved list, so an unwanted read would show in the property as
    // well as in the records.
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 1 })));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));

    QCOMPARE(ask(QStringLiteral("SetTriggerProgram")), (QVariantMap { { c_doneOk, true } }));

    QVERIFY(m_driver->records(QStringLiteral("read")).isEmpty());
    QCOMPARE(sent(QStringLiteral("write")).size(), 6);
    QCOMPARE(deviceProperty(QStringLiteral("triggerBackupRegister")), QVariant(original));
}

void TestQuendoRegisterCommands::triggerProgramResetWithNothingSavedFails()
{
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    LogCapture log;
    // init() left nothing saved, so the command is refused at its start: the caller gets a reason
    // and the driver sees no instruction at all.
    QCOMPARE(ask(QStringLiteral("SetTriggerProgram"), { { QStringLiteral("resetMode"), true } }),
        (QVariantMap { { c_doneOk, false }, { QStringLiteral("errDetails"), QStringLiteral("DOrder_Command_refused_to_start SetTriggerProgram") } }));
    QVERIFY(m_driver->records().isEmpty());
    QVERIFY(log.contains(QStringLiteral("no saved program 15")));
}

void TestQuendoRegisterCommands::triggerProgramStopsOnARefusal_data()
{
    QTest::addColumn<QVariantMap>("readReply");
    QTest::addColumn<QVariantMap>("writeReply");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("writes");
    QTest::newRow("read without values") << QVariantMap { { "doneOk", false } } << values({ 1 }) << 1 << 0;
    // Writes begin after all six reads, so a refused write is counted as 6 reads and 1 write,
    // while a failed read ends the command with 1 and 0.
    QTest::newRow("write refused") << values({ 5 }) << values({ 0 }) << 6 << 1;
    QTest::newRow("write without values") << values({ 5 }) << QVariantMap { { "doneOk", false } } << 6 << 1;
}

void TestQuendoRegisterCommands::triggerProgramStopsOnARefusal()
{
    QFETCH(QVariantMap, readReply);
    QFETCH(QVariantMap, writeReply);
    QFETCH(int, reads);
    QFETCH(int, writes);
    m_driver->setAnswer(QStringLiteral("read"), answering(readReply));
    m_driver->setAnswer(QStringLiteral("write"), answering(writeReply));
    LogCapture log;

    // A register that fails under way returns "doneOk" alone, without the "errDetails" of a
    // command refused at its start.
    QCOMPARE(ask(QStringLiteral("SetTriggerProgram")), (QVariantMap { { c_doneOk, false } }));

    QCOMPARE(m_driver->records(QStringLiteral("read")).size(), reads);
    QCOMPARE(m_driver->records(QStringLiteral("write")).size(), writes);
    QVERIFY(log.contains(QStringLiteral("ERROR: DCmdSetTriggerProgram: register")));
    // Only a whole backup pass replaces what is saved.
    if (writes == 0)
        QCOMPARE(deviceProperty(QStringLiteral("triggerBackupRegister")).toList(), QVariantList());
}

void TestQuendoRegisterCommands::triggerProgramRefusesAnUnfitBlock_data()
{
    QTest::addColumn<QVariant>("generation");
    // The trigger program writes six registers, which a block of 5 cannot hold.
    QTest::newRow("block of 5 registers") << QVariant(1);
    // With 5000 registers per program, program 15 would start at 14 × 5000 + 1 = 70001, past the
    // last 16-bit address, 65535.
    QTest::newRow("beyond the registers") << QVariant(3);
    // Generation 4 leads to "currentPresetV4", which channels() does not contain.
    QTest::newRow("no size") << QVariant(4);
}

void TestQuendoRegisterCommands::triggerProgramRefusesAnUnfitBlock()
{
    QFETCH(QVariant, generation);
    setDeviceProperty(QStringLiteral("softwareVersion"), generation);
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 1 })));
    LogCapture log;
    QCOMPARE(ask(QStringLiteral("SetTriggerProgram")), (QVariantMap { { c_doneOk, false }, { QStringLiteral("errDetails"), QStringLiteral("DOrder_Command_refused_to_start SetTriggerProgram") } }));
    QVERIFY(m_driver->records().isEmpty());
    QVERIFY(log.contains(QStringLiteral("has no program size that holds the trigger program")));
}

// Restore ---------------------------------------------------------------------

QString TestQuendoRegisterCommands::secondGenerationModel()
{
    // Scripted on each call because init() clears the answers, while the model itself is asked for
    // once and kept.
    m_driver->setAnswer(QStringLiteral("deviceInformation"), identification(c_secondGeneration));
    if (m_model.isEmpty()) {
        // The model is the first item of the list. If the request yields nothing, m_model stays
        // empty and the next call asks again.
        const QVariantList items = ask(QStringLiteral("getInfo")).value(QStringLiteral("deviceInformation")).toList();
        m_model = items.value(0).toMap().value(QStringLiteral("value")).toString();
    }
    return m_model;
}

QString TestQuendoRegisterCommands::writeBackup(
    const QString &model, int last, const QMap<int, QString> &overrides, const QString &extraLine)
{
    // Numbers the files across all calls, so no test picks up a file written for another.
    static int count = 0;
    const QString path = m_root.filePath(QStringLiteral("backup-%1.csv").arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream out(&file);
    // Five header lines come before the data. The restore compares the model line with the
    // controller's model, case included.
    out << "Driver Parameter data file,\nDriver model," << model << "\nDriver serial,0504030201\n"
        << "Firmware version,4.01.2\nDate,12/19/2026\n";
    // An override takes effect for an address from 1 to last and is ignored beyond it: with last
    // at 11, an override for 12 writes nothing. Without an override, address 12 gives "A0012,60".
    for (int address = 1; address <= last; ++address) {
        const QString line = QStringLiteral("A%1,%2").arg(address, 4, 10, QLatin1Char('0')).arg(address * 5);
        out << overrides.value(address, line) << '\n';
    }
    if (!extraLine.isEmpty())
        out << extraLine << '\n';
    // The stream was declared after the file and is therefore destroyed first, which flushes the
    // text while the file is still open. The caller gets the path of a complete file.
    return path;
}

QSharedPointer<Exchange> TestQuendoRegisterCommands::restore(const QVariantMap &parameters)
{
    return send(QStringLiteral("restoreBackup"), parameters, true);
}

QVariantMap TestQuendoRegisterCommands::statusOnceAtLeast(const QSharedPointer<Exchange> &exchange, int atLeast)
{
    // Looks at the latest reply each time it is called. Before the first one, "doneOk" counts as
    // 0.
    auto status = [&] {
        return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last().value(c_statusData).toMap();
    };
    // The codes expected in these tests are 1 while writing, 2 for finished and 3 for refused or
    // stopped. Waiting for at least 2 ends on a 3 as well, so a test that expects success fails at
    // once and shows the message. A timeout returns an empty map, which matches none of the
    // expected reports.
    if (!StationTest::waitUntil(
            [&] { return status().value(c_doneOk).toInt() >= atLeast; }, StationTest::c_eventuallyMs))
        return {};
    return status();
}

void TestQuendoRegisterCommands::restoreWritesTheSelectedRegistersInOrder_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("controllerParams");
    QTest::addColumn<QVariantList>("registers");
    // The order is ascending although preset 2 lists 20-21 before 5-5. Registers 25, 26 and 27
    // must not appear.
    QTest::newRow("presets 1 and 2") << 1 << 2 << false << QVariantList { 5, 10, 11, 12, 20, 21 };
    // Adds registers 1 to 3, the range named "extra".
    QTest::newRow("with the controller's parameters")
        << 1 << 2 << true << QVariantList { 1, 2, 3, 5, 10, 11, 12, 20, 21 };
    // Of the numbers 10 to 15 just 12 is configured; the others are passed over without an error.
    QTest::newRow("preset 12 by its number") << 10 << 15 << false << QVariantList { 27 };
}

void TestQuendoRegisterCommands::restoreWritesTheSelectedRegistersInOrder()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, controllerParams);
    QFETCH(QVariantList, registers);
    // Register 12 holds the torque unit, so its line must give what the driver answers, 36, and
    // not the usual 12 × 5 = 60. The blanks in the line must not matter.
    const QString path = writeBackup(secondGenerationModel(), 30, { { 12, QStringLiteral(" A0012, 36") } });
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 36 })));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    // Fetching the model may have left instructions in the records.
    m_driver->clearRecords();

    const auto exchange = restore({ { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), start },
        { QStringLiteral("endPreset"), end }, { QStringLiteral("loadControllerParams"), controllerParams } });
    QCOMPARE(statusOnceAtLeast(exchange, 2), (QVariantMap { { "progress", 100 }, { "doneOk", 2 } }));

    // The single read fetches the controller's torque unit, at the "torqueUnitV2" address, for
    // comparison with the file.
    QCOMPARE(sent(QStringLiteral("read")),
        (QList<QVariantMap> { { { "register", 12 }, { "registerType", "holdingRegisters" } } }));
    QList<QVariantMap> expected;
    for (const QVariant &address : registers)
        expected.append({ { "register", address }, { "data", address.toInt() == 12 ? 36 : address.toInt() * 5 },
            { "registerType", "singleRegister" } });
    QCOMPARE(sent(QStringLiteral("write")), expected);
    m_station.stop(exchange);
}

void TestQuendoRegisterCommands::restoreReportsProgressOnEvenPercentages()
{
    // Preset 1 alone: three registers, 33 %, 66 %, 100 %.
    const QString path = writeBackup(secondGenerationModel(), 30, { { 12, QStringLiteral("A0012,36") } });
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 36 })));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));

    const auto exchange = restore({ { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 },
        { QStringLiteral("endPreset"), 1 } });
    QVERIFY(!statusOnceAtLeast(exchange, 2).isEmpty());
    // Keep-alive repeats of the last report are no new reports.
    QList<QVariantMap> reports;
    for (const QVariantMap &reply : exchange->replies) {
        const QVariantMap report = reply.value(c_statusData).toMap();
        // Drops a report that equals the one before it, so what remains are the changes.
        if (reports.isEmpty() || reports.last() != report)
            reports.append(report);
    }
    // 33 is odd and is left out. 66 comes with code 1, still writing, and 100 with code 2,
    // finished.
    QCOMPARE(reports,
        (QList<QVariantMap> { { { "progress", 66 }, { "doneOk", 1 } }, { { "progress", 100 }, { "doneOk", 2 } } }));
    m_station.stop(exchange);
}

void TestQuendoRegisterCommands::restoreRefusesBeforeWriting_data()
{
    QTest::addColumn<QByteArray>("block");
    // An empty text keeps the model the controller reports, "lower" writes it in lower case, and
    // "-" stands for a file that does not exist.
    QTest::addColumn<QString>("fileModel");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("line12");
    QTest::addColumn<QString>("extraLine");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("message");

    const QByteArray second = c_secondGeneration;
    const QString ok12 = QStringLiteral("A0012,36");
    // The end preset is 2 in this row, so the start alone is at fault.
    QTest::newRow("start preset 0") << second << QString() << 30 << ok12 << QString() << 0
                                    << "DCmdRestore_start_end_preset_incorrect";
    QTest::newRow("model differs in case")
        << second << "lower" << 30 << ok12 << QString() << 1 << "DCmdRestore_model_name_does_not_match";
    // The message ends with the register as it stands in the file, without the leading A.
    QTest::newRow("register not a number") << second << QString() << 30 << ok12 << "A00x5,12" << 1
                                           << "DCmdRestore_backup_file_not_valid_error_at_line: 00x5";
    // 65535 is the largest value a 16-bit register can hold.
    QTest::newRow("value beyond 16 bits") << second << QString() << 30 << ok12 << "A0031,65536" << 1
                                          << "DCmdRestore_backup_file_not_valid_error_at_line: 0031";
    QTest::newRow("no comma") << second << QString() << 30 << ok12 << "A0031" << 1
                              << "DCmdRestore_backup_file_not_valid";
    // The addresses must follow one another, and 40 after 30 leaves a gap.
    QTest::newRow("register gap") << second << QString() << 30 << ok12 << "A0040,5" << 1
                                  << "DCmdRestore_backup_file_not_valid";
    // Preset 2 needs register 21 and the file ends at 20. The registers that are present are not
    // written either.
    QTest::newRow("selected register not in the file")
        << second << QString() << 20 << ok12 << QString() << 1 << "DCmdRestore_backup_file_not_valid";
    QTest::newRow("torque unit differs") << second << QString() << 30 << "A0012,35" << QString() << 1
                                         << "DCmdRestore_torque_unit_not_matching";
    // A file that ends at 11 has no torque unit at 12, which is reported as a mismatch and not as
    // a missing register.
    QTest::newRow("torque unit beyond the file")
        << second << QString() << 11 << ok12 << QString() << 1 << "DCmdRestore_torque_unit_not_matching";
    // The end preset becomes 3 as well, and no preset 3 is configured.
    QTest::newRow("no preset selected") << second << QString() << 30 << ok12 << QString() << 3
                                        << "DCmdRestore_start_end_preset_incorrect";
    QTest::newRow("no data line") << second << QString() << 0 << QString() << QString() << 1
                                  << "DCmdRestore_backup_file_not_contain_data";
    // This block leads to the "QNgen1V1_config" text, whose backup range runs to 2000, one
    // register more than the file has.
    QTest::newRow("backup range against a shorter file")
        << c_firstGenerationV1 << QString() << 1999 << ok12 << QString() << 1
        << "DCmdRestore_backup_registers_conf_cannot_load";
    QTest::newRow("missing file") << second << "-" << 0 << QString() << QString() << 1
                                  << "DCmdRestore_backup_file_not_found";
}

void TestQuendoRegisterCommands::restoreRefusesBeforeWriting()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, fileModel);
    QFETCH(int, lines);
    QFETCH(QString, line12);
    QFETCH(QString, extraLine);
    QFETCH(int, start);
    QFETCH(QString, message);

    m_driver->setAnswer(QStringLiteral("deviceInformation"), identification(block));
    // Asked in each row, unlike in secondGenerationModel(), because the rows do not all use the
    // same block.
    const QString model = ask(QStringLiteral("getInfo"))
                              .value(QStringLiteral("deviceInformation"))
                              .toList()
                              .value(0)
                              .toMap()
                              .value("value")
                              .toString();
    const QString written = fileModel == QLatin1String("lower") ? model.toLower() : model;
    // Guards the row about case: if the model came back empty or without a capital letter, the
    // lower-case file would match and the row would prove nothing.
    QVERIFY(written != model || fileModel != QLatin1String("lower"));
    QString path = fileModel == QLatin1String("-") ? m_root.filePath(QStringLiteral("none.csv"))
                                                   : writeBackup(written, lines, { { 12, line12 } }, extraLine);
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 36 })));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    m_driver->clearRecords();

    // qMax() keeps the end at 2 for a start of 0 or 1 and raises it to 3 for a start of 3, so no
    // row fails because its end lies before its start.
    const auto exchange = restore({ { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), start },
        { QStringLiteral("endPreset"), qMax(start, 2) } });
    QCOMPARE(statusOnceAtLeast(exchange, 3), (QVariantMap { { "doneOk", 3 }, { "message", message } }));
    // The checks are complete before the first write, so a refused restore leaves the controller's
    // registers as they were.
    QVERIFY(m_driver->records(QStringLiteral("write")).isEmpty());
    m_station.stop(exchange);
}

void TestQuendoRegisterCommands::restoreStopsAtARefusedWrite()
{
    const QString path = writeBackup(secondGenerationModel(), 30, { { 12, QStringLiteral("A0012,36") } });
    m_driver->setAnswer(QStringLiteral("read"), answering(values({ 36 })));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 0 })));
    LogCapture log;

    const auto exchange = restore({ { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 },
        { QStringLiteral("endPreset"), 2 } });
    QCOMPARE(statusOnceAtLeast(exchange, 3),
        (QVariantMap { { "doneOk", 3 }, { "message", "DCmdRestore_register_write_failed" } }));
    // Presets 1 and 2 select six registers, but the restore ends with the first refusal.
    QCOMPARE(m_driver->records(QStringLiteral("write")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("refused the write of register")));
    m_station.stop(exchange);
}

void TestQuendoRegisterCommands::restoreRefusesAnUnreadableTorqueUnit_data()
{
    QTest::addColumn<QVariantMap>("readReply");
    // The first value would match the file, yet a reading of two values is not accepted as a
    // torque unit.
    QTest::newRow("two values") << values({ 36, 1 });
    QTest::newRow("no value") << values({});
    // The matching number is there, but not inside a list.
    QTest::newRow("no values list") << QVariantMap { { c_values, 36 } };
}

void TestQuendoRegisterCommands::restoreRefusesAnUnreadableTorqueUnit()
{
    QFETCH(QVariantMap, readReply);
    const QString path = writeBackup(secondGenerationModel(), 30, { { 12, QStringLiteral("A0012,36") } });
    m_driver->setAnswer(QStringLiteral("read"), answering(readReply));
    m_driver->setAnswer(QStringLiteral("write"), answering(values({ 1 })));
    m_driver->clearRecords();

    // The caller must get an end, not wait on a restore that never starts.
    const auto exchange = restore({ { QStringLiteral("filePath"), path }, { QStringLiteral("startPreset"), 1 },
        { QStringLiteral("endPreset"), 2 } });
    QCOMPARE(statusOnceAtLeast(exchange, 3),
        (QVariantMap { { "doneOk", 3 }, { "message", "DCmdRestore_torque_unit_incorrect" } }));
    // The read is not repeated after an unusable reply.
    QCOMPARE(m_driver->records(QStringLiteral("read")).size(), 1);
    QVERIFY(m_driver->records(QStringLiteral("write")).isEmpty());
    m_station.stop(exchange);
}

// Runs the test slots in the order they are declared, after initTestCase() and with init() before
// each.
QTEST_GUILESS_MAIN(TestQuendoRegisterCommands)
#include "tst_quendo_register_commands.moc"
