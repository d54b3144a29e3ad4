/*
 * Backs up, restores and deletes the station's data folders as a run of jobs on a worker thread,
 * and reports progress and outcome to QML. runOperation() starts a backup directly, while delete
 * and restore wait for their confirmation; all three go through InitializeOperation(), which
 * queues one job per chosen kind. executeOperation() sends one request to the worker, and the
 * report that comes back to sltOperationDone() triggers the next. After the last job a file system
 * synchronisation is requested, and its report ends the run in completeRun(). The stop flag is
 * shared by both threads.
 */
#include <station/maintenance/be_maintenance_storage.h>

#include <station/maintenance/be_maintenance_storage_memory.h>
#include <station/maintenance/be_maintenance_storage_run.h>
#include <configuration/d_be_configuration.h>
#include <utilities/storage/d_storage_management.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <configuration/directories.h>
#include <station/maintenance/maintenance_backup_archive.h>
#include <utilities/models/q_object_list_model.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QQmlEngine>
#include <QThread>
#include <QVariantMap>

#include <algorithm>

namespace {

// One kind of station data. A new kind needs a row in the table below and a case in
// getStationFolderPath(), which otherwise gives an empty path for it.
struct FolderRow
{
    DMaintenanceOperationModel::EnFolderType type;
    // An identifier, not a text: QT_TRID_NOOP only marks it for translation, and qtTrId() looks it
    // up at each use, in the language loaded then.
    const char *nameId;
    // Folder below the root of the removable storage; empty stands for the root itself, where the
    // configuration packages lie.
    const char *extPath;
    bool deletable;
};

// The kinds in the order they are listed, measured and processed.
const FolderRow c_folderRows[] = {
    //% "Configuration"
    { DMaintenanceOperationModel::CeFtConfiguration, QT_TRID_NOOP("BeMaintenanceStorage_Configuration"), "", true },
    //% "Sequences"
    { DMaintenanceOperationModel::CeFtSequences, QT_TRID_NOOP("BeMaintenanceStorage_Sequences"), "SEQUENCES", true },
    //% "PDF reports"
    { DMaintenanceOperationModel::CeFtPdfResults, QT_TRID_NOOP("BeMaintenanceStorage_PDF_Results"), "PDF_REPORTS",
        true },
    //% "Results databases"
    { DMaintenanceOperationModel::CeFtDatabaseResults, QT_TRID_NOOP("BeMaintenanceStorage_Database_Results"),
        "DB_REPORTS", true },
    //% "Media"
    { DMaintenanceOperationModel::CeFtMedia, QT_TRID_NOOP("BeMaintenanceStorage_Media"), "MEDIA", true },
    //% "Scripts"
    { DMaintenanceOperationModel::CeFtStartScripts, QT_TRID_NOOP("BeMaintenanceStorage_Scripts"), "SCRIPTS", true },
    //% "Tool backups"
    { DMaintenanceOperationModel::CeFtToolsBackups, QT_TRID_NOOP("BeMaintenanceStorage_Tools_Backups"), "TOOLS_BACKUPS",
        true },
    //% "Logs"
    { DMaintenanceOperationModel::CeFtLogs, QT_TRID_NOOP("BeMaintenanceStorage_Logs"), "LOGS", true },
};

const FolderRow *folderRow(int type)
{
    // The result points into the constant table, so it stays valid and is not to be deleted; a
    // type without a row gives null.
    const auto found = std::find_if(
        std::begin(c_folderRows), std::end(c_folderRows), [type](const FolderRow &row) { return row.type == type; });
    return found == std::end(c_folderRows) ? nullptr : found;
}

QString withoutTrailingSeparator(QString path)
{
    // A lone "/" is kept, since removing it would turn the root folder into an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// A package is chosen among the files of the removable storage's root: a
// name that reaches into another folder is not one of them.
bool isPlainFileName(const QString &name)
{
    // "../a.zip" and "sub/a.zip" are refused. The backslash is refused too, although Qt itself
    // writes paths with "/". An empty name passes.
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
}

// Where this station's packages come from, read on the thread of its system object.
MaintenanceBackupArchive::Origin stationOrigin(const BeMaintenanceStorage &storage)
{
    // The version is asked for only while DBeConfiguration has an instance; otherwise the origin
    // carries an empty version.
    return MaintenanceBackupArchive::Origin::fromStation(
        storage.halvoSerialNumber(), storage.system(),
        DBeConfiguration::getInstance() != nullptr ? storage.programVersion() : QString());
}

QVariantList buildFoldersModel()
{
    QVariantList rows;
    for (const FolderRow &row : c_folderRows) {
        rows.append(QVariantMap { { BeMaintenanceStorage::C_ModelKeyValue, int(row.type) },
            { BeMaintenanceStorage::C_ModelKeyExternalPath, QString::fromLatin1(row.extPath) },
            { BeMaintenanceStorage::C_ModelKeyDeletable, row.deletable } });
    }
    return rows;
}

} // namespace

const QString BeMaintenanceStorage::C_ModelKeyName = QStringLiteral("name");
const QString BeMaintenanceStorage::C_ModelKeyValue = QStringLiteral("value");
const QString BeMaintenanceStorage::C_ModelKeyBytesSize = QStringLiteral("bytesSize");
const QString BeMaintenanceStorage::C_ModelKeyPortion = QStringLiteral("portion");
const QString BeMaintenanceStorage::C_ModelKeyExternalPath = QStringLiteral("extPath");
const QString BeMaintenanceStorage::C_ModelKeyDeletable = QStringLiteral("deletable");
// The keys of the package list entries, as the backup archive writes them.
const QString BeMaintenanceStorage::C_BackupKeyFileName = QStringLiteral("fileName");
const QString BeMaintenanceStorage::C_BackupKeyWorkplaceName = QStringLiteral("workplaceName");
const QString BeMaintenanceStorage::C_BackupKeySerialNumber = QStringLiteral("serialNumber");
const QString BeMaintenanceStorage::C_BackupKeyAppVersion = QStringLiteral("appVersion");
const QString BeMaintenanceStorage::C_BackupKeyCreatedAt = QStringLiteral("createdAt");
const QString BeMaintenanceStorage::C_BackupKeyHasDescriptor = QStringLiteral("hasDescriptor");
const QString BeMaintenanceStorage::C_BackupKeyIsCurrent = QStringLiteral("isCurrent");

// Must stay below the C_ModelKey constants: objects of one source file are initialised in the
// order of their definitions, and buildFoldersModel() would otherwise use keys that are not
// constructed yet.
const QVariantList BeMaintenanceStorage::c_foldersModel = buildFoldersModel();

BeMaintenanceStorage::BeMaintenanceStorage(QObject *parent)
    : QObject(parent)
    , m_removableStoragePath(addLastPathSepIfNeeded(Directories::getRemovableStorageDirectoryPath()))
    , m_run(std::make_unique<MaintenanceStorageRun>())
    , m_stopRequested(QSharedPointer<bool>::create(false))
    //% "Synchronise"
    , m_synchronizationReference(qtTrId("BeMaintenanceStorage_Synchronize"))
{
    createModels();
    startWorker();
}

BeMaintenanceStorage::~BeMaintenanceStorage()
{
    // A job still running stops at its next look at the flag.
    setStopRequested(true);
    // quit() takes effect only when the thread is back in its event loop, that is after the
    // running job has returned. That is why the stop flag is raised first.
    m_workerThread->quit();
    if (m_workerThread->wait(WorkerStopTimeoutMs)) {
        delete m_workerThread;
        return;
    }
    // Destroying a running thread would end the program: the thread object
    // goes once the job ends, and its worker with it.
    D_LOG(critical) << "ERROR: Failure to stop the worker Thread";
}

void BeMaintenanceStorage::registerMe()
{
    static const bool registered = [] {
        DMaintenanceOperationModel::registerMe();
        // QML may name the type and use objects handed to it, but cannot create one.
        qmlRegisterUncreatableType<System>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "System", QStringLiteral("interface"));
        qmlRegisterType<BeMaintenanceStorage>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeMaintenanceStorage");
        return true;
    }();
    Q_UNUSED(registered)
}

// Each model sits at the index of its operation, so runOperation() can look it up by the number it
// gets from QML. The models are children of this object and are destroyed with it. Backup and
// delete get a date filter, restore gets none.
void BeMaintenanceStorage::createModels()
{
    // An operation for which no model is created keeps a null entry, which runOperation() checks.
    m_models.fill(nullptr, _CeOtNbr);
    m_models[CeOtBackup] = new DMaintenanceOperationModel(CeOtBackup,
        //% "Backup"
        qtTrId("BeMaintenanceStorage_Backup"),
        //% "Backup to USB key"
        qtTrId("BeMaintenanceStorage_Backup_to_USB"), this);
    m_models[CeOtDelete] = new DMaintenanceOperationModel(CeOtDelete,
        //% "Delete"
        qtTrId("BeMaintenanceStorage_Delete"), qtTrId("BeMaintenanceStorage_Delete"), this);
    m_models[CeOtRestore] = new DMaintenanceOperationModel(CeOtRestore,
        //% "Restore"
        qtTrId("BeMaintenanceStorage_Restore"),
        //% "Restore from USB key"
        qtTrId("BeMaintenanceStorage_Restore_from_USB"), this);
    // Every model hears the outcome of every operation, not just its own; the signal's first
    // argument tells which operation ended.
    for (DMaintenanceOperationModel *model : qAsConst(m_models))
        connect(this, &BeMaintenanceStorage::operationDone, model, &DMaintenanceOperationModel::operationDone);

    for (const FolderRow &row : c_folderRows) {
        const QString name = qtTrId(row.nameId);
        // The logs are the exception among the kinds: in the restore model their two flags are the
        // reverse of those of the other kinds, and in the delete model their last flag is set
        // although their row is deletable.
        const bool isLogs = row.type == DMaintenanceOperationModel::CeFtLogs;
        backupModel()->addItem(row.type, name, true, false);
        deleteModel()->addItem(row.type, name, false, isLogs || !row.deletable);
        restoreModel()->addItem(row.type, name, !isLogs, isLogs);
    }
    //% "From date"
    backupModel()->addFilter(qtTrId("BeMaintenanceStorage_From_date"));
    //% "Older than"
    deleteModel()->addFilter(qtTrId("BeMaintenanceStorage_Older_than"));
}

// The connections between this object and the worker are queued: a request returns at once, and
// reports run on this object's thread, so the members they change need no lock. A new argument
// type in one of these signals must be known to Qt's meta-type system, or the queued call is not
// delivered.
void BeMaintenanceStorage::startWorker()
{
    // Created without a parent, because the thread has to outlive this object when the destructor
    // gives up waiting for it.
    m_workerThread = new QThread;
    // The worker gets the flag itself because a queued cancel call would be handled only after the
    // running job. It has no parent, since Qt refuses to move an object with a parent to another
    // thread.
    m_worker = new DStorageManagement(m_stopRequested);
    connect(this, &BeMaintenanceStorage::sigBackupToZip, m_worker, &DStorageManagement::backupToZip,
        Qt::QueuedConnection);
    connect(this, &BeMaintenanceStorage::sigRestoreFromZip, m_worker, &DStorageManagement::restoreFromZip,
        Qt::QueuedConnection);
    connect(this, &BeMaintenanceStorage::sigCopyFolder, m_worker, &DStorageManagement::copyFolder,
        Qt::QueuedConnection);
    connect(this, &BeMaintenanceStorage::sigDeleteFolderContent, m_worker, &DStorageManagement::deleteFolderContent,
        Qt::QueuedConnection);
    connect(this, &BeMaintenanceStorage::sigSynchronizeFileSystem, m_worker,
        &DStorageManagement::synchronizeFileSystem, Qt::QueuedConnection);
    connect(this, &BeMaintenanceStorage::sigDeleteFilesFromFolder, m_worker,
        &DStorageManagement::deleteFilesFromFolder, Qt::QueuedConnection);
    connect(m_worker, &DStorageManagement::operationStarted, this, &BeMaintenanceStorage::sltOperationStarted,
        Qt::QueuedConnection);
    connect(m_worker, &DStorageManagement::operationProgress, this, &BeMaintenanceStorage::sltOperationProgress,
        Qt::QueuedConnection);
    connect(m_worker, &DStorageManagement::operationDone, this, &BeMaintenanceStorage::sltOperationDone,
        Qt::QueuedConnection);
    // The worker is deleted on its own thread: Qt still carries out the deferred deletions of a
    // thread that has just finished.
    connect(m_workerThread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_workerThread, &QThread::finished, m_workerThread, &QObject::deleteLater);
    m_workerThread->start(QThread::InheritPriority);
    // From here on the worker's slots run on the new thread. No request can have been sent before,
    // as this is still part of the constructor.
    m_worker->moveToThread(m_workerThread);
}

void BeMaintenanceStorage::setSystem(System *system)
{
    // As in the property setters below, an unchanged value sends no signal, so that QML bindings
    // are not evaluated again for nothing. The system object is only referred to and is not
    // deleted here.
    if (m_system == system)
        return;
    m_system = system;
    emit systemChanged();
}

void BeMaintenanceStorage::setHalvoSerialNumber(const QString &serialNumber)
{
    if (m_halvoSerialNumber == serialNumber)
        return;
    m_halvoSerialNumber = serialNumber;
    emit halvoSerialNumberChanged();
}

void BeMaintenanceStorage::setProgramVersion(const QString &version)
{
    if (m_programVersion == version)
        return;
    m_programVersion = version;
    emit programVersionChanged();
}

void BeMaintenanceStorage::setHasRavikCustomizations(bool hasCustomizations)
{
    if (m_hasRavikCustomizations == hasCustomizations)
        return;
    m_hasRavikCustomizations = hasCustomizations;
    emit hasRavikCustomizationsChanged();
}

void BeMaintenanceStorage::setSystemBusy(bool busy)
{
    if (m_systemBusy == busy)
        return;
    m_systemBusy = busy;
    emit systemBusyChanged();
}

void BeMaintenanceStorage::setProgression(double progression)
{
    // qFuzzyCompare() compares relative to the smaller value, so a change from or to 0.0 always
    // counts: going from 0.25 back to 0.0 at the start of a job is announced.
    if (qFuzzyCompare(m_progression, progression))
        return;
    m_progression = progression;
    emit progressionChanged();
}

void BeMaintenanceStorage::setMemoryUsage(const QVariantList &memoryUsage)
{
    if (m_memoryUsage == memoryUsage)
        return;
    m_memoryUsage = memoryUsage;
    emit memoryUsageChanged();
}

void BeMaintenanceStorage::setStopRequested(bool requested)
{
    // The worker reads the flag on its own thread.
    DStorageManagement::setCancelRequested(m_stopRequested, requested);
}

QString BeMaintenanceStorage::getFolderTypeName(int type)
{
    const FolderRow *row = folderRow(type);
    return row ? qtTrId(row->nameId) : QString();
}

QString BeMaintenanceStorage::getStationFolderPath(DMaintenanceOperationModel::EnFolderType type)
{
    switch (type) {
    case DMaintenanceOperationModel::CeFtConfiguration:
        return PreConfiguration::getData(QStringLiteral("configDirPath")).toString();
    // The folders the station works in: a setting that names a folder
    // outside the internal storage is refused for these, as the roles
    // refuse it, and the panel backs up, deletes and measures the default.
    case DMaintenanceOperationModel::CeFtSequences:
        return PreConfiguration::getInternalFolderPath(QStringLiteral("sequencesDirPath"));
    case DMaintenanceOperationModel::CeFtPdfResults:
        return PreConfiguration::getInternalFolderPath(QStringLiteral("pdfReportsDirPath"));
    case DMaintenanceOperationModel::CeFtDatabaseResults:
        return PreConfiguration::getInternalFolderPath(QStringLiteral("databaseReportsDirPath"));
    case DMaintenanceOperationModel::CeFtMedia:
        return PreConfiguration::getInternalFolderPath(QStringLiteral("mediaDirPath"));
    case DMaintenanceOperationModel::CeFtStartScripts:
        return PreConfiguration::getGeneralScriptsDirectoryPath();
    case DMaintenanceOperationModel::CeFtToolsBackups:
        return PreConfiguration::getToolsBackupsDirectoryPath();
    case DMaintenanceOperationModel::CeFtLogs:
        return PreConfiguration::getLogsDirectoryPath();
    // Listed in place of a default label, so that the compiler can warn when a new kind has no
    // case here.
    case DMaintenanceOperationModel::_CeFtNbr:
        break;
    }
    return QString();
}

QStringList BeMaintenanceStorage::configurationFileSet() const
{
    // Backup and delete both use this list: a file name added here is packed into the
    // configuration backup and is also deleted with the configuration. Restore does not use it.
    QStringList files = PreConfiguration::getMainConfigFilesList();
    files << QStringLiteral("config_api_client.json") << QStringLiteral("config_api_server.json")
          << QStringLiteral("config_mqtt_client.json") << QStringLiteral("config_syslog_client.json");
    if (m_hasRavikCustomizations)
        files << QStringLiteral("config_ravik.json") << QStringLiteral("exceptions.json");
    return files;
}

// Starts a backup at once, but for delete and restore only asks the user; these go on in
// operationConfirmation() and restoreConfirmation().
void BeMaintenanceStorage::runOperation(int operationIndex, bool applyFilter, const QDate &filterDate)
{
    if (operationIndex < 0 || operationIndex >= _CeOtNbr)
        return;
    DMaintenanceOperationModel *model = m_models.at(operationIndex);
    if (!model)
        return;
    // Kept in a member because a delete or restore begins in a later call, after the user's
    // answer. A null date stands for a run without a filter.
    m_filterDate = applyFilter ? filterDate : QDate();
    const QList<DMaintenanceOperationModel::EnFolderType> chosen = model->getChosenTypes();

    switch (operationIndex) {
    case CeOtRestore:
        // Only the configuration comes from a package, so the removable storage is searched for
        // packages just when it is chosen; the other kinds are copied from their folders.
        if (chosen.contains(DMaintenanceOperationModel::CeFtConfiguration)) {
            emit wantedRestoreConfirmation(model->title(), scanAvailableBackups(), true);
        } else {
            emit wantedRestoreConfirmation(model->title(), QVariantList(), false);
        }
        break;
    case CeOtDelete:
        emit wantedConfirmation(CeOtDelete, model->title(), model->getChosenNames());
        break;
    case CeOtBackup:
        // Announced first, because InitializeOperation() already sends return messages, and a
        // configuration backup that cannot be prepared adds its error text within that call.
        emit startOperation(CeOtBackup, model->title());
        InitializeOperation(CeOtBackup, chosen);
        break;
    }
}

void BeMaintenanceStorage::operationConfirmation(int operationIndex, bool confirmed)
{
    // Only delete is answered here. A restore has its own method, as its answer also carries the
    // chosen package.
    if (operationIndex != CeOtDelete || !confirmed || !deleteModel())
        return;
    InitializeOperation(CeOtDelete, deleteModel()->getChosenTypes());
}

void BeMaintenanceStorage::restoreConfirmation(bool confirmed, const QString &backupFileName)
{
    if (!confirmed)
        return;
    DMaintenanceOperationModel *model = restoreModel();
    if (!model) {
        D_LOG(critical) << "BeMaintenanceStorage: restore model is null";
        return;
    }
    // Checked before anything is stored or announced, so a refused name leaves the previous choice
    // as it was and starts no run.
    if (!isPlainFileName(backupFileName)) {
        D_LOG(critical) << "BeMaintenanceStorage: refused backup file name" << backupFileName
                        << "outside the removable storage root";
        return;
    }
    m_chosenBackupFileName = backupFileName;
    emit startOperation(CeOtRestore, model->title());
    InitializeOperation(CeOtRestore, model->getChosenTypes());
}

void BeMaintenanceStorage::InitializeOperation(
    EnOperationTypes kind, const QList<DMaintenanceOperationModel::EnFolderType> &chosenKinds)
{
    // The worker only reports a run busy once its first job has started:
    // until the run's last report, its requests are still on their way, and
    // a second run would take their reports for its own.
    if (m_systemBusy || m_run->isActive())
        return;
    // The run gets its own date and package, and executeOperation() asks the run for them:
    // runOperation() may set m_filterDate anew while this run is still under way.
    m_run->begin(kind, m_filterDate, m_chosenBackupFileName);
    // Going through the table, not through the chosen list, fixes the order of the jobs: the
    // configuration comes first and the logs last, however they were chosen.
    for (const FolderRow &row : c_folderRows) {
        if (!chosenKinds.contains(row.type))
            continue;
        // With "/media/usb/" as the storage path, "MEDIA" gives "/media/usb/MEDIA", and the empty
        // path of the configuration gives "/media/usb".
        const QString removable = withoutTrailingSeparator(m_removableStoragePath + QLatin1String(row.extPath));
        m_run->addJob({ qtTrId(row.nameId), getStationFolderPath(row.type), removable, row.type });
    }
    // Both resets must come before the first request: the request may already add an error text,
    // and a flag left over from a cancel outside a run would stop the new job.
    clearReturnMessage();
    setStopRequested(false);
    // A run with nothing chosen still ends as every run does, so that the
    // page waiting for its outcome gets one.
    if (m_run->hasPendingJobs())
        executeOperation();
    else
        requestSynchronization();
}

// Sends exactly one job; the next follows when sltOperationDone() gets its report. The filter date
// goes with folder jobs only: configuration jobs work on a package or a list of file names and
// take no date.
void BeMaintenanceStorage::executeOperation()
{
    if (!m_run->hasPendingJobs())
        return;
    // Taken as a copy, because the direct call of sltOperationDone() below can move the run on and
    // enter this method again while the job is still in use.
    const stFolders job = m_run->takeNextJob();
    const QDate filterDate = m_run->filterDate();
    const bool configuration = job.type == DMaintenanceOperationModel::CeFtConfiguration;

    switch (m_run->kind()) {
    // A configuration backup that cannot be prepared never reaches the worker, so no report would
    // come. The failure is reported by a direct call instead, and the run goes on: with
    // configuration and media chosen, the media are still copied. The message is empty because
    // requestConfigurationBackup() has already added the error text.
    case CeOtBackup:
        if (!configuration)
            emit sigCopyFolder(job.reference, job.stationPath, job.removablePath, filterDate);
        else if (!requestConfigurationBackup(job))
            sltOperationDone(job.reference, false, QString());
        break;
    case CeOtRestore:
        // The same copy request as for a backup, with source and destination exchanged.
        if (!configuration) {
            emit sigCopyFolder(job.reference, job.removablePath, job.stationPath, filterDate);
        } else {
            const MaintenanceBackupArchive::RestoreRequest request = MaintenanceBackupArchive::restoreRequest(
                job.reference, job.removablePath, m_run->chosenBackupFileName(), job.stationPath);
            emit sigRestoreFromZip(request.reference, request.sourcePath, request.sourceFileName,
                request.destinationPath, request.excludedFileNames);
        }
        break;
    case CeOtDelete:
        // For the configuration the worker gets the names of the files to delete, not the whole
        // folder as for the other kinds.
        if (!configuration)
            emit sigDeleteFolderContent(job.reference, job.stationPath, filterDate);
        else
            emit sigDeleteFilesFromFolder(job.reference, job.stationPath, configurationFileSet());
        break;
    }
}

QString BeMaintenanceStorage::backupDestinationFileName() const
{
    return MaintenanceBackupArchive::backupDestinationFileName(m_halvoSerialNumber, PreConfiguration::backupConfigFileName());
}

QByteArray BeMaintenanceStorage::buildBackupDescriptor(
    const QString &sourcePath, const QStringList &fileNames, const QStringList &extraFolders) const
{
    return MaintenanceBackupArchive::buildBackupDescriptor(sourcePath, fileNames, extraFolders, stationOrigin(*this));
}

QVariantList BeMaintenanceStorage::scanAvailableBackups() const
{
    // Searches the same folder that a configuration backup is written to, the root of the
    // removable storage.
    return MaintenanceBackupArchive::scanAvailableBackups(withoutTrailingSeparator(m_removableStoragePath), m_halvoSerialNumber);
}

QString BeMaintenanceStorage::fileSha256(const QString &filePath)
{
    return MaintenanceBackupArchive::fileSha256(filePath);
}

// False means that no request was sent and the worker will not report, so the caller has to report
// the failure itself.
bool BeMaintenanceStorage::requestConfigurationBackup(const stFolders &job)
{
    // The descriptor is written now, on this thread, where the system object lives.
    const auto origin = stationOrigin(*this);
    const MaintenanceBackupArchive::BackupRequest request = MaintenanceBackupArchive::backupRequest(job.reference,
        job.stationPath, configurationFileSet(),
        PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString(), job.removablePath, origin);
    if (!request.isValid()) {
        D_LOG(critical) << "ERROR: Backup configuration failure :" << request.errorText;
        addReturnMessage(request.errorText);
        return false;
    }
    // The finished descriptor travels with the request, so the worker needs no access to the
    // system object.
    emit sigBackupToZip(request.reference, request.sourcePath, request.sourceFileNames, request.destinationPath,
        request.destinationFileName, request.extraFolders, request.descriptor, request.descriptorName);
    return true;
}

void BeMaintenanceStorage::sltOperationStarted(const QString &reference)
{
    // A reference that is not part of the current run is ignored here and in the two slots below,
    // so that a stray report can neither change the state shown nor move the run on.
    if (!m_run->isRequest(reference))
        return;
    setSystemBusy(true);
    //% "Processing %1"
    QString text = qtTrId("BeMaintenanceStorage_Start_treatment_of___1");
    // Without a language file the identifier stands for the text and has no
    // place for the reference: it follows it.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(reference);
    else
        text += QLatin1Char(' ') + reference;
    addReturnMessage(text);
}

void BeMaintenanceStorage::sltOperationProgress(const QString &reference, int nbDone, int nbOperations)
{
    if (!m_run->isRequest(reference))
        return;
    // 3 of 12 operations give 0.25. A total of zero or less, or a negative count, gives 0.0 and
    // avoids a division by zero.
    setProgression(nbOperations <= 0 || nbDone < 0 ? 0.0 : double(nbDone) / double(nbOperations));
}

// Moves the run on. With sequences and logs chosen, the report for the sequences sends the logs,
// the report for the logs sends the synchronisation, and the report for the synchronisation
// completes the run.
void BeMaintenanceStorage::sltOperationDone(const QString &reference, bool doneOk, const QString &returnMessage)
{
    if (!m_run->isRequest(reference))
        return;
    addReturnMessage(returnMessage);
    // A failed job is recorded but does not end the run; the remaining jobs are still sent. The
    // outcome of the synchronisation is recorded in the same way.
    m_run->setOutcome(reference, doneOk);
    if (m_run->hasPendingJobs()) {
        executeOperation();
    } else if (reference != m_synchronizationReference) {
        requestSynchronization();
    } else {
        completeRun();
    }
}

void BeMaintenanceStorage::requestSynchronization()
{
    // The reference must be made known to the run, or sltOperationDone() would ignore the report
    // and the run would not end.
    m_run->addRequest(m_synchronizationReference);
    emit sigSynchronizeFileSystem(m_synchronizationReference);
}

void BeMaintenanceStorage::completeRun()
{
    // The run is still asked for its kind and outcome after finish(), so finish() must keep them
    // until the next begin().
    m_run->finish();
    emit operationDone(m_run->kind(), m_run->succeeded(), m_returnMessage);
    setSystemBusy(false);
    setStopRequested(false);
    // Sent last, when the outcome is known and the busy state is cleared, so that whoever reloads
    // the configuration finds the run over.
    if (m_run->restoresConfiguration())
        emit configUpdated();
    else if (m_run->deletesConfiguration())
        emit configReseted();
}

void BeMaintenanceStorage::cancelOperation()
{
    // Only jobs not yet sent are dropped; the running one is asked to stop through the flag. Its
    // report then finds nothing pending and leads through the synchronisation to completeRun(), so
    // a cancelled run also ends with operationDone.
    m_run->dropPendingJobs();
    setStopRequested(true);
}

void BeMaintenanceStorage::operationAcknowledge()
{
    // The folder sizes are measured again here, after the user has seen the outcome, and not at
    // the end of the run.
    updateMemoryUsage();
    setSystemBusy(false);
}

void BeMaintenanceStorage::addReturnMessage(const QString &text)
{
    if (text.isEmpty())
        return;
    // The texts of a run are gathered one per line, and the signal carries the whole text so far,
    // not just the new line.
    if (!m_returnMessage.isEmpty())
        m_returnMessage += QLatin1Char('\n');
    m_returnMessage += text;
    emit returnMessageChanged(m_returnMessage);
}

void BeMaintenanceStorage::clearReturnMessage()
{
    m_returnMessage.clear();
    emit returnMessageChanged(m_returnMessage);
}

void BeMaintenanceStorage::updateMemoryUsage()
{
    qint64 total = 0;
    qint64 available = 0;
    // Without the size of the storage no portion can be worked out, so the list becomes empty.
    if (!Directories::getStorageSize(total, available)) {
        setMemoryUsage(QVariantList());
        return;
    }
    QVariantList items;
    qint64 used = 0;
    for (const FolderRow &row : c_folderRows) {
        // The configuration gets no entry of its own. Its size, like that of a folder that could
        // not be measured, ends up in the "System" entry.
        if (row.type == DMaintenanceOperationModel::CeFtConfiguration)
            continue;
        qint64 size = 0;
        if (!MaintenanceStorageMemory::getFolderSize(getStationFolderPath(row.type), &size))
            continue;
        items.append(MaintenanceStorageMemory::newMemoryItem(qtTrId(row.nameId), size, total));
        used += size;
    }
    // Whatever is neither free nor measured above counts as system: with a total of 100 GB, 40 GB
    // free and 25 GB in the folders, 35 GB remain. The entry can only be worked out after the
    // loop, yet is listed first.
    items.prepend(
        //% "System"
        MaintenanceStorageMemory::newMemoryItem(
            qtTrId("BeMaintenanceStorage_System"), total - used - available, total));
    //% "Free space"
    items.append(MaintenanceStorageMemory::newMemoryItem(qtTrId("BeMaintenanceStorage_Free_space"), available, total));
    setMemoryUsage(items);
}

QString BeMaintenanceStorage::formatMemoryLegend(int index) const
{
    // The index refers to the list built by updateMemoryUsage(), which may have become empty or
    // shorter since; an index outside it gives an empty text.
    if (index < 0 || index >= m_memoryUsage.size())
        return QString();
    return MaintenanceStorageMemory::formatLegend(m_memoryUsage.at(index).toMap());
}
