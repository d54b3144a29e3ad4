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
 * Whether \a path exists, and whether it is a file, for the callers that
 * want the answer now: the probe holds them no longer than its bound. The
 * screens' requests ask on a worker instead (lookLater()).
 */
bool isThere(const QString &path)
{
    return DFolderProbe::exists(path) == DFolderProbe::Present;
}

/*
 * Runs \a look on a worker, as a look at \a path, and \a done on
 * \a context's thread with what it found: Present when \a look said yes,
 * Missing when it said no, NotAnswering when it did not return within the
 * probe's bound. The results folders may lie on a share whose server went
 * away, and the window never waits for one.
 */
void lookLater(const QString &path, QObject *context, std::function<bool(const QString &path)> look,
    std::function<void(DFolderProbe::Answer)> done)
{
    DFolderProbe::runLater(
        path, context,
        [look](const QString &looked) { return look(looked) ? DFolderProbe::Present : DFolderProbe::Missing; },
        std::move(done));
}

bool fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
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

//! How the removal of one file of a run ended.
enum class Removal { Removed, Absent, Failed, NotAnswering };

/*
 * Removes \a file on a worker and calls \a done on \a context's thread
 * with how it ended. Whether the file is there is looked at first; the
 * synchronisation learns of the deletion (the tombstone, on the caller's
 * thread, which owns the tracking database) before the removal.
 */
void removeLater(QObject *context, const QPointer<DBeConfiguration> &configuration, const RunFile &file,
    std::function<void(Removal)> done)
{
    lookLater(file.path, context, fileExists, [context, configuration, file, done](DFolderProbe::Answer there) {
        if (there != DFolderProbe::Present) {
            done(there == DFolderProbe::NotAnswering ? Removal::NotAnswering : Removal::Absent);
            return;
        }
        if (configuration)
            tombstone(configuration, file.folder, file.name);
        lookLater(
            file.path, context, [](const QString &path) { return QFile::remove(path); },
            [done](DFolderProbe::Answer removed) {
                done(removed == DFolderProbe::Present ? Removal::Removed
                        : removed == DFolderProbe::NotAnswering ? Removal::NotAnswering
                                                                : Removal::Failed);
            });
    });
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
    //! The closed runs' folders are being looked at on a worker.
    bool lookingForClosedRuns = false;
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

    /*!
     * Removes the associated \a files of a results database already
     * removed, one after the other, then tells the deletion of
     * \a databaseName with those \a deleted.
     */
    void removeAssociated(ResultsController *controller, QList<RunFile> files, const QString &databaseName,
        QStringList deleted);

    //! The controller engines made from now on receive.
    static QPointer<QObject> published;
};

void ResultsControllerPrivate::removeAssociated(
    ResultsController *controller, QList<RunFile> files, const QString &databaseName, QStringList deleted)
{
    if (files.isEmpty()) {
        Q_EMIT controller->resultsDatabaseDeleted(true, QString(), databaseName, deleted);
        refreshReports(reportModels, configuration);
        return;
    }
    const RunFile file = files.takeFirst();
    removeLater(controller, configuration, file, [this, controller, files, file, databaseName, deleted](Removal removal) mutable {
        if (removal == Removal::Removed) {
            deleted << file.name;
            D_LOG(debug) << "[Application] Also deleted associated file:" << qUtf8Printable(file.name);
        } else if (removal != Removal::Absent) {
            D_LOG(warning) << "[Application] Associated file removal FAILED:" << qUtf8Printable(file.path);
        }
        removeAssociated(controller, files, databaseName, deleted);
    });
}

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

void ResultsController::findAssociatedResultFiles(const QString &dbFileName)
{
    const pDResultsFileInfo info = runFilesOf(d->configuration, dbFileName);
    const QList<RunFile> files = info ? associatedFiles(info) : QList<RunFile>();
    if (files.isEmpty()) {
        Q_EMIT associatedResultFilesFound(dbFileName, QStringList());
        return;
    }
    // Each file looked at on its own worker; told once both answered, in their order.
    const auto there = std::make_shared<QVector<bool>>(files.size(), false);
    const auto left = std::make_shared<int>(files.size());
    for (int i = 0; i < files.size(); ++i) {
        lookLater(files.at(i).path, this, fileExists, [this, dbFileName, files, there, left, i](DFolderProbe::Answer answer) {
            (*there)[i] = answer == DFolderProbe::Present;
            if (--*left > 0)
                return;
            QStringList existing;
            for (int j = 0; j < files.size(); ++j) {
                if (there->at(j))
                    existing << files.at(j).name;
            }
            Q_EMIT associatedResultFilesFound(dbFileName, existing);
        });
    }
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
    removeLater(this, d->configuration, database, [this, info, database, alsoDeleteAssociated, refuse](Removal removal) {
        switch (removal) {
        case Removal::Removed:
            break;
        case Removal::Absent:
            D_LOG(critical) << "[Application] deleteResultsDatabase: database does not exist:"
                            << qUtf8Printable(database.path);
            refuse(QStringLiteral("Database does not exist"), database.name);
            return;
        case Removal::NotAnswering:
            D_LOG(critical) << "[Application] deleteResultsDatabase: the folder does not answer:"
                            << qUtf8Printable(database.path);
            refuse(QStringLiteral("The folder does not answer"), database.name);
            return;
        case Removal::Failed:
            D_LOG(critical) << "[Application] deleteResultsDatabase: failed to remove database:"
                            << qUtf8Printable(database.path);
            refuse(QStringLiteral("Failed to remove database"), database.name);
            return;
        }
        D_LOG(debug) << "[Application] Deleted results database:" << qUtf8Printable(database.name);
        // The database is gone: a companion that stays is only reported, the deletion stands.
        d->removeAssociated(
            this, alsoDeleteAssociated ? associatedFiles(info) : QList<RunFile>(), database.name, QStringList());
    });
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
    // Also called once the files were looked at, after this call returned.
    const auto refuse = [this, resultFileName](const QString &message) {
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
    const QString templatePath = pathInFolder(configuration->templatesDirectoryPath(), templateName);
    // Held from here: a second request is refused while these files are looked at.
    d->pdfGenerationInProgress = true;
    const auto refuseLooked = [this, refuse](const QString &message) {
        d->pdfGenerationInProgress = false;
        refuse(message);
    };
    lookLater(database, this, isFile, [this, database, templatePath, refuseLooked](DFolderProbe::Answer databaseThere) {
        if (databaseThere != DFolderProbe::Present) {
            D_LOG(critical) << "[Application] ERROR: Database file not found:" << qUtf8Printable(database);
            refuseLooked(QStringLiteral("Database file not found: ") + database);
            return;
        }
        lookLater(templatePath, this, isFile, [this, database, templatePath, refuseLooked](DFolderProbe::Answer templateThere) {
            if (templateThere != DFolderProbe::Present) {
                D_LOG(critical) << "[Application] ERROR: Template file not found:" << qUtf8Printable(templatePath);
                refuseLooked(QStringLiteral("Template file not found: ") + templatePath);
                return;
            }
            Sequencer *sequencer = d->sequencer();
            const DBeConfiguration *configuration = d->configuration;
            if (!sequencer || !configuration) {
                refuseLooked(QStringLiteral("Sequencer is not available"));
                return;
            }
            const QString databaseName = QFileInfo(database).fileName();
            Q_EMIT pdfGenerationStarted(databaseName);
            sequencer->generatePdfFromResultFile(databaseName, templatePath,
                configuration->getLocalPdfReportsDirectoryPath(), configuration->databasesDirectoryPath(),
                configuration->getLocalDatabasesDirectoryPath());
        });
    });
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
    if (!sequencer || sequencer->currentSequence() || (d->outputsRecovery && d->outputsRecovery->isRunning())) {
        lookForClosedRunsAgain(settleMs);
        return;
    }
    // The station's own runs are written where it saves them, whether or not a share mirrors them.
    const QString databases = configuration->getLocalDatabasesDirectoryPath();
    const QString reports = configuration->getLocalPdfReportsDirectoryPath();
    // Looked for on a worker, one look at a time: the reports folder may lie on a share that stopped answering.
    if (d->lookingForClosedRuns)
        return;
    d->lookingForClosedRuns = true;
    using ClosedRuns = QList<StationApplication::RunOutputsRecovery::ClosedRun>;
    const auto lacking = std::make_shared<ClosedRuns>();
    DFolderProbe::askLater(
        this,
        [databases, reports, lacking] {
            *lacking = StationApplication::RunOutputsRecovery::runsLackingOutputs(databases, databases, reports);
            return DFolderProbe::Present;
        },
        [this, lacking, databases, reports](DFolderProbe::Answer) {
            d->lookingForClosedRuns = false;
            finishClosedRuns(*lacking, databases, reports);
        });
}

void ResultsController::lookForClosedRunsAgain(qint64 afterMs)
{
    // Looked at again at most once a second (a shortened settle time more
    // often, never in a busy loop), and never later than the settle time.
    const qint64 settleMs = ClosedRunSettleTiming.ms();
    const qint64 soonest = qBound<qint64>(50, settleMs, 1000);
    QTimer::singleShot(int(qBound<qint64>(soonest, afterMs, qMax<qint64>(soonest, settleMs))), this,
        &ResultsController::finishOutputsOfClosedRuns);
}

void ResultsController::finishClosedRuns(const QList<StationApplication::RunOutputsRecovery::ClosedRun> &lacking,
    const QString &databases, const QString &reports)
{
    const int settleMs = ClosedRunSettleTiming.ms();
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration || !d->followed)
        return;
    QPointer<Sequencer> sequencer = d->followed;
    const auto mayGoOn = [sequencer] { return sequencer && !sequencer->currentSequence(); };
    const auto again = [this](qint64 afterMs) { lookForClosedRunsAgain(afterMs); };
    // A production run or a recovery that began while the folders were looked at: looked at again later.
    if (!mayGoOn() || (d->outputsRecovery && d->outputsRecovery->isRunning())) {
        again(settleMs);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QList<StationApplication::RunOutputsRecovery::ClosedRun> settled;
    qint64 untilSettled = 0;
    for (const auto &run : lacking) {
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
    if (name.isEmpty()) {
        D_LOG(critical) << "[Application] deletePdfReport: file does not exist:" << qUtf8Printable(path);
        answer(false, QStringLiteral("File does not exist"), name);
        return;
    }
    removeLater(this, d->configuration, RunFile { name, folder, path }, [this, answer, name, path](Removal removal) {
        switch (removal) {
        case Removal::Removed:
            break;
        case Removal::Absent:
            D_LOG(critical) << "[Application] deletePdfReport: file does not exist:" << qUtf8Printable(path);
            answer(false, QStringLiteral("File does not exist"), name);
            return;
        case Removal::NotAnswering:
            D_LOG(critical) << "[Application] deletePdfReport: the folder does not answer:" << qUtf8Printable(path);
            answer(false, QStringLiteral("The folder does not answer"), name);
            return;
        case Removal::Failed:
            D_LOG(critical) << "[Application] deletePdfReport: failed to remove:" << qUtf8Printable(path);
            answer(false, QStringLiteral("Failed to remove file"), name);
            return;
        }
        D_LOG(debug) << "[Application] Deleted PDF report:" << qUtf8Printable(name);
        answer(true, QString(), name);
        refreshReports(d->reportModels, d->configuration);
    });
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
    // Nor while the files of the generation asked are looked at, before it starts.
    return !d->resultFileName.isEmpty() && !d->selectedTemplate.isEmpty() && !d->generating
        && d->requestedGeneration.isEmpty();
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
    Q_EMIT panelStateChanged();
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
