/*
 * Checks, entry by entry, the preset that "getPresetData" returns for a program number. Two
 * devices are added once at the start, one without presets and one with presets 1 and 4. The first
 * test sends the presets along with the instruction and compares the derived entries; the second
 * asks for configured presets and for programs that have no usable entry. Expected replies are put
 * together with answer() and joined(), so a surplus or missing entry fails as well as a wrong
 * value.
 */
#include "device_bench.h"

#include <test_support/plugin_files.h>

#include <QtTest>

using StationTest::DeviceBench;

namespace {

const QUuid c_pluginId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));
const QString c_presets = QStringLiteral("presets");
const QString c_program = QStringLiteral("program");

//! \a before, the degree sign and \a after.
QString withDegree(const char *before, const char *after)
{
    // The literals are read as Latin-1 and the degree sign is added as a code point, so the
    // encoding of the source file plays no part.
    return QString::fromLatin1(before) + QChar(0x00B0) + QString::fromLatin1(after);
}

// A failed answer is expected to carry "presetData" too, as an empty map.
QVariantMap answer(bool success, const QVariantMap &presetData)
{
    return { { QStringLiteral("cmd_success"), success }, { QStringLiteral("presetData"), presetData } };
}

// Entries of more replace those of map under the same key. The map is taken by value, so the
// caller's preset stays as it was.
QVariantMap joined(QVariantMap map, const QVariantMap &more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

/*
 * "getPresetData" of the Stahlwille device, loaded from its built file by
 * the real manager over the real bus: the preset of a program number,
 * taken from the "presets" of the instruction or of the element's
 * configuration, and completed with its derived entries.
 */
class TestStahlwillePresets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void aProgramGetsItsCompletedPreset_data();
    void aProgramGetsItsCompletedPreset();
    void theElementsPresetsAnswerToo_data();
    void theElementsPresetsAnswerToo();

private:
    DeviceBench m_station;
    // Has no presets of its own, so whatever it finds must come from the instruction.
    QUuid m_bare = QUuid::createUuid();
    QUuid m_configured = QUuid::createUuid();
};

void TestStahlwillePresets::initTestCase()
{
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")) }));
    QVERIFY(m_station.addDevice(c_pluginId, m_bare));
    // Preset 1 leaves out the priority and preset 4 sets it to "angle", so the two cover both
    // forms of the label.
    QVERIFY(m_station.addDevice(c_pluginId, m_configured,
        { { c_presets,
            QVariantMap { { "1", QVariantMap { { "angle", 90 }, { "targetTorque", 12 } } },
                { "4", QVariantMap { { "angle", 45 }, { "targetTorque", 8.25 }, { "priority", "angle" },
                           { "torqueTol", 0.4 } } } } } }));
}

// Each row gives the preset to send, the program to ask for and the entries the device must add or
// overwrite. Everything else in the preset has to come back unchanged.
void TestStahlwillePresets::aProgramGetsItsCompletedPreset_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariant>("program");
    QTest::addColumn<QVariantMap>("added");

    // The torque entry is the target torque times 100: 25.5 becomes 2550.0. The tolerances and
    // "label" have no part in the derived entries and only have to survive.
    const QVariantMap anglePriority { { "angle", 30 }, { "targetTorque", 25.5 }, { "priority", "angle" },
        { "startTorque", 5 }, { "angleTol", 3 }, { "torqueTol", 1 }, { "label", "M8" } };
    QTest::newRow("angle first") << anglePriority << QVariant(3)
                                 << QVariantMap { { "presetNo", "3" }, { "targetAngle", 30.0 }, { "torque", 2550.0 },
                                        { "torque_str", withDegree("30", " (25.5Nm)") } };
    // The priority decides only which value leads the label; the numbers stay the same.
    QTest::newRow("torque first") << joined(anglePriority, { { "priority", "torque" } }) << QVariant(3)
                                  << QVariantMap { { "presetNo", "3" }, { "targetAngle", 30.0 }, { "torque", 2550.0 },
                                         { "torque_str", withDegree("25.5Nm (30", ")") } };
    // The comparison with "angle" is case-sensitive, so "Angle" gets the torque-first label, as
    // does a preset without any priority.
    QTest::newRow("a capital A is no angle") << joined(anglePriority, { { "priority", "Angle" } }) << QVariant(3)
                                            << QVariantMap { { "presetNo", "3" }, { "targetAngle", 30.0 },
                                                   { "torque", 2550.0 }, { "torque_str", withDegree("25.5Nm (30", ")") } };
    QVariantMap noPriority = anglePriority;
    noPriority.remove("priority");
    QTest::newRow("no priority") << noPriority << QVariant(3)
                                 << QVariantMap { { "presetNo", "3" }, { "targetAngle", 30.0 }, { "torque", 2550.0 },
                                        { "torque_str", withDegree("25.5Nm (30", ")") } };
    // Only the label is shortened to six significant digits; the torque entry keeps the full
    // 123456700.
    QTest::newRow("six significant digits")
        << QVariantMap { { "angle", 60 }, { "targetTorque", 1234567 } } << QVariant(3)
        << QVariantMap { { "presetNo", "3" }, { "targetAngle", 60.0 }, { "torque", 123456700.0 },
               { "torque_str", withDegree("1.23457e+06Nm (60", ")") } };
    // Text is converted for the derived entries, "2.5" giving 250.0, while the given entries
    // themselves are returned as they were sent.
    QTest::newRow("numbers as text") << QVariantMap { { "angle", "30" }, { "targetTorque", "2.5" } } << QVariant(3)
                                     << QVariantMap { { "presetNo", "3" }, { "targetAngle", 30.0 }, { "torque", 250.0 },
                                            { "torque_str", withDegree("2.5Nm (30", ")") } };
    // With an angle of 0 no label is built, so the configured "kept" stays. The configured torque
    // 1 and target angle 7 are still overwritten, with 2550.0 and 0.0.
    QTest::newRow("no angle keeps the configured label")
        << QVariantMap { { "angle", 0 }, { "targetTorque", 25.5 }, { "torque_str", "kept" }, { "torque", 1 },
               { "targetAngle", 7 } }
        << QVariant(3)
        << QVariantMap { { "presetNo", "3" }, { "targetAngle", 0.0 }, { "torque", 2550.0 }, { "torque_str", "kept" } };
    // The missing target torque counts as 0.0, and no "torque_str" appears.
    QTest::newRow("no target torque") << QVariantMap { { "angle", 30 } } << QVariant(3)
                                      << QVariantMap { { "presetNo", "3" }, { "targetAngle", 30.0 }, { "torque", 0.0 } };
    // The invalid QVariant stands for an instruction without "program".
    QTest::newRow("no program asks for 1") << QVariantMap { { "angle", 30 }, { "targetTorque", 20 } } << QVariant()
                                           << QVariantMap { { "presetNo", "1" }, { "targetAngle", 30.0 },
                                                  { "torque", 2000.0 }, { "torque_str", withDegree("20Nm (30", ")") } };
}

void TestStahlwillePresets::aProgramGetsItsCompletedPreset()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QVariant, program);
    QFETCH(QVariantMap, added);
    const QString key = program.isValid() ? program.toString() : QStringLiteral("1");
    // The extra preset "2" is one that no row asks for, so a reply built from the wrong entry
    // would show up.
    QVariantMap parameters { { c_presets, QVariantMap { { key, preset }, { "2", QVariantMap { { "angle", 1 } } } } } };
    if (program.isValid())
        parameters.insert(c_program, program);

    const QVariantMap reply = m_station.ask(m_bare, QStringLiteral("getPresetData"), parameters);

    QCOMPARE(reply, answer(true, joined(preset, added)));
    const QVariantMap presetData = reply.value(QStringLiteral("presetData")).toMap();
    // QVariant treats an int 30 and a double 30.0 as equal, so the map comparison above cannot
    // tell the types apart; they are checked here.
    QCOMPARE(presetData.value(QStringLiteral("targetAngle")).userType(), int(QMetaType::Double));
    QCOMPARE(presetData.value(QStringLiteral("torque")).userType(), int(QMetaType::Double));
    QCOMPARE(presetData.value(QStringLiteral("presetNo")).userType(), int(QMetaType::QString));
}

void TestStahlwillePresets::theElementsPresetsAnswerToo_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("configured program")
        << m_configured << QVariantMap { { c_program, 4 } }
        << answer(true,
               { { "angle", 45.0 }, { "targetTorque", 8.25 }, { "priority", "angle" }, { "torqueTol", 0.4 },
                   { "presetNo", "4" }, { "targetAngle", 45.0 }, { "torque", 825.0 },
                   { "torque_str", withDegree("45", " (8.25Nm)") } });
    // Neither presets nor a program are sent: the device falls back to its configuration and to
    // program 1.
    QTest::newRow("configured program 1 by default")
        << m_configured << QVariantMap()
        << answer(true,
               { { "angle", 90.0 }, { "targetTorque", 12.0 }, { "presetNo", "1" }, { "targetAngle", 90.0 },
                   { "torque", 1200.0 }, { "torque_str", withDegree("12Nm (90", ")") } });
    QTest::newRow("program not configured") << m_configured << QVariantMap { { c_program, 3 } }
                                            << answer(false, {});
    // The program number is turned into the key "3" and looked up as text, so "03" does not match.
    QTest::newRow("the key 03 is not 3")
        << m_bare << QVariantMap { { c_program, 3 }, { c_presets, QVariantMap { { "03", QVariantMap { { "angle", 1 } } } } } }
        << answer(false, {});
    // The list does hold a preset, but only a map from program number to preset is accepted.
    QTest::newRow("presets as a list")
        << m_bare << QVariantMap { { c_program, 1 }, { c_presets, QVariantList { QVariantMap { { "angle", 1 } } } } }
        << answer(false, {});
    QTest::newRow("no presets at all") << m_bare << QVariantMap { { c_program, 1 } } << answer(false, {});
    // The key exists, so the answer is a success. The value 17 counts as an empty preset, which
    // gives 0.0 for angle and torque and no label.
    QTest::newRow("an entry that is no object")
        << m_bare << QVariantMap { { c_program, 2 }, { c_presets, QVariantMap { { "2", 17 } } } }
        << answer(true, { { "presetNo", "2" }, { "targetAngle", 0.0 }, { "torque", 0.0 } });
}

void TestStahlwillePresets::theElementsPresetsAnswerToo()
{
    QFETCH(QUuid, device);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, expected);
    QCOMPARE(m_station.ask(device, QStringLiteral("getPresetData"), parameters), expected);
}

QTEST_GUILESS_MAIN(TestStahlwillePresets)
#include "tst_stahlwille_presets.moc"
