/*
 * Runs a step that asks the operator for one photo and files it in the results folder. The start
 * may put two buttons of the "tool" under watch, then asks the runner for the sequence parameters;
 * their answer brings the folder and the base name that storePhoto() needs later. A user input, a
 * skip, a called-off rework or a failed listening leads to stepDone(), which derives the report
 * from doneOk(), m_storeFailed and m_reworkEnded. These flags must therefore be set before it is
 * called.
 */
#include "d_cmd_startStepPhotoInput.h"

#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace PhotoInputStep {

namespace {

const QString c_tool = QStringLiteral("tool");
// One event serves the prompt, the button presses, the error message and, with an empty map, the
// clearing of what was shown.
const QString c_stepReturn = QStringLiteral("stepReturn");
// Both the name of the command and the key in its data that holds the photo's path.
const QString c_userInput = QStringLiteral("userInput");
constexpr int c_listeningTimeoutMs = 5000;
// Time between relaying a press and the empty event that takes it back.
constexpr int c_pressShownMs = 200;

} // namespace

DCmdStartStepPhotoInput::DCmdStartStepPhotoInput(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Photo input step"), parameters, parent)
{
    // OK until a handler clears it; a stored photo leaves it as it is.
    setDoneOk(true);
    declareStepSpecialCommand(
        QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    // The answer names a file that the step moves, replacing what lies at
    // the destination: only the runner that started the step may give it.
    declareRunnerSpecialCommand(c_userInput, [this](const QVariantMap &data) { cmdRcvUserInput(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartStepPhotoInput::DCmdStartStepPhotoInput(QObject *parent)
    : DCmdStartStepPhotoInput(QVariantMap(), parent)
{
}

DCmdStartStepPhotoInput::~DCmdStartStepPhotoInput() = default;

QSharedPointer<ICommand> DCmdStartStepPhotoInput::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStepPhotoInput>(new DCmdStartStepPhotoInput(parameters, parent()));
}

bool DCmdStartStepPhotoInput::executeTheCommand()
{
    const bool started = commandExecute();
    if (!started)
        return started;
    readCommonStepKeys();

    const QVariantList actions = getParameterValue(QStringLiteral("actions")).toList();
    // The step is made for exactly one action. With none or several, the error is logged and the
    // start goes on without reading a camera, channels or the rework mode.
    if (actions.size() == 1) {
        const QVariantMap action = actions.first().toMap();
        m_cameraId = action.value(QStringLiteral("cameraId")).toString();
        const QVariantMap tools = getParameterValue(QStringLiteral("tools")).toMap();
        // Without a tool there is nobody to listen to the buttons, so the channels stay unread and
        // the photo comes through "userInput" alone.
        if (!tools.value(c_tool).toString().isEmpty()) {
            m_activationChannel = action.value(QStringLiteral("activationChannel")).toString();
            m_resetChannel = action.value(QStringLiteral("resetChannel")).toString();
            if (!m_activationChannel.isEmpty())
                m_activationListening = addInstruction(c_tool, QStringLiteral("startListening"),
                    { { QStringLiteral("channel"), m_activationChannel }, { QStringLiteral("edge"), QStringLiteral("RE") } },
                    c_listeningTimeoutMs, DReplyCallback(this, &DCmdStartStepPhotoInput::rplActivation));
            // With the same channel for both, say "3", only the activation listening is started,
            // and a press is relayed as "activationButton" alone.
            if (!m_resetChannel.isEmpty() && m_resetChannel != m_activationChannel)
                m_resetListening = addInstruction(c_tool, QStringLiteral("startListening"),
                    { { QStringLiteral("channel"), m_resetChannel }, { QStringLiteral("edge"), QStringLiteral("RE") } },
                    c_listeningTimeoutMs, DReplyCallback(this, &DCmdStartStepPhotoInput::rplReset));
        }
        m_reworkMode = getParameterValue(QStringLiteral("reworkMode"), false).toBool();
    } else {
        D_LOG(critical) << "ERROR: actions length is not correct";
    }

    const QVariantMap media = getParameterValue(QStringLiteral("mediaData")).toMap();
    m_mediaData = DMediaData::setFromSequenceStepMap({ { QStringLiteral("mediaData"), media } }, nullptr, this);

    // Sent last: the handler of the answer uses the camera id, the rework mode and the media read
    // above.
    sendUpdateSequenceParameters();
    return started;
}

bool DCmdStartStepPhotoInput::finishTheCommand(bool &done)
{
    // A listening that failed finishes the command through here while the
    // step still runs: the step ends not OK and the runner's "stopStep"
    // then finishes it.
    if (hasEndedUndone() && !hasFinished()) {
        D_LOG(critical) << "ERROR: A listening of the GPIO tool failed: the step ends not OK";
        setDoneOk(false);
        // Not a storing error here, but the flag makes stepDone() report the action as failed
        // instead of skipped.
        m_storeFailed = true;
        stepDone();
        // Returns before commandFinish() and leaves "done" untouched, as the command still has to
        // wait for its "stopStep".
        return true;
    }
    // 0 means that no listening was started on this channel.
    if (m_activationListening != 0)
        stopTheInstruction(m_activationListening);
    if (m_resetListening != 0)
        stopTheInstruction(m_resetListening);
    return commandFinish(done);
}

void DCmdStartStepPhotoInput::resetReturns()
{
    sendStepEvent(c_stepReturn, QVariantMap());
}

void DCmdStartStepPhotoInput::cmdRcvSeqParameters(const QVariantMap &data)
{
    // Goes out even when the answer holds no parameters. A step that is in rework mode or
    // continued is announced as "isContinue".
    sendStepEvent(QStringLiteral("stepStarted"),
        { { QStringLiteral("stepId"), stepId() }, { QStringLiteral("actionsNumber"), 1 },
            { QStringLiteral("toolsData"), QVariantList() },
            { QStringLiteral("isContinue"), m_reworkMode || isContinue() } });
    if (!data.contains(QStringLiteral("parameters")))
        return;
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();
    // Read before the local "label" is declared, which hides the method of that name from there
    // on.
    const QString title = label();
    const QString message = m_mediaData ? m_mediaData->getInstructionsText(parameters) : QString();
    // Kept for storePhoto(): until an answer has brought both values, a photo is refused.
    m_resultsDirectory = parameters.value(QStringLiteral("databasesDirectorySavePath")).toString();
    m_resultsFileBaseName = parameters.value(QStringLiteral("resultsFileBaseName")).toString();
    QString label;
    const QVariantList actions = getParameterValue(QStringLiteral("actions")).toList();
    if (!actions.isEmpty())
        label = actions.first().toMap().value(QStringLiteral("label")).toString();
    sendStepEvent(c_stepReturn,
        { { QStringLiteral("title"), title }, { QStringLiteral("message"), message },
            { QStringLiteral("cameraId"), m_cameraId }, { QStringLiteral("label"), label } });
}

bool DCmdStartStepPhotoInput::rplActivation(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return relayPress(reply, QStringLiteral("activationButton"));
}

bool DCmdStartStepPhotoInput::rplReset(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return relayPress(reply, QStringLiteral("returnButton"));
}

// Shared by both buttons; "button" is the key set to true in the event. A reply whose "value" is
// false or missing sends nothing, nor does a press after the step has finished.
bool DCmdStartStepPhotoInput::relayPress(const QVariantMap &reply, const QString &button)
{
    if (hasFinished() || !reply.value(QStringLiteral("value")).toBool())
        return true;
    sendStepEvent(c_stepReturn, { { button, true } });
    // With "this" as context, the timer's call is dropped if the command is destroyed within the
    // 200 ms.
    QTimer::singleShot(c_pressShownMs, this, &DCmdStartStepPhotoInput::resetReturns);
    return true;
}

// Data without the key is ignored and the step goes on waiting. An empty path, by contrast, ends
// the step as a failure.
void DCmdStartStepPhotoInput::cmdRcvUserInput(const QVariantMap &data)
{
    if (!data.contains(c_userInput))
        return;
    m_photoSourcePath = data.value(c_userInput).toString();
    if (m_photoSourcePath.isEmpty()) {
        D_LOG(critical) << "ERROR: photo file path is empty";
        //% "No photo was taken"
        failStore(QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_Photo_file_path_is_empty")));
        return;
    }
    // An empty reason means that the photo is stored; otherwise it is the id of the text to show.
    const QString reason = storePhoto(m_photoSourcePath);
    if (!reason.isEmpty()) {
        failStore(reason);
        return;
    }
    stepDone();
}

// Moves the photo to its destination and returns an empty string, or the translation id of the
// reason why not. The checks on the source and the name come before the folder is made and an
// existing file is removed, so a refused photo changes nothing on disk.
QString DCmdStartStepPhotoInput::storePhoto(const QString &source)
{
    // Without a results folder or a base name the photo would land in the
    // root folder, or under a name that files nothing.
    if (m_resultsDirectory.isEmpty() || m_resultsFileBaseName.isEmpty()) {
        D_LOG(critical) << "ERROR: No results folder or results file base name: the photo is not stored";
        //% "The photo cannot be stored: the run has no results folder"
        return QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_No_results_folder"));
    }
    const QFileInfo sourceInfo(source);
    // exists() follows links, so a link with a missing target looks absent. It passes this test
    // and is refused by the next one, which logs it as not being a regular file.
    if (!sourceInfo.exists() && !sourceInfo.isSymLink()) {
        D_LOG(critical) << "Le fichier source n'existe pas.";
        //% "The photo file cannot be found"
        return QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_Photo_file_not_found"));
    }
    if (sourceInfo.isSymLink() || !sourceInfo.isFile()) {
        D_LOG(critical) << "ERROR: The photo is not a regular file:" << source;
        return QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_Photo_file_not_found"));
    }

    // A base name "SN7" gives "SN7_", fourteen digits of local time and ".jpg". The time stops at
    // seconds, so two photos within the same second get the same name and the later one replaces
    // the earlier.
    const QString fileName = m_resultsFileBaseName + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".jpg");
    // The base name comes from the run's serial number: it must stay a name within the results folder.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) {
        D_LOG(critical) << "ERROR: The photo file name leaves the results folder:" << fileName;
        //% "The photo could not be moved into the results folder"
        return QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_Photo_not_moved"));
    }
    // Makes missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(m_resultsDirectory)) {
        D_LOG(critical) << "ERROR: Cannot make the results folder" << m_resultsDirectory;
        return QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_Photo_not_moved"));
    }
    const QString destination = m_resultsDirectory + QLatin1Char('/') + fileName;
    const QFileInfo destinationInfo(destination);
    // QFile::rename() refuses to overwrite, so what holds the name must go first. The link test
    // catches a link whose target is missing; remove() deletes the link, not its target.
    if (destinationInfo.exists() || destinationInfo.isSymLink())
        QFile::remove(destination);
    // A rename, or a copy and a removal when the two lie on different file systems.
    if (!QFile::rename(source, destination)) {
        D_LOG(critical) << "Impossible de déplacer le fichier.";
        return QStringLiteral(QT_TRID_NOOP("DCmdStartStepPhotoInput_Photo_not_moved"));
    }
    // Set only once the file has been moved, since stepDone() reports this name in the results.
    m_photoFileName = fileName;
    return QString();
}

// "reason" is a translation id, not a text: it is looked up here, at the moment of sending. The
// message goes out before stepDone(), so the panel gets the cause ahead of the end of the step.
void DCmdStartStepPhotoInput::failStore(const QString &reason)
{
    sendStepEvent(c_stepReturn,
        { { QStringLiteral("message"), qtTrId(reason.toUtf8().constData()) }, { QStringLiteral("isError"), true } });
    setDoneOk(false);
    m_storeFailed = true;
    stepDone();
}

void DCmdStartStepPhotoInput::cmdSkip(const QVariantMap &data)
{
    // Whatever their "stepId" or "actionId": the step has one action.
    Q_UNUSED(data)
    sendStepEvent(c_stepReturn, QVariantMap());
    // m_storeFailed is left alone, which is how stepDone() tells a skip from a failure.
    setDoneOk(false);
    stepDone();
}

void DCmdStartStepPhotoInput::cmdRework(const QVariantMap &data)
{
    // A missing key counts like a mode that is still on: the step keeps running until an explicit
    // false.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool())
        return;
    // Outweighs the cleared doneOk() in stepDone(): the step reports OK, but with empty results
    // and no action events.
    m_reworkEnded = true;
    resetReturns();
    setDoneOk(false);
    stepDone();
}

void DCmdStartStepPhotoInput::stepDone()
{
    QVariantMap results;
    // The file name and path are reported only for a stored photo; after a skip, a failure or a
    // called-off rework "results" stays an empty map.
    if (doneOk() && !m_reworkEnded)
        results = QVariantMap { { QStringLiteral("fileName"), m_photoFileName },
            { QStringLiteral("path"), QString(m_resultsDirectory + QLatin1Char('/') + m_photoFileName) } };
    // After a called-off rework doneOk() is false and m_reworkEnded true, so "doneOk" goes out as
    // true.
    QVariantMap returns { { QStringLiteral("doneOk"), doneOk() || m_reworkEnded }, { QStringLiteral("stepId"), stepId() },
        { QStringLiteral("results"), results }, { QStringLiteral("toolsData"), QVariantMap() } };
    if (!m_reworkEnded) {
        // A skip leaves the action skipped; a photo that could not be filed fails it.
        const int status = doneOk() ? c_statusDone : (m_storeFailed ? c_statusFailed : c_statusSkip);
        // The end is sent with the map that this call gives back, not with the one passed in.
        returns = sendActionMapEvents(returns, status);
    }
    sendStepFinished(returns);
}

} // namespace PhotoInputStep
