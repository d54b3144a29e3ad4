/*
 * Checks what LanguagesManagement::createDefaultConfigurationFiles() writes at a first start: the
 * main configuration, the elements file and the keyboard layout in the compositor's file.
 * initTestCase() points the process-wide managers at a temporary home and chooses language "it"
 * and layout "de", which the tests expect to find in the output. init() then puts the files back
 * to the state before a first start ahead of each test and data row. The tests call the function
 * and read the results back from disk.
 */
#include <utilities/json/json_tools.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/ui/languages_management.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <test_support/log_capture.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// The built-in defaults come from this program's resources, at the paths
// the station executable carries them.
class TestDefaultConfigurationFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStartWritesBothFiles();
    void existingElementsFileIsLeftAlone();
    void withoutConfigurationFolderNothingIsWritten();
    void firstStartTakesTheMachineZone_data();
    void firstStartTakesTheMachineZone();

private:
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // the same to the caller.
    static QByteArray contents(const QString &path);

    // Holds all that the tests write; the folder is deleted together with the test object.
    QTemporaryDir m_home;
    QString m_compositorFile;
};

QByteArray TestDefaultConfigurationFiles::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestDefaultConfigurationFiles::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before PreConfiguration::init(), so that standard paths looked up from then on lie in
    // the temporary home and not in the user's own folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    m_compositorFile = m_home.filePath(QStringLiteral("weston.ini"));
    KeyboardManagement::setCompositorConfigFilePath(m_compositorFile);

    PreConfiguration::init(QCoreApplication::instance());
    QVERIFY(PreConfiguration::m_instance.m_isValid);
    // The start-up's choice when no configuration exists yet: a folder still to be made.
    QVERIFY(PreConfiguration::updateData(
        QStringLiteral("configDirPath"), m_home.filePath(QStringLiteral("station/config"))));

    QCOMPARE(KeyboardManagement::loadAvailableKeyboardLayouts(), 0);
    // These choices are made once and serve the whole run: "de" and "it" are the values the tests
    // look for in the written files.
    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("de"), false));
    LanguagesManagement::initLanguages(QVariantMap { { QStringLiteral("languages"), QStringList { "en_GB", "it" } } });
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("it")));
}

void TestDefaultConfigurationFiles::init()
{
    // The results are not checked, as before the first test there is nothing to remove.
    QFile::remove(PreConfiguration::configurationFilePath());
    QFile::remove(PreConfiguration::elementsConfigFilePath());
    QFile compositor(m_compositorFile);
    QVERIFY(compositor.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The layout starts as "gb" each time, so a "de" found later was written by the call under
    // test.
    compositor.write("[keyboard]\nkeymap_layout=gb\n");
}

void TestDefaultConfigurationFiles::firstStartWritesBothFiles()
{
    QVERIFY(LanguagesManagement::createDefaultConfigurationFiles());

    QJsonObject configuration;
    QVERIFY(JsonTools::readFile(PreConfiguration::configurationFilePath(), configuration));
    // Language and layout come from the choices made in initTestCase(), while the line name below
    // comes from the built-in default configuration.
    QCOMPARE(JsonTools::getValue(configuration, QStringLiteral("regionalSettings.language")).toString(),
        QStringLiteral("it"));
    QCOMPARE(JsonTools::getValue(configuration, QStringLiteral("regionalSettings.keyboard_input")).toString(),
        QStringLiteral("de"));
    QCOMPARE(JsonTools::getValue(configuration, QStringLiteral("general.production_line_name")).toString(),
        QStringLiteral("Test line"));

    const QString elements = PreConfiguration::elementsConfigFilePath();
    QCOMPARE(contents(elements), contents(PreConfiguration::defaultElementsConfigFilePath()));
    // The copy of a resource must stay writable, or the topology editor could never save it.
    QVERIFY(QFileInfo(elements).permissions() & QFileDevice::WriteOwner);

    // The whole file is compared: "gb" has become "de" and the section line is still there, once.
    QCOMPARE(contents(m_compositorFile), QByteArray("[keyboard]\nkeymap_layout=de\n"));
}

void TestDefaultConfigurationFiles::existingElementsFileIsLeftAlone()
{
    // The blanks before the line feed would be lost if the file were parsed and written anew, so
    // the comparison by bytes shows that too.
    const QByteArray edited("{\"elements\": {}}  \n");
    QFile file(PreConfiguration::elementsConfigFilePath());
    // Opening a file does not create its folder; the folder is there because
    // firstStartWritesBothFiles() runs earlier and has it made.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(edited);
    file.close();

    StationTest::LogCapture log;
    QVERIFY(LanguagesManagement::createDefaultConfigurationFiles());
    QCOMPARE(contents(PreConfiguration::elementsConfigFilePath()), edited);
    QCOMPARE(log.count(QStringLiteral("VERBOSE: Elements configuration file already exists")), 1);
    // An elements file that is already present does not keep the main configuration from being
    // written.
    QVERIFY(QFileInfo::exists(PreConfiguration::configurationFilePath()));
}

void TestDefaultConfigurationFiles::withoutConfigurationFolderNothingIsWritten()
{
    // Kept to be put back below, since the folder setting is shared with the tests that follow.
    const QVariant folder = PreConfiguration::getData(QStringLiteral("configDirPath"));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), QString()));
    StationTest::LogCapture log;
    const bool written = LanguagesManagement::createDefaultConfigurationFiles();
    // Both paths are read while the folder is still empty, as they are derived from it.
    const QString configurationFile = PreConfiguration::configurationFilePath();
    const QString elementsFile = PreConfiguration::elementsConfigFilePath();
    // Restored ahead of the checks: a failing QVERIFY or QCOMPARE returns from the function at
    // once and would leave the later tests without a folder.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), folder));

    QVERIFY(!written);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to save configuration file: no configuration folder is set")), 1);
    // No folder, no path: never one at the root.
    QCOMPARE(configurationFile, QString());
    QVERIFY(!QFileInfo::exists(configurationFile));
    QVERIFY(!QFileInfo::exists(elementsFile));
    // With the folder set again this names the usual path, where nothing may have been written
    // either.
    QVERIFY(!QFileInfo::exists(PreConfiguration::configurationFilePath()));
    // The layout chosen before is applied all the same.
    QCOMPARE(contents(m_compositorFile), QByteArray("[keyboard]\nkeymap_layout=de\n"));
}

// The new station's zone is its PC's: the delivered one would have the
// first start change the PC's clock to it.
void TestDefaultConfigurationFiles::firstStartTakesTheMachineZone_data()
{
    // The expected values are variants because an invalid one can stand for a key that is absent
    // from the JSON object.
    QTest::addColumn<QByteArray>("machineZone");
    QTest::addColumn<QVariant>("region");
    QTest::addColumn<QVariant>("city");
    QTest::newRow("region and city") << QByteArray("America/New_York") << QVariant("America") << QVariant("New_York");
    // The name is split at its first slash, so the city keeps the second one: "America" and
    // "Argentina/Cordoba".
    QTest::newRow("city of three parts")
        << QByteArray("America/Argentina/Cordoba") << QVariant("America") << QVariant("Argentina/Cordoba");
    // "UTC" has no slash to split at, and "Etc/UTC" has one but names no place; both leave region
    // and city out.
    QTest::newRow("no region") << QByteArray("UTC") << QVariant() << QVariant();
    QTest::newRow("no place") << QByteArray("Etc/UTC") << QVariant() << QVariant();
}

void TestDefaultConfigurationFiles::firstStartTakesTheMachineZone()
{
    QFETCH(QByteArray, machineZone);
    QFETCH(QVariant, region);
    QFETCH(QVariant, city);
    // qgetenv() gives a null array for a variable that is not set, which the guard tells apart
    // from one set to an empty value.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", machineZone);
    // The guard also runs when a failing check returns early, so the zone of one row does not
    // reach the next.
    const auto restore = qScopeGuard([previous] {
        if (previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous);
    });
    // Makes sure that Qt follows the variable; otherwise the row would test the zone of the
    // machine it runs on.
    QCOMPARE(QTimeZone::systemTimeZoneId(), machineZone);

    QVERIFY(LanguagesManagement::createDefaultConfigurationFiles());
    QJsonObject configuration;
    QVERIFY(JsonTools::readFile(PreConfiguration::configurationFilePath(), configuration));
    const QJsonObject regional = configuration.value(QStringLiteral("regionalSettings")).toObject();
    // A missing key reads as an undefined value, which turns into the invalid variant of the last
    // two rows.
    QCOMPARE(regional.value(QStringLiteral("region")).toVariant(), region);
    QCOMPARE(regional.value(QStringLiteral("city")).toVariant(), city);
    // The rest of the delivered regional settings is kept.
    QCOMPARE(regional.value(QStringLiteral("language")).toString(), QStringLiteral("it"));
}

QTEST_GUILESS_MAIN(TestDefaultConfigurationFiles)
#include "tst_default_configuration_files.moc"
