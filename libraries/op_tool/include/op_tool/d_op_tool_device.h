#pragma once

#include <plugins_management/bus/i_instruction.h>
#include <op_tool/op_tool_global.h>

#include <QString>
#include <QVariantMap>

class DAbstractCommand;

namespace OpTool {

/*!
 * How the commands of the tools on an Open Protocol controller device (the
 * STANLEY tools, the multispindle) reach that device: instructions to the
 * role "device", each with at most 4000 ms for its reply.
 */
namespace OpToolDevice {

constexpr int c_replyTimeoutMs = 4000;

/*!
 * Sends \a name with \a parameters to the device of \a command, \a reply
 * taking its replies, and answers the instruction's id, 0 when nothing
 * could be sent.
 */
OP_TOOL_EXPORT quint64 send(DAbstractCommand &command, const QString &name, const QVariantMap &parameters,
    const DReplyCallback &reply);

} // namespace OpToolDevice

} // namespace OpTool
