/*
 * Turns a channel access into one device instruction added to the caller's command, whose id is
 * returned while the answer goes to the callback.
 */
#include "d_controller_channels.h"

namespace PositioningTool {

namespace ControllerChannels {

namespace {

const QString c_device = QStringLiteral("device");
const QString c_channel = QStringLiteral("channel");

} // namespace

quint64 write(DAbstractCommand &command, const QString &channel, const QVariant &values, const DReplyCallback &callback)
{
    // The values go out in the shape the caller chose: DCmdSetTarget passes a plain 0,
    // DCmdStopPointAuto a list holding 0.
    return command.addInstruction(c_device, QStringLiteral("setValues"),
        { { c_channel, channel }, { QStringLiteral("values"), values } }, c_replyTimeoutMs, callback);
}

quint64 read(DAbstractCommand &command, const QString &channel, const DReplyCallback &callback)
{
    return command.addInstruction(c_device, QStringLiteral("getValues"), { { c_channel, channel } }, c_replyTimeoutMs, callback);
}

} // namespace ControllerChannels

} // namespace PositioningTool
