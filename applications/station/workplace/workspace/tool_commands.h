#pragma once

#include <plugins_management/bus/d_callback.h>
#include <plugins_management/bus/i_instruction.h>
#include <plugins_management/bus/i_messenger.h>

#include <QString>
#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * The editors' named commands to live tools: each becomes one bus
 * instruction, and each answer one commandReplyReceived(). Also the one
 * path by which the workspace sends instructions to instances.
 *
 * An instruction that ends on the bus (not acknowledged, reply time-out,
 * unknown command at the plug-in) is answered as well, with
 * {"doneOk": false, "errorMessage": …}, and frees the pending slot of
 * "checkStatus", "listenTrigger" or "startListening" it held, so that the
 * editor never waits for nothing and the next command of that kind is sent.
 * A stop always stops, also when it comes before its listening's
 * acknowledgement; a second "startListening" stops the first.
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

    void sendAddPointCommand(const QUuid &toolId, const QVariantMap &parameters);
    void sendDeletePointCommand(const QUuid &toolId, const QVariantMap &parameters);
    void sendStartPointAutoCommand(const QUuid &toolId, const QVariantMap &parameters);
    void sendStopPointAutoCommand(const QUuid &toolId);
    void sendBackupToolCommand(const QUuid &toolId, const QVariantMap &parameters);
    void sendCheckArtStatusCommand(const QUuid &toolId);
    void sendStopCheckArtStatusCommand();
    void sendMotorRunListeningCommand(const QUuid &toolId);
    void sendStopTriggerListeningCommand();
    void sendStartListeningCommand(const QUuid &toolId, const QVariantMap &parameters);
    void sendStopListeningCommand(const QUuid &toolId);
    void sendGetPresetInfoCommand(const QUuid &toolId, const QVariantMap &parameters);

private:
    //! Sends the command instruction \a name, answered by \a reply and, on a bus error, by the error reply.
    qulonglong sendCommandInstruction(const QUuid &destination, const QString &name, const QVariantMap &parameters,
                                      bool (ToolCommands::*reply)(qulonglong, const QVariantMap &));
    //! The point commands: sent with the caller's parameters to a connected tool.
    void sendPointCommand(const QString &name, const QUuid &toolId, const QVariantMap &parameters,
                          bool (ToolCommands::*reply)(qulonglong, const QVariantMap &));
    //! {"doneOk": false, "errorMessage": the not-connected text}.
    void emitNotConnected(const QString &command);
    //! Stops the running "startListening", acknowledged or not, and frees its slot.
    void stopStartedListening();

    bool replyAddPoint(qulonglong instructionId, const QVariantMap &reply);
    bool replyDeletePoint(qulonglong instructionId, const QVariantMap &reply);
    bool replyStartPointAuto(qulonglong instructionId, const QVariantMap &reply);
    bool replyStopPointAuto(qulonglong instructionId, const QVariantMap &reply);
    bool replyBackup(qulonglong instructionId, const QVariantMap &reply);
    bool replyCheckArtStatus(qulonglong instructionId, const QVariantMap &reply);
    bool replyStartMotorRunListening(qulonglong instructionId, const QVariantMap &reply);
    bool replyStartListening(qulonglong instructionId, const QVariantMap &reply);
    bool replyGetPresetInfo(qulonglong instructionId, const QVariantMap &reply);
    bool rplGpioValueSet(qulonglong instructionId, const QVariantMap &reply);
    bool commandFailed(const QString &command, qulonglong instructionId, IMessenger::EnErrorCode errorCode,
                       const QVariantMap &errorData);

    WorkspacePrivate &d;
};

} // namespace StationWorkspace
