/*
 * Runs one restore of a tool backup as a sequence step. Executing the command announces the step
 * and arms a short timer; when it fires, the parameters are checked and the restore instruction
 * goes to the tool, whose replies are passed on as step events. A successful reply, a skip or a
 * lost tool all end in the same finishing method, which reports the outcome for the actions and
 * then for the step. A rejected parameter or a failed restore is reported but leaves the step
 * open. The done flag must be set before finishing, because the reported status is derived from
 * it.
 */
#include "d_cmd_startStepToolBackup.h"

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QTimer>

#include <utility>

namespace ToolBackupStep {

namespace {

const QString c_stepId = QStringLiteral("stepId");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_message = QStringLiteral("message");
const QString c_backupFileName = QStringLiteral("backupFileName");

//! Whether \a name, relative to the backup folder, names something inside it.
bool staysInFolder(const QString &name)
{
    // Where the backslash is not the platform's separator, cleanPath() leaves it alone, and a name
    // like "..\x" would pass the checks below.
    if (QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\')))
        return false;
    // Cleaning works on the text, so the file need not exist. "a/../b" becomes "b" and is
    // accepted, "a/../../b" becomes "../b" and is refused, and "..b" is an ordinary name.
    const QString cleaned = QDir::cleanPath(name);
    return cleaned != QLatin1String(".") && cleaned != QLatin1String("..")
        && !cleaned.startsWith(QLatin1String("../"));
}

} // namespace

DCmdStartStepToolBackup::DCmdStartStepToolBackup(const QVariantMap &parameters, QObject *parent)
    : DToolStepCommand(QStringLiteral("Tool backup step"), parameters, parent)
{
    // The step reads no sequence parameter; the runner's answers are taken and left.
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"), [](const QVariantMap &) {});
    // Either skip ends the whole step, whichever step it names: the step is one restore.
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &) { cmdSkip(); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &) { cmdSkip(); });
}

DCmdStartStepToolBackup::~DCmdStartStepToolBackup() = default;

// The copy is built from the given parameters and this command's parent; the timer, the results
// and the failure mark are not carried over.
QSharedPointer<ICommand> DCmdStartStepToolBackup::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStepToolBackup>(new DCmdStartStepToolBackup(parameters, parent()));
}

// True means the start timer is armed, not that the restore has begun or succeeded. If
// commandExecute() refuses, no step start is announced.
bool DCmdStartStepToolBackup::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readStepIdAndFlags();
    sendStepStarted(readActionMaps().size(), { { QStringLiteral("toolsData"), QVariantList() } });

    // Kept in a member so that a step ended during the delay can still cancel the restore.
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(c_startDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &DCmdStartStepToolBackup::startRestore);
    m_startTimer->start();
    return true;
}

void DCmdStartStepToolBackup::startRestore()
{
    // A value that does not convert to a number reads as 0.
    int firstPreset = getParameterValue(QStringLiteral("firstPreset")).toInt();
    int lastPreset = getParameterValue(QStringLiteral("lastPreset")).toInt();
    const QString fileName = getParameterValue(c_backupFileName).toString();
    const QString folder = getParameterValue(QStringLiteral("toolBackupPath")).toString();
    // This has to come before staysInFolder(), which would accept an empty name. Like the two
    // refusals below, it reports and returns without finishing the step.
    if (fileName.isEmpty()) {
        reportError(QStringLiteral("ERROR: No backup file has been selected"));
        return;
    }
    if (folder.isEmpty()) {
        reportError(QStringLiteral("ERROR: backup folder has not been found"));
        return;
    }
    if (!staysInFolder(fileName)) {
        reportError(QStringLiteral("ERROR: The backup file must lie in the sequence's backup folder"));
        return;
    }
    const bool loadControllerParams = getParameterValue(QStringLiteral("loadControllerParams")).toBool();
    // Presets given as 8 and 3 are sent as 3 and 8; equal values name a single preset.
    if (firstPreset > lastPreset)
        std::swap(firstPreset, lastPreset);
    // Joined as it comes: the tool is given the folder the runner named, not a canonical one.
    startToolInstruction(QStringLiteral("restore"),
        { { QStringLiteral("filePath"), QString(folder + QLatin1Char('/') + fileName) },
            { QStringLiteral("startPreset"), firstPreset }, { QStringLiteral("endPreset"), lastPreset },
            { QStringLiteral("loadControllerParams"), loadControllerParams } },
        DReplyCallback(this, &DCmdStartStepToolBackup::rplRestore));
}

// Can run several times for one restore, since status 1 is only progress. A reply after the step
// has finished is accepted and dropped; false is returned just for a reply without statusData.
bool DCmdStartStepToolBackup::rplRestore(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (hasFinished())
        return true;
    if (!reply.contains(QStringLiteral("statusData"))) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    QVariantMap status = reply.value(QStringLiteral("statusData")).toMap();
    // Stored before the switch because finishing the step reads m_backupResults. A later toolInfo
    // replaces the earlier one as a whole.
    if (status.contains(QStringLiteral("toolInfo")))
        m_backupResults = status.value(QStringLiteral("toolInfo")).toMap();
    // A missing or non-numeric code reads as 0 and takes the default branch, so the status is
    // forwarded unchanged.
    switch (status.value(c_doneOk).toInt()) {
    case 1:
        //% "Sending the backup to the device..."
        status.insert(c_message, qtTrId("DCmdStartStepToolBackup_Uploading_backup_to_device"));
        break;
    case 2:
        setDoneOk(true);
        finishTheStep();
        break;
    // The step is not finished here. The mark makes needsTool() answer false while the failed step
    // is still open.
    case 3:
        setDoneOk(false);
        m_restoreFailed = true;
        status.insert(QStringLiteral("isError"), true);
        break;
    default:
        break;
    }
    sendStepEvent(QStringLiteral("stepReturn"), status);
    return true;
}

void DCmdStartStepToolBackup::reportError(const QString &message)
{
    D_LOG(critical) << message;
    sendStepEvent(QStringLiteral("stepReturn"), { { c_message, message } });
}

// Common end for success, skip and tool loss. The first caller wins; later calls return without a
// second report.
void DCmdStartStepToolBackup::finishTheStep()
{
    if (hasFinished())
        return;
    // Both stops come before the reports, so a pending timer cannot start a restore for a step
    // already reported as finished.
    stopStartTimer();
    stopToolInstruction();
    // Overwrites an entry of the same name that came with toolInfo.
    m_backupResults.insert(c_backupFileName, getParameterValue(c_backupFileName).toString());
    QVariantMap returns = finalReturns(m_backupResults);
    const int status = doneOk() ? c_statusDone : c_statusSkip;
    // Every action with an id gets the outcome of the whole step, as there is no result per
    // action. If none has an id, this loop adds neither actionId nor status to the final report.
    for (const QVariant &element : readActionMaps()) {
        const QVariantMap action = element.toMap();
        if (!action.contains(QStringLiteral("id")))
            continue;
        const QString actionId = action.value(QStringLiteral("id")).toString();
        sendActionEvents(returns, actionId, doneOk(), status);
        // The final report names the last action reported, as each action event did.
        returns.insert(QStringLiteral("actionId"), actionId);
        returns.insert(QStringLiteral("status"), status);
    }
    sendStepFinished(returns);
}

void DCmdStartStepToolBackup::cmdSkip()
{
    setDoneOk(false);
    finishTheStep();
}

bool DCmdStartStepToolBackup::needsTool() const
{
    return !hasFinished() && !m_restoreFailed;
}

// Reported like a skip: with the done flag false, finishTheStep() picks c_statusSkip.
void DCmdStartStepToolBackup::toolLost()
{
    setDoneOk(false);
    finishTheStep();
}

// Does nothing when no timer was created yet, and may be called again after the timer was stopped,
// as happens when finishTheCommand() follows finishTheStep().
void DCmdStartStepToolBackup::stopStartTimer()
{
    if (!m_startTimer)
        return;
    m_startTimer->stop();
    m_startTimer->disconnect(this);
}

// Covers a command ended during the start delay without passing through finishTheStep(): the timer
// is stopped before the base class does its part.
bool DCmdStartStepToolBackup::finishTheCommand(bool &done)
{
    stopStartTimer();
    return DToolStepCommand::finishTheCommand(done);
}

} // namespace ToolBackupStep
