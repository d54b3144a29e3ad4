#include "d_sync_database.h"

#include <QFileInfo>

int DSyncDatabase::addDirectory(const QString &, const QString &, const QString &, const QString &) { return -1; }
bool DSyncDatabase::removeDirectory(int) { return false; }
bool DSyncDatabase::setDirectoryAvailable(int) { return false; }
bool DSyncDatabase::setDirectoryUnavailable(int) { return false; }
int DSyncDatabase::getDirectoryIdByAlias(const QString &) { return -1; }
int DSyncDatabase::getDirectoryIdByColumn(const QString &, EnDirectoryColumn) { return -1; }
QString DSyncDatabase::getDirectoryColumn(int, EnDirectoryColumn) { return {}; }
QList<int> DSyncDatabase::getDirectoryIds(bool) { return {}; }
bool DSyncDatabase::recordFileSync(int, const QString &, qint64, const QDateTime &, const QDateTime &, bool *) { return false; }
bool DSyncDatabase::removeFileSync(int, const QString &) { return false; }
bool DSyncDatabase::renameFile(int, const QString &, const QString &) { return false; }
int DSyncDatabase::getFileStatus(int, const QString &, bool *) { return 0; }
int DSyncDatabase::getFileErrorCode(int, const QString &) { return 0; }
bool DSyncDatabase::getFileInfo(QVariantMap &, const QString &, const QString &, EnDirectoryColumn) { return false; }
bool DSyncDatabase::isLocalFileModified(int, const QString &, const QFileInfo &) { return true; }
QSet<QString> DSyncDatabase::getTrackedFileNames(int) { return {}; }
QList<QVariantMap> DSyncDatabase::getUpToDateFiles(int) { return {}; }
QStringList DSyncDatabase::getExpiredTrashedFiles(int, const QDateTime &) { return {}; }
bool DSyncDatabase::setFileStatus(int, const QString &, int, int) { return false; }
bool DSyncDatabase::clearFileError(int, const QString &) { return false; }
bool DSyncDatabase::updateStatusToProcess(int, const QString &) { return false; }
bool DSyncDatabase::setFileTrashOrDeleted(int, const QString &, int) { return false; }
bool DSyncDatabase::unmarkFileTrashed(int, const QString &) { return false; }
int DSyncDatabase::cleanupOrphanedProcessingStates() { return 0; }
int DSyncDatabase::cleanupStaleProcessingStates(const StillActivePredicate &) { return 0; }
int DSyncDatabase::cleanupInconsistentTrashedDates() { return 0; }
int DSyncDatabase::countFilesByStatuses(const QList<int> &) { return 0; }
int DSyncDatabase::countFilesInError() { return 0; }
QList<QVariantMap> DSyncDatabase::getFilesInError(int) { return {}; }
QList<QVariantMap> DSyncDatabase::getErrorFiles() { return {}; }
int DSyncDatabase::singleIntValue(const QString &, const QList<QVariant> &, int emptyValue, bool *) { return emptyValue; }
int DSyncDatabase::countRows(const QString &, const QList<QVariant> &, const QString &) { return 0; }
