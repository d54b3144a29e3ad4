/*
 * Hands instructions to the workspace's runner and returns its answer unchanged; the other queries
 * and commands here touch no tool, and the bool ones return false.
 */
#include "tool_commands.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

bool ToolCommands::sendCommandTo(const QString &, const QUuid &, const QVariantMap &) { return false; }
qulonglong ToolCommands::sendAnInstruction(const QUuid &destination, const QString &name,
                                           const QVariantMap &parameters, const DReplyCallback &reply,
                                           int timeoutMs, const DErrorCallback &error)
{
    // Tested on each call, because the workspace may have no runner; a caller must read 0 as
    // "nothing was sent" and expect neither callback from this path.
    if (!d.instructionRunner)
        return 0;
    return d.instructionRunner->sendAnInstruction(destination, name, parameters, reply, timeoutMs, error);
}
bool ToolCommands::checkToolConnectionStatus(const QUuid &) const { return false; }
bool ToolCommands::isInternalGpioToolConnected() const { return false; }
bool ToolCommands::hasToolCommandName(const QUuid &, const QString &) const { return false; }
void ToolCommands::sendGpioValue(const QUuid &, const QString &, bool) {}

} // namespace StationWorkspace
