/*
 * Opens a chosen sequence, decides whether to start a new run, continue a pending one or refuse,
 * and builds or releases the DGuiSequence that carries the run. loadSequence fills m_sequenceFile,
 * m_graph and m_nodesProperties, which the start and continue methods then read. A continuation
 * may have to wait for the synchronisation manager: the m_pending fields hold it until
 * sltFileReadyForLoading takes it up. initSequence makes m_sequence and its connections, and
 * resetParams releases the run, its results file and the opened sequence together.
 */
#include <sequencer/controller/lib_sequencer.h>

#include <core/d_directories_paths.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sync/d_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/node_info.h>
#include "sequencer_connections.h"
#include <sequencer/sequencer_errors.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQmlEngine>

using SequencerConnections::c_queuedUnique;

namespace {

// These codes are compared with the status of results records and are also put into the
// descriptions that records are built from, so both sides must keep the same letters.
// markResultsFile tests for the same "P".
const QString c_statusPending = QStringLiteral("P");
const QString c_statusDone = QStringLiteral("O");
const QString c_statusFailed = QStringLiteral("K");

// An empty status, which findResultsFileOnDisk returns when it finds nothing, counts as not
// finished, just as "P" does.
bool isFinishedStatus(const QString &status)
{
    return status == c_statusDone || status == c_statusFailed;
}

} // namespace

// ----------------------------------------------------------------- loading

bool Sequencer::loadSequence(const QString &baseName, const QString &serialNumber, int resultIndex,
    const QVariantMap &launchVariables, bool reset, bool unused, bool &found)
{
    // On return, found is true only if a pending run was picked for continuation, even when that
    // continuation then fails at once. New runs, restarts, finished runs and early failures leave
    // it false.
    Q_UNUSED(unused)
    found = false;
    // This load replaces one that waits: a late answer must not continue
    // the earlier run over whatever this load leaves open.
    clearWaitingLoad();

    SequenceFileInfos infos;
    if (!m_sequenceFilesModel.getByBaseName(baseName, infos)) {
        reportError(DErrorInfo(SequencerErrors::SEQ_006, { baseName }, __FILE__, __LINE__));
        resetParams();
        applyFunctionMode(C_functionModeNormal);
        return false;
    }

    DErrorInfo projectError;
    // The tool check, the node loading and the results lookup below all depend on what this call
    // opens, so a failure drops whatever was filled in.
    if (!m_sequenceFile.setProject(currentPath(DDirectoriesPaths::C_roleSequences, DDirectoriesPaths::C_pathTypeLoad),
            infos, m_graph, m_nodesProperties, projectError)) {
        resetParams();
        applyFunctionMode(C_functionModeNormal);
        reportError(projectError.isValid() ? projectError
                                           : DErrorInfo(SequencerErrors::SEQ_006, { baseName }, __FILE__, __LINE__));
        return false;
    }

    DErrorInfo mediaError;
    if (!m_sequenceFile.loadExternalMediaFiles(mediaError, false)) {
        // The opened sequence stays: the operator may fix the share and try again.
        reportError(mediaError.isValid()
                ? mediaError
                : DErrorInfo(SequencerErrors::SEQ_006, { infos.sequenceName }, __FILE__, __LINE__));
        return false;
    }

    // The tools are checked before any results file is looked up, so a restart whose tools are
    // missing has not yet removed the earlier results.
    if (!checkSequenceToolsAvailability()) {
        resetParams();
        return false;
    }

    // The results file of this run: the one chosen in the list, else the
    // listed one of this serial number, else one found on disk.
    pDResultsFileInfo selected;
    QString status;
    // The list is asked first. The disk is searched only when the list has no match, and that
    // search then sets both status and found.
    const auto lookUpBySerialNumber = [&] {
        status = m_resultsFilesModel.getStatusBySnIdAndVersion(serialNumber, infos.sequenceId, infos.version, found);
        if (!found)
            status = findResultsFileOnDisk(infos, serialNumber, found);
    };
    // resultIndex is a row of the proxy model, whose order and rows may differ from the source
    // model, hence the mapping. With three rows shown, 0 to 2 choose a row, while -1 or 3 falls
    // back to the serial number.
    if (resultIndex >= 0 && resultIndex < m_resultsProxyModel.rowCount()) {
        const int sourceRow = m_resultsProxyModel.mapToSource(m_resultsProxyModel.index(resultIndex, 0)).row();
        selected = m_resultsFilesModel.getAt(sourceRow);
        if (!selected) {
            D_LOG(critical) << "Sequencer::loadSequenceFileFromJson: ResultsFileInfo is null at index" << sourceRow;
        } else if (reset && selected->getSerialNumber() != serialNumber) {
            // A chosen row of another product is continued as that product
            // (the run takes the row's serial number), but a restart is one
            // of this serial number: it must not delete that product's results.
            D_LOG(warning) << "WARNING: the chosen results file" << selected->getResultsFileName()
                           << "is not of the serial number" << serialNumber << ": the restart leaves it alone";
            selected.reset();
            lookUpBySerialNumber();
        } else {
            status = selected->getStatus();
            if (selected->getSequenceName().isEmpty())
                selected->renameToNewFormat(
                    decomposeSequenceFileName(baseName).value(QStringLiteral("sequenceName")).toString());
            found = true;
        }
    } else {
        lookUpBySerialNumber();
    }

    DErrorInfo error;
    // The restart is settled before the finished check, so a product whose record says "O" or "K"
    // can be run again. Without reset the same product ends in SQR_004.
    if (reset) {
        // A restart continues nothing.
        found = false;
        removePendingResultsFile(selected, infos, serialNumber);
        return runNewSequence(serialNumber, launchVariables, error);
    }
    if (found && isFinishedStatus(status)) {
        found = false;
        reportError(
            DErrorInfo(SequencerErrors::SQR_004, { infos.sequenceName, serialNumber }, __FILE__, __LINE__));
        emit sigErrorSequenceDone();
        return false;
    }
    // Only "P" is continued. A record found with another unfinished status, such as an empty one,
    // leads to a new run.
    if (!found || status != c_statusPending) {
        found = false;
        return runNewSequence(serialNumber, launchVariables, error);
    }

    // The record is null for a serial number or version that names no
    // results file; the continue then fails on the results database.
    const pDResultsFileInfo loadRecord = selected ? selected : pendingRecordFor(infos, serialNumber, c_statusPending);
    // loadRecord serves only to work out the path. What is kept for later is selected, which stays
    // null when no row was chosen, so that continueFrom then goes by the serial number.
    const QString loadPath = loadRecord ? loadRecord->getDatabaseFilePathToLoad(false) : QString();
    if (m_syncManager && !loadPath.isEmpty()) {
        // The waiting load is stored before the request goes out, so an answer that arrived during
        // the call would already find it.
        m_pendingResultsFileInfo = selected;
        m_pendingSerialNumber = serialNumber;
        m_pendingLaunchVariables = launchVariables;
        m_pendingIsContinue = true;
        m_syncManager->requestFileReady(loadPath);
        // True means here that the load waits, not that a run has started. sltFileReadyForLoading
        // later starts the run or resets, and emits the availability signal in its turn.
        return true;
    }
    if (continueFrom(selected, serialNumber, launchVariables, error)) {
        emit sigSequencerAvailableChange();
        return true;
    }
    if (!error.isValid())
        reportError(DErrorInfo(SequencerErrors::SQR_002, { infos.sequenceName }, __FILE__, __LINE__));
    resetParams();
    return false;
}

// Starts a run on the sequence that loadSequence has opened and releases everything if that fails.
// SQR_002 is the fallback for failures that filled in no error of their own.
bool Sequencer::runNewSequence(const QString &serialNumber, const QVariantMap &launchVariables, DErrorInfo &error)
{
    const QString sequenceName = m_sequenceFile.label();
    if (startNewSequence(serialNumber, launchVariables, error)) {
        emit sigSequencerAvailableChange();
        return true;
    }
    if (!error.isValid())
        reportError(DErrorInfo(SequencerErrors::SQR_002, { sequenceName }, __FILE__, __LINE__));
    resetParams();
    return false;
}

// Builds a record from its description without looking at the disk, and for whichever status is
// passed, not just the pending one. The sequence name must be the one from the file infos, as in
// loadResultsDatabase, or the two would look for different files.
pDResultsFileInfo Sequencer::pendingRecordFor(
    const SequenceFileInfos &infos, const QString &serialNumber, const QString &status) const
{
    QVariantMap description = resultsDirectoriesMap();
    description.insert(QStringLiteral("sequenceId"), infos.sequenceId);
    description.insert(QStringLiteral("sequenceName"), infos.sequenceName);
    description.insert(QStringLiteral("serialNumber"), serialNumber);
    description.insert(QStringLiteral("sequenceVersion"), QString::number(infos.version));
    description.insert(QStringLiteral("status"), status);
    return DResultsFileInfo::create(description);
}

// Probes four places in order: pending then finished in the save folder, pending then finished in
// the load folder. The first hit wins: with "P" in the save folder and "O" in the load folder, the
// answer is "P" and the run is continued.
QString Sequencer::findResultsFileOnDisk(const SequenceFileInfos &infos, const QString &serialNumber, bool &found) const
{
    found = false;
    // The file path depends on the status, so each status needs a record of its own. A record that
    // cannot be built gives an empty path, which exists() treats as no file.
    const auto pathOf = [&](const QString &status, bool inSaveFolder) {
        const pDResultsFileInfo record = pendingRecordFor(infos, serialNumber, status);
        if (!record)
            return QString();
        return inSaveFolder ? record->getDatabaseFilePathToSave(false) : record->getDatabaseFilePathToLoad(false);
    };
    const auto exists = [](const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); };

    QString path = pathOf(c_statusPending, true);
    if (exists(path)) {
        D_LOG(warning) << "WARNING: Pending file exists locally but not in results list:" << path
                       << "- possible synchronization issue";
        found = true;
        return c_statusPending;
    }
    for (const QString &status : { c_statusDone, c_statusFailed }) {
        path = pathOf(status, true);
        if (exists(path)) {
            D_LOG(critical) << "ERROR: Completed file exists locally but not in results list:" << path
                            << "- cannot overwrite completed sequence";
            found = true;
            return status;
        }
    }
    // The load folder comes after both save folder checks, so a run finished locally is not
    // continued from a pending copy that is still on the server.
    path = pathOf(c_statusPending, false);
    if (exists(path)) {
        D_LOG(warning) << "WARNING: Pending file exists on server but not locally:" << path
                       << "- will attempt to load from server";
        found = true;
        return c_statusPending;
    }
    for (const QString &status : { c_statusDone, c_statusFailed }) {
        path = pathOf(status, false);
        if (exists(path)) {
            // A finished run on the share is as finished as a local one: a
            // new run must not overwrite or duplicate its results.
            D_LOG(critical) << "ERROR: Completed file exists on server but not locally:" << path
                            << "- cannot overwrite completed sequence";
            found = true;
            return status;
        }
    }
    return QString();
}

// Clears the way for a restart by deleting the results file in the save folder: that of the chosen
// row, or else the pending one of this serial number. Having no such file is a normal case and
// ends quietly.
void Sequencer::removePendingResultsFile(
    const pDResultsFileInfo &selected, const SequenceFileInfos &infos, const QString &serialNumber)
{
    const pDResultsFileInfo record = selected ? selected : pendingRecordFor(infos, serialNumber, c_statusPending);
    const QString path = record ? record->getDatabaseFilePathToSave(false) : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!QFile::remove(path)) {
        D_LOG(critical) << "ERROR: Failed to remove pending result file:" << path;
        return;
    }
    if (!m_syncManager)
        return;
    // The synchronisation manager knows a file by folder alias and name, not by full path. It is
    // told of the deletion so that the distant copy goes too; an empty alias means the folder is
    // not synchronised.
    const QFileInfo file(path);
    const QString alias = m_syncManager->getLocalDirSynchronizedAlias(file.absolutePath());
    if (!alias.isEmpty())
        m_syncManager->notifyLocalFileDeleted(alias, file.fileName());
}

// Takes up the load that loadSequence left waiting. resolvedPath is not needed, since the
// continuation finds the file through the record or the serial number.
void Sequencer::sltFileReadyForLoading(const QString &resolvedPath, bool found)
{
    Q_UNUSED(resolvedPath)
    const pDResultsFileInfo record = m_pendingResultsFileInfo;
    // These must be copies: continueFrom takes its arguments by reference and calls initSequence,
    // which clears the m_pending members. Passing the members themselves would empty the serial
    // number halfway through.
    const QString serialNumber = m_pendingSerialNumber;
    const QVariantMap launchVariables = m_pendingLaunchVariables;
    const bool isContinue = m_pendingIsContinue;
    clearWaitingLoad();

    // The synchronisation manager answers every component that asked it;
    // an answer while no load waits is not ours and must not end a run.
    if (!isContinue && !record && serialNumber.isEmpty())
        return;

    DErrorInfo error;
    bool started = false;
    if (found) {
        started = continueFrom(record, serialNumber, launchVariables, error);
    } else if (isContinue) {
        reportError(DErrorInfo(SequencerErrors::RES_001, {}, __FILE__, __LINE__));
        resetParams();
        return;
    } else {
        started = startNewSequence(serialNumber, launchVariables, error);
    }
    if (started)
        emit sigSequencerAvailableChange();
    else
        resetParams();
}

// Puts the fields into the state that sltFileReadyForLoading reads as "no load waits": no record,
// no serial number and no continuation. A new field of the waiting load must be cleared here too.
void Sequencer::clearWaitingLoad()
{
    m_pendingResultsFileInfo.reset();
    m_pendingSerialNumber.clear();
    m_pendingLaunchVariables.clear();
    m_pendingIsContinue = false;
}

// ------------------------------------------------------------- run set-up

bool Sequencer::initSequence()
{
    // One running sequence at a time: a new load replaces the previous one,
    // and nothing waits any more.
    delete m_sequence.data();
    // takeRunEnd lets one end report through per run. Without this reset the end of the new run
    // would be ignored as a repeat.
    m_runEndHandled = false;
    clearWaitingLoad();

    // The sequence is given the address of m_sequenceFile, so that member has to stay filled for
    // as long as the run uses it.
    m_sequence = new DGuiSequence(m_mainConfiguration, &m_sequenceFile, m_self.toStrongRef(), this);
    if (!m_sequence) {
        D_LOG(critical) << "ERROR: Sequence not available";
        return false;
    }
    // The QML engine may otherwise take ownership of a QObject handed to it and collect it, while
    // this class deletes the sequence itself.
    QQmlEngine::setObjectOwnership(m_sequence.data(), QQmlEngine::CppOwnership);

    DGuiSequence *sequence = m_sequence.data();
    SequencerConnections::Group links;
    // Each connection has a bit of its own, so a combined code such as 0xA can only stand for 0x2
    // and 0x8. A further connection needs a bit not yet used.
    links.add(connect(sequence, &DGuiSequence::sigSequenceLoaded, this, &Sequencer::sltSequenceLoaded, c_queuedUnique),
        0x80);
    links.add(connect(sequence, &DGuiSequence::sigSequenceReady, this, &Sequencer::sltSequenceReady, c_queuedUnique),
        0x1);
    links.add(
        connect(sequence, &DGuiSequence::sigSequenceStarted, this, &Sequencer::sltSequenceStarted, c_queuedUnique),
        0x2);
    links.add(connect(sequence, &DGuiSequence::sigStepStarted, this, &Sequencer::sltStepStarted, c_queuedUnique), 0x4);
    links.add(
        connect(sequence, &DGuiSequence::sigActionStarted, this, &Sequencer::sltActionStarted, c_queuedUnique), 0x8);
    links.add(
        connect(sequence, &DGuiSequence::sigActionFinished, this, &Sequencer::sltActionFinished, c_queuedUnique),
        0x10);
    links.add(
        connect(sequence, &DGuiSequence::sigStepFinished, this, &Sequencer::sltStepFinished, c_queuedUnique), 0x20);
    links.add(
        connect(sequence, &DGuiSequence::sigSequenceFinished, this, &Sequencer::sltSequenceFinished, c_queuedUnique),
        0x40);
    // This link runs the other way, from this object to the sequence, and joins signal to signal:
    // a change of mode is passed on for the sequence's own listeners.
    links.add(connect(this, &Sequencer::functionModeChanged, sequence, &DGuiSequence::sigFunctionModeChanged,
                  c_queuedUnique),
        0x8000);

    if (links.errorCode() != 0) {
        D_LOG(critical) << "ERROR: Failure to connect DGuiSequence" << sequence << "to Sequencer"
                        << ", errorCode =" << links.errorText();
        // m_sequence still holds the new object on this return. runNewSequence and loadSequence
        // release it through resetParams when the start fails.
        return false;
    }
    emit sigSequenceChanged();
    return true;
}

// Checks each node and hands it to the sequence, stopping at the first failure. Nodes handed over
// before that stay in m_sequence, so a sequence that failed here must be dropped, not started. An
// empty map succeeds.
bool Sequencer::loadSequenceNodes(DErrorInfo &error)
{
    for (auto it = m_nodesProperties.cbegin(); it != m_nodesProperties.cend(); ++it) {
        const NodeInfo *node = it.value();
        if (!node) {
            D_LOG(critical) << "Sequencer::loadSequenceNodes: NodeInfo pointer is null";
            return false;
        }
        if (!checkStepMainTool(node->json, error)) {
            D_LOG(critical) << "ERROR: check main tool failed";
            return false;
        }
        if (!checkStepLabelParameters(node->json, error))
            return false;
        if (!m_sequence) {
            D_LOG(critical) << "Sequencer::loadSequenceNodes: m_sequence is null";
            return false;
        }
        if (!m_sequence->loadSequenceNodes(node->json))
            return false;
    }
    return true;
}

// Needs m_sequence from initSequence and m_unpackedSequenceDirectoryPath already set, since it
// copies the path as it stands at the time of the call.
void Sequencer::setRunDirectoryParameters()
{
    if (!m_sequence)
        return;
    m_sequence->setSequenceParameter(QStringLiteral("unpackedSequenceDirectoryPath"), m_unpackedSequenceDirectoryPath);
    const QVariantMap directories = resultsDirectoriesMap();
    for (auto it = directories.cbegin(); it != directories.cend(); ++it)
        m_sequence->setSequenceParameter(it.key(), it.value().toString());
}

// True says only that the command was sent. The saved state is put back later, when
// cmdRcvSequenceInfo receives it, and that method aborts the run if it cannot be restored.
bool Sequencer::requestSequenceInfo(const QVariantMap &launchVariables)
{
    const bool sent = sendCommandTo(resultsManagerUuid(), QStringLiteral("GetSequenceInfo"),
        { { QStringLiteral("kestrinName"), launchVariables.value(QStringLiteral("systemName")) } });
    if (!sent)
        D_LOG(critical) << "ERROR: Messenger not available";
    return sent;
}

bool Sequencer::startNewSequence(const QString &serialNumber, const QVariantMap &launchVariables, DErrorInfo &error)
{
    if (!initSequence())
        return false;
    if (!loadSequenceNodes(error)) {
        D_LOG(critical) << "ERROR: load sequence nodes failed";
        D_LOG(critical) << "ERROR: Sequence initialization failed";
        return false;
    }
    if (!m_sequence) {
        D_LOG(critical) << "Sequencer::startNewSequence: m_sequence is null";
        D_LOG(critical) << "ERROR: Sequence initialization failed";
        return false;
    }
    if (!m_sequence->startNewSequence(serialNumber)) {
        D_LOG(critical) << "ERROR: Sequence initialization failed";
        return false;
    }
    m_unpackedSequenceDirectoryPath = m_sequenceFile.unpackedSequenceDirectoryPath();
    if (!m_sequence) {
        D_LOG(critical) << "Sequencer::startNewSequence: m_sequence is null when adding paths";
        return false;
    }
    setRunDirectoryParameters();
    // False means that the results file could not be described or that there is no results
    // manager. Trouble with sending the Initialize command is only logged there and does not stop
    // the run.
    if (!initLibResults(serialNumber, QJsonDocument(m_sequenceFile.jsonArray()).toJson(QJsonDocument::Compact),
            launchVariables)) {
        D_LOG(critical) << "ERROR: Sequence initialization failed";
        return false;
    }
    notifySequenceStarted(serialNumber, false);
    emit sigMediaDirChanged();
    return true;
}

// A record takes precedence over the serial number. If a row of product "A1" is chosen while "B2"
// is passed, A1 is continued and "B2" is not used.
bool Sequencer::continueFrom(const pDResultsFileInfo &resultsFile, const QString &serialNumber,
    const QVariantMap &launchVariables, DErrorInfo &error)
{
    return resultsFile ? continueSequence(resultsFile, launchVariables, error)
                       : continueSequence(serialNumber, launchVariables, error);
}

bool Sequencer::continueSequence(
    const pDResultsFileInfo &resultsFile, const QVariantMap &launchVariables, DErrorInfo &error)
{
    if (!initSequence())
        return false;
    m_unpackedSequenceDirectoryPath = m_sequenceFile.unpackedSequenceDirectoryPath();
    if (!loadSequenceNodes(error))
        return false;
    setRunDirectoryParameters();
    // The database is asked for before the commands below, which work on its content. Success
    // means that the load was requested, not that the file has been opened.
    if (!loadResultsDatabase(resultsFile, true))
        return false;
    updateDatabaseActionsData(QJsonDocument(m_sequenceFile.jsonArray()).toJson(QJsonDocument::Compact));
    // The result is kept and returned last, so the start is announced even if the request could
    // not be sent. The false return then makes the caller release the run.
    const bool requested = requestSequenceInfo(launchVariables);
    notifySequenceStarted(resultsFile ? resultsFile->getSerialNumber() : QString(), true);
    emit sigMediaDirChanged();
    return requested;
}

bool Sequencer::continueSequence(const QString &serialNumber, const QVariantMap &launchVariables, DErrorInfo &error)
{
    if (!initSequence()) {
        D_LOG(critical) << "ERROR: load sequence nodes failed";
        return false;
    }
    m_unpackedSequenceDirectoryPath = m_sequenceFile.unpackedSequenceDirectoryPath();
    if (!loadSequenceNodes(error)) {
        D_LOG(critical) << "ERROR: load sequence nodes failed";
        return false;
    }
    setRunDirectoryParameters();
    // The empty file name makes loadResultsDatabase describe the file by sequence id, name,
    // version and serial number.
    if (!loadResultsDatabase(serialNumber, QString(), true))
        return false;
    updateDatabaseActionsData(QJsonDocument(m_sequenceFile.jsonArray()).toJson(QJsonDocument::Compact));
    const bool requested = requestSequenceInfo(launchVariables);
    notifySequenceStarted(serialNumber, true);
    emit sigMediaDirChanged();
    return requested;
}

// Reopens the results file named by resultFile. Unlike a continuation it sends no
// UpdateActionsData, so the sequence description already in the results is not replaced from here.
bool Sequencer::startSequenceRework(const QString &resultFile, const QVariantMap &launchVariables, DErrorInfo &error)
{
    if (!initSequence())
        return false;
    // Set before the database is asked for: while it is true, cmdRcvDatabaseError treats an error
    // as a failed load and releases the run instead of aborting it.
    m_reworkLoadPending = true;
    if (!loadSequenceNodes(error))
        return false;
    m_unpackedSequenceDirectoryPath = m_sequenceFile.unpackedSequenceDirectoryPath();
    setRunDirectoryParameters();
    if (!loadResultsDatabase(QString(), resultFile, true))
        return false;
    const bool requested = requestSequenceInfo(launchVariables);
    // The caller passes no serial number, so it is read from the record that loadResultsDatabase
    // has just set.
    notifySequenceStarted(m_resultsFileInfo ? m_resultsFileInfo->getSerialNumber() : QString(), true);
    emit sigMediaDirChanged();
    return requested;
}

// -------------------------------------------------------------- tear-down

void Sequencer::resetParams()
{
    m_reworkLoadPending = false;
    if (m_sequence) {
        // The sequence goes first, before the nodes and the sequence file it was built from are
        // cleared below.
        delete m_sequence.data();
        m_sequence.clear();
        // The screens that show the run follow currentSequence: it is null now.
        emit sigSequenceChanged();
        emit sigSequencerAvailableChange();
    }
    m_runEndHandled = false;
    // A waiting continue needs the opened sequence that goes below.
    clearWaitingLoad();
    // This also forgets m_resultsFileInfo. loadResultsDatabase keeps a record that is already set,
    // so without this the next run would be written to the file of this one.
    unloadResultsDatabase();

    for (auto it = m_nodesProperties.cbegin(); it != m_nodesProperties.cend(); ++it) {
        // deleteLater puts the deletion off until control returns to the event loop. The map is
        // emptied right after the loop, so no pointer to a dying node remains in it.
        if (it.value())
            it.value()->deleteLater();
        else
            D_LOG(critical) << "Sequencer::resetParams: NodeInfo pointer is null in m_nodesProperties";
    }
    m_nodesProperties.clear();

    m_graph.clear();
    m_expiredTools.clear();
    m_unpackedSequenceDirectoryPath.clear();
    m_sequenceTools.clear();
    m_sequenceFile.clearSequenceData();
}

// ------------------------------------------------ the running sequence's news

void Sequencer::sltSequenceLoaded(bool succeeded)
{
    // From here on a database error is one of a running sequence, and cmdRcvDatabaseError aborts
    // instead of reporting a failed load.
    m_reworkLoadPending = false;
    if (m_functionMode == C_functionModeSequenceRework)
        emit sigReworkSequenceLoaded(succeeded);
}

void Sequencer::sltSequenceReady(bool readyToStart)
{
    if (!readyToStart) {
        D_LOG(critical) << "ERROR: [-- SEQUENCER --] : Sequence not ready";
        return;
    }
    // In normal mode the run starts by itself as soon as the sequence is ready. In the other modes
    // this slot starts nothing.
    if (m_functionMode == C_functionModeNormal)
        start();
}

void Sequencer::sltSequenceStarted(const QString &sequenceName, const QString &serialNumber)
{
    Q_UNUSED(sequenceName)
    Q_UNUSED(serialNumber)
}

void Sequencer::sltActionStarted(const QString &actionId)
{
    Q_UNUSED(actionId)
}

// ----------------------------------------------------- remote preselection

void Sequencer::sltStartSequence(const QString &baseName)
{
    // An empty name withdraws the preselection. This works even while the sequencer is busy,
    // because it comes before the availability check.
    if (baseName.isEmpty()) {
        m_autoSerialNumber = false;
        m_lastSequenceId.clear();
        return;
    }
    if (!checkSequencerAvailable())
        return;
    m_autoSerialNumber = true;
    // The name found may differ from the one asked for. It is kept after the signal, since
    // announceRunEnd uses it to open the operation again when automatic launch is on and the run
    // was not stopped.
    m_lastSequenceId = m_sequenceFilesModel.getLastValidBaseName(baseName);
    if (m_lastSequenceId != baseName)
        D_LOG(info) << QStringLiteral("[WARNING] Sequence name: ") + baseName
                + QStringLiteral(" has not been found, using: ") + m_lastSequenceId + QStringLiteral(" instead");
    emit sigOpenOperationOnLastSequence();
}
