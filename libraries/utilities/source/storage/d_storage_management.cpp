/*
 * Copies, deletes, backs up and restores files, reporting through signals and one text that grows
 * line by line. An operation begins with startTreatment() and closes with endTreatment(), on its
 * failure paths too, so that operationDone is emitted even for a run cancelled before it began.
 * Copies go through doCopy() and copyFileSecurly(); backup and restore use them with a temporary
 * folder between the source and the destination. The reference, the two counters and the message
 * are members, so one object handles one operation at a time. The cancel flag is shared with the
 * owners and is looked at between steps, not within a file.
 */
#include <utilities/storage/d_storage_management.h>

#include <utilities/processes/d_process_runner.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUuid>

namespace {

const QLatin1String c_databaseFiles("*.db");

std::string toStdPath(const QString &path)
{
    return path.toUtf8().toStdString();
}

// Empty is kept apart from the failures because copyFileSecurly() treats an empty source as a
// success with nothing to copy.
enum class WholeRead { CannotOpen, Empty, Incomplete, Read };

// Reads the whole file at \a path into \a bytes, checking that it gave all
// the bytes it said it had.
WholeRead readWholeFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WholeRead::CannotOpen;
    const qint64 size = file.bytesAvailable();
    if (size <= 0)
        return WholeRead::Empty;
    *bytes = file.readAll();
    // A file that shrank or failed during the read gives fewer bytes than announced, and one that
    // grew may give more; both count as incomplete.
    return bytes->size() == size ? WholeRead::Read : WholeRead::Incomplete;
}

// Whether the archive at \a archivePath holds every entry of \a entries
// with the bytes of its file. Completing an archive can fail (a full USB
// key) with nothing to say so but the archive itself.
bool archiveHolds(const QString &archivePath, const QList<QPair<QString, QString>> &entries)
{
    Zip archive;
    if (!archive.Open(toStdPath(archivePath), true))
        return false;
    // Entries are looked up without regard to case: names that differ by
    // case alone cannot be told apart, so only their count is checked.
    QHash<QString, int> sameNameCount;
    // "A.txt" and "a.txt" both count under "a.txt", which then holds 2, and the loop below skips
    // the two of them.
    for (const auto &entry : entries)
        ++sameNameCount[entry.first.toLower()];
    const std::vector<std::string> names = archive.ListFiles();
    // The archive may list more names than were recorded, but fewer means that an entry is
    // missing.
    if (names.size() < size_t(entries.size()))
        return false;
    for (const auto &entry : entries) {
        if (sameNameCount.value(entry.first.toLower()) > 1)
            continue;
        // The files are read again from disk, so they must still be there: backupToZip() removes
        // the temporary folder only after this check.
        QFile file(entry.second);
        std::string content;
        if (!file.open(QIODevice::ReadOnly) || !archive.GetFile(toStdPath(entry.first), content)
            || QByteArray::fromStdString(content) != file.readAll())
            return false;
    }
    return true;
}

} // namespace

// A null flag is accepted and means that the operations cannot be cancelled, since running() is
// then true at each call.
DStorageManagement::DStorageManagement(QSharedPointer<bool> cancelRequested)
    : QObject(nullptr)
    , cancelRequested(std::move(cancelRequested))
{
}

void DStorageManagement::setCancelRequested(const QSharedPointer<bool> &cancelRequested, bool requested)
{
    // The flag's type is shared with the owners, so the atomic access is
    // made on the plain boolean rather than through an atomic type.
    if (cancelRequested)
        __atomic_store_n(cancelRequested.data(), requested, __ATOMIC_RELEASE);
}

bool DStorageManagement::running() const
{
    // The acquire load pairs with the release store of setCancelRequested(), so the flag can be
    // set from another thread while an operation runs.
    return cancelRequested.isNull() || !__atomic_load_n(cancelRequested.data(), __ATOMIC_ACQUIRE);
}

// Resets the counters and the message left by the previous operation. When the cancel flag is
// already set it returns false without emitting operationStarted, and the caller still has to call
// endTreatment(). The flag countsOneOperation reserves one step for work that is not a file copy,
// such as packing or unpacking the archive.
bool DStorageManagement::startTreatment(const QString &reference, bool countsOneOperation)
{
    this->reference = reference;
    clearReturnMessage();
    nbDone = 0;
    if (!running()) {
        nbOperations = 0;
        return false;
    }
    nbOperations = countsOneOperation ? 1 : 0;
    emit operationStarted(reference);
    return true;
}

// Adds steps to the total, while the overload taking a bool reports one step as finished. Callers
// write qint64(...) to choose this one: a plain int would convert equally well to either type and
// not compile.
bool DStorageManagement::runTreatment(qint64 addedOperations)
{
    if (!running()) {
        // With a total of 0 endTreatment() leaves the "done / total" part out of its closing line.
        nbOperations = 0;
        return false;
    }
    nbOperations += int(addedOperations);
    emit operationProgress(reference, nbDone, nbOperations);
    return true;
}

bool DStorageManagement::runTreatment(bool oneDone)
{
    if (!running())
        return false;
    // A failed step still emits the progress but does not raise the count, so an operation with
    // failures ends below its total. The return value tells only whether the operation may go on,
    // not whether the step succeeded.
    if (oneDone)
        ++nbDone;
    emit operationProgress(reference, nbDone, nbOperations);
    return true;
}

// Closes the message and emits operationDone. With 3 of 10 steps done and the cancel flag set, the
// last line starts with "==> 3 / 10, " and ends with the cancelled text. A doneOk of true is
// reported as done even if a cancel came in after the last step.
void DStorageManagement::endTreatment(bool doneOk)
{
    QString closing = QStringLiteral("==> ");
    if (nbOperations > 0)
        closing += QStringLiteral("%1 / %2, ").arg(nbDone).arg(nbOperations);
    if (doneOk)
        //% "DONE"
        closing += qtTrId("DStorageManagement_DONE");
    else if (!running())
        //% "CANCELLED"
        closing += qtTrId("DStorageManagement_CANCELED");
    else
        //% "FAILED"
        closing += qtTrId("DStorageManagement_FAILED");
    addReturnMessage(closing);
    emit operationDone(reference, doneOk, returnMessage);
}

void DStorageManagement::clearReturnMessage(QString initialMessage)
{
    returnMessage = initialMessage;
}

void DStorageManagement::addReturnMessage(QString line)
{
    // An empty line is dropped, and the line break goes in front of a line rather than after it,
    // so the message never ends with a break added here.
    if (line.isEmpty())
        return;
    if (!returnMessage.isEmpty())
        returnMessage += QLatin1Char('\n');
    returnMessage += line;
}

void DStorageManagement::addMessage(const char *id, const QString &value)
{
    QString text = qtTrId(id);
    // Without a language file the identifier stands for the text; it has no
    // "%1", and the name it would carry is appended instead.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(value);
    else if (!value.isEmpty())
        text += QLatin1Char(' ') + value;
    addReturnMessage(text);
}

bool DStorageManagement::isLeftByDate(const QDate &filterDate, const QDate &modified)
{
    // With a filter of 10 May, a file modified on 9 May is left and one modified on 10 May is
    // copied. An invalid date, as a default QDate is, switches the filter off.
    return filterDate.isValid() && modified < filterDate;
}

void DStorageManagement::synchronizeFileSystem(QString reference)
{
    // Adding 0 steps only emits a progress signal and checks the cancel flag once more before the
    // command is started.
    bool ok = startTreatment(reference, false) && runTreatment(qint64(0));
    if (ok) {
        const DProcessResult result = DProcessRunner().run(QStringLiteral("sync"), {}, SyncTimeoutMs);
        if (!result.succeeded()) {
            D_LOG(critical) << "Sync operation failed with exit code:" << result.exitCode << result.errorText;
            ok = false;
        }
    }
    endTreatment(ok);
}

void DStorageManagement::deleteFilesFromFolder(QString reference, QString sourcePath, QStringList sourceFilenames)
{
    if (!startTreatment(reference, false)) {
        endTreatment(false);
        return;
    }
    const QDir folder(sourcePath);
    if (!folder.exists()) {
        //% "The source folder does not exist:"
        addMessage(QT_TRID_NOOP("DStorageManagement_Source_folder_does_not_exist_"));
        endTreatment(false);
        return;
    }
    bool ok = true;
    // The names are wildcard patterns, and an empty list matches every file that QDir lists in the
    // folder. Sub-folders are not entered.
    const QStringList names = folder.entryList(sourceFilenames, QDir::Files, QDir::Unsorted);
    for (const QString &name : names) {
        if (!QFile::remove(entryPath(folder.path(), name))) {
            //% "Cannot delete the file %1"
            addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_delete_file___1__"), name);
            // One file that cannot be deleted makes the operation fail but does not stop the
            // others from being deleted.
            ok = false;
        }
    }
    endTreatment(ok);
}

// Deletes the files directly in the folder and leaves its sub-folders alone. The date protects
// recent files: those modified on or after it are kept, and without a valid date no file is kept.
void DStorageManagement::deleteFolderContent(QString reference, QString sourcePath, QDate filterDate)
{
    bool ok = startTreatment(reference, false);
    const QDir folder(sourcePath);
    if (ok && !folder.exists()) {
        addMessage(QT_TRID_NOOP("DStorageManagement_Source_folder_does_not_exist_"), sourcePath);
        ok = false;
    }
    if (ok) {
        const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Unsorted);
        ok = runTreatment(qint64(files.size()));
        // Kept apart from ok, which ends the loop: a file that cannot be deleted must fail the
        // operation at the end without stopping it, while a cancel stops it at once.
        bool allDeleted = true;
        for (int i = 0; ok && i < files.size(); ++i) {
            const QFileInfo &file = files.at(i);
            const QDate modified = file.lastModified().date();
            const bool keep = filterDate.isValid() && modified >= filterDate;
            D_LOG(debug) << "VERBOSE:" << "File's last modified date =" << modified.toString(QStringLiteral("yyyy-MM-dd"))
                         << "=>" << (keep ? " Keep " : "Delete") << file.fileName();
            // A kept file counts as handled, so the count can reach the total; the || keeps
            // remove() from being called for it.
            const bool handled = keep || QFile::remove(file.absoluteFilePath());
            if (!handled) {
                addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_delete_file___1__"), file.fileName());
                allDeleted = false;
            }
            ok = runTreatment(handled);
        }
        ok = ok && allDeleted;
    }
    endTreatment(ok);
}

void DStorageManagement::copyFolder(QString reference, QString sourcePath, QString destinationPath, QDate filterDate)
{
    const bool ok = startTreatment(reference, false) && doCopy(sourcePath, destinationPath, {}, filterDate, {});
    endTreatment(ok);
}

// Copies the matching files of one folder, then calls itself for each sub-folder. A file that
// fails does not stop the other files of its folder, but the sub-folders are then not entered and
// the whole copy returns false. Messages are added on the way, so the caller has only to pass the
// result to endTreatment().
bool DStorageManagement::doCopy(const QString &sourcePath, const QString &destinationPath,
    const QStringList &sourceFilenames, const QDate &filterDate, const QStringList &keptFilenames)
{
    const QDir source(sourcePath);
    if (!source.exists()) {
        addMessage(QT_TRID_NOOP("DStorageManagement_Source_folder_does_not_exist_"));
        return false;
    }
    const QDir destination(destinationPath);
    if (!destination.exists() && !QDir().mkpath(destinationPath)) {
        //% "Cannot create the destination folder"
        addMessage(QT_TRID_NOOP("DStorageManagement_Impossible_to_create_destination_folder_"));
        return false;
    }

    const QFileInfoList files
        = source.entryInfoList(sourceFilenames, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The total grows as folders are reached: with 5 files at the top and 3 in a sub-folder it is
    // 5 first and 8 once the sub-folder is entered.
    if (!runTreatment(qint64(files.size())))
        return false;

    bool ok = true;
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        const QString destinationFile = entryPath(destinationPath, name);
        const QDate modified = file.lastModified().date();
        const bool left = isLeftByDate(filterDate, modified);
        D_LOG(debug) << "VERBOSE:" << "File's last modified date =" << modified.toString(QStringLiteral("yyyy-MM-dd"))
                     << "=>" << (left ? "Leave" : "Copy ") << name;

        // Stays true for a file that is left or kept, so that such a file counts as a finished
        // step and not as a failure.
        bool done = true;
        if (!left) {
            // A protected name is spared only where the destination already has the file; one that
            // is missing there is copied like the others.
            const bool kept = !keptFilenames.isEmpty() && QDir::match(keptFilenames, name)
                && QFileInfo::exists(destinationFile);
            if (kept)
                //% "Info: the existing file %1 is kept as it is (it may not be replaced)"
                addMessage(
                    QT_TRID_NOOP(
                        "DStorageManagement_Info__existing_file___1__kept_unchanged__replacement_is_not_allowed_"),
                    name);
            else
                done = copyFileSecurly(file.absoluteFilePath(), destinationFile);
        }
        // Checked after each file, so a cancel takes effect once the current file is finished, and
        // that file is not counted.
        if (!running())
            return false;
        if (!done)
            ok = false;
        runTreatment(done);
    }
    if (!ok)
        return false;

    // The name patterns apply to files only: each sub-folder is entered whatever its name.
    const QStringList folders = source.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &folder : folders) {
        if (!doCopy(entryPath(sourcePath, folder), entryPath(destinationPath, folder), sourceFilenames, filterDate,
                keptFilenames))
            return false;
    }
    return true;
}

// Copies one file and proves the copy by reading it back. The contents are held in memory whole,
// and next to them those of the existing or the written file, so the memory needed grows with the
// file's size. Success does not always mean that something was written: an empty source and an
// identical destination both return true at once.
bool DStorageManagement::copyFileSecurly(const QString &sourceFilePath, const QString &destinationFilePath)
{
    const QString name = QFileInfo(sourceFilePath).fileName();
    if (!QFileInfo::exists(sourceFilePath)) {
        //% "The source file %1 does not exist"
        addMessage(QT_TRID_NOOP("DStorageManagement_The_source_file___1__does_not_exist_"), name);
        return false;
    }
    QByteArray bytes;
    switch (readWholeFile(sourceFilePath, &bytes)) {
    case WholeRead::CannotOpen:
        //% "Cannot open the source file %1"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_open_the_source_file___1__"), name);
        return false;
    // The destination is not touched here: a former file of that name keeps its contents.
    case WholeRead::Empty:
        //% "Info: the source file %1 is empty and is not copied"
        addMessage(QT_TRID_NOOP("DStorageManagement_Info__source_file___1__is_empty__so_not_copied_"), name);
        return true;
    case WholeRead::Incomplete:
        //% "Cannot read the whole source file %1"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_read_all_the_source_file___1__"), name);
        return false;
    case WholeRead::Read:
        break;
    }

    const QFileInfo destinationInfo(destinationFilePath);
    if (destinationInfo.isDir()) {
        // Nothing can replace a folder of that name.
        //% "Cannot remove the file %1 already at the destination"
        addMessage(
            QT_TRID_NOOP("DStorageManagement_Failure_to_remove_from_destination_the_already_present_file___1__"), name);
        return false;
    }
    if (destinationInfo.exists()) {
        // The former file stays in place until the save file below replaces
        // it whole: a failed write (a full disk) must not lose it.
        QByteArray existingBytes;
        // Whatever prevents the comparison leads to a replacement, never to a failure; these cases
        // differ only in the message they add.
        switch (readWholeFile(destinationFilePath, &existingBytes)) {
        case WholeRead::CannotOpen:
            //% "Info: the destination file %1 exists but cannot be opened to check it: it is replaced"
            addMessage(QT_TRID_NOOP("DStorageManagement_Info__destination_file___1__already_exists_but_can_t_be_open_"
                                    "to_controle_it__so_replace_it_"),
                name);
            break;
        case WholeRead::Empty:
            //% "Info: the destination file %1 exists but is empty: it is replaced"
            addMessage(
                QT_TRID_NOOP(
                    "DStorageManagement_Info__destination_file___1__already_exists_but_is_empty__so_replace_it_"),
                name);
            break;
        case WholeRead::Incomplete:
            //% "Info: the destination file %1 exists but cannot be read whole: it is replaced"
            addMessage(QT_TRID_NOOP("DStorageManagement_Info__destination_file___1__already_exists_but_can_t_be_fully_"
                                    "read__so_replace_it_"),
                name);
            break;
        case WholeRead::Read:
            // The same bytes are already there, so nothing is written and the file keeps its
            // modification date.
            if (existingBytes == bytes)
                return true;
            break;
        }
    }

    // QSaveFile writes to a temporary file and puts it in place of the destination at the commit,
    // so each return before that leaves the former file as it was.
    QSaveFile destination(destinationFilePath);
    if (!destination.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        //% "Cannot open the destination file %1 to write it"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_open_the_destiantion_file___1__to_write_it_"), name);
        return false;
    }
    // A short write counts as a failure: going on to the commit would put a truncated file in
    // place of the good one.
    if (destination.write(bytes) != bytes.size()) {
        destination.cancelWriting();
        //% "Cannot write all the data into the destination file %1"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_write_all_the_data_in_destination_file___1__"), name);
        return false;
    }
    if (!commitSaveFile(destination)) {
        //% "Cannot finish writing the destination file %1"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_commit_the_destination_file___1__"), name);
        return false;
    }

    QByteArray writtenBytes;
    // The comparison is made with what the destination path gives now, not with what was passed to
    // write().
    switch (readWholeFile(destinationFilePath, &writtenBytes)) {
    case WholeRead::CannotOpen:
        //% "Cannot open the destination file %1 to check it"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_open_the_destination_file___1__to_controle_it_"), name);
        return false;
    // An empty result is a failure here, since an empty source has already returned above.
    case WholeRead::Empty:
        //% "Writing failed: the destination file %1 is empty"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_write_data__destination_file___1__is_empty_"), name);
        return false;
    case WholeRead::Incomplete:
        //% "Cannot read the whole destination file %1"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_read_all_the_destination_file___1__"), name);
        return false;
    case WholeRead::Read:
        break;
    }
    if (writtenBytes != bytes) {
        //% "The copy of %1 failed: the source and destination files differ"
        addMessage(QT_TRID_NOOP(
                       "DStorageManagement_Failure_to_copy_the_file___1___source_and_destination_files_are_different_"),
            name);
        return false;
    }
    return true;
}

// Runs backupFiles() between the start and the end of the treatment, and clears the temporary
// folder whatever the result. One step is reserved for the archive: 4 files without sub-folders
// give a total of 5, with 4 done after the copy and the fifth once the package is checked.
void DStorageManagement::backupToZip(QString reference, QString sourcePath, QStringList sourceFilenames,
    QString destinationPath, QString destinationFilename, QStringList extraFolders, QByteArray descriptor,
    QString descriptorName)
{
    if (!startTreatment(reference, true)) {
        endTreatment(false);
        return;
    }
    // The new UUID gives each run a folder of its own, so runs do not mix their files.
    const QString temporaryPath = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString();
    const bool ok = backupFiles(sourcePath, sourceFilenames, temporaryPath, destinationPath, destinationFilename,
        extraFolders, descriptor, descriptorName);
    removeTemporaryFolder(temporaryPath);
    endTreatment(ok);
}

// Copies the chosen files to the temporary folder, packs them from there and checks the package.
// Trouble before the archive is created returns at once; after that an entry that fails only
// clears ok, so the package still receives all it can while the backup is reported as failed.
bool DStorageManagement::backupFiles(const QString &sourcePath, const QStringList &sourceFilenames,
    const QString &temporaryPath, const QString &destinationPath, const QString &destinationFilename,
    const QStringList &extraFolders, const QByteArray &descriptor, const QString &descriptorName)
{
    if (!QFileInfo::exists(destinationPath)) {
        // mkdir() makes one level only: the parent of the destination has to exist.
        if (!QDir().mkdir(destinationPath)) {
            D_LOG(critical) << "ERROR: Backup configuration failure : impossible to create folder" << destinationPath;
            //% "Cannot create the configuration backup folder %1"
            addMessage(
                QT_TRID_NOOP("DStorageManagement_Failure_to_create_to_destination_configuration_backup_folder___1__"),
                destinationPath);
            return false;
        }
        if (!QFileInfo(destinationPath).isDir()) {
            D_LOG(critical) << "ERROR: Backup configuration failure : impossible to create fodler" << destinationPath;
            //% "Cannot reach the configuration backup folder %1"
            addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_access_to_configuration_backup_folder___1__"),
                destinationPath);
            return false;
        }
    }

    if (!doCopy(sourcePath, temporaryPath, sourceFilenames, QDate(), {}))
        return false;

    const QDir temporary(temporaryPath);
    // Only files at the top of the temporary folder are taken here; folders go in through
    // extraFolders. The list is made before the descriptor is written to the same place, so a
    // descriptor alone does not pass for files to save.
    const QStringList files = temporary.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (files.isEmpty()) {
        D_LOG(critical) << "ERROR: Backup configuration failure : no files to backup";
        //% "The configuration backup failed: there are no files to save"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_backup_configuration__no_files_available_"));
        return false;
    }

    bool ok = true;
    const QString archivePath = destinationPath + QLatin1Char('/') + destinationFilename;
    // Looked at again because the folder may have gone during the copy, as when a USB key is
    // pulled out.
    if (!QFileInfo::exists(destinationPath) && !QDir().mkdir(destinationPath)) {
        D_LOG(critical) << "ERROR: Backup configuration failure : creating folder" << destinationPath
                        << "in the USB key failed";
        //% "Cannot create the folder %1 on the USB key"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_create_folder___1__on_USB_key_"),
            QFileInfo(destinationPath).fileName());
        ok = false;
    }

    Zip archive;
    if (!archive.CreateInMemory(toStdPath(archivePath))) {
        D_LOG(critical) << "ERROR: Backup configuration failure : impossible to open package" << archivePath
                        << "to copy files in";
        //% "Cannot create the configuration backup package %1"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_create_configuration_backup_package_file___1__"),
            destinationFilename);
        return false;
    }

    // Pairs of entry name and file path, for what was really added. Entries that failed are left
    // out, as they have already cleared ok, and archiveHolds() checks the rest.
    ArchiveEntries added;
    if (!descriptor.isEmpty() && !descriptorName.isEmpty()) {
        const QString descriptorPath = entryPath(temporaryPath, descriptorName);
        QSaveFile file(descriptorPath);
        // The order matters: the commit is reached only after a complete write, so a cut
        // descriptor is never put in place or packed.
        if (!file.open(QIODevice::WriteOnly) || file.write(descriptor) != descriptor.size() || !commitSaveFile(file)) {
            file.cancelWriting();
            D_LOG(critical) << "ERROR: Backup configuration failure : cannot write" << descriptorPath;
            //% "Cannot copy the file %1"
            addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_copy_file___1__"), descriptorName);
            ok = false;
        } else if (!archive.AddFile(toStdPath(descriptorPath), toStdPath(descriptorName))) {
            D_LOG(critical) << "ERROR: Backup configuration failure : adding" << descriptorName << "in the package failed";
            addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_copy_file___1__"), descriptorName);
            ok = false;
        } else {
            added.append({ descriptorName, descriptorPath });
        }
    }

    for (const QString &name : files) {
        const QString filePath = entryPath(temporaryPath, name);
        if (!archive.AddFile(toStdPath(filePath), toStdPath(name))) {
            D_LOG(critical) << "ERROR: Backup configuration failure : adding file" << name << "in the package failed";
            addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_copy_file___1__"), name);
            ok = false;
        } else {
            added.append({ name, filePath });
        }
    }

    for (const QString &folder : extraFolders) {
        if (!addExtraFolder(archive, sourcePath, folder, &added)) {
            addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_copy_file___1__"), folder);
            ok = false;
        }
    }

    // Must come before the check, which opens the finished package again by its path.
    archive.Close();
    if (!archiveHolds(archivePath, added)) {
        D_LOG(critical) << "ERROR: Backup configuration failure : package" << archivePath << "could not be completed";
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_create_configuration_backup_package_file___1__"),
            destinationFilename);
        ok = false;
    }
    // No cancel is looked for while the package is filled, so one that arrives in that time takes
    // effect here, after the package is closed.
    if (!running())
        return false;
    runTreatment(ok);
    return ok;
}

// Adds a folder with all that lies below it, read from the source itself and not from the
// temporary copy. Each file added is appended to the list that archiveHolds() checks later.
bool DStorageManagement::addExtraFolder(
    Zip &archive, const QString &sourcePath, const QString &folderName, ArchiveEntries *added)
{
    // Added before the folder is looked for, so a folder missing at the source is no failure: the
    // entry for the directory is requested all the same.
    archive.AddDirectory(toStdPath(folderName));
    const QString folderPath = sourcePath + QLatin1Char('/') + folderName;
    if (!QFileInfo(folderPath).isDir())
        return true;
    const QDir folder(folderPath);
    bool ok = true;
    for (const QString &filePath : getFilesRecursively(folderPath)) {
        // For the folder "maps", the file maps/a/b.txt below the source gets the entry name
        // "maps/a/b.txt", so that a restore puts it back at the same relative place.
        const QString entryName = folderName + QLatin1Char('/') + folder.relativeFilePath(filePath);
        if (!archive.AddFile(toStdPath(filePath), toStdPath(entryName))) {
            D_STATIC_LOG(critical) << "ERROR: Backup configuration failure : adding" << entryName
                                   << "in the package failed";
            ok = false;
        } else {
            added->append({ entryName, filePath });
        }
    }
    return ok;
}

// Unpacks the package into a temporary folder, removes the excluded files there and copies the
// rest to the destination. The destination is not touched until the unpacking has succeeded, so a
// package that cannot be read changes nothing there.
void DStorageManagement::restoreFromZip(QString reference, QString sourcePath, QString sourceFilename,
    QString destinationPath, QStringList excludedFilenames)
{
    if (!startTreatment(reference, true)) {
        endTreatment(false);
        return;
    }
    const QString temporaryPath = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString();
    const QString archivePath = sourcePath + QLatin1Char('/') + sourceFilename;

    // Entries that would land outside the temporary folder are never written.
    bool ok = !Zip::Unzip(toStdPath(archivePath), toStdPath(temporaryPath), std::string()).empty();
    // An empty result stands for failure, so a package that yields nothing is refused as well.
    if (!ok)
        //% "Cannot unpack the configuration backup package"
        addMessage(QT_TRID_NOOP("DStorageManagement_Failure_to_extract_configuration_backup_package"));
    else
        ok = runTreatment(true);

    if (ok) {
        // These are exact names and not patterns. They are removed before the copy so that they
        // never reach the destination; a name that is not in the package is simply passed over.
        for (const QString &name : excludedFilenames)
            QFile::remove(entryPath(temporaryPath, name));
        // Database files already at the destination are kept as they are, while those it lacks are
        // restored from the package.
        ok = doCopy(temporaryPath, destinationPath, {}, QDate(), { c_databaseFiles });
    }
    removeTemporaryFolder(temporaryPath);

    // Done only after a complete copy, since the update file and the configuration it applies to
    // are both looked for at the destination.
    if (ok) {
        const QString updateFile = PreConfiguration::configUpdateFilePath(destinationPath);
        if (QFileInfo::exists(updateFile)) {
            const QString configurationFile = PreConfiguration::configurationFilePath(destinationPath);
            if (QFileInfo::exists(configurationFile))
                updateJsonFile(updateFile, configurationFile);
            // The update file is removed even when there was no configuration file to apply it to.
            // A failure to remove it is only logged and the restore still counts as done.
            if (!QFile::remove(updateFile))
                D_STATIC_LOG(critical) << "ERROR: Cannot delete update file:" << updateFile;
        }
    }
    endTreatment(ok);
}

void DStorageManagement::removeTemporaryFolder(const QString &path)
{
    // The folder may never have been made, for instance when the backup destination could not be
    // created. Leftovers that cannot be removed are logged and do not change the result of the
    // operation.
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        D_LOG(critical) << "WARNING: delete temporary folder failed";
}
