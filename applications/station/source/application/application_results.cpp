// The results files of finished runs: their associated files and their deletion.
#include "application.h"
#include "application_p.h"
#include "logged_user_right.h"

#include <access_control_manager.h>
#include <app_rights.h>
#include <d_be_configuration.h>
#include <d_results_file_info.h>
#include <d_sync_manager.h>
#include <d_utilities_log.h>
#include <i_sync_manager.h>
#include <lib_sequencer.h>

#include <QFile>
#include <QFileInfo>

namespace {

/*
 * The files of the run that the results database name \a dbFileName stands
 * for, in the configured folders; null for an empty name, without a
 * configuration, and for a name that names no run. A name is joined to a
 * folder only through these parts, none of which may hold a path, so no
 * name reaches a file outside the results folders.
 */
pDResultsFileInfo runFilesOf(const DBeConfiguration *configuration, const QString &dbFileName)
{
    if (!configuration || dbFileName.isEmpty())
        return {};
    const QString databases = configuration->databasesDirectoryPath();
    const QString reports = configuration->pdfReportsDirectoryPath();
    const pDResultsFileInfo info = DResultsFileInfo::create({
        { QStringLiteral("fileName"), dbFileName },
        { QStringLiteral("databasesDirectoryLoadPath"), databases },
        { QStringLiteral("databasesDirectorySavePath"), databases },
        { QStringLiteral("pdfReportsDirectoryLoadPath"), reports },
        { QStringLiteral("pdfReportsDirectorySavePath"), reports },
    });
    // A name that does not parse still gives an object, but one without a
    // serial number, sequence or version: it names no file of a run.
    return info && info->isValid() ? info : pDResultsFileInfo();
}

/*
 * Records that the user deleted \a fileName of \a folder when that folder
 * is synchronised, so that the synchronisation neither brings the file back
 * nor removes its distant copy. Done before the removal, and kept whatever
 * the removal gives.
 */
void tombstone(const DBeConfiguration *configuration, const QString &folder, const QString &fileName)
{
    ISyncManager *sync = configuration->syncManager();
    if (!sync)
        return;
    const QString alias = sync->getLocalDirSynchronizedAlias(folder);
    if (alias.isEmpty())
        return;
    if (DSyncManager *manager = sync->syncManager())
        manager->tombstoneLocalFile(alias, fileName);
}

// One file a deletion may remove: its name and the folder it lies in.
struct RunFile
{
    QString name;
    QString folder;
    QString path;
};

RunFile runFile(const pDResultsFileInfo &info, DResultsFileInfo::enPathType folderType, const QString &name)
{
    const QString path = info->getFilePath(folderType, name);
    const QString folder = folderType == DResultsFileInfo::CeReportsLoad ? info->getReportsLoadPath()
                                                                          : info->getResultsLoadPath();
    return RunFile { name, folder, path };
}

// The report and the CSV results file, in this order.
QList<RunFile> associatedFiles(const pDResultsFileInfo &info)
{
    return { runFile(info, DResultsFileInfo::CeReportsLoad, info->getProdReportFileName(false)),
        runFile(info, DResultsFileInfo::CeResultsLoad, info->getProdResultsFileName(false)) };
}

// Lists the reports folder again, unless a listing is under way: that one shows the folder.
void refreshReports(ReportModels *reports, const DBeConfiguration *configuration)
{
    if (reports && configuration && reports->isReady())
        reports->initPath(configuration->pdfReportsDirectoryPath());
}

} // namespace

QStringList Application::getAssociatedResultFiles(const QString &dbFileName) const
{
    const pDResultsFileInfo info = runFilesOf(d->configuration, dbFileName);
    if (!info)
        return {};
    QStringList existing;
    for (const RunFile &file : associatedFiles(info)) {
        if (QFileInfo::exists(file.path))
            existing << file.name;
    }
    return existing;
}

void Application::deleteResultsDatabase(const QString &dbFileName, bool alsoDeleteAssociated)
{
    const auto refuse = [this](const QString &message, const QString &name) {
        Q_EMIT resultsDatabaseDeleted(false, message, name, QStringList());
    };
    // The screens offer the deletion only to holders of the right; any QML caller reaches it.
    if (!StationApplication::loggedUserHoldsRight(
            d->accessControlManager, AppRights::C_usDeleteResults, QStringLiteral("deleteResultsDatabase"))) {
        refuse(QStringLiteral("Access denied"), dbFileName);
        return;
    }
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration) {
        D_LOG(critical) << "[Application] ERROR: Configuration not available in deleteResultsDatabase";
        refuse(QStringLiteral("Configuration not available"), dbFileName);
        return;
    }
    if (dbFileName.isEmpty()) {
        refuse(QStringLiteral("Empty file name"), dbFileName);
        return;
    }
    // Not while a run, a rework or an open results database may hold the file.
    if (d->sequencer && !d->sequencer->checkSequencerAvailable()) {
        D_LOG(warning) << "[Application] deleteResultsDatabase refused: sequencer is busy or a database is open";
        refuse(QStringLiteral("Sequencer busy or database in use"), dbFileName);
        return;
    }
    const pDResultsFileInfo info = runFilesOf(configuration, dbFileName);
    if (!info) {
        refuse(QStringLiteral("Invalid result file name"), dbFileName);
        return;
    }

    const RunFile database = runFile(info, DResultsFileInfo::CeResultsLoad, info->getDatabaseFileName(false));
    if (!QFileInfo::exists(database.path)) {
        D_LOG(critical) << "[Application] deleteResultsDatabase: database does not exist:"
                        << qUtf8Printable(database.path);
        refuse(QStringLiteral("Database does not exist"), database.name);
        return;
    }
    tombstone(configuration, database.folder, database.name);
    if (!QFile::remove(database.path)) {
        D_LOG(critical) << "[Application] deleteResultsDatabase: failed to remove database:"
                        << qUtf8Printable(database.path);
        refuse(QStringLiteral("Failed to remove database"), database.name);
        return;
    }
    D_LOG(debug) << "[Application] Deleted results database:" << qUtf8Printable(database.name);

    // The database is gone: a companion that stays is only reported, the deletion stands.
    QStringList deleted;
    if (alsoDeleteAssociated) {
        for (const RunFile &file : associatedFiles(info)) {
            if (!QFileInfo::exists(file.path))
                continue;
            tombstone(configuration, file.folder, file.name);
            if (QFile::remove(file.path)) {
                deleted << file.name;
                D_LOG(debug) << "[Application] Also deleted associated file:" << qUtf8Printable(file.name);
            } else {
                D_LOG(warning) << "[Application] Associated file removal FAILED:" << qUtf8Printable(file.path);
            }
        }
    }
    Q_EMIT resultsDatabaseDeleted(true, QString(), database.name, deleted);
    refreshReports(d->reportModels, configuration);
}
