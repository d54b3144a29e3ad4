/*
 * Creates, upgrades and wipes the tables in which synchronised directories and their files are
 * tracked, and turns status and error codes into text. initialize() first finds out which layout
 * the file has, then creates the tables, adds columns that are absent and writes back the rows of
 * a legacy layout. reset() has the file replaced and then takes the same path through
 * initialize(). Database errors reach the owner through errorOccurred(), after
 * sltDatabaseErrorOccurred() has put the connection's name in front.
 */
#include <sync/d_sync_database.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

const QString c_connectionName = QStringLiteral("DSyncDB_Connection");
// A stored version below this one starts the upgrade step in initialize(). A database without a
// schema_version table counts as legacy, whatever its columns.
constexpr int c_schemaVersion = 3;

// AUTOINCREMENT keeps the id of a deleted directory from being given out again, so file rows
// cannot end up under a newer directory. The alias and the local path are each unique, which is
// why addDirectory() looks up both; distant and trash paths may be shared.
const QStringList c_directoriesColumns = {
    QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
    QStringLiteral("alias_name TEXT UNIQUE NOT NULL"),
    QStringLiteral("local_path TEXT UNIQUE NOT NULL"),
    QStringLiteral("distant_path TEXT NOT NULL"),
    QStringLiteral("trash_path TEXT NOT NULL"),
    QStringLiteral("available BOOLEAN DEFAULT 0"),
};

// Size and times may be NULL: setFileStatus() inserts a row for an untracked file with no more
// than its name, directory, status, error code and change time. Times are stored as ISO text.
const QStringList c_fileTrackingColumns = {
    QStringLiteral("file_name TEXT NOT NULL"),
    QStringLiteral("directories_id INTEGER NOT NULL"),
    QStringLiteral("size INTEGER"),
    QStringLiteral("local_lmd TEXT"),
    QStringLiteral("distant_lmd TEXT"),
    QStringLiteral("status INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("trashed_date TEXT"),
    QStringLiteral("error_code INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("status_changed_at TEXT"),
};

// The same file name may occur in several directories, but once in each. SQLite applies the
// cascade only on connections that have foreign keys switched on.
const QStringList c_fileTrackingConstraints = {
    QStringLiteral("PRIMARY KEY (file_name, directories_id)"),
    QStringLiteral("FOREIGN KEY (directories_id) REFERENCES directories(id) ON DELETE CASCADE"),
};

// The table holds a single row, so the UPDATE in initialize() needs no WHERE clause.
const QStringList c_schemaVersionColumns = {QStringLiteral("version INTEGER PRIMARY KEY")};

struct StatusName
{
    int status;
    const char *name;
};

// Compared as whole values by statusToString(): a base status combined with the error flag is not
// taken apart first.
const StatusName c_statusNames[] = {
    {ceSfsUnknown, "ceSfsUnknown"},
    {ceSfsUpToDate, "ceSfsUpToDate"},
    {ceSfsPendingSync, "ceSfsPendingSync"},
    {ceSfsSyncing, "ceSfsSyncing"},
    {ceSfsTrashed, "ceSfsTrashed"},
    {ceSfsPendingDelete, "ceSfsPendingDelete"},
    {ceSfsDeleting, "ceSfsDeleting"},
    {ceSfsDeleted, "ceSfsDeleted"},
    {ceSfsPendingRestore, "ceSfsPendingRestore"},
    {ceSfsRestoring, "ceSfsRestoring"},
    {ceSfsError, "ceSfsError"},
};

// Identifiers of the translation catalogue, indexed by error code.
const char *const c_errorMessageIds[] = {
    //% "No error"
    QT_TRID_NOOP("DSyncDatabase_error_none"),
    //% "Unknown error"
    QT_TRID_NOOP("DSyncDatabase_error_unknown"),
    //% "The local file is missing"
    QT_TRID_NOOP("DSyncDatabase_error_local_file_missing"),
    //% "The local file cannot be read"
    QT_TRID_NOOP("DSyncDatabase_error_local_file_not_readable"),
    //% "The remote folder is missing"
    QT_TRID_NOOP("DSyncDatabase_error_distant_dir_missing"),
    //% "The remote folder cannot be written"
    QT_TRID_NOOP("DSyncDatabase_error_distant_dir_not_writable"),
    //% "The copy failed"
    QT_TRID_NOOP("DSyncDatabase_error_copy_failed"),
    //% "The copy has not the size of the file"
    QT_TRID_NOOP("DSyncDatabase_error_copy_size_mismatch"),
    //% "The file could not be renamed"
    QT_TRID_NOOP("DSyncDatabase_error_rename_failed"),
    //% "The file's folder could not be copied"
    QT_TRID_NOOP("DSyncDatabase_error_assoc_dir_copy_failed"),
    //% "The local folder could not be removed"
    QT_TRID_NOOP("DSyncDatabase_error_local_dir_remove_failed"),
    //% "The file could not be moved to the recycle bin"
    QT_TRID_NOOP("DSyncDatabase_error_trash_delete_failed"),
    //% "The synchronisation task could not be created"
    QT_TRID_NOOP("DSyncDatabase_error_task_creation_failed"),
    //% "Too many failed attempts"
    QT_TRID_NOOP("DSyncDatabase_error_max_retries_exceeded"),
    //% "The remote file could not be renamed"
    QT_TRID_NOOP("DSyncDatabase_error_distant_rename_failed"),
    //% "The file is missing on the remote side"
    QT_TRID_NOOP("DSyncDatabase_error_distant_file_missing"),
};

bool hasColumn(const QList<QVariantMap> &tableInfo, const QString &column)
{
    for (const QVariantMap &row : tableInfo) {
        if (row.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

} // namespace

// Column names cannot be bound as values in SQL, so they are put into the statement text. Taking
// them from this table keeps that text fixed; a column not listed gives an empty name, on which
// the callers stop.
const QHash<int, QString> DSyncDatabase::c_directoryColumnNames = {
    {ceDirAliasName, QStringLiteral("alias_name")},
    {ceDirLocalPath, QStringLiteral("local_path")},
    {ceDirDistantPath, QStringLiteral("distant_path")},
    {ceDirTrashPath, QStringLiteral("trash_path")},
};

// Opens no table: initialize() must succeed before rows are read or written. Errors are forwarded
// from this connect() on.
DSyncDatabase::DSyncDatabase(const QString &databaseFilePath)
    : DSqliteDatabase(databaseFilePath, c_connectionName)
{
    connect(this, &DSqliteDatabase::databaseErrorOccurred, this, &DSyncDatabase::sltDatabaseErrorOccurred);
}

DSyncDatabase::~DSyncDatabase() = default;

// Handles three cases: a legacy or new file without schema_version, whose tables are rebuilt; an
// older version, which gets the error_code column; and the current version, where existing rows
// stay as they are.
bool DSyncDatabase::initialize()
{
    // Asks the catalogue instead of the table itself: an absent table then gives an empty result
    // and no database error.
    const QString probe =
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='schema_version'");
    const QString selectVersion = QStringLiteral("SELECT version FROM schema_version");

    bool upgradePending = false;
    bool legacyLayout = false;
    QList<QVariantMap> legacyFiles;
    QList<QVariantMap> legacyDirectories;
    QList<QVariantMap> rows;
    // If the probe itself fails, legacyLayout stays false, so nothing is dropped on the strength
    // of an unanswered question.
    if (executeQuery(rows, probe, {})) {
        legacyLayout = rows.isEmpty();
        if (legacyLayout) {
            // In a brand new file these tables do not exist. Both lists then stay empty, and no
            // backup is made.
            executeQuery(legacyFiles,
                QStringLiteral("SELECT file_name, directories_id, size, last_sync, status, deletion_date "
                               "FROM file_tracking"),
                {});
            executeQuery(legacyDirectories,
                QStringLiteral("SELECT id, alias_name, local_path, distant_path, trash_path, available "
                               "FROM directories"),
                {});
        } else {
            QList<QVariantMap> versions;
            if (executeQuery(versions, selectVersion, {}) && !versions.isEmpty())
                upgradePending = versions.constFirst().value(QStringLiteral("version")).toInt() < c_schemaVersion;
        }
    }

    // The legacy rows are held in memory while their tables are rebuilt: a
    // copy of the file keeps them safe until they are written back.
    const bool keepsLegacyRows = !legacyFiles.isEmpty() || !legacyDirectories.isEmpty();
    const QString backupPath = databasePath() + QStringLiteral(".legacy");
    if (keepsLegacyRows) {
        // QFile::copy() refuses to overwrite, so a backup left by an earlier run must go first.
        QFile::remove(backupPath);
        if (!QFile::copy(databasePath(), backupPath)) {
            emit errorOccurred(QStringLiteral("ERROR: Cannot keep a copy of the legacy tracking database before "
                                              "its upgrade: '")
                               + backupPath + QStringLiteral("'."));
            // Nothing has been dropped at this point, so the legacy tables are still whole.
            return false;
        }
    }
    if (legacyLayout) {
        // The old columns last_sync and deletion_date have no place in the new layout, so the
        // tables are built anew. The table that refers to the other goes first.
        executeQuery(QStringLiteral("DROP TABLE IF EXISTS file_tracking"), {});
        executeQuery(QStringLiteral("DROP TABLE IF EXISTS directories"), {});
    }

    const auto giveUp = [&] {
        // The upgrade failed after the drops: the legacy file goes back as it was.
        if (keepsLegacyRows) {
            // QFile::rename() does not replace an existing file either, so the half-built database
            // has to make way for the backup.
            QFile::remove(databasePath());
            QFile::rename(backupPath, databasePath());
        }
        return false;
    };

    bool ok = createTable(QStringLiteral("directories"), c_directoriesColumns, {});
    // The call stands before "&& ok" so that it runs even after an earlier failure, while the
    // failure is still remembered.
    ok = createTable(QStringLiteral("schema_version"), c_schemaVersionColumns, {}) && ok;
    if (ok) {
        QList<QVariantMap> versions;
        if (executeQuery(versions, selectVersion, {})) {
            // A new table has no row and gets version 3; an older row, 2 for example, is raised to
            // 3. A higher version is left alone.
            if (versions.isEmpty())
                ok = executeQuery(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {c_schemaVersion});
            else if (versions.constFirst().value(QStringLiteral("version")).toInt() < c_schemaVersion)
                ok = executeQuery(QStringLiteral("UPDATE schema_version SET version = ?"), {c_schemaVersion});
        }
    }
    ok = createTable(QStringLiteral("file_tracking"), c_fileTrackingColumns, c_fileTrackingConstraints) && ok;

    const QString tableInfo = QStringLiteral("PRAGMA table_info(file_tracking)");
    // upgradePending was read before the version row was raised. Asking the table here would find
    // 3 already and skip this step.
    if (upgradePending) {
        if (!ok)
            return false;
        QList<QVariantMap> columns;
        // SQLite rejects ADD COLUMN for a column that exists, and a file_tracking table created
        // just above has it already.
        if (!executeQuery(columns, tableInfo, {}) || !hasColumn(columns, QStringLiteral("error_code"))) {
            ok = executeQuery(
                QStringLiteral("ALTER TABLE file_tracking ADD COLUMN error_code INTEGER NOT NULL DEFAULT 0"), {});
            // Rows already in error get a code other than 0, because countFilesInError() and
            // getErrorFiles() pass over rows whose code is 0.
            if (ok)
                ok = executeQuery(
                    QStringLiteral("UPDATE file_tracking SET error_code = ? WHERE status = ? AND error_code = 0"),
                    {int(ceSecUnknown), int(ceSfsError)});
            if (!ok)
                return false;
        }
    } else if (!ok) {
        return giveUp();
    }

    QList<QVariantMap> columns;
    // Checked whatever the version. Rows that were there before get NULL, which
    // cleanupStaleProcessingStates() treats as a change long past.
    if (!executeQuery(columns, tableInfo, {}) || !hasColumn(columns, QStringLiteral("status_changed_at"))) {
        if (!executeQuery(QStringLiteral("ALTER TABLE file_tracking ADD COLUMN status_changed_at TEXT"), {}))
            return giveUp();
    }

    QHash<int, QString> legacyDistantPaths;
    // Directories are written back before files, because file rows refer to them. They keep their
    // old ids, so each directories_id still points to the same directory.
    for (const QVariantMap &directory : qAsConst(legacyDirectories)) {
        const int id = directory.value(QStringLiteral("id")).toInt();
        legacyDistantPaths.insert(id, directory.value(QStringLiteral("distant_path")).toString());
        executeQuery(QStringLiteral("INSERT INTO directories (id, alias_name, local_path, distant_path, trash_path, "
                                    "available) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, directory.value(QStringLiteral("alias_name")).toString(),
                directory.value(QStringLiteral("local_path")).toString(),
                directory.value(QStringLiteral("distant_path")).toString(),
                directory.value(QStringLiteral("trash_path")).toString(),
                directory.value(QStringLiteral("available")).toBool()});
    }
    for (const QVariantMap &file : qAsConst(legacyFiles)) {
        const QString fileName = file.value(QStringLiteral("file_name")).toString();
        const int directoryId = file.value(QStringLiteral("directories_id")).toInt();
        const int status = file.value(QStringLiteral("status")).toInt();
        const QString lastSync = file.value(QStringLiteral("last_sync")).toString();
        // The legacy layout had one time for both sides. It serves as local and distant time,
        // except for up-to-date files, whose distant time is read from the distant folder below.
        QString distantLmd = lastSync;
        if (status == ceSfsUpToDate) {
            // "UNDEFINED": the distant time could not be read; empty: the file
            // was absent from a reachable distant folder.
            distantLmd = QStringLiteral("UNDEFINED");
            // A file whose directory row was not read has no folder to look in and keeps
            // "UNDEFINED".
            if (legacyDistantPaths.contains(directoryId)) {
                const QString folder = legacyDistantPaths.value(directoryId);
                const QFileInfo distantFile(folder + QLatin1Char('/') + fileName);
                const QFileInfo distantFolder(folder);
                // With folder "/share/docs" and file "a.txt", the time comes from
                // "/share/docs/a.txt". Absence is recorded only when the folder itself can be
                // read; an unreachable share says nothing about the file.
                if (distantFile.exists())
                    distantLmd = distantFile.lastModified().toString(Qt::ISODate);
                else if (distantFolder.isDir() && distantFolder.isReadable())
                    distantLmd = QStringLiteral(""); // a null string would be stored as NULL
            }
        }
        // status_changed_at is not written and stays NULL, so a file caught in a pending or
        // processing state has no grace period in cleanupStaleProcessingStates().
        executeQuery(QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, size, local_lmd, "
                                    "distant_lmd, status, trashed_date) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {fileName, directoryId, file.value(QStringLiteral("size")), lastSync, distantLmd, status,
                file.value(QStringLiteral("deletion_date"))});
    }
    if (keepsLegacyRows)
        QFile::remove(backupPath);
    return true;
}

bool DSyncDatabase::reset()
{
    // The wrapper reports a file it could not delete but goes on; a wipe
    // that left the old rows in place must not be reported as done.
    bool deletionFailed = false;
    // The signal may also be emitted on another thread, for work that has nothing to do with this
    // wipe; the lambda ignores such messages and so touches the local flag from this thread alone.
    QThread *const caller = QThread::currentThread();
    // Qt::DirectConnection makes the lambda run inside the emit. A queued call would arrive after
    // the flag has been read, perhaps after this function has returned and its locals are gone.
    const QMetaObject::Connection watch = connect(this, &DSqliteDatabase::databaseErrorOccurred, this,
        [&deletionFailed, caller](const QString &, const QString &message) {
            // The message text is what marks this failure, so the prefix must match the wrapper's
            // wording exactly.
            if (QThread::currentThread() == caller && message.startsWith(QLatin1String("Failed to delete database file: ")))
                deletionFailed = true;
        },
        Qt::DirectConnection);
    const bool fresh = resetFile();
    // The lambda refers to a local variable, so it is cut off before initialize() can cause
    // further database errors.
    disconnect(watch);
    if (!fresh || deletionFailed)
        return false;
    return initialize();
}

// Gives an empty text for a value that equals no entry of c_statusNames.
QString DSyncDatabase::statusToString(int status)
{
    for (const StatusName &entry : c_statusNames) {
        if (entry.status == status)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

QString DSyncDatabase::errorCodeToMessage(int code)
{
    // The array has 16 entries, so codes 0 to 15 have a message; -1 and 16 give an empty text. A
    // new error code needs its entry at the same position, or later codes show the wrong message.
    if (code < 0 || code >= int(sizeof(c_errorMessageIds) / sizeof(c_errorMessageIds[0])))
        return QString();
    // qtTrId() returns the identifier itself when no installed translation knows it.
    return qtTrId(c_errorMessageIds[code]);
}

void DSyncDatabase::sltDatabaseErrorOccurred(const QString &connectionName, const QString &message)
{
    emit errorOccurred(QStringLiteral("ERROR: Database ") + connectionName + QStringLiteral(": ") + message);
}
