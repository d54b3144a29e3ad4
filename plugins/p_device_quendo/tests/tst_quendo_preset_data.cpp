/*
 * Asks a device plug-in, loaded from its built file, for "getPresetData" while a scripted driver
 * takes the place of the hardware. initTestCase() starts one bench with four instances that differ
 * in generation, number of presets and parameter names, and gives their drivers a lasting "read"
 * answer. The tests then request a preset and look at three things: the read the driver recorded,
 * the "presetData" returned and the lines logged. The instances are shared, so a test that counts
 * reads clears the records first, and the one that changes an answer puts it back.
 */
#include "device_bench.h"
#include "scripted_driver.h"

#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

// Passed to addDevice() for all four instances; the m_ ids below tell them apart.
const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QString c_values = QStringLiteral("values");
const QString c_presetData = QStringLiteral("presetData");

QVariantMap sized(int size, const QString &registerType = QString())
{
    QVariantMap channel { { QStringLiteral("size"), size } };
    if (!registerType.isEmpty())
        channel.insert(QStringLiteral("readRegisterType"), registerType);
    return channel;
}

QVariantMap span(const QString &name, int start, int end, const QString &type)
{
    return { { QStringLiteral("parameter_name"), name }, { QStringLiteral("start_address"), start },
        { QStringLiteral("end_address"), end }, { QStringLiteral("type"), type } };
}

//! A second-generation controller: 10 presets of 40 input registers, each parameter by span.
QVariantMap secondGeneration(int presets = 10)
{
    // Addresses count from 1 and both ends belong to the span, so "torque" takes the first two
    // values of block40(). The last five spans cannot be decoded: three registers for a float, an
    // address before register 1, a float that is no number, one that is too large, and a type
    // spelt "Int" instead of "int".
    const QVariantList keys { span(QStringLiteral("torque"), 1, 2, QStringLiteral("float")),
        span(QStringLiteral("negative"), 3, 4, QStringLiteral("float")),
        span(QStringLiteral("targetAngle"), 5, 5, QStringLiteral("int")),
        span(QStringLiteral("steps"), 6, 8, QStringLiteral("list")),
        span(QStringLiteral("threeRegisters"), 9, 11, QStringLiteral("float")),
        span(QStringLiteral("beforeTheBlock"), 0, 0, QStringLiteral("int")),
        span(QStringLiteral("notANumber"), 12, 13, QStringLiteral("float")),
        span(QStringLiteral("tooLarge"), 14, 15, QStringLiteral("float")),
        span(QStringLiteral("unknownType"), 16, 16, QStringLiteral("Int")) };
    // The entries without "V2" have other sizes and no register type, so a lookup that missed the
    // suffix would show in the recorded read.
    return { { QStringLiteral("softwareVersion"), 2 },
        { QStringLiteral("channels"),
            QVariantMap { { QStringLiteral("currentPreset"), sized(3) }, { QStringLiteral("presets"), sized(99) },
                { QStringLiteral("currentPresetV2"), sized(40) },
                { QStringLiteral("presetsV2"), sized(presets, QStringLiteral("inputRegisters")) } } },
        { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("presetDataKeysV2"), keys } } } };
}

//! A controller of unknown generation: presets of 3 holding registers, one name per register.
QVariantMap firstGeneration(const QStringList &keys)
{
    // Leaving out "softwareVersion" is what makes the generation unknown; the device logs that and
    // goes on with version 1.
    return { { QStringLiteral("channels"),
                 QVariantMap { { QStringLiteral("currentPreset"), sized(3) },
                     { QStringLiteral("presets"), sized(10, QStringLiteral("holdingRegisters")) } } },
        { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("presetDataKeys"), keys } } } };
}

QVariantList block40()
{
    // A float is two registers, high word first: 0x4148 0x0000 is 12.5 and 0xC020 0x0000 is -2.5.
    // Further on, 0x7FC0 0 is a NaN and 0x7F00 0 is 2^127, finite but far beyond an integer.
    QVariantList values { 0x4148, 0x0000, 0xC020, 0x0000, 90, 1, 2, 3, 0x4148, 0, 0, 0x7FC0, 0, 0x7F00, 0, 4 };
    while (values.size() < 40)
        values.append(0);
    return values;
}

} // namespace

/*
 * "getPresetData" of the Quendo device above the scripted test driver:
 * which block it asks for, by the controller's generation, and what it
 * makes of the registers read.
 */
class TestQuendoPresetData : public QObject
{
    Q_OBJECT

private:
    StationTest::DeviceBench m_bench;
    const QUuid m_second = QUuid::createUuid();
    const QUuid m_first = QUuid::createUuid();
    const QUuid m_shortKeys = QUuid::createUuid();
    // 2000 presets of 40 registers make 80000, more than 16-bit addresses reach, so a preset can
    // be within the count and still out of range.
    const QUuid m_manyPresets = QUuid::createUuid();

private slots:
    void initTestCase();
    void secondGenerationReadsItsOwnChannels_data();
    void secondGenerationReadsItsOwnChannels();
    void spansAreDecodedByType();
    void refusedPresetsReadNothing_data();
    void refusedPresetsReadNothing();
    void aPresetBeyondTheControllersGivesAnEmptyMap();
    void aShortReadingSetsNothing();
    void firstGenerationNamesEachRegister_data();
    void firstGenerationNamesEachRegister();
};

void TestQuendoPresetData::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")) }));
    QVERIFY(m_bench.addDevice(c_deviceId, m_second, secondGeneration()));
    QVERIFY(m_bench.addDevice(c_deviceId, m_first, firstGeneration({ "preset", "torque", "targetAngle" })));
    QVERIFY(m_bench.addDevice(c_deviceId, m_shortKeys, firstGeneration({ "torque", "targetAngle" })));
    QVERIFY(m_bench.addDevice(c_deviceId, m_manyPresets, secondGeneration(2000)));
    // These answers stay in force for the tests that follow.
    for (const QUuid &device : { m_second, m_manyPresets })
        m_bench.driver(device).setAnswer(QStringLiteral("read"), ScriptedDriver::replies({ { { c_values, block40() } } }));
    // Three values fit the preset size of 3; the two devices differ in how many names they have
    // for them.
    for (const QUuid &device : { m_first, m_shortKeys }) {
        m_bench.driver(device).setAnswer(
            QStringLiteral("read"), ScriptedDriver::replies({ { { c_values, QVariantList { 3, 1250, 90 } } } }));
    }
}

void TestQuendoPresetData::secondGenerationReadsItsOwnChannels_data()
{
    QTest::addColumn<QVariant>("preset");
    QTest::addColumn<int>("firstRegister");
    // The first register is (preset - 1) × 40 + 1: preset 3 gives 81, 7 gives 241 and 10 gives
    // 361.
    QTest::newRow("preset 3") << QVariant(3) << 81;
    QTest::newRow("preset as text") << QVariant(QStringLiteral("7")) << 241;
    QTest::newRow("the last preset") << QVariant(10) << 361;
}

void TestQuendoPresetData::secondGenerationReadsItsOwnChannels()
{
    QFETCH(QVariant, preset);
    QFETCH(int, firstRegister);
    ScriptedDriver &driver = m_bench.driver(m_second);
    driver.clearRecords();
    QVERIFY(!m_bench.ask(m_second, QStringLiteral("getPresetData"), { { QStringLiteral("preset"), preset } })
                 .value(c_presetData)
                 .toMap()
                 .isEmpty());
    const QList<ScriptedDriver::Record> reads = driver.records(QStringLiteral("read"));
    QCOMPARE(reads.size(), 1);
    // The maps are compared whole, so an additional parameter in the instruction fails the test
    // too.
    QCOMPARE(reads.first().parameters,
        (QVariantMap { { QStringLiteral("register"), firstRegister }, { QStringLiteral("dataSize"), 40 },
            { QStringLiteral("registerType"), QStringLiteral("inputRegisters") } }));
    QCOMPARE(reads.first().replyTimeout, 3000);
}

void TestQuendoPresetData::spansAreDecodedByType()
{
    // Has to exist before the request, since the lines checked at the end are logged while it is
    // handled.
    LogCapture log;
    const QVariantMap preset
        = m_bench.ask(m_second, QStringLiteral("getPresetData"), { { QStringLiteral("preset"), 1 } }).value(c_presetData).toMap();
    // Floats come back as whole hundredths, 12.5 as 1250 and -2.5 as -250, while an int is passed
    // on unscaled.
    QCOMPARE(preset.value(QStringLiteral("torque")), QVariant(1250));
    QCOMPARE(preset.value(QStringLiteral("negative")), QVariant(-250));
    QCOMPARE(preset.value(QStringLiteral("targetAngle")), QVariant(90));
    QCOMPARE(preset.value(QStringLiteral("steps")), QVariant(QVariantList { 1, 2, 3 }));
    // What cannot be decoded is present with no value; the rest still is.
    for (const char *undecoded : { "threeRegisters", "beforeTheBlock", "notANumber", "tooLarge", "unknownType" }) {
        // value() gives an invalid QVariant for a missing key too, so contains() is needed to tell
        // "present without a value" from "absent".
        QVERIFY2(preset.contains(QLatin1String(undecoded)), undecoded);
        QVERIFY2(!preset.value(QLatin1String(undecoded)).isValid(), undecoded);
    }
    QVERIFY(log.contains(QStringLiteral("Erreur : type float nécessite exactement deux registres.")));
    QVERIFY(log.contains(QStringLiteral("ERROR: cannot parse modbus value, index is incorrect")));
    QVERIFY(log.contains(QStringLiteral("ERROR: modbus type inconnu:")));
}

void TestQuendoPresetData::refusedPresetsReadNothing_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QVariant>("preset");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << m_second << QVariant(QString()) << "ERROR: failure to get preset value:";
    QTest::newRow("zero") << m_second << QVariant(0) << "ERROR: failure to get preset value:";
    QTest::newRow("not a number") << m_second << QVariant(QStringLiteral("x")) << "ERROR: failure to get preset value:";
    // Preset 1700 is within the 2000 configured, but it would start at 1699 × 40 + 1 = 67961. The
    // address limit refuses it, not the preset count.
    QTest::newRow("past register 65535") << m_manyPresets << QVariant(1700) << "ends past register 65535";
}

void TestQuendoPresetData::refusedPresetsReadNothing()
{
    QFETCH(QUuid, device);
    QFETCH(QVariant, preset);
    QFETCH(QString, line);
    ScriptedDriver &driver = m_bench.driver(device);
    driver.clearRecords();
    LogCapture log;
    const QVariantMap reply = m_bench.ask(device, QStringLiteral("getPresetData"), { { QStringLiteral("preset"), preset } });
    // A refused preset leaves the key out, whereas a number past the last preset returns the key
    // with an empty map.
    QVERIFY(!reply.contains(c_presetData));
    QVERIFY(log.contains(line));
    QVERIFY(driver.records(QStringLiteral("read")).isEmpty());
}

void TestQuendoPresetData::aPresetBeyondTheControllersGivesAnEmptyMap()
{
    ScriptedDriver &driver = m_bench.driver(m_second);
    driver.clearRecords();
    // 11 is one past the configured presets. It would start at register 401, a usable address, so
    // the count has to rule it out.
    const QVariantMap reply = m_bench.ask(m_second, QStringLiteral("getPresetData"), { { QStringLiteral("preset"), 11 } });
    QVERIFY(reply.contains(c_presetData));
    QVERIFY(reply.value(c_presetData).toMap().isEmpty());
    QVERIFY(driver.records(QStringLiteral("read")).isEmpty());
}

void TestQuendoPresetData::aShortReadingSetsNothing()
{
    ScriptedDriver &driver = m_bench.driver(m_second);
    QVariantList short39 = block40();
    short39.removeLast();
    driver.setAnswer(QStringLiteral("read"), ScriptedDriver::replies({ { { c_values, short39 } } }));
    LogCapture log;
    const QVariantMap reply = m_bench.ask(m_second, QStringLiteral("getPresetData"), { { QStringLiteral("preset"), 2 } });
    // Put back before the checks, because a failing QVERIFY returns from the function at once and
    // would leave the short answer to later tests.
    driver.setAnswer(QStringLiteral("read"), ScriptedDriver::replies({ { { c_values, block40() } } }));
    QVERIFY(!reply.contains(c_presetData));
    QVERIFY(log.contains(QStringLiteral("ERROR: Command returns unwaited number of data : 39 expected 40")));
}

void TestQuendoPresetData::firstGenerationNamesEachRegister_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<bool>("shortList");
    QTest::newRow("a name per register") << m_first
                                         << QVariantMap { { "preset", 3 }, { "torque", 1250 }, { "targetAngle", 90 } }
                                         << false;
    // Names are given out from the first register on: 3 goes to "torque" and 1250 to
    // "targetAngle", while the 90 has no name left and is dropped. "preset" is still expected, as
    // 0.
    QTest::newRow("names for two of three")
        << m_shortKeys << QVariantMap { { "preset", 0 }, { "torque", 3 }, { "targetAngle", 1250 } } << true;
}

void TestQuendoPresetData::firstGenerationNamesEachRegister()
{
    QFETCH(QUuid, device);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, shortList);
    m_bench.driver(device).clearRecords();
    LogCapture log;
    const QVariantMap reply = m_bench.ask(device, QStringLiteral("getPresetData"), { { QStringLiteral("preset"), 2 } });
    QCOMPARE(reply.value(c_presetData).toMap(), expected);
    QVERIFY(log.contains(QStringLiteral("ERROR: version number is not found. using version 1")));
    // The line about the registers is wanted for the short list and must be absent for the full
    // one.
    QCOMPARE(log.contains(QStringLiteral("registers of a preset")), shortList);
    const QList<ScriptedDriver::Record> reads = m_bench.driver(device).records(QStringLiteral("read"));
    QCOMPARE(reads.size(), 1);
    // Preset 2 with 3 registers each starts at (2 - 1) × 3 + 1 = 4.
    QCOMPARE(reads.first().parameters.value(QStringLiteral("register")).toInt(), 4);
    QCOMPARE(reads.first().parameters.value(QStringLiteral("registerType")).toString(), QStringLiteral("holdingRegisters"));
}

// Runs the slots under a QCoreApplication, so no display is needed. The class is declared in this
// source file, hence the moc include below.
QTEST_GUILESS_MAIN(TestQuendoPresetData)
#include "tst_quendo_preset_data.moc"
