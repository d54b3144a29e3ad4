/*
 * Runs the start-up as a chain of replies: executeTheCommand() sees to the lock and starts a
 * one-shot timer, installKeepAlive() sends the first instruction, and the receive methods send the
 * next frame once a reply is in. The result "doneOk" is set by the last step or by the one that
 * stops the chain. A send that returns 0 leads to failToStart(), which finishes the run itself
 * because no reply will come to do it.
 */
#include "d_cmd_initBaumerCamera.h"

#include "p_tool_baumer_camera.h"

#include <camera_tool/d_camera_frames.h>
#include <camera_tool/d_camera_lock.h>
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace BaumerCameraTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

//! The driver's word on an answer: "results" → "doneOk".
bool driverDone(const QVariantMap &reply)
{
    // A reply without "results" or "doneOk" gives an invalid value, which toBool() turns into
    // false, so an incomplete reply counts as a failure.
    return reply.value(QStringLiteral("results")).toMap().value(c_doneOk).toBool();
}

} // namespace

DCmdInitBaumerCamera::DCmdInitBaumerCamera(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init arm tool"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitBaumerCamera::DCmdInitBaumerCamera(QObject *parent)
    : DCmdInitBaumerCamera(QVariantMap(), parent)
{
}

DCmdInitBaumerCamera::~DCmdInitBaumerCamera() = default;

QSharedPointer<ICommand> DCmdInitBaumerCamera::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInitBaumerCamera>(new DCmdInitBaumerCamera(parameters, parent()));
}

bool DCmdInitBaumerCamera::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *tool = qobject_cast<PToolBaumerCamera *>(parent());
    if (!tool) {
        D_LOG(critical) << "DCmdInitBaumerCamera::executeTheCommand: parent cast to PToolBaumerCamera failed";
        return false;
    }
    // This comes before the delay, so a tool that had no lock is already locked while the start-up
    // waits.
    CameraTool::createLocking(*tool);
    // Owned by this run's command: it goes with it, and never fires for a run that ended.
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this, &DCmdInitBaumerCamera::installKeepAlive);
    m_startTimer->start(c_startDelayMs);
    return true;
}

void DCmdInitBaumerCamera::installKeepAlive()
{
    // From now on the driver sends "GS" whenever its keep-alive comes round.
    const quint64 id = addInstruction(QStringLiteral("device"), QStringLiteral("setKeepAliveFonction"),
        { { QStringLiteral("frame"), QStringLiteral("GS") } }, CameraTool::c_cameraTimeoutMs,
        DReplyCallback(this, &DCmdInitBaumerCamera::receiveKeepAlive));
    if (id == 0)
        failToStart();
}

void DCmdInitBaumerCamera::failToStart()
{
    // Nothing went out (no device below the tool): nothing would ever answer.
    D_LOG(critical) << "ERROR: DCmdInitBaumerCamera: the camera's start-up could not be sent to its device";
    // The result is stored before commandFinish(), so the run ends with it.
    commandUpdateResult(c_doneOk, false);
    bool done = false;
    commandFinish(done);
}

bool DCmdInitBaumerCamera::receiveKeepAlive(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    if (CameraTool::sendFrame(*this, QStringLiteral("SMMR"), DReplyCallback(this, &DCmdInitBaumerCamera::receiveModeReply))
        == 0)
        failToStart();
    return true;
}

// The last reply of an order carries no answer from the sensor. Without the early return it would
// be taken for one, and could send "SMDP" again or overwrite the result with false.
bool DCmdInitBaumerCamera::receiveModeReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (CameraTool::isLastReply(reply))
        return true;
    if (driverDone(reply)) {
        if (CameraTool::sendFrame(
                *this, QStringLiteral("SMDP"), DReplyCallback(this, &DCmdInitBaumerCamera::receiveDisplayReply))
            == 0)
            failToStart();
    } else
        commandUpdateResult(c_doneOk, false);
    return true;
}

// A last reply is passed over here too, so that it cannot replace the "doneOk" already stored from
// the real answer.
bool DCmdInitBaumerCamera::receiveDisplayReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (CameraTool::isLastReply(reply))
        return true;
    commandUpdateResult(c_doneOk, driverDone(reply));
    return true;
}

} // namespace BaumerCameraTool
