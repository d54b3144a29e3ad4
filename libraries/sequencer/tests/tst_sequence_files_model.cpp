/*
 * Runs a sequence files model and the file name functions behind it against real files in a
 * temporary station folder. The helpers below write the files, set the directory's date and wait
 * for a listing, so that a test can tell an answer given at once from one that needed a reading.
 * Listings travel by signal: a request goes in through listFilesInDirectory, modelUpdated
 * announces the result, and the rows are then read back as base names. The cleanup tests skip the
 * model object, call a static method on the folder and compare what is left on disk.
 */
#include <test_support/log_capture.h>
#include <sequencer/model/sequence_file_infos.h>
#include <sequencer/model/sequence_files_model.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <sys/time.h>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Sets both the access and the modification time of path to now minus the given seconds. The tests
// use it on directories, because the directory's own date is what tells the model about a change.
void dateBack(const QString &path, int seconds)
{
    // utimes takes the access time first and the modification time second; both get the same value
    // here.
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    QVERIFY(utimes(QFile::encodeName(path).constData(), times) == 0);
}

// Sequence files in \a folder of the station, with their directory dated a
// minute back so that a reading started now counts as newer.
QString sequencesFolder(const TemporaryStation &station, const QString &folder, const QStringList &names)
{
    // Returned as the path to list. The files themselves are written relative to the station, as
    // in "seq/S12_1_leftdoor_V.seq".
    const QString path = station.makeFolder(folder);
    for (const QString &name : names)
        station.writeFile(folder + QLatin1Char('/') + name, QByteArrayLiteral("PK"));
    // Must come after the loop: creating a file sets the directory's date to now and would undo
    // the dating back.
    dateBack(path, 60);
    return path;
}

// Gives the base names in row order, so comparing the result with a list checks the sorting as
// well as the content.
QStringList baseNames(const SequenceFilesModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row), SequenceFilesModel::BaseNameRole).toString());
    return names;
}

// True once modelUpdated has been seen, false after the timeout. It does not tell whether the
// directory was read; tests that care also count the modelReset signals.
bool listAndWait(SequenceFilesModel &model, const QString &directory)
{
    // The spy has to exist before the request, since for an unchanged directory the signal is
    // emitted inside the call itself. That is also why the result is checked before waiting:
    // wait() reacts only to a further signal.
    QSignalSpy updated(&model, &SequenceFilesModel::modelUpdated);
    model.listFilesInDirectory(directory);
    return !updated.isEmpty() || updated.wait(StationTest::c_eventuallyMs);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. Each test builds its own
// station and model, so no state passes from one to the next.
class TestSequenceFilesModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A slot ending in _data is not a test: it fills the table for the slot of the same name,
    // which then runs once for each row.
    void composeSequenceFileName_data();
    void composeSequenceFileName();
    void decomposeSequenceFileName_data();
    void decomposeSequenceFileName();
    void mismatchIsLogged();
    void setFilePathReadsTheParts();
    void listsTheNewestVersionWhenItsStatusIsAccepted_data();
    void listsTheNewestVersionWhenItsStatusIsAccepted();
    void sameVersionInTwoStatusesTakesTheLaterName();
    void onlyNamesOutsideThePatternAreLogged();
    void unchangedDirectoryIsNotReadAgain();
    void coarseDirectoryStampIsNotTakenForCurrent();
    void statusChangeMakesTheNextRequestRead();
    void requestDuringAReadingIsServedAfterIt();
    void modelDeletedDuringAReading();
    void lookups();
    void dataOutsideTheRowsIsInvalid();
    void getSequencesListReadsOnTheCallingThread();
    void readingAnotherDirectoryMakesTheListedOneStale();
    void removeOldestSequenceVersions_data();
    void removeOldestSequenceVersions();
    void removeOldestSequenceVersionsLeavesLinkedFilesAlone();
    void removeOldestSequenceVersionsByVersion_data();
    void removeOldestSequenceVersionsByVersion();
};

void TestSequenceFilesModel::composeSequenceFileName_data()
{
    QTest::addColumn<QVariantMap>("parts");
    QTest::addColumn<QString>("name");
    // The version is a number here and a string in the last row; both have to give the same text.
    const QVariantMap full { { "sequenceId", "S12" }, { "version", 3 }, { "sequenceName", "leftdoor" },
        { "status", "V" }, { "extension", "seq" } };
    QTest::newRow("file") << full << "S12_3_leftdoor_V.seq";
    QVariantMap noExtension = full;
    // Without an extension the dot goes too, which turns the file name into a base name.
    noExtension.remove("extension");
    QTest::newRow("base name") << noExtension << "S12_3_leftdoor_V";
    // A missing name and status keep their underscores, hence the two at the end of "S12_3__".
    QTest::newRow("missing parts") << QVariantMap { { "sequenceId", "S12" }, { "version", "3" } } << "S12_3__";
}

void TestSequenceFilesModel::composeSequenceFileName()
{
    QFETCH(QVariantMap, parts);
    QFETCH(QString, name);
    QCOMPARE(::composeSequenceFileName(parts), name);
}

void TestSequenceFilesModel::decomposeSequenceFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("parts"); // id, version, name, status, extension

    QTest::newRow("file") << "S12_3_leftdoor_V.seq" << QStringList { "S12", "3", "leftdoor", "V", "seq" };
    // Only the id and the version are required; the other parts come back empty.
    QTest::newRow("no name, no status") << "S12_3.seq" << QStringList { "S12", "3", "", "", "seq" };
    // Parts are filled from the left, so a single part after the version is the name even when it
    // looks like a status.
    QTest::newRow("letter is the name") << "S12_3_V" << QStringList { "S12", "3", "V", "", "" };
    // The split keeps the version as text, zeros included. It becomes the number 7 only in
    // setFilePath.
    QTest::newRow("leading zeros") << "S12_007_leftdoor_V.seq" << QStringList { "S12", "007", "leftdoor", "V", "seq" };
    // An empty list stands for a name that must not match. The underscore separates parts, so
    // "left_door" would make one part too many.
    QTest::newRow("underscore in name") << "S12_3_left_door_V.seq" << QStringList {};
    QTest::newRow("empty") << "" << QStringList {};
}

void TestSequenceFilesModel::decomposeSequenceFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, parts);
    const QVariantMap split = ::decomposeSequenceFileName(fileName);
    if (parts.isEmpty()) {
        QVERIFY(split.isEmpty());
        return;
    }
    // The five parts plus fileName: parts absent from the name still have their key, with an empty
    // value.
    QCOMPARE(split.size(), 6);
    QCOMPARE(split.value("sequenceId").toString(), parts.at(0));
    QCOMPARE(split.value("version").toString(), parts.at(1));
    QCOMPARE(split.value("sequenceName").toString(), parts.at(2));
    QCOMPARE(split.value("status").toString(), parts.at(3));
    QCOMPARE(split.value("extension").toString(), parts.at(4));
    QCOMPARE(split.value("fileName").toString(), fileName);
}

void TestSequenceFilesModel::mismatchIsLogged()
{
    // Has to be created before the calls whose output it is to catch.
    LogCapture log;
    ::decomposeSequenceFileName(QString());
    // An empty name is no match either, but it is not worth a message; only the second call may
    // log.
    QVERIFY(log.lines().isEmpty());
    ::decomposeSequenceFileName(QStringLiteral("S12_3_left_door_V.seq"));
    const auto lines = log.linesContaining(QStringLiteral("The input file name"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // Only the start of the message is compared, up to the version group, so the rest of the
    // pattern can change without breaking this test.
    QVERIFY(lines.first().message().startsWith(
        QStringLiteral("The input file name \"S12_3_left_door_V.seq\" does not match the expected format: "
                       "\"^(?<sequenceId>[^_\\.]+)_(?<version>\\d+)")));
}

void TestSequenceFilesModel::setFilePathReadsTheParts()
{
    SequenceFileInfos record;
    // Set beforehand to show that reading a path leaves the loaded version alone: it is still 4
    // afterwards, while version becomes 7.
    record.loadedVersion = 4;
    QVERIFY(record.setFilePath(QStringLiteral("/data/seq/S12_007_leftdoor_V.seq")));
    QCOMPARE(record.baseName, QStringLiteral("S12_007_leftdoor_V"));
    QCOMPARE(record.dirPath, QStringLiteral("/data/seq"));
    QCOMPARE(record.version, 7);
    QCOMPARE(record.loadedVersion, 4);
    // The version is left out, so S12_2_leftdoor_V and S12_3_leftdoor_V share one sorting value.
    QCOMPARE(record.sortingValue, QStringLiteral("S12_leftdoor_V"));
    // Composing starts from the number and not from the old text, so "007" turns into "7". The
    // record then names another file than the one it was read from.
    record.composeBaseName();
    QCOMPARE(record.baseName, QStringLiteral("S12_7_leftdoor_V"));
    record.composeFilePath();
    QCOMPARE(record.filePath, QStringLiteral("/data/seq/S12_7_leftdoor_V.seq"));

    SequenceFileInfos opened;
    opened.assignOpened(record);
    // The opened record takes the version of its source, 7, as its loaded version, and not the
    // source's own loaded version, 4.
    QCOMPARE(opened.loadedVersion, 7);

    // Both names split without an error, yet a record needs a sequence name and a version above 0.
    QVERIFY(!SequenceFileInfos().setFilePath(QStringLiteral("/data/S12_3.seq")));
    QVERIFY(!SequenceFileInfos().setFilePath(QStringLiteral("/data/S12_0_leftdoor_V.seq")));
}

void TestSequenceFilesModel::listsTheNewestVersionWhenItsStatusIsAccepted_data()
{
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("listed");
    // The newest version is chosen first and the status is checked after that. Version 3 has
    // status D, so accepting only V lists nothing instead of falling back to version 2.
    QTest::newRow("older version accepted") << QStringList { "V" } << QStringList {};
    // An empty list of statuses means no filter.
    QTest::newRow("every status") << QStringList {} << QStringList { "S12_3_leftdoor_D" };
    QTest::newRow("newest accepted") << QStringList { "V", "D" } << QStringList { "S12_3_leftdoor_D" };
}

void TestSequenceFilesModel::listsTheNewestVersionWhenItsStatusIsAccepted()
{
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, listed);
    TemporaryStation station;
    // Besides the two versions there is a name outside the pattern and a file with another
    // extension; neither may show up in the rows.
    const QString folder = sequencesFolder(station, "seq",
        { "S12_2_leftdoor_V.seq", "S12_3_leftdoor_D.seq", "bad_name_here_x_y.seq", "A1_1_other_V.txt" });
    // A folder with a perfectly good sequence file name must not be listed.
    station.makeFolder("seq/Z9_1_folder_V.seq");
    SequenceFilesModel model;
    model.setStatusAccepted(accepted);
    QVERIFY(listAndWait(model, folder));
    QCOMPARE(baseNames(model), listed);
}

void TestSequenceFilesModel::sameVersionInTwoStatusesTakesTheLaterName()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_3_leftdoor_V.seq", "S12_3_leftdoor_D.seq",
        "A1_1_front_T.seq" });
    SequenceFilesModel model;
    QVERIFY(listAndWait(model, folder));
    // Both files are version 3, so the name decides: "S12_3_leftdoor_V" sorts after
    // "S12_3_leftdoor_D" and wins. The rows are sorted, which puts A1 first although it was
    // written last.
    QCOMPARE(baseNames(model), (QStringList { "A1_1_front_T", "S12_3_leftdoor_V" }));
}

void TestSequenceFilesModel::onlyNamesOutsideThePatternAreLogged()
{
    TemporaryStation station;
    // One name for each case: an extension in capitals is accepted, a name outside the pattern is
    // logged, a missing sequence name and version 0 are skipped silently, and a hidden file is
    // ignored.
    const QString folder = sequencesFolder(station, "seq",
        { "C3_1_upper_V.SEQ", "bad_name_here_x_y.seq", "S12_3.seq", "S12_0_leftdoor_V.seq", ".H1_1_hidden_V.seq" });
    SequenceFilesModel model;
    LogCapture log;
    QVERIFY(listAndWait(model, folder));
    QCOMPARE(baseNames(model), QStringList { "C3_1_upper_V" });
    const auto lines = log.linesContaining(QStringLiteral("The input file name"));
    QCOMPARE(lines.size(), 1);
    // The name is quoted without its extension, so the listing splits base names.
    QVERIFY(lines.first().message().contains(QStringLiteral("\"bad_name_here_x_y\"")));

    log.clear();
    // The cleanup splits the names as well and has to stay just as quiet about the others. The log
    // is cleared first so that the count covers this call alone.
    SequenceFilesModel::removeOldestSequenceVersions(folder, 1);
    QCOMPARE(log.count(QStringLiteral("The input file name")), 1);
}

void TestSequenceFilesModel::unchangedDirectoryIsNotReadAgain()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_1_leftdoor_V.seq" });
    SequenceFilesModel model;
    // Checks the model's signals and indexes at each change for as long as the test runs.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(listAndWait(model, folder));

    // Both spies start after the first listing, so the counts below leave it out.
    QSignalSpy updated(&model, &SequenceFilesModel::modelUpdated);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.listFilesInDirectory(folder);
    QCOMPARE(updated.count(), 1); // at once, without a reading
    QCOMPARE(reset.count(), 0);

    model.setStatusAccepted({});
    model.listFilesInDirectory(folder);
    QCOMPARE(updated.count(), 2); // the same list changes nothing

    // A new file moves the directory's date from a minute ago to now, which makes the next request
    // read.
    station.writeFile("seq/S12_2_leftdoor_V.seq", "PK");
    QVERIFY(listAndWait(model, folder));
    QCOMPARE(baseNames(model), QStringList { "S12_2_leftdoor_V" });
    // One reset over the whole test: neither of the two repeated requests touched the rows.
    QCOMPARE(reset.count(), 1);
}

void TestSequenceFilesModel::coarseDirectoryStampIsNotTakenForCurrent()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_1_leftdoor_V.seq" });
    SequenceFilesModel model;
    QVERIFY(listAndWait(model, folder));

    // A coarse clock may date a change made after the reading started a
    // little before that start.
    station.writeFile("seq/S12_2_leftdoor_V.seq", "PK");
    // The date is now later than the one first seen, but still before the start of the first
    // reading. Asking only whether the directory is older than that reading would miss the new
    // file.
    dateBack(folder, 1);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QVERIFY(listAndWait(model, folder));
    // listAndWait also succeeds without a reading, so it is the reset that proves one took place.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(baseNames(model), QStringList { "S12_2_leftdoor_V" });
}

void TestSequenceFilesModel::statusChangeMakesTheNextRequestRead()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_1_leftdoor_V.seq" });
    SequenceFilesModel model;
    QVERIFY(listAndWait(model, folder));
    // The directory keeps its date; the changed filter alone has to make the listing stale.
    model.setStatusAccepted({ "D" });
    QSignalSpy updated(&model, &SequenceFilesModel::modelUpdated);
    model.listFilesInDirectory(folder);
    // Still no signal right after the call: the answer comes from a reading, not from the rows
    // held so far.
    QCOMPARE(updated.count(), 0);
    QVERIFY(updated.wait(StationTest::c_eventuallyMs));
    QCOMPARE(model.rowCount(), 0);
}

void TestSequenceFilesModel::requestDuringAReadingIsServedAfterIt()
{
    TemporaryStation station;
    const QString first = sequencesFolder(station, "first", { "A1_1_front_V.seq" });
    const QString second = sequencesFolder(station, "second", { "B2_4_back_V.seq" });
    SequenceFilesModel model;
    QSignalSpy updated(&model, &SequenceFilesModel::modelUpdated);

    // The first reading cannot end before the event loop runs, so both
    // later requests come while it is under way; the last one wins.
    model.listFilesInDirectory(first);
    model.listFilesInDirectory(first);
    model.listFilesInDirectory(second);
    // Three requests give two updates, one for the reading under way and one for the request kept
    // last. The repeated request for the first folder is replaced by the one for the second.
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(baseNames(model), QStringList { "B2_4_back_V" });
    // Gives a third reading time to show up, in case the replaced request was still served.
    QVERIFY(!updated.wait(100));
}

void TestSequenceFilesModel::modelDeletedDuringAReading()
{
    TemporaryStation station;
    // Two hundred files over the seven ids S0 to S6; version 9, for example, gives
    // S2_9_door_V.seq.
    QStringList names;
    for (int version = 1; version <= 200; ++version)
        names.append(QStringLiteral("S%1_%2_door_V.seq").arg(version % 7).arg(version));
    const QString folder = sequencesFolder(station, "seq", names);
    // On the heap, so that it can be deleted while the reading is still going on.
    auto model = new SequenceFilesModel;
    QSignalSpy updated(model, &SequenceFilesModel::modelUpdated);
    model->listFilesInDirectory(folder);
    model->listFilesInDirectory(folder); // kept for later: must die with the model
    delete model;
    // Lets the worker finish after the model is gone. The two calls after it deliver whatever the
    // worker posted, which is the moment a result for the deleted model would do harm.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(updated.count(), 0);
}

void TestSequenceFilesModel::lookups()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_2_leftdoor_V.seq", "S12_5_leftdoor_V.seq",
        "A1_5_front_T.seq" });
    SequenceFilesModel model;
    QVERIFY(listAndWait(model, folder));

    // The rows are A1_5_front_T and S12_5_leftdoor_V. Version 2 is on disk, but a newer one
    // replaces it, so it is not found.
    QCOMPARE(model.getIndexByBaseName("S12_5_leftdoor_V"), 1);
    QCOMPARE(model.getIndexByBaseName("S12_2_leftdoor_V"), -1);

    SequenceFileInfos record;
    QVERIFY(model.getByBaseName("A1_5_front_T", record));
    // The model gives canonical paths. The expected one is built the same way because a temporary
    // folder may itself be reached through a link.
    QCOMPARE(record.filePath, QDir(folder).canonicalPath() + "/A1_5_front_T.seq");
    QCOMPARE(record.status, QStringLiteral("T"));
    QVERIFY(!model.getByBaseName("nothing", record));

    // Starts at a value that is neither result, so the checks show that row is written on success
    // and set to -1 on failure.
    int row = 7;
    QVERIFY(model.getIndexBySerialNumber("S12", 5, row));
    QCOMPARE(row, 1);
    QVERIFY(!model.getIndexBySerialNumber("S12", 2, row));
    QCOMPARE(row, -1);

    // The version, the status and the extension of the argument do not count: versions 2 and 9
    // both lead to the listed version 5. An id without a row gives an empty string.
    QCOMPARE(model.getLastValidBaseName("S12_2_leftdoor_V.seq"), QStringLiteral("S12_5_leftdoor_V"));
    QCOMPARE(model.getLastValidBaseName("S12_9_leftdoor_D"), QStringLiteral("S12_5_leftdoor_V"));
    QCOMPARE(model.getLastValidBaseName("S13_1_leftdoor_V"), QString());
}

void TestSequenceFilesModel::dataOutsideTheRowsIsInvalid()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_2_leftdoor_V.seq" });
    SequenceFilesModel model;
    QVERIFY(listAndWait(model, folder));
    // Rows -1 and 1 lie just outside the single row 0.
    QVERIFY(!model.data(model.index(-1), SequenceFilesModel::BaseNameRole).isValid());
    QVERIFY(!model.data(model.index(1), SequenceFilesModel::BaseNameRole).isValid());
    // One past StatusRole must be unknown to the model; a role added there has to update this line
    // and the count of role names below.
    QVERIFY(!model.data(model.index(0), SequenceFilesModel::StatusRole + 1).isValid());
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    QCOMPARE(model.data(model.index(0), SequenceFilesModel::VersionRole), QVariant(2));
    QCOMPARE(model.data(model.index(0), SequenceFilesModel::ReferenceRole), QVariant("S12"));
    QCOMPARE(model.data(model.index(0), SequenceFilesModel::TitleRole), QVariant("leftdoor"));
    QCOMPARE(model.data(model.index(0), SequenceFilesModel::SortingValueRole), QVariant("S12_leftdoor_V"));
    QCOMPARE(model.roleNames().value(SequenceFilesModel::ReferenceRole), QByteArray("reference"));
    QCOMPARE(model.data(model.index(0), SequenceFilesModel::StatusRole), QVariant("V"));
    QCOMPARE(model.roleNames().value(SequenceFilesModel::StatusRole), QByteArray("status"));
    QCOMPARE(model.roleNames().size(), 8);
}

void TestSequenceFilesModel::getSequencesListReadsOnTheCallingThread()
{
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_2_leftdoor_V.seq", "A1_1_front_T.seq" });
    SequenceFilesModel model;
    // The list is the return value, with no signal to wait for and no event loop needed.
    QCOMPARE(model.getSequencesList(folder), (QStringList { "A1_1_front_T", "S12_2_leftdoor_V" }));
    QCOMPARE(model.getSequencesList(station.filePath("missing")), QStringList {});
}

void TestSequenceFilesModel::readingAnotherDirectoryMakesTheListedOneStale()
{
    TemporaryStation station;
    const QString listed = sequencesFolder(station, "listed", { "A1_1_front_V.seq" });
    const QString other = sequencesFolder(station, "other", { "B2_4_back_V.seq" });
    SequenceFilesModel model;
    QVERIFY(listAndWait(model, listed));
    // This call fills the model's own rows, replacing those of the listed directory.
    QCOMPARE(model.getSequencesList(other), QStringList { "B2_4_back_V" });

    // The rows are the other directory's now: the listed one must be read again.
    QVERIFY(listAndWait(model, listed));
    QCOMPARE(baseNames(model), QStringList { "A1_1_front_V" });
}

void TestSequenceFilesModel::removeOldestSequenceVersions_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("left");
    // Status D does not start a series of its own: version 4 counts along with the V files, so
    // keeping 3 of 5 leaves 3, 4 and 5.
    QTest::newRow("3") << 3 << QStringList { "S12_3_leftdoor_V.seq", "S12_4_leftdoor_D.seq", "S12_5_leftdoor_V.seq" };
    // A number below 1 counts as 1, so the newest version survives any value.
    QTest::newRow("0") << 0 << QStringList { "S12_5_leftdoor_V.seq" };
    QTest::newRow("-2") << -2 << QStringList { "S12_5_leftdoor_V.seq" };
    QTest::newRow("more than there are") << 9
                                         << QStringList { "S12_1_leftdoor_V.seq", "S12_2_leftdoor_V.seq",
                                                "S12_3_leftdoor_V.seq", "S12_4_leftdoor_D.seq",
                                                "S12_5_leftdoor_V.seq" };
}

void TestSequenceFilesModel::removeOldestSequenceVersions()
{
    QFETCH(int, keep);
    QFETCH(QStringList, left);
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", { "S12_1_leftdoor_V.seq", "S12_2_leftdoor_V.seq",
        "S12_3_leftdoor_V.seq", "S12_4_leftdoor_D.seq", "S12_5_leftdoor_V.seq", "A1_1_front_T.seq", "notes.txt" });
    SequenceFilesModel::removeOldestSequenceVersions(folder, keep);
    // These two stay whatever the number: one is the only version of its sequence, the other is no
    // sequence file.
    left << "A1_1_front_T.seq" << "notes.txt";
    // Both lists are in case-sensitive order, which places "notes.txt" after the names in
    // capitals.
    left.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), left);
}

// A version goes with all its statuses, and the file a save has just
// written stays even when it is a lower version saved in place.
void TestSequenceFilesModel::removeOldestSequenceVersionsByVersion_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("two statuses of a pruned version")
        << QStringList { "S12_1_leftdoor_V.seq", "S12_1_leftdoor_D.seq", "S12_2_leftdoor_V.seq", "S12_3_leftdoor_V.seq",
               "S12_4_leftdoor_V.seq" }
        << QString() << QStringList { "S12_2_leftdoor_V.seq", "S12_3_leftdoor_V.seq", "S12_4_leftdoor_V.seq" };
    // Five files but four versions: 2, 3 and 4 are kept, and version 2 keeps both its files.
    // Counting files instead would remove one of them.
    QTest::newRow("two statuses of a kept version")
        << QStringList { "S12_1_leftdoor_V.seq", "S12_2_leftdoor_V.seq", "S12_2_leftdoor_D.seq", "S12_3_leftdoor_V.seq",
               "S12_4_leftdoor_V.seq" }
        << QString()
        << QStringList { "S12_2_leftdoor_D.seq", "S12_2_leftdoor_V.seq", "S12_3_leftdoor_V.seq", "S12_4_leftdoor_V.seq" };
    // Versions 3, 4 and 5 fill the three places, so version 2 would go if it were not the file
    // just written. It stays as an extra and pushes none of the others out.
    QTest::newRow("lower version saved in place")
        << QStringList { "S12_2_leftdoor_T.seq", "S12_3_leftdoor_V.seq", "S12_4_leftdoor_V.seq", "S12_5_leftdoor_V.seq" }
        << QStringLiteral("S12_2_leftdoor_T.seq")
        << QStringList { "S12_2_leftdoor_T.seq", "S12_3_leftdoor_V.seq", "S12_4_leftdoor_V.seq", "S12_5_leftdoor_V.seq" };
}

void TestSequenceFilesModel::removeOldestSequenceVersionsByVersion()
{
    QFETCH(QStringList, files);
    QFETCH(QString, written);
    QFETCH(QStringList, left);
    TemporaryStation station;
    const QString folder = sequencesFolder(station, "seq", files);
    // The written file is passed with its full path; rows without one pass an empty string.
    SequenceFilesModel::removeOldestSequenceVersions(
        folder, 3, written.isEmpty() ? QString() : folder + QLatin1Char('/') + written);
    left.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), left);
}

void TestSequenceFilesModel::removeOldestSequenceVersionsLeavesLinkedFilesAlone()
{
    TemporaryStation station;
    const QString library = sequencesFolder(station, "library", { "S12_1_leftdoor_V.seq" });
    const QString folder = sequencesFolder(station, "seq", { "S12_2_leftdoor_V.seq", "S12_3_leftdoor_V.seq" });
    // The link gives the folder a version 1 whose content lives in the library.
    QVERIFY(QFile::link(library + "/S12_1_leftdoor_V.seq", folder + "/S12_1_leftdoor_V.seq"));
    SequenceFilesModel::removeOldestSequenceVersions(folder, 1);
    // Keeping one version removes the real version 2, but the cleanup must not reach through the
    // link and delete the library's file.
    QVERIFY(QFileInfo::exists(library + "/S12_1_leftdoor_V.seq"));
    QVERIFY(!QFileInfo::exists(folder + "/S12_2_leftdoor_V.seq"));
    QVERIFY(QFileInfo::exists(folder + "/S12_3_leftdoor_V.seq"));
}

// A core application is enough: the tests need an event loop for signals and timeouts, but no
// windows. The moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestSequenceFilesModel)
#include "tst_sequence_files_model.moc"
