#include "d_op_tool_device.h"

#include "d_abstract_command.h"

namespace OpTool {

namespace OpToolDevice {

quint64 send(DAbstractCommand &command, const QString &name, const QVariantMap &parameters,
    const DReplyCallback &reply, const QVariantMap &unsentResults)
{
    const quint64 id = command.addInstruction(QStringLiteral("device"), name, parameters, c_replyTimeoutMs, reply);
    if (id != 0)
        return id;
    if (!unsentResults.isEmpty())
        command.commandUpdateResults(unsentResults);
    bool finished = false;
    command.commandFinish(finished);
    return 0;
}

} // namespace OpToolDevice

} // namespace OpTool
