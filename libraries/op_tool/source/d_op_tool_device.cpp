/*
 * Sends a command's instruction to its "device" destination with one common reply time-out, and
 * returns the instruction id that callers match replies by.
 */
#include <op_tool/d_op_tool_device.h>

#include <plugins_management/commands/d_abstract_command.h>

namespace OpTool {

namespace OpToolDevice {

quint64 send(DAbstractCommand &command, const QString &name, const QVariantMap &parameters,
    const DReplyCallback &reply)
{
    return command.addInstruction(QStringLiteral("device"), name, parameters, c_replyTimeoutMs, reply);
}

} // namespace OpToolDevice

} // namespace OpTool
