#include <sequencer/controller/lib_sequencer.h>

#include <access_management/access_control_manager.h>
#include <access_management/app_rights.h>
#include <sequencer/run/d_abstract_gui.h>
#include <core/d_directories_paths.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sync/d_sync_manager.h>
#include <access_management/d_user.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include "model/sequence_names.h"
#include <sequencer/sequencer_errors.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString c_originRepairSequence = QStringLiteral("REPAIR SEQUENCE");
const QString c_originRepairStep = QStringLiteral("REPAIR STEP");
const QString c_originNokSequence = QStringLiteral("NOK SEQUENCE");
const QString c_originSequenceNotes = QStringLiteral("SEQUENCE NOTES");

const QString c_securityCategory = QStringLiteral("RIGHT_REFUSED");
constexpr int c_securityLevel = 4;

/*!
 * Whether the logged-in user may rework or amend. The production page
 * offers these operations only to holders of the rework right, but they are
 * reachable from any QML caller, so the right is checked here as well.
 */
bool isReworkAllowed(const AccessControlManager *accessControl, const QString &operation)
{
    if (!accessControl || accessControl->isLoggedUserAllowed(QString(AppRights::C_usRework)))
        return true;
    securityLog(c_securityLevel, c_securityCategory,
        QStringLiteral("User ") + DUser::logSafe(accessControl->getUserName())
            + QStringLiteral(" lacks the rework right: ") + operation + QStringLiteral(" refused."));
    return false;
}

//! The canonical form of \a folder; empty for an unset folder, which is not the working directory.
QString canonicalFolder(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).canonicalPath();
}

//! Whether \a file exists as a regular file that resolves inside the canonical folder \a folder.
bool isRegularFileInside(const QFileInfo &file, const QString &folder)
{
    if (!file.isFile() || folder.isEmpty())
        return false;
    return file.canonicalFilePath().startsWith(folder + QLatin1Char('/'));
}

} // namespace

void Sequencer::setFunctionMode(const QString &functionMode)
{
    // Writable from QML: entering a special mode from outside needs the
    // same right as the operations that open it; leaving it needs none.
    const bool special = functionMode != C_functionModeNormal && C_functionModes.contains(functionMode);
    if (special && functionMode != m_functionMode
        && !isReworkAllowed(m_accessControlManager, QStringLiteral("functionMode ") + functionMode))
        return;
    applyFunctionMode(functionMode);
}

void Sequencer::setSequenceRework(bool activate)
{
    if (!activate) {
        applyFunctionMode(C_functionModeNormal);
        return;
    }
    if (isReworkAllowed(m_accessControlManager, QStringLiteral("setSequenceRework")))
        applyFunctionMode(C_functionModeSequenceRework);
}

bool Sequencer::loadSequenceToRework(const QString &baseName, const QString &resultFile,
    const QVariantMap &launchVariables)
{
    if (!isReworkAllowed(m_accessControlManager, QStringLiteral("loadSequenceToRework")))
        return false;

    applyFunctionMode(C_functionModeSequenceRework);

    DErrorInfo projectError;
    DErrorInfo reworkError;
    const auto tearDown = [&]() {
        resetParams();
        applyFunctionMode(C_functionModeNormal);
        if (reworkError.isValid())
            return false;
        reportError(projectError.isValid()
                ? projectError
                : DErrorInfo(SequencerErrors::SEQ_006, {baseName}, __FILE__, __LINE__));
        return false;
    };

    const QString sequencesDirectory
        = currentPath(DDirectoriesPaths::C_roleSequences, DDirectoriesPaths::C_pathTypeLoad);
    const QFileInfo sequenceFile(sequencesDirectory + QLatin1Char('/') + baseName + QStringLiteral(".seq"));
    // The base name names a file of the sequences folder; one that leads
    // out of it counts as unknown.
    if (!isRegularFileInside(sequenceFile, canonicalFolder(sequencesDirectory)))
        return tearDown();
    SequenceFileInfos infos;
    if (!infos.setFilePath(sequenceFile.canonicalFilePath()))
        return tearDown();

    if (!m_sequenceFile.setProject(sequencesDirectory, infos, m_graph, m_nodesProperties, projectError))
        return tearDown();

    DErrorInfo mediaError;
    if (!m_sequenceFile.loadExternalMediaFiles(mediaError, false)) {
        // The opened sequence stays: the operator may bring the media and try again.
        reportError(mediaError.isValid() ? mediaError
                                         : DErrorInfo(SequencerErrors::SEQ_006, {baseName}, __FILE__, __LINE__));
        return false;
    }

    if (!checkSequenceToolsAvailability())
        return tearDown();

    if (!startSequenceRework(resultFile, launchVariables, reworkError))
        return tearDown();

    emit sigSequencerAvailableChange();
    return true;
}

bool Sequencer::checkContinueMode(const QString &serialNumber, int selectedIndex) const
{
    if (selectedIndex < 0 || selectedIndex >= m_sequencesProxyModel.rowCount())
        return false;
    const QModelIndex source = m_sequencesProxyModel.mapToSource(m_sequencesProxyModel.index(selectedIndex, 0));
    const QString sequenceId = m_sequenceFilesModel.data(source, SequenceFilesModel::IdRole).toString();
    const int version = m_sequenceFilesModel.data(source, SequenceFilesModel::VersionRole).toInt();
    return m_resultsFilesModel.checkContinueMode(serialNumber, sequenceId, version);
}

QString Sequencer::getValidMediaFile(const QString &file1, const QString &file2) const
{
    if (file1.isEmpty() && file2.isEmpty())
        return QString();

    const QString unpackedMedia = m_sequenceFile.unpackedMediaDirectoryPath();
    const QString mediaDirectory = addLastPathSepIfNeeded(unpackedMedia);
    const QString canonicalMediaDirectory = canonicalFolder(unpackedMedia);
    const QFileInfo first(mediaDirectory + file1);
    const QFileInfo second(mediaDirectory + file2);
    // The names come from the sequence file: one that leads out of the media
    // folder counts as missing.
    for (const QFileInfo &candidate : {first, second}) {
        if (isRegularFileInside(candidate, canonicalMediaDirectory))
            return QUrl::fromLocalFile(candidate.absoluteFilePath()).toString();
    }
    D_LOG(critical) << "ERROR: Failure to find files:" << first.absoluteFilePath() << "and"
                    << second.absoluteFilePath();
    return QString();
}

bool Sequencer::getTemplateIfMissing(const QString &templateName, const QString &templateTempDir) const
{
    // The name comes from the sequence file and is joined to two folders.
    if (!SequenceNames::isPlainFileName(templateName)) {
        D_LOG(critical) << "ERROR: invalid template name:" << templateName;
        return false;
    }
    const QString templatesDirectory
        = currentPath(DDirectoriesPaths::C_roleTemplates, DDirectoriesPaths::C_pathTypeLoad);
    if (templatesDirectory.isEmpty()) {
        D_LOG(critical) << "ERROR: no templates folder to copy the template" << templateName << "to";
        return false;
    }
    const QString target = templatesDirectory + QLatin1Char('/') + templateName;
    if (QFileInfo::exists(target))
        return false;
    if (templateTempDir.isEmpty() || !QDir(templateTempDir).exists()) {
        D_LOG(critical) << "ERROR: le dossier tempDir n'existe pas";
        return false;
    }
    const QString source = templateTempDir + QLatin1Char('/') + templateName;
    if (!QFile::copy(source, target)) {
        D_LOG(critical) << "ERROR: cannot copy the template from the sequence = " << source;
        return false;
    }
    return true;
}

bool Sequencer::addSequenceComment(const QVariantMap &comment)
{
    if (!sendCommandTo(resultsManagerUuid(), QStringLiteral("AddSequenceComment"), comment)) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return false;
    }
    return true;
}

void Sequencer::setComment(const QString &comment, const QString &origin)
{
    m_commentData = makeCommentData(comment, origin);
}

void Sequencer::clearComment()
{
    m_commentData.clear();
}

bool Sequencer::commentSequenceAndStartRework(const QString &comment)
{
    if (!isReworkAllowed(m_accessControlManager, QStringLiteral("commentSequenceAndStartRework")))
        return false;
    if (!m_sequence)
        return true;
    // Kept until the run ends, so that every reworked action carries the reason.
    m_commentData = makeCommentData(comment, c_originRepairSequence);
    addSequenceComment(m_commentData);
    m_sequence->startRework();
    return true;
}

void Sequencer::selectStepActionToRework(int index)
{
    if (m_functionMode == C_functionModeNormal || !m_sequence)
        return;
    if (DGuiStep *step = m_sequence->getCurrentStep())
        step->sendReworkData({{QStringLiteral("actionIndex"), index}});
}

void Sequencer::setNokComment(const QString &comment)
{
    addSequenceComment(makeCommentData(comment, c_originNokSequence));
    finishTheSequence();
}

void Sequencer::abortRework()
{
    if (m_sequence)
        finishTheSequence();
}

bool Sequencer::commentSequenceAndFinishRework(const QString &comment)
{
    // It writes into the results of the product: the rework's own right.
    if (!isReworkAllowed(m_accessControlManager, QStringLiteral("commentSequenceAndFinishRework")))
        return false;
    addSequenceComment(makeCommentData(comment, c_originSequenceNotes));
    if (m_sequence) {
        m_sequence->finishRework();
    } else {
        D_LOG(warning) << "Sequencer::commentSequenceAndFinishRework: m_sequence is null";
        finishTheSequence();
    }
    return true;
}

void Sequencer::commentAndStartStepAmend(const QString &comment)
{
    if (!isReworkAllowed(m_accessControlManager, QStringLiteral("commentAndStartStepAmend")))
        return;
    // Reaches the results only with the actions of the amended step.
    m_commentData = makeCommentData(comment, c_originRepairStep);
    applyFunctionMode(C_functionModeStepAmend);
}

void Sequencer::setStepAmend(bool activate)
{
    if (activate) {
        if (isReworkAllowed(m_accessControlManager, QStringLiteral("setStepAmend")))
            applyFunctionMode(C_functionModeStepAmend);
        return;
    }
    applyFunctionMode(C_functionModeNormal);
    m_commentData.clear();
}

void Sequencer::sltStepFinished(const QString &stepId, const QVariantMap &reportData)
{
    Q_UNUSED(stepId)
    Q_UNUSED(reportData)
    // An amend covers one step: the next steps run, and record, as in production.
    if (m_functionMode != C_functionModeStepAmend)
        return;
    applyFunctionMode(C_functionModeNormal);
    m_commentData.clear();
}

void Sequencer::sltUserNameChanged(const QString &userName)
{
    // A logout ends the run of the user who leaves. With nobody logged in
    // before either, nobody left: a run that a plant system started at a
    // station nobody attends goes on.
    const bool loggedOut = userName.isEmpty() && !m_userName.isEmpty();
    m_userName = userName;

    if (m_resultManager) {
        emit sigUpdateUserNameToDatabase(userName);
        if (loggedOut)
            abort();
    }

    if (m_functionMode == C_functionModeSequenceRework || m_functionMode == C_functionModeStepAmend) {
        if (m_accessControlManager && !m_accessControlManager->isLoggedUserAllowed(QString(AppRights::C_usRework)))
            applyFunctionMode(C_functionModeNormal);
    }

    if (m_accessControlManager) {
        m_sequenceFilesModel.setStatusAccepted(m_accessControlManager->sequenceStatusFilter());
        if (!currentPath(DDirectoriesPaths::C_roleSequences, DDirectoriesPaths::C_pathTypeLoad).isEmpty())
            emit sigLoadSequencesDirectory();
    }
}
