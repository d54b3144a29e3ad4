/*
 * Checks the start-up settings and the storage paths taken from them: built-in values come first,
 * the JSON file beside the executable overrides some, and updateData() changes single ones later.
 * PreConfiguration keeps its values in one static instance, which the cases also read directly.
 * The test's init() points the XDG folders at a new temporary folder, and a case that depends on
 * loaded values then calls PreConfiguration::init() itself, after writing the development file if
 * it wants one. That call builds the values anew, so nothing set by an earlier case survives it.
 */
#include <utilities/configuration/pre_configuration_management.h>

#include <test_support/log_capture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each case starts from fresh standard locations, so every init() is a
// first start. The development-computer file lies beside this executable,
// which is why the program runs alone.
class TestPreConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartWithoutDevelopmentFile();
    void developmentOverrides_data();
    void developmentOverrides();
    void invalidDevelopmentFileStillCreatesFolders();
    void developmentFileAppliedOverTheSettings();
    void configurationDirectoryIsTheCandidateHoldingTheFile();
    void updateDataTakesOnlyAllowedKeys();
    void removableStorage();
    void pathsRelativeToInternalStorage();
    void userHomeOfRoot();
    void storageFoldersAreCreatedWithTheirParents();

private:
    QString developmentFilePath() const;
    void writeDevelopmentFile(const QByteArray &contents) const;
    // With false the path is only worked out and no folder is made, so a case can ask for it and
    // still find the disk untouched.
    QString root() const { return PreConfiguration::getDataStorageRootPath(QString(), false); }

    // Held by pointer so that init() can put a new folder in place for each case and cleanup() can
    // delete it.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestPreConfiguration::initTestCase()
{
    // A run that died half-way may have left its file behind.
    QFile::remove(developmentFilePath());
}

void TestPreConfiguration::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Qt reads these two variables when it works out the standard locations on Linux, so they must
    // be set before PreConfiguration asks for a path.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("config"))));
    // init() sets the flag but never clears it: each case starts as a fresh process would.
    PreConfiguration::m_instance.m_isValid = false;
}

void TestPreConfiguration::cleanup()
{
    // The file lies outside the temporary folder, so it has to be removed by itself; left behind,
    // it would turn the next case into one with overrides.
    QFile::remove(developmentFilePath());
    m_home.reset();
}

QString TestPreConfiguration::developmentFilePath() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/_isdevapp.json");
}

void TestPreConfiguration::writeDevelopmentFile(const QByteArray &contents) const
{
    // The file is closed when this object goes out of scope, so the contents are on disk before
    // the caller goes on to init().
    QFile file(developmentFilePath());
    // A failing check here leaves only this helper: the case is marked as failed, but its
    // remaining lines still run.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

void TestPreConfiguration::firstStartWithoutDevelopmentFile()
{
    QVERIFY(!QFileInfo::exists(root()));
    // Set before init() on purpose: the value must be gone afterwards, which the check of
    // autoLogin below confirms.
    PreConfiguration::updateData(QStringLiteral("autoLogin"), QStringLiteral("operator"));

    StationTest::LogCapture log;
    // False means that no development file was found. It is no error, as the valid flag below
    // shows.
    QVERIFY(!PreConfiguration::init(QCoreApplication::instance()));
    // The whole folder tree is made at once, so a first start has nothing to complain about.
    QCOMPARE(log.lines().size(), 0);

    QVERIFY(PreConfiguration::m_instance.m_isValid);
    QCOMPARE(PreConfiguration::getData(QStringLiteral("isDevComputer")).toBool(), false);
    // 4 is the window mode named "maximized" and 5 is full screen, as the override rows further
    // down show.
    QCOMPARE(PreConfiguration::getData(QStringLiteral("windowVisibilityMode")).toInt(), 4);
    QCOMPARE(PreConfiguration::getData(QStringLiteral("windowRect")).toRect(), QRect(0, 0, 1920, 1080));
    // The two usual places, then the build tree's plug-in folder (test
    // programs sit in build/tests, beside build/bin) and the installed one.
    const QString appDir = QCoreApplication::applicationDirPath();
    QCOMPARE(PreConfiguration::getData(QStringLiteral("pluginsPaths")).toStringList(),
        QStringList({ QStringLiteral("/usr/lib"), appDir, QDir::cleanPath(appDir + QStringLiteral("/../plugins")),
            QDir::cleanPath(appDir + QStringLiteral("/../lib/stationapp/plugins")) }));
    // Starts as true, so that a getter which never writes the flag would be noticed.
    bool found = true;
    QVERIFY(!PreConfiguration::getData(QStringLiteral("autoLogin"), &found).isValid());
    QVERIFY(!found);
    // No candidate folder holds a configuration file yet, so no configuration directory has been
    // chosen.
    QVERIFY(!PreConfiguration::getData(QStringLiteral("configDirPath"), &found).isValid());
    QVERIFY(!found);

    const QString internal = root() + QStringLiteral("/internal_storage");
    const QVariantMap logger = PreConfiguration::getData(QStringLiteral("logger")).toMap();
    QCOMPARE(logger.value(QStringLiteral("securityLogFilePath")).toString(),
        internal + QStringLiteral("/logs/security.log"));
    QCOMPARE(logger.value(QStringLiteral("maxLogFileSize")), QVariant(5242880));
    // The order of the candidates matters, because the first one that holds the file wins; the
    // internal storage is asked first.
    QCOMPARE(PreConfiguration::getData(QStringLiteral("configDirPaths")).toStringList().value(0),
        internal + QStringLiteral("/.config"));

    // Two of these are nested, .config/certificates and the report folders being made together
    // with their parents.
    for (const QString &folder : { QStringLiteral("logs"), QStringLiteral(".config/certificates"),
             QStringLiteral("profiles"), QStringLiteral("reports/database"), QStringLiteral("reports/pdf"),
             QStringLiteral("sequences"), QStringLiteral("templates"), QStringLiteral("media"),
             QStringLiteral("toolBackups"), QStringLiteral("scripts") })
        QVERIFY2(QFileInfo(internal + QLatin1Char('/') + folder).isDir(), qPrintable(folder));
    QCOMPARE(PreConfiguration::mediaDirectoryPath(), internal + QStringLiteral("/media"));
}

void TestPreConfiguration::developmentOverrides_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("logged");

    const QString appDir = QCoreApplication::applicationDirPath();
    const QString builtPlugins = QDir::cleanPath(appDir + QStringLiteral("/../plugins"));
    const QString installedPlugins = QDir::cleanPath(appDir + QStringLiteral("/../lib/stationapp/plugins"));
    // A part that the file leaves out keeps its built-in value: only the width changes from 1920
    // to 800, and 0, 0 and 1080 stay.
    QTest::newRow("width only") << QByteArray(R"({"windowRect": {"width": 800}})") << "windowRect"
                                << QVariant(QRect(0, 0, 800, 1080)) << QString();
    // A value of the wrong JSON type is refused as a whole and reported, and the built-in
    // rectangle stays.
    QTest::newRow("rectangle as array")
        << QByteArray(R"({"windowRect": [1, 2]})") << "windowRect" << QVariant(QRect(0, 0, 1920, 1080))
        << "WARNING: Impossible to update pre configuration parameters windowRect, it must be JSON object";
    // The "+" stands for the built-in list at that position. That list already begins with
    // /usr/lib, so the explicit entry after it adds nothing, and four built-in paths follow
    // /opt/station.
    QTest::newRow("expanded list") << QByteArray(R"({"pluginsPaths": ["/opt/station", "+", "/usr/lib"]})")
                                   << "pluginsPaths"
                                   << QVariant(QStringList { "/opt/station", "/usr/lib", appDir, builtPlugins, installedPlugins })
                                   << QString();
    // A single text is taken as a list of one. Without a "+" it replaces the built-in candidates.
    QTest::newRow("single path") << QByteArray(R"({"configDirPaths": "/opt/config"})") << "configDirPaths"
                                 << QVariant(QStringList { "/opt/config" }) << QString();
    // An array whose entry is a number is refused just like a value that is no array, so the
    // built-in list is kept.
    QTest::newRow("list of numbers") << QByteArray(R"({"pluginsPaths": [1]})") << "pluginsPaths"
                                     << QVariant(QStringList { "/usr/lib", appDir, builtPlugins, installedPlugins })
                                     << "WARNING: Impossible to update pre configuration parameters pluginsPaths, "
                                        "it must be JSON array";
    QTest::newRow("full screen") << QByteArray(R"({"windowVisibilityMode": "FullScreen"})") << "windowVisibilityMode"
                                 << QVariant(5) << QString();
    // Names are compared without regard to case.
    QTest::newRow("capital name") << QByteArray(R"({"windowVisibilityMode": "MAXIMIZED"})") << "windowVisibilityMode"
                                  << QVariant(4) << QString();
    // A number is not taken as a mode: 2 ends up as 5, the full-screen value, and so does the
    // unknown name below. Neither falls back to the built-in 4, and neither is logged.
    QTest::newRow("number") << QByteArray(R"({"windowVisibilityMode": 2})") << "windowVisibilityMode" << QVariant(5)
                            << QString();
    QTest::newRow("unknown name") << QByteArray(R"({"windowVisibilityMode": "tiny"})") << "windowVisibilityMode"
                                  << QVariant(5) << QString();
    // The key with a leading underscore has no effect, which lets a file carry notes or
    // switched-off entries.
    QTest::newRow("comment") << QByteArray(R"({"_autoLogin": "x", "autoLogin": "admin"})") << "autoLogin"
                             << QVariant(QStringLiteral("admin")) << QString();
    // An unknown key is not stored and not logged. The logger entry is ignored as well, which
    // developmentOverrides() checks for each row by its size limit.
    QTest::newRow("unknown key and logger")
        << QByteArray(R"({"colour": "red", "logger": {"maxLogFileSize": 1}})") << "colour" << QVariant() << QString();
    // The file can deny what its presence implies. In the next row an empty object is enough to
    // make the computer a development one.
    QTest::newRow("not a development computer")
        << QByteArray(R"({"isDevComputer": false})") << "isDevComputer" << QVariant(false) << QString();
    QTest::newRow("empty object") << QByteArray("{}") << "isDevComputer" << QVariant(true) << QString();
}

void TestPreConfiguration::developmentOverrides()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QFETCH(QString, logged);

    // The file has to exist before init(), which is where it is read.
    writeDevelopmentFile(file);
    StationTest::LogCapture log;
    // The result tells whether the file is there, not what it says: it is true even for the row
    // that sets isDevComputer to false.
    QVERIFY(PreConfiguration::init(QCoreApplication::instance()));
    QVERIFY(PreConfiguration::m_instance.m_isValid);
    QCOMPARE(PreConfiguration::getData(key), expected);
    // Checked for each row, so no override may reach the logger settings; one row tries to set the
    // size to 1.
    QCOMPARE(PreConfiguration::getData(QStringLiteral("logger")).toMap().value(QStringLiteral("maxLogFileSize")),
        QVariant(5242880));

    QStringList criticalLines;
    // Other message types are let through; only critical lines have to match the row exactly,
    // including their number.
    for (const StationTest::LogCapture::Line &line : log.lines()) {
        if (line.type == QtCriticalMsg)
            criticalLines << line.message();
    }
    if (logged.isEmpty())
        QCOMPARE(criticalLines, QStringList());
    else
        QCOMPARE(criticalLines, QStringList { logged });
}

void TestPreConfiguration::invalidDevelopmentFileStillCreatesFolders()
{
    // The text breaks off after the colon, so it cannot be parsed.
    writeDevelopmentFile("{\"windowRect\": ");
    StationTest::LogCapture log;
    QVERIFY(PreConfiguration::init(QCoreApplication::instance()));
    // The file was found, hence the true result above, but it could not be used. The flag shows
    // this only because the test's init() cleared it beforehand.
    QVERIFY(!PreConfiguration::m_instance.m_isValid);
    QVERIFY(log.contains(QStringLiteral("Invalid JSON in file")));
    QCOMPARE(PreConfiguration::getData(QStringLiteral("isDevComputer")).toBool(), false);
    // The folders are made from the built-in values, so a broken file does not leave the program
    // without its storage.
    QVERIFY(QFileInfo(PreConfiguration::sequencesDirectoryPath()).isDir());
}

void TestPreConfiguration::developmentFileAppliedOverTheSettings()
{
    QVERIFY(!PreConfiguration::init(QCoreApplication::instance()));
    // A copy of its own, which later changes to the instance do not touch; the whole map is
    // compared with it below.
    const QVariantMap builtIn = PreConfiguration::m_instance.m_values;

    // Neither a file that is no object nor a missing one changes anything.
    const QString file = m_home->filePath(QStringLiteral("_isdevapp.json"));
    QVERIFY(!PreConfiguration::applyDevelopmentFile(file));
    QFile list(file);
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Valid JSON, but an array where an object is needed.
    list.write("[1, 2]");
    list.close();
    QVERIFY(!PreConfiguration::applyDevelopmentFile(file));
    QCOMPARE(PreConfiguration::m_instance.m_values, builtIn);

    // Applied after the start-up, a file sets its folders but makes none of them.
    const QString templates = m_home->filePath(QStringLiteral("elsewhere/templates"));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(QStringLiteral(R"({"templatesDirPath": "%1"})").arg(templates).toUtf8());
    list.close();
    QVERIFY(PreConfiguration::applyDevelopmentFile(file));
    QCOMPARE(PreConfiguration::getData(QStringLiteral("templatesDirPath")).toString(), templates);
    // The file does not mention this key; applying a usable file is enough to set it.
    QCOMPARE(PreConfiguration::getData(QStringLiteral("isDevComputer")).toBool(), true);
    // Unlike init(), which makes the folder tree, applying a file only changes the values.
    QVERIFY(!QFileInfo::exists(templates));
}

void TestPreConfiguration::configurationDirectoryIsTheCandidateHoldingTheFile()
{
    // The search ignores case and looks into sub-folders, hidden ones too, yet keeps the candidate itself.
    const QString candidate = PreConfiguration::getInternalStorageDirectoryPath() + QStringLiteral("/.config");
    QVERIFY(QDir().mkpath(candidate + QStringLiteral("/.kept/backup")));
    // Both the spelling and the depth differ from the expected config_system.json directly in the
    // candidate.
    QFile file(candidate + QStringLiteral("/.kept/backup/Config_System.JSON"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A later candidate that also holds the file loses.
    const QString configHome = m_home->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(configHome));
    QFile later(configHome + QStringLiteral("/config_system.json"));
    QVERIFY(later.open(QIODevice::WriteOnly));
    later.close();

    PreConfiguration::init(QCoreApplication::instance());
    QCOMPARE(PreConfiguration::getData(QStringLiteral("configDirPath")).toString(), candidate);
    // The path is put together from the candidate and the fixed lower-case name, not from the file
    // that was found. An empty argument selects the chosen directory, while a given one, as in the
    // next line, takes its place.
    QCOMPARE(PreConfiguration::configurationFilePath(QString()), candidate + QStringLiteral("/config_system.json"));
    QCOMPARE(PreConfiguration::configurationFilePath(QStringLiteral("/x")), QStringLiteral("/x/config_system.json"));
    QCOMPARE(PreConfiguration::elementsConfigFilePath(), candidate + QStringLiteral("/elements.json"));
    QCOMPARE(PreConfiguration::backupConfigFilePath(QStringLiteral("/x")), QStringLiteral("/x/config.cfg"));
    QCOMPARE(PreConfiguration::configUpdateFilePath(QStringLiteral("/x")), QStringLiteral("/x/config_update.json"));
    QCOMPARE(PreConfiguration::syncDatabaseFilePath(), candidate + QStringLiteral("/sync_tracker.db"));
    QCOMPARE(PreConfiguration::sequencesHistoryFilePath(), candidate + QStringLiteral("/sequence_history.json"));
    QCOMPARE(PreConfiguration::productsDatabaseFilePath(), candidate + QStringLiteral("/products_database.db"));
    QCOMPARE(PreConfiguration::productIconesDirectoryPath(), candidate + QStringLiteral("/productsIcons"));
    QCOMPARE(PreConfiguration::getMainConfigFilesList(),
        QStringList({ "config_system.json", "elements.json", "sequence_history.json", "sync_tracker.db" }));
    // Profile files hang below the profiles folder and not below the configuration directory.
    QCOMPARE(PreConfiguration::editorConfigFilePath(QStringLiteral("line1")),
        PreConfiguration::profilesDirectoryPath() + QStringLiteral("/line1/config.json"));
}

void TestPreConfiguration::updateDataTakesOnlyAllowedKeys()
{
    PreConfiguration::init(QCoreApplication::instance());
    const QVariant logger = PreConfiguration::getData(QStringLiteral("logger"));
    QVERIFY(!PreConfiguration::updateData(QStringLiteral("logger"), QVariantMap()));
    // The list of candidates cannot be changed, while the chosen configDirPath, one letter
    // shorter, can be.
    QVERIFY(!PreConfiguration::updateData(QStringLiteral("configDirPaths"), QStringList()));
    // Keys are compared with regard to case, so this one is unknown.
    QVERIFY(!PreConfiguration::updateData(QStringLiteral("configdirpath"), QStringLiteral("/c")));
    QCOMPARE(PreConfiguration::getData(QStringLiteral("logger")), logger);
    // A refused key must not be left behind as a new entry.
    QVERIFY(!PreConfiguration::getData(QStringLiteral("configdirpath")).isValid());

    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), QStringLiteral("/c")));
    // The path is worked out at each call, so it follows the changed value without another init().
    QCOMPARE(PreConfiguration::configurationFilePath(), QStringLiteral("/c/config_system.json"));
    // Adding or removing a permitted key means changing this number too.
    QCOMPARE(PreConfiguration::c_availableParameters.size(), 26);
    QCOMPARE(PreConfiguration::getData(QStringLiteral("usbDeviceTreePath")), QVariant(QStringLiteral("/")));
}

void TestPreConfiguration::removableStorage()
{
    const QString usbKey = m_home->filePath(QStringLiteral("usb"));
    writeDevelopmentFile(QStringLiteral(R"({"usbKeyMountPath": "%1"})").arg(usbKey).toUtf8());
    PreConfiguration::init(QCoreApplication::instance());
    QCOMPARE(PreConfiguration::getRemovableStorageDirectoryPath(), usbKey);

    // An empty path counts as not set, so the folder below the storage root is used.
    writeDevelopmentFile(R"({"usbKeyMountPath": ""})");
    PreConfiguration::init(QCoreApplication::instance());
    QCOMPARE(PreConfiguration::getRemovableStorageDirectoryPath(), root() + QStringLiteral("/removable_storage"));

    // Without the file the path from the first step must not linger: init() starts again from the
    // built-in values.
    QFile::remove(developmentFilePath());
    PreConfiguration::init(QCoreApplication::instance());
    QCOMPARE(PreConfiguration::getRemovableStorageDirectoryPath(), root() + QStringLiteral("/removable_storage"));
    // This folder is only named. The external_storage and trash folders, by contrast, are made
    // when their paths are asked for.
    QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/removable_storage")));
}

void TestPreConfiguration::pathsRelativeToInternalStorage()
{
    // The templates folder lies outside the internal storage, so it has no relative path and the
    // answer below is empty.
    writeDevelopmentFile(R"({"templatesDirPath": "/srv/templates"})");
    PreConfiguration::init(QCoreApplication::instance());
    QCOMPARE(
        PreConfiguration::getRelativeToInternalPath(QStringLiteral("sequencesDirPath")), QStringLiteral("sequences"));
    QCOMPARE(PreConfiguration::getRelativeToInternalPath(QStringLiteral("databaseReportsDirPath")),
        QStringLiteral("reports/database"));
    QCOMPARE(PreConfiguration::getRelativeToInternalPath(QStringLiteral("templatesDirPath")), QString());
    QCOMPARE(PreConfiguration::getRelativeToInternalPath(QStringLiteral("absent")), QString());
    // Folder names compare whole; the storage itself is no folder of it.
    const QString internal = PreConfiguration::getInternalStorageDirectoryPath();
    // The path begins with the same letters as the internal storage but belongs to a sibling
    // folder, internal_storage_old. A plain comparison of beginnings would wrongly accept it.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("mediaDirPath"), QString(internal + QStringLiteral("_old/media"))));
    QCOMPARE(PreConfiguration::getRelativeToInternalPath(QStringLiteral("mediaDirPath")), QString());
    QVERIFY(PreConfiguration::updateData(QStringLiteral("mediaDirPath"), internal));
    QCOMPARE(PreConfiguration::getRelativeToInternalPath(QStringLiteral("mediaDirPath")), QString());
    // The counterpart to the refused cases: a folder two levels down gives a/media, without a
    // leading slash.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("mediaDirPath"), QString(internal + QStringLiteral("/a/media"))));
    QCOMPARE(PreConfiguration::getRelativeToInternalPath(QStringLiteral("mediaDirPath")), QStringLiteral("a/media"));

    // This variant answers from the built-in location and not from the current value. The
    // configuration directory has no built-in one, so its answer further down is empty.
    QCOMPARE(PreConfiguration::getDefaultRelativeToInternalPath(QStringLiteral("databaseReportsDirPath")),
        QStringLiteral("reports/database"));
    QCOMPARE(PreConfiguration::getDefaultRelativeToInternalPath(QStringLiteral("certificatesDirPath")),
        QStringLiteral(".config/certificates"));
    QCOMPARE(PreConfiguration::getDefaultRelativeToInternalPath(QStringLiteral("configDirPath")), QString());
}

void TestPreConfiguration::userHomeOfRoot()
{
    const QByteArray home = qgetenv("HOME");
    // A home of "/" is replaced by /home/root; any other home is returned as Qt reports it.
    qputenv("HOME", "/");
    const QString rootHome = PreConfiguration::getUserHomePath();
    // Put back before the first comparison, because a failing one returns and would leave "/" for
    // the cases that follow.
    qputenv("HOME", home);
    QCOMPARE(rootHome, QStringLiteral("/home/root"));
    QCOMPARE(PreConfiguration::getUserHomePath(), QDir::homePath());
}

void TestPreConfiguration::storageFoldersAreCreatedWithTheirParents()
{
    StationTest::LogCapture log;
    // PreConfiguration::init() has not run in this case, so the storage root does not exist yet:
    // the call itself has to make updates and the folders above it.
    QCOMPARE(PreConfiguration::getUpdateLogsDirectoryPath(), root() + QStringLiteral("/internal_storage/logs/updates"));
    QVERIFY(QFileInfo(root() + QStringLiteral("/internal_storage/logs/updates")).isDir());
    QCOMPARE(PreConfiguration::getMountingStorageDirectoryPath(), root() + QStringLiteral("/external_storage"));
    QCOMPARE(PreConfiguration::getTrashStorageDirectoryPath(), root() + QStringLiteral("/trash"));
    QCOMPARE(
        PreConfiguration::getToolsBackupsDirectoryPath(), root() + QStringLiteral("/internal_storage/toolBackups"));
    QCOMPARE(PreConfiguration::getGeneralScriptsDirectoryPath(), root() + QStringLiteral("/internal_storage/scripts"));
    for (const char *folder :
        { "external_storage", "trash", "internal_storage/toolBackups", "internal_storage/scripts" })
        QVERIFY2(QFileInfo(root() + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);
    // Making missing parents is normal work and must not be reported.
    QCOMPARE(log.lines().size(), 0);

    // A folder that cannot be made is logged, and its path still returned.
    QFile blocker(root() + QStringLiteral("/blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(PreConfiguration::getDataStorageRootPath(QStringLiteral("blocked/inner"), true),
        root() + QStringLiteral("/blocked/inner"));
    // The message names the path relative to the root, as it was passed in, and appears once.
    QCOMPARE(log.count(QStringLiteral("ERROR: failure to make folder: \"blocked/inner\"")), 1);
}

QTEST_GUILESS_MAIN(TestPreConfiguration)
#include "tst_pre_configuration.moc"
