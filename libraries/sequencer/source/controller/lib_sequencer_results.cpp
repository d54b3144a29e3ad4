#include <sequencer/controller/lib_sequencer.h>

#include <core/d_directories_paths.h>
#include <plugins_management/plugin/d_element.h>
#include <sequencer/run/d_gui_sequence.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <results_management/d_results_manager.h>
#include <sync/d_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QReadLocker>

namespace {

const QString c_keyLabel = QStringLiteral("label");
const QString c_keyPluginId = QStringLiteral("pluginId");
const QString c_keyAnnexData = QStringLiteral("annexData");
const QString c_keyDoneOk = QStringLiteral("doneOk");
const QString c_keySequenceStopped = QStringLiteral("sequenceStopped");
const QString c_keyReturnValues = QStringLiteral("returnValues");
const QString c_keyReportFinished = QStringLiteral("reportFinished");
const QString c_keyMessage = QStringLiteral("message");
const QString c_keyFullVersion = QStringLiteral("fullVersion");
const QString c_keySequenceJson = QStringLiteral("sequenceJson");
const QString c_pendingStatus = QStringLiteral("P");

// The values of ResultsDatabaseStatus::SequenceStatus that a run's end sets.
constexpr int c_sequenceStatusFailed = 3;
constexpr int c_sequenceStatusDone = 4;

// The results database stores the run values as they come: a missing text
// goes in as an empty one, since a null string would be stored as NULL.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The six job values that "SequenceStarted" carries and the annex map begins with.
QVariantMap jobValues(const Sequence &sequence, const QString &serialNumber)
{
    return QVariantMap {
        { QStringLiteral("JOB_ID"), sequence.id() },
        { QStringLiteral("JOB_NAME"), text(sequence.label()) },
        { QStringLiteral("JOB_DESCRIPTION"), text(sequence.info()) },
        { QStringLiteral("JOB_VERSION"), sequence.version() },
        { QStringLiteral("SERIAL_NUMBER"), serialNumber },
        { c_keyFullVersion, sequence.getFullVersion() },
    };
}

QString configurationText(const QSharedPointer<QJsonObject> &configuration, const char *section, const char *key)
{
    if (!configuration)
        return text(QString());
    QReadLocker locker(&mainConfigurationLock());
    return text(configuration->value(QLatin1String(section)).toObject().value(QLatin1String(key)).toString());
}

// The alias of the synchronised folder holding \a path, and its file name.
struct SyncedFile
{
    QString alias;
    QString fileName;
};

SyncedFile syncedFile(DSyncManager *syncManager, const QString &path)
{
    const QFileInfo info(path);
    return SyncedFile { syncManager->getLocalDirSynchronizedAlias(info.absolutePath()), info.fileName() };
}

// Whether \a path lies strictly inside \a folder once links are resolved; both must exist.
bool liesInside(const QString &path, const QString &folder)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
        return false;
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

// Choosing and opening the results file

bool Sequencer::loadResultsDatabase(const QString &serialNumber, const QString &fileName, bool isContinue)
{
    if (!m_resultsFileInfo) {
        if (!m_sequence) {
            D_LOG(critical) << "ERROR: object m_sequence does not exist";
            D_LOG(critical) << "ERROR: object m_databaseFileInfo does not exist";
            return false;
        }
        QVariantMap description = resultsDirectoriesMap();
        if (!fileName.isEmpty()) {
            description.insert(QStringLiteral("fileName"), fileName);
        } else {
            description.insert(QStringLiteral("sequenceId"), m_sequence->getProperty(QStringLiteral("id")));
            // Named as the loading looks for a pending run: after the name part
            // of the sequence file name. The label is free text that may differ
            // from it, or hold characters a results file name cannot.
            description.insert(QStringLiteral("sequenceName"), m_sequenceFile.fileInfos().sequenceName);
            description.insert(QStringLiteral("serialNumber"), serialNumber);
            description.insert(QStringLiteral("sequenceVersion"), m_sequence->getProperty(QStringLiteral("version")));
        }
        m_resultsFileInfo = DResultsFileInfo::create(description);
        if (!m_resultsFileInfo) {
            D_LOG(critical) << "ERROR: object m_databaseFileInfo does not exist";
            return false;
        }
        giveSequenceResultsBaseName();
    }
    return requestDatabaseLoad(isContinue);
}

bool Sequencer::loadResultsDatabase(const pDResultsFileInfo &resultsFile, bool isContinue)
{
    if (!m_resultsFileInfo) {
        m_resultsFileInfo = resultsFile;
        if (!m_resultsFileInfo) {
            D_LOG(critical) << "Sequencer::loadResultsDatabase: m_resultsFileInfo is null after assignment";
            D_LOG(critical) << "ERROR: object m_databaseFileInfo does not exist";
            return false;
        }
        m_resultsFileInfo->setResultsSavePath(currentPath(DDirectoriesPaths::C_roleRawResults, DDirectoriesPaths::C_pathTypeSave));
        m_resultsFileInfo->setReportsSavePath(currentPath(DDirectoriesPaths::C_rolePdfResults, DDirectoriesPaths::C_pathTypeSave));
        giveSequenceResultsBaseName();
    }
    return requestDatabaseLoad(isContinue);
}

void Sequencer::giveSequenceResultsBaseName()
{
    if (m_sequence)
        m_sequence->setSequenceParameter(QStringLiteral("resultsFileBaseName"), m_resultsFileInfo->getBaseName());
    else
        D_LOG(critical) << "Sequencer::loadResultsDatabase: m_sequence is null";
}

bool Sequencer::requestDatabaseLoad(bool isContinue)
{
    if (!m_resultManager) {
        D_LOG(critical) << "ERROR: object m_resultManager does not exist";
        return false;
    }
    emit sigLoadDatabase(m_resultsFileInfo, QVariantMap(), isContinue);
    return true;
}

bool Sequencer::unloadResultsDatabase()
{
    m_resultsFileInfo.clear();
    if (!m_resultManager) {
        D_LOG(critical) << "ERROR: m_resultManager is null";
        return false;
    }
    emit sigCloseDatabase();
    return true;
}

// The start of a run

bool Sequencer::initLibResults(const QString &serialNumber, const QByteArray &sequenceJson,
    const QVariantMap &launchParameters)
{
    if (!loadResultsDatabase(serialNumber, QString(), false))
        return false;
    if (m_resultsFileInfo)
        removeOldReportPieces(m_resultsFileInfo->getProdReportFilePathToSave(true));

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return true;
    }
    const QSharedPointer<IPluginsManager> pluginsManager = getPluginsManager();
    if (!pluginsManager) {
        D_LOG(critical) << "ERROR: plugin manager pointer is invalid";
        return true;
    }
    if (!m_sequence) {
        D_LOG(critical) << "Sequencer::initLibResults: m_sequence is null";
        return true;
    }

    // A tool names the plug-in type of its element: the results tell which kind of tool did the work.
    QList<QVariantMap> plugins;
    for (const QVariantMap &tool : m_sequenceFile.toolsTable()) {
        const QString label = tool.value(c_keyLabel).toString();
        QUuid pluginId;
        pluginsManager->getObjectIdFromName(label, &pluginId);
        plugins.append(QVariantMap { { c_keyLabel, label }, { c_keyPluginId, pluginId.toString() } });
    }
    for (const QString &stepType : m_sequenceFile.stepTypes())
        plugins.append(QVariantMap { { c_keyLabel, stepType }, { c_keyPluginId, stepType } });

    QList<QVariantMap> units;
    for (const QVariant &unit : launchParameters.value(QStringLiteral("units")).toList())
        units.append(unit.toMap());

    const QVariantMap annexData = launchParameters.contains(c_keyAnnexData)
        ? launchParameters.value(c_keyAnnexData).toMap()
        : runAnnexData(serialNumber, launchParameters);

    m_sequence->setRawInput(launchParameters.value(QStringLiteral("rawInput")).toString());
    sendCommandTo(resultsManagerUuid(), QStringLiteral("Initialize"),
        QVariantMap {
            { QStringLiteral("kestrinName"), launchParameters.value(QStringLiteral("systemName")) },
            { QStringLiteral("plugins"), QVariant::fromValue(plugins) },
            { QStringLiteral("units"), QVariant::fromValue(units) },
            { c_keySequenceJson, sequenceJson },
            { c_keyAnnexData, annexData },
        });
    return true;
}

QVariantMap Sequencer::runAnnexData(const QString &serialNumber, const QVariantMap &launchParameters) const
{
    QVariantMap annex = m_sequenceFile.parameters();
    const QVariantMap jobs = jobValues(m_sequenceFile, serialNumber);
    for (auto it = jobs.cbegin(); it != jobs.cend(); ++it)
        annex.insert(it.key(), it.value());
    const QString empty = text(QString());
    annex.insert(QStringLiteral("lastChronoState"), 0);
    annex.insert(QStringLiteral("counterDetails"), empty);
    annex.insert(QStringLiteral("halvo_version"), launchParameters.value(QStringLiteral("halvo_version")));
    annex.insert(QStringLiteral("halvo_system_version"), launchParameters.value(QStringLiteral("halvo_system_version")));
    annex.insert(QStringLiteral("JOB_ID_INPUT"), text(launchParameters.value(QStringLiteral("rawInput")).toString()));
    annex.insert(QStringLiteral("OUTPUT_STATE"), empty);
    annex.insert(QStringLiteral("POLLING_STATE"), empty);
    annex.insert(QStringLiteral("COMMENT"), empty);
    annex.insert(QStringLiteral("company_logo"), launchParameters.value(QStringLiteral("company_logo")));
    annex.insert(QStringLiteral("company_address"), configurationText(m_mainConfiguration, "templates", "company_address"));
    annex.insert(QStringLiteral("report_footer"), configurationText(m_mainConfiguration, "templates", "report_footer"));
    annex.insert(QStringLiteral("hourFormat"), configurationText(m_mainConfiguration, "regionalSettings", "hourFormat"));
    annex.insert(QStringLiteral("dateFormat"), configurationText(m_mainConfiguration, "regionalSettings", "dateFormat"));
    annex.insert(QStringLiteral("production_line_name"),
        configurationText(m_mainConfiguration, "general", "production_line_name"));
    annex.insert(QStringLiteral("workplace_name"), configurationText(m_mainConfiguration, "general", "workplace_name"));
    return annex;
}

void Sequencer::removeOldReportPieces(const QString &folderPath)
{
    if (!QFileInfo(folderPath).isDir())
        return;
    // The folder is named after the serial number: whatever it resolves to
    // outside the reports folder is not the run's to remove.
    const QString reportsFolder = m_resultsFileInfo->getReportsSavePath();
    if (!liesInside(folderPath, reportsFolder) || !QDir(folderPath).removeRecursively())
        D_LOG(critical) << "ERROR: Cannot remove old pdfToMerge folder: " << folderPath;
}

void Sequencer::notifySequenceStarted(const QString &serialNumber, bool isContinue)
{
    if (!m_messenger) {
        D_LOG(critical) << "Sequencer::notifySequenceStarted: m_messenger is null";
        return;
    }
    sendCommandTo(resultsManagerUuid(), QStringLiteral("SequenceStarted"),
        QVariantMap { { c_keyAnnexData, jobValues(m_sequenceFile, serialNumber) },
            { QStringLiteral("isContinue"), isContinue } });
}

void Sequencer::updateDatabaseActionsData(const QByteArray &sequenceJson)
{
    if (!m_messenger) {
        D_LOG(critical) << "Sequencer::updateDatabaseActionsData: m_messenger is null";
        return;
    }
    sendCommandTo(resultsManagerUuid(), QStringLiteral("UpdateActionsData"),
        QVariantMap { { c_keySequenceJson, sequenceJson }, { c_keyFullVersion, m_sequenceFile.getFullVersion() } });
}

// The end of a run

void Sequencer::notifySequenceEnded(bool sequenceStopped, bool runSucceeded)
{
    if (!m_messenger) {
        D_LOG(critical) << "Sequencer::notifySequenceEnded: m_messenger is null";
        return;
    }
    // A failed product must never be published as done.
    bool doneOk = !sequenceStopped && runSucceeded;
    if (m_sequence && m_sequence->isSequenceStopped())
        doneOk = false;

    if (sequenceStopped && m_sequence && !m_sequence->getCurrentStepId().isEmpty())
        sendCommandTo(resultsManagerUuid(), QStringLiteral("StepStopped"),
            QVariantMap { { QStringLiteral("stepId"), m_sequence->getCurrentStepId() } });

    QVariantMap data { { c_keyDoneOk, doneOk }, { c_keySequenceStopped, sequenceStopped } };
    if (m_resultsFileInfo) {
        data.insert(QStringLiteral("databaseFilename"), m_resultsFileInfo->getDatabaseFileName(false));
        data.insert(QStringLiteral("reportFilename"), m_resultsFileInfo->getProdReportFileName(false));
    }
    sendCommandTo(resultsManagerUuid(), QStringLiteral("SequenceEnded"), data);
}

bool Sequencer::takeRunEnd()
{
    // A refused skip or a skip at the link-out node reports the end again:
    // the file must be marked, renamed and reported once.
    if (m_runEndHandled) {
        D_LOG(warning) << "WARNING: The end of this run was already handled, later end report ignored";
        return false;
    }
    m_runEndHandled = true;
    return true;
}

void Sequencer::announceRunEnd(bool sequenceStopped, bool runSucceeded)
{
    notifySequenceEnded(sequenceStopped, runSucceeded);
    // A run its sequence stopped counts as stopped, as the plant is told.
    const bool stopped = sequenceStopped || (m_sequence && m_sequence->isSequenceStopped());
    emit sigRunEnded(stopped, !stopped && runSucceeded);
    emit sigSequenceFinished();
    if (m_autoLaunch && !m_lastSequenceId.isEmpty() && !sequenceStopped)
        emit sigOpenOperationOnLastSequence();
    else
        m_lastSequenceId.clear();
}

void Sequencer::sltSequenceFinished(const QString &sequenceSN, const QVariantMap &reportData)
{
    Q_UNUSED(sequenceSN)
    if (!takeRunEnd())
        return;

    const bool stopped = reportData.value(c_keySequenceStopped).toBool();
    // A report that does not tell the run's result is never taken for a success.
    const bool runSucceeded
        = reportData.contains(c_keyDoneOk) ? reportData.value(c_keyDoneOk).toBool() : runReportsNoFailure();
    announceRunEnd(stopped, runSucceeded);
    if (!sendCommandTo(informationServerUuid(), QStringLiteral("updateStatus"),
            QVariantMap { { QStringLiteral("sequenceStatus"), int(DAbstractGui::CeGsWaiting) } }))
        D_LOG(critical) << "ERROR: Messenger not available";

    if (!reportData.contains(c_keyDoneOk))
        return;
    const bool doneOk = reportData.value(c_keyDoneOk).toBool();
    if (stopped) {
        finishTheSequence();
        return;
    }
    markResultsFile(doneOk);
    // A run that failed in production waits for the operator's comment, which finishes it.
    if (doneOk || m_functionMode == C_functionModeSequenceRework)
        finishTheSequence();
}

void Sequencer::onSequenceFinished(bool sequenceStopped)
{
    if (!takeRunEnd())
        return;
    announceRunEnd(sequenceStopped, runReportsNoFailure());
}

bool Sequencer::runReportsNoFailure()
{
    // Without a running sequence nothing vouches for the run.
    return m_sequence && !m_sequence->checkFailureOccurred();
}

void Sequencer::markResultsFile(bool doneOk)
{
    if (!m_resultsFileInfo) {
        D_LOG(critical) << "ERROR: Database file info not available";
        return;
    }
    // Reworking a run that was never finished leaves its file pending.
    if (m_functionMode == C_functionModeSequenceRework && m_resultsFileInfo->getStatus() == c_pendingStatus)
        return;

    const QString oldPath = m_resultsFileInfo->getDatabaseFilePathToSave(false);
    if (doneOk)
        m_resultsFileInfo->setStatusDone();
    else
        m_resultsFileInfo->setStatusFail();
    const QString newPath = m_resultsFileInfo->getDatabaseFilePathToSave(false);
    if (!m_sequence) {
        D_LOG(critical) << "ERROR: Sequence not available";
        return;
    }
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return;
    }
    if (m_syncManager) {
        // A refused lock is made up for when the manager answers the rename.
        const SyncedFile oldFile = syncedFile(m_syncManager, oldPath);
        const QString newName = QFileInfo(newPath).fileName();
        if (!oldFile.alias.isEmpty() && oldFile.fileName != newName
            && m_syncManager->lockForRename(oldFile.alias, oldFile.fileName, newName))
            m_renameLockedFileName = oldFile.fileName;
    }
    sendCommandTo(resultsManagerUuid(), QStringLiteral("UpdateSequenceStatus"),
        QVariantMap { { QStringLiteral("sequenceStatus"), doneOk ? c_sequenceStatusDone : c_sequenceStatusFailed } });
    sendCommandTo(resultsManagerUuid(), QStringLiteral("RenameDatabase"), QVariantMap { { QStringLiteral("name"), newPath } });
}

void Sequencer::finishTheSequence()
{
    for (const pDElement &element : qAsConst(m_sequenceTools)) {
        if (!element)
            continue;
        disconnect(element.data(), &DElement::connectionChanged, this, &Sequencer::sltStepToolConnectionChanged);
        disconnect(element.data(), &DElement::initDoneChanged, this, &Sequencer::sltStepToolInitChanged);
    }
    m_sequenceTools.clear();
    m_currentStepTools.clear();
    setStepAmend(false);

    QString templatePath;
    QString printerName;
    if (m_sequence) {
        templatePath = m_unpackedSequenceDirectoryPath + QStringLiteral("/templates/") + m_sequence->getReportTemplate();
        // A stopped run's report is kept, never printed.
        if (!m_sequence->isSequenceStopped())
            printerName = m_sequence->getPrinterName();
    } else {
        D_LOG(critical) << "ERROR: Sequence not available";
        D_LOG(critical) << "Sequencer::finishTheSequence: m_sequence is null";
    }

    if (!m_resultManager) {
        D_LOG(critical) << "ERROR: ResultManager not available";
        return;
    }
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return;
    }
    sendCommandTo(resultsManagerUuid(), QStringLiteral("PreparePDFGenerator"), QVariantMap());
    sendCommandTo(resultsManagerUuid(), QStringLiteral("PDFSetTemplateFromFile"),
        QVariantMap { { QStringLiteral("filename"), templatePath } });
    m_runReportPending = sendCommandTo(resultsManagerUuid(), QStringLiteral("PDFGenerate"),
        QVariantMap { { QStringLiteral("printerName"), printerName }, { QStringLiteral("force_overwrite"), true } });
    if (!m_runReportPending)
        announceRunOutputs(QString(), QString());
}

void Sequencer::announceRunOutputs(const QString &reportPath, const QString &csvPath)
{
    if (!m_resultsFileInfo || !m_messenger)
        return;
    // The rename may have been refused: the file is named as it stands.
    QString database;
    for (const QString &path :
        { m_resultsFileInfo->getDatabaseFilePathToSave(false), m_resultsFileInfo->getDatabaseFilePathToLoad(false) })
        if (database.isEmpty() && QFileInfo::exists(path))
            database = QFileInfo(path).fileName();
    if (database.isEmpty())
        database = m_resultsFileInfo->getDatabaseFileName(false);
    const auto fileName = [](const QString &path) { return path.isEmpty() ? QString() : QFileInfo(path).fileName(); };
    sendCommandTo(resultsManagerUuid(), QStringLiteral("RunOutputsReady"),
        QVariantMap { { QStringLiteral("databaseFilename"), database },
            { QStringLiteral("reportFilename"), fileName(reportPath) },
            { QStringLiteral("csvFilename"), fileName(csvPath) } });
}

void Sequencer::sltActionFinished(const QString &actionId, const QVariantMap &reportData)
{
    Q_UNUSED(actionId)
    Q_UNUSED(reportData)
    emit sigActionFinished();
}

// Answers of the results manager

void Sequencer::sltPdfGenerated(bool success, const QString &pdfFilePath, const QString &csvFilePath)
{
    // The results manager answers a report asked for a results file of the
    // lists with this signal too: only the run's own end report may make
    // the run's results obsolete, and that PDF is announced by its own answer.
    if (!m_runReportPending)
        return;
    m_runReportPending = false;
    if (!success || !m_syncManager)
        return;
    for (const QString &path : { pdfFilePath, csvFilePath }) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const SyncedFile file = syncedFile(m_syncManager, path);
        if (!file.alias.isEmpty())
            m_syncManager->notifyLocalFileChanged(file.alias, file.fileName);
    }
    if (!m_resultsFileInfo)
        return;
    for (const QString &path : m_resultsFileInfo->getObsoleteResultsLocalPaths()) {
        if (!QFile::remove(path)) {
            D_LOG(critical) << "[-- SEQUENCER --] : Failed to remove obsolete results file:" << path;
            continue;
        }
        const SyncedFile file = syncedFile(m_syncManager, path);
        if (!file.alias.isEmpty())
            m_syncManager->notifyLocalFileDeleted(file.alias, file.fileName);
    }
}

void Sequencer::sltDatabaseRenamed(bool success, const QString &oldPath, const QString &newPath)
{
    const QString lockedFileName = m_renameLockedFileName;
    m_renameLockedFileName.clear();
    if (!m_syncManager)
        return;
    // The results manager names no old path for a rename that failed: the
    // lock taken before asking for it tells which file it was, in the same folder.
    SyncedFile oldFile = syncedFile(m_syncManager, oldPath.isEmpty() ? newPath : oldPath);
    if (oldPath.isEmpty())
        oldFile.fileName = success ? QString() : lockedFileName;
    const QString newName = QFileInfo(newPath).fileName();
    if (oldFile.fileName.isEmpty() || newName.isEmpty() || oldFile.fileName == newName || oldFile.alias.isEmpty())
        return;
    const bool locked = oldFile.fileName == lockedFileName;
    if (!success) {
        // Only a lock of our own is given back: another rename may hold the names.
        if (locked)
            m_syncManager->abortRename(oldFile.alias, oldFile.fileName, newName);
        return;
    }
    if (locked) {
        m_syncManager->commitRename(oldFile.alias, oldFile.fileName, newName);
        return;
    }
    // The synchroniser refused the lock, typically while a copy of the old
    // name was still in flight, so it would refuse the commit too and the
    // share would keep the old file beside the new one. It learns of the
    // rename as a deletion and a new file instead: the distant copy of the
    // old name goes, once a copy in flight is done, and the new name is copied.
    m_syncManager->notifyLocalFileDeleted(oldFile.alias, oldFile.fileName);
    m_syncManager->notifyLocalFileChanged(oldFile.alias, newName);
}

void Sequencer::cmdRcvSequenceInfo(const QUuid &src, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(src)
    Q_UNUSED(code)
    const bool rework = m_functionMode == C_functionModeSequenceRework;
    //% "The run could not be started: its results cannot be recorded"
    const QVariantMap launchError { { c_keyMessage, qtTrId("DResultsManager_sequence_launch_err_msg") } };
    if (!data.contains(c_keyReturnValues)) {
        D_LOG(critical) << "ERROR: sequenceInfo does not contain returnValues";
        const bool reworkLoadFailed = rework && m_reworkLoadPending;
        m_reworkLoadPending = false;
        if (m_sequence)
            m_sequence->sltAbortSequence(launchError);
        else
            D_LOG(critical) << "Sequencer::cmdRcvSequenceInfo: m_sequence is null, cannot abort";
        if (reworkLoadFailed)
            emit sigReworkSequenceLoaded(false);
        return;
    }
    if (!m_sequence)
        return;
    const QVariantMap state = data.value(c_keyReturnValues).toMap();
    const bool restored = rework ? m_sequence->restoreReworkInfo(state) : m_sequence->restoreSequenceInfo(state);
    if (restored)
        return;
    m_sequence->sltAbortSequence(rework
            //% "The rework could not be started: its results cannot be recorded"
            ? QVariantMap { { c_keyMessage, qtTrId("DResultsManager_sequence_rework_err_msg") } }
            : launchError);
}

void Sequencer::cmdRcvReportFinished(const QUuid &src, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(src)
    Q_UNUSED(code)
    const QVariant returnValues = data.value(c_keyReturnValues);
    if (returnValues.type() != QVariant::Map || !returnValues.toMap().contains(c_keyReportFinished)) {
        D_LOG(critical) << "ERROR: cmdRcvReportFinished does not contain reportFinished";
        return;
    }
    if (!returnValues.toMap().value(c_keyReportFinished).toBool()) {
        const QString run = m_sequence
            ? QStringLiteral("%1 - %2 - %3")
                  .arg(m_sequence->getProperty(QStringLiteral("id")), m_sequence->getProperty(QStringLiteral("label")),
                      m_sequence->getProperty(QStringLiteral("SERIAL_NUMBER")))
            : QString();
        D_LOG(critical) << "CRITICAL:" << qtTrId("Sequencer_Failure_to_build_PDF_report") << run;
    }
    // A report that failed still closes the run: its results are recorded.
    // The manager makes no report, and so no report signal, for a request it refuses at once.
    // The files named are those this report made: the run's names may hold
    // an earlier run's files, which are not this run's outputs.
    m_runReportPending = false;
    const QVariantMap made = returnValues.toMap();
    announceRunOutputs(made.value(QStringLiteral("reportFile")).toString(), made.value(QStringLiteral("csvFile")).toString());
    resetParams();
    emit askSync();
}

void Sequencer::cmdRcvDatabaseError(const QUuid &src, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(src)
    Q_UNUSED(code)
    // The results of a run opened for rework could not be read back: the
    // run was never restored, so there is nothing to pause. The load fails
    // as one refused at once does, and the run is released.
    if (m_reworkLoadPending && m_functionMode == C_functionModeSequenceRework) {
        D_LOG(critical) << "ERROR: [-- SEQUENCER --] : The results of the run to rework cannot be read:"
                        << data.value(QStringLiteral("message")).toString();
        resetParams();
        applyFunctionMode(C_functionModeNormal);
        emit sigReworkSequenceLoaded(false);
        return;
    }
    m_reworkLoadPending = false;
    if (m_sequence)
        m_sequence->sltAbortSequence(data);
}
