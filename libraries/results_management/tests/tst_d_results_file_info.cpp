/*
 * Tests DResultsFileInfo, which ties a run's serial number, sequence, version and status to the
 * names and folders of its files. The cases go from parsing names and checking input maps, through
 * composing names, paths and filters, to real files in temporary folders and a hand-over between
 * threads. Most objects are built from the map of runData(), so the expected names share the stem
 * A1234_SEQ7_3. Captured log lines serve as evidence where a refusal has to be explained to the
 * user.
 */
#include <results_management/d_results_file_info.h>
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Part of the log line for a rejected file name: parsesFileNames() demands it for each mismatch,
// parsesReportNames() demands that it stays away.
const QString c_noMatch = QStringLiteral("does not match the expected format:");

// With an empty sequenceName the key is left out altogether, which gives the older naming:
// A1234_SEQ7_3_P instead of A1234_SEQ7_3_frontdoor_P. No status is given, so an object built from
// this map starts as P.
QVariantMap runData(const QString &folder, const QString &sequenceName = QStringLiteral("frontdoor"))
{
    QVariantMap data { { "serialNumber", "A1234" }, { "sequenceId", "SEQ7" }, { "sequenceVersion", 3 },
        { "databasesDirectorySavePath", folder } };
    if (!sequenceName.isEmpty())
        data.insert("sequenceName", sequenceName);
    return data;
}

// Leaves a file of one byte, replacing earlier content; the tests that use it look only at names.
// False when the file cannot be opened or written.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Takes a file info in a queued call, on its own thread.
class FileInfoReceiver : public QObject
{
    Q_OBJECT

public:
    // The test's thread polls this while receive() runs on another thread, so each access to the
    // fields takes the mutex.
    bool hasReceived() const
    {
        const QMutexLocker locker(&m_mutex);
        return !m_received.isNull();
    }
    pDResultsFileInfo received() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_received;
    }
    QThread *receivingThread() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_thread;
    }

public slots:
    // Both fields change under one lock: once hasReceived() returns true, the thread is recorded
    // too.
    void receive(const pDResultsFileInfo &info)
    {
        const QMutexLocker locker(&m_mutex);
        m_received = info;
        m_thread = QThread::currentThread();
    }

private:
    // Mutable because the const getters have to lock it.
    mutable QMutex m_mutex;
    pDResultsFileInfo m_received;
    QThread *m_thread = nullptr;
};

} // namespace

// QTest calls the private slots as tests, in the order of declaration. A slot ending in "_data" is
// no test of its own: it fills the table for the slot of the same name, which then runs once for
// each row.
class TestDResultsFileInfo : public QObject
{
    Q_OBJECT

private slots:
    void parsesFileNames_data();
    void parsesFileNames();
    void parsesReportNames_data();
    void parsesReportNames();
    void refusesUnsafeOrIncompleteMaps_data();
    void refusesUnsafeOrIncompleteMaps();
    void createTakesThePartsOfTheFileName();
    void completesFoldersAndStatus_data();
    void completesFoldersAndStatus();
    void composesNamesAndPaths();
    void resolvesPathsAgainstTheirFolder_data();
    void resolvesPathsAgainstTheirFolder();
    void signalsOnlyRealChanges();
    void listsObsoleteCsvFiles();
    void renamesOlderNamingFiles();
    void refusesRenamesThatCannotApply_data();
    void refusesRenamesThatCannotApply();
    void composesWildcardFilters_data();
    void composesWildcardFilters();
    void composesRegexFilters_data();
    void composesRegexFilters();
    void reportsLastModification();
    void describesItselfInDebugOutput();
    void travelsThroughQueuedConnections();
};

// The version is followed by two optional parts, the sequence name and the status letter, and most
// rows settle which of the two a piece of text is.
void TestDResultsFileInfo::parsesFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QStringList>("parts"); // serial, id, version, name, status, extension

    QTest::newRow("new naming") << "A1234_SEQ7_3_frontdoor_O.sqlite" << true
                                << QStringList { "A1234", "SEQ7", "3", "frontdoor", "O", "sqlite" };
    QTest::newRow("older naming") << "A1234_SEQ7_3_P.sqlite" << true
                                  << QStringList { "A1234", "SEQ7", "3", "", "P", "sqlite" };
    // A single letter that is no status counts as the sequence name, so X lands in the name part
    // and the status stays empty.
    QTest::newRow("letter that is no status")
        << "A1234_SEQ7_3_X.sqlite" << true << QStringList { "A1234", "SEQ7", "3", "X", "", "sqlite" };
    // Status letters are case-sensitive when parsed: "o" is a name, "O" a status.
    QTest::newRow("lower-case letter") << "A1234_SEQ7_3_o.sqlite" << true
                                       << QStringList { "A1234", "SEQ7", "3", "o", "", "sqlite" };
    // The parse leaves the status empty; completing it to P is the object's work, as
    // createTakesThePartsOfTheFileName() shows.
    QTest::newRow("no status") << "A1234_SEQ7_3_frontdoor.sqlite" << true
                               << QStringList { "A1234", "SEQ7", "3", "frontdoor", "", "sqlite" };
    QTest::newRow("no extension") << "A1234_SEQ7_3" << true << QStringList { "A1234", "SEQ7", "3", "", "", "" };
    QTest::newRow("report") << "A1234_SEQ7_3_frontdoor.pdf" << true
                            << QStringList { "A1234", "SEQ7", "3", "frontdoor", "", "pdf" };
    // The extension is everything after the dot, hyphen included, so SQLite's journal file still
    // reads as belonging to its run.
    QTest::newRow("journal") << "A1234_SEQ7_3_O.sqlite-journal" << true
                             << QStringList { "A1234", "SEQ7", "3", "", "O", "sqlite-journal" };
    QTest::newRow("version not a number") << "A1234_SEQ7_v3_O.sqlite" << false << QStringList();
    // The underscore separates the parts, so this name would split into serial "A", id "1234" and
    // version "SEQ7", which is no number.
    QTest::newRow("underscore in serial") << "A_1234_SEQ7_3_O.sqlite" << false << QStringList();
    // A plain "$" in a regular expression also matches before a final line break; this row keeps
    // such a name out.
    QTest::newRow("trailing line break") << "A1234_SEQ7_3_O.sqlite\n" << false << QStringList();
}

void TestDResultsFileInfo::parsesFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(bool, matches);
    QFETCH(QStringList, parts);

    StationTest::LogCapture log;
    const QVariantMap data = DResultsFileInfo::extractData(fileName);
    // Checks both directions: a mismatch has to be logged, and a match must not be.
    QCOMPARE(log.contains(c_noMatch), !matches);
    if (!matches) {
        QVERIFY(data.isEmpty());
        // The pattern is named in the line so that a rejected name can be understood.
        QVERIFY(log.contains(QStringLiteral("(?<sequenceVersion>\\d+)")));
        return;
    }
    // In the order of the parts column, because the loop pairs them by index. toString() turns a
    // missing key into an empty text, so "" in a row accepts a missing value as well as an empty
    // one.
    const QStringList keys { "serialNumber", "sequenceId", "sequenceVersion", "sequenceName", "status", "extension" };
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(data.value(keys.at(i)).toString(), parts.at(i));
    QCOMPARE(data.value("fileName").toString(), fileName);
}

// A report is named by its run's base name, then "_<n>" when the run
// already had one; lists read the run from it, and other PDF files of the
// reports folder are no fault worth a log line.
void TestDResultsFileInfo::parsesReportNames_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QStringList>("parts"); // serial, id, version, name, status, copy; empty: no match

    QTest::newRow("run's report") << "A1234_SEQ7_3_frontdoor" << QStringList { "A1234", "SEQ7", "3", "frontdoor", "", "" };
    // A number after the sequence name is the copy: "frontdoor_2" gives the name "frontdoor" and
    // copy 2.
    QTest::newRow("second report") << "A1234_SEQ7_3_frontdoor_2"
                                   << QStringList { "A1234", "SEQ7", "3", "frontdoor", "", "2" };
    QTest::newRow("twelfth report") << "A1234_SEQ7_3_frontdoor_12"
                                    << QStringList { "A1234", "SEQ7", "3", "frontdoor", "", "12" };
    QTest::newRow("older naming") << "A1234_SEQ7_3" << QStringList { "A1234", "SEQ7", "3", "", "", "" };
    // Without a sequence name the last number is the version and never a copy: 12 is version 12,
    // not version 1 with copy 2.
    QTest::newRow("older naming, version of two digits")
        << "A1234_SEQ7_12" << QStringList { "A1234", "SEQ7", "12", "", "", "" };
    QTest::newRow("with its status letter") << "A1234_SEQ7_3_frontdoor_K"
                                            << QStringList { "A1234", "SEQ7", "3", "frontdoor", "K", "" };
    // The name part is already taken by "frontdoor", so the "x" cannot become the name as the X
    // did in parsesFileNames(). It shows up in neither name, status nor copy.
    QTest::newRow("letter that is no status") << "A1234_SEQ7_3_frontdoor_x"
                                              << QStringList { "A1234", "SEQ7", "3", "frontdoor", "", "" };
    QTest::newRow("another file") << "manual" << QStringList();
    // The text is a base name, its extension already removed, so a dot does not start an extension
    // here but spoils the match.
    QTest::newRow("dotted name") << "A1234_SEQ7_3_front.door" << QStringList();
}

void TestDResultsFileInfo::parsesReportNames()
{
    QFETCH(QString, baseName);
    QFETCH(QStringList, parts);

    StationTest::LogCapture log;
    const QVariantMap data = DResultsFileInfo::extractReportData(baseName);
    // Stands before the branch so that it also covers the names that do not match.
    QVERIFY(!log.contains(c_noMatch));
    if (parts.isEmpty()) {
        QVERIFY(data.isEmpty());
        return;
    }
    const QStringList keys { "serialNumber", "sequenceId", "sequenceVersion", "sequenceName", "status", "copy" };
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(data.value(keys.at(i)).toString(), parts.at(i));
    QCOMPARE(data.value("fileName").toString(), baseName);
}

// Each row goes through both checkDataValidity() and create(), which have to agree. The refusals
// come from a bad version, from missing keys, or from a part that would lead to another folder.
void TestDResultsFileInfo::refusesUnsafeOrIncompleteMaps_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("logLine");

    const QVariantMap run { { "serialNumber", "A1234" }, { "sequenceId", "SEQ7" }, { "sequenceVersion", 3 } };
    // Works on a copy of the complete run, so each row differs from it in exactly one key.
    auto with = [&run](const QString &key, const QVariant &value) {
        QVariantMap data = run;
        data.insert(key, value);
        return data;
    };
    // The values become parts of file names, so a separator, or "." or ".." as a whole part, would
    // point away from the results folder.
    const QString unsafe = QStringLiteral("holds a path:");

    QTest::newRow("complete") << run << true << QString();
    QTest::newRow("version as text") << with("sequenceVersion", "3") << true << QString();
    // A key with an empty value still counts as present; only a missing key makes the map
    // incomplete.
    QTest::newRow("empty values pass") << with("serialNumber", "") << true << QString();
    // A file name does not excuse a bad version beside it: 0 is refused although the name itself
    // says 1.
    QTest::newRow("version 0 despite a file name") << QVariantMap { { "serialNumber", "A" }, { "sequenceId", "S" },
        { "sequenceVersion", 0 }, { "fileName", "A_S_1_P.sqlite" } }
                                                   << false << "Version property is invalid:";
    QTest::newRow("version not a number") << with("sequenceVersion", "v3") << false << "Version property is invalid:";
    // The check asks only that a file name is there, not that it can be parsed. What becomes of
    // such an object is tested in createTakesThePartsOfTheFileName().
    QTest::newRow("file name alone") << QVariantMap { { "fileName", "not a results file" } } << true << QString();
    QTest::newRow("nothing") << QVariantMap { { "serialNumber", "A1234" } } << false
                             << "At least one required field is missing";
    QTest::newRow("serial climbing out") << with("serialNumber", "../x") << false << unsafe;
    QTest::newRow("serial with a folder") << with("serialNumber", "a/b") << false << unsafe;
    QTest::newRow("serial with a backslash") << with("serialNumber", "a\\b") << false << unsafe;
    // Put together from pieces because a NUL inside a plain literal would end the text after "a".
    QTest::newRow("serial with NUL") << with("serialNumber", QString(QString("a") + QChar(0) + "b")) << false << unsafe;
    QTest::newRow("serial dot") << with("serialNumber", ".") << false << unsafe;
    QTest::newRow("sequence id dot-dot") << with("sequenceId", "..") << false << unsafe;
    QTest::newRow("sequence name with a folder") << with("sequenceName", "x/y") << false << unsafe;
    QTest::newRow("status with a folder") << with("status", "/") << false << unsafe;
    QTest::newRow("file name with a folder") << QVariantMap { { "fileName", "../A_S_1_P.sqlite" } } << false << unsafe;
    // Two dots are refused as a whole part or beside a separator, but not inside a longer text,
    // where they name no parent folder.
    QTest::newRow("dots inside a part") << with("serialNumber", "a..b") << true << QString();
}

void TestDResultsFileInfo::refusesUnsafeOrIncompleteMaps()
{
    QFETCH(QVariantMap, data);
    QFETCH(bool, accepted);
    QFETCH(QString, logLine);

    StationTest::LogCapture log;
    QCOMPARE(DResultsFileInfo::checkDataValidity(data), accepted);
    // An empty logLine only skips this check; it does not demand silence.
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));

    const pDResultsFileInfo info = DResultsFileInfo::create(data);
    QCOMPARE(!info.isNull(), accepted);
    if (!accepted) {
        // Whatever the cause, a refusal also leaves this general line, so a bad version or a path
        // is logged with its own line and this one.
        QVERIFY(log.count("At least one required field is missing") >= 1);
        // An object built around the check still does not count as a run.
        QVERIFY(!DResultsFileInfo(data).isValid());
    }
}

// The parts read from the file name win over the map: serial "other" gives way to "A1234". The
// name has no status letter, so the status becomes P and the composed database name ends in "_P",
// while getFilename() keeps the text as given. The load folder also serves as the save folder, as
// no other was named.
void TestDResultsFileInfo::createTakesThePartsOfTheFileName()
{
    const pDResultsFileInfo info = DResultsFileInfo::create({ { "fileName", "A1234_SEQ7_3_frontdoor.sqlite" },
        { "serialNumber", "other" }, { "databasesDirectoryLoadPath", "/r" } });
    QVERIFY(info);
    QCOMPARE(info->getSerialNumber(), "A1234");
    QCOMPARE(info->getSequenceName(), "frontdoor");
    QCOMPARE(info->getVersion(), 3);
    QCOMPARE(info->getStatus(), "P");
    QCOMPARE(info->getExtension(), "sqlite");
    QCOMPARE(info->getFilename(), "A1234_SEQ7_3_frontdoor.sqlite");
    QCOMPARE(info->getResultsSavePath(), "/r");
    QCOMPARE(info->getDatabaseFileName(false), "A1234_SEQ7_3_frontdoor_P.sqlite");
    QVERIFY(info->isValid());
    QVERIFY(info->isPending());

    StationTest::LogCapture log;
    // A name that cannot be parsed still gives an object, not null, but with empty parts and
    // version 0. Callers have to ask isValid() to tell it from a run.
    const pDResultsFileInfo unparsed = DResultsFileInfo::create({ { "fileName", "notes.txt" } });
    QVERIFY(unparsed);
    QVERIFY(log.contains(c_noMatch));
    QVERIFY(unparsed->getSerialNumber().isEmpty());
    QCOMPARE(unparsed->getVersion(), 0);
    QVERIFY(!unparsed->isValid());
}

void TestDResultsFileInfo::completesFoldersAndStatus_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QStringList>("folders"); // results load, results save, reports load, reports save
    QTest::addColumn<QString>("status");

    // A missing folder is first taken from its counterpart of the same kind, load from save or
    // save from load. Here the load folder for results becomes "/s", and the report folders, with
    // none of their own, follow the database folders.
    QTest::newRow("save folder only") << QVariantMap { { "databasesDirectorySavePath", "/s" } }
                                      << QStringList { "/s", "/s", "/s", "/s" } << "P";
    // Without any report folder each direction follows its own database folder: reports load from
    // "/l" and save to "/s".
    QTest::newRow("database folders, no report folder") << QVariantMap { { "databasesDirectoryLoadPath", "/l" },
        { "databasesDirectorySavePath", "/s" }, { "status", "K" } }
                                                        << QStringList { "/l", "/s", "/l", "/s" } << "K";
    // The report's own load folder comes before the database folders, so reports are saved to "/p"
    // and not to "/l". The empty status counts as missing and becomes P.
    QTest::newRow("report load folder only") << QVariantMap { { "databasesDirectoryLoadPath", "/l" },
        { "pdfReportsDirectoryLoadPath", "/p" }, { "status", "" } }
                                             << QStringList { "/l", "/l", "/p", "/p" } << "P";
    // A status that is not empty is kept as it stands, even when it is none of the known letters.
    QTest::newRow("no folder") << QVariantMap { { "status", "whatever" } } << QStringList { "", "", "", "" }
                               << "whatever";
}

void TestDResultsFileInfo::completesFoldersAndStatus()
{
    QFETCH(QVariantMap, data);
    QFETCH(QStringList, folders);
    QFETCH(QString, status);

    const DResultsFileInfo info(data);
    QCOMPARE(QStringList({ info.getResultsLoadPath(), info.getResultsSavePath(), info.getReportsLoadPath(),
                 info.getReportsSavePath() }),
        folders);
    QCOMPARE(info.getStatus(), status);
}

void TestDResultsFileInfo::composesNamesAndPaths()
{
    QVariantMap data = runData("/results/save");
    data.insert("status", "O");
    data.insert("pdfReportsDirectorySavePath", "/reports/");
    const DResultsFileInfo info(data);

    QCOMPARE(info.getBaseName(), "A1234_SEQ7_3_frontdoor");
    QCOMPARE(info.getDatabaseFileName(false), "A1234_SEQ7_3_frontdoor_O.sqlite");
    QCOMPARE(info.getProdResultsFileName(false), "A1234_SEQ7_3_frontdoor_O.csv");
    // The report name carries no status letter, unlike the database and CSV names, so it stays the
    // same when the status changes. Passing true leaves the extension off.
    QCOMPARE(info.getProdReportFileName(false), "A1234_SEQ7_3_frontdoor.pdf");
    QCOMPARE(info.getProdReportFileName(true), "A1234_SEQ7_3_frontdoor");
    QCOMPARE(info.getResultsBaseName(), "A1234_SEQ7_3_frontdoor_O");
    // An extension the class does not handle gives an empty name. The comparison is
    // case-sensitive, so "SQLITE" fails as well.
    QCOMPARE(info.getFileName("txt", false), QString());
    QCOMPARE(info.getFileName("SQLITE", false), QString());
    QVERIFY(info.isDone() && !info.isPending() && !info.isFail());

    QCOMPARE(info.getDatabaseFilePathToSave(false), "/results/save/A1234_SEQ7_3_frontdoor_O.sqlite");
    QCOMPARE(info.getProdResultsFilePathToSave(true), "/results/save/A1234_SEQ7_3_frontdoor_O");
    // The folder was given as "/reports/"; its trailing slash must not be doubled in the path.
    QCOMPARE(info.getProdReportFilePathToSave(false), "/reports/A1234_SEQ7_3_frontdoor.pdf");
    // Only the save folder for reports was set, so loading falls back on it.
    QCOMPARE(info.getProdReportFilePathToLoad(false), "/reports/A1234_SEQ7_3_frontdoor.pdf");

    const DResultsFileInfo older(runData("/r", QString()));
    QCOMPARE(older.getDatabaseFileName(false), "A1234_SEQ7_3_P.sqlite");
    QCOMPARE(older.getStringVersion(), "3");
}

void TestDResultsFileInfo::resolvesPathsAgainstTheirFolder_data()
{
    // The path type travels as int, which also lets a row pass a number outside the enum.
    QTest::addColumn<int>("pathType");
    QTest::addColumn<QString>("expected");

    const QString current = QDir::currentPath() + "/f.csv";
    QTest::newRow("reports load") << int(DResultsFileInfo::CeReportsLoad) << "/rl/f.csv";
    // The folder is present but empty. Unlike a missing one, it is not filled from the load folder
    // "/rl", and the path resolves against the current directory.
    QTest::newRow("reports save") << int(DResultsFileInfo::CeReportsSave) << current;
    QTest::newRow("results load") << int(DResultsFileInfo::CeResultsLoad) << "/dl/f.csv";
    // A relative folder is made absolute from the current directory.
    QTest::newRow("results save, relative")
        << int(DResultsFileInfo::CeResultsSave) << QDir::currentPath() + "/rel/f.csv";
    // An unknown type is treated like an empty folder.
    QTest::newRow("unknown type") << 7 << current;
}

void TestDResultsFileInfo::resolvesPathsAgainstTheirFolder()
{
    QFETCH(int, pathType);
    QFETCH(QString, expected);

    const DResultsFileInfo info({ { "databasesDirectoryLoadPath", "/dl/" }, { "databasesDirectorySavePath", "rel" },
        { "pdfReportsDirectoryLoadPath", "/rl" }, { "pdfReportsDirectorySavePath", "" } });
    QCOMPARE(info.getFilePath(static_cast<DResultsFileInfo::enPathType>(pathType), "f.csv"), expected);
}

void TestDResultsFileInfo::signalsOnlyRealChanges()
{
    DResultsFileInfo info(runData("/r"));
    QSignalSpy changed(&info, &DResultsFileInfo::sigDResultsFileInfoChanged);

    // The object starts as P, so asking for P again changes nothing: the setter returns false and
    // no signal is sent.
    QVERIFY(!info.setStatusPending());
    QVERIFY(info.setStatusDone());
    QVERIFY(!info.setStatusDone());
    QVERIFY(info.setStatusFail());
    QVERIFY(info.isFail());
    // One signal for done and one for fail; the repeated setStatusDone() added none.
    QCOMPARE(changed.count(), 2);

    QVERIFY(!info.setTitle(QString()));
    // The title is stored in lower case with underscores for spaces, and compared in that form.
    // "front door LEFT" therefore equals the stored "front_door_left" and counts as no change.
    QVERIFY(info.setTitle("Front Door Left"));
    QCOMPARE(info.getTitle(), "front_door_left");
    QVERIFY(!info.setTitle("front door LEFT"));
    QCOMPARE(changed.count(), 3);

    // The folder setters take effect without a signal, so the count stays at 3.
    info.setResultsSavePath("/elsewhere");
    info.setReportsSavePath("/reports");
    QCOMPARE(info.getResultsSavePath(), "/elsewhere");
    QCOMPARE(info.getReportsSavePath(), "/reports");
    QCOMPARE(changed.count(), 3);
}

void TestDResultsFileInfo::listsObsoleteCsvFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DResultsFileInfo info(runData(folder.path()));
    QVERIFY(info.setStatusDone());
    // Only files that exist are listed, so an empty folder gives an empty list.
    QVERIFY(info.getObsoleteResultsLocalPaths().isEmpty());

    for (const QString letter : { "K", "O", "P" })
        QVERIFY(touch(folder.filePath("A1234_SEQ7_3_frontdoor_" + letter + ".csv")));
    QSignalSpy changed(&info, &DResultsFileInfo::sigDResultsFileInfoChanged);
    // The status is O, so the CSV files ending in P and K are obsolete, and the one ending in O is
    // the current file. The list has to come in the order P, K.
    QCOMPARE(info.getObsoleteResultsLocalPaths(),
        QStringList(
            { folder.filePath("A1234_SEQ7_3_frontdoor_P.csv"), folder.filePath("A1234_SEQ7_3_frontdoor_K.csv") }));
    // Asking for the list must leave the status as it was and send no signal.
    QCOMPARE(info.getStatus(), "O");
    QCOMPARE(changed.count(), 0);
}

void TestDResultsFileInfo::renamesOlderNamingFiles()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("load") && QDir(root.path()).mkpath("save"));
    // Separate folders show where each file is looked for: the database in the load folder, the
    // CSV file in the save folder. Both end up in the save folder under the new name.
    const QString load = root.filePath("load");
    const QString save = root.filePath("save");
    QVERIFY(touch(load + "/A1234_SEQ7_3_P.sqlite"));
    QVERIFY(touch(save + "/A1234_SEQ7_3_P.csv"));

    QVariantMap data = runData(save, QString());
    data.insert("databasesDirectoryLoadPath", load);
    DResultsFileInfo info(data);
    QSignalSpy changed(&info, &DResultsFileInfo::sigDResultsFileInfoChanged);

    QVERIFY(info.renameToNewFormat("frontdoor"));
    QCOMPARE(info.getSequenceName(), "frontdoor");
    QVERIFY(!QFile::exists(load + "/A1234_SEQ7_3_P.sqlite"));
    QVERIFY(!QFile::exists(save + "/A1234_SEQ7_3_P.csv"));
    QVERIFY(QFile::exists(save + "/A1234_SEQ7_3_frontdoor_P.sqlite"));
    QVERIFY(QFile::exists(save + "/A1234_SEQ7_3_frontdoor_P.csv"));
    // A successful rename sends no change signal, even though the sequence name is now different.
    QCOMPARE(changed.count(), 0);

    // Without a database to move the rename fails, yet the name is taken.
    DResultsFileInfo empty(runData(save, QString()));
    // The load folder falls back on the save folder here. The database there is already called
    // A1234_SEQ7_3_frontdoor_P.sqlite, so no A1234_SEQ7_3_P.sqlite is found.
    QVERIFY(!empty.renameToNewFormat("reardoor"));
    QCOMPARE(empty.getSequenceName(), "reardoor");
}

void TestDResultsFileInfo::refusesRenamesThatCannotApply_data()
{
    QTest::addColumn<QString>("currentName");
    QTest::addColumn<QString>("newName");

    // A run that already has a name is not renamed again. The other rows start without one, so
    // there it is the new name that causes the refusal.
    QTest::newRow("already named") << "frontdoor"
                                   << "reardoor";
    QTest::newRow("empty new name") << ""
                                    << "";
    QTest::newRow("new name climbing out") << ""
                                           << "../../x";
    QTest::newRow("new name dot-dot") << ""
                                      << "..";
}

void TestDResultsFileInfo::refusesRenamesThatCannotApply()
{
    QFETCH(QString, currentName);
    QFETCH(QString, newName);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DResultsFileInfo info(runData(folder.path(), currentName));
    const QString database = info.getDatabaseFilePathToSave(false);
    // The database exists, so a refusal can only come from the names and not from a missing file.
    QVERIFY(touch(database));

    QVERIFY(!info.renameToNewFormat(newName));
    // A refused name is not taken over, in contrast to a rename that fails for want of a database.
    QCOMPARE(info.getSequenceName(), currentName);
    // The single entry shows that the file was neither renamed nor copied within the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { QFileInfo(database).fileName() });
}

void TestDResultsFileInfo::composesWildcardFilters_data()
{
    QTest::addColumn<QString>("sequenceName");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QStringList>("both");

    // Each open field becomes "*". As the sequence name may be absent, the list holds two
    // patterns, one with four parts for the older naming and one with five for the new; the single
    // form covers only the five parts.
    QTest::newRow("everything open") << ""
                                     << "" << 0 << ""
                                     << "*_*_*_*_*.*" << QStringList { "*_*_*_*.*", "*_*_*_*_*.*" };
    // A given sequence name rules out the older naming, so one pattern is enough.
    QTest::newRow("runs of one sequence")
        << "frontdoor"
        << "" << 3 << ""
        << "*_SEQ7_3_frontdoor_*.sqlite" << QStringList { "*_SEQ7_3_frontdoor_*.sqlite" };
    // A version of 0 or below means any version: -1 becomes "*" here, as 0 does in the first row.
    QTest::newRow("one serial, any version")
        << ""
        << "A1234" << -1 << "O"
        << "A1234_SEQ7_*_*_O.sqlite" << QStringList { "A1234_SEQ7_*_O.sqlite", "A1234_SEQ7_*_*_O.sqlite" };
}

void TestDResultsFileInfo::composesWildcardFilters()
{
    QFETCH(QString, sequenceName);
    QFETCH(QString, serialNumber);
    QFETCH(int, version);
    QFETCH(QString, status);
    QFETCH(QString, single);
    QFETCH(QStringList, both);

    // Extension and sequence id are no columns but follow from the row's tag, so renaming the tag
    // would change the input of the test.
    const bool everythingOpen = QTest::currentDataTag() == QLatin1String("everything open");
    const QString extension = everythingOpen ? QString() : QStringLiteral("sqlite");
    const QString sequenceId = everythingOpen ? QString() : QStringLiteral("SEQ7");
    QCOMPARE(DResultsFileInfo::composeWildcardsFilterName(
                 extension, status, sequenceId, sequenceName, serialNumber, version),
        single);
    QCOMPARE(DResultsFileInfo::composeWildcardsFilterNames(
                 extension, status, sequenceId, sequenceName, serialNumber, version),
        both);
}

void TestDResultsFileInfo::composesRegexFilters_data()
{
    QTest::addColumn<QString>("statusLetters");
    QTest::addColumn<QString>("sequenceName");
    QTest::addColumn<QString>("serialNumberPart");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("refused");

    // Empty arguments leave their groups open: any digits as version, an optional name, any one
    // character as status. The filter works on base names, so the entry with ".sqlite" is refused.
    // "B9_seq7_12_P" passes only because the letter case is ignored.
    QTest::newRow("open") << ""
                          << ""
                          << "" << 0 << "^.*[^_\\.]*(_SEQ7)(_\\d+)(_[^_\\.]+)?(_[^_\\.]{1})$"
                          << QStringList { "A1234_SEQ7_3_frontdoor_O", "B9_seq7_12_P" }
                          << QStringList { "A1234_SEQ8_3_O", "A1234_SEQ7_3_O.sqlite" };
    // The serial part may stand anywhere in the serial: "123" is found in A1234 and X123 but not
    // in A99. The name group stays optional even when a name is given, so the older naming
    // X123_SEQ7_3_K passes, unlike with the wildcard filters. "PK" becomes the set [PK], which
    // refuses O.
    QTest::newRow("closed") << "PK"
                            << "frontdoor"
                            << "123" << 3 << "^.*[^_\\.]*123[^_\\.]*(_SEQ7)(_3)(_frontdoor)?(_[PK])$"
                            << QStringList { "A1234_SEQ7_3_frontdoor_P", "X123_SEQ7_3_K" }
                            << QStringList { "A1234_SEQ7_3_frontdoor_O", "A1234_SEQ7_4_frontdoor_P", "A99_SEQ7_3_P" };
}

void TestDResultsFileInfo::composesRegexFilters()
{
    QFETCH(QString, statusLetters);
    QFETCH(QString, sequenceName);
    QFETCH(QString, serialNumberPart);
    QFETCH(int, version);
    QFETCH(QString, pattern);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, refused);

    const QString composed
        = DResultsFileInfo::composeRegexFilterName(statusLetters, "SEQ7", sequenceName, serialNumberPart, version);
    QCOMPARE(composed, pattern);
    // The sequencer filters the results list with it, ignoring the letter case.
    const QRegularExpression filter(composed, QRegularExpression::CaseInsensitiveOption);
    QVERIFY(filter.isValid());
    for (const QString &name : accepted)
        QVERIFY2(filter.match(name).hasMatch(), qPrintable(name));
    for (const QString &name : refused)
        QVERIFY2(!filter.match(name).hasMatch(), qPrintable(name));
}

void TestDResultsFileInfo::reportsLastModification()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const DResultsFileInfo info(runData(folder.path()));
    // Without a database file the date is invalid, which callers can test for.
    QVERIFY(!info.getLastModifiedDate().isValid());

    // Whole seconds, so that a file system that keeps no fractions still returns an equal time.
    const QDateTime stamp = QDateTime::fromString("2024-05-06T07:08:09Z", Qt::ISODate);
    QFile database(info.getDatabaseFilePathToSave(false));
    QVERIFY(database.open(QIODevice::WriteOnly));
    // setFileTime() needs an open file, so it comes before close().
    QVERIFY(database.setFileTime(stamp, QFileDevice::FileModificationTime));
    database.close();
    QCOMPARE(info.getLastModifiedDate(), stamp);
}

void TestDResultsFileInfo::describesItselfInDebugOutput()
{
    QString text;
    // The temporary QDebug is gone at the end of the statement, so the text is complete on the
    // next line. trimmed() drops the space that QDebug adds after an item.
    QDebug(&text) << pDResultsFileInfo();
    QCOMPARE(text.trimmed(), "DResultsFileinfo(null)");

    text.clear();
    const pDResultsFileInfo info = DResultsFileInfo::create(
        { { "fileName", "A1234_SEQ7_3_frontdoor_O.sqlite" }, { "databasesDirectorySavePath", "/r" } });
    QDebug(&text) << info;
    // The address differs from run to run, so only its beginning can be compared.
    QVERIFY2(text.startsWith(QStringLiteral("DResultsFileinfo(0x")), qPrintable(text));
    // Checked one by one, so their order is free, except that the bracket in "version=3)" makes
    // the version the last item.
    const QStringList items { "filename=\"A1234_SEQ7_3_frontdoor_O.sqlite\"", "resultsSavePath=\"/r\"",
        "sequenceId=\"SEQ7\"", "sequenceName=\"frontdoor\"", "serialNumber=\"A1234\"", "version=3)" };
    for (const QString &item : items)
        QVERIFY2(text.contains(item), qPrintable(text));
}

void TestDResultsFileInfo::travelsThroughQueuedConnections()
{
    // invokeMethod() finds the argument type by its name as text, so the type has to be registered
    // under exactly this alias.
    QCOMPARE(QMetaType::type("pDResultsFileInfo"), qMetaTypeId<pDResultsFileInfo>());

    // A queued call copies its argument through the meta-type named in the slot's signature.
    QThread receiverThread;
    FileInfoReceiver receiver;
    // The queued call is delivered by the event loop of the thread the receiver belongs to, so the
    // move decides where receive() runs.
    receiver.moveToThread(&receiverThread);
    receiverThread.start();
    const pDResultsFileInfo sent = DResultsFileInfo::create({ { "fileName", "A1234_SEQ7_3_frontdoor_O.sqlite" } });
    QVERIFY(QMetaObject::invokeMethod(
        &receiver, "receive", Qt::QueuedConnection, Q_ARG(pDResultsFileInfo, sent)));
    // The call returns before the slot has run, so the result has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.hasReceived(), StationTest::c_eventuallyMs);
    // Destroying a QThread that still runs ends the program, so the thread is stopped and waited
    // for before the locals go.
    receiverThread.quit();
    QVERIFY(receiverThread.wait(StationTest::c_eventuallyMs));
    QCOMPARE(receiver.received(), sent);
    QCOMPARE(receiver.receivingThread(), &receiverThread);
}

// A QCoreApplication is enough, since nothing here needs a window system. The moc include that
// follows is needed because the Q_OBJECT classes are defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDResultsFileInfo)
#include "tst_d_results_file_info.moc"
