/*
 * Runs the file functions of the utilities library on real files in temporary folders and checks
 * what is left on the disk, what the functions return and what they log. A test first builds its
 * folder tree, then starts a LogCapture where the log matters, calls the function and reads the
 * files back. Two tests need a small separate file system, named by an environment variable, and
 * are skipped without it; they share that mount, so each removes its files at the end. The tests
 * of the private folders look at owner and mode bits as well.
 */
#include <utilities/d_utilities.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/working_folder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using StationTest::LogCapture;
using StationTest::TemporaryStation;
using StationTest::WorkingFolder;

namespace {

// Checks that exactly one critical line begins with \a message, that it is a
// pattern line of a free function and that it names \a detail.
void verifyStaticLine(const LogCapture &capture, const QString &message, const QString &detail)
{
    // The line has to come from the function under test: besides the message, the items of the
    // line must name "static" in place of an object and the source file of these functions.
    const QList<LogCapture::Line> lines = capture.linesContaining(message);
    // A failing QCOMPARE returns from this helper only, and the calling test goes on although it
    // is already marked as failed. Here that return also keeps first() away from an empty list.
    QCOMPARE(lines.size(), 1);
    const LogCapture::Line &line = lines.first();
    QCOMPARE(line.type, QtCriticalMsg);
    QVERIFY2(line.message().startsWith(message), qPrintable(line.message()));
    QVERIFY2(line.message().contains(detail), qPrintable(line.message()));
    const QStringList items = line.items();
    QCOMPARE(items.value(2), QStringLiteral("static"));
    QVERIFY2(items.value(3).endsWith(QStringLiteral("d_utilities_files.cpp")), qPrintable(items.value(3)));
}

// Comparing parsed objects instead of bytes leaves the order of keys and the white space free.
// Text that holds no JSON object gives an empty one.
QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A filter for copyFiles(). It looks only at the end of what it is given, in exact case, so it
// works for a bare name as well as for a full path.
bool acceptJsonOnly(const QString &path)
{
    return path.endsWith(QStringLiteral(".json"));
}

} // namespace

// Several slots carry the name of the function they test. Inside the class that name finds the
// slot, so the function has to be called with "::" before it.
class TestFileUtilities : public QObject
{
    Q_OBJECT

private slots:
    void isFileInDirectoryTree_data();
    void isFileInDirectoryTree();
    void entryPath_data();
    void entryPath();
    void copyFilesBacksUpAndSkipsFolders();
    void copyFilesThroughFilter();
    void copyFilesGoesOnAfterFailedBackup();
    void copyFilesCannotCreateDestination();
    void copyFilesTakesNamesStartingWithAColonFromItsSource();
    void getFilesFromDir();
    void getFilesRecursively_data();
    void getFilesRecursively();
    void getFilesRecursivelyStopsAtLinkLoops();
    void incrementFileName_data();
    void incrementFileName();
    void testReadOnlyFolderAccess();
    void testReadWriteFolderAccess();
    void testReadWriteFolderAccessRefused();
    void isValidJsonFile_data();
    void isValidJsonFile();
    void updateJsonFileMergesTopLevel();
    void updateJsonFileRefusesBadInput_data();
    void updateJsonFileRefusesBadInput();
    void updateJsonFileKeepsMainOnFullDisk();
    void commitSaveFileKeepsTargetOnFullDisk();
    void renameOverReplacesInOneStep();
    void makePathDurablyMakesTheMissingFolders();
    void deleteFilesFromList();
    void deleteFilesFromListRemovesNamesStartingWithAColonFromItsFolder();
    void readTextFile();
    void searchAndDeleteTemplates();
    void privateRuntimeFolder_data();
    void privateRuntimeFolder();
    void privateStationFolderIsTheStationsOwn();
};

// These paths are not created by the test; the answer has to come from the paths alone.
void TestFileUtilities::isFileInDirectoryTree_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("inside");

    QTest::newRow("file below") << "/data/media"
                                << "/data/media/sub/a.png" << true;
    // The folder counts as part of its own tree.
    QTest::newRow("the folder itself") << "/data/media"
                                       << "/data/media" << true;
    QTest::newRow("trailing separator") << "/data/media/"
                                        << "/data/media/a.png" << true;
    // Comparing the beginnings of the texts would accept this one, since "/data/media2" starts
    // with "/data/media". The match has to end at a separator.
    QTest::newRow("sibling extending the name") << "/data/media"
                                                << "/data/media2/a.png" << false;
    // The dots are resolved before the comparison: this is "/data/a.png". In the next row they
    // lead back in, and the file counts as inside.
    QTest::newRow("climbing out") << "/data/media"
                                  << "/data/media/../a.png" << false;
    QTest::newRow("climbing out and back") << "/data/media"
                                           << "/data/media/../media/a.png" << true;
    // Relative to the folder this path begins with two dots, but they are part of a name and do
    // not climb.
    QTest::newRow("name beginning with dots") << "/data/media"
                                              << "/data/media/..notes" << true;
    QTest::newRow("case differs") << "/data/media"
                                  << "/data/Media/a.png" << false;
    QTest::newRow("parent folder") << "/data/media"
                                   << "/data" << false;
}

void TestFileUtilities::isFileInDirectoryTree()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, inside);

    // Folder and file may each be given as text or as a Qt object. The four overloads must agree
    // on every row.
    QCOMPARE(::isFileInDirectoryTree(QDir(folder), QFileInfo(file)), inside);
    QCOMPARE(::isFileInDirectoryTree(folder, file), inside);
    QCOMPARE(::isFileInDirectoryTree(folder, QFileInfo(file)), inside);
    QCOMPARE(::isFileInDirectoryTree(QDir(folder), file), inside);
}

// The function puts folder and name together as they stand, with one separator between them, and
// does not interpret a leading colon.
void TestFileUtilities::entryPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain") << "/data/media" << "logo.png" << "/data/media/logo.png";
    // QDir::filePath() gives these back alone, as paths of Qt's resources.
    QTest::newRow("starting with ':'") << "/data/media" << ":logo.png" << "/data/media/:logo.png";
    QTest::newRow("resource prefix") << "/data/media" << ":/logo.png" << "/data/media/:/logo.png";
    QTest::newRow("folder ending with a separator") << "/data/media/" << ":x" << "/data/media/:x";
    // No folder is no place: neither the working folder nor the root.
    QTest::newRow("no folder") << "" << ":x" << "";
}

void TestFileUtilities::entryPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(::entryPath(folder, name), path);
}

// Only the visible files directly in the source are copied. A file of the same name in the
// destination is first moved aside to a name ending in ".bak".
void TestFileUtilities::copyFilesBacksUpAndSkipsFolders()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("in/x.json"), "new");
    station.writeFile(QStringLiteral("in/y.txt"), "y");
    station.writeFile(QStringLiteral("in/.hidden"), "h");
    station.writeFile(QStringLiteral("in/sub/z.json"), "z");
    station.writeFile(QStringLiteral("out/x.json"), "old");
    // An older backup gives way to the newer one.
    station.writeFile(QStringLiteral("out/x.json.bak"), "older");

    LogCapture capture;
    // A null filter lets every name through, so what is left out below is left out by the
    // function's own rules.
    copyFiles(station.filePath(QStringLiteral("in")), station.filePath(QStringLiteral("out")), nullptr);

    QCOMPARE(station.readFile(QStringLiteral("out/x.json")), QByteArray("new"));
    QCOMPARE(station.readFile(QStringLiteral("out/x.json.bak")), QByteArray("old"));
    QCOMPARE(station.readFile(QStringLiteral("out/y.txt")), QByteArray("y"));
    // Neither the hidden file nor the subfolder is taken along, and no empty folder is made for
    // the latter.
    QVERIFY(!QFile::exists(station.filePath(QStringLiteral("out/.hidden"))));
    QVERIFY(!QFile::exists(station.filePath(QStringLiteral("out/sub"))));
    // Replacing an older backup is the normal course and is not logged as an error.
    QVERIFY(capture.linesContaining(QStringLiteral("ERROR")).isEmpty());
}

void TestFileUtilities::copyFilesThroughFilter()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("in/x.json"), "x");
    station.writeFile(QStringLiteral("in/y.txt"), "y");

    // A missing destination is made with its parents.
    copyFiles(station.filePath(QStringLiteral("in")), station.filePath(QStringLiteral("out/deep")), acceptJsonOnly);

    // The whole listing is compared, so y.txt would show up if the filter had been ignored.
    QCOMPARE(QDir(station.filePath(QStringLiteral("out/deep"))).entryList(QDir::Files),
        QStringList { QStringLiteral("x.json") });
}

void TestFileUtilities::copyFilesGoesOnAfterFailedBackup()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("in/a.json"), "new a");
    station.writeFile(QStringLiteral("in/b.json"), "new b");
    station.writeFile(QStringLiteral("out/a.json"), "old a");
    // A non-empty folder in the backup's place makes the backup of a.json fail.
    station.writeFile(QStringLiteral("out/a.json.bak/keep"), "k");

    LogCapture capture;
    copyFiles(station.filePath(QStringLiteral("in")), station.filePath(QStringLiteral("out")), nullptr);

    // Without a backup the old contents would be lost, so a.json is left as it was. The failure
    // stays with that one file, and b.json is still copied.
    QCOMPARE(station.readFile(QStringLiteral("out/a.json")), QByteArray("old a"));
    QCOMPARE(station.readFile(QStringLiteral("out/b.json")), QByteArray("new b"));
    // One failure gives one message. The copy of a.json is not reported as failed too, because the
    // file is passed over once its backup has failed.
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failed to save file:")), 1);
    QVERIFY(!capture.contains(QStringLiteral("ERROR: File copy failed:")));
}

void TestFileUtilities::copyFilesCannotCreateDestination()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("in/a.json"), "a");
    // A plain file stands where a parent folder would be needed, so creating the destination fails
    // whatever rights the user has.
    const QString blocker = station.writeFile(QStringLiteral("plain"), "not a folder");
    const QString destination = blocker + QStringLiteral("/out");

    LogCapture capture;
    copyFiles(station.filePath(QStringLiteral("in")), destination, nullptr);

    verifyStaticLine(capture, QStringLiteral("ERROR: Unable to create destination directory:"), destination);
    QCOMPARE(station.readFile(QStringLiteral("plain")), QByteArray("not a folder"));
}

// Qt takes a path that begins with ":" for one of its resources, and QDir::filePath() hands such a
// name back without the folder. The copy has to build its paths another way, on the source side
// and on the destination side.
void TestFileUtilities::copyFilesTakesNamesStartingWithAColonFromItsSource()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("in/:x.json"), "in the source");
    // Names that lost their folder would be looked up or written in the working folder of the
    // process. This object lets the test see what appears there.
    WorkingFolder working;
    QVERIFY(working.isValid());

    LogCapture capture;
    copyFiles(station.filePath(QStringLiteral("in")), station.filePath(QStringLiteral("out")), nullptr);

    QCOMPARE(station.readFile(QStringLiteral("out/:x.json")), QByteArray("in the source"));
    QCOMPARE(working.strays(), QStringList());
    QCOMPARE(capture.count(QStringLiteral("ERROR")), 0);
}

void TestFileUtilities::getFilesFromDir()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("logs/.hidden.log"), "");
    const QString visible = station.writeFile(QStringLiteral("logs/a.log"), "");
    station.writeFile(QStringLiteral("logs/b.txt"), "");
    station.writeFile(QStringLiteral("logs/sub/c.log"), "");
    const QString folder = station.filePath(QStringLiteral("logs"));

    // The pattern is a regular expression applied to the file name only. The folder itself is
    // called "logs", so matching whole paths would let b.txt in too. The hidden file and the one
    // in the subfolder are left out, and the result is an absolute path.
    QCOMPARE(::getFilesFromDir(folder, QStringLiteral("log")), QStringList { QFileInfo(visible).absoluteFilePath() });
    // The pattern may match anywhere in the name.
    QCOMPARE(::getFilesFromDir(folder, QStringLiteral("^a")).size(), 1);
    // No name begins with "log", although "log" occurs in a.log: an anchor refers to the start of
    // the name.
    QVERIFY(::getFilesFromDir(folder, QStringLiteral("^log")).isEmpty());

    LogCapture capture;
    // The bracket is never closed, so this is no valid expression. The result is empty, as for a
    // pattern without a match, and only the log tells the two apart.
    QVERIFY(::getFilesFromDir(folder, QStringLiteral("(log")).isEmpty());
    verifyStaticLine(capture, QStringLiteral("ERROR: Invalid file name pattern:"), QStringLiteral("(log"));
}

void TestFileUtilities::getFilesRecursively_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("no trailing separator") << QString();
    // The paths in the result have to be the same as without the separator, with no doubled "/" in
    // them.
    QTest::newRow("trailing separator") << QStringLiteral("/");
}

void TestFileUtilities::getFilesRecursively()
{
    QFETCH(QString, separator);

    TemporaryStation station;
    station.writeFile(QStringLiteral("root/z.json"), "");
    station.writeFile(QStringLiteral("root/a/b.json"), "");
    station.writeFile(QStringLiteral("root/a/c.txt"), "");
    station.writeFile(QStringLiteral("root/B/d.json"), "");
    station.writeFile(QStringLiteral("root/a/deeper/e.json"), "");
    const QString root = station.filePath(QStringLiteral("root"));

    // Subtrees first, each level sorted case-sensitively ("B" before "a").
    const QStringList expected {
        root + QStringLiteral("/B/d.json"),
        root + QStringLiteral("/a/deeper/e.json"),
        root + QStringLiteral("/a/b.json"),
        root + QStringLiteral("/z.json"),
    };
    // "a/deeper/e.json" comes before "a/b.json" because a folder's subfolders are gone through
    // before its own files. c.txt is held back by the name filter.
    QCOMPARE(::getFilesRecursively(root + separator, { QStringLiteral("*.json") }), expected);
    // Without name filters all five files are found, c.txt included.
    QCOMPARE(::getFilesRecursively(root + separator).size(), 5);
}

void TestFileUtilities::getFilesRecursivelyStopsAtLinkLoops()
{
    TemporaryStation station;
    const QString file = station.writeFile(QStringLiteral("root/a/b.json"), "");
    const QString root = station.filePath(QStringLiteral("root"));
    // The link leads from inside the tree back to its root, so a search that follows links would
    // go round through "a/loop/a/loop" and so on.
    QVERIFY(QFile::link(root, station.filePath(QStringLiteral("root/a/loop"))));

    // The file is listed once, under its direct path, and not a second time through the link.
    QCOMPARE(::getFilesRecursively(root, { QStringLiteral("*.json") }), QStringList { file });
}

// The new number is one more than the largest that follows "_" in a sibling with the same base
// name and the same suffix; with no such sibling it is 1.
void TestFileUtilities::incrementFileName_data()
{
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // 10 is the largest number, so 11 follows. Counting the three files, or sorting the names as
    // text with "run_2" last, would lead to a name that is too low.
    QTest::newRow("largest number, not the count") << QStringList { "run.pdf", "run_2.pdf", "run_10.pdf" } << "run.pdf"
                                                   << "run_11.pdf";
    QTest::newRow("no numbered sibling") << QStringList { "run.pdf" } << "run.pdf"
                                         << "run_1.pdf";
    QTest::newRow("file itself missing") << QStringList() << "run.pdf"
                                         << "run_1.pdf";
    QTest::newRow("other suffix does not count") << QStringList { "run_5.csv" } << "run.pdf"
                                                 << "run_1.pdf";
    // The number in the given name belongs to its base name. The result continues from "run_3" and
    // does not step on to "run_4".
    QTest::newRow("numbered name itself") << QStringList { "run_3.pdf" } << "run_3.pdf"
                                          << "run_3_1.pdf";
    // 99999999999 does not fit an int and counts as 0, so the 4 of the other file decides: 4 + 1 =
    // 5.
    QTest::newRow("number too large counts as 0") << QStringList { "run_99999999999.pdf", "run_4.pdf" } << "run.pdf"
                                                  << "run_5.pdf";
    // Brackets are special in regular expressions. Here they are part of the name, so "SN(1)_4"
    // has to be found.
    QTest::newRow("brackets taken literally") << QStringList { "SN(1).pdf", "SN(1)_4.pdf" } << "SN(1).pdf"
                                              << "SN(1)_5.pdf";
    // The opposite case: read as a group, "SN(1)" would match "SN1" and the result would be number
    // 8.
    QTest::newRow("brackets are no group") << QStringList { "SN1_7.pdf" } << "SN(1).pdf"
                                           << "SN(1)_1.pdf";
    // The suffix starts at the first point of the name. "a+b_8.gz" has another suffix than
    // ".tar.gz" and is passed over, so 4 follows 3. The "+" in the name is literal as well.
    QTest::newRow("complete suffix") << QStringList { "a+b_3.tar.gz", "a+b_8.gz" } << "a+b.tar.gz"
                                     << "a+b_4.tar.gz";
    // Without a suffix only siblings without one count: 2 gives 3, and the 9 belongs to a .txt
    // file.
    QTest::newRow("no suffix") << QStringList { "notes_2", "notes_9.txt" } << "notes"
                               << "notes_3";
}

void TestFileUtilities::incrementFileName()
{
    QFETCH(QStringList, siblings);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("reports"));
    for (const QString &sibling : siblings)
        station.writeFile(QStringLiteral("reports/") + sibling, "");

    QCOMPARE(::incrementFileName(folder + QLatin1Char('/') + name), folder + QLatin1Char('/') + expected);
    // The function only works out a free name. The file is not created, so two calls without a
    // file made in between give the same name.
    QVERIFY(!QFile::exists(folder + QLatin1Char('/') + expected));
}

void TestFileUtilities::testReadOnlyFolderAccess()
{
    TemporaryStation station;
    station.makeFolder(QStringLiteral("empty/sub"));
    station.writeFile(QStringLiteral("full/sub/a.txt"), "a");

    LogCapture capture;
    // A folder counts as readable only if a file is found somewhere below it. An empty subfolder
    // is not enough, so an empty tree is refused like a missing one.
    QVERIFY(!::testReadOnlyFolderAccess(station.filePath(QStringLiteral("empty"))));
    QVERIFY(!::testReadOnlyFolderAccess(station.filePath(QStringLiteral("missing"))));
    // The only file lies one level down, so the search has to go into subfolders.
    QVERIFY(::testReadOnlyFolderAccess(station.filePath(QStringLiteral("full"))));
    // Both refusals pass silently; reporting them is up to the caller.
    QVERIFY(capture.lines().isEmpty());
}

void TestFileUtilities::testReadWriteFolderAccess()
{
    TemporaryStation station;
    const QString folder = station.makeFolder(QStringLiteral("share"));

    LogCapture capture;
    QVERIFY(::testReadWriteFolderAccess(folder));
    // The check writes a file of this name to try the folder and has to take it away again. The
    // listing below includes hidden entries, so a leftover under another name would be noticed
    // too.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/test_folder_access.txt")));
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(capture.lines().isEmpty());
}

void TestFileUtilities::testReadWriteFolderAccessRefused()
{
    TemporaryStation station;
    // The path runs through a plain file, so writing fails even for a user whom mode bits do not
    // stop.
    const QString folder = station.writeFile(QStringLiteral("plain"), "x") + QStringLiteral("/share");

    LogCapture capture;
    QVERIFY(!::testReadWriteFolderAccess(folder));
    verifyStaticLine(capture, QStringLiteral("ERROR: failure to write a file into the folder"), folder);
    // One failed attempt gives one error line, not one for each step that could not be done.
    QCOMPARE(capture.count(QStringLiteral("ERROR")), 1);
}

// A file is valid if it parses, whether it holds an object or an array. An empty file is not.
void TestFileUtilities::isValidJsonFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    QTest::newRow("object") << QByteArray("{\"a\": 1}") << true << QString();
    QTest::newRow("array") << QByteArray("[1, 2]") << true << QString();
    QTest::newRow("broken") << QByteArray("{\"a\": ") << false << "ERROR: Cannot parse JSON file:";
    QTest::newRow("empty") << QByteArray() << false << "ERROR: Cannot parse JSON file:";
    // The contents of this row are not used: the test recognises the row by its name and does not
    // write the file. Its message differs from that of the empty file.
    QTest::newRow("missing") << QByteArray() << false << "ERROR: Cannot open json file:";
}

void TestFileUtilities::isValidJsonFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, valid);
    QFETCH(QString, message);

    TemporaryStation station;
    QString path = station.filePath(QStringLiteral("file.json"));
    if (QTest::currentDataTag() != QLatin1String("missing"))
        path = station.writeFile(QStringLiteral("file.json"), contents);

    LogCapture capture;
    QCOMPARE(::isValidJsonFile(path), valid);
    if (valid)
        QVERIFY(capture.lines().isEmpty());
    else
        QCOMPARE(capture.count(message), 1);
}

// Keys of the update replace keys of the main file at the top level only. Here "b" becomes {"y":
// 2} and its old entry "x" is gone, "a" stays and "c" is added.
void TestFileUtilities::updateJsonFileMergesTopLevel()
{
    TemporaryStation station;
    const QByteArray update = R"({"b": {"y": 2}, "c": 3})";
    const QString updatePath = station.writeFile(QStringLiteral("config_update.json"), update);
    const QString mainPath = station.writeFile(QStringLiteral("config_system.json"), R"({"a": 1, "b": {"x": 1}})");

    LogCapture capture;
    QCOMPARE(updateJsonFile(updatePath, mainPath), true);

    QCOMPARE(jsonObject(station.readFile(QStringLiteral("config_system.json"))),
        jsonObject(R"({"a": 1, "b": {"y": 2}, "c": 3})"));
    // The callers delete the update file themselves.
    QCOMPARE(station.readFile(QStringLiteral("config_update.json")), update);
    QVERIFY(capture.lines().isEmpty());
    // Nothing but the two files: the save file left no temporary behind.
    QCOMPARE(QDir(station.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The test reads the row names: one that begins with "update" expects the error to name the update
// file, another the main file, and the two "missing" rows are matched in full. Renaming a row can
// therefore change what it checks.
void TestFileUtilities::updateJsonFileRefusesBadInput_data()
{
    QTest::addColumn<QByteArray>("update");
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QString>("message");

    const QByteArray goodUpdate = R"({"c": 3})";
    const QByteArray goodMain = R"({"a": 1})";
    QTest::newRow("main holds an array") << goodUpdate << QByteArray("[1]") << "ERROR: Cannot parse main file:";
    QTest::newRow("main is bad JSON") << goodUpdate << QByteArray("{\"a\": 1,") << "ERROR: Cannot parse main file:";
    // An empty main file is an error and is not treated as an empty object to be filled.
    QTest::newRow("main is empty") << goodUpdate << QByteArray() << "ERROR: Cannot parse main file:";
    QTest::newRow("update holds an array") << QByteArray("[1]") << goodMain << "ERROR: Cannot parse update file:";
    QTest::newRow("update is bad JSON") << QByteArray("{\"c\"") << goodMain << "ERROR: Cannot parse update file:";
    QTest::newRow("update missing") << QByteArray() << goodMain << "ERROR: Cannot open update file:";
    QTest::newRow("main missing") << goodUpdate << QByteArray() << "ERROR: Cannot open main file:";
}

void TestFileUtilities::updateJsonFileRefusesBadInput()
{
    QFETCH(QByteArray, update);
    QFETCH(QByteArray, main);
    QFETCH(QString, message);

    TemporaryStation station;
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString updatePath = tag == QLatin1String("update missing")
        ? station.filePath(QStringLiteral("config_update.json"))
        : station.writeFile(QStringLiteral("config_update.json"), update);
    const QString mainPath = tag == QLatin1String("main missing")
        ? station.filePath(QStringLiteral("config_system.json"))
        : station.writeFile(QStringLiteral("config_system.json"), main);

    LogCapture capture;
    QCOMPARE(updateJsonFile(updatePath, mainPath), false);

    verifyStaticLine(capture, message, tag.startsWith(QLatin1String("update")) ? updatePath : mainPath);
    // A refused update must leave the main file as it was, byte for byte; where there was none,
    // none may be created.
    if (tag == QLatin1String("main missing"))
        QVERIFY(!QFile::exists(mainPath));
    else
        QCOMPARE(station.readFile(QStringLiteral("config_system.json")), main);
}

void TestFileUtilities::updateJsonFileKeepsMainOnFullDisk()
{
    // Run by its own test entry, which mounts a 1 MiB tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    TemporaryStation station;
    // 2 MiB cannot fit on the 1 MiB mount. The update file itself lies in the station's folder,
    // outside the mount, so only the writing of the merged file runs out of space.
    const QByteArray hugeValue(2 * 1024 * 1024, 'x');
    const QString updatePath
        = station.writeFile(QStringLiteral("config_update.json"), "{\"big\": \"" + hugeValue + "\"}");
    const QString mainPath = mountPoint + QStringLiteral("/config_system.json");
    const QByteArray main = R"({"a": 1, "b": {"x": 1}})";
    {
        // The braces end the life of this QFile, so its contents are flushed and the file is
        // closed before updateJsonFile() reads it.
        QFile file(mainPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(main), qint64(main.size()));
    }

    LogCapture capture;
    QCOMPARE(updateJsonFile(updatePath, mainPath), false);

    // The merged file does not fit: the old one stays whole, and no
    // half-written temporary is left beside it.
    QFile file(mainPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), main);
    QCOMPARE(
        QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("config_system.json") });
    QCOMPARE(capture.count(QStringLiteral("ERROR: Cannot write main file:")), 1);
    // The other full-disk test lists the whole mount and expects only its own files there.
    QVERIFY(QFile::remove(mainPath));
}

// What these put on the disk, a power cut after they return keeps: the
// recorded run of the station replays it (tst_station_kills); here what
// the station sees of them.
void TestFileUtilities::renameOverReplacesInOneStep()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("report.pdf"));
    const QString built = folder.filePath(QStringLiteral("report_merged.pdf"));
    // Each file object ends with its pass of the loop, which flushes and closes it; the rename has
    // to find complete contents.
    for (const auto &file : { qMakePair(target, QByteArray("rendered")), qMakePair(built, QByteArray("merged")) }) {
        QFile written(file.first);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file.second) == file.second.size());
    }
    QVERIFY(renameOver(built, target));
    QFile replaced(target);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QCOMPARE(replaced.readAll(), QByteArray("merged"));
    // The source is moved, not copied, so its old name has to be gone.
    QVERIFY(!QFileInfo::exists(built));

    // Cleared first, so that the value checked afterwards comes from this call. On failure errno
    // carries the reason to the caller, so the function must not overwrite it on its way out.
    errno = 0;
    QVERIFY(!renameOver(folder.filePath(QStringLiteral("missing.pdf")), target));
    QCOMPARE(errno, ENOENT);
    // A failed replacement leaves the old target in place.
    QVERIFY(QFileInfo::exists(target));
}

void TestFileUtilities::makePathDurablyMakesTheMissingFolders()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // None of these four levels exists yet, so each has to be made in turn from the top.
    const QString deep = folder.filePath(QStringLiteral("media/internal_storage/reports/database"));
    QVERIFY(makePathDurably(deep));
    QVERIFY(QFileInfo(deep).isDir());
    // A folder that is already there counts as success, so callers need not test for it first.
    QVERIFY(makePathDurably(deep));
    // Below a file nothing can be made.
    QFile file(folder.filePath(QStringLiteral("plain")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!makePathDurably(folder.filePath(QStringLiteral("plain/below"))));
    // An empty path names no folder and is refused rather than taken as the working folder.
    QVERIFY(!makePathDurably(QString()));
}

// QSaveFile writes to a temporary file beside the target and puts it in the target's place only on
// commit. The test checks that commitSaveFile() notices a late write error and leaves the old
// target alone.
void TestFileUtilities::commitSaveFileKeepsTargetOnFullDisk()
{
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    const QString targetPath = mountPoint + QStringLiteral("/target.txt");
    const QByteArray old("old content");
    {
        QFile target(targetPath);
        QVERIFY(target.open(QIODevice::WriteOnly));
        QCOMPARE(target.write(old), qint64(old.size()));
    }
    // Fill the file system, then give the save file less than its buffer
    // holds: write() succeeds, and only flushing the buffer hits the full disk.
    const QString fillerPath = mountPoint + QStringLiteral("/filler");
    {
        QFile filler(fillerPath);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        // Flushing after each 64 KiB block brings the error to light in this loop rather than when
        // the file is closed. A mount of 1 MiB is full after 16 blocks at the latest.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    QSaveFile file(targetPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("new content"), qint64(11));
    // The write above reported success for all 11 bytes, so this return value is the caller's
    // first sign that nothing was saved.
    QVERIFY(!commitSaveFile(file));

    QFile target(targetPath);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), old);
    // The listing is sorted by name and includes hidden files, so an abandoned temporary of the
    // save file would appear in it.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
        QStringList({ QStringLiteral("filler"), QStringLiteral("target.txt") }));
    QVERIFY(QFile::remove(fillerPath));
    QVERIFY(QFile::remove(targetPath));
}

// Bare names are taken from the given folder, while an absolute path is used as it stands, even if
// it leads elsewhere. One entry that cannot be removed does not stop the rest: the absolute path
// comes after the failing one and is still deleted.
void TestFileUtilities::deleteFilesFromList()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("folder/a.atti"), "a");
    const QString absolute = station.writeFile(QStringLiteral("elsewhere/b.atti"), "b");
    station.writeFile(QStringLiteral("folder/keep.atti"), "k");
    // A non-empty folder cannot be removed as a file.
    station.writeFile(QStringLiteral("folder/busy.atti/inner"), "i");
    const QString folder = station.filePath(QStringLiteral("folder"));

    LogCapture capture;
    ::deleteFilesFromList(
        folder, { QStringLiteral("a.atti"), QStringLiteral("missing.atti"), QStringLiteral("busy.atti"), absolute });

    QVERIFY(!QFile::exists(folder + QStringLiteral("/a.atti")));
    QVERIFY(!QFile::exists(absolute));
    QVERIFY(QFile::exists(folder + QStringLiteral("/keep.atti")));
    // A name that does not exist counts as deleted already and is not logged. The only error line
    // concerns the folder that cannot be removed.
    verifyStaticLine(capture, QStringLiteral("ERROR: cannot delete file:"), QStringLiteral("busy.atti"));
    QCOMPARE(capture.count(QStringLiteral("ERROR")), 1);
}

// The same rule as for copying: a leading colon must not turn the name into a resource path or
// detach it from its folder.
void TestFileUtilities::deleteFilesFromListRemovesNamesStartingWithAColonFromItsFolder()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("folder/:a.atti"), "a");
    WorkingFolder working;
    QVERIFY(working.isValid());
    // A file of the same name in the working folder is not the folder's.
    QFile other(QStringLiteral("./:a.atti"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    ::deleteFilesFromList(station.filePath(QStringLiteral("folder")), { QStringLiteral(":a.atti") });

    QVERIFY(!QFile::exists(station.filePath(QStringLiteral("folder/:a.atti"))));
    // The file in the working folder survives, so the deletion went to the right place and not to
    // both.
    QCOMPARE(working.strays(), QStringList { QStringLiteral(":a.atti") });
}

void TestFileUtilities::readTextFile()
{
    TemporaryStation station;
    const QString word = station.writeFile(QStringLiteral("word.txt"), "  word\n");
    // White space at both ends goes, tab and line end included, while the blank between the words
    // stays. The accented letter shows that the bytes are read as UTF-8.
    const QString utf8 = station.writeFile(QStringLiteral("utf8.txt"), "\tdébut fin \r\n");
    const QString empty = station.writeFile(QStringLiteral("empty.txt"), "");

    QCOMPARE(::readTextFile(word), QStringLiteral("word"));
    QCOMPARE(::readTextFile(utf8), QString::fromUtf8("début fin"));
    // An empty file gives an empty string that is not null; a file that cannot be read gives a
    // null one. isEmpty() is true for both, so a caller who cares has to ask isNull().
    QVERIFY(!::readTextFile(empty).isNull());
    QVERIFY(::readTextFile(empty).isEmpty());
    QVERIFY(::readTextFile(station.filePath(QStringLiteral("missing.txt"))).isNull());
}

void TestFileUtilities::searchAndDeleteTemplates()
{
    // The topology editor finds the old templates of a node by name and
    // deletes them with the bare names it got back.
    TemporaryStation station;
    station.writeFile(QStringLiteral("templates/a.atti"), "other node");
    station.writeFile(QStringLiteral("templates/b.atti"), "points of Arm_1_left");
    station.writeFile(QStringLiteral("templates/c.txt"), "points of Arm_1_left");
    station.writeFile(QStringLiteral("templates/d.atti"), "points of arm_1_left");
    const QString folder = station.filePath(QStringLiteral("templates"));

    // The search looks for the text inside the files, in exact case, so d.atti with its small
    // "arm" does not match, and c.txt is held back by the name filter. The result holds bare
    // names, which the deletion below joins to the folder again.
    const QStringList found = ::searchStringInFiles(folder, QStringLiteral("Arm_1_"), { QStringLiteral("*.atti") });
    QCOMPARE(found, QStringList { QStringLiteral("b.atti") });

    ::deleteFilesFromList(folder, found);
    // The extra brackets keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
        (QStringList { QStringLiteral("a.atti"), QStringLiteral("c.txt"), QStringLiteral("d.atti") }));
    // A missing folder gives no matches, just like a folder in which nothing is found.
    QVERIFY(::searchStringInFiles(station.filePath(QStringLiteral("missing")), QStringLiteral("x"), {}).isEmpty());
}

// Working files of open sequences: a folder only this user may enter,
// whatever the runtime folder and the temporary folder hold already.
void TestFileUtilities::privateRuntimeFolder_data()
{
    QTest::addColumn<QString>("runtime"); // "private", "shared" (0755) or "unset"
    QTest::addColumn<QString>("taken"); // what stands at "<temp>/stationapp-<uid>": "", "folder of 0755", "link"
    QTest::addColumn<QString>("expected"); // "runtime", "temporary" or "unique"

    // The candidates in order of preference: the runtime folder if it is private, then a fixed
    // name with the user's id in the temporary folder, then a new folder under a name not used
    // before.
    QTest::newRow("the user's runtime folder") << "private" << "" << "runtime";
    QTest::newRow("a runtime folder others may enter") << "shared" << "" << "temporary";
    QTest::newRow("no runtime folder") << "unset" << "" << "temporary";
    // A folder already standing at the fixed name is used only if others are kept out of it. Here
    // it is passed over, although it belongs to the same user.
    QTest::newRow("the temporary name open to others") << "unset" << "folder of 0755" << "unique";
    QTest::newRow("the temporary name a link elsewhere") << "unset" << "link" << "unique";
}

void TestFileUtilities::privateRuntimeFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, taken);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The environment belongs to the whole process, so the values are kept here and put back right
    // after the call. Putting them back later would leave them changed whenever a check fails,
    // since a failing check returns from the test at once.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    const QString runtimeFolder = root.filePath(QStringLiteral("runtime"));
    const QString temporaryFolder = root.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(runtimeFolder) && QDir().mkpath(temporaryFolder));
    // The mode is set explicitly because the one mkpath() gives depends on the umask of the
    // process.
    QVERIFY(::chmod(QFile::encodeName(runtimeFolder).constData(), runtime == QLatin1String("shared") ? 0755 : 0700) == 0);
    if (runtime == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
    const QString named = QDir(temporaryFolder).filePath(QStringLiteral("stationapp-%1").arg(::getuid()));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    if (taken == QLatin1String("folder of 0755")) {
        QVERIFY(QDir().mkpath(named));
        QVERIFY(::chmod(QFile::encodeName(named).constData(), 0755) == 0);
    } else if (taken == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(elsewhere));
        // The link's target is private and belongs to the user, so nothing but its being a link
        // can rule it out.
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
        QVERIFY(QFile::link(elsewhere, named));
    }

    // Asked directly because it has to look at the environment of each row. privateRuntimeFolder()
    // gives one folder for the whole process and could not show the differences.
    const QString folder = findPrivateRuntimeFolder();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemporary);

    QVERIFY(!folder.isEmpty());
    // Inside the runtime folder a plain name is enough, as that folder belongs to one user. The
    // temporary folder may be shared, so there the name carries the user's id. A unique folder can
    // only be recognised by its place and by not having the fixed name.
    if (expected == QLatin1String("runtime"))
        QCOMPARE(folder, QDir(runtimeFolder).filePath(QStringLiteral("stationapp")));
    else if (expected == QLatin1String("temporary"))
        QCOMPARE(folder, named);
    else
        QVERIFY2(folder != named && QFileInfo(folder).dir().path() == temporaryFolder, qPrintable(folder));
    // lstat() does not follow links, so a link to a good folder would fail the test for a
    // directory.
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_uid, ::getuid());
    // The mask removes the bits for the file type and leaves the rights: everything for the owner,
    // nothing for group and others.
    QCOMPARE(int(status.st_mode & 0777), 0700);
    // The same folder at every call of the process.
    QCOMPARE(::privateRuntimeFolder(), ::privateRuntimeFolder());
}

// Several stations may run under one account. Each gets its own folder below the account's private
// one, with the same strict mode, and keeps it for all calls of the process.
void TestFileUtilities::privateStationFolderIsTheStationsOwn()
{
    const QString folder = ::privateStationFolder();
    QVERIFY(!folder.isEmpty());
    // In the account's private folder, under a name of this station's data folder.
    QCOMPARE(QFileInfo(folder).dir().path(), ::privateRuntimeFolder());
    QVERIFY2(QFileInfo(folder).fileName().startsWith(QStringLiteral("station-")), qPrintable(folder));
    // "station-" has 8 characters and 16 more follow, so the name keeps the length of 24 however
    // long the path of the data folder is.
    QCOMPARE(QFileInfo(folder).fileName().size(), 8 + 16);
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), 0700);
    QCOMPARE(::privateStationFolder(), folder);
}

QTEST_GUILESS_MAIN(TestFileUtilities)
#include "tst_d_utilities_files.moc"
