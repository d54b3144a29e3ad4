/*
 * Reads and writes the directory and file rows that initialize() has prepared. Single-file status
 * changes go through setFileStatus(), which keeps status, error code, change time and trashed date
 * in step; the bulk clean-ups for orphaned states and trashed dates write their columns directly.
 * Statements ending in c_fileCondition take the file name and then the directory id as their last
 * two values. Reads that fail give the same empty or default result as reads that find nothing,
 * apart from the messages some of them emit.
 */
#include <sync/d_sync_database.h>

#include <utilities/logging/d_utilities_log.h>

#include <QFileInfo>

namespace {

// UTC text of fixed form, so that comparing two such texts in SQL also compares their times.
// Status changes and trashed dates are written this way.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Keeps whole seconds and the time zone kind of its argument, without converting to UTC. An
// invalid time gives an empty text.
QString isoText(const QDateTime &dateTime)
{
    return dateTime.toString(Qt::ISODate);
}

// Every read of a file row names it the same way.
const QString c_fileCondition = QStringLiteral(" WHERE file_name = ? AND directories_id = ?");

} // namespace

// Directory rows.

int DSyncDatabase::addDirectory(const QString &alias, const QString &localPath, const QString &distantPath,
                                const QString &trashPath)
{
    // Alias and local path must agree on one row. If both are unknown, a row is added; if both
    // give the same id, its other paths are brought up to date. Otherwise nothing is written and
    // the alias's id is returned: an unknown alias with a local path already held by directory 4
    // gives -1.
    int id = getDirectoryIdByAlias(alias);
    const int localId = getDirectoryIdByLocalPath(localPath);
    if (id < 0 && localId < 0) {
        // If another connection has added the same local path since the lookup, the conflict
        // clause turns the insert into a no-op instead of an error. The id is then read back by
        // alias, and is -1 if no row bears it. A new directory starts as unavailable.
        if (executeQuery(QStringLiteral("INSERT INTO directories (alias_name, local_path, distant_path, trash_path, "
                                        "available) VALUES (?, ?, ?, ?, 0) ON CONFLICT(local_path) DO NOTHING"),
                {alias, localPath, distantPath, trashPath}))
            id = getDirectoryIdByAlias(alias);
    } else if (id == localId) {
        QList<QVariantMap> rows;
        // The row is written only when one of the two paths differs.
        if (executeQuery(rows, QStringLiteral("SELECT distant_path, trash_path FROM directories WHERE id = ?"), {id})
            && rows.size() == 1
            && (rows.constFirst().value(QStringLiteral("distant_path")).toString() != distantPath
                || rows.constFirst().value(QStringLiteral("trash_path")).toString() != trashPath)) {
            executeQuery(QStringLiteral("UPDATE directories SET distant_path = ?, trash_path = ? WHERE id = ?"),
                {distantPath, trashPath, id});
        }
    }
    return id;
}

bool DSyncDatabase::removeDirectory(int directoryId)
{
    // The file rows are deleted explicitly as well, so that the result does not depend on the
    // cascade being enforced. If the first statement fails, the file rows stay with their
    // directory.
    return executeQuery(QStringLiteral("DELETE FROM directories WHERE id = ?"), {directoryId})
           && executeQuery(QStringLiteral("DELETE FROM file_tracking WHERE directories_id = ?"), {directoryId});
}

// Makes the directory appear in getDirectoryIds(true); a row added by addDirectory() does not
// until then.
bool DSyncDatabase::setDirectoryAvailable(int directoryId)
{
    return executeQuery(QStringLiteral("UPDATE directories SET available = 1 WHERE id = ?"), {directoryId});
}

bool DSyncDatabase::setDirectoryUnavailable(int directoryId)
{
    return executeQuery(QStringLiteral("UPDATE directories SET available = 0 WHERE id = ?"), {directoryId});
}

// Gives -1 when no directory has this alias. Generated ids start at 1, so a negative value cannot
// be mistaken for a directory.
int DSyncDatabase::getDirectoryIdByAlias(const QString &alias)
{
    return singleIntValue(QStringLiteral("SELECT id FROM directories WHERE alias_name = ?"), {alias}, -1);
}

// The value must identify a single directory. Distant and trash paths are not unique: if two
// directories share the one asked for, singleIntValue() sees two rows and the result is -1, as for
// no match.
int DSyncDatabase::getDirectoryIdByColumn(const QString &value, EnDirectoryColumn column)
{
    const QString name = c_directoryColumnNames.value(column);
    if (name.isEmpty())
        return -1;
    return singleIntValue(QStringLiteral("SELECT id FROM directories WHERE %1 = ?").arg(name), {value}, -1);
}

// An empty text stands for an unknown column, a failed query or an unknown directory alike.
QString DSyncDatabase::getDirectoryColumn(int directoryId, EnDirectoryColumn column)
{
    const QString name = c_directoryColumnNames.value(column);
    QList<QVariant> values;
    if (name.isEmpty()
        || !executeQuery(values, QStringLiteral("SELECT %1 FROM directories WHERE id = ?").arg(name), {directoryId})
        || values.size() != 1)
        return QString();
    return values.constFirst().toString();
}

// The order is left to SQLite, and a failed query gives an empty list.
QList<int> DSyncDatabase::getDirectoryIds(bool availableOnly)
{
    QString statement = QStringLiteral("SELECT id FROM directories");
    if (availableOnly)
        statement += QStringLiteral(" WHERE available = 1");
    QList<QVariant> values;
    QList<int> ids;
    if (executeQuery(values, statement, {})) {
        for (const QVariant &value : qAsConst(values))
            ids << value.toInt();
    }
    return ids;
}

// File rows.

bool DSyncDatabase::recordFileSync(int directoryId, const QString &fileName, qint64 size, const QDateTime &localLmd,
                                   const QDateTime &distantLmd, bool *existed)
{
    // A negative id is what the id lookups return for "not found", so there is no directory to
    // record the size and times under.
    if (directoryId < 0) {
        setFileStatus(directoryId, fileName, ceSfsError, ceSecUnknown);
        return false;
    }
    QList<QVariantMap> rows;
    // Decides between update and insert. A failed SELECT also ends in the insert, where the
    // primary key prevents a second row for the same file.
    const bool selected = executeQuery(
        rows, QStringLiteral("SELECT size, local_lmd, distant_lmd FROM file_tracking") + c_fileCondition,
        {fileName, directoryId});
    bool written = false;
    if (selected && rows.size() == 1) {
        written = executeQuery(
            QStringLiteral("UPDATE file_tracking SET size = ?, local_lmd = ?, distant_lmd = ?") + c_fileCondition,
            {size, isoText(localLmd), isoText(distantLmd), fileName, directoryId});
        // Set to true here and left untouched on the other paths, so the caller has to initialise
        // it to false.
        if (existed)
            *existed = true;
    } else {
        if (selected && rows.size() > 1)
            emit errorOccurred(QStringLiteral("ERROR: There are more than one record in the database for file: '")
                               + fileName + QStringLiteral("' in directory ") + QString::number(directoryId));
        written = executeQuery(QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, size, local_lmd, "
                                              "distant_lmd, status) VALUES (?, ?, ?, ?, ?, ?)"),
            {fileName, directoryId, size, isoText(localLmd), isoText(distantLmd), int(ceSfsUpToDate)});
    }
    if (written) {
        // Supplies what neither statement above writes: the change time, a cleared error code and
        // a cleared trashed date. A file that is synchronised again thus ceases to be a tombstone.
        setFileStatus(directoryId, fileName, ceSfsUpToDate, ceSecNone);
        return true;
    }
    // Keeps the file's base status and adds the error flag, so that the failure shows up in
    // getErrorFiles().
    setFileStatus(directoryId, fileName, ceSfsError, ceSecUnknown);
    return false;
}

// Forgets the file entirely, whereas setFileTrashOrDeleted() keeps its row as a tombstone.
bool DSyncDatabase::removeFileSync(int directoryId, const QString &fileName)
{
    return executeQuery(QStringLiteral("DELETE FROM file_tracking") + c_fileCondition, {fileName, directoryId});
}

// Refuses a new name that already has a row, whatever its status: a tombstone blocks the name too,
// and so does renaming a file to its own name. Without the check the UPDATE would break the
// primary key and surface as a database error. Status, size and times move along with the row.
bool DSyncDatabase::renameFile(int directoryId, const QString &oldName, const QString &newName)
{
    QList<QVariant> rows;
    if (executeQuery(rows, QStringLiteral("SELECT 1 FROM file_tracking") + c_fileCondition, {newName, directoryId})
        && !rows.isEmpty())
        return false;
    return executeQuery(QStringLiteral("UPDATE file_tracking SET file_name = ?") + c_fileCondition,
        {newName, oldName, directoryId});
}

// An untracked file gives 0; found tells this apart from a status that is stored as 0.
int DSyncDatabase::getFileStatus(int directoryId, const QString &fileName, bool *found)
{
    return singleIntValue(
        QStringLiteral("SELECT status FROM file_tracking") + c_fileCondition, {fileName, directoryId}, 0, found);
}

// 0 means either that no error is recorded or that the file is not tracked.
int DSyncDatabase::getFileErrorCode(int directoryId, const QString &fileName)
{
    return singleIntValue(
        QStringLiteral("SELECT error_code FROM file_tracking") + c_fileCondition, {fileName, directoryId}, 0);
}

// Leaves info untouched when it returns false. The keys differ from the column names:
// trashed_date, for instance, comes back as deletionDate.
bool DSyncDatabase::getFileInfo(QVariantMap &info, const QString &directoryValue, const QString &fileName,
                                EnDirectoryColumn column)
{
    const int id = getDirectoryIdByColumn(directoryValue, column);
    if (id < 0)
        return false;
    QList<QVariantMap> rows;
    if (!executeQuery(rows,
            QStringLiteral("SELECT size, local_lmd, distant_lmd, status, trashed_date FROM file_tracking")
                + c_fileCondition,
            {fileName, id})
        || rows.size() != 1)
        return false;
    const QVariantMap &row = rows.constFirst();
    info = {
        {QStringLiteral("directoryId"), id},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("fileSize"), row.value(QStringLiteral("size"))},
        {QStringLiteral("localLmd"), row.value(QStringLiteral("local_lmd"))},
        {QStringLiteral("distantLmd"), row.value(QStringLiteral("distant_lmd"))},
        {QStringLiteral("status"), row.value(QStringLiteral("status"))},
        {QStringLiteral("deletionDate"), row.value(QStringLiteral("trashed_date"))},
    };
    return true;
}

// Answers true whenever in doubt: for an untracked file, a failed query or a recorded time that
// cannot be read. A row made by setFileStatus() alone has a NULL size, which reads as 0 and could
// match an empty file, but its NULL time then still gives true.
bool DSyncDatabase::isLocalFileModified(int directoryId, const QString &fileName, const QFileInfo &localFile)
{
    const qint64 size = localFile.size();
    const qint64 modified = localFile.lastModified().toSecsSinceEpoch();
    QList<QVariantMap> rows;
    if (!executeQuery(rows, QStringLiteral("SELECT size, local_lmd FROM file_tracking") + c_fileCondition,
            {fileName, directoryId})
        || rows.size() != 1)
        return true;
    const QVariantMap &row = rows.constFirst();
    if (row.value(QStringLiteral("size")).toLongLong() != size)
        return true;
    const QDateTime recorded = QDateTime::fromString(row.value(QStringLiteral("local_lmd")).toString(), Qt::ISODate);
    // The recorded text has whole seconds, so both times are compared in seconds. A difference of
    // exactly c_localTimeToleranceSecs still counts as unchanged.
    return !recorded.isValid() || qAbs(recorded.toSecsSinceEpoch() - modified) > c_localTimeToleranceSecs;
}

// Leaves out tombstones by exact status, so one that also carries the error flag is still
// returned. An empty set can also mean that the query failed.
QSet<QString> DSyncDatabase::getTrackedFileNames(int directoryId)
{
    QList<QVariant> values;
    QSet<QString> names;
    if (executeQuery(values,
            QStringLiteral("SELECT file_name FROM file_tracking WHERE directories_id = ? AND status != ? AND status != ?"),
            {directoryId, int(ceSfsTrashed), int(ceSfsDeleted)})) {
        for (const QVariant &value : qAsConst(values))
            names.insert(value.toString());
    }
    return names;
}

// distantLmd is passed on as stored. After an upgrade from the legacy layout it may be "UNDEFINED"
// or empty, so it cannot be assumed to hold a time.
QList<QVariantMap> DSyncDatabase::getUpToDateFiles(int directoryId)
{
    QList<QVariantMap> rows;
    QList<QVariantMap> files;
    if (executeQuery(rows,
            QStringLiteral("SELECT file_name, size, distant_lmd FROM file_tracking WHERE directories_id = ? AND status = ?"),
            {directoryId, int(ceSfsUpToDate)})) {
        for (const QVariantMap &row : qAsConst(rows))
            files << QVariantMap{{QStringLiteral("fileName"), row.value(QStringLiteral("file_name"))},
                {QStringLiteral("fileSize"), row.value(QStringLiteral("size"))},
                {QStringLiteral("distantLmd"), row.value(QStringLiteral("distant_lmd"))}};
    }
    return files;
}

// Dates are compared as text, and setFileTrashOrDeleted() writes them in UTC, so limit has to be
// in UTC too. A file trashed exactly at the limit is not yet expired, and a row without a date is
// not selected. Tombstones in error are passed over until clearFileError() has restored their
// plain status.
QStringList DSyncDatabase::getExpiredTrashedFiles(int directoryId, const QDateTime &limit)
{
    QList<QVariant> values;
    QStringList names;
    if (executeQuery(values,
            QStringLiteral("SELECT file_name FROM file_tracking WHERE directories_id = ? AND (status = ? OR status = ?) "
                           "AND trashed_date < ?"),
            {directoryId, int(ceSfsTrashed), int(ceSfsDeleted), isoText(limit)})) {
        for (const QVariant &value : qAsConst(values))
            names << value.toString();
    }
    return names;
}

// Status transitions.

bool DSyncDatabase::setFileStatus(int directoryId, const QString &fileName, int status, int errorCode)
{
    bool found = false;
    // An untracked file counts as status 0 here, and found decides below between insert and
    // update.
    const int current = getFileStatus(directoryId, fileName, &found);
    int newStatus = status;
    int newErrorCode = ceSecNone;
    // An error does not replace the status but is added to it as a flag: a failure on ceSfsTrashed
    // stores ceSfsTrashed | ceSfsError, from which baseStatus() gets ceSfsTrashed back. Any other
    // status overwrites the flag and stores ceSecNone, whatever errorCode was passed.
    if (status == ceSfsError) {
        newStatus = current | ceSfsError;
        newErrorCode = errorCode;
        if (baseStatus(current) == ceSfsUnknown)
            D_LOG(warning) << "DSyncDatabase::setFileStatus: file" << fileName << "in dir" << directoryId
                           << "transitioning to Error from an Unknown base ; resolveFileError will not be able to "
                              "auto-retry.";
    }
    // Renewed on each call, even when the status stays the same, which restarts the timeout in
    // cleanupStaleProcessingStates().
    const QString changedAt = now();
    if (!found)
        return executeQuery(QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status, error_code, "
                                           "status_changed_at) VALUES (?, ?, ?, ?, ?)"),
            {fileName, directoryId, newStatus, newErrorCode, changedAt});
    // A tombstone keeps its date, also while in error: the purge of its
    // trash copy is retried once the error is cleared.
    const bool tombstone = baseStatus(newStatus) == ceSfsTrashed || baseStatus(newStatus) == ceSfsDeleted;
    // Going from ceSfsTrashed to ceSfsPendingRestore clears the date, while going to ceSfsTrashed
    // | ceSfsError keeps it. The optional part holds no placeholder, so the bound values are the
    // same in both cases.
    return executeQuery(QStringLiteral("UPDATE file_tracking SET status = ?, error_code = ?, status_changed_at = ?")
                            + (tombstone ? QString() : QStringLiteral(", trashed_date = NULL")) + c_fileCondition,
        {newStatus, newErrorCode, changedAt, fileName, directoryId});
}

// Takes the flag off and returns the file to the status it had when it failed. A file not in error
// counts as success, and its change time is not renewed.
bool DSyncDatabase::clearFileError(int directoryId, const QString &fileName)
{
    const int status = getFileStatus(directoryId, fileName);
    if (!isErrorStatus(status))
        return true;
    return setFileStatus(directoryId, fileName, baseStatus(status), ceSecNone);
}

// Moves a file from pending to its processing state. Any other status, including a pending one
// with the error flag or one already processing, gives false and writes nothing, so the same work
// is not started twice in a row.
bool DSyncDatabase::updateStatusToProcess(int directoryId, const QString &fileName)
{
    static const QHash<int, int> processing = {
        {ceSfsPendingDelete, ceSfsDeleting},
        {ceSfsPendingRestore, ceSfsRestoring},
        {ceSfsPendingSync, ceSfsSyncing},
    };
    const int status = getFileStatus(directoryId, fileName);
    if (!processing.contains(status))
        return false;
    return setFileStatus(directoryId, fileName, processing.value(status), ceSecNone);
}

bool DSyncDatabase::setFileTrashOrDeleted(int directoryId, const QString &fileName, int status)
{
    // The status comes first because setFileStatus() inserts a row for an untracked file; the
    // UPDATE below would otherwise find nothing to date. The date is renewed on each call, and
    // getExpiredTrashedFiles() counts from it.
    if (!setFileStatus(directoryId, fileName, status, ceSecNone))
        return false;
    return executeQuery(
        QStringLiteral("UPDATE file_tracking SET trashed_date = ?") + c_fileCondition, {now(), fileName, directoryId});
}

// Restores the status alone; size and times stay as they were recorded before the file was
// trashed.
bool DSyncDatabase::unmarkFileTrashed(int directoryId, const QString &fileName)
{
    if (!setFileStatus(directoryId, fileName, ceSfsUpToDate, ceSecNone))
        return false;
    return executeQuery(
        QStringLiteral("UPDATE file_tracking SET trashed_date = NULL") + c_fileCondition, {fileName, directoryId});
}

// Clean-ups.

int DSyncDatabase::cleanupOrphanedProcessingStates()
{
    // No age is checked and no task is asked, so this must run while no task is under way: a live
    // copy would lose its status as well.
    const QList<QVariant> inProgress = {int(ceSfsSyncing), int(ceSfsDeleting), int(ceSfsRestoring)};
    QList<QVariantMap> rows;
    if (!executeQuery(rows, QStringLiteral("SELECT file_name FROM file_tracking WHERE status IN (?, ?, ?)"), inProgress)) {
        emit errorOccurred(QStringLiteral("ERROR: Failed to query orphaned processing states"));
        return 0;
    }
    if (rows.isEmpty())
        return 0;
    // The first value fills SET and the other three fill IN. The rows had to be counted
    // beforehand, as they no longer match once this has run.
    if (!executeQuery(QStringLiteral("UPDATE file_tracking SET status = ? WHERE status IN (?, ?, ?)"),
            QList<QVariant>{int(ceSfsUnknown)} + inProgress)) {
        emit errorOccurred(QStringLiteral("ERROR: Failed to cleanup orphaned processing states"));
        return 0;
    }
    return rows.size();
}

// Returns files to ceSfsUnknown when they have been pending or processing for too long, and gives
// the number reset. Files in error are not selected, since the statuses are matched exactly.
int DSyncDatabase::cleanupStaleProcessingStates(const StillActivePredicate &isStillActive)
{
    QList<QVariantMap> rows;
    if (!executeQuery(rows,
            QStringLiteral("SELECT file_name, directories_id, status, size, status_changed_at FROM file_tracking "
                           "WHERE status IN (?, ?, ?, ?, ?, ?)"),
            {int(ceSfsPendingSync), int(ceSfsSyncing), int(ceSfsPendingDelete), int(ceSfsDeleting),
                int(ceSfsPendingRestore), int(ceSfsRestoring)})) {
        emit errorOccurred(QStringLiteral("ERROR: cleanupStaleProcessingStates query failed"));
        return 0;
    }
    const QDateTime current = QDateTime::currentDateTimeUtc();
    int reset = 0;
    for (const QVariantMap &row : qAsConst(rows)) {
        const int status = row.value(QStringLiteral("status")).toInt();
        const QString fileName = row.value(QStringLiteral("file_name")).toString();
        const int directoryId = row.value(QStringLiteral("directories_id")).toInt();
        // A copy may take its time at 100 KiB/s, within two to ten minutes.
        qint64 timeoutSecs = 30;
        // Deletions keep the 30 s. Otherwise 20 MiB gives 20971520 / 102400 + 30 = 234 s; 5 MiB
        // would give 81 s and is raised to 120, and 100 MiB would give 1054 s and is cut to 600.
        // An unknown size gets 120 s.
        if (status != ceSfsPendingDelete && status != ceSfsDeleting) {
            timeoutSecs = 120;
            const qint64 size = row.value(QStringLiteral("size")).toLongLong();
            if (size > 0)
                timeoutSecs = qBound<qint64>(120, size / 102400 + 30, 600);
        }
        const QDateTime changedAt =
            QDateTime::fromString(row.value(QStringLiteral("status_changed_at")).toString(), Qt::ISODate);
        // A change time that is NULL or unreadable counts as expired. With a timeout of 120 s, a
        // file is left alone at 119 s and goes on to the next check at 120 s.
        if (changedAt.isValid() && changedAt.secsTo(current) < timeoutSecs)
            continue;
        // The predicate is asked only about files past their timeout and in a processing state; an
        // overdue pending file is reset without asking. An empty predicate protects no file.
        if (isProcessingStatus(status) && isStillActive && isStillActive(directoryId, fileName))
            continue;
        if (setFileStatus(directoryId, fileName, ceSfsUnknown, ceSecNone))
            ++reset;
    }
    return reset;
}

int DSyncDatabase::cleanupInconsistentTrashedDates()
{
    // Both forms of a tombstone are exempt, with and without the error flag, because
    // setFileStatus() keeps the date of a failed tombstone for a later purge.
    if (!executeQuery(QStringLiteral("UPDATE file_tracking SET trashed_date = NULL WHERE trashed_date IS NOT NULL "
                                     "AND status NOT IN (?, ?, ?, ?)"),
            {int(ceSfsTrashed), int(ceSfsDeleted), ceSfsTrashed | ceSfsError, ceSfsDeleted | ceSfsError})) {
        emit errorOccurred(QStringLiteral("ERROR: cleanupInconsistentTrashedDates query failed"));
        return 0;
    }
    // changes() tells how many rows the connection's latest INSERT, UPDATE or DELETE touched, so
    // no other write may come between the two statements.
    return singleIntValue(QStringLiteral("SELECT changes() AS n"), {}, 0);
}

// Counters and listings.

int DSyncDatabase::countFilesByStatuses(const QList<int> &statuses)
{
    // No status can match an empty list, so the query is spared.
    if (statuses.isEmpty())
        return 0;
    QStringList placeholders;
    QList<QVariant> values;
    // One placeholder for each value: three statuses give "IN (?,?,?)". A status listed twice does
    // not count its files twice.
    for (int status : statuses) {
        placeholders << QStringLiteral("?");
        values << status;
    }
    return countRows(
        QStringLiteral("SELECT COUNT(*) AS n FROM file_tracking WHERE status IN (%1)").arg(placeholders.join(QLatin1Char(','))),
        values, QStringLiteral("ERROR: countFilesByStatuses query failed"));
}

// Tests the flag as a bit, so a failure counts whatever its base status. Rows that have the flag
// but error code 0 are left out, as in getErrorFiles().
int DSyncDatabase::countFilesInError()
{
    return countRows(QStringLiteral("SELECT COUNT(*) AS n FROM file_tracking WHERE (status & ?) != 0 AND error_code != 0"),
        {int(ceSfsError)}, QStringLiteral("ERROR: countFilesInError query failed"));
}

// Unlike countFilesInError(), this also returns flagged rows whose error code is 0, so its length
// may exceed that count for the same files.
QList<QVariantMap> DSyncDatabase::getFilesInError(int directoryId)
{
    QList<QVariantMap> rows;
    QList<QVariantMap> files;
    if (executeQuery(rows,
            QStringLiteral("SELECT file_name, status FROM file_tracking WHERE directories_id = ? AND (status & ?) != 0"),
            {directoryId, int(ceSfsError)})) {
        for (const QVariantMap &row : qAsConst(rows))
            files << QVariantMap{{QStringLiteral("fileName"), row.value(QStringLiteral("file_name"))},
                {QStringLiteral("status"), row.value(QStringLiteral("status"))}};
    }
    return files;
}

// The join supplies the alias for display, and drops file rows whose directory no longer exists;
// countFilesInError() still counts those.
QList<QVariantMap> DSyncDatabase::getErrorFiles()
{
    QList<QVariantMap> rows;
    QList<QVariantMap> files;
    if (executeQuery(rows,
            QStringLiteral("SELECT ft.file_name, ft.status, ft.error_code,        ft.directories_id, d.alias_name "
                           "FROM file_tracking ft INNER JOIN directories d ON d.id = ft.directories_id "
                           "WHERE (ft.status & ?) != 0 AND ft.error_code != 0 ORDER BY d.alias_name, ft.file_name"),
            {int(ceSfsError)})) {
        for (const QVariantMap &row : qAsConst(rows))
            files << QVariantMap{{QStringLiteral("fileName"), row.value(QStringLiteral("file_name"))},
                {QStringLiteral("status"), row.value(QStringLiteral("status"))},
                {QStringLiteral("errorCode"), row.value(QStringLiteral("error_code"))},
                {QStringLiteral("directoryId"), row.value(QStringLiteral("directories_id"))},
                {QStringLiteral("aliasName"), row.value(QStringLiteral("alias_name"))}};
    }
    return files;
}

// Wants exactly one row: none, several or a failed query all give emptyValue and set found to
// false. A single NULL counts as found and reads as 0.
int DSyncDatabase::singleIntValue(const QString &statement, const QList<QVariant> &values, int emptyValue, bool *found)
{
    QList<QVariant> results;
    const bool single = executeQuery(results, statement, values) && results.size() == 1;
    if (found)
        *found = single;
    return single ? results.constFirst().toInt() : emptyValue;
}

// The statement has to name its count "n". A failure is announced with failureMessage and then
// gives 0, so the number alone does not prove that there are no such files.
int DSyncDatabase::countRows(const QString &statement, const QList<QVariant> &values, const QString &failureMessage)
{
    QList<QVariantMap> rows;
    if (!executeQuery(rows, statement, values)) {
        emit errorOccurred(failureMessage);
        return 0;
    }
    return rows.isEmpty() ? 0 : rows.constFirst().value(QStringLiteral("n")).toInt();
}
