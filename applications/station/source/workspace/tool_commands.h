#pragma once

#include <d_callback.h>
#include <i_instruction.h>

#include <QString>
#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * The editors' named commands to live tools: each becomes one bus
 * instruction, and each answer one commandReplyReceived(). Also the one
 * path by which the workspace sends instructions to instances.
 */
class ToolCommands
{
public:
    explicit ToolCommands(WorkspacePrivate &d) : d(d) {}

    bool sendCommandTo(const QString &command, const QUuid &target, const QVariantMap &parameters);
    //! Sends one instruction through the workspace's runner; 0 when there is none.
    qulonglong sendAnInstruction(const QUuid &destination, const QString &name, const QVariantMap &parameters,
                                 const DReplyCallback &reply, int timeoutMs,
                                 const DErrorCallback &error = DErrorCallback());
    bool checkToolConnectionStatus(const QUuid &objectId) const;
    bool isInternalGpioToolConnected() const;
    bool hasToolCommandName(const QUuid &toolId, const QString &commandName) const;
    void sendGpioValue(const QUuid &toolId, const QString &channel, bool state);

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
