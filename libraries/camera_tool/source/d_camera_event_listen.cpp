#include <camera_tool/d_camera_event_listen.h>

#include <camera_tool/d_camera_frames.h>
#include <camera_tool/d_camera_lock.h>
#include <camera_tool/d_cmd_getDirection.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>

namespace CameraTool {

namespace {

const QString c_eventData = QStringLiteral("eventData");

} // namespace

DCameraEventListen::DCameraEventListen(const QMetaObject &toolClass, const QString &frame,
    const QString &eventDescription, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
    , m_toolClass(toolClass)
    , m_frame(frame)
{
    setDescription(QStringLiteral("Start polling events from the tool"));
    declareAResult(c_eventData, QStringLiteral("varM"), eventDescription);
}

DCameraEventListen::~DCameraEventListen() = default;

bool DCameraEventListen::executeTheCommand()
{
    const bool started = commandExecute();
    m_tool = qobject_cast<DAbstractPlugin *>(m_toolClass.cast(parent()));
    if (!m_tool) {
        D_LOG(critical).noquote() << "ERROR:" << shortClassName(m_toolClass) << "pointer is invalid";
        return false;
    }
    const quint64 id = addInstruction(QStringLiteral("myself"), QStringLiteral("getProgram"), QVariantMap(),
        c_cameraTimeoutMs, DReplyCallback(this, &DCameraEventListen::receiveProgram));
    return started && id != 0;
}

bool DCameraEventListen::receiveProgram(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // One polling per run, whatever else the program's order sends, and none once the run ended.
    if (m_ended || m_listenId != 0 || isLastReply(reply))
        return true;
    // A program request that failed answers only "doneOk" false: no polling, and the caller hears of it.
    if (!reply.contains(QStringLiteral("prog")) && reply.contains(QStringLiteral("doneOk"))
        && !reply.value(QStringLiteral("doneOk")).toBool()) {
        bool done = false;
        commandFinishUndone(done);
        return true;
    }
    m_program = reply.value(QStringLiteral("prog")).toInt();
    m_listenId = addInstruction(QStringLiteral("device"), QStringLiteral("listenEventsData"),
        QVariantMap { { QStringLiteral("frame"), m_frame }, { QStringLiteral("recurrentInterval"), c_pollIntervalMs } },
        c_cameraTimeoutMs, DReplyCallback(this, &DCameraEventListen::receiveAnswer));
    if (m_listenId == 0) {
        // No device to poll through: the caller must not wait for results that cannot come.
        D_LOG(critical) << "ERROR: the camera's polling could not be sent to its device";
        bool done = false;
        commandFinishUndone(done);
    }
    return true;
}

bool DCameraEventListen::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!m_tool)
        return false;
    // A locked tool's sensor is polled all the same; what it sees counts for nobody.
    if (isLocked(*m_tool) || isLastReply(reply))
        return true;
    QVariantMap event = reply.value(QStringLiteral("results")).toMap();
    // The driver's first reply, when its polling starts, carries no sensor text:
    // it is no answer of the sensor's, and no failed inspection either.
    if (!event.contains(QStringLiteral("replyData")))
        return true;
    if (!readAnswer(answerText(reply), event))
        return true;
    event.insert(c_presetNo, m_program);
    stampToolIdentity(*this, event);
    commandUpdateResult(c_eventData, event);
    return true;
}

bool DCameraEventListen::finishTheCommand(bool &done)
{
    // Finishing stops every instruction still running, the driver's polling among them.
    m_ended = true;
    return commandFinish(done);
}

} // namespace CameraTool
