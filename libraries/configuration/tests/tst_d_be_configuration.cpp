/*
 * Exercises the configuration object end to end: a typical test writes a JSON configuration into a
 * fresh temporary station, builds the object from it, then checks getters, signals, log, saved
 * file or the commands a fake timedatectl recorded. makeConfiguration() is the usual way in;
 * writtenFile() and recordedCommands() read back the two results left on disk. PATH, TZ and the
 * pre-configuration are process-wide and set in initTestCase(), while init() renews the station
 * before each test function or data row. Many tests end with a save, because what is written back
 * matters as much as what was read.
 */
#include <configuration/d_be_configuration.h>
#include <configuration/directories.h>

#include <access_management/access_control_manager.h>
#include <core/d_directories_paths.h>
#include <utilities/ui/date_time.h>
#include <utilities/ui/gui_engine.h>
#include <utilities/json/json_tools.h>
#include <utilities/ui/keyboard_management.h>
#include <test_support/working_folder.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/models/sequence_io_relation.h>
#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// In braces, the form QUuid::toString() gives. The loader takes a folder of this name for a
// plug-in; the form without braces is accepted as well, as
// pluginDefaultsFollowTheConfiguredFolderAndFileName() shows.
const QString c_pluginId = QStringLiteral("{6f0f2a43-7a3c-4c55-9b7e-2f3a0d1f5e11}");

// Text that does not parse, or whose top level is not an object, gives an empty object. An
// expected value with a typing error therefore compares equal to an empty section, so keep the
// literals well formed.
QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A file that cannot be opened reads as an empty array, which QCOMPARE cannot tell from an empty
// file; the tests compare with non-empty content for that reason.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The machine's zone as the tests see it; the configurations below name
// other zones so that the recording fake is asked to change it.
const QByteArray c_systemZone = "Europe/Berlin";

} // namespace

/*
 * The configuration object over a real configuration directory in a
 * temporary folder. The time-zone command is a recording fake put first on
 * PATH; the real one is never reached, and TZ pins the zone the tests see.
 */
class TestBeConfiguration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests, and init() and cleanup() around each
    // test function, or around each row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    // The slots run in the order of declaration, and one ending in _data supplies the rows for the
    // slot of the same name.
    void loadAppliesTheFile();
    void missingKeysGiveTheirDefaults();
    void unitsListIsRebuiltAtEachLoad();
    void wrongTypesReadAsMissing_data();
    void wrongTypesReadAsMissing();
    void utcOffsetRounding_data();
    void utcOffsetRounding();
    void informationServerModbusPort_data();
    void informationServerModbusPort();
    void syncSettings_data();
    void syncSettings();
    void missingFileStartsEmpty();
    void loadSetsTheConfiguredZone();
    void aStationWithoutZoneShowsTheMachineZone_data();
    void aStationWithoutZoneShowsTheMachineZone();
    void hiddenSectionAndPluginDefaults();
    void pluginDefaultsFollowTheConfiguredFolderAndFileName();
    void reloadReplacesTheSharedDocument();
    void reloadNeverShowsTheRunTimeSectionGone();

    void directoriesComeFromTheDocument();
    void saveWritesEverySection();
    void saveFailureReturnsFalse();
    void saveFailureOnFullDiskKeepsTheFile();
    void usersAreLoadedAndSaved();

    void timeZoneCommand_data();
    void timeZoneCommand();
    void writingTheRegionRunsNoCommand();
    void timeZoneTable();

    void settersAndSignals_data();
    void settersAndSignals();
    void scriptPathsLiveInTheMediaDirectory();

    void dateAndTimeFormats_data();
    void dateAndTimeFormats();
    void comments();
    void validators();
    void relations();
    void relationEditKeepsCodesUnique();

    void templateFiles();
    void deleteTemplateStaysInItsDirectory_data();
    void deleteTemplateStaysInItsDirectory();
    void namesStartingWithAColonStayInTheirDirectory();
    void keyMapLayout();

    void configParameterAndLogger();
    void withoutGuiEngineConstructionCompletes();
    void publishedThroughTheGuiEngine();
    void qmlProperties_data();
    void qmlProperties();
    void qmlInvokables();
    // Kept last: it points the pre-configuration's configDirPath at its own station folder for the
    // rest of the process.
    void instanceAndQmlRegistration();

private:
    std::unique_ptr<DBeConfiguration> makeConfiguration(const QByteArray &file, AccessControlManager *access = nullptr);
    QString configurationPath() const { return m_station->filePath(QStringLiteral("config")); }
    // Reads the file as it stands on disk at the moment of the call; before a save that is still
    // the test's own input.
    QJsonObject writtenFile() const
    {
        return jsonObject(m_station->readFile(QStringLiteral("config/config_system.json")));
    }
    QStringList recordedCommands() const;

    QString m_fakes;
    // Path of the file in which the fake command notes its arguments; the fake learns it through
    // FAKE_TIMEDATECTL_RECORD.
    QString m_record;
    // Replaced by init(), so nothing written by one test is seen by the next.
    QScopedPointer<TemporaryStation> m_station;
};

// The checks in here act as guards: when initTestCase() fails, Qt Test runs none of the test
// functions, so a missing fakes folder stops the whole run before a zone could be changed.
void TestBeConfiguration::initTestCase()
{
    m_fakes = StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/fakes"));
    // The folder is put in front and the old PATH kept, so timedatectl resolves to the fake while
    // other programs are still found.
    qputenv("PATH", m_fakes.toUtf8() + ':' + qgetenv("PATH"));
    qputenv("TZ", c_systemZone);
    // Nothing below may ever reach the machine's own time-zone command.
    QCOMPARE(QStandardPaths::findExecutable(QStringLiteral("timedatectl")), m_fakes + QStringLiteral("/timedatectl"));
    // Many expectations below rest on this zone, for instance that a configuration naming
    // Europe/Berlin runs no command. If TZ were not honoured, those tests would fail for reasons
    // hard to trace, so it is checked here.
    QCOMPARE(QTimeZone::systemTimeZoneId(), c_systemZone);

    // These settings belong to the whole process: the editor-only flag set just after is still in
    // force in instanceAndQmlRegistration(), which relies on it.
    PreConfiguration::init(QCoreApplication::instance());
    // No synchronisation threads: these tests are about the configuration.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true));
}

void TestBeConfiguration::init()
{
    // Has to come first, since the paths set after it are taken from the new station.
    m_station.reset(new TemporaryStation);
    m_record = m_station->filePath(QStringLiteral("timedatectl.calls"));
    qputenv("FAKE_TIMEDATECTL_RECORD", m_record.toUtf8());
    // timeZoneCommand() sets this variable and does not restore it; cleared here, a failing exit
    // code cannot spill over into the next test.
    qunsetenv("FAKE_TIMEDATECTL_EXIT_CODE");
    // Keeps keyboard changes away from the compositor file of the machine that runs the tests.
    KeyboardManagement::setCompositorConfigFilePath(m_station->filePath(QStringLiteral("weston.ini")));
}

// keyMapLayout() ends with the compositor path on a file in a folder that does not exist; this
// brings it back to the station's own file.
void TestBeConfiguration::cleanup()
{
    KeyboardManagement::setCompositorConfigFilePath(m_station->filePath(QStringLiteral("weston.ini")));
}

// Constructing the object also loads the file, so the log and the command record may already hold
// entries when this returns. A test that wants to see messages from loading must create its
// LogCapture before calling it.
std::unique_ptr<DBeConfiguration> TestBeConfiguration::makeConfiguration(
    const QByteArray &file, AccessControlManager *access)
{
    // Null and empty differ here: QByteArray() stands for a station without a configuration file,
    // for which just the folder is made, while an empty but non-null array would be written as an
    // empty file.
    if (!file.isNull())
        m_station->writeFile(QStringLiteral("config/config_system.json"), file);
    else
        m_station->makeFolder(QStringLiteral("config"));
    return std::make_unique<DBeConfiguration>(configurationPath(), QStringLiteral("config_system.json"),
        m_station->filePath(QStringLiteral("removable")), access, m_station->filePath(QStringLiteral("sync.db")),
        m_station->filePath(QStringLiteral("trash")));
}

QStringList TestBeConfiguration::recordedCommands() const
{
    // The fake writes one line for each run, holding its arguments, such as "set-timezone
    // Europe/Paris".
    const QString text = QString::fromUtf8(m_station->readFile(QStringLiteral("timedatectl.calls")));
    // Skipping empty parts drops the piece after the last newline. It also makes an empty record
    // an empty list; a plain split would return one empty string, and the isEmpty() checks would
    // fail.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Loading -------------------------------------------------------------------------

void TestBeConfiguration::loadAppliesTheFile()
{
    // The document mixes values that come through unchanged with some that are adjusted while
    // reading: a volume beyond 100, a number among the comments and a relation without a code.
    auto configuration = makeConfiguration(R"({
        "general": {"workplace_name": "ST1", "production_line_name": "L2", "inactivity_timeout": 12,
                    "sequenceWarningThreshold": 80, "forceAutoLogoutForAllUsers": true, "sound_volume": 150,
                    "hideProductionTimer": true, "operatorCannotSelectSequence": true,
                    "lastModification": "2024-03-05T10:00:00"},
        "regionalSettings": {"torque_unit": "lbf.ft", "weight_unit": "kg", "distance_unit": "mm",
                    "temperature_unit": "K", "useDefaultNtp": false, "customNtp": "ntp.example",
                    "region": "Europe", "city": "Berlin", "hourFormat": "12 h", "dateFormat": "YYYY-MM-DD",
                    "displayDate": true, "displaySeconds": true},
        "validators": {"serialNumber": "^A\\d+$"},
        "templates": {"company_logo": "logo.png", "company_address": "1 road", "report_footer": "foot"},
        "comments": {"skip_comments": ["a", 3, "b"], "rework_comments": ["c"]},
        "sequencer": {"sequenceAutoLaunch": true, "sequenceAutoSerialNumber": true, "sequenceIoLaunch": true,
                    "sequenceScriptLaunch": true, "sequenceScriptPath": "launch.py", "sequenceScriptData": "d.csv",
                    "sequenceStatusOutput": "OUT1",
                    "sequenceIoRelations": [{"binaryCode": 5, "sequenceId": "P"}, {"sequenceId": "Q"}]}
    })");

    QCOMPARE(configuration->objectName(), QStringLiteral("BeConfiguration"));
    QCOMPARE(configuration->workplaceName(), QStringLiteral("ST1"));
    QCOMPARE(configuration->prodLineName(), QStringLiteral("L2"));
    QCOMPARE(configuration->inactivityTimeout(), 12);
    QCOMPARE(configuration->sequenceWarningThreshold(), 80);
    QVERIFY(configuration->forceAutoLogoutForAllUsers());
    // The getter caps the 150 of the file at 100. The stored value is not changed by this:
    // saveWritesEverySection() expects the 150 to be written back.
    QCOMPARE(configuration->getSoundVolume(), 100);
    QVERIFY(configuration->hideProductionTimer());
    QVERIFY(configuration->operatorCannotSelectSequence());
    QCOMPARE(configuration->lastModification(), QStringLiteral("2024-03-05T10:00:00"));
    QCOMPARE(configuration->torqueUnit(), QStringLiteral("lbf.ft"));
    QCOMPARE(configuration->weightUnit(), QStringLiteral("kg"));
    QCOMPARE(configuration->distanceUnit(), QStringLiteral("mm"));
    QCOMPARE(configuration->temperatureUnit(), QStringLiteral("K"));
    QVERIFY(!configuration->useDefaultNtp());
    QCOMPARE(configuration->customNtp(), QStringLiteral("ntp.example"));
    QCOMPARE(configuration->currentCity(), QStringLiteral("Berlin"));
    QVERIFY(!configuration->isCurrent24HoursFormat());
    // The hour format is held twice, by the configuration and by the DateTime object it exposes,
    // and loading has to bring both in line.
    QVERIFY(!configuration->dateTime()->is24hFormat());
    QCOMPARE(configuration->currentDateFormat(), QStringLiteral("YYYY-MM-DD"));
    QVERIFY(configuration->displayDate());
    QVERIFY(configuration->displaySeconds());
    QCOMPARE(configuration->getValidator(QStringLiteral("serialNumber")), QStringLiteral("^A\\d+$"));
    QCOMPARE(configuration->companyLogo(), QStringLiteral("logo.png"));
    QCOMPARE(configuration->companyAddress(), QStringLiteral("1 road"));
    QCOMPARE(configuration->reportFooter(), QStringLiteral("foot"));
    // The number 3 becomes an empty text and is not dropped, so the comments after it keep the
    // index they have in the file: "b" stays at 2.
    QCOMPARE(configuration->skipComments(), (QStringList { "a", "", "b" }));
    QCOMPARE(configuration->reworkComments(), QStringList { "c" });
    QVERIFY(configuration->sequenceAutoLaunch());
    QVERIFY(configuration->sequenceAutoSerialNumber());
    QVERIFY(configuration->sequenceIoLaunch());
    QVERIFY(configuration->sequenceScriptLaunch());
    QCOMPARE(configuration->sequenceScriptFileName(), QStringLiteral("launch.py"));
    QCOMPARE(configuration->sequenceStatusOutput(), QStringLiteral("OUT1"));
    QCOMPARE(configuration->sequenceIoRelations()->length(), 2);
    QCOMPARE(configuration->sequenceIoRelations()->m_items.at(0)->baseName(), QStringLiteral("P"));
    // The second relation has no binaryCode and is still loaded, with the code 0. New relations
    // with that code are refused, see relations().
    QCOMPARE(configuration->sequenceIoRelations()->m_items.at(1)->binaryCode(), 0);
    // Berlin is the machine's zone already.
    QVERIFY(recordedCommands().isEmpty());
}

// The order is fixed as torque, weight, distance, temperature, one map for each. A reload must
// replace the four entries: if they were appended, the list would have eight and the second
// comparison would fail.
void TestBeConfiguration::unitsListIsRebuiltAtEachLoad()
{
    auto configuration = makeConfiguration(R"({"regionalSettings": {"torque_unit": "lbf.ft", "weight_unit": "kg",
        "distance_unit": "mm", "temperature_unit": "K"}})");
    // No language file is loaded here: each label is its translation id.
    const QVariantList expected {
        QVariantMap { { "DBeConfiguration_torque_unit", "lbf.ft" } },
        QVariantMap { { "DBeConfiguration_weight_unit", "kg" } },
        QVariantMap { { "DBeConfiguration_distance_unit", "mm" } },
        QVariantMap { { "DBeConfiguration_temperature_unit", "K" } },
    };
    QCOMPARE(configuration->unitsList(), expected);

    // Just the weight is named now. The other three must return to Nm, m and °C and must not keep
    // lbf.ft, mm and K from the first load.
    m_station->writeFile("config/config_system.json", R"({"regionalSettings": {"weight_unit": "lb"}})");
    configuration->reload();
    const QVariantList reloaded {
        QVariantMap { { "DBeConfiguration_torque_unit", "Nm" } },
        QVariantMap { { "DBeConfiguration_weight_unit", "lb" } },
        QVariantMap { { "DBeConfiguration_distance_unit", "m" } },
        QVariantMap { { "DBeConfiguration_temperature_unit", QStringLiteral("°C") } },
    };
    QCOMPARE(configuration->unitsList(), reloaded);
}

void TestBeConfiguration::missingKeysGiveTheirDefaults()
{
    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST1"}})");
    QCOMPARE(configuration->inactivityTimeout(), 0);
    QCOMPARE(configuration->sequenceWarningThreshold(), 0);
    QCOMPARE(configuration->getSoundVolume(), 0);
    // Unlike the three numbers above, this limit does not fall back to 0 when its key is missing.
    QCOMPARE(configuration->availableStorageWarningLimit(), 5);
    QCOMPARE(configuration->torqueUnit(), QStringLiteral("Nm"));
    QCOMPARE(configuration->temperatureUnit(), QStringLiteral("°C"));
    QVERIFY(configuration->useDefaultNtp());
    // Region and city are not fixed defaults: they come from the machine's zone, pinned through
    // TZ. aStationWithoutZoneShowsTheMachineZone() varies that zone.
    QCOMPARE(configuration->currentRegion(), QStringLiteral("Europe"));
    QCOMPARE(configuration->currentCity(), QStringLiteral("Berlin"));
    QVERIFY2(recordedCommands().isEmpty(), "no zone configured, the machine's is kept");
    QCOMPARE(configuration->currentHourFormat(), QStringLiteral("24 h"));
    QCOMPARE(configuration->currentDateFormat(), QStringLiteral("DD/MM/YYYY"));
    QVERIFY(configuration->skipComments().isEmpty());
    QCOMPARE(configuration->sequenceIoRelations()->length(), 0);
    QCOMPARE(configuration->hourFormats(), (QStringList { "24 h", "12 h" }));
    QCOMPARE(configuration->dateFormats(), (QStringList { "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD" }));
}

void TestBeConfiguration::wrongTypesReadAsMissing_data()
{
    QTest::addColumn<QByteArray>("regional");
    QTest::addColumn<bool>("useDefaultNtp");
    QTest::addColumn<bool>("is24Hours");
    QTest::addColumn<QString>("savedHourFormat");

    QTest::newRow("absent") << QByteArray("{}") << true << true << "24 h";
    // The two wrong types end differently: a text where a flag is expected gives false, although a
    // missing flag gives true, while a number as hour format gives the default "24 h".
    QTest::newRow("texts in place of flags")
        << QByteArray(R"({"useDefaultNtp": "yes", "hourFormat": 24})") << false << true << "24 h";
    // The blank counts: "24h" is not taken for the 24-hour format, so the clock shows 12 hours,
    // yet the text itself is kept and saved as it was read.
    QTest::newRow("24h without blank") << QByteArray(R"({"hourFormat": "24h"})") << true << false << "24h";
}

void TestBeConfiguration::wrongTypesReadAsMissing()
{
    QFETCH(QByteArray, regional);
    QFETCH(bool, useDefaultNtp);
    QFETCH(bool, is24Hours);
    QFETCH(QString, savedHourFormat);

    // The row is spliced into the document as text, so it must be a complete JSON object, braces
    // included.
    auto configuration = makeConfiguration("{\"regionalSettings\": " + regional + "}");
    QCOMPARE(configuration->useDefaultNtp(), useDefaultNtp);
    QCOMPARE(configuration->isCurrent24HoursFormat(), is24Hours);
    QCOMPARE(configuration->dateTime()->is24hFormat(), is24Hours);

    // saveSettings() adds its sections to the object it is given and writes the result. Starting
    // from an empty one, the file holds what the configuration itself contributes.
    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    QCOMPARE(writtenFile().value("regionalSettings").toObject().value("hourFormat").toString(), savedHourFormat);
}

// Halves round upwards, as floor(x + 0.5) does: 59.5 gives floor(60.0) = 60, -59.5 gives
// floor(-59.0) = -59 and -59.7 gives floor(-59.2) = -60. std::round() takes halves away from zero
// and would turn the second row into -60.
void TestBeConfiguration::utcOffsetRounding_data()
{
    QTest::addColumn<QByteArray>("offset");
    QTest::addColumn<int>("minutes");

    QTest::newRow("59.5") << QByteArray("59.5") << 60;
    QTest::newRow("-59.5") << QByteArray("-59.5") << -59;
    QTest::newRow("-59.7") << QByteArray("-59.7") << -60;
    QTest::newRow("text") << QByteArray("\"60\"") << 0;
    // An offset out of range is dropped in favour of 0, not clamped to the nearest limit.
    QTest::newRow("outside the clock's range") << QByteArray("800") << 0;
}

void TestBeConfiguration::utcOffsetRounding()
{
    QFETCH(QByteArray, offset);
    QFETCH(int, minutes);

    auto configuration = makeConfiguration("{\"system\": {\"utcOffset\": " + offset + "}}");
    QCOMPARE(configuration->dateTime()->utcOffset(), minutes);
    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    // The offset is applied when read but left out when saving, so after one save the file no
    // longer carries it.
    QVERIFY(!writtenFile().value("system").toObject().contains("utcOffset"));
}

void TestBeConfiguration::informationServerModbusPort_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("port");

    // 0: the information server's own default port.
    QTest::newRow("absent") << QByteArray("{}") << 0;
    // A section that is present but empty counts the same as no section.
    QTest::newRow("section without the key") << QByteArray(R"({"informationServer": {}})") << 0;
    QTest::newRow("5001") << QByteArray(R"({"informationServer": {"modbusPort": 5001}})") << 5001;
    // The largest port 16 bits can hold; 65536 below is the first value that must be refused.
    QTest::newRow("65535") << QByteArray(R"({"informationServer": {"modbusPort": 65535}})") << 65535;
    QTest::newRow("0") << QByteArray(R"({"informationServer": {"modbusPort": 0}})") << 0;
    QTest::newRow("65536") << QByteArray(R"({"informationServer": {"modbusPort": 65536}})") << 0;
    // Shows that the range is really checked: a bare conversion to 16 bits would turn 65536 into 0
    // by chance, but -502 into 65034.
    QTest::newRow("negative") << QByteArray(R"({"informationServer": {"modbusPort": -502}})") << 0;
    // A fraction is refused as a whole and not cut down to 502.
    QTest::newRow("fraction") << QByteArray(R"({"informationServer": {"modbusPort": 502.5}})") << 0;
    QTest::newRow("text") << QByteArray(R"({"informationServer": {"modbusPort": "5001"}})") << 0;
}

void TestBeConfiguration::informationServerModbusPort()
{
    QFETCH(QByteArray, file);
    QFETCH(int, port);

    auto configuration = makeConfiguration(file);
    QCOMPARE(int(configuration->informationServerModbusPort()), port);

    // Written back as read; a station without the setting gets no section.
    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    const QJsonObject saved = writtenFile();
    // The accepted port decides, not the presence of the section in the file: an explicit 0 or a
    // refused 65536 leaves no section, so saving also removes a port that could not be used.
    QCOMPARE(saved.contains("informationServer"), port != 0);
    if (port != 0)
        QCOMPARE(saved.value("informationServer").toObject().value("modbusPort").toInt(), port);

    // The limits of the ports live beside it, and stay as they were written.
    auto limited = makeConfiguration(R"({"informationServer": {"requestTimeoutMs": 5000, "maxModbusConnections": 4}})");
    QCOMPARE(limited->informationServerSection(),
        (QVariantMap { { "requestTimeoutMs", 5000 }, { "maxModbusConnections", 4 } }));
    QJsonObject limitedTarget;
    QVERIFY(limited->saveSettings(limitedTarget));
    // The limits alone are reason enough to write the section, and no modbusPort of 0 is added to
    // it.
    QCOMPARE(writtenFile().value("informationServer").toObject(),
        (QJsonObject { { "requestTimeoutMs", 5000 }, { "maxModbusConnections", 4 } }));
}

void TestBeConfiguration::syncSettings_data()
{
    QTest::addColumn<QByteArray>("sync");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("patterns");

    // Any array in the file replaces these patterns, even an empty one, which then means that
    // nothing is excluded. A value that is not an array leaves them in force, as the last row
    // shows.
    const QStringList defaults { "*-journal", "*-shm", "*-wal" };
    // The accepted range is 1000 to 600000 ms, both ends included. A value outside gives the
    // fallback of 30000 and is not moved to the nearest end, hence 999 does not become 1000.
    QTest::newRow("999 ms") << QByteArray(R"({"interval_ms": 999})") << 30000 << defaults;
    QTest::newRow("600001 ms") << QByteArray(R"({"interval_ms": 600001})") << 30000 << defaults;
    QTest::newRow("1000 ms") << QByteArray(R"({"interval_ms": 1000})") << 1000 << defaults;
    QTest::newRow("600000 ms") << QByteArray(R"({"interval_ms": 600000})") << 600000 << defaults;
    QTest::newRow("empty pattern array") << QByteArray(R"({"excluded_patterns": []})") << 30000 << QStringList();
    // Entries that are blank after trimming or not text are dropped one by one. With none left the
    // result is an empty list, not the defaults.
    QTest::newRow("blank and number") << QByteArray(R"({"excluded_patterns": ["  ", 4]})") << 30000 << QStringList();
    QTest::newRow("patterns trimmed") << QByteArray(R"({"excluded_patterns": [" *.tmp ", "x"]})") << 30000
                                      << QStringList { "*.tmp", "x" };
    QTest::newRow("patterns as text") << QByteArray(R"({"excluded_patterns": "*.tmp"})") << 30000 << defaults;
}

void TestBeConfiguration::syncSettings()
{
    QFETCH(QByteArray, sync);
    QFETCH(int, interval);
    QFETCH(QStringList, patterns);

    auto configuration = makeConfiguration("{\"sync\": " + sync + "}");
    // These static readers take the folder and file name and need no configuration object. The
    // last argument is the fallback for a missing or refused value. They must be called before the
    // save below, which rewrites the file they read.
    QCOMPARE(DBeConfiguration::readSyncIntervalMs(configurationPath(), "config_system.json", 30000), interval);
    QCOMPARE(DBeConfiguration::readSyncExcludedPatterns(
                 configurationPath(), "config_system.json", { "*-journal", "*-shm", "*-wal" }),
        patterns);

    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    const QJsonObject saved = writtenFile().value("sync").toObject();
    // Saving writes the interval in force, so a refused 999 is replaced in the file by 30000. The
    // comparison works because the fallback passed above equals the configuration's own default.
    QCOMPARE(saved.value("interval_ms").toInt(), interval);
    QCOMPARE(saved.value("excluded_patterns").toVariant().toStringList(), patterns);
}

void TestBeConfiguration::missingFileStartsEmpty()
{
    // Created before the configuration, because the message is logged while the object is being
    // built.
    LogCapture capture;
    auto configuration = makeConfiguration(QByteArray());
    QVERIFY(capture.contains(QStringLiteral("ERROR: Main configuration is not available!")));
    // The fallback is returned as given: 777 lies below the 1000 ms demanded of a value from the
    // file, but that range is not applied to the caller's number.
    QCOMPARE(DBeConfiguration::readSyncIntervalMs(configurationPath(), "config_system.json", 777), 777);
    QCOMPARE(configuration->torqueUnit(), QStringLiteral("Nm"));
    QCOMPARE(configuration->inactivityTimeout(), 0);
    // The zone shown is the machine's, which stays: nothing asked for another.
    QCOMPARE(configuration->currentRegion(), QStringLiteral("Europe"));
    QCOMPARE(configuration->currentCity(), QStringLiteral("Berlin"));
    QVERIFY(recordedCommands().isEmpty());
}

void TestBeConfiguration::loadSetsTheConfiguredZone()
{
    auto configuration = makeConfiguration(R"({"regionalSettings": {"region": "Europe", "city": "Paris"}})");
    // The command has already run when the constructor returns; no call to setRegion() is needed.
    // Paris has to differ from the pinned zone, since loading Berlin would record nothing.
    QCOMPARE(recordedCommands(), QStringList { "set-timezone Europe/Paris" });
}

// A new station (no zone in its configuration) shows the zone its PC is
// in, offered on the page even where the zone table has no row for it, and
// saves it so that the next start asks for no change either.
void TestBeConfiguration::aStationWithoutZoneShowsTheMachineZone_data()
{
    QTest::addColumn<QByteArray>("machineZone");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("city");
    // The regions offered to the user, sorted, with the machine's own added where the table lacks
    // it.
    QTest::addColumn<QStringList>("regions");

    QTest::newRow("in the table") << QByteArray("America/New_York") << "America" << "New_York"
                                  << QStringList { "America", "Europe" };
    // Etc has no row in the table, so it is inserted in its sorted place between America and
    // Europe, and UTC is offered as its city.
    QTest::newRow("not in the table") << QByteArray("Etc/UTC") << "Etc" << "UTC"
                                      << QStringList { "America", "Etc", "Europe" };
    // The name is split at its first slash: America is the region and all that follows, with its
    // own slash, is the city.
    QTest::newRow("city of three parts") << QByteArray("America/Argentina/Cordoba") << "America"
                                         << "Argentina/Cordoba" << QStringList { "America", "Europe" };
    // Without a slash there is no region to tell apart, so both parts stay empty and nothing is
    // added to the regions.
    QTest::newRow("no region") << QByteArray("UTC") << "" << "" << QStringList { "America", "Europe" };
}

void TestBeConfiguration::aStationWithoutZoneShowsTheMachineZone()
{
    QFETCH(QByteArray, machineZone);
    QFETCH(QString, region);
    QFETCH(QString, city);
    QFETCH(QStringList, regions);
    qputenv("TZ", machineZone);
    // A failed QCOMPARE or QVERIFY returns from the function at once; the guard restores TZ on
    // that way out too, so that a failure here does not break the tests that follow.
    const auto restore = qScopeGuard([] { qputenv("TZ", c_systemZone); });
    QCOMPARE(QTimeZone::systemTimeZoneId(), machineZone);

    auto configuration = makeConfiguration(R"({"regionalSettings": {"language": "en_GB"}})");
    QCOMPARE(configuration->currentRegion(), region);
    QCOMPARE(configuration->currentCity(), city);
    QCOMPARE(configuration->regions(), regions);
    if (!region.isEmpty())
        QVERIFY(configuration->cities().contains(city));
    // Showing the machine's zone is not the same as choosing one: no command may have been run.
    QVERIFY(recordedCommands().isEmpty());

    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    // The zone shown is saved although it was not chosen. For the row without a region, both
    // values are saved as empty texts.
    const QJsonObject regional = target.value(QStringLiteral("regionalSettings")).toObject();
    QCOMPARE(regional.value(QStringLiteral("region")).toString(), region);
    QCOMPARE(regional.value(QStringLiteral("city")).toString(), city);

    // Started again on what it saved, the station leaves the machine's zone alone.
    configuration.reset();
    // target can serve as the new file because saveSettings() leaves in it the same document that
    // it wrote to disk.
    auto again = makeConfiguration(QJsonDocument(target).toJson());
    QCOMPARE(again->currentRegion(), region);
    QCOMPARE(again->currentCity(), city);
    QVERIFY(recordedCommands().isEmpty());
}

void TestBeConfiguration::hiddenSectionAndPluginDefaults()
{
    // Three candidates, of which one counts: the second folder is not named by a UUID, and the
    // third has a proper name but a file that does not parse. Both are passed over without failing
    // the load.
    m_station->writeFile("config/plugins/" + c_pluginId + "/config_plugin.json", R"({"name": "tool"})");
    m_station->writeFile("config/plugins/not-a-uuid/config_plugin.json", R"({"name": "other"})");
    m_station->writeFile("config/plugins/{0b7d7e35-4a3c-4c55-9b7e-2f3a0d1f5e12}/config_plugin.json", "{ bad");
    auto configuration = makeConfiguration(R"({"_hidden_": {"stale": 1}})");

    // This section is rebuilt from run-time data at loading. Whatever a file holds under the same
    // name is discarded, which the "stale" key proves.
    const QJsonObject hidden = configuration->mainConfiguration()->value("_hidden_").toObject();
    QCOMPARE(hidden.value("configurationDirectoryPath").toString(), configurationPath());
    QVERIFY(!hidden.contains("stale"));
    const QJsonObject defaults = hidden.value("pluginsDefConf").toObject();
    QCOMPARE(defaults.keys(), QStringList { c_pluginId });
    QCOMPARE(defaults.value(c_pluginId).toObject().value("name").toString(), QStringLiteral("tool"));

    // The user name reaches the run-time section through this slot and can then be read by its
    // dotted path like any setting.
    configuration->sltUserNameChanged(QStringLiteral("alice"));
    QCOMPARE(configuration->getConfigParameter("_hidden_.userName").toString(), QStringLiteral("alice"));
    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    // The section is for the running program alone and has to be left out of the file.
    QVERIFY(!writtenFile().contains("_hidden_"));
}

void TestBeConfiguration::pluginDefaultsFollowTheConfiguredFolderAndFileName()
{
    // The folder name is used as the key exactly as found, so without braces here no braces appear
    // in the document.
    const QString bare = QStringLiteral("6f0f2a43-7a3c-4c55-9b7e-2f3a0d1f5e11");
    // The first file is the right one and the other two are decoys: one has the default file name
    // in the configured folder, the other the configured name in the default folder. Ignoring
    // either setting would bring up a decoy's name.
    m_station->writeFile("config/addons/" + bare + "/p.json", R"({"name": "bare"})");
    m_station->writeFile("config/addons/" + bare + "/config_plugin.json", R"({"name": "default name"})");
    m_station->writeFile("config/plugins/" + c_pluginId + "/p.json", R"({"name": "wrong folder"})");
    auto configuration = makeConfiguration(
        R"({"paths": {"plugins": "addons"}, "configuration": {"pluginConfigFilename": "p.json"}})");

    const QSharedPointer<QJsonObject> handle = configuration->mainConfiguration();
    const QJsonObject defaults = JsonTools::getValue(handle, "_hidden_.pluginsDefConf").toObject();
    QCOMPARE(defaults.keys(), QStringList { bare });
    // getValue() walks the path dot by dot, which works with the identifier as a step because it
    // contains hyphens but no dots.
    QCOMPARE(JsonTools::getValue(handle, "_hidden_.pluginsDefConf." + bare + ".name").toString(),
        QStringLiteral("bare"));
    // What the plug-in framework reads back to find the same files.
    QCOMPARE(JsonTools::getValue(handle, "paths.plugins").toString(), QStringLiteral("addons"));
    QCOMPARE(JsonTools::getValue(handle, "configuration.pluginConfigFilename").toString(), QStringLiteral("p.json"));
}

void TestBeConfiguration::reloadReplacesTheSharedDocument()
{
    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST1"}})");
    // Others keep this pointer for as long as they run. A reload must therefore change the object
    // behind it; a new object would leave this handle at ST1.
    const QSharedPointer<QJsonObject> handle = configuration->mainConfiguration();
    m_station->writeFile("config/config_system.json", R"({"general": {"workplace_name": "ST2"}})");

    configuration->reload();

    QCOMPARE(configuration->workplaceName(), QStringLiteral("ST2"));
    QCOMPARE(JsonTools::getValue(handle, "general.workplace_name").toString(), QStringLiteral("ST2"));
    // The run-time section is not in the file that was just read, so the reload has to put it in
    // again itself.
    QCOMPARE(JsonTools::getValue(handle, "_hidden_.configurationDirectoryPath").toString(), configurationPath());
}

void TestBeConfiguration::reloadNeverShowsTheRunTimeSectionGone()
{
    // Gives the run-time section a plug-in entry, so that the checks notice a section that is
    // there but has not been filled yet.
    m_station->writeFile("config/plugins/" + c_pluginId + "/config_plugin.json", R"({"name": "tool"})");
    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST1"}})");
    const QSharedPointer<QJsonObject> handle = configuration->mainConfiguration();
    m_station->writeFile("config/config_system.json", R"({"general": {"workplace_name": "ST2"}})");

    // The region is applied midway through the reload: what a plug-in thread
    // would read at that moment.
    QJsonObject seenMidway;
    // Sender and receiver live in one thread, so the lambda runs inside reload(), at the moment of
    // the signal. Were the signal not sent, seenMidway would stay empty and the first comparison
    // below would fail.
    connect(configuration.get(), &DBeConfiguration::sigRegionChanged, this,
        [&] { seenMidway = handle->value("_hidden_").toObject(); });
    configuration->reload();

    QCOMPARE(seenMidway.value("configurationDirectoryPath").toString(), configurationPath());
    QCOMPARE(seenMidway.value("pluginsDefConf").toObject().keys(), QStringList { c_pluginId });
    QCOMPARE(JsonTools::getValue(handle, "_hidden_.pluginsDefConf").toObject().keys(), QStringList { c_pluginId });
}

void TestBeConfiguration::directoriesComeFromTheDocument()
{
    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST1"}})");
    // The folders are set up in a step of their own after construction; tests that need the
    // templates or media directory call this first.
    configuration->loadDirectories();

    // The document names no folders, so these eight are the built-in ones.
    QCOMPARE(configuration->directories()->folders()->length(), 8);
    const QString results = configuration->getLocalDatabasesDirectoryPath();
    QVERIFY(results.startsWith(Directories::getInternalStorageDirectoryPath()));
    QCOMPARE(configuration->databasesDirectoryPath(), results);
    // Loading and saving results share one local directory, and it is the same one the getters
    // above return.
    QCOMPARE(configuration->directoriesPaths()->getPath(QStringLiteral("results"), QStringLiteral("load")), results);
    QCOMPARE(configuration->directoriesPaths()->getPath(QStringLiteral("results"), QStringLiteral("save")), results);
    // Follows from the editor-only flag set in initTestCase().
    QVERIFY(!configuration->syncManager());

    // With the default aliases only, the folder sections are not written.
    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    QVERIFY(!writtenFile().contains("folders"));
    QVERIFY(!writtenFile().contains("foldersRoles"));
}

// Saving --------------------------------------------------------------------------

void TestBeConfiguration::saveWritesEverySection()
{
    auto configuration = makeConfiguration(R"({
        "general": {"workplace_name": "ST1", "sound_volume": 150, "traceTimeLimit": 86400},
        "system": {"name": "Halvo Corvel", "version": "1.0"},
        "configuration": {"pluginConfigFilename": "p.json", "pluginsConfigRelativePath": "x"},
        "paths": {"images": "images", "_comment_": "c"},
        "logger": {"level": "debug"},
        "kestrinVariables": {}
    })");
    // A section the caller brings along must survive the save beside those the configuration adds.
    QJsonObject target { { "printers", QJsonObject { { "default_printer", "P1" } } } };

    QVERIFY(configuration->saveSettings(target));

    const QJsonObject written = writtenFile();
    // The caller's object is completed as well as the file, and the two have to be the same
    // document.
    QCOMPARE(written, target);
    QCOMPARE(written.value("printers").toObject().value("default_printer").toString(), QStringLiteral("P1"));
    // Name and version are written from the program's own values; those read from the file are
    // replaced.
    QCOMPARE(written.value("system").toObject(), jsonObject(R"({"name": "Kestrin Velmar", "version": "@VERSION@"})"));
    const QJsonObject general = written.value("general").toObject();
    // The value as read, not the 100 the getter would return: the cap applies to use, not to
    // storage.
    QCOMPARE(general.value("sound_volume").toInt(), 150);
    // This section is composed from the settings the configuration knows, so a key it does not
    // know, such as traceTimeLimit, is dropped.
    QVERIFY(!general.contains("traceTimeLimit"));
    QVERIFY(QDateTime::fromString(general.value("lastModification").toString(), Qt::ISODate).isValid());
    // A known key keeps its value, a missing one is added with its default and an unknown one is
    // dropped: p.json stays, pluginBehaviorFilename appears and pluginsConfigRelativePath goes.
    QCOMPARE(written.value("configuration").toObject(),
        jsonObject(R"({"pluginConfigFilename": "p.json", "pluginBehaviorFilename": "behavior_plugin.js"})"));
    // Here the defaults fill in plugins, sequences and reports around the one path that was given,
    // and the comment key is dropped.
    QCOMPARE(written.value("paths").toObject(),
        jsonObject(R"({"plugins": "plugins", "images": "images", "sequences": "sequences", "reports": "reports"})"));
    // Logger settings are handed through as they were read.
    QCOMPARE(written.value("logger").toObject(), jsonObject(R"({"level": "debug"})"));
    // The input has none of these sections; they are written nevertheless, filled with defaults.
    for (const char *section : { "regionalSettings", "validators", "templates", "comments", "sequencer", "sync" })
        QVERIFY2(written.value(section).isObject(), section);
    for (const char *absent : { "_hidden_", "folders", "foldersRoles", "kestrinVariables" })
        QVERIFY2(!written.contains(absent), absent);
    // Saving leaves the in-memory document as it was.
    QVERIFY(configuration->mainConfiguration()->value("general").toObject().contains("traceTimeLimit"));
}

// Removing the folder makes the open fail even when the tests run as root, whom permission bits
// would not stop.
void TestBeConfiguration::saveFailureReturnsFalse()
{
    auto configuration = makeConfiguration("{}");
    // The configuration directory went away: nothing can be written there.
    QVERIFY(QDir(configurationPath()).removeRecursively());

    LogCapture capture;
    QJsonObject target;
    QVERIFY(!configuration->saveSettings(target));
    QVERIFY(capture.contains(QStringLiteral("ERROR: Couldn't open save file.")));
}

void TestBeConfiguration::saveFailureOnFullDiskKeepsTheFile()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    // The content that must still be there, byte for byte, after the failed save.
    const QByteArray previous = R"({"general": {"workplace_name": "ST1"}})";
    {
        // The inner scope closes this file, and so flushes it, before the configuration below
        // reads it.
        QFile file(mountPoint + QStringLiteral("/config_system.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(previous), qint64(previous.size()));
    }
    // Built directly, because makeConfiguration() puts the file into the station folder and not on
    // the mounted file system.
    DBeConfiguration configuration(mountPoint, QStringLiteral("config_system.json"), QString(), nullptr,
        m_station->filePath(QStringLiteral("sync.db")), m_station->filePath(QStringLiteral("trash")));
    // The 2 * 1024 * 1024 = 2097152 characters must exceed what the mounted file system can hold,
    // so that the failure comes from writing the content rather than from opening the file. If the
    // mount is enlarged, this has to grow with it.
    QJsonObject target { { "printers", QString(2 * 1024 * 1024, QLatin1Char('x')) } };

    LogCapture capture;
    QVERIFY(!configuration.saveSettings(target));

    QFile file(mountPoint + QStringLiteral("/config_system.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), previous);
    // Beside it only its last good version, which its read kept.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "config_system.json", "config_system.json.last-good" }));
}

void TestBeConfiguration::usersAreLoadedAndSaved()
{
    // Declared before the configuration, which receives its address, so that it is destroyed after
    // it.
    AccessControlManager access(QStringLiteral("test"));
    auto configuration = makeConfiguration(R"({"regionalSettings": {"dateFormat": "YYYY-MM-DD"},
        "users": [{"id": "{5a1d3c1e-0c0d-4b9e-9a55-3c1f1c1d2e01}", "name": "Olga", "number": "1",
                   "roles": "O", "permanent": true}]})",
        &access);
    // Users are not read by the constructor alone; this step passes them to the access manager.
    configuration->loadUsers();
    // The "1" is the user's number in the file, not the UUID in its "id" key. Success shows that
    // the users have arrived.
    QVERIFY(access.setUserFromId(QStringLiteral("1")));

    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    // The groups are written although the file had none, as an array.
    QVERIFY(writtenFile().value("userGroups").isArray());
    const QJsonArray users = writtenFile().value("users").toArray();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.at(0).toObject().value("name").toString(), QStringLiteral("Olga"));
}

// Region --------------------------------------------------------------------------

void TestBeConfiguration::timeZoneCommand_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<QStringList>("commands");
    // An empty text means that the log is not looked at for that row, not that it has to be
    // silent. The other texts are translation ids, since no language file is loaded.
    QTest::addColumn<QString>("logged");

    QTest::newRow("other zone") << "Paris" << QByteArray("0") << QStringList { "set-timezone Europe/Paris" }
                                << "DBeConfiguration_The_system_time_zone_has_been_successfully_changed_";
    // The record still holds the command: the fake notes the call and then returns the failing
    // exit code.
    QTest::newRow("command fails") << "Paris" << QByteArray("1") << QStringList { "set-timezone Europe/Paris" }
                                   << "DBeConfiguration_Error_changing_system_time_zone_";
    // Europe/Berlin is already in force, so there is nothing to run.
    QTest::newRow("machine's zone") << "Berlin" << QByteArray("0") << QStringList() << QString();
    // Europe/Atlantis is not a known zone and is refused before a command is started.
    QTest::newRow("unknown city") << "Atlantis" << QByteArray("0") << QStringList()
                                  << "DBeConfiguration_Error__invalid_region__city";
}

void TestBeConfiguration::timeZoneCommand()
{
    QFETCH(QString, city);
    QFETCH(QByteArray, exitCode);
    QFETCH(QStringList, commands);
    QFETCH(QString, logged);

    auto configuration = makeConfiguration(R"({"regionalSettings": {"region": "Europe", "city": "Berlin"}})");
    // Set after the object has been built, so it bears on the setRegion() call under test.
    qputenv("FAKE_TIMEDATECTL_EXIT_CODE", exitCode);
    QSignalSpy regionChanged(configuration.get(), &DBeConfiguration::sigRegionChanged);

    LogCapture capture;
    configuration->setRegion(QStringLiteral("Europe"), city);

    QCOMPARE(recordedCommands(), commands);
    // One signal in each row, also for the failed command, the unknown city and the unchanged
    // zone: it reports the stored setting, not the state of the machine.
    QCOMPARE(regionChanged.count(), 1);
    QCOMPARE(configuration->currentCity(), city);
    if (!logged.isEmpty())
        QVERIFY2(capture.contains(logged), qPrintable(logged));
    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    // The chosen city is kept and saved whatever became of the command, even Atlantis.
    QCOMPARE(writtenFile().value("regionalSettings").toObject().value("city").toString(), city);
}

void TestBeConfiguration::writingTheRegionRunsNoCommand()
{
    auto configuration = makeConfiguration(R"({"regionalSettings": {"region": "Europe", "city": "Berlin"}})");
    QSignalSpy regionChanged(configuration.get(), &DBeConfiguration::sigRegionChanged);

    // Writing the property changes the region and leaves the city for a second step. A command at
    // this point would ask for a pair nobody chose, such as America/Berlin.
    QVERIFY(configuration->setProperty("currentRegion", QStringLiteral("America")));

    QCOMPARE(regionChanged.count(), 1);
    QCOMPARE(configuration->currentRegion(), QStringLiteral("America"));
    // The cities follow the region just written.
    QCOMPARE(configuration->cities(), (QStringList { "Argentina/Cordoba", "New_York" }));
    QVERIFY(recordedCommands().isEmpty());

    configuration->setRegion(QStringLiteral("America"), QStringLiteral("Argentina/Cordoba"));
    // The call that names region and city together runs the command, once, with the two joined by
    // a slash.
    QCOMPARE(recordedCommands(), QStringList { "set-timezone America/Argentina/Cordoba" });
}

void TestBeConfiguration::timeZoneTable()
{
    auto configuration = makeConfiguration("{}");
    // UTC is among the zones but adds no region below, since its name has no slash.
    QCOMPARE(configuration->timezones(),
        (QStringList { "America/Argentina/Cordoba", "America/New_York", "Europe/Berlin", "Europe/Paris", "UTC" }));
    QCOMPARE(configuration->regions(), (QStringList { "America", "Europe" }));
    // The cities belong to Europe, the region taken from the machine's zone. They are not sorted
    // like the zone list above: Paris stands before Berlin.
    QCOMPARE(configuration->cities(), (QStringList { "Paris", "Berlin" }));
}

// Setters -------------------------------------------------------------------------

void TestBeConfiguration::settersAndSignals_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("readBack");
    // The number of signals expected from one write; the two columns tell settings that report
    // through sigConfigurationChanged from the regional ones.
    QTest::addColumn<int>("configurationSignals");
    QTest::addColumn<int>("regionSignals");

    QTest::newRow("sound volume above 100") << "soundVolume" << QVariant(150) << QVariant(100) << 1 << 0;
    QTest::newRow("sound volume") << "soundVolume" << QVariant(40) << QVariant(40) << 1 << 0;
    QTest::newRow("display date changed") << "displayDate" << QVariant(true) << QVariant(true) << 0 << 1;
    // False is already the value in force, and this setter compares before it signals.
    QTest::newRow("display date unchanged") << "displayDate" << QVariant(false) << QVariant(false) << 0 << 0;
    QTest::newRow("display seconds unchanged") << "displaySeconds" << QVariant(false) << QVariant(false) << 0 << 0;
    // The three sequencer settings here take the new value without sending either signal.
    QTest::newRow("auto launch") << "sequenceAutoLaunch" << QVariant(true) << QVariant(true) << 0 << 0;
    QTest::newRow("script launch") << "sequenceScriptLaunch" << QVariant(true) << QVariant(true) << 0 << 0;
    QTest::newRow("status output") << "sequenceStatusOutput" << QVariant("O2") << QVariant("O2") << 0 << 0;
    QTest::newRow("workplace") << "workplaceName" << QVariant("ST1") << QVariant("ST1") << 1 << 0;
    // Nm is the default and so already in force, yet a signal is expected: this setter does not
    // compare first, unlike the one for displayDate.
    QTest::newRow("torque unit") << "torqueUnit" << QVariant("Nm") << QVariant("Nm") << 1 << 0;
    // The time server counts as a regional setting and signals as one.
    QTest::newRow("custom time server") << "customNtp" << QVariant("ntp") << QVariant("ntp") << 0 << 1;
    QTest::newRow("storage warning") << "availableStorageWarningLimit" << QVariant(9) << QVariant(9) << 1 << 0;
}

void TestBeConfiguration::settersAndSignals()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, readBack);
    QFETCH(int, configurationSignals);
    QFETCH(int, regionSignals);

    auto configuration = makeConfiguration(R"({"regionalSettings": {"city": "Berlin"}})");
    QSignalSpy configurationChanged(configuration.get(), &DBeConfiguration::sigConfigurationChanged);
    QSignalSpy regionChanged(configuration.get(), &DBeConfiguration::sigRegionChanged);

    // setProperty() returns true for a declared property it could write. For an unknown name it
    // creates a dynamic property and returns false, so a misspelt row fails here instead of
    // reading back its own value.
    QVERIFY(configuration->setProperty(property.toUtf8().constData(), value));

    QCOMPARE(configuration->property(property.toUtf8().constData()), readBack);
    QCOMPARE(configurationChanged.count(), configurationSignals);
    QCOMPARE(regionChanged.count(), regionSignals);
}

void TestBeConfiguration::scriptPathsLiveInTheMediaDirectory()
{
    auto configuration = makeConfiguration(R"({"sequencer": {"sequenceScriptPath": "launch.py"}})");
    configuration->loadDirectories();
    QSignalSpy configurationChanged(configuration.get(), &DBeConfiguration::sigConfigurationChanged);

    // The getter returns a full path while file and setter deal in a bare name: the media
    // directory is put in front when the path is asked for.
    QCOMPARE(configuration->sequenceScriptPath(), configuration->mediaDirectoryPath() + QStringLiteral("/launch.py"));
    configuration->setSequenceScriptPath(QStringLiteral("other.py"));
    QCOMPARE(configuration->sequenceScriptFileName(), QStringLiteral("other.py"));
    QCOMPARE(configurationChanged.count(), 0);

    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    // The bare name is saved, so the setting still holds when the media directory is elsewhere.
    QCOMPARE(
        writtenFile().value("sequencer").toObject().value("sequenceScriptPath").toString(), QStringLiteral("other.py"));
}

// Formats and lists ----------------------------------------------------------------

void TestBeConfiguration::dateAndTimeFormats_data()
{
    QTest::addColumn<QString>("hourFormat");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");

    QTest::newRow("ISO, 24 h") << "24 h"
                               << "YYYY-MM-DD"
                               << "2024-03-05"
                               << "2024-03-05 14:07";
    // Afternoon time shows that the hour is converted and marked: 14:07 becomes 02:07 PM.
    QTest::newRow("European, 12 h") << "12 h"
                                    << "DD/MM/YYYY"
                                    << "05/03/2024"
                                    << "05/03/2024 02:07 PM";
    QTest::newRow("American, 24 h") << "24 h"
                                    << "MM/DD/YYYY"
                                    << "03/05/2024"
                                    << "03/05/2024 14:07";
    // An unknown pattern gives an empty date, but the blank between date and time remains, hence
    // the leading space in " 14:07".
    QTest::newRow("unknown date format") << "24 h"
                                         << "DD.MM.YYYY"
                                         << ""
                                         << " 14:07";
}

void TestBeConfiguration::dateAndTimeFormats()
{
    QFETCH(QString, hourFormat);
    QFETCH(QString, dateFormat);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);

    auto configuration = makeConfiguration("{}");
    QSignalSpy regionChanged(configuration.get(), &DBeConfiguration::sigRegionChanged);
    configuration->setFormats(hourFormat, dateFormat);
    // Two settings change in one call, and listeners hear of it once.
    QCOMPARE(regionChanged.count(), 1);

    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7));
    QCOMPARE(configuration->dateToString(moment.date()), date);
    QCOMPARE(configuration->dateTimeToString(moment), dateTime);
    // An invalid moment gives an empty text, without the separating blank that an unknown date
    // format leaves.
    QCOMPARE(configuration->dateTimeToString(QDateTime()), QString());
    // The unknown format yields no text that could be read back, so the return trip is tested for
    // the other rows.
    if (!date.isEmpty())
        QCOMPARE(configuration->stringToDate(date), moment.date());
    const QString time = configuration->timeToString(moment);
    // In the 12-hour row this depends on the AM/PM mark being read as well; without it 14:07 would
    // come back as 02:07.
    QCOMPARE(configuration->stringToTime(time).time(), moment.time());
}

void TestBeConfiguration::comments()
{
    auto configuration = makeConfiguration(R"({"comments": {"skip_comments": ["a"], "rework_comments": ["r"]}})");
    QSignalSpy configurationChanged(configuration.get(), &DBeConfiguration::sigConfigurationChanged);

    LogCapture capture;
    // The list has one entry, so -1 and 1 are the nearest indices outside it on either side.
    QCOMPARE(configuration->getSkipCommentFromIndex(-1), QString());
    QCOMPARE(configuration->getReworkCommentFromIndex(1), QString());
    QCOMPARE(capture.count(QStringLiteral("ERROR: index out of rage")), 2);

    // Four calls that must change nothing: an empty text as replacement, an index past the end, an
    // empty text as addition and a removal past the end. The signal count of 0 covers them
    // together.
    configuration->editSkipComment(0, QString());
    configuration->editSkipComment(3, QStringLiteral("x"));
    configuration->addSkipComment(QString());
    configuration->removeReworkComment(4);
    QCOMPARE(configurationChanged.count(), 0);

    // Four valid calls, one signal each. The skip list goes from "a" to "a", "b" and then "A",
    // "b"; the rework list from "r" to empty and then "R2".
    configuration->addSkipComment(QStringLiteral("b"));
    configuration->editSkipComment(0, QStringLiteral("A"));
    configuration->removeReworkComment(0);
    configuration->addReworkComment(QStringLiteral("R2"));
    QCOMPARE(configurationChanged.count(), 4);
    QCOMPARE(configuration->skipComments(), (QStringList { "A", "b" }));
    QCOMPARE(configuration->reworkComments(), QStringList { "R2" });
    QCOMPARE(configuration->getSkipCommentFromIndex(1), QStringLiteral("b"));
}

void TestBeConfiguration::validators()
{
    auto configuration = makeConfiguration(R"({"validators": {"serialNumber": "A", "sequenceID": "B"}})");
    // The map is merged into the stored validators: sequenceID is not named and keeps "B", while
    // the number 3 is stored as the text "3".
    configuration->updateValidator({ { "serialNumber", "C" }, { "serialNumberSubString", 3 } });
    QCOMPARE(configuration->getValidator("serialNumber"), QStringLiteral("C"));
    QCOMPARE(configuration->getValidator("sequenceID"), QStringLiteral("B"));
    QCOMPARE(configuration->getValidator("serialNumberSubString"), QStringLiteral("3"));
    QCOMPARE(configuration->getValidator("none"), QString());
}

void TestBeConfiguration::relations()
{
    auto configuration = makeConfiguration("{}");
    QSignalSpy relationChanged(configuration.get(), &DBeConfiguration::sigSequenceRelationChanged);

    // A relation needs a code other than 0 and a sequence, so the first two attempts fail without
    // a signal.
    QVERIFY(!configuration->addSequenceIoRelation(0, QStringLiteral("P")));
    QVERIFY(!configuration->addSequenceIoRelation(5, QString()));
    QVERIFY(configuration->addSequenceIoRelation(5, QStringLiteral("P")));
    // A code may stand for one sequence only; the second use of 5 is refused whatever its sequence
    // is.
    QVERIFY(!configuration->addSequenceIoRelation(5, QStringLiteral("Q")));
    QCOMPARE(relationChanged.count(), 1);
    int index = -1;
    QVERIFY(configuration->checkSeqRelationExist(5, index));
    QCOMPARE(index, 0);
    QVERIFY(!configuration->checkSeqRelationExist(6, index));
    // A search without a match leaves the index argument as it was, so a caller has to go by the
    // return value and not by the index.
    QCOMPARE(index, 0);

    LogCapture capture;
    configuration->removeSequenceIoRelation(9);
    QVERIFY(capture.contains(QStringLiteral("ERROR: index out of range")));
    // A refused removal is logged but not signalled.
    QCOMPARE(relationChanged.count(), 1);
    configuration->removeSequenceIoRelation(0);
    QCOMPARE(configuration->sequenceIoRelations()->length(), 0);
    QCOMPARE(relationChanged.count(), 2);
}

void TestBeConfiguration::relationEditKeepsCodesUnique()
{
    auto configuration = makeConfiguration(R"({"sequencer": {"sequenceIoRelations": [
        {"binaryCode": 5, "sequenceId": "P"}, {"binaryCode": 7, "sequenceId": "Q"}]}})");
    // A reference to the model's own list, so the checks below see the current rows without asking
    // for them again. It is valid as long as the configuration lives.
    const auto &rows = configuration->sequenceIoRelations()->m_items;
    QSignalSpy relationChanged(configuration.get(), &DBeConfiguration::sigSequenceRelationChanged);

    // Row 1 is asked to take code 5, which row 0 already has. The new sequence then goes to the
    // row that owns the code: row 0 becomes 5/R, and row 1 stays 7/Q.
    configuration->editSequenceIoRelation(1, 5, QStringLiteral("R"));
    QCOMPARE(rows.at(0)->toJson(), jsonObject(R"({"binaryCode": 5, "sequenceId": "R"})"));
    QCOMPARE(rows.at(1)->toJson(), jsonObject(R"({"binaryCode": 7, "sequenceId": "Q"})"));

    // No row has code 9, so this time row 1 itself changes, from 7/Q to 9/R. Two rows may share a
    // sequence; just the codes must differ.
    configuration->editSequenceIoRelation(1, 9, QStringLiteral("R"));
    QCOMPARE(rows.at(1)->toJson(), jsonObject(R"({"binaryCode": 9, "sequenceId": "R"})"));

    // Both edits are ignored, one for its index past the two rows and the other for its code of 0,
    // so the signal count stays at the two successful edits.
    configuration->editSequenceIoRelation(2, 11, QStringLiteral("S"));
    configuration->editSequenceIoRelation(0, 0, QStringLiteral("S"));
    QCOMPARE(relationChanged.count(), 2);

    QJsonObject target;
    QVERIFY(configuration->saveSettings(target));
    QCOMPARE(writtenFile().value("sequencer").toObject().value("sequenceIoRelations").toArray(),
        QJsonDocument::fromJson(R"([{"binaryCode": 5, "sequenceId": "R"}, {"binaryCode": 9, "sequenceId": "R"}])")
            .array());
}

// Templates, logo and compositor ------------------------------------------------------

void TestBeConfiguration::templateFiles()
{
    auto configuration = makeConfiguration("{}");
    configuration->loadDirectories();
    const QString templates = configuration->templatesDirectoryPath();
    // mkpath() also succeeds for a folder that exists, so the test does not depend on whether
    // loadDirectories() has made it.
    QVERIFY(QDir().mkpath(templates));
    const QString source = m_station->writeFile(QStringLiteral("src/report.lrxml"), "new");
    m_station->writeFile(QStringLiteral("src/kept.lrxml"), "new");
    {
        QFile kept(templates + QStringLiteral("/kept.lrxml"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("old");
    }
    QSignalSpy configurationChanged(configuration.get(), &DBeConfiguration::sigConfigurationChanged);

    QCOMPARE(configuration->addTemplateFile(source), QStringLiteral("report.lrxml"));
    QCOMPARE(readAll(templates + QStringLiteral("/report.lrxml")), QByteArray("new"));
    QVERIFY(configuration->directories()->templatesList().contains(QStringLiteral("report.lrxml")));

    // An existing template of the same name is not overwritten. The name is returned all the same,
    // so the result does not tell whether a copy was made.
    QCOMPARE(configuration->addTemplateFile(m_station->filePath(QStringLiteral("src/kept.lrxml"))),
        QStringLiteral("kept.lrxml"));
    QCOMPARE(readAll(templates + QStringLiteral("/kept.lrxml")), QByteArray("old"));

    // Even a source that does not exist gives back its file name; the return value is the name
    // part of the path, not a sign of success.
    QCOMPARE(configuration->addTemplateFile(m_station->filePath(QStringLiteral("src/missing.lrxml"))),
        QStringLiteral("missing.lrxml"));
    // One signal for each of the three calls, including the two that copied nothing.
    QCOMPARE(configurationChanged.count(), 3);

    const QString media = configuration->mediaDirectoryPath();
    QVERIFY(QDir().mkpath(media));
    QCOMPARE(configuration->addCompanyLogo(m_station->writeFile(QStringLiteral("src/logo.png"), "png")),
        QStringLiteral("logo.png"));
    QVERIFY(QFile::exists(media + QStringLiteral("/logo.png")));
    // Adding a logo copies the file and returns its name; selecting it is a separate write to
    // companyLogo.
    QCOMPARE(configuration->companyLogo(), QString());
    QCOMPARE(configurationChanged.count(), 4);

    configuration->deleteTemplateFile(QStringLiteral("report.lrxml"));
    QVERIFY(!QFile::exists(templates + QStringLiteral("/report.lrxml")));
}

void TestBeConfiguration::deleteTemplateStaysInItsDirectory_data()
{
    // The first two names would leave the templates directory if simply appended to it. The last
    // three name a directory and not a file in it.
    QTest::addColumn<QString>("name");
    QTest::newRow("climbing out") << "../config_system.json";
    QTest::newRow("far out") << "../../../../config/config_system.json";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("empty") << "";
}

void TestBeConfiguration::deleteTemplateStaysInItsDirectory()
{
    QFETCH(QString, name);

    auto configuration = makeConfiguration("{}");
    configuration->loadDirectories();
    const QString templates = configuration->templatesDirectoryPath();
    QVERIFY(QDir().mkpath(templates));
    // A file of that name beside the templates directory must survive.
    const QString beside = QDir(templates).absoluteFilePath(QStringLiteral("../config_system.json"));
    {
        QFile file(beside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }

    // Nothing is returned to check, so the test looks at what is still on disk afterwards.
    configuration->deleteTemplateFile(name);

    QVERIFY(QFile::exists(beside));
    QVERIFY(QFile::exists(configurationPath() + QStringLiteral("/config_system.json")));
    // An empty name or a single dot, joined to the path, means the templates directory itself,
    // which must not be removed.
    QVERIFY(QDir(templates).exists());
}

void TestBeConfiguration::namesStartingWithAColonStayInTheirDirectory()
{
    auto configuration = makeConfiguration("{}");
    configuration->loadDirectories();
    const QString templates = configuration->templatesDirectoryPath();
    const QString media = configuration->mediaDirectoryPath();
    QVERIFY(QDir().mkpath(templates));
    QVERIFY(QDir().mkpath(media));
    // Qt reads a path that begins with a colon as one into its compiled resources. The name must
    // therefore be joined to a directory before it reaches QFile, or the file would not be found
    // on disk.
    const QString report = m_station->writeFile(QStringLiteral("usb/:report.lrxml"), "report");
    const QString logo = m_station->writeFile(QStringLiteral("usb/:logo.png"), "png");
    // Files created under a relative path by mistake would land in the working folder, where
    // strays() lists them.
    StationTest::WorkingFolder working;
    QVERIFY(working.isValid());

    QCOMPARE(configuration->addTemplateFile(report), QStringLiteral(":report.lrxml"));
    QCOMPARE(configuration->addCompanyLogo(logo), QStringLiteral(":logo.png"));
    QCOMPARE(readAll(templates + QStringLiteral("/:report.lrxml")), QByteArray("report"));
    QCOMPARE(readAll(media + QStringLiteral("/:logo.png")), QByteArray("png"));
    QCOMPARE(working.strays(), QStringList());

    // A file of that name in the working folder is not the template.
    QFile other(QStringLiteral("./:report.lrxml"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    configuration->deleteTemplateFile(QStringLiteral(":report.lrxml"));
    QVERIFY(!QFile::exists(templates + QStringLiteral("/:report.lrxml")));
    // The file in the working folder is still there, which shows that the deletion went to the
    // templates directory.
    QCOMPARE(working.strays(), QStringList { QStringLiteral(":report.lrxml") });
}

void TestBeConfiguration::keyMapLayout()
{
    const QByteArray fixture = "[core]\nshell=desktop\n[keyboard]\nkeymap_layout=gb\nkeymap_variant=\n";
    const QString path = m_station->writeFile(QStringLiteral("weston.ini"), fixture);
    // Makes sure the override from init() is in force before anything is written.
    QCOMPARE(KeyboardManagement::compositorConfigFilePath(), path);
    auto configuration = makeConfiguration("{}");

    // The code is written in lower case, and the rest of the file, the unrelated section included,
    // must stay byte for byte the same.
    configuration->setKeyMapLayout(QStringLiteral("FR"));
    QCOMPARE(m_station->readFile(QStringLiteral("weston.ini")),
        QByteArray("[core]\nshell=desktop\n[keyboard]\nkeymap_layout=fr\nkeymap_variant=\n"));

    LogCapture capture;
    // A line break in the value would add lines of its own to the file, here a second [core]
    // section. Such a value is refused as a whole, as is an empty one, and the file keeps the "fr"
    // from before.
    configuration->setKeyMapLayout(QStringLiteral("de\n[core]\nshell=evil"));
    configuration->setKeyMapLayout(QString());
    QCOMPARE(m_station->readFile(QStringLiteral("weston.ini")),
        QByteArray("[core]\nshell=desktop\n[keyboard]\nkeymap_layout=fr\nkeymap_variant=\n"));
    QVERIFY(capture.contains(QStringLiteral("ERROR: not a keyboard layout code:")));

    // Commas and a variant in parentheses belong to a valid code, so the check must not be
    // narrowed to plain letters.
    configuration->setKeyMapLayout(QStringLiteral("us,de(nodeadkeys)"));
    QVERIFY(m_station->readFile(QStringLiteral("weston.ini")).contains("keymap_layout=us,de(nodeadkeys)\n"));

    // A compositor file that cannot be written is named in the log.
    const QString unreachable = m_station->filePath(QStringLiteral("missing/weston.ini"));
    KeyboardManagement::setCompositorConfigFilePath(unreachable);
    // The code is valid here, so the error logged comes from the file and not from the layout
    // check.
    configuration->setKeyMapLayout(QStringLiteral("fr"));
    QVERIFY(capture.contains(QStringLiteral("ERROR: cannot open file: ")));
    QVERIFY(capture.contains(unreachable));
    // The missing folder and file must not be created on the way; cleanup() then takes the path
    // back.
    QVERIFY(!QFile::exists(unreachable));
}

// Document, QML and the instance -------------------------------------------------------

void TestBeConfiguration::configParameterAndLogger()
{
    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST7"}, "logger": {"level": 2}})");
    QCOMPARE(configuration->getConfigParameter("general.workplace_name"), QVariant(QStringLiteral("ST7")));
    // A missing key gives an invalid QVariant, which a caller can tell from a value that is
    // present but empty.
    QVERIFY(!configuration->getConfigParameter("general.missing").isValid());
    QCOMPARE(configuration->getLoggerSection(), (QVariantMap { { "level", 2 } }));

    // A logger entry that is not an object counts as no settings.
    auto without = makeConfiguration(R"({"logger": "text"})");
    QVERIFY(without->getLoggerSection().isEmpty());
}

void TestBeConfiguration::withoutGuiEngineConstructionCompletes()
{
    // No GuiEngine exists at this point. Its absence may be logged, but loading has to carry on to
    // the end, which the getters below confirm.
    LogCapture capture;
    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST1"}})");
    QVERIFY(capture.contains(QStringLiteral("Failure to get instance of GuiEngine")));
    QCOMPARE(configuration->workplaceName(), QStringLiteral("ST1"));
    QVERIFY(!configuration->timezones().isEmpty());
}

void TestBeConfiguration::publishedThroughTheGuiEngine()
{
    QQmlApplicationEngine engine;
    // The engine wrapper must be ready before the configuration is built, because the objects are
    // published as context properties during construction.
    GuiEngine gui(&engine);
    gui.setContext();
    QVERIFY(gui.isValid());

    auto configuration = makeConfiguration(R"({"general": {"workplace_name": "ST1"}})");

    QQmlContext *context = engine.rootContext();
    QCOMPARE(context->contextProperty(QStringLiteral("beConfig")).value<QObject *>(), configuration.get());
    QCOMPARE(context->contextProperty(QStringLiteral("directories")).value<QObject *>(),
        static_cast<QObject *>(configuration->directories()));
    QCOMPARE(context->contextProperty(QStringLiteral("dateTime")).value<QObject *>(),
        static_cast<QObject *>(configuration->dateTime()));
    QQmlComponent reader(&engine);
    reader.setData("import QtQml 2.15\nQtObject { property string workplace: beConfig.workplaceName }\n", QUrl());
    // The binding to beConfig is evaluated while the object is created, so this reads the setting
    // through QML and not through the C++ getter.
    std::unique_ptr<QObject> object(reader.create());
    QVERIFY2(object, qPrintable(reader.errorString()));
    QCOMPARE(object->property("workplace").toString(), QStringLiteral("ST1"));
    // The reader goes first, while beConfig is still set; otherwise its binding would be evaluated
    // again with null. The properties are then cleared before the configuration, a local declared
    // after the engine, is destroyed ahead of it.
    object.reset();
    context->setContextProperty(QStringLiteral("beConfig"), nullptr);
    context->setContextProperty(QStringLiteral("directories"), nullptr);
    context->setContextProperty(QStringLiteral("dateTime"), nullptr);
}

void TestBeConfiguration::qmlProperties_data()
{
    // This table fixes what QML files may rely on: a change of type, notify signal or writability
    // in the class needs the same change here. A property that is missing from the table is not
    // noticed.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("notify");
    QTest::addColumn<bool>("writable");

    // An empty notify signal stands for a constant property.
    const struct {
        const char *name;
        const char *type;
        const char *notify;
        bool writable;
    } rows[] = {
        { "appName", "QString", "", false },
        { "version", "QString", "", false },
        { "languages", "QStringList", "", false },
        { "currentLanguage", "QString", "sigConfigurationChanged", true },
        { "torqueUnit", "QString", "sigConfigurationChanged", true },
        { "temperatureUnit", "QString", "sigConfigurationChanged", true },
        { "weightUnit", "QString", "sigConfigurationChanged", true },
        { "distanceUnit", "QString", "sigConfigurationChanged", true },
        { "keyboardLayouts", "QStringList", "", false },
        { "keyboardInput", "QString", "sigConfigurationChanged", true },
        { "currentRegion", "QString", "sigRegionChanged", true },
        { "currentCity", "QString", "sigRegionChanged", false },
        { "timezones", "QStringList", "", false },
        { "regions", "QStringList", "", false },
        { "cities", "QStringList", "sigRegionChanged", false },
        { "currentDateFormat", "QString", "sigRegionChanged", false },
        { "currentHourFormat", "QString", "sigRegionChanged", false },
        { "isCurrent24HoursFormat", "bool", "sigRegionChanged", false },
        { "hourFormats", "QStringList", "sigRegionChanged", false },
        { "useDefaultNtp", "bool", "sigRegionChanged", true },
        { "customNtp", "QString", "sigRegionChanged", true },
        { "dateFormats", "QStringList", "", false },
        { "displayDate", "bool", "sigRegionChanged", true },
        { "displaySeconds", "bool", "sigRegionChanged", true },
        { "workplaceName", "QString", "sigConfigurationChanged", true },
        { "prodLineName", "QString", "sigConfigurationChanged", true },
        { "inactivityTimeout", "int", "sigConfigurationChanged", true },
        { "soundVolume", "int", "sigConfigurationChanged", true },
        { "sequenceWarningThreshold", "int", "sigConfigurationChanged", true },
        { "forceAutoLogoutForAllUsers", "bool", "sigConfigurationChanged", true },
        { "availableStorageWarningLimit", "int", "sigConfigurationChanged", true },
        { "hideProductionTimer", "bool", "sigConfigurationChanged", true },
        { "operatorCannotSelectSequence", "bool", "sigConfigurationChanged", true },
        { "mediaDirectoryPath", "QString", "sigConfigurationChanged", false },
        { "companyLogo", "QString", "sigConfigurationChanged", true },
        { "companyAddress", "QString", "sigConfigurationChanged", false },
        { "reportFooter", "QString", "sigConfigurationChanged", false },
        { "reworkComments", "QStringList", "sigConfigurationChanged", false },
        { "skipComments", "QStringList", "sigConfigurationChanged", false },
        { "sequenceAutoLaunch", "bool", "sigConfigurationChanged", true },
        { "sequenceAutoSerialNumber", "bool", "sigConfigurationChanged", true },
        { "sequenceIoLaunch", "bool", "sigConfigurationChanged", true },
        { "sequenceScriptLaunch", "bool", "sigConfigurationChanged", true },
        { "sequenceStatusOutput", "QString", "sigConfigurationChanged", true },
        { "sequenceScriptPath", "QString", "sigConfigurationChanged", true },
        { "sequenceScriptData", "QString", "sigConfigurationChanged", true },
        { "sequenceIoRelations", "OLM_SequenceIoRelation*", "sigSequenceRelationChanged", false },
    };
    // The row name is also the property name, which qmlProperties() uses for its lookup.
    for (const auto &row : rows)
        QTest::newRow(row.name) << QByteArray(row.type) << QByteArray(row.notify) << row.writable;
}

void TestBeConfiguration::qmlProperties()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, notify);
    QFETCH(bool, writable);

    const QMetaObject &meta = DBeConfiguration::staticMetaObject;
    // The index is -1 for an unknown name, and meta.property() may not be trusted with that, so it
    // is checked first.
    const int index = meta.indexOfProperty(QTest::currentDataTag());
    QVERIFY2(index >= 0, QTest::currentDataTag());
    const QMetaProperty property = meta.property(index);
    QCOMPARE(QByteArray(property.typeName()), type);
    QCOMPARE(property.isWritable(), writable);
    // A property either has a notify signal or is constant. One with neither would make QML warn
    // about a binding that cannot update.
    QCOMPARE(property.isConstant(), notify.isEmpty());
    QCOMPARE(property.hasNotifySignal() ? property.notifySignal().name() : QByteArray(), notify);
}

void TestBeConfiguration::qmlInvokables()
{
    const QMetaObject &meta = DBeConfiguration::staticMetaObject;
    // The signatures must be in Qt's normalised form, since indexOfMethod() compares text: a
    // parameter declared as const QString & is listed as QString, and there are no blanks after
    // commas.
    const char *const invokables[] = {
        "stringToDate(QString)",
        "dateToString(QDate)",
        "stringToTime(QString)",
        "timeToString(QDateTime)",
        "dateTimeToString(QDateTime)",
        "setFormats(QString,QString)",
        "getSkipCommentFromIndex(int)",
        "getReworkCommentFromIndex(int)",
        "addSkipComment(QString)",
        "addReworkComment(QString)",
        "editSkipComment(int,QString)",
        "editReworkComment(int,QString)",
        "removeSkipComment(int)",
        "removeReworkComment(int)",
        "getValidator(QString)",
        "updateValidator(QVariantMap)",
        "saveTemplateParameters(QString,QString)",
        "addTemplateFile(QString)",
        "addCompanyLogo(QString)",
        "deleteTemplateFile(QString)",
        "addSequenceIoRelation(int,QString)",
        "editSequenceIoRelation(int,int,QString)",
        "removeSequenceIoRelation(int)",
        "sltUserNameChanged(QString)",
        "sigConfigurationChanged()",
        "sigSequenceRelationChanged()",
        "sigRegionChanged()",
    };
    for (const char *signature : invokables)
        QVERIFY2(meta.indexOfMethod(signature) >= 0, signature);
    // The two pattern getters stay out of QML's reach.
    QCOMPARE(meta.indexOfMethod("getQDateStringFormat()"), -1);
    // A method that is not marked invokable, a slot or a signal is unknown to the meta object,
    // hence -1.
    QCOMPARE(meta.indexOfMethod("getQTimeStringFormat()"), -1);
}

void TestBeConfiguration::instanceAndQmlRegistration()
{
    // The station's instance, over the pre-configuration's directory; in
    // editor-only mode a waiting update archive is not looked at.
    m_station->writeFile(QStringLiteral("config/config_system.json"), R"({"general": {"workplace_name": "ST5"}})");
    const QString archive = m_station->writeFile(QStringLiteral("config/config.cfg"), "not looked at");
    // Has to precede initInstance(), which is given no path and takes the directory from the
    // pre-configuration.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), configurationPath()));
    // The objects built by the tests before this one have left no instance behind.
    QVERIFY(!DBeConfiguration::getInstance());

    DBeConfiguration *instance = DBeConfiguration::initInstance(nullptr);
    QVERIFY(instance);
    QCOMPARE(DBeConfiguration::getInstance(), instance);
    // A second call returns the existing object and does not load again into a new one.
    QCOMPARE(DBeConfiguration::initInstance(nullptr), instance);
    QCOMPARE(instance->workplaceName(), QStringLiteral("ST5"));
    QCOMPARE(instance->configurationDirectoryPath(), configurationPath());
    QVERIFY(QFile::exists(archive));

    QQmlEngine engine;
    QQmlComponent directories(&engine);
    directories.setData("import App 1.0\nDirectories {}\n", QUrl());
    // The type is known to QML but cannot be created there. Checking the message for "interface"
    // tells this apart from other errors, such as a failed import.
    QVERIFY(directories.isError());
    QVERIFY2(directories.errorString().contains(QStringLiteral("interface")), qPrintable(directories.errorString()));

    // Added before the QML object is created, so that the length read there is 1 and not the 0 of
    // an empty list.
    QVERIFY(instance->addSequenceIoRelation(3, QStringLiteral("P")));
    engine.rootContext()->setContextProperty(QStringLiteral("beConfig"), instance);
    QQmlComponent reader(&engine);
    // JavaScript counts months from 0, so new Date(2024, 2, 5) is 5 March, which the default
    // format DD/MM/YYYY turns into 05/03/2024.
    reader.setData("import QtQml 2.15\nQtObject {\n"
                   "    property string workplace: beConfig.workplaceName\n"
                   "    property int relations: beConfig.sequenceIoRelations.length\n"
                   "    property string formatted: beConfig.dateToString(new Date(2024, 2, 5))\n}\n",
        QUrl());
    std::unique_ptr<QObject> object(reader.create());
    QVERIFY2(object, qPrintable(reader.errorString()));
    QCOMPARE(object->property("workplace").toString(), QStringLiteral("ST5"));
    QCOMPARE(object->property("relations").toInt(), 1);
    QCOMPARE(object->property("formatted").toString(), QStringLiteral("05/03/2024"));
    // Its bindings refer to the instance, so this object must be gone before the instance is
    // deleted.
    object.reset();
    delete instance;
    // Destroying the instance has to clear the stored pointer, or getInstance() would go on
    // returning a deleted object.
    QVERIFY(!DBeConfiguration::getInstance());
}

// The macro's main() creates the application object that initTestCase() passes on. The .moc file
// is included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestBeConfiguration)
#include "tst_d_be_configuration.moc"
