#pragma once

#include <sync/synclib_global.h>

#include <utilities/database/d_sqlite_database.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

class QFileInfo;

/*!
 * Synchronisation status of a tracked file, a bit set: the low bits give the
 * phase (0x01 settled, 0x02 pending, 0x04 in progress, 0x08 finished), the
 * next bits the family (0x10 synchronisation, 0x20 trash and deletion, 0x40
 * restore), and 0x80 flags an error, stored alone or added to the status at
 * which the error happened (0x92: pending synchronisation in error).
 */
enum EnSyncFileStatus : int {
    ceSfsUnknown = 0x00,
    ceSfsUpToDate = 0x11,
    ceSfsPendingSync = 0x12,
    ceSfsSyncing = 0x14,
    ceSfsTrashed = 0x21,
    ceSfsPendingDelete = 0x22,
    ceSfsDeleting = 0x24,
    ceSfsDeleted = 0x28,
    ceSfsPendingRestore = 0x42,
    ceSfsRestoring = 0x44,
    ceSfsError = 0x80,
};

//! Why a tracked file is in error; errorCodeToMessage() gives its text.
enum EnSyncErrorCode : int {
    ceSecNone = 0,
    ceSecUnknown = 1,
    ceSecLocalFileMissing = 2,
    ceSecLocalFileNotReadable = 3,
    ceSecDistantDirMissing = 4,
    ceSecDistantDirNotWritable = 5,
    ceSecCopyFailed = 6,
    ceSecCopySizeMismatch = 7,
    ceSecRenameFailed = 8,
    ceSecAssocDirCopyFailed = 9,
    ceSecLocalDirRemoveFailed = 10,
    ceSecTrashDeleteFailed = 11,
    ceSecTaskCreationFailed = 12,
    ceSecMaxRetriesExceeded = 13,
    ceSecDistantRenameFailed = 14,
    ceSecDistantFileMissing = 15,
};

//! The columns of a directory row that a lookup may name.
enum EnDirectoryColumn : int {
    ceDirAliasName = 0,
    ceDirLocalPath = 1,
    ceDirDistantPath = 2,
    ceDirTrashPath = 3,
};

/*!
 * The tracking database of file synchronisation: one SQLite file with the
 * synchronised directories and, per directory and file name, the size and
 * modification dates seen at the last synchronisation, the file's status,
 * its current error and when the status last changed.
 *
 * Every statement goes through the wrapper, which opens the file around it
 * and serialises the statements of all threads; sequences of statements are
 * not atomic towards another thread. Every failure is reported once by
 * errorOccurred() ("ERROR: Database DSyncDB_Connection: …") and turns into
 * the operation's empty result (false, -1, 0, an empty text or list).
 *
 * The connection name is fixed, so only one instance may exist at a time.
 */
class SYNCLIB_EXPORT DSyncDatabase : public DSqliteDatabase
{
    Q_OBJECT

public:
    //! Tells whether the worker still handles a file (directory id, file name).
    using StillActivePredicate = std::function<bool(int directoryId, const QString &fileName)>;

    //! Column name of each directory column key, for the lookups by column.
    static const QHash<int, QString> c_directoryColumnNames;

    //! Prepares the connection to \a databaseFilePath; nothing is opened yet.
    explicit DSyncDatabase(const QString &databaseFilePath);
    ~DSyncDatabase() override;

    /*!
     * Creates the tables when missing and brings an older file to the
     * current layout (schema version 3). A legacy file is copied aside while
     * its tables are rebuilt, and put back when the rebuild fails, so that
     * no tracking row is lost. Returns whether the layout is usable.
     */
    bool initialize();
    /*!
     * Deletes the file and initialises a fresh one. False when the file
     * could not be deleted or the fresh file cannot be initialised.
     */
    bool reset();

    //! Enumerator name of a status ("ceSfsPendingSync" for 18); empty for any other value.
    static QString statusToString(int status);
    //! Translated text of an error code; empty outside 0 to 15.
    static QString errorCodeToMessage(int code);
    static bool isPendingStatus(int status) { return status & 0x02; }
    static bool isProcessingStatus(int status) { return status & 0x04; }
    static bool isErrorStatus(int status) { return status & ceSfsError; }
    static int baseStatus(int status) { return status & ~int(ceSfsError); }

    // Directory rows.

    /*!
     * Registers a directory (unavailable at first) and returns its id. The
     * same alias and local path again update the distant and trash paths;
     * an alias or local path registered with another partner gives the
     * alias's id (or -1) and writes nothing.
     */
    int addDirectory(const QString &alias, const QString &localPath, const QString &distantPath,
                     const QString &trashPath);
    /*!
     * Deletes the directory row and its file rows: foreign keys are not
     * enforced, and a row whose directory is gone could never be reached
     * again while the counters would count it for good.
     */
    bool removeDirectory(int directoryId);
    bool setDirectoryAvailable(int directoryId);
    bool setDirectoryUnavailable(int directoryId);
    //! Id of the directory of that alias, or -1.
    int getDirectoryIdByAlias(const QString &alias);
    //! Id of the directory whose \a column is exactly \a value, or -1.
    int getDirectoryIdByColumn(const QString &value, EnDirectoryColumn column);
    int getDirectoryIdByLocalPath(const QString &path) { return getDirectoryIdByColumn(path, ceDirLocalPath); }
    int getDirectoryIdByDistantPath(const QString &path) { return getDirectoryIdByColumn(path, ceDirDistantPath); }
    //! A column of a directory row; empty for an unknown id.
    QString getDirectoryColumn(int directoryId, EnDirectoryColumn column);
    QString getDirectoryAlias(int directoryId) { return getDirectoryColumn(directoryId, ceDirAliasName); }
    QString getDirectoryLocalPath(int directoryId) { return getDirectoryColumn(directoryId, ceDirLocalPath); }
    QString getDirectoryDistantPath(int directoryId) { return getDirectoryColumn(directoryId, ceDirDistantPath); }
    QString getDirectoryTrashPath(int directoryId) { return getDirectoryColumn(directoryId, ceDirTrashPath); }
    //! Ids in row order, of every directory or of the available ones only.
    QList<int> getDirectoryIds(bool availableOnly);

    // File rows.

    /*!
     * Records a successful synchronisation: size and both dates, status up
     * to date, error cleared. \a existed is set when the row was there
     * already. A negative directory id or a failed write leaves the file in
     * error (ceSecUnknown) and returns false.
     */
    bool recordFileSync(int directoryId, const QString &fileName, qint64 size, const QDateTime &localLmd,
                        const QDateTime &distantLmd, bool *existed = nullptr);
    bool removeFileSync(int directoryId, const QString &fileName);
    //! Renames a row; false when the new name is tracked already.
    bool renameFile(int directoryId, const QString &oldName, const QString &newName);
    //! The row's status, 0 without a single row; \a found tells which.
    int getFileStatus(int directoryId, const QString &fileName, bool *found = nullptr);
    int getFileErrorCode(int directoryId, const QString &fileName);
    /*!
     * Fills \a info with "directoryId", "fileName", "fileSize", "localLmd",
     * "distantLmd", "status" and "deletionDate" of the file of the directory
     * whose \a column is \a directoryValue. False, \a info untouched, when
     * there is no such row.
     */
    bool getFileInfo(QVariantMap &info, const QString &directoryValue, const QString &fileName,
                     EnDirectoryColumn column);
    //! How far, in seconds, a local file's time may lie from its row's and still count as the same.
    static constexpr int c_localTimeToleranceSecs = 3;
    /*!
     * Whether \a localFile differs from its row: no row, another size, or a
     * date more than c_localTimeToleranceSecs away (an empty date is always away).
     */
    bool isLocalFileModified(int directoryId, const QString &fileName, const QFileInfo &localFile);
    //! Names of the directory's rows that are neither Trashed nor Deleted.
    QSet<QString> getTrackedFileNames(int directoryId);
    //! Maps "fileName", "fileSize", "distantLmd" of the directory's up-to-date rows.
    QList<QVariantMap> getUpToDateFiles(int directoryId);
    //! Names of the Trashed or Deleted rows of the directory whose date lies before \a limit.
    QStringList getExpiredTrashedFiles(int directoryId, const QDateTime &limit);

    // Status transitions; each stamps the change time and creates a missing row.

    /*!
     * The one writer of status and error. ceSfsError keeps the current
     * status and adds the error flag with \a errorCode; any other status is
     * stored as it is with no error.
     */
    bool setFileStatus(int directoryId, const QString &fileName, int status, int errorCode);
    //! Drops the error flag and code; true with nothing written when there is no error.
    bool clearFileError(int directoryId, const QString &fileName);
    //! Moves a pending status (18, 34, 66) to its in-progress one; false for anything else.
    bool updateStatusToProcess(int directoryId, const QString &fileName);
    //! Makes the row a tombstone (33 or 40) dated now.
    bool setFileTrashOrDeleted(int directoryId, const QString &fileName, int status);
    bool setFileTrashed(int directoryId, const QString &fileName) { return setFileTrashOrDeleted(directoryId, fileName, ceSfsTrashed); }
    bool setFileDeleted(int directoryId, const QString &fileName) { return setFileTrashOrDeleted(directoryId, fileName, ceSfsDeleted); }
    //! Back to up to date, with no tombstone date.
    bool unmarkFileTrashed(int directoryId, const QString &fileName);

    // Clean-ups; each returns the number of rows changed.

    //! Resets every row left in progress by an earlier run to ceSfsUnknown.
    int cleanupOrphanedProcessingStates();
    /*!
     * Resets pending and in-progress rows older than their time-out (120 to
     * 600 s by size for synchronisation and restore, 30 s for deletion).
     * An in-progress row for which \a isStillActive answers true is kept.
     */
    int cleanupStaleProcessingStates(const StillActivePredicate &isStillActive = StillActivePredicate());
    //! Drops the tombstone date of rows that are no tombstone (in error or not).
    int cleanupInconsistentTrashedDates();

    // Counters and listings.

    //! Rows whose status is exactly one of \a statuses.
    int countFilesByStatuses(const QList<int> &statuses);
    int countFilesByStatus(int status) { return countFilesByStatuses({status}); }
    //! Rows with the error flag and an error code.
    int countFilesInError();
    //! Maps "fileName", "status" of the directory's rows with the error flag.
    QList<QVariantMap> getFilesInError(int directoryId);
    //! Maps "fileName", "status", "errorCode", "directoryId", "aliasName" of the rows in error, by alias and name.
    QList<QVariantMap> getErrorFiles();

signals:
    //! Every failure of the database, beginning with "ERROR: ".
    void errorOccurred(const QString &message);

private slots:
    void sltDatabaseErrorOccurred(const QString &connectionName, const QString &message);

private:
    int singleIntValue(const QString &statement, const QList<QVariant> &values, int emptyValue, bool *found = nullptr);
    int countRows(const QString &statement, const QList<QVariant> &values, const QString &failureMessage);
};
