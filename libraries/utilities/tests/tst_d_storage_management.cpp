/*
 * Runs the storage treatments (sync, delete, copy, backup and restore) on temporary folders and
 * checks their signals, messages and the files they leave. A test writes its files through
 * TemporaryStation, makes a DStorageManagement with a shared cancel flag, puts a Treatment on it
 * to record the signals, and starts one treatment. The message of the final signal ends in a
 * closing line such as "==> 4 / 4, DStorageManagement_DONE", with the counts of files done and
 * announced. initTestCase has to succeed first, because restoring depends on the file names set up
 * there. Some tests need a private tmpfs or a child process without privileges, and skip
 * otherwise.
 */
#include <utilities/storage/d_storage_management.h>
#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include <utilities/io/zip_archive.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QThread>
#include <QtTest>

#include <functional>

using StationTest::EnvironmentGuard;
using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Everything one treatment reports.
struct Treatment
{
    // Has to exist before the treatment starts, as a spy records only from its construction on. It
    // keeps recording later treatments of the same storage too, after which ok() turns false
    // because two ends were seen. So each treatment gets its own object, read before the next one
    // begins.
    explicit Treatment(DStorageManagement *storage)
        : started(storage, &DStorageManagement::operationStarted)
        , progress(storage, &DStorageManagement::operationProgress)
        , done(storage, &DStorageManagement::operationDone)
    {
    }

    // operationDone carries the reference, the success and the message, in that order. A treatment
    // that ends twice, or not at all, does not pass as a success.
    bool ok() const { return done.count() == 1 && done.at(0).at(1).toBool(); }
    QString message() const { return done.isEmpty() ? QString() : done.at(0).at(2).toString(); }
    // The last line of the message. A message of a single line is returned whole.
    QString closingLine() const { return message().section(QLatin1Char('\n'), -1); }

    QSignalSpy started;
    QSignalSpy progress;
    QSignalSpy done;
};

void setModified(const QString &path, const QDateTime &time)
{
    // The time can be set only on an open file. A failing QVERIFY leaves this helper alone: the
    // test is marked as failed but its caller runs on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QStringList entriesOf(const QString &archivePath)
{
    Zip zip;
    // The odd name makes a comparison fail visibly, where an empty list could pass for an archive
    // without entries.
    if (!zip.Open(archivePath.toStdString(), true))
        return { QStringLiteral("<cannot open>") };
    QStringList names;
    for (const std::string &name : zip.ListFiles())
        names << QString::fromStdString(name);
    return names;
}

QByteArray entryOf(const QString &archivePath, const QString &entry)
{
    Zip zip;
    std::string content;
    // Tells an entry that is absent from one that is there but empty.
    if (!zip.Open(archivePath.toStdString(), true) || !zip.GetFile(entry.toStdString(), content))
        return QByteArray("<missing>");
    return QByteArray::fromStdString(content);
}

QJsonObject jsonOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // A file that is missing or is not valid JSON gives an empty object, so callers have to
    // compare with one that has content.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A configuration folder as the storage page backs it up.
void writeConfiguration(const TemporaryStation &station)
{
    station.writeFile(QStringLiteral("config/config_system.json"), "{\"a\": 1, \"b\": {\"x\": 1}}\n");
    station.writeFile(QStringLiteral("config/users.json"), "{\"users\": []}\n");
    // Matches the *.json filter but has nothing to save: a backup counts it as done and leaves it
    // out of the archive.
    station.writeFile(QStringLiteral("config/empty.json"), "");
    station.writeFile(QStringLiteral("config/notes.txt"), "not a configuration file\n");
    station.writeFile(QStringLiteral("config/certificates/a.pem"), "certificate a\n");
    station.writeFile(QStringLiteral("config/certificates/sub/c.pem"), "certificate c\n");
    // Hidden files inside an extra folder are not archived, which the exact entry list in
    // backupWritesTheArchive() shows.
    station.writeFile(QStringLiteral("config/certificates/.hidden"), "hidden\n");
}

// Of the top-level files of writeConfiguration() this matches three: config_system.json,
// users.json and empty.json.
const QStringList c_configurationFiles { QStringLiteral("*.json") };

// Writes the hostile archive \a kind of Python's own zipfile at \a path.
void makeFixture(const QString &kind, const QString &path)
{
    QProcess fixture;
    fixture.start(QStringLiteral("/usr/bin/python3"),
        { StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/script_fixtures.py")), kind, path });
    // Also fails when the interpreter cannot be started. As in setModified(), the caller goes on
    // after a failure, then without its archive.
    QVERIFY(fixture.waitForFinished(30000));
    QCOMPARE(fixture.exitCode(), 0);
}

} // namespace

class TestStorageManagement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // A slot ending in _data supplies the rows for the test of the same name, which runs once per
    // row.
    void cancelledTreatmentDoesNothing_data();
    void cancelledTreatmentDoesNothing();
    void syncRunsTheCommand_data();
    void syncRunsTheCommand();
    void deleteFilesFromFolderMatchesNames_data();
    void deleteFilesFromFolderMatchesNames();
    void deleteFolderContentKeepsRecentFiles();
    void missingFoldersAreReported();
    void copyFolderCopiesFromTheDateOn();
    void copyFolderRewritesOnlyWhatDiffers();
    void failedFileStopsTheDescent();
    void cancelDuringCopyEndsAfterTheFile();
    void failedCopyKeepsTheOldDestination();
    void incompleteArchiveIsReported();
    void refusedChangesAreReported();

    void backupWritesTheArchive();
    void backupWithoutMatchingFilesWritesNoArchive();
    void backupIntoMissingParentFails();
    void backupWithoutDescriptorOrExtraFolder();
    void restoreBringsTheConfigurationBack();
    void restoreWithoutConfigurationDropsTheUpdate();
    void restoreNeverWritesOutsideItsDestination();
    void restoreMakesNoLinks();
    void restoreKeepsNamesStartingWithAColonInItsDestination();
    void restoreOfMissingArchiveFails();
};

void TestStorageManagement::initTestCase()
{
    // A restore finds the configuration files by the start-up settings'
    // names; the XDG folders are the test's own.
    PreConfiguration::init(QCoreApplication::instance());
    // The restore tests write files under these very names. With other names the merge of the
    // update would not be exercised.
    QCOMPARE(PreConfiguration::configurationFilePath(QStringLiteral("/c")), QStringLiteral("/c/config_system.json"));
    QCOMPARE(PreConfiguration::configUpdateFilePath(QStringLiteral("/c")), QStringLiteral("/c/config_update.json"));
}

void TestStorageManagement::cancelledTreatmentDoesNothing_data()
{
    QTest::addColumn<QString>("treatment");
    // The test picks the call by these names, and its last branch takes whatever is left. A name
    // added here without a branch of its own would run a restore.
    for (const char *name : { "sync", "deleteFiles", "deleteContent", "copy", "backup", "restore" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestStorageManagement::cancelledTreatmentDoesNothing()
{
    QFETCH(QString, treatment);
    TemporaryStation station;
    writeConfiguration(station);
    const QString config = station.filePath(QStringLiteral("config"));
    // Only named, not created, so the check at the end also shows that a cancelled copy, backup or
    // restore does not even make its destination folder.
    const QString target = station.filePath(QStringLiteral("target"));
    const QString archives = station.makeFolder(QStringLiteral("archives"));

    // The flag is already set when the treatment is called, so the first look at it has to end the
    // work.
    auto cancel = QSharedPointer<bool>::create(true);
    DStorageManagement storage(cancel);
    Treatment watch(&storage);
    const QString reference = QStringLiteral("ref-") + treatment;
    if (treatment == QLatin1String("sync"))
        storage.synchronizeFileSystem(reference);
    else if (treatment == QLatin1String("deleteFiles"))
        storage.deleteFilesFromFolder(reference, config, {});
    else if (treatment == QLatin1String("deleteContent"))
        storage.deleteFolderContent(reference, config, QDate());
    else if (treatment == QLatin1String("copy"))
        storage.copyFolder(reference, config, target, QDate());
    else if (treatment == QLatin1String("backup"))
        storage.backupToZip(reference, config, c_configurationFiles, target, QStringLiteral("b.zip"));
    else
        storage.restoreFromZip(reference, archives, QStringLiteral("b.zip"), target);

    QCOMPARE(watch.started.count(), 0);
    QCOMPARE(watch.progress.count(), 0);
    // The caller still gets exactly one end, with its own reference, although no start was
    // signalled. Nothing was announced either, so the message is the closing line alone, without
    // counts.
    QCOMPARE(watch.done.count(), 1);
    QCOMPARE(watch.done.at(0).at(0).toString(), reference);
    QCOMPARE(watch.done.at(0).at(1).toBool(), false);
    QCOMPARE(watch.message(), QStringLiteral("==> DStorageManagement_CANCELED"));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo::exists(station.filePath(QStringLiteral("config/users.json"))));
}

void TestStorageManagement::syncRunsTheCommand_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("nullFlag");
    QTest::addColumn<QString>("message");
    QTest::newRow("done") << 0 << false << QStringLiteral("==> DStorageManagement_DONE");
    // A null flag never cancels.
    QTest::newRow("failed") << 3 << true << QStringLiteral("==> DStorageManagement_FAILED");
}

// The command is a stub first on the search path: the machine's own sync
// would wait on every disk of a busy build host.
void TestStorageManagement::syncRunsTheCommand()
{
    QFETCH(int, exitCode);
    QFETCH(bool, nullFlag);
    QFETCH(QString, message);
    TemporaryStation station;
    const QString bin = station.makeFolder(QStringLiteral("bin"));
    const QString marker = station.filePath(QStringLiteral("arguments"));
    // The stub writes the number of its arguments to the marker file and ends with the exit code
    // of the row.
    const QString stub = station.writeFile(QStringLiteral("bin/sync"),
        QStringLiteral("#!/bin/sh\necho $# > '%1'\nexit %2\n").arg(marker).arg(exitCode).toUtf8());
    // Without the execute bit the search would pass over the stub and go on to the real command.
    QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Has to be in place before the treatment looks the command up. The former path stays behind
    // the stub's folder.
    EnvironmentGuard path("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));

    LogCapture log;
    DStorageManagement storage(nullFlag ? nullptr : QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.synchronizeFileSystem(QStringLiteral("sync"));
    QCOMPARE(watch.started.count(), 1);
    QCOMPARE(watch.done.count(), 1);
    QCOMPARE(watch.ok(), exitCode == 0);
    // Nothing is announced, so the closing line has no counts.
    QCOMPARE(watch.message(), message);
    // The line is expected once for exit code 3 and not at all for 0, so the index used below
    // exists whenever it is read.
    const auto lines = log.linesContaining(QStringLiteral("Sync operation failed with exit code:"));
    QCOMPARE(lines.size(), exitCode == 0 ? 0 : 1);
    if (exitCode != 0)
        QVERIFY(lines.at(0).message().startsWith(QStringLiteral("Sync operation failed with exit code: 3")));
    // The marker proves that the stub ran and not the machine's own command. "0" means that it was
    // called without arguments, and trimmed() drops the newline of echo.
    QCOMPARE(station.readFile(QStringLiteral("arguments")).trimmed(), QByteArray("0"));
    QCOMPARE(DStorageManagement::SyncTimeoutMs, 300000);
}

void TestStorageManagement::deleteFilesFromFolderMatchesNames_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("remaining");
    // No filter means every plain file of the folder itself. Hidden files and subfolders stay.
    QTest::newRow("every file") << QStringList() << QStringList({ ".hidden", "sub" });
    // "*.log" takes a.log and "b.*" takes b.txt, while c.txt matches neither. sub/d.log would
    // match by name but lies one level down, where this treatment does not go.
    QTest::newRow("wildcards") << QStringList({ "*.log", "b.*" }) << QStringList({ ".hidden", "c.txt", "sub" });
}

void TestStorageManagement::deleteFilesFromFolderMatchesNames()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, remaining);
    TemporaryStation station;
    for (const char *name : { "a.log", "b.txt", "c.txt", ".hidden", "sub/d.log" })
        station.writeFile(QStringLiteral("folder/") + QLatin1String(name), "x");

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.deleteFilesFromFolder(QStringLiteral("del"), station.filePath(QStringLiteral("folder")), filters);
    QVERIFY(watch.ok());
    // Unlike deleteFolderContent(), this treatment announces no files, so it reports no progress
    // and its closing line has no counts.
    QCOMPARE(watch.progress.count(), 0);
    QCOMPARE(watch.message(), QStringLiteral("==> DStorageManagement_DONE"));
    QDir folder(station.filePath(QStringLiteral("folder")));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), remaining);
    QVERIFY(QFileInfo::exists(station.filePath(QStringLiteral("folder/sub/d.log"))));
}

void TestStorageManagement::deleteFolderContentKeepsRecentFiles()
{
    TemporaryStation station;
    const QDate day(2024, 3, 10);
    const QString old = station.writeFile(QStringLiteral("logs/old.log"), "old");
    const QString sameDay = station.writeFile(QStringLiteral("logs/same-day.log"), "same day");
    station.writeFile(QStringLiteral("logs/.hidden"), "hidden");
    station.writeFile(QStringLiteral("logs/sub/inner.log"), "inner");
    // The two files are two minutes apart, on either side of midnight. Only the date decides:
    // 23:59 of the day before is deleted, 00:01 of the day itself is kept.
    setModified(old, QDateTime(day.addDays(-1), QTime(23, 59)));
    setModified(sameDay, QDateTime(day, QTime(0, 1)));

    LogCapture log;
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.deleteFolderContent(QStringLiteral("clean"), station.filePath(QStringLiteral("logs")), day);
    QVERIFY(watch.ok());
    // The kept file counts as done as well, which makes 2 of 2. The hidden file and the one in the
    // subfolder are not counted.
    QCOMPARE(watch.message(), QStringLiteral("==> 2 / 2, DStorageManagement_DONE"));
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(sameDay));
    QVERIFY(QFileInfo::exists(station.filePath(QStringLiteral("logs/.hidden"))));
    QVERIFY(QFileInfo::exists(station.filePath(QStringLiteral("logs/sub/inner.log"))));
    // The day before the limit, which is also the date given to the deleted file.
    QVERIFY(log.contains(QStringLiteral("2024-03-09")));

    // Without a date every plain file goes.
    Treatment all(&storage);
    storage.deleteFolderContent(QStringLiteral("all"), station.filePath(QStringLiteral("logs")), QDate());
    QVERIFY(all.ok());
    QVERIFY(!QFileInfo::exists(sameDay));
    // same-day.log was the only plain file left at the top level, hence 1 of 1.
    QCOMPARE(all.message(), QStringLiteral("==> 1 / 1, DStorageManagement_DONE"));
}

void TestStorageManagement::missingFoldersAreReported()
{
    TemporaryStation station;
    const QString missing = station.filePath(QStringLiteral("missing"));
    DStorageManagement storage(QSharedPointer<bool>::create(false));

    Treatment content(&storage);
    storage.deleteFolderContent(QStringLiteral("c"), missing, QDate());
    QVERIFY(!content.ok());
    // The closing line has no counts, because the treatment fails before it announces a file. This
    // message names the folder, while the one of deleteFilesFromFolder() below ends without it.
    QCOMPARE(content.message(),
        QStringLiteral("DStorageManagement_Source_folder_does_not_exist_ %1\n==> DStorageManagement_FAILED").arg(missing));

    Treatment files(&storage);
    storage.deleteFilesFromFolder(QStringLiteral("f"), missing, {});
    QCOMPARE(files.message(),
        QStringLiteral("DStorageManagement_Source_folder_does_not_exist_\n==> DStorageManagement_FAILED"));

    // A destination below a regular file cannot be created.
    station.writeFile(QStringLiteral("source/a.txt"), "a");
    // writeFile() returns the path of the file it wrote. The path below it is refused to root as
    // well, which a mere permission bit would not achieve.
    const QString blocked = station.writeFile(QStringLiteral("file"), "x") + QStringLiteral("/target");
    Treatment copy(&storage);
    storage.copyFolder(QStringLiteral("copy"), station.filePath(QStringLiteral("source")), blocked, QDate());
    QCOMPARE(copy.message(),
        QStringLiteral("DStorageManagement_Impossible_to_create_destination_folder_\n==> DStorageManagement_FAILED"));
}

void TestStorageManagement::copyFolderCopiesFromTheDateOn()
{
    TemporaryStation station;
    const QDate day(2024, 3, 10);
    // Older than the limit by date, so it is left out of the copy but still counted.
    setModified(station.writeFile(QStringLiteral("source/old.txt"), "old"), QDateTime(day.addDays(-1), QTime(12, 0)));
    setModified(station.writeFile(QStringLiteral("source/new.txt"), "new"), QDateTime(day, QTime(0, 1)));
    station.writeFile(QStringLiteral("source/.hidden"), "hidden");
    setModified(station.writeFile(QStringLiteral("source/sub/deep.txt"), "deep"), QDateTime(day, QTime(1, 0)));
    // Its time is that of the test run, well after the limit, so it is left out for being empty
    // and not for its age. The former content at the destination has to survive that.
    station.writeFile(QStringLiteral("source/empty.txt"), "");
    const QString target = station.filePath(QStringLiteral("target/a/b"));
    station.writeFile(QStringLiteral("target/a/b/empty.txt"), "former");

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.copyFolder(QStringLiteral("copy"), station.filePath(QStringLiteral("source")), target, day);
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    QCOMPARE(watch.started.count(), 1);
    // Left and empty files count as done; every level's files are announced.
    QCOMPARE(watch.closingLine(), QStringLiteral("==> 4 / 4, DStorageManagement_DONE"));
    QVERIFY(watch.message().contains(QStringLiteral("DStorageManagement_Info__source_file___1__is_empty__so_not_copied_ empty.txt")));
    QCOMPARE(station.readFile(QStringLiteral("target/a/b/new.txt")), QByteArray("new"));
    QCOMPARE(station.readFile(QStringLiteral("target/a/b/sub/deep.txt")), QByteArray("deep"));
    QCOMPARE(station.readFile(QStringLiteral("target/a/b/empty.txt")), QByteArray("former"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/old.txt")));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/.hidden")));
    // Arguments 1 and 2 are the files done and the files announced. The last progress has to agree
    // with the closing line.
    const QList<QVariant> last = watch.progress.last();
    QCOMPARE(last.at(1).toInt(), 4);
    QCOMPARE(last.at(2).toInt(), 4);
}

void TestStorageManagement::copyFolderRewritesOnlyWhatDiffers()
{
    TemporaryStation station;
    // The three files cover the three cases of a destination that already exists: equal content,
    // other content and no content.
    station.writeFile(QStringLiteral("source/same.txt"), "same bytes");
    station.writeFile(QStringLiteral("source/changed.txt"), "new bytes");
    station.writeFile(QStringLiteral("source/was-empty.txt"), "filled");
    const QString same = station.writeFile(QStringLiteral("target/same.txt"), "same bytes");
    station.writeFile(QStringLiteral("target/changed.txt"), "old bytes");
    station.writeFile(QStringLiteral("target/was-empty.txt"), "");
    const QDateTime past(QDate(2020, 1, 1), QTime(8, 0));
    // Both files were written just now, so without this old date a needless rewrite could go
    // unnoticed.
    setModified(same, past);

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.copyFolder(QStringLiteral("copy"), station.filePath(QStringLiteral("source")),
        station.filePath(QStringLiteral("target")), QDate());
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    // same.txt counts as done although nothing is written for it.
    QCOMPARE(watch.closingLine(), QStringLiteral("==> 3 / 3, DStorageManagement_DONE"));
    // The old time shows that the file was not touched at all, not merely that its bytes are
    // equal.
    QCOMPARE(QFileInfo(same).lastModified(), past);
    QCOMPARE(station.readFile(QStringLiteral("target/changed.txt")), QByteArray("new bytes"));
    QCOMPARE(station.readFile(QStringLiteral("target/was-empty.txt")), QByteArray("filled"));
    QVERIFY(watch.message().contains(
        QStringLiteral("DStorageManagement_Info__destination_file___1__already_exists_but_is_empty__so_replace_it_ was-empty.txt")));
    // No save file is left behind.
    QCOMPARE(QDir(station.filePath(QStringLiteral("target"))).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestStorageManagement::failedFileStopsTheDescent()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("source/a.txt"), "a");
    station.writeFile(QStringLiteral("source/b.txt"), "b");
    station.writeFile(QStringLiteral("source/sub/c.txt"), "c");
    // A folder in the place of a.txt: nothing can replace it.
    station.writeFile(QStringLiteral("target/a.txt/inside"), "x");

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.copyFolder(QStringLiteral("copy"), station.filePath(QStringLiteral("source")),
        station.filePath(QStringLiteral("target")), QDate());
    QVERIFY(!watch.ok());
    // a.txt fails, b.txt is still copied, and the treatment then stops before "sub". Its c.txt was
    // never announced, or the total would be 3.
    QCOMPARE(watch.closingLine(), QStringLiteral("==> 1 / 2, DStorageManagement_FAILED"));
    QVERIFY(watch.message().startsWith(
        QStringLiteral("DStorageManagement_Failure_to_remove_from_destination_the_already_present_file___1__ a.txt")));
    // A failure does not end the work on the other files of the same level.
    QCOMPARE(station.readFile(QStringLiteral("target/b.txt")), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("target/sub"))));
}

void TestStorageManagement::cancelDuringCopyEndsAfterTheFile()
{
    TemporaryStation station;
    for (const char *name : { "a.txt", "b.txt", "c.txt" })
        station.writeFile(QStringLiteral("source/") + QLatin1String(name), name);

    // The treatment runs on a worker thread of its own and the owner sets the
    // flag from this thread, as the storage page does.
    QThread worker;
    auto cancel = QSharedPointer<bool>::create(false);
    // Made without a parent, since an object with a parent cannot move to another thread. The
    // connection below deletes it when the worker finishes.
    auto *storage = new DStorageManagement(cancel);
    connect(&worker, &QThread::finished, storage, &QObject::deleteLater);
    storage->moveToThread(&worker);
    // The owner asks to stop once the first file is done; the worker waits
    // for that answer before it reads the flag again.
    connect(storage, &DStorageManagement::operationProgress, this,
        [cancel](const QString &, int nbDone, int) {
            if (nbDone == 1)
                DStorageManagement::setCancelRequested(cancel, true);
        },
        Qt::BlockingQueuedConnection);
    int doneCount = 0;
    bool doneOk = true;
    QString closingLine;
    // The signal comes from the worker but the receiver lives here, so the call is queued. The
    // three captured variables are touched by this thread alone.
    connect(storage, &DStorageManagement::operationDone, this, [&](const QString &, bool ok, const QString &message) {
        ++doneCount;
        doneOk = ok;
        closingLine = message.section(QLatin1Char('\n'), -1);
    });
    worker.start();
    // Queued, so the copy runs in the worker's event loop. A direct call would run it here and
    // block in the progress connection. The method is looked up by name and argument types, which
    // therefore have to match its declaration exactly.
    QMetaObject::invokeMethod(storage, "copyFolder", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("copy")),
        Q_ARG(QString, station.filePath(QStringLiteral("source"))),
        Q_ARG(QString, station.filePath(QStringLiteral("target"))), Q_ARG(QDate, QDate()));
    // The result is kept and checked only after the worker has stopped: a QVERIFY that returned
    // here would destroy a QThread that is still running.
    const bool ended = StationTest::waitUntil([&] { return doneCount > 0; }, StationTest::c_eventuallyMs);
    worker.quit();
    worker.wait();
    QVERIFY(ended);
    QCOMPARE(doneCount, 1);
    QVERIFY(!doneOk);
    // The count stays at the one file after which the stop was asked, yet the folder holds two.
    // The second file was still written to its end, without being counted, and the third was not
    // begun.
    QCOMPARE(closingLine, QStringLiteral("==> 1 / 3, DStorageManagement_CANCELED"));
    QCOMPARE(QDir(station.filePath(QStringLiteral("target"))).entryList(QDir::Files).size(), 2);
}

// Runs with STATION_TEST_TMPFS_MOUNT naming a 1 MiB tmpfs private to this process.
void TestStorageManagement::failedCopyKeepsTheOldDestination()
{
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    // The test fills its file system to the brim, so an ordinary run without the private mount
    // skips it.
    if (mountPoint.isEmpty())
        QSKIP("needs a private tmpfs (the tst_d_storage_management_private_mount entry)");

    TemporaryStation station;
    // Of the 1024 KiB of the mount, the former file takes 100 and the filler 500, which leaves at
    // most 424 for 600 KiB of new content. Even without the former file there would be only 524,
    // so the copy has to fail while writing.
    const QByteArray bigger(600 * 1024, 'n');
    station.writeFile(QStringLiteral("source/config.json"), bigger);
    const QString target = mountPoint + QStringLiteral("/target");
    QVERIFY(QDir().mkpath(target));
    const QByteArray former(100 * 1024, 'o');
    {
        // The scope matters: closing the files at its end writes out what QFile still buffers, so
        // the space is really taken when the copy starts.
        QFile old(target + QStringLiteral("/config.json"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(former), former.size());
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        QCOMPARE(filler.write(QByteArray(500 * 1024, 'f')), qint64(500 * 1024));
    }

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.copyFolder(QStringLiteral("copy"), station.filePath(QStringLiteral("source")), target, QDate());
    QVERIFY(!watch.ok());
    QCOMPARE(watch.closingLine(), QStringLiteral("==> 0 / 1, DStorageManagement_FAILED"));
    QFile kept(target + QStringLiteral("/config.json"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The former content is complete, so the new bytes did not go straight into the destination
    // file.
    QCOMPARE(kept.readAll(), former);
    // Hidden files are listed too, so that a partly written save file would show up whatever its
    // name.
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList({ "config.json" }));
}

// Runs with STATION_TEST_TMPFS_MOUNT naming a 1 MiB tmpfs private to this process.
void TestStorageManagement::incompleteArchiveIsReported()
{
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs a private tmpfs (the tst_d_storage_management_private_mount entry)");

    TemporaryStation station;
    // With its header of 36 bytes each entry takes 4066 bytes, at least when stored uncompressed.
    // Compression would shrink 4030 equal letters to almost nothing, and the sum below would no
    // longer hold.
    station.writeFile(QStringLiteral("config/a.json"), QByteArray(4030, 'a'));
    station.writeFile(QStringLiteral("config/b.json"), QByteArray(4030, 'b'));
    const QString usb = mountPoint + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(usb));
    // Room for the archive's leading gap of 65537 bytes and its two entries
    // (36 bytes of header each), with some 60 bytes to spare: too few for
    // the central directory, so the key turns out full only as the archive
    // is completed.
    const qint64 room = 18 * 4096;
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Measured after the backup folder and the filler file exist, so whatever they take is
        // already accounted for.
        const qint64 size = QStorageInfo(mountPoint).bytesAvailable() - room;
        QCOMPARE(filler.write(QByteArray(size, 'f')), size);
    }
    QCOMPARE(QStorageInfo(mountPoint).bytesAvailable(), room);

    LogCapture log;
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("config")), c_configurationFiles,
        usb, QStringLiteral("station.zip"));
    QVERIFY(!watch.ok());
    // Three steps were announced: the two files and the archive itself. Both files went in and the
    // completion failed, hence 2 of 3.
    QCOMPARE(watch.message(),
        QStringLiteral("DStorageManagement_Failure_to_create_configuration_backup_package_file___1__ station.zip\n"
                       "==> 2 / 3, DStorageManagement_FAILED"));
    QVERIFY(log.contains(QStringLiteral("could not be completed")));
    // An archive that could not be completed is removed, so nobody finds a broken backup on the
    // key.
    QCOMPARE(QDir(usb).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Root ignores permission bits, so the treatments run in a child of this
// test that keeps the root user but none of its privileges: the folder
// "locked" (read-only, owned by root) then refuses every change.
void TestStorageManagement::refusedChangesAreReported()
{
    // The same function plays two parts. Without the variable it prepares the folder and starts
    // itself again with fewer privileges; with it, it is that child and runs the treatments.
    const QString locked = qEnvironmentVariable("STATION_TEST_LOCKED_FOLDER");
    if (locked.isEmpty()) {
        // An empty bounding set keeps the started program from regaining capabilities, even as
        // root. The "--" ends the options of setpriv, so what follows is the program to run.
        const QStringList withoutPrivileges { QStringLiteral("--inh-caps=-all"), QStringLiteral("--bounding-set=-all"),
            QStringLiteral("--") };
        QProcess probe;
        // Tries the same options on a harmless command first, so that a host where setpriv is
        // missing or refused skips the test and does not fail it.
        probe.start(QStringLiteral("setpriv"), withoutPrivileges + QStringList { QStringLiteral("true") });
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("setpriv cannot drop the privileges here");

        TemporaryStation station;
        // The same name exists in the locked folder with other content, so the copy has to attempt
        // a replacement.
        station.writeFile(QStringLiteral("source/c.json"), "new");
        for (const char *name : { "a.log", "b.txt", "c.json" })
            station.writeFile(QStringLiteral("locked/") + QLatin1String(name), "old");
        const QString folder = station.filePath(QStringLiteral("locked"));
        // Reading and entering stay allowed, so the files can be listed and opened, but none can
        // be added, renamed or removed.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STATION_TEST_LOCKED_FOLDER"), folder);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the current test function limits the child to this one test.
        child.start(QStringLiteral("setpriv"),
            withoutPrivileges + QStringList { QCoreApplication::applicationFilePath(), QTest::currentTestFunction() });
        const bool ended = child.waitForFinished(30000);
        const QByteArray output = child.readAll();
        // Undone before the first check that could return, as the files in the folder could
        // otherwise not be cleaned up by an ordinary user.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // The exit code is 0 for a skipped test as well. The PASS line proves that the child ran
        // its checks to the end.
        QVERIFY2(output.contains("PASS   : TestStorageManagement::refusedChangesAreReported()"), output.constData());
        return;
    }

    // Makes sure that the folder really refuses a change. If the child still had its privileges,
    // the failures expected below could not occur.
    QVERIFY(!QFile(locked + QStringLiteral("/a.log")).remove());
    DStorageManagement storage(nullptr);

    Treatment files(&storage);
    storage.deleteFilesFromFolder(QStringLiteral("files"), locked, { QStringLiteral("*.log") });
    QVERIFY(!files.ok());
    QCOMPARE(files.message(),
        QStringLiteral("DStorageManagement_Failure_to_delete_file___1__ a.log\n==> DStorageManagement_FAILED"));

    // The save file cannot be made beside the destination, which stays as it was.
    Treatment copy(&storage);
    // The child has no TemporaryStation of the parent to ask, so it finds the source folder as the
    // neighbour of the locked one.
    storage.copyFolder(QStringLiteral("copy"), QFileInfo(locked).absolutePath() + QStringLiteral("/source"), locked,
        QDate());
    QVERIFY(!copy.ok());
    QCOMPARE(copy.message(),
        QStringLiteral("DStorageManagement_Failure_to_open_the_destiantion_file___1__to_write_it_ c.json\n"
                       "==> 0 / 1, DStorageManagement_FAILED"));
    QFile kept(locked + QStringLiteral("/c.json"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));

    // Every file is tried; none counts as done.
    Treatment content(&storage);
    storage.deleteFolderContent(QStringLiteral("content"), locked, QDate());
    QVERIFY(!content.ok());
    // The closing line is taken off first and the rest sorted, because the order in which the
    // files are tried is not part of the check.
    QStringList lines = content.message().split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QStringLiteral("==> 0 / 3, DStorageManagement_FAILED"));
    lines.sort();
    QCOMPARE(lines,
        QStringList({ "DStorageManagement_Failure_to_delete_file___1__ a.log",
            "DStorageManagement_Failure_to_delete_file___1__ b.txt",
            "DStorageManagement_Failure_to_delete_file___1__ c.json" }));
    QCOMPARE(QDir(locked).entryList(QDir::Files).size(), 3);
}

void TestStorageManagement::backupWritesTheArchive()
{
    TemporaryStation station;
    writeConfiguration(station);
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    const QString destination = usb + QStringLiteral("/backups");
    // A file under the archive's name is already there. The backup has to replace it, and this
    // content is not a readable archive, so entriesOf() would expose a leftover.
    station.writeFile(QStringLiteral("usb/backups/station.zip"), "an older archive");

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    const QByteArray descriptor("{\"station\": \"S1\"}");
    storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("config")), c_configurationFiles,
        destination, QStringLiteral("station.zip"), { QStringLiteral("certificates") }, descriptor,
        QStringLiteral("backup_info.json"));
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    // The archive step plus the three matching files (the empty one counts, unsaved).
    QCOMPARE(watch.closingLine(), QStringLiteral("==> 4 / 4, DStorageManagement_DONE"));

    const QString archive = destination + QStringLiteral("/station.zip");
    const QStringList entries = entriesOf(archive);
    // The descriptor, two configuration files, the folder entry and two certificates. Left out are
    // empty.json, notes.txt, which matches no filter, and the hidden certificate.
    QCOMPARE(entries.size(), 6);
    QCOMPARE(entries.first(), QStringLiteral("backup_info.json"));
    // Entries 1 and 2, as the end of the range is not included. They are compared as a set because
    // their order is left open, whereas the descriptor has to come first.
    QCOMPARE(QSet<QString>(entries.begin() + 1, entries.begin() + 3),
        QSet<QString>({ "config_system.json", "users.json" }));
    // Only the extra folder itself gets an entry of its own. "sub" appears just as a part of the
    // name of its file, and subfolders come before the files beside them.
    QCOMPARE(entries.mid(3), QStringList({ "certificates/", "certificates/sub/c.pem", "certificates/a.pem" }));
    QCOMPARE(entryOf(archive, QStringLiteral("backup_info.json")), descriptor);
    QCOMPARE(entryOf(archive, QStringLiteral("users.json")), QByteArray("{\"users\": []}\n"));
    QCOMPARE(entryOf(archive, QStringLiteral("certificates/sub/c.pem")), QByteArray("certificate c\n"));
    // The temporary copies are gone.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QStringList { QStringLiteral("{*}") }, QDir::Dirs), QStringList());
}

void TestStorageManagement::backupWithoutMatchingFilesWritesNoArchive()
{
    TemporaryStation station;
    writeConfiguration(station);
    const QString destination = station.makeFolder(QStringLiteral("usb"));
    LogCapture log;
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("config")),
        { QStringLiteral("*.ini") }, destination, QStringLiteral("station.zip"));
    QVERIFY(!watch.ok());
    // The archive step is the only one announced when no file matches, so the counts are 0 of 1.
    QCOMPARE(watch.message(),
        QStringLiteral("DStorageManagement_Failure_to_backup_configuration__no_files_available_\n"
                       "==> 0 / 1, DStorageManagement_FAILED"));
    QVERIFY(log.contains(QStringLiteral("ERROR: Backup configuration failure : no files to backup")));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("/station.zip")));
}

void TestStorageManagement::backupIntoMissingParentFails()
{
    TemporaryStation station;
    writeConfiguration(station);
    // Two levels are missing here. The backup has to fail and not build the whole path, so
    // "missing" must not come into being either.
    const QString destination = station.filePath(QStringLiteral("missing/backups"));
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("config")), c_configurationFiles,
        destination, QStringLiteral("station.zip"));
    QVERIFY(!watch.ok());
    QVERIFY(watch.message().startsWith(
        QStringLiteral("DStorageManagement_Failure_to_create_to_destination_configuration_backup_folder___1__ ")
        + destination));
    QVERIFY(!QFileInfo::exists(destination));
}

void TestStorageManagement::backupWithoutDescriptorOrExtraFolder()
{
    TemporaryStation station;
    writeConfiguration(station);
    const QString destination = station.makeFolder(QStringLiteral("usb"));
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    // Three variations in one call: a filter without a wildcard, an extra folder that does not
    // exist, and an empty descriptor.
    storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("config")),
        { QStringLiteral("users.json") }, destination, QStringLiteral("station.zip"), { QStringLiteral("absent") },
        QByteArray(), QStringLiteral("backup_info.json"));
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    // The absent folder is no error but becomes an empty folder entry. The empty descriptor gets
    // no entry, although a name for it was given.
    QCOMPARE(entriesOf(destination + QStringLiteral("/station.zip")), QStringList({ "users.json", "absent/" }));
}

void TestStorageManagement::restoreBringsTheConfigurationBack()
{
    TemporaryStation station;
    // The archive, as a backup wrote it.
    station.writeFile(QStringLiteral("saved/config_system.json"), "{\"a\": 0}\n");
    station.writeFile(QStringLiteral("saved/config_update.json"), "{\"b\": {\"y\": 2}, \"c\": 3}\n");
    // This name also exists in the live folder and fresh.db does not. Together they show that an
    // existing database is kept while a new one is restored.
    station.writeFile(QStringLiteral("saved/results.db"), "archived database");
    station.writeFile(QStringLiteral("saved/fresh.db"), "new database");
    station.writeFile(QStringLiteral("saved/certificates/sub/c.pem"), "certificate c\n");
    station.writeFile(QStringLiteral("saved/certificates/empty.pem"), "");
    // Names that differ by case alone are two files.
    station.writeFile(QStringLiteral("saved/certificates/CA.pem"), "upper\n");
    station.writeFile(QStringLiteral("saved/certificates/ca.pem"), "lower\n");
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    {
        // The inner scope ends these spies before the restore, so the two treatments do not mix.
        Treatment backup(&storage);
        storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("saved")),
            { QStringLiteral("*.json"), QStringLiteral("*.db") }, usb, QStringLiteral("station.zip"),
            { QStringLiteral("certificates") }, "{\"station\": \"S1\"}", QStringLiteral("backup_info.json"));
        QVERIFY2(backup.ok(), qPrintable(backup.message()));
    }
    // The configuration folder as it is now.
    station.writeFile(QStringLiteral("config/config_system.json"), "{\"a\": 1, \"b\": {\"x\": 1}}\n");
    station.writeFile(QStringLiteral("config/results.db"), "live database");
    const QString config = station.filePath(QStringLiteral("config"));

    Treatment watch(&storage);
    // The last argument names entries to leave out. The descriptor is thus neither copied into the
    // configuration nor counted among the 9.
    storage.restoreFromZip(QStringLiteral("restore"), usb, QStringLiteral("station.zip"), config,
        { QStringLiteral("backup_info.json") });
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    // The unpacking, then the four top-level files and the four certificates.
    QCOMPARE(watch.closingLine(), QStringLiteral("==> 9 / 9, DStorageManagement_DONE"));
    QCOMPARE(station.readFile(QStringLiteral("config/certificates/CA.pem")), QByteArray("upper\n"));
    QCOMPARE(station.readFile(QStringLiteral("config/certificates/ca.pem")), QByteArray("lower\n"));
    QVERIFY(watch.message().contains(
        QStringLiteral("DStorageManagement_Info__existing_file___1__kept_unchanged__replacement_is_not_allowed_ results.db")));
    QCOMPARE(station.readFile(QStringLiteral("config/results.db")), QByteArray("live database"));
    QCOMPARE(station.readFile(QStringLiteral("config/fresh.db")), QByteArray("new database"));
    QCOMPARE(station.readFile(QStringLiteral("config/certificates/sub/c.pem")), QByteArray("certificate c\n"));
    QVERIFY(!QFileInfo::exists(config + QStringLiteral("/backup_info.json")));
    // The update is merged into the restored configuration and goes.
    QVERIFY(!QFileInfo::exists(config + QStringLiteral("/config_update.json")));
    // "a" is 0 from the archived file, and "b" and "c" come from the update. "x" is gone: the live
    // file was replaced as a whole before the merge, not merged with the archive.
    QCOMPARE(jsonOf(config + QStringLiteral("/config_system.json")),
        QJsonObject({ { "a", 0 }, { "b", QJsonObject { { "y", 2 } } }, { "c", 3 } }));
    QCOMPARE(QDir(QDir::tempPath()).entryList(QStringList { QStringLiteral("{*}") }, QDir::Dirs), QStringList());
}

void TestStorageManagement::restoreWithoutConfigurationDropsTheUpdate()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("saved/config_update.json"), "{\"c\": 3}\n");
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    // The empty filter list takes every file, here the update alone. No Treatment watches this
    // backup, but the restore below could not succeed without its archive.
    storage.backupToZip(QStringLiteral("backup"), station.filePath(QStringLiteral("saved")), {}, usb,
        QStringLiteral("station.zip"));
    const QString config = station.makeFolder(QStringLiteral("config"));

    Treatment watch(&storage);
    storage.restoreFromZip(QStringLiteral("restore"), usb, QStringLiteral("station.zip"), config);
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    // There is no configuration to merge the update into. It is dropped without being left in the
    // folder, and the restore still counts as a success.
    QCOMPARE(QDir(config).entryList(QDir::Files), QStringList());
}

void TestStorageManagement::restoreNeverWritesOutsideItsDestination()
{
    TemporaryStation station;
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    makeFixture(QStringLiteral("escaping-backup"), usb + QStringLiteral("/evil.zip"));
    // One level deeper than the station's folder, so an entry that climbs out of "config" lands in
    // "box" or above it, where the checks below look.
    const QString config = station.makeFolder(QStringLiteral("box/config"));

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.restoreFromZip(QStringLiteral("restore"), usb, QStringLiteral("evil.zip"), config);
    // Entries that point outside do not make the restore fail: they are left out and the regular
    // one is still restored.
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "config_system.json" }));
    QCOMPARE(QDir(station.filePath(QStringLiteral("box"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({ "config" }));
    // The temporary folder is searched as well, because a climbing name could also escape from the
    // place where the archive is unpacked.
    QCOMPARE(QDir(QDir::tempPath()).entryList({ QStringLiteral("evil*") }, QDir::AllEntries), QStringList());
    QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("evil.json"))));
}

void TestStorageManagement::restoreMakesNoLinks()
{
    TemporaryStation station;
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    makeFixture(QStringLiteral("linking-backup"), usb + QStringLiteral("/linking.zip"));
    // The configuration folder is itself a link, as a station may have it.
    const QString real = station.makeFolder(QStringLiteral("box/real"));
    const QString config = station.filePath(QStringLiteral("box/config"));
    // This link belongs to the station and has to be followed, in contrast to the link that comes
    // out of the archive.
    QVERIFY(QFile::link(real, config));

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.restoreFromZip(QStringLiteral("restore"), usb, QStringLiteral("linking.zip"), config);
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    QCOMPARE(station.readFile(QStringLiteral("box/real/config_system.json")), QByteArray("{\"restored\": true}\n"));
    // The link entry comes back as a plain file holding its target; nothing is written through it.
    const QFileInfo link(real + QStringLiteral("/link"));
    // isFile() follows links and would also be true for a link to a file, so the check for a link
    // is needed beside it.
    QVERIFY(link.isFile());
    QVERIFY(!link.isSymLink());
    QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "config_system.json", "link" }));
    // The listings at every level, from the real folder up to the station's own, show that no
    // extra file appeared anywhere along the way.
    QCOMPARE(QDir(station.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "box", "usb" }));
    QCOMPARE(QDir(station.filePath(QStringLiteral("box"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({ "config", "real" }));
}

void TestStorageManagement::restoreKeepsNamesStartingWithAColonInItsDestination()
{
    TemporaryStation station;
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    makeFixture(QStringLiteral("colon-backup"), usb + QStringLiteral("/colon.zip"));
    const QString config = station.makeFolder(QStringLiteral("box/config"));
    // The working folder, where such a name once landed.
    const QString working = station.makeFolder(QStringLiteral("working"));
    // The working folder belongs to the whole process, so it has to be put back for the tests that
    // follow.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working));
    // Runs on every way out, failed checks included. Being declared after the station it also runs
    // before the station is destroyed, so the temporary folder is no longer the working folder by
    // then.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });

    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    storage.restoreFromZip(QStringLiteral("restore"), usb, QStringLiteral("colon.zip"), config);
    QVERIFY2(watch.ok(), qPrintable(watch.message()));
    QCOMPARE(QDir(working).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Qt takes a path that starts with a colon for one of its built-in resources. Such a name is a
    // plain file only when used with its folder in front, and that is checked here for a file at
    // the top, a file in a subfolder and a folder.
    QCOMPARE(station.readFile(QStringLiteral("box/config/:top.json")), QByteArray("{\"top\": true}\n"));
    QCOMPARE(station.readFile(QStringLiteral("box/config/sub/:inner.json")), QByteArray("{\"inner\": true}\n"));
    QCOMPARE(station.readFile(QStringLiteral("box/config/:folder/x.json")), QByteArray("{\"x\": true}\n"));
}

void TestStorageManagement::restoreOfMissingArchiveFails()
{
    TemporaryStation station;
    const QString config = station.makeFolder(QStringLiteral("config"));
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    Treatment watch(&storage);
    // The "usb" folder was never made, so both the folder and the archive are missing, as with a
    // key that is not plugged in.
    storage.restoreFromZip(QStringLiteral("restore"), station.filePath(QStringLiteral("usb")),
        QStringLiteral("none.zip"), config);
    QVERIFY(!watch.ok());
    // The unpacking is the only step announced by then, hence 0 of 1. The message does not name
    // the archive.
    QCOMPARE(watch.message(),
        QStringLiteral("DStorageManagement_Failure_to_extract_configuration_backup_package\n"
                       "==> 0 / 1, DStorageManagement_FAILED"));
}

// Creates a QCoreApplication without any GUI, which initTestCase() hands to PreConfiguration. The
// generated file is included below because the test class with its Q_OBJECT is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestStorageManagement)
#include "tst_d_storage_management.moc"
