// The start-up's decisions taken in-process: the command line, the starting
// mode, the configuration directory of a first start and the plug-in
// directories.
#include <station/shell/startup.h>

#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTest>

using StationTest::LogCapture;

namespace {

// Calls the start-up functions one by one, without running the whole program, and checks their
// return values, traces and side effects. Most of them read their settings from the process-wide
// PreConfiguration instance, which the tests fill directly and which is emptied before each test
// and data row. Command-line parsing is checked on argument lists alone, with this path as the
// default. The remaining tests cover start-ups that end early and the environment prepared for the
// display.
const QString c_defaultTracePath = QStringLiteral("/opt/station/config_logs.json");

} // namespace

// The folder member lives as long as the test object, so its content is shared by all tests,
// whereas the settings are reset by init().
class TestStartupFunctions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void commandLine_data();
    void commandLine();
    void automationSocketOption_data();
    void automationSocketOption();
    void startingMode();
    void firstStartDirectory_data();
    void firstStartDirectory();
    void pluginsDirectoriesFallBackOnTheProgramDirectory();
    void pageWithoutRootObjectRunsNoEventLoop();
    void startStopsWithoutFonts();
    void displayEnvironment_data();
    void displayEnvironment();

private:
    QTemporaryDir m_folder;
};

// Qt Test calls this before each test function and again before each data row. The settings belong
// to a single instance for the whole process, so without the clearing a row would see the
// directories of the row before it.
void TestStartupFunctions::init()
{
    QVERIFY(m_folder.isValid());
    PreConfiguration::m_instance.m_values.clear();
}

void TestStartupFunctions::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("logPrinters");
    QTest::addColumn<bool>("logNetworkInterfaces");
    QTest::addColumn<QString>("traceConfigPath");
    QTest::addColumn<QStringList>("unknown");

    // With no arguments both listings are off and the path handed in as default comes back
    // unchanged.
    QTest::newRow("nothing") << QStringList() << false << false << c_defaultTracePath << QStringList();
    QTest::newRow("both listings") << QStringList { "--logNetworkInterfaces", "--logPrinters" } << true << true
                                   << c_defaultTracePath << QStringList();
    QTest::newRow("trace configuration") << QStringList { "--traceConfig=/etc/logs.json" } << false << false
                                         << "/etc/logs.json" << QStringList();
    // Quotes are removed only as a pair around the value, which lets a path contain blanks.
    QTest::newRow("quoted trace configuration")
        << QStringList { "--traceConfig=\"/tmp/my logs.json\"" } << false << false << "/tmp/my logs.json"
        << QStringList();
    // With no closing quote the opening one is kept as part of the path.
    QTest::newRow("only a leading quote") << QStringList { "--traceConfig=\"/tmp/logs.json" } << false << false
                                          << "\"/tmp/logs.json" << QStringList();
    // A single quote character is both the first and the last of the value; it must not be counted
    // as a pair, so it stays.
    QTest::newRow("a lone quote") << QStringList { "--traceConfig=\"" } << false << false << "\"" << QStringList();
    // An empty value still replaces the default path.
    QTest::newRow("empty trace configuration")
        << QStringList { "--traceConfig=" } << false << false << QString("") << QStringList();
    QTest::newRow("the last trace configuration wins")
        << QStringList { "--traceConfig=/a.json", "--traceConfig=/b.json" } << false << false << "/b.json"
        << QStringList();
    // A known name in other letter case is an unknown option. It is reported without its two
    // dashes but with its value, and the default path stays.
    QTest::newRow("letter case counts")
        << QStringList { "--LogPrinters", "--traceconfig=/a.json" } << false << false << c_defaultTracePath
        << QStringList { "LogPrinters", "traceconfig=/a.json" };
    // Without two leading dashes an argument is neither applied nor reported, and that includes
    // the empty one.
    QTest::newRow("single dash and plain words are ignored")
        << QStringList { "-logPrinters", "logPrinters", "-", "" } << false << false << c_defaultTracePath
        << QStringList();
    // A bare "--" has nothing after the dashes and is therefore reported as an empty name, while
    // the known option in between still takes effect.
    QTest::newRow("unknown options keep their order")
        << QStringList { "--foo", "--logPrinters", "--bar=1", "--" } << true << false << c_defaultTracePath
        << QStringList { "foo", "bar=1", "" };
}

void TestStartupFunctions::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, logPrinters);
    QFETCH(bool, logNetworkInterfaces);
    QFETCH(QString, traceConfigPath);
    QFETCH(QStringList, unknown);

    const StartupOptions options = parseStartupArguments(arguments, c_defaultTracePath);
    QCOMPARE(options.logPrinters, logPrinters);
    QCOMPARE(options.logNetworkInterfaces, logNetworkInterfaces);
    QCOMPARE(options.traceConfigPath, traceConfigPath);
    QCOMPARE(options.unknownArguments, unknown);
}

void TestStartupFunctions::automationSocketOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("socketPath");

    QTest::newRow("off by default") << QStringList { "--logPrinters" } << QString();
    QTest::newRow("asked for") << QStringList { "--uiAutomationSocket=/tmp/t/ui" } << "/tmp/t/ui";
    QTest::newRow("the last one wins")
        << QStringList { "--uiAutomationSocket=/a", "--uiAutomationSocket=/b" } << "/b";
    // The option in lower case leaves the socket path empty, which means that the feature stays
    // off.
    QTest::newRow("letter case counts") << QStringList { "--uiautomationsocket=/a" } << QString();
}

void TestStartupFunctions::automationSocketOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, socketPath);

    const StartupOptions options = parseStartupArguments(arguments, c_defaultTracePath);
    QCOMPARE(options.uiAutomationSocketPath, socketPath);
    // A recognised option must not be listed as unknown too, not even when a later one overrides
    // it. The comparison respects letter case, so the lower-case row passes.
    QVERIFY(!options.unknownArguments.contains(QStringLiteral("uiAutomationSocket=/a")));
    // Only a supervisor's "--supervised" keeps the station off the machine.
    QVERIFY(!options.supervised);
    // The result must come from this call's own arguments, since the rows above never ask for it.
    QVERIFY(parseStartupArguments({ QStringLiteral("--supervised") }, c_defaultTracePath).supervised);
}

void TestStartupFunctions::startingMode()
{
    const QString directory = m_folder.filePath(QStringLiteral("mode"));
    QVERIFY(QDir().mkpath(directory));
    // The file name is set without a directory at first, so the three calls below each add one
    // condition.
    PreConfiguration::m_instance.m_values.insert(QStringLiteral("configFilename"), QStringLiteral("config_system.json"));

    // No directory is configured yet, which gives mode 2.
    QCOMPARE(getStartingMode(), 2);
    PreConfiguration::m_instance.m_values.insert(QStringLiteral("configDirPath"), directory);
    // The directory exists, but the configuration file in it does not, so the mode is still 2.
    QCOMPARE(getStartingMode(), 2);

    // The file is left empty: its existence alone changes the mode to 0, and its content is not
    // looked at for this decision.
    QFile file(QDir(directory).filePath(QStringLiteral("config_system.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(getStartingMode(), 0);
}

void TestStartupFunctions::firstStartDirectory_data()
{
    // Paths are relative to the test's folder; "@file" is a regular file
    // there, under which no directory can be made; "" stands for unset.
    QTest::addColumn<QString>("preconfigured");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logged");

    // The pre-configured directory wins over a candidate that exists as well.
    QTest::newRow("pre-configured and present")
        << "chosen" << QStringList { "a" } << QStringList { "chosen", "a" } << true << "chosen" << QString();
    // Missing parents are created too, and the existing candidate is not used instead.
    QTest::newRow("pre-configured, made now") << "new/deep/chosen" << QStringList { "a" } << QStringList { "a" }
                                              << true << "new/deep/chosen" << QString();
    // The failure is logged as an error, yet the search goes on with the candidates and still
    // succeeds.
    QTest::newRow("pre-configured, cannot be made")
        << "@file/chosen" << QStringList { "a" } << QStringList { "a" } << true << "a"
        << "ERROR: pre-configured configurationDirectoryPath cannot be created:";
    // With neither a directory nor candidates the function fails, and does not turn to the
    // program's directory.
    QTest::newRow("no candidates") << "" << QStringList() << QStringList() << false << ""
                                   << "ERROR: Failure to get possible configuration folders from pre configuration";
    QTest::newRow("pre-configured fails, no candidates")
        << "@file/chosen" << QStringList() << QStringList() << false << ""
        << "ERROR: Failure to get possible configuration folders from pre configuration";
    // An existing directory comes before creating one: "a" is first in the list but absent, so "b"
    // is taken, and "c" is not reached.
    QTest::newRow("the first existing candidate") << "" << QStringList { "a", "b", "c" }
                                                  << QStringList { "b", "c" } << true << "b" << QString();
    // No candidate exists, so they are tried in order: "@file/a" cannot be made, and "b" is the
    // first that can.
    QTest::newRow("else the first that can be made")
        << "" << QStringList { "@file/a", "b", "c" } << QStringList() << true << "b" << QString();
    // Candidates were given but none can be made. This ends at the program's directory and logs no
    // error, unlike the row without candidates.
    QTest::newRow("else the program's directory")
        << "" << QStringList { "@file/a", "@file/b" } << QStringList() << true << "@program" << QString();
}

void TestStartupFunctions::firstStartDirectory()
{
    QFETCH(QString, preconfigured);
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, existing);
    QFETCH(bool, found);
    QFETCH(QString, expected);
    QFETCH(QString, logged);

    // Each row gets its own folder, because a directory created by one row would count as existing
    // in the next.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile regular(folder.filePath(QStringLiteral("@file")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    for (const QString &directory : qAsConst(existing))
        QVERIFY(QDir().mkpath(folder.filePath(directory)));
    QStringList candidatePaths;
    for (const QString &candidate : qAsConst(candidates))
        candidatePaths.append(folder.filePath(candidate));
    // An empty value leaves the key out altogether, so the function meets a missing setting and
    // not an empty one.
    if (!preconfigured.isEmpty())
        PreConfiguration::m_instance.m_values.insert(QStringLiteral("configDirPath"), folder.filePath(preconfigured));
    if (!candidates.isEmpty())
        PreConfiguration::m_instance.m_values.insert(QStringLiteral("configDirPaths"), candidatePaths);

    LogCapture log;
    // The path starts with a text no row expects, so a failing call that leaves its output
    // untouched is noticed: those rows expect an empty path.
    QString path = QStringLiteral("left over");
    QCOMPARE(getconfigurationDirectoryPath(path, *qApp), found);

    // "@program" is a marker for the application's directory, which is only known at run time;
    // other names are completed with the row's folder.
    const QString expectedPath = expected == QLatin1String("@program") ? QCoreApplication::applicationDirPath()
        : expected.isEmpty()                                          ? QString()
                                                                      : folder.filePath(expected);
    QCOMPARE(path, expectedPath);
    if (found)
        QVERIFY(QFileInfo(path).isDir());
    if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);
    else
        QVERIFY(!log.contains(QStringLiteral("ERROR:")));
}

void TestStartupFunctions::pluginsDirectoriesFallBackOnTheProgramDirectory()
{
    // A missing key and, further down, an empty list must both lead to the program's directory.
    QCOMPARE(pluginsDirectories(), QStringList { QCoreApplication::applicationDirPath() });
    PreConfiguration::m_instance.m_values.insert(QStringLiteral("pluginsPaths"), QStringList());
    QCOMPARE(pluginsDirectories(), QStringList { QCoreApplication::applicationDirPath() });
    const QStringList configured { QStringLiteral("/usr/lib"), QStringLiteral("/opt/plugins") };
    PreConfiguration::m_instance.m_values.insert(QStringLiteral("pluginsPaths"), configured);
    // Configured directories replace the fallback and keep their order.
    QCOMPARE(pluginsDirectories(), configured);
}

// This program holds no fonts in its resources: the start-up's fonts step
// fails, and the start ends there, before the pre-configuration.
void TestStartupFunctions::startStopsWithoutFonts()
{
    // The test rests on this condition: with the glyph font in the resources, the start would go
    // on past the step examined here.
    QVERIFY(!QFileInfo::exists(QStringLiteral(":/fonts/fontello/config.json")));
    QQmlApplicationEngine engine;
    LogCapture log;
    QCOMPARE(runApplicationInit(*qApp, engine), -1);

    const QList<LogCapture::Line> glyphLines = log.linesContaining(QStringLiteral("Failure to load glyph font"));
    const QList<LogCapture::Line> fontLines = log.linesContaining(QStringLiteral("ERROR: Failure to load Fonts"));
    QCOMPARE(glyphLines.size(), 1);
    QCOMPARE(fontLines.size(), 1);
    QCOMPARE(fontLines.first().type, QtCriticalMsg);
    // Nothing of the start comes after it.
    QCOMPARE(log.lines().last().text, fontLines.first().text);
    QVERIFY(!log.contains(QStringLiteral("pre configuration")));
    // init() emptied the settings, so anything found here would have been loaded by the start
    // itself.
    QVERIFY(PreConfiguration::m_instance.m_values.isEmpty());
    // The page's context must not receive a glyph font that failed to load.
    QVERIFY(!engine.rootContext()->contextProperty(QStringLiteral("glyphFont")).isValid());
}

void TestStartupFunctions::pageWithoutRootObjectRunsNoEventLoop()
{
    QQmlApplicationEngine engine;
    LogCapture log;
    // The call has to return by itself: entering the event loop would block the test, as nothing
    // here would end it.
    QCOMPARE(loadGuiAndStart(*qApp, engine, QStringLiteral("no_such_page")), 1);
    QCOMPARE(log.count(QStringLiteral("FATAL_ERROR: GUI not loaded")), 1);
    QVERIFY(!log.contains(QStringLiteral("start event loop")));
}

void TestStartupFunctions::displayEnvironment_data()
{
    QTest::addColumn<QByteArray>("streamDisplay");
    QTest::addColumn<bool>("prepared");
    // A null array stands for an unset variable and an empty one for a variable that is set to
    // nothing. Both count as no stream display, so the environment is prepared.
    QTest::newRow("no stream display") << QByteArray() << true;
    QTest::newRow("empty stream display") << QByteArray("") << true;
    QTest::newRow("a stream display") << QByteArray("0") << false;
}

void TestStartupFunctions::displayEnvironment()
{
    QFETCH(QByteArray, streamDisplay);
    QFETCH(bool, prepared);

    StationTest::EnvironmentGuard display("QTGLESSTREAM_DISPLAY", streamDisplay);
    // isNull() is true only for the first row; isEmpty() would also unset the variable in the
    // second and lose the difference between the two.
    if (streamDisplay.isNull())
        qunsetenv("QTGLESSTREAM_DISPLAY");
    // The value 1 differs from both prepared sizes, so afterwards it shows whether the function
    // wrote to the variable.
    StationTest::EnvironmentGuard width("QT_QPA_EGLFS_PHYSICAL_WIDTH", "1");
    StationTest::EnvironmentGuard height("QT_QPA_EGLFS_PHYSICAL_HEIGHT", "1");
    // The attribute belongs to the whole process and the rows before may have switched it on, so
    // it is reset for the row that expects it to stay off.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);

    runDisplayInit();
    // All three effects go together: with a stream display, neither the sizes nor the scaling
    // attribute may change.
    QCOMPARE(qgetenv("QT_QPA_EGLFS_PHYSICAL_WIDTH"), prepared ? QByteArray("213") : QByteArray("1"));
    QCOMPARE(qgetenv("QT_QPA_EGLFS_PHYSICAL_HEIGHT"), prepared ? QByteArray("120") : QByteArray("1"));
    QCOMPARE(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling), prepared);
}

// The start-up functions are handed *qApp, so these tests need the full application object and not
// just a core one.
QTEST_MAIN(TestStartupFunctions)
#include "tst_startup_functions.moc"
