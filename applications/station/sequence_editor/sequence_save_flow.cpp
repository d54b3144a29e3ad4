#include <station/sequence_editor/sequence_save_flow.h>

#include <station/sequence_editor/sequence_project_files.h>

#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/sequence_files_model.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <exception>

namespace {

// Question types of sigAskUserChoice().
constexpr int c_quitQuestion = 0;
constexpr int c_minorChangeQuestion = 1;
constexpr int c_idOrLabelQuestion = 2;

// A question asked on the way out waits until the screen has closed whatever the quit question left open.
constexpr int c_questionDelayAfterQuitMs = 200;
constexpr int c_slowSaveWatchdogMs = 15000;
constexpr qint64 c_slowSaveInfoMs = 5000;
constexpr qint64 c_slowSaveWarningMs = 30000;

} // namespace

SequenceSaveFlow::SequenceSaveFlow(SequenceGraphPrivate &d)
    : d(d)
{
}

bool SequenceSaveFlow::isSavableIdentity(const QString &id, const QString &label)
{
    return SequenceProjectFiles::isAcceptedIdentifier(id) && SequenceProjectFiles::isAcceptedLabel(label);
}

bool SequenceSaveFlow::currentIdentityIsSavable() const
{
    return isSavableIdentity(d.m_sequence.id(), d.m_sequence.label());
}

bool SequenceSaveFlow::acceptIdentityForSave() const
{
    // The identifier and the label become a file name and select the files
    // a history removal deletes: only what the editor's fields accept goes.
    if (currentIdentityIsSavable())
        return true;
    D_LOG(critical) << "ERROR: Cannot save invalid project, identifier or label not accepted:" << d.m_sequence.id()
                    << d.m_sequence.label();
    return false;
}

void SequenceSaveFlow::setContextState(SaveFlowState state)
{
    if (d.m_saveContext.state == state)
        return;
    d.m_saveContext.state = state;
    ++m_stateSerial;
    Q_EMIT d.q.sigBusyStateChanged();
}

void SequenceSaveFlow::refreshChangeLevel()
{
    // The file is written from the step records as they are now: the
    // version decision must come from the same records, also when the last
    // edit was not followed by a check.
    d.m_sequence.checkChanges(d.m_graphModel, d.m_nodes, d.m_workspaceProperties);
}

void SequenceSaveFlow::requestSave(bool generateZip)
{
    SaveFlowContext &context = d.m_saveContext;
    if (context.state != SaveFlowState::Idle)
        return;

    if (!d.m_sequence.isValid()) {
        D_LOG(critical) << "ERROR: Cannot save invalid project";
        Q_EMIT d.q.sigSaveCompleted(false);
        return;
    }
    // Without its directory the file would land in the working directory
    // of the program and the save would still look done.
    if (d.m_sequence.sequencesDirectory().isEmpty()) {
        D_LOG(critical) << "ERROR: Cannot save the project, no sequences directory is set";
        Q_EMIT d.q.sigSaveCompleted(false);
        return;
    }
    if (!acceptIdentityForSave()) {
        Q_EMIT d.q.sigSaveCompleted(false);
        return;
    }

    // Texts sized in the old unit are converted before the change check, so
    // that the saved version is decided on what is written.
    if (d.m_mediaZoneHeight > 0)
        d.q.convertAllLegacyTextSizes(d.m_mediaZoneHeight);
    refreshChangeLevel();

    const bool quitAfterSave = context.quitAfterSave;
    context = SaveFlowContext();
    context.quitAfterSave = quitAfterSave;
    context.generateZip = generateZip;
    context.templatesPath = d.m_templatesPath;

    context.fileChanges = d.m_sequence.detectFileChanges();
    if (context.fileChanges.idChanged || context.fileChanges.labelChanged) {
        context.previousId = d.m_sequence.previousFileInfos().sequenceId;
        context.previousLabel = d.m_sequence.previousFileInfos().sequenceName;
    }
    context.decision
        = d.m_sequence.computeSaveDecision(d.m_sequence.lastComparison(), context.fileChanges, context.quitAfterSave);

    const int delay = context.quitAfterSave ? c_questionDelayAfterQuitMs : 0;
    if (context.decision.askRemoveStack) {
        setContextState(SaveFlowState::WaitingIdOrLabelChoice);
        scheduleQuestion(SaveFlowState::WaitingIdOrLabelChoice, delay);
    } else if (context.decision.askMajorOrMinor) {
        setContextState(SaveFlowState::WaitingMinorChoice);
        scheduleQuestion(SaveFlowState::WaitingMinorChoice, delay);
    } else {
        executeSave();
    }
}

void SequenceSaveFlow::scheduleQuestion(SaveFlowState state, int delayMs)
{
    QTimer::singleShot(delayMs, &d.q, [this, state, serial = m_stateSerial] {
        // An answer or a reset in the meantime took the question back.
        if (serial != m_stateSerial)
            return;
        if (state == SaveFlowState::WaitingIdOrLabelChoice) {
            //% "The sequence's ID or name has changed. Save it as a copy and keep the original, "
            //% "or replace the original and delete its history?"
            askQuestion(c_idOrLabelQuestion, QT_TRID_NOOP("SequenceGraph_ID_or_Label_changed"),
                //% "Copy (keep original)"
                { { QT_TRID_NOOP("SequenceGraph_Copy__keep_original_"), "icon-clone" },
                    //% "Replace (delete history)"
                    { QT_TRID_NOOP("SequenceGraph_Replace__delete_history_"), "icon-trash" } });
        } else if (state == SaveFlowState::WaitingMinorChoice) {
            //% "Only minor changes were made. Save them as a new revision, or in the current revision?"
            askQuestion(c_minorChangeQuestion, QT_TRID_NOOP("SequenceEditor_Minor_change_detected"),
                //% "Save as a new revision"
                { { QT_TRID_NOOP("SequenceEditor_save_and_update"), "icon-angle-double-up" },
                    //% "Save in the current revision"
                    { QT_TRID_NOOP("SequenceEditor_save_in_current_revision"), "icon-angle-up" },
                    { QT_TRID_NOOP("_Cancel"), "icon-cancel" } });
        }
    });
}

void SequenceSaveFlow::askQuestion(
    int questionType, const char *messageId, const QList<QPair<const char *, const char *>> &choices)
{
    QStringList texts;
    QStringList icons;
    for (const auto &choice : choices) {
        texts << qtTrId(choice.first);
        icons << QString::fromLatin1(choice.second);
    }
    Q_EMIT d.q.sigAskUserChoice(questionType, qtTrId(messageId), texts, icons);
}

void SequenceSaveFlow::askQuitQuestion()
{
    if (currentIdentityIsSavable()) {
        //% "You have unsaved changes."
        askQuestion(c_quitQuestion, QT_TRID_NOOP("SequenceGraph_You_have_unsaved_changes"),
            //% "Save and quit"
            { { QT_TRID_NOOP("SequenceGraph_Save_and_quit"), "icon-floppy" },
                //% "Quit without saving"
                { QT_TRID_NOOP("SequenceGraph_Quit_without_saving"), "icon-logout" },
                { QT_TRID_NOOP("_Cancel"), "icon-cancel" } });
    } else {
        //% "These changes cannot be saved."
        askQuestion(c_quitQuestion, QT_TRID_NOOP("SequenceGraph_They_are_unsavable_changes"),
            { { QT_TRID_NOOP("SequenceGraph_Quit_without_saving"), "icon-logout" },
                { QT_TRID_NOOP("_Cancel"), "icon-cancel" } });
    }
}

void SequenceSaveFlow::userResponse(int choiceIndex)
{
    SaveFlowContext &context = d.m_saveContext;
    switch (context.state) {
    case SaveFlowState::WaitingIdOrLabelChoice:
        context.decision.removeStack = choiceIndex != 0;
        executeSave();
        return;
    case SaveFlowState::WaitingMinorChoice:
        if (choiceIndex == 0) {
            context.decision.incrementMajor = true;
            context.decision.resetMinor = true;
            context.decision.incrementMinor = false;
            executeSave();
        } else if (choiceIndex == 1) {
            context.decision.incrementMinor = true;
            context.decision.incrementMajor = false;
            executeSave();
        } else {
            setContextState(SaveFlowState::Idle);
            context.quitAfterSave = false;
            Q_EMIT d.q.sigSaveCompleted(false);
        }
        return;
    case SaveFlowState::WaitingQuitChoice:
        // The identity is read again: it may have been edited while the question was shown.
        if (currentIdentityIsSavable()) {
            if (choiceIndex == 0) {
                context.quitAfterSave = true;
                setContextState(SaveFlowState::Idle);
                requestSave(true);
            } else if (choiceIndex == 1) {
                executeQuit();
            } else {
                setContextState(SaveFlowState::Idle);
                Q_EMIT d.q.sigQuitCompleted(false);
            }
        } else if (choiceIndex == 0) {
            executeQuit();
        } else {
            setContextState(SaveFlowState::Idle);
            Q_EMIT d.q.sigQuitCompleted(false);
        }
        return;
    case SaveFlowState::Idle:
        break;
    }
    D_LOG(critical) << "ERROR: Unexpected state in userResponse:" << static_cast<qint32>(context.state);
}

void SequenceSaveFlow::executeSave()
{
    const bool quitAfterSave = d.m_saveContext.quitAfterSave;

    QElapsedTimer stopwatch;
    stopwatch.start();
    QTimer::singleShot(c_slowSaveWatchdogMs, &d.q, [this] {
        if (d.m_saveContext.state != SaveFlowState::Idle)
            D_LOG(info) << "INFO: Save operation is taking longer than expected (>15s)";
    });

    bool ok = false;
    try {
        ok = performSave(d.m_saveContext.decision);
    } catch (const std::exception &exception) {
        D_LOG(critical) << "ERROR: Save failed with exception:" << exception.what();
        ok = false;
    } catch (...) {
        D_LOG(critical) << "ERROR: Save failed with unknown exception";
        ok = false;
    }

    const qint64 elapsed = stopwatch.elapsed();
    if (elapsed > c_slowSaveWarningMs)
        D_LOG(warning) << "WARNING: Save operation took" << elapsed << "ms (>30s threshold)";
    else if (elapsed > c_slowSaveInfoMs)
        D_LOG(info) << "INFO: Save operation took" << elapsed << "ms";

    setContextState(SaveFlowState::Idle);
    Q_EMIT d.q.sigSaveCompleted(ok);

    if (quitAfterSave) {
        if (ok) {
            executeQuit();
        } else {
            d.m_saveContext.quitAfterSave = false;
            Q_EMIT d.q.sigQuitCompleted(false);
        }
    }
}

bool SequenceSaveFlow::performSave(const SaveDecision &decision)
{
    Sequence &sequence = d.m_sequence;
    const SaveFlowContext &context = d.m_saveContext;
    // The identity may have been edited again while a question was shown.
    if (!acceptIdentityForSave())
        return false;
    const QString previousPath = sequence.previousFileInfos().filePath;

    sequence.applyVersionChanges(decision);
    const bool ok = sequence.saveFile(
        d.m_graphModel, d.m_nodes, d.m_workspaceProperties, context.templatesPath, context.generateZip);
    if (ok)
        m_workingCopyAhead = !context.generateZip;
    if (!ok || !context.generateZip)
        return ok;

    const QString directory = sequence.sequencesDirectory();
    if (decision.removeStack)
        sequence.deleteSequenceStack(directory, context.previousId, context.previousLabel);
    else if (decision.removePreviousFile)
        removePreviousFile(previousPath);
    // A lower version saved in place is what the user has just written:
    // it stays even when it is not among the newest versions.
    SequenceFilesModel::removeOldestSequenceVersions(directory, c_keptVersions, sequence.fileInfos().filePath);
    return ok;
}

void SequenceSaveFlow::removePreviousFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The file just written is never the previous one, whatever the names say.
    if (QFileInfo(path) == QFileInfo(d.m_sequence.fileInfos().filePath))
        return;
    if (QFile::remove(path))
        D_LOG(debug) << "Previous file deleted:" << path;
    else
        D_LOG(critical) << "ERROR: Failed to delete previous file:" << path;
}

void SequenceSaveFlow::requestQuit()
{
    if (d.m_saveContext.state != SaveFlowState::Idle)
        return;
    // The question depends on the step records as they are now: an edit
    // not yet followed by a check must not be thrown away unasked. Once
    // the sequence was quit its working copy is gone and there is nothing
    // left to compare.
    const QString workingDirectory = d.m_sequence.unpackedSequenceDirectoryPath();
    if (!workingDirectory.isEmpty() && QFileInfo(workingDirectory).isDir())
        refreshChangeLevel();
    if (!d.q.projectHasChanges() && !m_workingCopyAhead) {
        executeQuit();
        return;
    }
    setContextState(SaveFlowState::WaitingQuitChoice);
    askQuitQuestion();
}

void SequenceSaveFlow::executeQuit()
{
    // Only the editor's own working copy goes: the running sequence of the
    // sequencer keeps its files under the same folder.
    const QString workingDirectory = d.m_sequence.unpackedSequenceDirectoryPath();
    if (!workingDirectory.isEmpty() && !QDir(workingDirectory).removeRecursively())
        D_LOG(warning) << "WARNING: Cannot remove the working directory of the edited sequence:" << workingDirectory;
    d.m_sequence.clearSequenceData();
    m_workingCopyAhead = false;

    setContextState(SaveFlowState::Idle);
    d.m_saveContext.quitAfterSave = false;
    Q_EMIT d.q.sigQuitCompleted(true);
}

void SequenceSaveFlow::forceReset()
{
    D_LOG(warning) << "WARNING: Force reset requested by user - resetting state machine";
    setContextState(SaveFlowState::Idle);
    d.m_saveContext.quitAfterSave = false;
    Q_EMIT d.q.sigQuitCompleted(true);
}
