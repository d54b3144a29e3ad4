/*
 * Drives a Python script runner end to end with real processes and files, checking its state,
 * signals, log lines and what it leaves on disk. A test writes a script into a temporary folder or
 * packs it into an archive and gives the path to the runner, which checks it, puts a helper module
 * beside the script and queues a request for the script's parameters. Runs asked for afterwards
 * queue behind that request. Everything a process reports arrives through the event loop, so tests
 * wait on signal spies before they read results.
 */
#include <utilities/processes/d_python_script.h>
#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>
#include <utilities/io/zip_archive.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <memory>

using StationTest::EnvironmentGuard;
using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// A script built on the station's module: it declares count (number,
// digits only, default 5), inputFile (a file path, default data/in.csv)
// and mode (default "fast"), and on "execute" prints the arguments it got.
const QByteArray c_declaringScript = R"(
import json, sys
import d_python_utils as du
DEFS = [
    du.create_parameter_def("count", 5, "^[0-9]+$", du.VALUE_TYPE_NUMBER),
    du.create_parameter_def("inputFile", "data/in.csv", None, du.VALUE_TYPE_FILEPATH),
    du.create_parameter_def("mode", "fast"),
    du.create_parameter_def("result", "out.csv", None, du.VALUE_TYPE_FILEPATH, parameter_type=du.PARAM_TYPE_OUTPUT),
]
if "--command" in sys.argv and sys.argv[sys.argv.index("--command") + 1] == du.CMD_GET_PARAMETERS:
    du.output_parameters(DEFS)
    sys.exit(0)
print("ARGS:" + json.dumps(sys.argv[1:]))
)";

// A script without definitions whose "execute" runs \a body.
QByteArray plainScript(const QByteArray &body)
{
    // The prologue ends the parameter request with exit code 0 and no output, so the body runs for
    // "execute" alone and its effects are not seen twice. The slice [1:3] holds the first two
    // arguments after the script name.
    return QByteArrayLiteral("import os, signal, sys, time\nimport d_python_utils as du\n"
                             "if sys.argv[1:3] == ['--command', 'get_parameters']:\n    sys.exit(0)\n")
        + body;
}

// Makes files that the C++ helpers here do not produce. The parent folder is created first, and
// the path comes back so that the call can stand in an expression.
QString runFixture(const QString &kind, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
        { StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/script_fixtures.py")), kind, path });
    // qFatal() ends the whole test program: without the fixture the checks that follow would mean
    // nothing.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("script_fixtures.py %s failed", qPrintable(kind));
    return path;
}

// The folder "script" holding "script.py" with \a script.
QString makeFolderScript(const TemporaryStation &station, const QByteArray &script)
{
    // Returns the folder and not the file, because a script outside an archive is given to the
    // runner by its folder.
    station.writeFile(QStringLiteral("script/script.py"), script);
    return station.filePath(QStringLiteral("script"));
}

// An archive holding "script.py" with \a script, built with the station's own writer.
QString makeArchive(const TemporaryStation &station, const QString &name, const QByteArray &script)
{
    // The loose source lies below "sources" under a name of its own, for example
    // "sources/in/x.SCRIPT.py". No script.py therefore stands beside the archive before the runner
    // unpacks it, which later checks rely on.
    const QString source = station.writeFile(QStringLiteral("sources/") + name + QStringLiteral(".py"), script);
    const QString path = station.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    Zip zip;
    if (!zip.CreateInMemory(path.toStdString()) || !zip.AddFile(source.toStdString(), "script.py"))
        qFatal("cannot build %s", qPrintable(path));
    // Closed before the path is returned, so the runner does not open an archive that is still
    // being written.
    zip.Close();
    return path;
}

// The argument list that the declaring script printed.
QStringList printedArguments(const QSignalSpy &outputs)
{
    // Takes the first line starting with "ARGS:" and parses what follows those five characters as
    // a JSON array. The line ARGS:["--mode", "fast"] gives the two strings --mode and fast. With
    // no such line the result is empty, just as for a script that got no arguments.
    for (const QList<QVariant> &output : outputs) {
        const QString line = output.at(0).toString();
        if (line.startsWith(QLatin1String("ARGS:"))) {
            QStringList arguments;
            for (const QJsonValue &value : QJsonDocument::fromJson(line.mid(5).toUtf8()).array())
                arguments << value.toString();
            return arguments;
        }
    }
    return {};
}

// Turns one argument of each recorded emission into text, in order of arrival. Numbers are
// converted as well, so a progress of 42 reads "42".
QStringList texts(const QSignalSpy &spy, int argument = 0)
{
    QStringList result;
    for (const QList<QVariant> &emission : spy)
        result << emission.at(argument).toString();
    return result;
}

// Looks at the count before waiting, so a finish that has already been recorded is not missed. The
// count covers the spy's whole life: waiting for a second run means passing 2, not 1. Returns
// false after 20 seconds.
bool waitForFinish(QSignalSpy &finished, int count = 1)
{
    return finished.count() >= count || (QTest::qWaitFor([&] { return finished.count() >= count; }, 20000));
}

} // namespace

// Each test builds its own station folder and runner, so no state passes from one test to the next
// through this class.
class TestPythonScript : public QObject
{
    Q_OBJECT

private slots:
    void folderScriptGetsTheModuleUntilThePathChanges();
    void moduleThatCannotBeRemovedIsLogged();
    void invalidPathsAreReported_data();
    void invalidPathsAreReported();
    void archivesAreUnpacked_data();
    void archivesAreUnpacked();
    void archiveOutsideTheTemporaryFolderGetsAFolderOfItsOwn();
    void defaultsAndResolvedPathsReachTheScript();
    void folderScriptKeepsRelativePaths();
    void invalidValueStartsNoProcess();
    void scriptWithoutEndLineDeclaresNothing();
    void failingScriptReportsItsErrorOutput();
    void crashIsReported();
    void missingInterpreterIsReported();
    void processErrorsHaveTheirTexts_data();
    void processErrorsHaveTheirTexts();
    void outputLinesFollowTheProtocol_data();
    void outputLinesFollowTheProtocol();
    void queuedRunsAreSeparate();
    void stopKillsAScriptThatIgnoresTermination();
    void newPathStopsTheRunningScript();
    void newPathDropsTheFormerDefinitions();
    void destroyingTheRunnerEndsTheScript();
    void runnerDeletedByItsReceiverRunsNothingMore();
};

// Follows one folder script from the first path to the empty one: the helper module appears, the
// parameters arrive, the same path is ignored, and the empty path undoes what the runner added.
void TestPythonScript::folderScriptGetsTheModuleUntilThePathChanges()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station, c_declaringScript);
    const QString module = folder + QStringLiteral("/d_python_utils.py");

    DPythonScript script;
    QSignalSpy received(&script, &DPythonScript::parametersReceived);
    script.setScriptPath(folder);
    QVERIFY(script.isValid());
    QCOMPARE(script.errorType(), DPythonScript::NoError);
    // A folder script is run where it lies, so nothing is extracted and this directory stays
    // empty.
    QCOMPARE(script.extractionDirectory(), QString());
    QCOMPARE(script.scriptFilePath(), folder + QStringLiteral("/script.py"));
    QVERIFY(QFileInfo(module).isFile());
    QFile resource(DPythonScript::c_utilsResourcePath);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    // Compares the bytes with the built-in resource, so a cut-short or changed copy would fail.
    QCOMPARE(station.readFile(QStringLiteral("script/d_python_utils.py")), resource.readAll());

    // Setting the path is enough to get the parameters; no run has been asked for. They come from
    // a process, so the event loop has to turn first.
    QVERIFY(received.wait(20000));
    QCOMPARE(script.parameters().size(), 4);
    const QVariantMap count = script.parameters().at(0).toMap();
    QCOMPARE(count.value(QStringLiteral("tag")).toString(), QStringLiteral("count"));
    // The script declares the default as the number 5, but it reaches the runner as the string
    // "5".
    QCOMPARE(count.value(QStringLiteral("defaultValue")), QVariant(QStringLiteral("5")));
    QCOMPARE(count.value(QStringLiteral("validator")).toString(), QStringLiteral("^[0-9]+$"));
    QCOMPARE(count.value(QStringLiteral("valueType")).toString(), QStringLiteral("number"));
    QCOMPARE(script.parameters().at(1).toMap().value(QStringLiteral("tag")).toString(), QStringLiteral("inputFile"));
    // A parameter declared without a pattern gets an empty string as its validator, not an invalid
    // variant.
    QCOMPARE(script.parameters().at(2).toMap().value(QStringLiteral("validator")), QVariant(QString()));

    // The same path again changes nothing.
    QSignalSpy pathChanged(&script, &DPythonScript::scriptPathChanged);
    QSignalSpy validity(&script, &DPythonScript::validityChanged);
    QSignalSpy errors(&script, &DPythonScript::errorOccurred);
    script.setScriptPath(folder);
    QCOMPARE(pathChanged.count(), 0);
    QCOMPARE(validity.count(), 0);

    // An empty path resets the runner without an error and takes the module away.
    script.setScriptPath(QString());
    QCOMPARE(pathChanged.count(), 1);
    QCOMPARE(validity.count(), 1);
    QCOMPARE(errors.count(), 0);
    QVERIFY(!script.isValid());
    QVERIFY(script.parameters().isEmpty());
    QVERIFY(!QFileInfo::exists(module));
    // Only the module that the runner added is removed; the user's script stays in its folder.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/script.py")));
}

void TestPythonScript::moduleThatCannotBeRemovedIsLogged()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station, "print(1)\n");
    DPythonScript script;
    script.setScriptPath(folder);
    QVERIFY(script.isValid());
    // Something else took the module's place: a folder that cannot go as a file does.
    const QString module = folder + QStringLiteral("/d_python_utils.py");
    QVERIFY(QFile::remove(module));
    // Writing a file below that name makes d_python_utils.py a folder. QFile::remove() does not
    // delete folders, so the runner's cleanup must fail.
    station.writeFile(QStringLiteral("script/d_python_utils.py/inside"), "x");

    LogCapture log;
    script.setScriptPath(QString());
    QCOMPARE(log.count(QStringLiteral("Failed to remove extracted")), 1);
    QVERIFY(QFileInfo(module).isDir());
    // The path is forgotten all the same: nothing is tried again.
    script.cleanupUtilsResource();
    QCOMPARE(log.count(QStringLiteral("Failed to remove extracted")), 1);
}

// Each row names a setup built in the test below, the error type and the message. Where the
// message holds %1, the path that was tried takes its place.
void TestPythonScript::invalidPathsAreReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("errorType");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing path") << "missing" << int(DPythonScript::FileNotFound)
                                  << "DPythonScript_Script_path_not_found_%1";
    QTest::newRow("plain file") << "plain" << int(DPythonScript::FileNotFound)
                                << "DPythonScript_Invalid_script_path_must_be_script_file_or_directory";
    QTest::newRow("folder without script.py") << "folder" << int(DPythonScript::ScriptNotFound)
                                              << "FileSystem_File_script.py_not_found_in_directory_%1";
    QTest::newRow("archive without script.py") << "no-script" << int(DPythonScript::ArchiveError)
                                               << "DPythonScript_File_script.py_not_found_in_script_archive";
    QTest::newRow("archive that is no zip") << "garbage" << int(DPythonScript::ArchiveError)
                                            << "DPythonScript_Cannot_open_script_file_archive";
    // The last two rows expect the same error for different causes: a target that cannot be
    // written and a resource that is not there. The log check in the test separates them.
    QTest::newRow("module cannot be written") << "module-blocked" << int(DPythonScript::ArchiveError)
                                              << "DPythonScript_Failed_to_extract_d_python_utils.py_resource";
    QTest::newRow("module resource missing") << "no-resource" << int(DPythonScript::ArchiveError)
                                             << "DPythonScript_Failed_to_extract_d_python_utils.py_resource";
}

void TestPythonScript::invalidPathsAreReported()
{
    QFETCH(QString, kind);
    QFETCH(int, errorType);
    QFETCH(QString, message);

    TemporaryStation station;
    // This path stands when no branch below replaces it, which covers the "missing" row.
    QString path = station.filePath(QStringLiteral("missing"));
    if (kind == QLatin1String("plain"))
        path = station.writeFile(QStringLiteral("script.py"), "print(1)\n");
    else if (kind == QLatin1String("folder"))
        path = station.makeFolder(QStringLiteral("empty"));
    else if (kind == QLatin1String("no-script"))
        path = runFixture(kind, station.filePath(QStringLiteral("a.script")));
    else if (kind == QLatin1String("garbage"))
        path = station.writeFile(QStringLiteral("b.script"), "this is no zip archive");
    else if (kind == QLatin1String("module-blocked")) {
        // A folder in the place of the module: it cannot be written.
        path = makeFolderScript(station, "print(1)\n");
        station.makeFolder(QStringLiteral("script/d_python_utils.py"));
    } else if (kind == QLatin1String("no-resource")) {
        // The folder itself is a valid script folder. Only the resource, unregistered further
        // down, makes this case fail.
        path = makeFolderScript(station, "print(1)\n");
    }

    LogCapture log;
    DPythonScript script;
    QSignalSpy errors(&script, &DPythonScript::errorOccurred);
    QSignalSpy started(&script, &DPythonScript::executionStarted);
    if (kind == QLatin1String("no-resource")) {
        // Unregisters the helper module's resource for the whole program, so the runner finds
        // nothing to extract.
        Q_CLEANUP_RESOURCE(d_python_utils);
        // A failing QVERIFY returns from the function at once. The guard registers the resource
        // again even then, otherwise the tests after this one would fail for lack of the module.
        const auto restore = qScopeGuard([] { Q_INIT_RESOURCE(d_python_utils); });
        QVERIFY(!QFile::exists(DPythonScript::c_utilsResourcePath));
        script.setScriptPath(path);
        QCOMPARE(log.count(QStringLiteral("resource not found at")), 1);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/d_python_utils.py")));
    } else {
        script.setScriptPath(path);
    }
    // Outside the block the guard has run, so the resource must be back in every case.
    QVERIFY(QFile::exists(DPythonScript::c_utilsResourcePath));

    QVERIFY(!script.isValid());
    QCOMPARE(int(script.errorType()), errorType);
    // replace() changes the fetched copy of the message in place. A text without %1 is compared as
    // it stands.
    QCOMPARE(script.errorMessage(), message.replace(QLatin1String("%1"), path));
    QCOMPARE(errors.count(), 1);
    // The signal must carry the same error type that the getter returns.
    QCOMPARE(errors.at(0).at(0).value<DPythonScript::ErrorType>(), DPythonScript::ErrorType(errorType));
    QVERIFY(log.contains(QStringLiteral("ERROR: Python script error:")));

    // Nothing runs for a script that is not valid.
    script.executeScript();
    QCOMPARE(script.errorType(), DPythonScript::ValidationError);
    QCOMPARE(script.errorMessage(),
        QStringLiteral("DPythonScript_Cannot_execute_script_ DPythonScript_script_is_not_valid"));
    // Commands are started from a queue after a delay, so a check right after the call could not
    // notice a process that starts by mistake.
    QTest::qWait(50);
    QCOMPARE(started.count(), 0);
}

void TestPythonScript::archivesAreUnpacked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("suffix in capitals") << "upper-case-suffix";
    QTest::newRow("entry in capitals") << "upper-case-entry";
}

void TestPythonScript::archivesAreUnpacked()
{
    QFETCH(QString, kind);
    TemporaryStation station;
    // makeArchive() names its entry "script.py" each time, so the row about the entry's name needs
    // the fixture script. The other row only needs a suffix in capitals.
    const QString archive = kind == QLatin1String("upper-case-entry")
        ? runFixture(kind, station.filePath(QStringLiteral("in/x.script")))
        : makeArchive(station, QStringLiteral("in/x.SCRIPT"), c_declaringScript);
    // An unrelated file beside the archive shows that unpacking into a folder in use leaves its
    // other contents alone.
    const QString neighbour = station.writeFile(QStringLiteral("in/neighbour.txt"), "stays");
    QVERIFY(QFileInfo::exists(archive));

    DPythonScript script;
    script.setScriptPath(archive);
    QVERIFY2(script.isValid(), qPrintable(script.errorMessage()));
    // Inside the system temporary folder an archive is unpacked beside itself, and nothing there is wiped.
    QCOMPARE(script.extractionDirectory(), QFileInfo(archive).absolutePath());
    // Both rows must end with this same file name in small letters.
    QCOMPARE(script.scriptFilePath(), station.filePath(QStringLiteral("in/script.py")));
    QVERIFY(QFileInfo(script.scriptFilePath()).isFile());
    QVERIFY(QFileInfo::exists(station.filePath(QStringLiteral("in/d_python_utils.py"))));
    QVERIFY(QFileInfo::exists(neighbour));
}

void TestPythonScript::archiveOutsideTheTemporaryFolderGetsAFolderOfItsOwn()
{
    TemporaryStation station;
    const QString archive = makeArchive(station, QStringLiteral("x.script"), c_declaringScript);
    // The station's temporary folder moves below the archive's folder, so the archive lies outside it.
    const QString temporary = station.makeFolder(QStringLiteral("temporary"));
    // Qt takes its temporary path from TMPDIR on Unix. This has to be set before the runner gets
    // its path, since the choice of the extraction folder depends on it.
    EnvironmentGuard tmpdir("TMPDIR", temporary.toUtf8());

    // Declared outside the block, so the path can still be checked after the runner is destroyed.
    QString extraction;
    {
        DPythonScript script;
        script.setScriptPath(archive);
        QVERIFY2(script.isValid(), qPrintable(script.errorMessage()));
        extraction = script.extractionDirectory();
        // The added slash demands a place below the folder. Without it a sibling such as
        // "temporary2" would pass too.
        QVERIFY(extraction.startsWith(temporary + QLatin1Char('/')));
        QVERIFY(QFileInfo(extraction + QStringLiteral("/script.py")).isFile());
        QVERIFY(QFileInfo(extraction + QStringLiteral("/d_python_utils.py")).isFile());
        // Nothing may be unpacked beside the archive in this case.
        QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("script.py"))));
    }
    // The runner's own folder goes with it.
    QVERIFY(!QFileInfo::exists(extraction));
}

void TestPythonScript::defaultsAndResolvedPathsReachTheScript()
{
    TemporaryStation station;
    const QString archive = makeArchive(station, QStringLiteral("job/job.script"), c_declaringScript);
    DPythonScript script;
    // The spies are connected before the path is set, so no signal of the parameter request or the
    // run is lost.
    QSignalSpy outputs(&script, &DPythonScript::outputReceived);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    QSignalSpy progress(&script, &DPythonScript::progressChanged);
    script.setScriptPath(archive);
    QVERIFY(script.isValid());

    // Queued behind the parameter request, then run with its defaults filled in.
    // A value reaches the script as one argument, as written: no shell reads it.
    const QString mode = QStringLiteral("slow; $(touch hacked) 'q' *");
    // The call comes before any definition has arrived, so defaults and paths can only be worked
    // out when the queued run starts.
    script.executeScript({ { QStringLiteral("result"), QStringLiteral("sub/../out/r.csv") },
        { QStringLiteral("mode"), mode } });
    QVERIFY(waitForFinish(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    const QString folder = script.extractionDirectory();
    // count and inputFile were not given and take their defaults. Relative file paths are placed
    // below the extraction folder and cleaned, so "sub/../out/r.csv" ends as "/out/r.csv" there.
    // mode is no file path and arrives unchanged, as a single argument.
    QCOMPARE(printedArguments(outputs),
        QStringList({ "--command", "execute", "--count", "5", "--inputFile", folder + "/data/in.csv", "--mode", mode,
            "--result", folder + "/out/r.csv" }));
    // A shell would have run the touch command and left this file in the working directory, so
    // both this test's directory and the script's folder are looked at.
    QVERIFY(!QFileInfo::exists(QStringLiteral("hacked")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/hacked")));
    QCOMPARE(texts(progress).last(), QStringLiteral("100"));
    QCOMPARE(script.errorType(), DPythonScript::NoError);
}

// The counterpart of the archive case: for a folder script the value "rel/in.csv" reaches the
// script as written, with no folder put in front.
void TestPythonScript::folderScriptKeepsRelativePaths()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station, c_declaringScript);
    DPythonScript script;
    QSignalSpy outputs(&script, &DPythonScript::outputReceived);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    script.setScriptPath(folder);
    script.executeScript({ { QStringLiteral("inputFile"), QStringLiteral("rel/in.csv") } });
    QVERIFY(waitForFinish(finished));
    QVERIFY(printedArguments(outputs).contains(QStringLiteral("rel/in.csv")));
}

void TestPythonScript::invalidValueStartsNoProcess()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station, c_declaringScript);
    DPythonScript script;
    QSignalSpy received(&script, &DPythonScript::parametersReceived);
    script.setScriptPath(folder);
    // The definitions must be there first. Validation is off without them, and the wrong value
    // used below would go through.
    QVERIFY(received.wait(20000));

    // The declared pattern "^[0-9]+$" accepts "12" and refuses "abc". Once definitions exist, a
    // tag that none of them declares is refused as well.
    QVERIFY(script.validateParameter(QStringLiteral("count"), QStringLiteral("12")));
    QVERIFY(!script.validateParameter(QStringLiteral("count"), QStringLiteral("abc")));
    QVERIFY(!script.validateParameter(QStringLiteral("undeclared"), QStringLiteral("x")));

    QSignalSpy started(&script, &DPythonScript::executionStarted);
    QSignalSpy errors(&script, &DPythonScript::errorOccurred);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    script.executeScript({ { QStringLiteral("count"), QStringLiteral("abc") } });
    // The refusal is expected inside executeScript() itself, with no turn of the event loop in
    // between.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(script.errorType(), DPythonScript::ValidationError);
    // Pins the number behind the enumerator, so moving or inserting enumerators before it fails
    // here.
    QCOMPARE(int(script.errorType()), 4);
    QCOMPARE(script.errorMessage(), QStringLiteral("DPythonScript_Parameter_validation_failed_for_count"));
    QCOMPARE(script.executionState(), DPythonScript::Idle);

    // A tag that no definition declares fails as well; the runner stays usable.
    script.executeScript({ { QStringLiteral("undeclared"), QStringLiteral("x") } });
    QCOMPARE(script.errorMessage(), QStringLiteral("DPythonScript_Parameter_validation_failed_for_undeclared"));
    // Gives the command queue time to start something by mistake before the counts are read.
    // Refused runs must not emit a finish either.
    QTest::qWait(100);
    QCOMPARE(started.count(), 0);
    QCOMPARE(finished.count(), 0);

    // A valid value after two refusals must still run. Its finish is the first one recorded, hence
    // index 0.
    script.executeScript({ { QStringLiteral("count"), QStringLiteral("7") } });
    QVERIFY(waitForFinish(finished));
    QVERIFY(finished.at(0).at(0).toBool());
}

void TestPythonScript::scriptWithoutEndLineDeclaresNothing()
{
    TemporaryStation station;
    // The script prints a definition for count but never the line that ends the definitions, so
    // the runner must not take it over.
    const QString folder = makeFolderScript(station,
        "import sys\n"
        "if sys.argv[1:3] == ['--command', 'get_parameters']:\n"
        "    print('[PARAM_DEF]: {\"tag\": \"count\", \"validator\": \"^[0-9]+$\"}')\n"
        "    sys.exit(0)\n"
        "print('ARGS:[]')\n");
    DPythonScript script;
    QSignalSpy received(&script, &DPythonScript::parametersReceived);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    script.setScriptPath(folder);
    // Without definitions validation is off: any value of any tag goes through.
    script.executeScript({ { QStringLiteral("count"), QStringLiteral("abc") } });
    QVERIFY(waitForFinish(finished));
    QVERIFY(finished.at(0).at(0).toBool());
    QCOMPARE(received.count(), 0);
    QVERIFY(script.parameters().isEmpty());
    // With no definitions even a tag that was never mentioned validates.
    QVERIFY(script.validateParameter(QStringLiteral("anything"), QStringLiteral("x")));
}

void TestPythonScript::failingScriptReportsItsErrorOutput()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station, plainScript("du.exit_with_error('boom')\n"));
    LogCapture log;
    DPythonScript script;
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    QSignalSpy errors(&script, &DPythonScript::errorOccurred);
    script.setScriptPath(folder);
    script.executeScript();
    QVERIFY(waitForFinish(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // A failed run raises one error, although its failure shows both in the exit code and in the
    // output.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(script.errorType(), DPythonScript::ExecutionError);
    QVERIFY2(script.errorMessage().startsWith(QStringLiteral("DPythonScript_Script_execution_failed_")),
        qPrintable(script.errorMessage()));
    // The marked error line that the helper module produces becomes part of the message, after the
    // fixed first part.
    QVERIFY(script.errorMessage().contains(QStringLiteral("[ERROR]: boom")));
    QVERIFY(log.contains(QStringLiteral("Script error with command")));

    // Standard error alone with exit code 1 fails the same way.
    station.writeFile(QStringLiteral("script/script.py"),
        plainScript("sys.stderr.write('only on stderr\\n')\nsys.exit(1)\n"));
    // The file changed but the path did not. Python reads the script anew at each start, so this
    // run uses the new content.
    script.executeScript();
    // The first finish is still in the spy, so the second one is waited for by its total.
    QVERIFY(waitForFinish(finished, 2));
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    // The text from standard error is appended as it came, including its line end.
    QCOMPARE(script.errorMessage(), QStringLiteral("DPythonScript_Script_execution_failed_only on stderr\n"));
}

void TestPythonScript::crashIsReported()
{
    TemporaryStation station;
    // Signal 9 cannot be caught, so the script dies without a word and QProcess reports a crash.
    const QString folder = makeFolderScript(station, plainScript("os.kill(os.getpid(), 9)\n"));
    LogCapture log;
    DPythonScript script;
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    script.setScriptPath(folder);
    script.executeScript();
    QVERIFY(waitForFinish(finished));
    // For a crash QProcess emits both an error and a finish. The runner must turn the two into a
    // single finish of its own.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(script.errorType(), DPythonScript::ExecutionError);
    // The script wrote no error output, so the text for the crash itself fills the second half of
    // the message.
    QCOMPARE(script.errorMessage(),
        QStringLiteral("DPythonScript_Script_execution_failed_DPythonScript_Python_process_crashed"));
    QVERIFY(log.contains(QStringLiteral("Worker: Process error:")));
}

void TestPythonScript::missingInterpreterIsReported()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station, plainScript("pass\n"));
    const QString emptyBin = station.makeFolder(QStringLiteral("bin"));
    // PATH now names just an empty folder, so no interpreter can be found by name.
    EnvironmentGuard path("PATH", emptyBin.toUtf8());

    DPythonScript script;
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    QSignalSpy states(&script, &DPythonScript::executionStateChanged);
    script.setScriptPath(folder);
    // Whether a path is valid depends on the files alone; a lacking interpreter shows only when a
    // process is to start.
    QVERIFY(script.isValid());
    script.executeScript();
    // QProcess emits no finished signal when a process fails to start. The runner has to report
    // the end itself, or this wait would run into its limit.
    QVERIFY(waitForFinish(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(script.errorMessage(),
        QStringLiteral("DPythonScript_Script_execution_failed_DPythonScript_Failed_to_start_Python_process"));
    // The failed start must not leave the runner in a running state, which would block later
    // commands.
    QCOMPARE(script.executionState(), DPythonScript::Idle);
}

void TestPythonScript::processErrorsHaveTheirTexts_data()
{
    QTest::addColumn<QProcess::ProcessError>("error");
    QTest::addColumn<QString>("text");
    // Without translations installed, a text reads as its identifier.
    QTest::newRow("not started") << QProcess::FailedToStart
                                 << QStringLiteral("DPythonScript_Failed_to_start_Python_process");
    QTest::newRow("crashed") << QProcess::Crashed << QStringLiteral("DPythonScript_Python_process_crashed");
    QTest::newRow("timed out") << QProcess::Timedout << QStringLiteral("DPythonScript_Python_process_timed_out");
    QTest::newRow("read") << QProcess::ReadError << QStringLiteral("DPythonScript_Read_error_from_Python_process");
    QTest::newRow("write") << QProcess::WriteError << QStringLiteral("DPythonScript_Write_error_to_Python_process");
    QTest::newRow("unknown") << QProcess::UnknownError << QStringLiteral("DPythonScript_Unknown_Python_process_error");
}

void TestPythonScript::processErrorsHaveTheirTexts()
{
    QFETCH(QProcess::ProcessError, error);
    QFETCH(QString, text);
    // The function is called on the class, so each error can be checked without provoking it in a
    // real process.
    QCOMPARE(DPythonScript::processErrorText(error), text);
}

// A row holds the script body, the lines expected as plain output and the progress values expected
// in order.
void TestPythonScript::outputLinesFollowTheProtocol_data()
{
    QTest::addColumn<QByteArray>("body");
    // Lines that the runner understands are taken out of the output. "[outProgress]: 42" and the
    // padded [INFO] line vanish, while a progress of 101, -1 or 50.5 is not accepted and stays as
    // text. Tags count only in capitals, so "[info]" stays too.
    QTest::addColumn<QStringList>("outputs");
    // The values run through two processes: one 0 from the parameter request, one 0 as the run
    // starts, then each accepted value such as 42, and 100 at the successful end.
    QTest::addColumn<QStringList>("progress");

    // The parameter request starts at 0 too.
    QTest::newRow("every kind of line")
        << QByteArray("for line in ['[outProgress]: 42', '[outProgress]: 101', '[outProgress]: -1',\n"
                      "             '[outProgress]: 50.5', '   [INFO]: padded   ', '[info]: lower case',\n"
                      "             '[WARNING]: w', '[DEBUG]: d', '[ERROR]: on stdout', 'plain text',\n"
                      "             '[OTHER]: unknown tag', '[]: empty tag']:\n"
                      "    print(line, flush=True)\n"
                      "sys.stdout.write('last line without end')\n")
        << QStringList { "[outProgress]: 101", "[outProgress]: -1", "[outProgress]: 50.5", "[info]: lower case",
               "plain text", "[OTHER]: unknown tag", "[]: empty tag", "last line without end" }
        << QStringList { "0", "0", "42", "100" };
    // A cut-short last line is applied and kept as output as well.
    QTest::newRow("protocol line without end")
        << QByteArray("print('plain', flush=True)\nsys.stdout.write('[outProgress]: 77')\n")
        << QStringList { "plain", "[outProgress]: 77" } << QStringList { "0", "0", "77", "100" };
}

void TestPythonScript::outputLinesFollowTheProtocol()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, progress);

    TemporaryStation station;
    const QString folder = makeFolderScript(station, plainScript(body));
    DPythonScript script;
    QSignalSpy outputSpy(&script, &DPythonScript::outputReceived);
    QSignalSpy progressSpy(&script, &DPythonScript::progressChanged);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    script.setScriptPath(folder);
    script.executeScript();
    // A last line without a line end can only be handled once the process has ended, so the
    // comparisons have to wait for the finish.
    QVERIFY(waitForFinish(finished));
    // The first row prints an [ERROR] line on standard output but exits with 0. Success is
    // expected, so such a line alone does not fail a run.
    QVERIFY(finished.at(0).at(0).toBool());

    QCOMPARE(texts(outputSpy), outputs);
    // The finish carries the same lines as one text, joined by single line feeds with none at the
    // end.
    QCOMPARE(finished.at(0).at(1).toString(), outputs.join(QLatin1Char('\n')));
    QCOMPARE(texts(progressSpy), progress);
}

void TestPythonScript::queuedRunsAreSeparate()
{
    TemporaryStation station;
    // The first run leaves a definition line without its end line and fails;
    // the second run must see nothing of it.
    const QString folder = makeFolderScript(station,
        plainScript("marker = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'first-done')\n"
                    "if os.path.exists(marker):\n"
                    "    print('second output')\n"
                    "    sys.exit(0)\n"
                    "open(marker, 'w').close()\n"
                    "print('[PARAM_DEF]: {\"tag\": \"stale\"}')\n"
                    "print('first output')\n"
                    "sys.stderr.write('first error')\n"
                    "sys.exit(1)\n"));
    DPythonScript script;
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    QSignalSpy started(&script, &DPythonScript::executionStarted);
    QSignalSpy received(&script, &DPythonScript::parametersReceived);
    script.setScriptPath(folder);
    // Both runs are queued before any process has started, so the second waits for the first and
    // must go ahead although that one fails.
    script.executeScript();
    script.executeScript();
    QVERIFY(waitForFinish(finished, 2));
    QCOMPARE(started.count(), 3); // the parameter request and the two runs
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Neither the definition line nor the text on standard error belongs to the output that the
    // finish carries.
    QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("first output"));
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QCOMPARE(finished.at(1).at(1).toString(), QStringLiteral("second output"));
    // The second run succeeded, so the error of the first one must be gone.
    QCOMPARE(script.errorType(), DPythonScript::NoError);
    // A definition without its end line must not be delivered, not even when a later run ends
    // well.
    QCOMPARE(received.count(), 0);
}

void TestPythonScript::stopKillsAScriptThatIgnoresTermination()
{
    TemporaryStation station;
    // The script prints "armed" after it has set the signal to be ignored. Waiting for that line
    // ensures that the stop meets a script that really ignores termination.
    const QString folder = makeFolderScript(station,
        plainScript("signal.signal(signal.SIGTERM, signal.SIG_IGN)\nprint('armed', flush=True)\ntime.sleep(60)\n"));
    DPythonScript script;
    QSignalSpy outputs(&script, &DPythonScript::outputReceived);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    script.setScriptPath(folder);
    // Nothing runs yet, so this call must have no effect: the queued request and the run below
    // still take place.
    script.stopExecution(); // only a running script is stopped
    script.executeScript();
    QTRY_VERIFY_WITH_TIMEOUT(texts(outputs).contains(QStringLiteral("armed")), 20000);
    QVERIFY(script.isExecuting());

    QElapsedTimer clock;
    clock.start();
    script.stopExecution();
    // stopExecution() returns at once and only marks the state; the end of the process comes later
    // through the event loop.
    QCOMPARE(script.executionState(), DPythonScript::Stopping);
    QVERIFY(waitForFinish(finished));
    // The lower bound shows that the script was given nearly three seconds to end by itself. The
    // upper bound of 6000 ms lies far below the 60 seconds the script sleeps, so an end after 3050
    // ms passes and a run that was never killed fails.
    QVERIFY2(clock.elapsed() >= 2900 && clock.elapsed() < 3000 + 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(script.errorType(), DPythonScript::ExecutionError);
    QCOMPARE(script.executionState(), DPythonScript::Idle);
}

void TestPythonScript::newPathStopsTheRunningScript()
{
    TemporaryStation station;
    const QString first = station.makeFolder(QStringLiteral("first"));
    station.writeFile(QStringLiteral("first/script.py"), plainScript("print('armed', flush=True)\ntime.sleep(60)\n"));
    const QString second = station.makeFolder(QStringLiteral("second"));
    station.writeFile(QStringLiteral("second/script.py"), c_declaringScript);

    DPythonScript script;
    QSignalSpy outputs(&script, &DPythonScript::outputReceived);
    QSignalSpy finished(&script, &DPythonScript::executionFinished);
    QSignalSpy received(&script, &DPythonScript::parametersReceived);
    // This script would sleep for 60 seconds, so a finish within the 20 seconds allowed below can
    // only come from the change of path.
    script.setScriptPath(first);
    script.executeScript();
    QTRY_VERIFY_WITH_TIMEOUT(texts(outputs).contains(QStringLiteral("armed")), 20000);

    script.setScriptPath(second);
    // The new path is checked inside the call, so the runner is valid while the former process may
    // still be ending.
    QVERIFY(script.isValid());
    QVERIFY(waitForFinish(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // The stopped run counts as failed, and its error is still set although the new script is
    // valid.
    QCOMPARE(script.errorType(), DPythonScript::ExecutionError);
    // The new script's parameters are asked for once the old run has ended;
    // they may already have come while the finish was awaited.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    // The four definitions belong to the second script; the first one declares none.
    QCOMPARE(script.parameters().size(), 4);
}

void TestPythonScript::newPathDropsTheFormerDefinitions()
{
    TemporaryStation station;
    // The first script answers its parameter request only as it is stopped,
    // so its definitions reach the runner after the path has changed; the
    // second declares a parameter but never ends its definitions.
    const QString first = station.makeFolder(QStringLiteral("first"));
    station.writeFile(QStringLiteral("first/script.py"),
        "import signal, sys, time\n"
        "def answer(*_):\n"
        "    print('[PARAM_DEF]: {\"tag\": \"old\", \"validator\": \"^x$\"}')\n"
        "    print('[PARAM_DEF_END]:', flush=True)\n"
        "    sys.exit(0)\n"
        "signal.signal(signal.SIGTERM, answer)\n"
        "print('armed', flush=True)\n"
        "time.sleep(60)\n");
    // Without its end line this definition must not be taken over either, so any parameter found
    // at the end would be a mistake.
    const QString second = station.makeFolder(QStringLiteral("second"));
    station.writeFile(QStringLiteral("second/script.py"), "print('[PARAM_DEF]: {\"tag\": \"new\"}')\n");

    DPythonScript script;
    QSignalSpy outputs(&script, &DPythonScript::outputReceived);
    QSignalSpy started(&script, &DPythonScript::executionStarted);
    QSignalSpy received(&script, &DPythonScript::parametersReceived);
    script.setScriptPath(first);
    // No run was asked for, so the process that printed this line is the first script's parameter
    // request.
    QTRY_VERIFY_WITH_TIMEOUT(texts(outputs).contains(QStringLiteral("armed")), 20000);

    script.setScriptPath(second);
    QVERIFY(script.isValid());
    // The second start is the request to the new script. Waiting for it and then for the idle
    // state makes sure that both scripts have had their say.
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(script.executionState(), DPythonScript::Idle, 20000);
    // The first script's definitions were complete but came too late, so they must be dropped
    // without a signal.
    QCOMPARE(received.count(), 0);
    QVERIFY(script.parameters().isEmpty());
    // The old pattern "^x$" would refuse "y". The value passes, so the definition named "old" is
    // not in force.
    QVERIFY(script.validateParameter(QStringLiteral("old"), QStringLiteral("y")));
}

void TestPythonScript::destroyingTheRunnerEndsTheScript()
{
    TemporaryStation station;
    const QString folder = makeFolderScript(station,
        plainScript("print(os.getpid(), flush=True)\ntime.sleep(60)\n"));
    // Held by pointer so that the runner can be destroyed in the middle of the test.
    auto script = std::make_unique<DPythonScript>();
    QSignalSpy outputs(script.get(), &DPythonScript::outputReceived);
    script->setScriptPath(folder);
    script->executeScript();
    QTRY_VERIFY_WITH_TIMEOUT(!outputs.isEmpty(), 20000);
    // The prologue ends the parameter request before it prints, so the first output line is the
    // process number printed by the run.
    const qint64 pid = outputs.at(0).at(0).toLongLong();
    QVERIFY(pid > 0);

    script.reset();
    // Signal 0 is not delivered; the call only tells whether the process exists. On Unix an ended
    // child that nobody has waited for still exists in this sense, so the destructor must have
    // ended the process and collected it before it returned.
    QVERIFY(::kill(pid_t(pid), 0) != 0);
    // Destroying the runner removes the helper module just as an empty path does.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/d_python_utils.py")));
}

void TestPythonScript::runnerDeletedByItsReceiverRunsNothingMore()
{
    TemporaryStation station;
    // Lies outside the script folder, and each run appends one line to it, so its content counts
    // the runs.
    const QString marker = station.filePath(QStringLiteral("runs"));
    const QString folder = station.makeFolder(QStringLiteral("script"));
    // The first pass deletes the runner from the finish of a successful run, the second from the
    // error of a failing one.
    for (const bool failing : { false, true }) {
        // Starts the count anew for each pass. In the first pass there is no file yet, and the
        // result of the call is ignored.
        QFile::remove(marker);
        station.writeFile(QStringLiteral("script/script.py"),
            plainScript(QStringLiteral("open('%1', 'a').write('run\\n')\nsys.exit(%2)\n")
                            .arg(marker)
                            .arg(failing ? 1 : 0)
                            .toUtf8()));
        // The pointer turns null as soon as the object is deleted, which is how the wait below
        // notices it. The handlers capture the variable by reference, so it has to live until the
        // end of the pass.
        QPointer<DPythonScript> script = new DPythonScript;
        // The step of a sequence lets its runner go as soon as the run has ended.
        const char *signal = failing ? "errorOccurred" : "executionFinished";
        if (failing)
            connect(script, &DPythonScript::errorOccurred, this, [&script] { delete script; });
        else
            connect(script, &DPythonScript::executionFinished, this, [&script] { delete script; });
        script->setScriptPath(folder);
        script->executeScript();
        // The second run is still queued when the first one ends and the receiver deletes the
        // runner. It must never start.
        script->executeScript();
        QTRY_VERIFY2_WITH_TIMEOUT(script.isNull(), signal, 20000);
        // Waits twice the delay of the command queue, long enough for a timer left over from the
        // deleted runner to fire.
        QTest::qWait(2 * DPythonScript::c_commandQueueDelay);
        // One line means that one run took place; a second run would have appended another.
        QCOMPARE(station.readFile(QStringLiteral("runs")), QByteArray("run\n"));
    }
}

// The guiless main creates a QCoreApplication, which gives the processes and timers their event
// loop without needing a display.
QTEST_GUILESS_MAIN(TestPythonScript)
#include "tst_d_python_script.moc"
