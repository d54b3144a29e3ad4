// The data a station ships and how a station's folders receive it: the
// install rules over shipped folders written by the test, then the data the
// build laid out beside the programs, as the station program and the page
// tests find it.
#include <station/shell/station_shipped_data.h>

#include <station/maintenance/be_help_content.h>
#include <trace/d_traces_manager.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/configuration/station_installation.h>
#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>
#include <utilities/ui/languages_management.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The default template as an earlier version of the station shipped it, before its French.
const QString c_earlierDefaultTemplate
    = StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/data/default_report_english_only.lrxml"));

// A catalogue file holding only what the install reads: its version, and a
// mark that tells one file from another. No version row when \a version is null.
bool writeCatalogue(const QString &path, const QString &version, const QString &mark)
{
    const QString connection = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            ok = query.exec(QStringLiteral("CREATE TABLE infos (item TEXT, value TEXT)"))
                && query.exec(QStringLiteral("INSERT INTO infos VALUES ('Mark', '%1')").arg(mark))
                && (version.isNull() || query.exec(QStringLiteral("INSERT INTO infos VALUES ('Version', '%1')").arg(version)));
            query.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QString markOf(const QString &path)
{
    const QString connection = QUuid::createUuid().toString();
    QString mark;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("SELECT value FROM infos WHERE item = 'Mark'")) && query.next())
                mark = query.value(0).toString();
            query.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return mark;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pages whose help tiles the screens show, with the context word of those
// that have one: every page of the configuration and maintenance screens.
struct HelpPage
{
    const char *page;
    const char *context;
};
const HelpPage c_helpPages[] = {
    { "ConfigurationBarcode", "" },
    { "ConfigurationComments", "" },
    { "ConfigurationCommunication", "communication" },
    { "ConfigurationDirectories", "" },
    { "ConfigurationGeneral", "" },
    { "ConfigurationGroups", "" },
    { "ConfigurationNetwork", "" },
    { "ConfigurationPrinter", "" },
    { "ConfigurationRegion", "" },
    { "ConfigurationSequence", "" },
    { "ConfigurationServices", "" },
    { "ConfigurationServices", "api_server" },
    { "ConfigurationServices", "api_client" },
    { "ConfigurationServices", "syslog" },
    { "ConfigurationServices", "mqtt" },
    { "ConfigurationTemplates", "" },
    { "ConfigurationUsers", "" },
    { "MaintenanceDevicetest", "" },
    { "MaintenanceStorage", "" },
    { "MaintenanceSystemUpdate", "" },
};

} // namespace

class TestStationShippedData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogueIsInstalledUnlessTheStationsIsAsNew_data();
    void catalogueIsInstalledUnlessTheStationsIsAsNew();
    void cataloguePicturesFollowTheCatalogue();
    void usbRegisterIsInstalledOnlyWhereNoneIsRead();
    void defaultTemplateGoesOnlyIntoAnEmptyTemplatesFolder_data();
    void defaultTemplateGoesOnlyIntoAnEmptyTemplatesFolder();
    void anUnchangedEarlierDefaultTakesTheCurrentForm_data();
    void anUnchangedEarlierDefaultTakesTheCurrentForm();
    void nothingShippedLeavesTheStationAsItIs();

    void theBuildLaysTheDataOutBesideThePrograms();
    void everyPageFindsItsHelpInBothLanguages_data();
    void everyPageFindsItsHelpInBothLanguages();
    // Last: it leaves the trace system installed.
    void theLogConfigurationShowsTheOperatorNoInfoLine();

private:
    QTemporaryDir m_folder;
    QString shippedFolder() const { return m_folder.filePath(QStringLiteral("shipped")); }
    QString stationFolder() const { return m_folder.filePath(QStringLiteral("station")); }
    void clearFolders();
};

void TestStationShippedData::initTestCase()
{
    QVERIFY(m_folder.isValid());
    LanguagesManagement::initLanguages(
        QVariantMap { { QStringLiteral("languages"), QStringList { QStringLiteral("en_GB"), QStringLiteral("fr_FR") } } });
}

void TestStationShippedData::clearFolders()
{
    QDir(shippedFolder()).removeRecursively();
    QDir(stationFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(shippedFolder()) && QDir().mkpath(stationFolder()));
}

void TestStationShippedData::catalogueIsInstalledUnlessTheStationsIsAsNew_data()
{
    QTest::addColumn<QString>("stationVersion"); // "none": no file; "garbage": not a database
    QTest::addColumn<bool>("replaced");

    QTest::newRow("station has none") << "none" << true;
    QTest::newRow("older station catalogue") << "1.2.9" << true;
    QTest::newRow("older by its minor number") << "1.10" << true;
    QTest::newRow("same version") << "1.11.0" << false;
    QTest::newRow("newer station catalogue") << "2.0.0" << false;
    QTest::newRow("station catalogue without version") << QString() << true;
    QTest::newRow("station file is no database") << "garbage" << true;
}

void TestStationShippedData::catalogueIsInstalledUnlessTheStationsIsAsNew()
{
    QFETCH(QString, stationVersion);
    QFETCH(bool, replaced);
    clearFolders();
    const StationShippedData shipped(shippedFolder());
    QVERIFY(writeCatalogue(shipped.catalogueFilePath(), QStringLiteral("1.11.0"), QStringLiteral("shipped")));
    const QString station = QDir(stationFolder()).filePath(QStringLiteral("products_database.db"));
    if (stationVersion == QLatin1String("garbage"))
        QVERIFY(writeFile(station, "not a database"));
    else if (stationVersion != QLatin1String("none"))
        QVERIFY(writeCatalogue(station, stationVersion, QStringLiteral("station")));

    QVERIFY(shipped.installCatalogue(station, QDir(stationFolder()).filePath(QStringLiteral("productsIcons"))));
    QCOMPARE(markOf(station), replaced ? QStringLiteral("shipped") : QStringLiteral("station"));
    QCOMPARE(StationShippedData::catalogueVersion(station), replaced ? QStringLiteral("1.11.0") : stationVersion);
}

void TestStationShippedData::cataloguePicturesFollowTheCatalogue()
{
    clearFolders();
    const StationShippedData shipped(shippedFolder());
    QVERIFY(writeCatalogue(shipped.catalogueFilePath(), QStringLiteral("3.0.0"), QStringLiteral("shipped")));
    const QDir shippedIcons(QDir(shippedFolder()).filePath(QStringLiteral("productsIcons")));
    QVERIFY(writeFile(shippedIcons.filePath(QStringLiteral("a.svg")), "<svg>a</svg>"));
    QVERIFY(writeFile(shippedIcons.filePath(QStringLiteral("b.svg")), "<svg>b</svg>"));
    const QString station = QDir(stationFolder()).filePath(QStringLiteral("products_database.db"));
    const QDir icons(QDir(stationFolder()).filePath(QStringLiteral("productsIcons")));

    // Installed with the catalogue.
    QVERIFY(shipped.installCatalogue(station, icons.path()));
    QCOMPARE(icons.entryList(QDir::Files), QStringList({ "a.svg", "b.svg" }));
    QCOMPARE(readFile(icons.filePath(QStringLiteral("b.svg"))), QByteArray("<svg>b</svg>"));

    // The catalogue kept: a missing picture comes back, a site's own picture stays.
    QVERIFY(QFile::remove(icons.filePath(QStringLiteral("a.svg"))));
    QVERIFY(writeFile(icons.filePath(QStringLiteral("b.svg")), "<svg>site</svg>"));
    QVERIFY(shipped.installCatalogue(station, icons.path()));
    QCOMPARE(readFile(icons.filePath(QStringLiteral("a.svg"))), QByteArray("<svg>a</svg>"));
    QCOMPARE(readFile(icons.filePath(QStringLiteral("b.svg"))), QByteArray("<svg>site</svg>"));

    // A newer catalogue brings its pictures with it.
    QVERIFY(writeCatalogue(shipped.catalogueFilePath() + QStringLiteral(".new"), QStringLiteral("3.1.0"), QStringLiteral("newer")));
    QVERIFY(QFile::remove(shipped.catalogueFilePath()));
    QVERIFY(QFile::rename(shipped.catalogueFilePath() + QStringLiteral(".new"), shipped.catalogueFilePath()));
    QVERIFY(shipped.installCatalogue(station, icons.path()));
    QCOMPARE(markOf(station), QStringLiteral("newer"));
    QCOMPARE(readFile(icons.filePath(QStringLiteral("b.svg"))), QByteArray("<svg>b</svg>"));
}

void TestStationShippedData::usbRegisterIsInstalledOnlyWhereNoneIsRead()
{
    clearFolders();
    const StationShippedData shipped(shippedFolder());
    QVERIFY(writeFile(shipped.usbRegisterFilePath(), "\"1-1\",\"\",\"1701\",\"\",\"tty\",\"/dev/ttyACM0\"\n"));
    const QString station = QDir(stationFolder()).filePath(QStringLiteral("usb-register.csv"));

    QVERIFY(shipped.installUsbRegister(station));
    QCOMPARE(readFile(station), readFile(shipped.usbRegisterFilePath()));

    // A register of the site's own stays as it is.
    QVERIFY(writeFile(station, "\"2-1\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n"));
    QVERIFY(shipped.installUsbRegister(station));
    QCOMPARE(readFile(station), QByteArray("\"2-1\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n"));
}

void TestStationShippedData::defaultTemplateGoesOnlyIntoAnEmptyTemplatesFolder_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("installed");

    QTest::newRow("empty folder") << QStringList() << true;
    QTest::newRow("other files only") << QStringList { "notes.txt" } << true;
    QTest::newRow("a template of the site") << QStringList { "site.lrxml" } << false;
    QTest::newRow("the default, edited") << QStringList { "default_report.lrxml" } << false;
}

void TestStationShippedData::defaultTemplateGoesOnlyIntoAnEmptyTemplatesFolder()
{
    QFETCH(QStringList, present);
    QFETCH(bool, installed);
    clearFolders();
    const StationShippedData shipped(shippedFolder());
    QVERIFY(writeFile(shipped.defaultTemplateFilePath(), "<report version=\"1\"/>"));
    const QDir templates(QDir(stationFolder()).filePath(QStringLiteral("templates")));
    for (const QString &name : present)
        QVERIFY(writeFile(templates.filePath(name), "site"));

    QCOMPARE(shipped.installDefaultTemplate(templates.path()), installed ? QStringLiteral("default_report.lrxml") : QString());
    const QByteArray expected = installed ? QByteArray("<report version=\"1\"/>")
        : present.contains(QStringLiteral("default_report.lrxml")) ? QByteArray("site") : QByteArray();
    QCOMPARE(readFile(templates.filePath(QStringLiteral("default_report.lrxml"))), expected);
}

void TestStationShippedData::anUnchangedEarlierDefaultTakesTheCurrentForm_data()
{
    QTest::addColumn<QByteArray>("suffix"); // added to the earlier form; null: the earlier form as shipped
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("as shipped") << QByteArray() << "default_report.lrxml" << true;
    QTest::newRow("beside the site's templates") << QByteArray() << "default_report.lrxml" << true;
    QTest::newRow("changed at the site") << QByteArray("<!-- our footer -->\n") << "default_report.lrxml" << false;
    QTest::newRow("changed by one byte") << QByteArray("\n") << "default_report.lrxml" << false;
    // Sequences name a template by its file: a copy under a name of the site's is the site's.
    QTest::newRow("under a name of the site's") << QByteArray() << "english.lrxml" << false;
}

// A station set up by an earlier version holds the default template as it
// was then, and printed English: the copy it made and nobody changed takes
// the current form; a copy changed at the site is the site's.
void TestStationShippedData::anUnchangedEarlierDefaultTakesTheCurrentForm()
{
    QFETCH(QByteArray, suffix);
    QFETCH(QString, name);
    QFETCH(bool, replaced);
    clearFolders();
    const StationShippedData shipped(shippedFolder());
    const QByteArray current("<report version=\"1\"><translation language=\"fr\"/></report>");
    QVERIFY(writeFile(shipped.defaultTemplateFilePath(), current));
    const QByteArray earlier = readFile(c_earlierDefaultTemplate);
    QVERIFY2(!earlier.isEmpty(), qPrintable(c_earlierDefaultTemplate));
    const QByteArray copy = earlier + suffix;
    const QDir templates(QDir(stationFolder()).filePath(QStringLiteral("templates")));
    QVERIFY(writeFile(templates.filePath(name), copy));
    if (QTest::currentDataTag() == QByteArray("beside the site's templates"))
        QVERIFY(writeFile(templates.filePath(QStringLiteral("site.lrxml")), "site"));

    StationTest::LogCapture log;
    QCOMPARE(shipped.installDefaultTemplate(templates.path()), replaced ? QStringLiteral("default_report.lrxml") : QString());
    QCOMPARE(readFile(templates.filePath(name)), replaced ? current : copy);
    if (replaced) {
        QVERIFY(log.contains(QStringLiteral("of an earlier version replaced")));
    } else if (name == QLatin1String("default_report.lrxml")) {
        QVERIFY(log.contains(QStringLiteral("the default has a newer form")));
    } else {
        QVERIFY(!templates.exists(QStringLiteral("default_report.lrxml")));
    }
    if (templates.exists(QStringLiteral("site.lrxml")))
        QCOMPARE(readFile(templates.filePath(QStringLiteral("site.lrxml"))), QByteArray("site"));

    // The next start finds the current form and leaves it.
    log.clear();
    QVERIFY(shipped.installDefaultTemplate(templates.path()).isEmpty());
    QCOMPARE(readFile(templates.filePath(name)), replaced ? current : copy);
    QVERIFY(!log.contains(QStringLiteral("replaced")));
}

void TestStationShippedData::nothingShippedLeavesTheStationAsItIs()
{
    clearFolders();
    const StationShippedData shipped(shippedFolder());
    const QDir station(stationFolder());
    QVERIFY(shipped.installCatalogue(station.filePath(QStringLiteral("products_database.db")),
        station.filePath(QStringLiteral("productsIcons"))));
    QVERIFY(shipped.installUsbRegister(station.filePath(QStringLiteral("usb-register.csv"))));
    QVERIFY(shipped.installDefaultTemplate(station.filePath(QStringLiteral("templates"))).isEmpty());
    QVERIFY(station.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestStationShippedData::theBuildLaysTheDataOutBesideThePrograms()
{
    // The tests' programs sit beside the station program in the build tree,
    // so they find the shipped folder where it does.
    const StationShippedData shipped;
    QVERIFY2(QFileInfo(shipped.catalogueFilePath()).isFile(), qPrintable(shipped.catalogueFilePath()));
    QVERIFY(!StationShippedData::catalogueVersion(shipped.catalogueFilePath()).isEmpty());
    QVERIFY(QFileInfo(shipped.usbRegisterFilePath()).isFile());
    QVERIFY(QFileInfo(shipped.defaultTemplateFilePath()).isFile());
    // Each form of the default the station ships is known as its own, the
    // one shipped now too, so that the next version may bring it up to date.
    QVERIFY2(StationShippedData::isShippedDefaultTemplate(readFile(shipped.defaultTemplateFilePath())),
             "the shipped default report template's form is not listed among the shipped forms");
    QVERIFY(StationShippedData::isShippedDefaultTemplate(readFile(c_earlierDefaultTemplate)));
    QVERIFY(!StationShippedData::isShippedDefaultTemplate(readFile(c_earlierDefaultTemplate) + '\n'));
    QVERIFY(!QDir(QDir(shipped.directory()).filePath(QStringLiteral("productsIcons"))).entryList(QDir::Files).isEmpty());

    // Into a fresh station, all of it.
    clearFolders();
    const QDir station(stationFolder());
    const QString catalogue = station.filePath(QStringLiteral("products_database.db"));
    QVERIFY(shipped.installCatalogue(catalogue, station.filePath(QStringLiteral("productsIcons"))));
    QCOMPARE(StationShippedData::catalogueVersion(catalogue), StationShippedData::catalogueVersion(shipped.catalogueFilePath()));
    QVERIFY(shipped.installUsbRegister(station.filePath(QStringLiteral("usb-register.csv"))));
    QCOMPARE(shipped.installDefaultTemplate(station.filePath(QStringLiteral("templates"))), QStringLiteral("default_report.lrxml"));
}

void TestStationShippedData::everyPageFindsItsHelpInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("context");
    for (const char *language : { "en_GB", "fr_FR" }) {
        for (const HelpPage &help : c_helpPages) {
            QTest::addRow("%s %s %s", language, help.page, help.context)
                << QString::fromLatin1(language) << QString::fromLatin1(help.page) << QString::fromLatin1(help.context);
        }
    }
}

void TestStationShippedData::everyPageFindsItsHelpInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, context);

    // The help beside the program, as the pages read it.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("appDirPath"), QCoreApplication::applicationDirPath()));
    if (LanguagesManagement::getCurrentLanguageCode() != language)
        QVERIFY(LanguagesManagement::setCurrentLanguageCode(language));
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), language);

    StationTest::LogCapture log;
    BeHelpContent help;
    help.setContext(context);
    help.setSource(page);
    QCOMPARE(log.count(QStringLiteral("Failure to open help file")), 0);
    QCOMPARE(help.source(), page);
    QVERIFY(!help.isEmpty());
    // A help of its own: the page's file, or the context's where there is one.
    const QString name = context.isEmpty() ? page : page + QLatin1Char('_') + context;
    QFile own(QDir(BeHelpContent::helpDirectoryPath()).filePath(name + QStringLiteral(".help")));
    QVERIFY2(own.exists(), qPrintable(own.fileName()));
    QVERIFY(own.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(own.readAll());
    QCOMPARE(help.content(), text);
    QVERIFY(text.startsWith(QStringLiteral("<h3>")));

    // The French help is a translation, not a copy of the English one.
    if (language == QLatin1String("fr_FR")) {
        QFile english(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("helpFiles/en_GB/") + name + QStringLiteral(".help")));
        QVERIFY(english.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(english.readAll()) != text);
    }
}

void TestStationShippedData::theLogConfigurationShowsTheOperatorNoInfoLine()
{
    // The program reads the log configuration the build laid out, as the
    // tests' programs find it.
    const QString configuration = StationInstallation::dataFilePath(QStringLiteral("config_logs.json"));
    QVERIFY2(QFileInfo(configuration).isFile(), qPrintable(configuration));

    QList<QVariant> shown;
    initTraces(configuration);
    initLogsDiffusionCallback([&shown](const QList<QVariant> &entries) { shown = entries; });
    // What the message bar gets: the trace system's own line and the
    // state of the services stay in the logs; a service error shows.
    qInfo().noquote() << "DTracesManager: SyslogClient not initialized (service may be disabled)";
    qInfo().noquote() << "INFO: Active trace UDP output on 255.255.255.255:23456";
    qDebug().noquote() << "VERBOSE: a developer's diagnostic";
    qWarning().noquote() << "WARNING: a warning";
    qInfo().noquote() << "CRITICAL: [SERVICE ERROR] api_server The port is in use";
    initLogsDiffusionCallback({});
    qInstallMessageHandler(nullptr);

    QCOMPARE(shown.size(), 1);
    const QVariantMap entry = shown.constFirst().toMap();
    QCOMPARE(entry.value(QStringLiteral("level")).toString(), QStringLiteral("CRITICAL"));
    QCOMPARE(entry.value(QStringLiteral("message")).toString(), QStringLiteral("[SERVICE ERROR] api_server The port is in use"));
}

QTEST_GUILESS_MAIN(TestStationShippedData)
#include "tst_station_shipped_data.moc"
