#include <station/results/results_controller.h>

#include <station/common/logged_user_right.h>
#include <station/results/report_rows_model.h>
#include <station/results/run_outputs_recovery.h>

#include <access_management/access_control_manager.h>
#include <access_management/app_rights.h>
#include <configuration/d_be_configuration.h>
#include <utilities/storage/d_folder_probe.h>
#include <results_management/d_results_file_info.h>
#include <sync/d_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <configuration/i_sync_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <reports/report_models.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <mutex>

namespace {

/*
 * Whether \a path exists, and whether it is a file. The results folders
 * may lie on a share: a share whose server went away holds a look into it,
 * and these are asked by the window, which the probe holds no longer than
 * its bound.
 */
bool isThere(const QString &path)
{
    return DFolderProbe::exists(path) == DFolderProbe::Present;
}

bool isFileThere(const QString &path)
{
    return DFolderProbe::lookAtFile(path) == DFolderProbe::Present;
}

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

/*
 * The file-name part of \a name, empty when it names no file ("", "dir/",
 * ".", ".."): a name from the screens or from a caller never leads outside
 * the folder it is joined to.
 */
QString fileNamePart(const QString &name)
{
    const QString fileName = QFileInfo(name).fileName();
    return fileName == QLatin1String(".") || fileName == QLatin1String("..") ? QString() : fileName;
}

//! The file-name part of \a name in \a folder, joined with exactly one separator.
QString pathInFolder(const QString &folder, const QString &name)
{
    return addLastPathSepIfNeeded(folder) + fileNamePart(name);
}

QString previewNotPossible()
{
    //% "Error: the preview cannot be made"
    return qtTrId("ConfigurationTemplates_Error_preview_not_possible");
}

} // namespace

class ResultsControllerPrivate
{
public:
    explicit ResultsControllerPrivate(ReportModels *reportModels)
        : reportModels(reportModels)
    {
    }

    //! The sequencer, made when needed; null when there is no way to one.
    Sequencer *sequencer() const { return sequencerSource ? sequencerSource() : followed.data(); }

    ReportModels *const reportModels;
    QPointer<DBeConfiguration> configuration;
    QPointer<AccessControlManager> accessControl;
    ResultsController::SequencerSource sequencerSource;
    //! The sequencer whose answers come here; it exists once followed.
    QPointer<Sequencer> followed;

    // Set from the hand-off of a PDF generation to the sequencer until its answer.
    bool pdfGenerationInProgress = false;
    //! The outputs of the runs a stopped station closed without them, made at start.
    std::unique_ptr<StationApplication::RunOutputsRecovery> outputsRecovery;
    /*
     * Template previews handed to the sequencer and not answered yet. The
     * results thread answers them in the order asked: only the answer to
     * the latest request, when it was handed on, reaches the screens.
     */
    int previewsPending = 0;
    bool latestPreviewHandedOn = false;

    // The results panel's choices, and the deletion it waits for.
    QString reportReference;
    QString reportFileName;
    QString resultFileName;
    QString resultBaseName;
    QString selectedTemplate;
    QString retrievedTemplate;
    //! The template reads asked and not yet answered.
    int templateReads = 0;
    bool generating = false;
    //! The results file of the generation the panel asked for, until its answer.
    QString requestedGeneration;
    bool generationDone = false;
    QString generatedPdfFileName;
    QString pendingKind;
    QString pendingName;
    bool updatingReportList = false;
    void setUpdatingReportList(ResultsController *controller, bool updating)
    {
        if (updatingReportList == updating)
            return;
        updatingReportList = updating;
        Q_EMIT controller->updatingReportListChanged();
    }

    //! The controller engines made from now on receive.
    static QPointer<QObject> published;
};

QPointer<QObject> ResultsControllerPrivate::published;

const QString ResultsController::c_reportDeletion = QStringLiteral("pdf");
const QString ResultsController::c_databaseDeletion = QStringLiteral("db");

ResultsController::ResultsController(ReportModels *reportModels, QObject *parent)
    : QObject(parent)
    , d(new ResultsControllerPrivate(reportModels))
{
    setObjectName(QStringLiteral("ResultsController"));

    if (reportModels) {
        connect(reportModels, &ReportModels::sigReportFilesChanging, this,
            [this] { d->setUpdatingReportList(this, true); });
        connect(reportModels, &ReportModels::sigReportFilesChanged, this,
            [this] { d->setUpdatingReportList(this, false); });
        connect(reportModels, &ReportModels::reportsListed, this, [this](bool doneOk) {
            if (!doneOk)
                d->setUpdatingReportList(this, false);
        });
    }

    // The answers to what the results panel asked, whoever else asked too.
    connect(this, &ResultsController::reportTemplateRetrieved, this,
        [this](const QString &resultFileName, const QString &templateName) {
            if (d->templateReads > 0)
                --d->templateReads;
            if (resultFileName == d->resultFileName && !resultFileName.isEmpty()) {
                d->retrievedTemplate = templateName;
                if (!templateName.isEmpty())
                    d->selectedTemplate = templateName;
            }
            Q_EMIT panelStateChanged();
        });
    connect(this, &ResultsController::pdfGenerationStarted, this, [this] {
        if (d->requestedGeneration.isEmpty() || d->generating)
            return;
        d->generating = true;
        Q_EMIT panelStateChanged();
    });
    connect(this, &ResultsController::pdfGenerationCompleted, this,
        [this](bool success, const QString &message, const QString &fileName) {
            // A refusal is answered without a start.
            if (!d->generating && d->requestedGeneration.isEmpty())
                return;
            d->requestedGeneration.clear();
            d->generating = false;
            if (success) {
                d->generationDone = true;
                d->generatedPdfFileName = fileName;
            }
            Q_EMIT panelStateChanged();
            if (!success)
                Q_EMIT generationFailed(fileName, message);
        });
    const auto deletionAnswered = [this](const QString &kind, bool doneOk, const QString &name, const QString &message) {
        if (d->pendingKind != kind)
            return;
        const QString pending = d->pendingName;
        d->pendingKind.clear();
        d->pendingName.clear();
        if (doneOk && kind == c_databaseDeletion)
            resetResultsChoice();
        if (doneOk && kind == c_reportDeletion && !d->reportFileName.isEmpty()
            && d->reportFileName == fileNamePart(name))
            clearReportSelection();
        Q_EMIT panelStateChanged();
        Q_EMIT deletionFinished(kind, doneOk, name.isEmpty() ? pending : name, message);
    };
    connect(this, &ResultsController::pdfReportDeleted, this,
        [deletionAnswered](bool doneOk, const QString &message, const QString &fileName) {
            deletionAnswered(c_reportDeletion, doneOk, fileName, message);
        });
    connect(this, &ResultsController::resultsDatabaseDeleted, this,
        [deletionAnswered](bool doneOk, const QString &message, const QString &dbFileName) {
            deletionAnswered(c_databaseDeletion, doneOk, dbFileName, message);
        });
}

ResultsController::~ResultsController() = default;

QString ResultsController::databasesFolder() const
{
    return d->configuration ? d->configuration->databasesDirectoryPath() : QString();
}

void ResultsController::setConfiguration(DBeConfiguration *configuration)
{
    d->configuration = configuration;
}

void ResultsController::setAccessControl(AccessControlManager *accessControl)
{
    d->accessControl = accessControl;
}

void ResultsController::setSequencerSource(SequencerSource source)
{
    d->sequencerSource = std::move(source);
}

void ResultsController::followSequencer(Sequencer *sequencer)
{
    if (!sequencer || d->followed == sequencer)
        return;
    if (d->followed)
        disconnect(d->followed, nullptr, this, nullptr);
    d->followed = sequencer;
    connect(sequencer, &Sequencer::sigBuildReportExamplePreviewDone, this,
        &ResultsController::sltBuildReportExamplePreviewDone);
    connect(sequencer, &Sequencer::sigPdfGeneratedFromResultFile, this,
        &ResultsController::sltPdfGeneratedFromResultFile);
    connect(sequencer, &Sequencer::sigReportTemplateRetrieved, this, &ResultsController::reportTemplateRetrieved);
}

void ResultsController::sltBuildReportExamplePreviewDone(bool doneOk, const QString &filePath)
{
    // An answer that no request of this object waits for is passed on as it comes.
    if (d->previewsPending > 0) {
        --d->previewsPending;
        // An answer to a request that a later one replaced.
        if (d->previewsPending > 0 || !d->latestPreviewHandedOn) {
            D_LOG(debug) << "[Application] Preview of a replaced request dropped:" << qUtf8Printable(filePath);
            return;
        }
        d->latestPreviewHandedOn = false;
    }
    Q_EMIT sigReportExamplePreviewDone(doneOk, doneOk ? filePath : previewNotPossible());
}

void ResultsController::sltPdfGeneratedFromResultFile(bool success, const QString &message, const QString &fileName)
{
    d->pdfGenerationInProgress = false;
    Q_EMIT pdfGenerationCompleted(success, message, fileName);
    if (success)
        refreshReportList();
}

void ResultsController::registerQmlSingleton(QObject *controller)
{
    ResultsControllerPrivate::published = controller;
    static std::once_flag registered;
    std::call_once(registered, [] {
        qmlRegisterSingletonType<ResultsController>("Station.Results", 1, 0, "ResultsController",
            [](QQmlEngine *, QJSEngine *) -> QObject * {
                QObject *controller = ResultsControllerPrivate::published.data();
                // The station owns it, not the engine that asked first.
                if (controller)
                    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
                return controller;
            });
        ReportRowsModel::registerQmlType();
    });
}

QStringList ResultsController::getAssociatedResultFiles(const QString &dbFileName) const
{
    const pDResultsFileInfo info = runFilesOf(d->configuration, dbFileName);
    if (!info)
        return {};
    QStringList existing;
    for (const RunFile &file : associatedFiles(info)) {
        if (isThere(file.path))
            existing << file.name;
    }
    return existing;
}

void ResultsController::deleteResultsDatabase(const QString &dbFileName, bool alsoDeleteAssociated)
{
    const auto refuse = [this](const QString &message, const QString &name) {
        Q_EMIT resultsDatabaseDeleted(false, message, name, QStringList());
    };
    // The screens offer the deletion only to holders of the right; any QML caller reaches it.
    if (!StationApplication::loggedUserHoldsRight(
            d->accessControl, AppRights::C_usDeleteResults, QStringLiteral("deleteResultsDatabase"))) {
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
    if (d->followed && !d->followed->checkSequencerAvailable()) {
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
    if (!isThere(database.path)) {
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
            if (!isThere(file.path))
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

void ResultsController::refreshReportList()
{
    if (!d->configuration) {
        D_LOG(critical) << "[Application] ERROR: Configuration is not available in refreshReportList";
        return;
    }
    refreshReports(d->reportModels, d->configuration);
}

void ResultsController::generatePdfFromResultFile(const QString &resultFileName, const QString &templateName)
{
    const auto refuse = [this, &resultFileName](const QString &message) {
        Q_EMIT pdfGenerationCompleted(false, message, resultFileName);
    };
    if (resultFileName.isEmpty()) {
        D_LOG(critical) << "[Application] ERROR: result file name is empty";
        refuse(QStringLiteral("Result file name is empty"));
        return;
    }
    if (templateName.isEmpty()) {
        D_LOG(critical) << "[Application] ERROR: template name is empty";
        refuse(QStringLiteral("Template name is empty"));
        return;
    }
    // One at a time: the results manager holds a single database open.
    if (d->pdfGenerationInProgress) {
        D_LOG(warning) << "[Application] WARNING: PDF generation already in progress";
        refuse(QStringLiteral("PDF generation already in progress"));
        return;
    }
    Sequencer *sequencer = d->sequencer();
    if (!sequencer) {
        D_LOG(critical) << "[Application] ERROR: Sequencer is not available";
        refuse(QStringLiteral("Sequencer is not available"));
        return;
    }
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration) {
        D_LOG(critical) << "[Application] ERROR: Configuration is not available";
        refuse(QStringLiteral("Configuration is not available"));
        return;
    }
    const QString database = pathInFolder(configuration->databasesDirectoryPath(), resultFileName);
    if (!isFileThere(database)) {
        D_LOG(critical) << "[Application] ERROR: Database file not found:" << qUtf8Printable(database);
        refuse(QStringLiteral("Database file not found: ") + database);
        return;
    }
    const QString templatePath = pathInFolder(configuration->templatesDirectoryPath(), templateName);
    if (!isFileThere(templatePath)) {
        D_LOG(critical) << "[Application] ERROR: Template file not found:" << qUtf8Printable(templatePath);
        refuse(QStringLiteral("Template file not found: ") + templatePath);
        return;
    }

    d->pdfGenerationInProgress = true;
    const QString databaseName = QFileInfo(database).fileName();
    Q_EMIT pdfGenerationStarted(databaseName);
    sequencer->generatePdfFromResultFile(databaseName, templatePath,
        configuration->getLocalPdfReportsDirectoryPath(), configuration->databasesDirectoryPath(),
        configuration->getLocalDatabasesDirectoryPath());
}

void ResultsController::finishOutputsOfClosedRuns()
{
    // A run closed this long ago has its outputs, unless its station stopped
    // before them: one closing now, in a folder another station shares, is
    // left to that station.
    const int settleMs = ClosedRunSettleTiming.ms();
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration || !d->followed)
        return;
    QPointer<Sequencer> sequencer = d->followed;
    const auto mayGoOn = [sequencer] { return sequencer && !sequencer->currentSequence(); };
    const auto again = [this, settleMs](qint64 afterMs) {
        // Looked at again at most once a second (a shortened settle time more
        // often, never in a busy loop), and never later than the settle time.
        const qint64 soonest = qBound<qint64>(50, settleMs, 1000);
        QTimer::singleShot(int(qBound<qint64>(soonest, afterMs, qMax<qint64>(soonest, settleMs))), this,
            &ResultsController::finishOutputsOfClosedRuns);
    };
    if (!mayGoOn() || (d->outputsRecovery && d->outputsRecovery->isRunning())) {
        again(settleMs);
        return;
    }
    // The station's own runs are written where it saves them, whether or not a share mirrors them.
    const QString databases = configuration->getLocalDatabasesDirectoryPath();
    const QString reports = configuration->getLocalPdfReportsDirectoryPath();
    const QDateTime now = QDateTime::currentDateTime();
    QList<StationApplication::RunOutputsRecovery::ClosedRun> settled;
    qint64 untilSettled = 0;
    for (const auto &run : StationApplication::RunOutputsRecovery::runsLackingOutputs(databases, databases, reports)) {
        const qint64 age = run.closedAt.msecsTo(now);
        if (age >= settleMs)
            settled.append(run);
        else
            untilSettled = qMax(untilSettled, settleMs - age);
    }
    if (untilSettled > 0)
        again(untilSettled);
    if (settled.isEmpty())
        return;
    d->outputsRecovery = std::make_unique<StationApplication::RunOutputsRecovery>(
        [sequencer, databases](const QString &resultFileName) {
            if (sequencer)
                sequencer->getTemplateFromResultFile(resultFileName, databases);
        },
        [this, sequencer, databases, reports](const QString &resultFileName, const QString &templateName) {
            // One report at a time, as for one asked on the results page; its answer ends it the same way.
            if (!sequencer || d->pdfGenerationInProgress) {
                Q_EMIT pdfGenerationCompleted(
                    false, QStringLiteral("PDF generation already in progress"), resultFileName);
                return;
            }
            d->pdfGenerationInProgress = true;
            // Under the run's own names: a CSV file already there is whole, and a second one would count the run twice.
            sequencer->generatePdfFromResultFile(resultFileName,
                pathInFolder(d->configuration->templatesDirectoryPath(), templateName), reports, databases, databases,
                true);
        },
        mayGoOn);
    StationApplication::RunOutputsRecovery *recovery = d->outputsRecovery.get();
    connect(this, &ResultsController::reportTemplateRetrieved, recovery,
        &StationApplication::RunOutputsRecovery::templateRetrieved);
    connect(this, &ResultsController::pdfGenerationCompleted, recovery, &StationApplication::RunOutputsRecovery::outputsMade);
    // A production run that came first: the rest waits for it to end.
    connect(recovery, &StationApplication::RunOutputsRecovery::finished, this, [again, settleMs](int, int, bool postponed) {
        if (postponed)
            again(settleMs);
    });
    recovery->start(settled, configuration->templatesDirectoryPath());
}

void ResultsController::deletePdfReport(const QString &pdfFileName)
{
    const auto answer = [this](bool doneOk, const QString &message, const QString &name) {
        Q_EMIT pdfReportDeleted(doneOk, message, name);
    };
    // Deleting reports takes the same right as deleting results.
    if (!StationApplication::loggedUserHoldsRight(
            d->accessControl, AppRights::C_usDeleteResults, QStringLiteral("deletePdfReport"))) {
        answer(false, QStringLiteral("Access denied"), pdfFileName);
        return;
    }
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration) {
        D_LOG(critical) << "[Application] ERROR: Configuration not available in deletePdfReport";
        answer(false, QStringLiteral("Configuration not available"), pdfFileName);
        return;
    }
    if (pdfFileName.isEmpty()) {
        answer(false, QStringLiteral("Empty file name"), pdfFileName);
        return;
    }
    const QString folder = configuration->pdfReportsDirectoryPath();
    const QString name = fileNamePart(pdfFileName);
    const QString path = pathInFolder(folder, name);
    if (name.isEmpty() || !isThere(path)) {
        D_LOG(critical) << "[Application] deletePdfReport: file does not exist:" << qUtf8Printable(path);
        answer(false, QStringLiteral("File does not exist"), name);
        return;
    }
    tombstone(configuration, folder, name);
    if (!QFile::remove(path)) {
        D_LOG(critical) << "[Application] deletePdfReport: failed to remove:" << qUtf8Printable(path);
        answer(false, QStringLiteral("Failed to remove file"), name);
        return;
    }
    D_LOG(debug) << "[Application] Deleted PDF report:" << qUtf8Printable(name);
    answer(true, QString(), name);
    refreshReports(d->reportModels, configuration);
}

void ResultsController::generateReportExamplePreview(const QString &templateFileName)
{
    // Whatever comes of this request, it replaces the earlier ones.
    d->latestPreviewHandedOn = false;
    const QString templateName = fileNamePart(templateFileName);
    if (templateName.isEmpty()) {
        D_LOG(critical) << "ERROR: invalid filename parameters";
        Q_EMIT sigReportExamplePreviewDone(false, previewNotPossible());
        return;
    }
    Sequencer *sequencer = d->sequencer();
    if (!sequencer) {
        D_LOG(critical) << "ERROR: Sequencer is not available";
        Q_EMIT sigReportExamplePreviewDone(false, previewNotPossible());
        return;
    }
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration) {
        D_LOG(critical) << "ERROR: Configuration is not available";
        Q_EMIT sigReportExamplePreviewDone(false, previewNotPossible());
        return;
    }
    const QString media = configuration->mediaDirectoryPath();
    const QVariantMap branding {
        { QStringLiteral("company_logo"),
            configuration->companyLogo().isEmpty() ? QString() : pathInFolder(media, configuration->companyLogo()) },
        { QStringLiteral("company_address"), configuration->companyAddress() },
        { QStringLiteral("report_footer"), configuration->reportFooter() },
    };
    ++d->previewsPending;
    d->latestPreviewHandedOn = true;
    sequencer->generateReportExamplePreview(
        media, pathInFolder(configuration->templatesDirectoryPath(), templateName), branding);
}

QString ResultsController::selectedReport() const { return d->reportReference; }
QString ResultsController::selectedReportFileName() const { return d->reportFileName; }

void ResultsController::selectReport(const QString &reference, const QString &filePath)
{
    d->reportReference = reference;
    d->reportFileName = fileNamePart(filePath);
    Q_EMIT panelStateChanged();
}

void ResultsController::clearReportSelection()
{
    selectReport(QString(), QString());
}

QString ResultsController::selectedResultFileName() const { return d->resultFileName; }
QString ResultsController::selectedResultBaseName() const { return d->resultBaseName; }
QString ResultsController::selectedTemplate() const { return d->selectedTemplate; }
QString ResultsController::retrievedTemplate() const { return d->retrievedTemplate; }
bool ResultsController::readingTemplate() const { return d->templateReads > 0; }
bool ResultsController::generating() const { return d->generating; }
bool ResultsController::generationDone() const { return d->generationDone; }
QString ResultsController::generatedPdfFileName() const { return d->generatedPdfFileName; }
QString ResultsController::pendingDeletionKind() const { return d->pendingKind; }
QString ResultsController::pendingDeletionName() const { return d->pendingName; }
bool ResultsController::updatingReportList() const { return d->updatingReportList; }

bool ResultsController::mayGenerate() const
{
    return !d->resultFileName.isEmpty() && !d->selectedTemplate.isEmpty() && !d->generating;
}

void ResultsController::selectResultFile(const QString &fileName, const QString &baseName)
{
    if (fileName == d->resultFileName)
        return;
    d->resultFileName = fileName;
    d->resultBaseName = baseName;
    d->retrievedTemplate.clear();
    d->selectedTemplate.clear();
    Sequencer *sequencer = fileName.isEmpty() ? nullptr : d->followed.data();
    // Counted first: without a results manager the answer comes within the call.
    if (sequencer)
        ++d->templateReads;
    Q_EMIT panelStateChanged();
    if (sequencer)
        sequencer->getTemplateFromResultFile(fileName);
}

void ResultsController::chooseTemplate(const QString &templateName)
{
    if (templateName == d->selectedTemplate)
        return;
    d->selectedTemplate = templateName;
    Q_EMIT panelStateChanged();
}

void ResultsController::clearResultSelection()
{
    d->resultFileName.clear();
    d->resultBaseName.clear();
    d->selectedTemplate.clear();
    d->retrievedTemplate.clear();
    Q_EMIT panelStateChanged();
}

void ResultsController::resetResultsChoice()
{
    d->generationDone = false;
    d->generatedPdfFileName.clear();
    clearResultSelection();
}

void ResultsController::generateSelected()
{
    if (!mayGenerate())
        return;
    d->requestedGeneration = fileNamePart(d->resultFileName);
    generatePdfFromResultFile(d->resultFileName, d->selectedTemplate);
}

bool ResultsController::askDeletion(const QString &kind, const QString &name)
{
    if (name.isEmpty() || (kind != c_reportDeletion && kind != c_databaseDeletion))
        return false;
    d->pendingKind = kind;
    d->pendingName = name;
    Q_EMIT panelStateChanged();
    return true;
}

void ResultsController::confirmDeletion(bool confirmed, bool alsoAssociated)
{
    if (!confirmed || d->pendingName.isEmpty()) {
        d->pendingKind.clear();
        d->pendingName.clear();
        Q_EMIT panelStateChanged();
        return;
    }
    if (d->pendingKind == c_reportDeletion)
        deletePdfReport(d->pendingName);
    else
        deleteResultsDatabase(d->pendingName, alsoAssociated);
}
