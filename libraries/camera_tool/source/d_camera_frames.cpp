#include <camera_tool/d_camera_frames.h>

#include <plugins_management/commands/d_abstract_command.h>

namespace CameraTool {

quint64 sendFrame(DAbstractCommand &command, const QString &frame, const DReplyCallback &callback)
{
    return command.addInstruction(QStringLiteral("device"), QStringLiteral("send"),
        QVariantMap { { QStringLiteral("frame"), frame } }, c_cameraTimeoutMs, callback);
}

QString answerText(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("results")).toMap().value(QStringLiteral("replyData")).toString();
}

bool isLastReply(const QVariantMap &reply)
{
    return reply.contains(QStringLiteral("orderFinished"));
}

} // namespace CameraTool
