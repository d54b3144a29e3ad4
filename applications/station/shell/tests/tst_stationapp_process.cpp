// The built stationapp run as a process on a station folder of its own: its
// command line, its failures and exit codes, the first start, and the way
// out on SIGTERM and SIGINT.
#include <station/shell/tests/process/station_folder.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::fileContents;
using StationTest::filesNamed;
using StationTest::ProgramOutput;
using StationTest::writeFile;

namespace {

// Matched as a substring of the program's output or trace file, so it has to stay letter for
// letter what the program prints. The tests also use it as their starting signal: they send a quit
// signal only after it has appeared.
const QString c_eventLoopStarted = QStringLiteral("------- All preparation done : start event loop -------");
const QString c_firstStartDone = QStringLiteral("First start: default configuration written into");
// Qt's own message when a QThread object is destroyed before its thread has finished. The quit
// test wants it absent.
const QString c_threadStillRunning = QStringLiteral("QThread: Destroyed while thread is still running");

//! Copies the folder \a source, files and sub-folders, into \a target.
bool copyTree(const QString &source, const QString &target)
{
    // Only files are listed, at every depth, so a sub-folder without files does not appear in the
    // copy. Hidden files are left out too, as QDir::Hidden is not asked for.
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path below the source is kept: with source /a and target /b, /a/templates/x.lrxml
        // becomes /b/templates/x.lrxml.
        const QString copy = QDir(target).filePath(QDir(source).relativeFilePath(file));
        // QFile::copy neither makes missing folders nor overwrites a file, so the folder is made
        // first, and a file already at the target ends the copy with false. What was copied until
        // then stays. mkpath also returns true for a folder that exists.
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
            return false;
    }
    // An empty or missing source ends here too, with true and nothing copied.
    return true;
}

//! The program's own folder, with the built stationapp copied into it.
class StationFolder : public StationTest::StationFolder
{
public:
    // The base class is named in full because it has the same name as this class: unqualified, the
    // initialiser would delegate to this very constructor instead of building the base.
    StationFolder()
        : StationTest::StationFolder(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
    {
    }
};

} // namespace

// Each test makes a StationFolder of its own and keeps nothing in members, so the tests can run
// alone or in any order. Their common course is to start the process, attach a ProgramOutput, wait
// for the event loop text, terminate, wait for the end and then judge exit code, output and files.
class TestStationAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void commandLineAndPreConfiguration_data();
    void commandLineAndPreConfiguration();
    void quotedTraceConfigurationIsRead();
    void firstStartThenNormalStart();
    void firstStartKeepsAnExistingElementsFile();
    void shippedDataReachesTheStationsFolders();
    void quitSignalEndsTheProgramWithItsLogs_data();
    void quitSignalEndsTheProgramWithItsLogs();
    void offscreenWithoutOpenGlDrawsInSoftware();
};

// Each row describes one start: what is prepared, how far the program gets and what its output
// must and must not contain. The columns are fetched by name in the test function, so a renamed
// column has to be renamed there too.
void TestStationAppProcess::commandLineAndPreConfiguration_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A null array means that no development file is written. An array with content, even just
    // "{}", is written beside the program.
    QTest::addColumn<QByteArray>("developmentFile");
    QTest::addColumn<bool>("withLanguages");
    // This also decides how the process ends: where true, the test terminates it; where false, the
    // program has to end by itself.
    QTest::addColumn<bool>("reachesEventLoop");
    // A parent process sees only the low eight bits of an exit status on POSIX systems, so a
    // program that returns -1 shows up as 255.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("unexpected");

    // An unknown option is reported but does not stop the start: the event loop is still reached
    // and the exit code is 0.
    QTest::newRow("unknown option") << QStringList { "--foo" } << QByteArray() << true << true << 0
                                    << QStringList { "Unknown argument: foo" } << QStringList();
    // Option names are case sensitive. The wrong spelling is reported as unknown, and the list of
    // printers must not appear.
    QTest::newRow("option in another letter case")
        << QStringList { "--LogPrinters" } << QByteArray() << true << true << 0
        << QStringList { "Unknown argument: LogPrinters" } << QStringList { "PRINTERS =" };
    // With a single dash the argument is neither obeyed nor reported, so both texts are unwanted
    // and nothing is expected.
    QTest::newRow("option with a single dash") << QStringList { "-logPrinters", "plain" } << QByteArray() << true
                                               << true << 0 << QStringList()
                                               << QStringList { "Unknown argument", "PRINTERS =" };
    QTest::newRow("printers listed") << QStringList { "--logPrinters" } << QByteArray() << true << true << 0
                                     << QStringList { "PRINTERS =", "Default printer =" } << QStringList();
    // The text breaks off after the key, so it cannot be parsed. The program has to give up before
    // its event loop rather than go on with defaults.
    QTest::newRow("development file that is no JSON")
        << QStringList() << QByteArray("{ \"configDirPath\": ") << true << false << 255
        << QStringList { "Failure to load a valid pre configuration" } << QStringList { c_eventLoopStarted };
    // The fonts and the glyph table come from the program's resources and
    // reach QML through the GUI engine helper.
    QTest::newRow("valid development file")
        << QStringList() << QByteArray("{}") << true << true << 0 << QStringList()
        << QStringList { "Failure to load glyph font", "Failure to load Fonts", "Failure to get instance of GuiEngine",
               "GuiEngine instance is not valid" };
    // "@root" stands for the test's folder; "@file" is a regular file there.
    QTest::newRow("first start without a usable configuration directory")
        << QStringList() << QByteArray(R"({"configDirPath": "@root/@file/configuration", "configDirPaths": []})")
        << true << false << 1
        << QStringList { "ERROR: pre-configured configurationDirectoryPath cannot be created:",
               "Failure to prepare application start", "FATAL_ERROR: No application found to start" }
        << QStringList { c_eventLoopStarted, c_firstStartDone };
    // The one row that takes languages.json away. Without it the start fails before the event
    // loop.
    QTest::newRow("no language list") << QStringList() << QByteArray() << false << false << 255
                                      << QStringList { "Failure to find language configuration file" }
                                      << QStringList { c_eventLoopStarted };
}

void TestStationAppProcess::commandLineAndPreConfiguration()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, developmentFile);
    QFETCH(bool, withLanguages);
    QFETCH(bool, reachesEventLoop);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, unexpected);

    StationFolder station;
    QVERIFY(station.isValid());
    // A regular file used as if it were a folder: a path below it, such as @file/configuration,
    // cannot be created, whatever rights the user running the test has.
    QVERIFY(writeFile(station.path(QStringLiteral("@file")), "not a directory"));
    // isNull, not isEmpty: the rows tell "no file" from "a file" by a null array.
    if (!developmentFile.isNull()) {
        // replace changes the fetched local copy, not the row. With the root /tmp/s,
        // "@root/@file/configuration" is written as "/tmp/s/@file/configuration". Text without the
        // marker is written as it stands.
        QVERIFY(station.writeBesideProgram(
            QStringLiteral("_isdevapp.json"), developmentFile.replace("@root", QFile::encodeName(station.root()))));
    }
    // The removal itself is verified, so the row cannot go on with the list still in place.
    if (!withLanguages)
        QVERIFY(station.removeBesideProgram(QStringLiteral("languages.json")));

    const auto process = station.start(arguments);
    // The collector refers to the process, so it is declared after it and destroyed before it. The
    // other tests keep the same order.
    ProgramOutput output(*process);
    // Compared in both directions: a program that should fail but reaches its event loop fails the
    // test here, as does one that should start and does not.
    QCOMPARE(output.waitFor(c_eventLoopStarted), reachesEventLoop);
    // terminate sends SIGTERM on Unix, so an exit code of 0 in these rows also means that the
    // program handled the signal.
    if (reachesEventLoop)
        process->terminate();
    QVERIFY2(output.waitForEnd(), qPrintable(output.text()));

    // Checked before the exit code, which QProcess defines only for a normal exit.
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), exitCode);
    // qAsConst keeps the range loop from detaching the implicitly shared list.
    for (const QString &text : qAsConst(expected))
        QVERIFY2(output.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + output.text()));
    for (const QString &text : qAsConst(unexpected))
        QVERIFY2(!output.contains(text), qPrintable(text + QStringLiteral(" found in:\n") + output.text()));
}

void TestStationAppProcess::quotedTraceConfigurationIsRead()
{
    StationFolder station;
    QVERIFY(station.isValid());
    // A base name, not a file: the program completes it, which is why the files are looked for as
    // station_*.log below. The folder "traces" is made beforehand.
    const QString traceBase = station.path(QStringLiteral("traces/station"));
    QVERIFY(QDir().mkpath(QFileInfo(traceBase).absolutePath()));
    // The space in the name matters: the path reaches the program quoted, and the trace file
    // appears only if the quotes are taken off and the space is kept.
    const QString configuration = station.path(QStringLiteral("logs configuration.json"));
    QVERIFY(writeFile(configuration,
        QJsonDocument(QJsonObject { { QStringLiteral("tracePrmLogFileBaseName"), traceBase } }).toJson()));

    // The quotes reach the program as a shell passes them through.
    const auto process = station.start({ QStringLiteral("--traceConfig=\"%1\"").arg(configuration) });
    ProgramOutput output(*process);
    QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));
    process->terminate();
    QVERIFY(output.waitForEnd());
    QCOMPARE(process->exitCode(), 0);

    // Looked at after the process has ended, when everything it had to write is in the file.
    const QStringList traceFiles = QDir(QFileInfo(traceBase).absolutePath())
                                       .entryList({ QStringLiteral("station_*.log") }, QDir::Files);
    // Exactly one file per run. The check also guards constFirst below, which must not be called
    // on an empty list.
    QCOMPARE(traceFiles.size(), 1);
    const QByteArray traces
        = fileContents(QDir(QFileInfo(traceBase).absolutePath()).filePath(traceFiles.constFirst()));
    // The heading has to be the very first bytes of the file, and the start message must have gone
    // into the trace file as well as to the output.
    QVERIFY(traces.startsWith("Index;Time;Thread;Object;File;Line;Message"));
    QVERIFY(traces.contains(c_eventLoopStarted.toUtf8()));
}

void TestStationAppProcess::firstStartThenNormalStart()
{
    StationFolder station;
    QVERIFY(station.isValid());

    // First start, with a German system locale among the offered languages.
    {
        // The block ends the life of the first process before the files are examined and the
        // second one is started on the same folder.
        const auto process = station.start({}, QByteArrayLiteral("de_DE.UTF-8"));
        ProgramOutput output(*process);
        QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));
        QVERIFY(output.contains(c_firstStartDone));
        process->terminate();
        QVERIFY(output.waitForEnd());
        QCOMPARE(process->exitCode(), 0);
    }
    // The search covers the whole station folder, so a second configuration written to another
    // place fails the count.
    const QStringList configurations = filesNamed(station.root(), QStringLiteral("config_system.json"));
    QCOMPARE(configurations.size(), 1);
    const QString directory = QFileInfo(configurations.constFirst()).absolutePath();
    // No configuration directory is pre-configured: the first candidate that exists.
    QVERIFY2(directory.startsWith(station.dataHome()) && directory.endsWith(QLatin1String("internal_storage/.config")),
        qPrintable(directory));

    // Kept as raw bytes: parsed here for the regional settings, and compared byte for byte after
    // the second start.
    const QByteArray configuration = fileContents(configurations.constFirst());
    const QJsonObject regional
        = QJsonDocument::fromJson(configuration).object().value(QStringLiteral("regionalSettings")).toObject();
    // The language takes the locale without its encoding, de_DE from de_DE.UTF-8, while the
    // keyboard takes the language part alone, de.
    QCOMPARE(regional.value(QStringLiteral("language")).toString(), QStringLiteral("de_DE"));
    QCOMPARE(regional.value(QStringLiteral("keyboard_input")).toString(), QStringLiteral("de"));
    const QString elementsFile = QDir(directory).filePath(QStringLiteral("elements.json"));
    QCOMPARE(fileContents(elementsFile),
        fileContents(StationTest::sourcePath(
            QStringLiteral(STATION_TEST_SOURCE_FOLDER "/../../resources/default/elements.json"))));
    // One file in the whole station folder: the default topology must not also be left in another
    // candidate directory.
    QCOMPARE(filesNamed(station.root(), QStringLiteral("elements.json")).size(), 1);

    // Second start, in another locale: the station's own files stay as they are.
    const QDateTime configurationTime = QFileInfo(configurations.constFirst()).lastModified();
    const QByteArray elements = fileContents(elementsFile);
    {
        const auto process = station.start({}, QByteArrayLiteral("fr_FR.UTF-8"));
        ProgramOutput output(*process);
        QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));
        // The French locale must not set off a new first start, as a configuration exists by now.
        QVERIFY(!output.contains(c_firstStartDone));
        process->terminate();
        QVERIFY(output.waitForEnd());
        QCOMPARE(process->exitCode(), 0);
    }
    QCOMPARE(fileContents(configurations.constFirst()), configuration);
    // Equal bytes alone would not show a file written anew with the same content; the modification
    // time does. A new QFileInfo is made because an existing one may answer from its cache.
    QCOMPARE(QFileInfo(configurations.constFirst()).lastModified(), configurationTime);
    QCOMPARE(fileContents(elementsFile), elements);
    QCOMPARE(filesNamed(station.root(), QStringLiteral("config_system.json")).size(), 1);
}

void TestStationAppProcess::firstStartKeepsAnExistingElementsFile()
{
    StationFolder station;
    QVERIFY(station.isValid());
    // A pre-configured directory still to be made, already holding a topology of the station's own.
    const QString directory = station.path(QStringLiteral("station/configuration"));
    // Only configDirPath is given, so the directory in use is known here and need not be searched
    // for.
    QVERIFY(station.writeBesideProgram(QStringLiteral("_isdevapp.json"),
        QJsonDocument(QJsonObject { { QStringLiteral("configDirPath"), directory } }).toJson()));
    // Unlike the shipped default, so that an overwritten file can be told from a kept one.
    const QByteArray ownElements = R"({"elements": {}})";
    // No folder is made before this call, so writeFile has to create the missing parents. It must
    // run before the start, as the file has to be there when the program looks.
    QVERIFY(writeFile(QDir(directory).filePath(QStringLiteral("elements.json")), ownElements));

    const auto process = station.start({});
    ProgramOutput output(*process);
    QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));
    process->terminate();
    QVERIFY(output.waitForEnd());
    QCOMPARE(process->exitCode(), 0);

    // Shows that a first start did take place. Without it, a program that wrote nothing at all
    // would also leave the elements file unchanged.
    QVERIFY(QFileInfo::exists(QDir(directory).filePath(QStringLiteral("config_system.json"))));
    QCOMPARE(fileContents(QDir(directory).filePath(QStringLiteral("elements.json"))), ownElements);
}

void TestStationAppProcess::quitSignalEndsTheProgramWithItsLogs_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestStationAppProcess::quitSignalEndsTheProgramWithItsLogs()
{
    QFETCH(int, signalNumber);

    StationFolder station;
    QVERIFY(station.isValid());
    const auto process = station.start({});
    ProgramOutput output(*process);
    QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));

    // Sent with kill because QProcess::terminate offers SIGTERM only. A return value of 0 says
    // that the signal was sent, not that it was handled.
    QCOMPARE(::kill(static_cast<pid_t>(process->processId()), signalNumber), 0);
    QVERIFY2(output.waitForEnd(), "the program did not end on the signal");
    // Neither signal may take its default action: that would kill the process, and QProcess would
    // report a crash exit.
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(output.contains(QStringLiteral("------- Stop event loop : return = 0 -------")));
    QVERIFY2(!output.contains(c_threadStillRunning), qPrintable(output.text()));
    // It left through the application's clean-up, not by merely ending the event loop.
    QVERIFY2(output.contains(QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ===")), qPrintable(output.text()));

    const QStringList securityLogs = filesNamed(station.dataHome(), QStringLiteral("security.log"));
    QCOMPARE(securityLogs.size(), 1);
    const QByteArray securityLog = fileContents(securityLogs.constFirst());
    // Counted rather than just found: the way out must record the quitting once, neither skipping
    // it nor repeating it.
    QCOMPARE(securityLog.count("\"message\":\"Quit application\""), 1);
    // The number in angle brackets checked next is the syslog priority, facility times eight plus
    // severity: 1 * 8 + 6 = 14.
    QVERIFY(securityLog.contains("\"event_type\":\"APPLICATION\""));
    // Severity 6 of the user facility.
    QVERIFY(securityLog.contains("<14>"));
}

void TestStationAppProcess::offscreenWithoutOpenGlDrawsInSoftware()
{
    // As a headless machine starts it by hand: the offscreen platform, no
    // renderer named, no X server for the platform to draw OpenGL through.
    StationFolder station;
    QVERIFY(station.isValid());
    // Both variables are dealt with before the start, as a process receives its environment when
    // it is started.
    station.setEnvironment(QStringLiteral("QT_QUICK_BACKEND"), QString());
    station.setEnvironment(QStringLiteral("DISPLAY"), QString());
    const auto process = station.start({});
    ProgramOutput output(*process);
    QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));
    QVERIFY2(output.contains(QStringLiteral("No OpenGL context can be made on this screen: the window is drawn in software")),
        qPrintable(output.text()));

    process->terminate();
    QVERIFY(output.waitForEnd());
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    // The software renderer has to be chosen beforehand; falling back after a failed attempt at
    // OpenGL would leave this text in the output.
    QVERIFY(!output.contains(QStringLiteral("Failed to create OpenGL context")));
}

void TestStationAppProcess::shippedDataReachesTheStationsFolders()
{
    // The data the build ships, beside the program as an installation lays it out.
    StationFolder station;
    QVERIFY(station.isValid());
    // cleanPath resolves the ".." parts by text alone, so the folder need not exist yet: /s/bin
    // with ../share gives /s/share.
    const QString shipped = QDir::cleanPath(
        QDir(station.programDirectory()).filePath(QStringLiteral(STATION_DATA_FROM_PROGRAM)));
    QVERIFY(copyTree(StationTest::buildPath(QStringLiteral(STATION_BUILD_DATA_FOLDER)), shipped));

    // Returns a bool instead of using QVERIFY, whose plain return on failure does not fit a lambda
    // with a result. The process is gone when it returns, so the files can be read or replaced
    // between two starts.
    const auto startAndStop = [&station] {
        const auto process = station.start({});
        ProgramOutput output(*process);
        const bool started = output.waitFor(c_eventLoopStarted);
        // Sent even if the start was not seen, so that a process that hangs is asked to end as
        // well.
        process->terminate();
        // The end is waited for first; the exit code is read only if the process has ended and had
        // started properly.
        return output.waitForEnd() && started && process->exitCode() == 0;
    };
    QVERIFY(startAndStop());
    const QStringList configurations = filesNamed(station.root(), QStringLiteral("config_system.json"));
    QCOMPARE(configurations.size(), 1);
    const QDir configuration = QFileInfo(configurations.constFirst()).absoluteDir();
    // The catalogue and its pictures, the USB register: into the configuration directory.
    QCOMPARE(fileContents(configuration.filePath(QStringLiteral("products_database.db"))),
        fileContents(QDir(shipped).filePath(QStringLiteral("products_database.db"))));
    // Compares the names of the pictures, not their content. entryList sorts by name by default,
    // so both lists come in the same order.
    QCOMPARE(QDir(configuration.filePath(QStringLiteral("productsIcons"))).entryList(QDir::Files),
        QDir(QDir(shipped).filePath(QStringLiteral("productsIcons"))).entryList(QDir::Files));
    const QString usbRegister = configuration.filePath(QStringLiteral("usb-register.csv"));
    QCOMPARE(fileContents(usbRegister), fileContents(QDir(shipped).filePath(QStringLiteral("usb-register.csv"))));
    // The default template, into the templates folder of the internal storage.
    const QStringList templates = filesNamed(station.dataHome(), QStringLiteral("*.lrxml"));
    // One template in the whole data folder, so the default is neither doubled nor put in a second
    // place.
    QCOMPARE(templates.size(), 1);
    QVERIFY2(templates.constFirst().endsWith(QLatin1String("internal_storage/templates/default_report.lrxml")),
        qPrintable(templates.constFirst()));

    // A copy an earlier version made, never changed, takes the current form at the next start.
    const QByteArray current = fileContents(templates.constFirst());
    QCOMPARE(current, fileContents(QDir(shipped).filePath(QStringLiteral("templates/default_report.lrxml"))));
    const QByteArray earlier = fileContents(StationTest::sourcePath(
        QStringLiteral(STATION_TEST_SOURCE_FOLDER "/data/default_report_english_only.lrxml")));
    // Guards the step itself: with an unreadable or identical earlier form, the comparison after
    // the next start would prove nothing.
    QVERIFY(!earlier.isEmpty() && earlier != current);
    QVERIFY(writeFile(templates.constFirst(), earlier));
    QVERIFY(startAndStop());
    QCOMPARE(fileContents(templates.constFirst()), current);

    // What the site made its own stays: its register, its templates without the default.
    const QByteArray siteRegister = "\"2-1\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n";
    // Differs from the shipped register, which the start would otherwise put back unnoticed.
    QVERIFY(writeFile(usbRegister, siteRegister));
    const QString siteTemplate = QFileInfo(templates.constFirst()).absoluteDir().filePath(QStringLiteral("site.lrxml"));
    // Renamed, not copied, so the default template is gone. The next start must not bring it back,
    // although it did replace an outdated one before.
    QVERIFY(QFile::rename(templates.constFirst(), siteTemplate));
    QVERIFY(startAndStop());
    QCOMPARE(fileContents(usbRegister), siteRegister);
    QCOMPARE(filesNamed(station.dataHome(), QStringLiteral("*.lrxml")), QStringList { siteTemplate });
}

// The test needs no GUI application of its own, as windows exist only in the process it starts.
QTEST_GUILESS_MAIN(TestStationAppProcess)
#include "tst_stationapp_process.moc"
