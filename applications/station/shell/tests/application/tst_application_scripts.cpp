// Launch scripts through the real application object: archives made with the
// station's own zip writer, installed into the station's scripts folder and
// run by a real python3. Each case makes its application in a process of its
// own, with a temporary folder of its own (TMPDIR), so that what a run leaves
// behind there can be counted.
#include <station/shell/tests/application/application_station.h>
#include <station/production/launch_script.h>

#include <test_support/log_capture.h>

#include <configuration/d_be_configuration.h>
#include <utilities/io/zip_archive.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cerrno>
#include <memory>
#include <optional>
#include <signal.h>

using ApplicationTest::ApplicationStation;
using StationApplication::LaunchScript;

namespace {

// qtTrId looks the id up in the translators installed at the time of the call and gives back the
// id itself when none knows it. Comparisons therefore hold with or without a catalogue, as long as
// both sides see the same translators.
QString translated(const char *id)
{
    return qtTrId(id);
}

// The answer map of a launch that failed, with the error text as its single entry. The tests
// compare whole maps, so a sequenceId slipping in beside the error would fail them too.
QVariantMap failure(const char *id)
{
    return { { QStringLiteral("errorMessage"), translated(id) } };
}

// Truncates a file that is already there. The result covers both the open and the full length
// written, so empty content is a success (0 written, 0 wanted). The file closes on return, and a
// reader that opens it afterwards finds the whole content.
bool writeFile(const QString &path, const QByteArray &content)
{
    // The result of mkpath is not looked at, because a folder that could not be made shows in the
    // open just below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

/*
 * Writes the script archive \a archivePath holding \a script as "script.py"
 * (no such entry when \a script is null), with the station's zip writer.
 */
bool makeArchive(const QString &archivePath, const QByteArray &script, const QByteArray &otherEntry = "notes")
{
    // The parts lie beside the archive, and making their folder also makes the one the archive
    // goes into. The first archive of a process can thus be written before the sources folder
    // exists.
    const QString work = archivePath + QStringLiteral(".parts");
    QDir().mkpath(work);
    Zip zip;
    if (!zip.CreateInMemory(archivePath.toStdString()))
        return false;
    const QString other = work + QStringLiteral("/other.txt");
    const QString scriptFile = work + QStringLiteral("/script.py");
    // This entry goes into the archive with or without a script. An archive made from a null
    // script is therefore a readable zip that merely lacks script.py, which is another case than a
    // file that is no zip at all.
    bool added = writeFile(other, otherEntry) && zip.AddFile(other.toStdString(), "readme.txt");
    // Null and empty differ here: QByteArray() leaves the entry out, while QByteArray("") would
    // add an empty script.py.
    if (!script.isNull())
        added = added && writeFile(scriptFile, script) && zip.AddFile(scriptFile.toStdString(), "script.py");
    // Closed before the parts are removed, so they are still there for whatever the writer does up
    // to its Close. The check that the archive is on disk comes after both.
    zip.Close();
    QDir(work).removeRecursively();
    return added && QFileInfo(archivePath).isFile();
}

// Hidden and system entries are listed as well, so that dot files, sockets and dangling links
// count as leftovers too. Sorting by name lets two listings be compared directly. A folder that
// does not exist gives an empty list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means gone,
// since a refusal for lack of rights (EPERM) still proves a process. A killed child that was not
// waited for also still counts as existing. The pid must be above 0, because 0 and negative values
// address process groups.
bool processGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

// Runs launch scripts end to end: a test writes an archive into the sources folder, installs it
// through the application, points the configuration at it and reads the answer map. The helpers
// below use the station and application pointers without checking them, so a test first calls
// application(), or, as the last one does, makes both itself.
class TestApplicationScripts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void answers_data();
    void answers();
    void argumentsReachTheScriptVerbatim();
    void optionAndDataFile_data();
    void optionAndDataFile();
    void archiveInstallation_data();
    void archiveInstallation();
    void dataFileInstallation_data();
    void dataFileInstallation();
    void reinstallFromTheInstalledPlace();
    void scriptRunsInAPrivateFolder();
    void hungScriptIsKilled();
    void scriptThatCannotStart();
    void defaultTimeLimits();
    void brokenArchiveSwitchesTheOptionOffAtStart();

private:
    //! The station and its application, made at the first call of the process.
    Application *application(const QJsonObject &sequencer = QJsonObject());
    //! Installs an archive of \a script under \a name and makes it the launch script; true on success.
    bool useScript(const QString &name, const QByteArray &script);
    // Asked of the launch controller, so the tests look in the folder the application really uses.
    // Needs m_application to be set.
    QString scriptsFolder() const { return m_application->launchController()->generalScriptsDirectoryPath(); }
    QString tempFolder() const { return m_tmp; }
    // Nothing here makes this folder. It appears with the first file that writeFile or makeArchive
    // puts in it.
    QString sourceFolder() const { return m_station->folder().filePath(QStringLiteral("sources")); }

    std::unique_ptr<ApplicationStation> m_station;
    // Handed out by the station's makeApplication and not deleted by this class.
    Application *m_application = nullptr;
    // Filled when application() first succeeds, so the default limits stand until then. As a
    // member it stays in force after that call, up to the end of the test object. A test that
    // needs still other limits sets its own on top, as hungScriptIsKilled does.
    std::optional<StationTimings::Override> m_shorterLimits;
    QString m_tmp;
    // Counted up before use, so the rows of answers() install answer1.script, answer2.script and
    // so on. With a name of its own for each row, an archive left by an earlier row cannot answer
    // for a later one.
    int m_archiveCount = 0;
};

// QTest calls this before the first test function, and so before there is an application. TMPDIR
// has to be set by then, for the temporary files of the application and of the python3 it starts
// to land in the folder the tests list.
void TestApplicationScripts::initTestCase()
{
    // The temporary folder of this process alone, inside its own temporary parent.
    static QTemporaryDir parent;
    QVERIFY(parent.isValid());
    m_tmp = parent.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_tmp));
    // The environment holds bytes, hence the conversion to the encoding of file names.
    qputenv("TMPDIR", QFile::encodeName(m_tmp));
    // Proves that Qt took the setting over. Otherwise the listings before and after a run would be
    // of a folder nobody writes to, and would agree whatever was left behind.
    QCOMPARE(QDir::tempPath(), QDir(m_tmp).absolutePath());
}

// The first call builds the station and its application, and later calls return the same one,
// whatever sequencer they pass. With a station that is not valid the result is null, then and on
// later calls, so callers wrap the call in QVERIFY.
Application *TestApplicationScripts::application(const QJsonObject &sequencer)
{
    if (!m_station) {
        ApplicationStation::Options options;
        // An empty object leaves the configuration members as the station's options come, rather
        // than writing an empty "sequencer" section.
        if (!sequencer.isEmpty())
            options.configurationMembers.insert(QStringLiteral("sequencer"), sequencer);
        m_station = std::make_unique<ApplicationStation>(options);
        if (!m_station->isValid())
            return nullptr;
        m_application = m_station->makeApplication();
        m_shorterLimits.emplace(StationTimings::Override::Entries {
            { LaunchScript::StartTimeoutTiming, 20000 }, { LaunchScript::FinishTimeoutTiming, 20000 } });
    }
    return m_application;
}

bool TestApplicationScripts::useScript(const QString &name, const QByteArray &script)
{
    const QString archive = QDir(sourceFolder()).filePath(name);
    if (!makeArchive(archive, script))
        return false;
    if (m_application->addScriptFile(archive) != name)
        return false;
    // The settings are changed after the installation has succeeded, so a refused archive leaves
    // the earlier ones standing.
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    configuration->setSequenceScriptLaunch(true);
    configuration->setSequenceScriptPath(name);
    // Cleared because the configuration is shared by the rows of a process. A data file named by
    // an earlier row would otherwise be passed to this script.
    configuration->setSequenceScriptData(QString());
    return true;
}

// Columns: the script's source, the whole answer map expected, and a text the log must hold. An
// empty log text means that the log is not looked at, not that nothing may be logged.
void TestApplicationScripts::answers_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QString>("logged");

    // Output that is no JSON counts as the identifier itself, without its line end: the six
    // characters of "S-12\r\n" give "S-12".
    QTest::newRow("bare identifier with a line end")
        << QByteArray("import sys\nsys.stdout.write('S-12\\r\\n')\n")
        << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("S-12") } } << QString();
    // The ERROR: prefix lets a script word its own message. What follows it is passed on as it is,
    // here "bad input", in place of a translated text.
    QTest::newRow("error text") << QByteArray("print('ERROR:bad input')\n")
                                << QVariantMap { { QStringLiteral("errorMessage"), QStringLiteral("bad input") } }
                                << "ERROR: Python script returned the following error:";
    // The script ends normally here, with exit code 0. Empty standard output together with text on
    // standard error is enough to count as a failure.
    QTest::newRow("nothing out, text on standard error")
        << QByteArray("import sys\nsys.stderr.write('lookup table broken\\n')\n")
        << failure("System_ERROR_Python_script_execution_failed") << "ERROR: Python script failed, error message :";
    // Python prints the traceback to standard error and ends with code 1. The operator gets the
    // general message, and the log must hold the traceback's last line, which tells the cause.
    QTest::newRow("an exception") << QByteArray("raise ValueError('no such code')\n")
                                  << failure("System_ERROR_Python_script_execution_failed")
                                  << "ValueError: no such code";
    // Silent on both channels, which has a message of its own, apart from the failed run above.
    QTest::newRow("nothing at all") << QByteArray("pass\n")
                                    << failure("System_ERROR_Python_script_returned_an_empty_string")
                                    << "ERROR: Python script returned an empty string";
    // Valid JSON, but not an object. It is refused and not taken for a bare identifier, so "[1,2]"
    // never becomes a sequenceId.
    QTest::newRow("a JSON array") << QByteArray("print('[1,2]')\n")
                                  << failure("System_ERROR_Python_script_returned_incorrect_data_format")
                                  << "ERROR: Python script returned incorrect data format";
    QTest::newRow("an object without sequenceId")
        << QByteArray("print('{\"x\":1}')\n")
        << failure("System_ERROR_Python_script_returned_data_does_not_contain_sequenceId")
        << "ERROR: Python script returned data does not contain sequenceId";
    // The output is read to its end before it is parsed: the three prints make one JSON object,
    // and none of the lines would parse alone. autoStart stays a boolean.
    QTest::newRow("a whole answer, over several lines")
        << QByteArray("print('{\"sequenceId\": \"J-7\",')\nprint(' \"serialNumber\": \"SN-1\",')\n"
                      "print(' \"variables\": \"A=1\", \"autoStart\": true}')\n")
        << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("J-7") },
               { QStringLiteral("serialNumber"), QStringLiteral("SN-1") },
               { QStringLiteral("variables"), QStringLiteral("A=1") }, { QStringLiteral("autoStart"), true } }
        << QString();
    // The number 12 arrives as the text "12". A null keeps its key in the map with empty text, so
    // the expected map has two entries, not one.
    QTest::newRow("numbers become their text, null empty text")
        << QByteArray("print('{\"sequenceId\": 12, \"serialNumber\": null}')\n")
        << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("12") },
               { QStringLiteral("serialNumber"), QString() } }
        << QString();
    // Text conversion stops at the top level: serialNumber 120045 becomes "120045", while inside
    // variables the 1 stays a number (1.0, as JSON numbers are doubles), the list stays a list and
    // true a boolean.
    QTest::newRow("structured variables are kept as they are")
        << QByteArray("import json\nprint(json.dumps({'sequenceId': 'J-9', 'serialNumber': 120045, 'autoStart': False,"
                      " 'variables': {'A': 1, 'B': 'x', 'C': [1.5, True]}}))\n")
        << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("J-9") },
               { QStringLiteral("serialNumber"), QStringLiteral("120045") }, { QStringLiteral("autoStart"), false },
               { QStringLiteral("variables"),
                   QVariantMap { { QStringLiteral("A"), 1.0 }, { QStringLiteral("B"), QStringLiteral("x") },
                       { QStringLiteral("C"), QVariantList { 1.5, true } } } } }
        << QString();
    // The counterpart of the row with standard error alone: once there is an answer on standard
    // output, warnings do not spoil it.
    QTest::newRow("an identifier with warnings on standard error")
        << QByteArray("import sys\nsys.stderr.write('deprecated\\n')\nprint('{\"sequenceId\": \"J-8\"}')\n")
        << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("J-8") } } << QString();
}

// One row is one installation and one run. The scripts of these rows ignore their arguments, so
// the scanned "CODE-1" has no part in the answers.
void TestApplicationScripts::answers()
{
    QFETCH(QByteArray, script);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, logged);
    QVERIFY(application());
    QVERIFY(useScript(QStringLiteral("answer%1.script").arg(++m_archiveCount), script));

    // Captured from here on, after the installation, so that a matching line can come from the run
    // alone.
    StationTest::LogCapture log;
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(QStringLiteral("CODE-1")), expected);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(logged));
}

// The script sends its own argument list back in the answer's fields: argv[0] as sequenceId,
// argv[1] as serialNumber, argv[2] as variables, and the number of arguments, as text, as
// autoStart.
void TestApplicationScripts::argumentsReachTheScriptVerbatim()
{
    QVERIFY(application());
    QVERIFY(useScript(QStringLiteral("arguments.script"),
        "import json, sys\n"
        "print(json.dumps({'sequenceId': sys.argv[0], 'serialNumber': sys.argv[1], 'variables': sys.argv[2],"
        " 'autoStart': str(len(sys.argv))}))\n"));
    // What a shell would make something else of.
    const QString scanned = QStringLiteral("AB 12;$(touch pwned) `id` 'x\" *");
    // The scanned text holds blanks, quotes, a command substitution and a wildcard. It has to come
    // back as one argument, character for character, which rules out a shell or a split at blanks
    // on the way.
    const QVariantMap answer = m_application->launchController()->getDataFromLaunchScript(scanned);
    QCOMPARE(answer.value(QStringLiteral("serialNumber")).toString(), scanned);
    QCOMPARE(answer.value(QStringLiteral("variables")).toString(), QString());
    // Three although no data file is set: the empty path is passed as an argument of its own, so a
    // script may read sys.argv[2] without first asking for the length.
    QCOMPARE(answer.value(QStringLiteral("autoStart")).toString(), QStringLiteral("3"));
    // Compared by file name alone, since the folder the script is unpacked to changes from run to
    // run.
    QCOMPARE(QFileInfo(answer.value(QStringLiteral("sequenceId")).toString()).fileName(), QStringLiteral("script.py"));
}

// dataName is what the configuration names, and dataExists says whether table.csv is really put
// into the scripts folder. The two are apart so that a configured file can be absent.
void TestApplicationScripts::optionAndDataFile_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("scriptName");
    QTest::addColumn<QString>("dataName");
    QTest::addColumn<bool>("dataExists");
    QTest::addColumn<QVariantMap>("expected");

    // An empty map, with neither identifier nor error: no script was due, so there is nothing to
    // show.
    const QVariantMap none;
    QTest::newRow("option off") << false << "data.script" << QString() << false << none;
    QTest::newRow("no script set") << true << QString() << QString() << false << none;
    // The absent file is noticed before the script starts. Had the script run, its open() would
    // have raised and the answer would be the general execution error instead.
    QTest::newRow("data file missing") << true << "data.script" << "table.csv" << false
                                       << failure("System_ERROR_Python_script_data_file_has_not_been_found");
    QTest::newRow("data file given") << true << "data.script" << "table.csv" << true
                                     << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("P-3") } };
    // The script sees an empty argv[2] and prints "none", which comes back as a bare identifier.
    QTest::newRow("no data file") << true << "data.script" << QString() << false
                                  << QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("none") } };
    // Names that lead out of the scripts folder are taken by their file name alone.
    QTest::newRow("script outside the scripts folder")
        << true << "OUTSIDE:outside.script" << QString() << false
        << failure("System_ERROR_Python_script_execution_failed");
    // outside.csv does exist beyond the scripts folder and maps K-3 to OUT-1, so following the
    // path would answer "OUT-1". Reduced to its file name, it is looked for in the scripts folder,
    // where it is not.
    QTest::newRow("data file outside the scripts folder")
        << true << "data.script" << "OUTSIDE:outside.csv" << false
        << failure("System_ERROR_Python_script_data_file_has_not_been_found");
}

// Installs the same script for each row, then sets the option and the names as the row wants them.
// The code K-3 is looked up in the second line of the table, "K-3;P-3", and gives P-3.
void TestApplicationScripts::optionAndDataFile()
{
    QFETCH(bool, option);
    QFETCH(QString, scriptName);
    QFETCH(QString, dataName);
    QFETCH(bool, dataExists);
    QFETCH(QVariantMap, expected);
    QVERIFY(application());
    // The script looks its answer up in the data file it is given.
    QVERIFY(useScript(QStringLiteral("data.script"),
        "import sys\n"
        "if not sys.argv[2]:\n    print('none')\n"
        "else:\n"
        "    table = dict(line.strip().split(';') for line in open(sys.argv[2]))\n"
        "    print(table[sys.argv[1]])\n"));
    const QString dataPath = QDir(scriptsFolder()).filePath(QStringLiteral("table.csv"));
    // A table.csv written by an earlier row would turn the rows without a data file into the
    // opposite case.
    QFile::remove(dataPath);
    if (dataExists)
        QVERIFY(writeFile(dataPath, "K-1;P-1\nK-3;P-3\n"));

    // "OUTSIDE:" names a file of the test's sources folder, reached from the scripts folder.
    const auto outside = [this](QString &name) {
        // Rewrites the name in place, and leaves one without the prefix alone.
        if (!name.startsWith(QLatin1String("OUTSIDE:")))
            return true;
        // Eight is the length of "OUTSIDE:", so "OUTSIDE:outside.csv" becomes outside.csv in the
        // sources folder.
        name = QDir(sourceFolder()).filePath(name.mid(8));
        // The target is really made, so the failure these rows expect cannot come from a file that
        // exists nowhere.
        const bool made = name.endsWith(QLatin1String(".script")) ? makeArchive(name, "print('OUT-1')\n")
                                                                   : writeFile(name, "K-3;OUT-1\n");
        name = QDir(scriptsFolder()).relativeFilePath(name);
        // The relative path has to climb out of the scripts folder, otherwise the row would not
        // test what it is named for.
        return made && name.startsWith(QLatin1String(".."));
    };
    QVERIFY(outside(scriptName));
    QVERIFY(outside(dataName));

    // Set after useScript, which writes the same three settings itself and would undo the row's
    // values.
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    configuration->setSequenceScriptLaunch(option);
    configuration->setSequenceScriptPath(scriptName);
    configuration->setSequenceScriptData(dataName);
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(QStringLiteral("K-3")), expected);
}

// kind picks what is written at the source path, and stored is the name addScriptFile has to
// return, empty for a refusal.
void TestApplicationScripts::archiveInstallation_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("logged");

    // The suffix is compared without regard to case, while the stored name keeps its capitals.
    QTest::newRow("suffix in capitals") << "a.SCRIPT" << QByteArray("archive") << "a.SCRIPT" << QString();
    QTest::newRow("blanks in the name") << "line 2 launch.script" << QByteArray("archive")
                                        << "line_2_launch.script" << QString();
    // The content is the same good archive as in the first rows, so the refusal rests on the name
    // alone.
    QTest::newRow("a zip suffix") << "a.zip" << QByteArray("archive") << QString() << "ERROR: script file is invalid";
    QTest::newRow("no suffix") << "launch" << QByteArray("archive") << QString() << "ERROR: script file is invalid";
    // Here the name is accepted and the content refused. This row and the next have log texts of
    // their own, which tells a zip without script.py from a file that cannot be opened as one.
    QTest::newRow("no script inside") << "empty.script" << QByteArray("no script") << QString()
                                      << "ERROR: script archive holds no script.py";
    QTest::newRow("not an archive") << "text.script" << QByteArray("text") << QString()
                                    << "ERROR: Cannot open script file archive";
    QTest::newRow("missing file") << "missing.script" << QByteArray("missing") << QString()
                                  << "ERROR: script file is invalid";
}

// A refused file must leave no trace, and an accepted one must be stored byte for byte and be the
// one that runs.
void TestApplicationScripts::archiveInstallation()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, kind);
    QFETCH(QString, stored);
    QFETCH(QString, logged);
    QVERIFY(application());

    const QString source = QDir(sourceFolder()).filePath(fileName);
    // The kind "missing" matches none of the branches, so no file is made for it.
    if (kind == "archive")
        QVERIFY(makeArchive(source, "print('I-1')\n"));
    else if (kind == "no script")
        QVERIFY(makeArchive(source, QByteArray()));
    else if (kind == "text")
        QVERIFY(writeFile(source, "print('I-1')\n"));

    // Listed after the source is made and just before the installation, so a difference can come
    // from the installation alone.
    const QStringList tempBefore = entriesOf(tempFolder());
    StationTest::LogCapture log;
    QCOMPARE(m_application->addScriptFile(source), stored);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(logged));
    // Whatever the outcome, nothing stays unpacked.
    QCOMPARE(entriesOf(tempFolder()), tempBefore);

    // A refusal gives no stored name, so the place to look is where the file would have gone under
    // its own.
    const QString installed = QDir(scriptsFolder()).filePath(stored.isEmpty() ? QFileInfo(fileName).fileName() : stored);
    if (stored.isEmpty()) {
        QVERIFY(!QFileInfo::exists(installed));
        return;
    }
    QFile copy(installed);
    QFile original(source);
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
    // The installed archive is the one that runs.
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    configuration->setSequenceScriptLaunch(true);
    configuration->setSequenceScriptPath(stored);
    configuration->setSequenceScriptData(QString());
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x")),
        (QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("I-1") } }));
}

// Two contents are words for the test and not bytes to write: "folder" makes a folder at the
// source path and "missing" makes nothing.
void TestApplicationScripts::dataFileInstallation_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("logged");

    const QString refused = QStringLiteral("ERROR: Python scripts are not allowed:");
    QTest::newRow("blanks in the name") << "data file.csv" << QByteArray("K-1;P-1\n") << "data_file.csv" << QString();
    QTest::newRow("an empty file") << "empty.dat" << QByteArray() << "empty.dat" << QString();
    // An interpreter line as such is accepted. The rows further down are refused for naming python
    // in it.
    QTest::newRow("a shell script") << "run.txt" << QByteArray("#!/bin/sh\necho\n") << "run.txt" << QString();
    QTest::newRow("a .py file") << "helper.py" << QByteArray("x = 1\n") << QString() << refused;
    QTest::newRow("a .PYC file") << "helper.PYC" << QByteArray("\x03\xf3") << QString() << refused;
    // The content is no archive, so the name decides. Script archives come in through
    // addScriptFile, which looks for script.py in them.
    QTest::newRow("a script archive") << "other.script" << QByteArray("zip") << QString() << refused;
    // A harmless suffix does not help: the content is looked at too, and blanks before "#!" do not
    // hide the line.
    QTest::newRow("a python interpreter line")
        << "table.csv" << QByteArray("  #!/usr/bin/env python3\nprint(1)\n") << QString() << refused;
    // The interpreter is recognised by a direct path as well as through env, and for python2 as
    // well as python3.
    QTest::newRow("a python2 interpreter line")
        << "table2.csv" << QByteArray("#!/usr/bin/python2\n") << QString() << refused;
    QTest::newRow("a missing file") << "missing.csv" << QByteArray("missing") << QString()
                                    << "ERROR: Source file does not exist:";
    QTest::newRow("a folder") << "folder.csv" << QByteArray("folder") << QString() << "ERROR: Path is not a file:";
}

void TestApplicationScripts::dataFileInstallation()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, stored);
    QFETCH(QString, logged);
    QVERIFY(application());

    const QString source = QDir(sourceFolder()).filePath(fileName);
    if (content == "folder")
        QVERIFY(QDir().mkpath(source));
    else if (content != "missing")
        QVERIFY(writeFile(source, content));

    StationTest::LogCapture log;
    QCOMPARE(m_application->addScriptDataFile(source), stored);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(logged));
    // Without a stored name the file is looked for under the name it came with, to show that a
    // refusal left nothing in the scripts folder.
    const QString installed = QDir(scriptsFolder()).filePath(stored.isEmpty() ? fileName : stored);
    if (stored.isEmpty()) {
        QVERIFY(!QFileInfo::exists(installed));
        return;
    }
    QFile copy(installed);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), content);
}

// Source and target are the same file here. A replacement that clears the target before copying
// would lose the content, so the installation has to notice this and only return the name.
void TestApplicationScripts::reinstallFromTheInstalledPlace()
{
    QVERIFY(application());
    QVERIFY(useScript(QStringLiteral("again.script"), "print('A-1')\n"));
    const QString data = QDir(sourceFolder()).filePath(QStringLiteral("codes table.csv"));
    QVERIFY(writeFile(data, "K;V\n"));
    QCOMPARE(m_application->addScriptDataFile(data), QStringLiteral("codes_table.csv"));

    // Installed files dated back: a copy would give them the time of now.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const QString &name : { QStringLiteral("again.script"), QStringLiteral("codes_table.csv") }) {
        QFile installed(QDir(scriptsFolder()).filePath(name));
        // ReadWrite because setFileTime needs an open file, and WriteOnly alone would empty it.
        QVERIFY(installed.open(QIODevice::ReadWrite));
        QVERIFY(installed.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QCOMPARE(m_application->addScriptFile(QDir(scriptsFolder()).filePath(QStringLiteral("again.script"))),
        QStringLiteral("again.script"));
    // Also when reached through a path of other spelling.
    QCOMPARE(m_application->addScriptDataFile(scriptsFolder() + QStringLiteral("/./codes_table.csv")),
        QStringLiteral("codes_table.csv"));
    // An unchanged time shows that neither file was written again. Equal content would not show
    // it, since a copy onto itself could have the same bytes.
    for (const QString &name : { QStringLiteral("again.script"), QStringLiteral("codes_table.csv") })
        QCOMPARE(QFileInfo(QDir(scriptsFolder()).filePath(name)).lastModified(), old);
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x")),
        (QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("A-1") } }));

    // A newer archive of the same name replaces the installed one.
    const QString newer = QDir(sourceFolder()).filePath(QStringLiteral("again.script"));
    // Overwrites the source archive that useScript made under this path, so name and place are the
    // same as before and the content alone is new.
    QVERIFY(makeArchive(newer, "print('A-2')\n"));
    QCOMPARE(m_application->addScriptFile(newer), QStringLiteral("again.script"));
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x")),
        (QVariantMap { { QStringLiteral("sequenceId"), QStringLiteral("A-2") } }));
}

// The script reports where it runs: its folder as sequenceId, the folder's access bits as
// serialNumber and its working directory as variables.
void TestApplicationScripts::scriptRunsInAPrivateFolder()
{
    QVERIFY(application());
    // A script planted where a fixed, shared work folder would be is never run.
    QVERIFY(writeFile(QDir(tempFolder()).filePath(QStringLiteral("generalSriptFile/script.py")),
        "print('PLANTED')\n"));
    QVERIFY(useScript(QStringLiteral("where.script"),
        "import json, os\n"
        "folder = os.path.dirname(os.path.abspath(__file__))\n"
        "print(json.dumps({'sequenceId': folder, 'serialNumber': oct(os.stat(folder).st_mode & 0o777),"
        " 'variables': os.getcwd()}))\n"));

    // Taken after the planted folder is made, so that folder is in both listings and does not
    // count as a leftover.
    const QStringList tempBefore = entriesOf(tempFolder());
    const QVariantMap first = m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x"));
    const QVariantMap second = m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x"));
    const QString folder = first.value(QStringLiteral("sequenceId")).toString();
    QVERIFY2(!folder.isEmpty() && folder != QLatin1String("PLANTED"), qPrintable(folder));
    // The script's folder lies directly in the temporary folder. The expected side is canonical,
    // so that a link in the path to it does not matter.
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(tempFolder()).canonicalFilePath());
    // Read, write and search for the owner, nothing for group and others, so no other ordinary
    // user can look into the folder or exchange the script in it.
    QCOMPARE(first.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("0o700"));
    // The working directory is the script's own folder, so files it opens by a relative name are
    // found there. Both paths are made canonical because getcwd resolves links.
    QCOMPARE(QFileInfo(first.value(QStringLiteral("variables")).toString()).canonicalFilePath(),
        QFileInfo(folder).canonicalFilePath());
    // A folder of its own for each run, gone after it.
    QVERIFY(second.value(QStringLiteral("sequenceId")).toString() != folder);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(entriesOf(tempFolder()), tempBefore);
    // The planted folder still holds its one file, so nothing was unpacked there and Python left
    // no cache in it.
    QCOMPARE(entriesOf(QDir(tempFolder()).filePath(QStringLiteral("generalSriptFile"))),
        QStringList { QStringLiteral("script.py") });
}

// The override below has to come after application(), whose first call sets 20000 ms for both
// limits. It ends with this function.
void TestApplicationScripts::hungScriptIsKilled()
{
    QVERIFY(application());
    // Time enough for python3 to write its pid on a loaded machine, far less than the default.
    const StationTimings::Override shortFinish { { LaunchScript::StartTimeoutTiming, 20000 },
        { LaunchScript::FinishTimeoutTiming, 8000 } };
    // The path travels as the scanned code, so the script finds it in argv[1] and needs no other
    // channel to the test.
    const QString pidFile = QDir(sourceFolder()).filePath(QStringLiteral("hung.pid"));
    // The with block closes the pid file before the sleep starts, so the number is on disk when
    // the script is killed in its hour of sleep.
    QVERIFY(useScript(QStringLiteral("hung.script"),
        "import os, sys, time\n"
        "with open(sys.argv[1], 'w') as f:\n    f.write(str(os.getpid()))\n"
        "time.sleep(3600)\n"));

    StationTest::LogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(pidFile), failure("System_ERROR_Python_script_execution_failed"));
    // Below the default of 30000 ms, which shows that the limit of 8000 ms was the one in force.
    QVERIFY(elapsed.elapsed() < LaunchScript::c_defaultFinishTimeoutMs);
    QVERIFY(log.contains(QStringLiteral("Erreur : Le script Python n'a pas terminé.")));

    QFile file(pidFile);
    // The pid file is the proof that the script ran at all. Without it the error above could be
    // that of a script that never got to work.
    QVERIFY2(file.open(QIODevice::ReadOnly), "the script did not start within its time limit");
    bool converted = false;
    const qint64 pid = file.readAll().toLongLong(&converted);
    // A pid of 0 or below would make the check that follows ask about process groups instead of
    // the script.
    QVERIFY(converted && pid > 0);
    // Asked once and without waiting: the script must be dead and waited for by the time the
    // launch has returned its answer.
    QVERIFY2(processGone(pid), "the hung script still runs");
}

// With PATH pointing at an empty folder, python3 cannot be found and the start itself fails. The
// answer is the same as for a script that hangs, and the log line is what tells the two apart.
void TestApplicationScripts::scriptThatCannotStart()
{
    QVERIFY(application());
    QVERIFY(useScript(QStringLiteral("never.script"), "print('N-1')\n"));
    // No python3 to be found.
    const QByteArray path = qgetenv("PATH");
    const QString emptyFolder = QDir(sourceFolder()).filePath(QStringLiteral("no_programs"));
    QVERIFY(QDir().mkpath(emptyFolder));
    qputenv("PATH", QFile::encodeName(emptyFolder));
    StationTest::LogCapture log;
    const QVariantMap answer = m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x"));
    // Put back before the first check, because a failing QCOMPARE leaves the function at once and
    // would skip it.
    qputenv("PATH", path);
    QCOMPARE(answer, failure("System_ERROR_Python_script_execution_failed"));
    QVERIFY(log.contains(QStringLiteral("Erreur : Impossible de démarrer le script Python.")));
}

// Needs a process in which application() has not run, since that sets both limits to 20000 ms. The
// functions give the limit in force and the constants the default, and with no override the two
// agree.
void TestApplicationScripts::defaultTimeLimits()
{
    // Before any test shortens them.
    QCOMPARE(LaunchScript::startTimeoutMs(), 30000);
    QCOMPARE(LaunchScript::finishTimeoutMs(), 30000);
    QCOMPARE(LaunchScript::c_defaultStartTimeoutMs, 30000);
    QCOMPARE(LaunchScript::c_defaultFinishTimeoutMs, 30000);
}

// Builds the station by hand instead of through application(), because the archive has to be
// spoilt between the making of the station and that of its application.
void TestApplicationScripts::brokenArchiveSwitchesTheOptionOffAtStart()
{
    ApplicationStation::Options options;
    // The configuration on disk already asks for the script, so the application meets the broken
    // archive while it starts and not at a later installation.
    options.configurationMembers.insert(QStringLiteral("sequencer"),
        QJsonObject { { QStringLiteral("sequenceAutoLaunch"), false },
            { QStringLiteral("sequenceAutoSerialNumber"), false }, { QStringLiteral("sequenceIoLaunch"), false },
            { QStringLiteral("sequenceIoRelations"), QJsonArray() }, { QStringLiteral("sequenceScriptLaunch"), true },
            { QStringLiteral("sequenceScriptPath"), QStringLiteral("broken.script") },
            { QStringLiteral("sequenceScriptData"), QString() } });
    m_station = std::make_unique<ApplicationStation>(options);
    QVERIFY(m_station->isValid());
    // Installed, then spoilt.
    QVERIFY(writeFile(QDir(PreConfiguration::getGeneralScriptsDirectoryPath()).filePath(QStringLiteral("broken.script")),
        "not an archive"));
    // Captured before the application is made, as the line looked for is written during its start.
    StationTest::LogCapture log;
    m_application = m_station->makeApplication();
    QVERIFY(DBeConfiguration::getInstance());
    // Switched off in the configuration itself, not merely skipped once.
    QVERIFY(!DBeConfiguration::getInstance()->sequenceScriptLaunch());
    QVERIFY(log.contains(QStringLiteral("ERROR: Cannot open script file archive")));
    // The empty map is the same answer as with the option off: a launch after such a start shows
    // no error.
    QCOMPARE(m_application->launchController()->getDataFromLaunchScript(QStringLiteral("x")), QVariantMap());
}

QTEST_MAIN(TestApplicationScripts)
#include "tst_application_scripts.moc"
