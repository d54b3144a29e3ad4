/*
 * Turns a command name, a target and parameters into a bus instruction, and passes what comes back
 * to the editors through commandReplyReceived(). sendCommandTo() looks the name up and picks a
 * send method; that method checks its preconditions and usually goes through
 * sendCommandInstruction(), which binds one reply method for answers and commandFailed() for bus
 * errors. Three long-running commands keep their instruction id in a slot of the shared
 * WorkspacePrivate, where 0 means that nothing is pending. Their start and stop methods and
 * commandFailed() work on the same slots, so a change to one has to keep the others in step.
 */
#include <station/workplace/workspace/tool_commands.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <plugins_management/plugin/d_element.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <tool/tool.h>

#include <QHash>

namespace StationWorkspace {

namespace {

// One value per name in commandsMap(). A new command needs three things together: a value here, an
// entry in the map and a case in sendCommandTo().
enum class Command {
    AddPoint,
    Backup,
    CheckStatus,
    StopCheckStatus,
    DeletePoint,
    ListenTrigger,
    StartListening,
    StartPointAuto,
    StopListening,
    StopPointAuto,
    StopTriggerListening,
    GetPresetInfo,
};

const QHash<QString, Command> &commandsMap()
{
    // Built on the first call and shared from then on. The lookup is exact and case-sensitive, so
    // "addpoint" does not find "addPoint".
    static const QHash<QString, Command> commands {
        {QStringLiteral("addPoint"), Command::AddPoint},
        {QStringLiteral("backup"), Command::Backup},
        {QStringLiteral("checkStatus"), Command::CheckStatus},
        {QStringLiteral("stopCheckStatus"), Command::StopCheckStatus},
        {QStringLiteral("deletePoint"), Command::DeletePoint},
        {QStringLiteral("listenTrigger"), Command::ListenTrigger},
        {QStringLiteral("startListening"), Command::StartListening},
        {QStringLiteral("startPointAuto"), Command::StartPointAuto},
        {QStringLiteral("stopListening"), Command::StopListening},
        {QStringLiteral("stopPointAuto"), Command::StopPointAuto},
        {QStringLiteral("stopTriggerListening"), Command::StopTriggerListening},
        {QStringLiteral("getPresetInfo"), Command::GetPresetInfo},
    };
    return commands;
}

// Keys and values shared by the answers built here and the replies read here. c_checkStatus is
// both the name sent to the tool and the one commandFailed() compares with to add the colour, so
// the two uses must stay the same string.
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_errorMessage = QStringLiteral("errorMessage");
const QString c_checkStatus = QStringLiteral("checkStatus");
const QString c_color = QStringLiteral("color");
const QString c_red = QStringLiteral("red");
const QString c_message = QStringLiteral("message");

// A function rather than a constant, because qtTrId() looks the text up when it is called: a
// constant would be fixed at static initialisation, before a translator can be installed.
QString notConnectedText()
{
    //% "The tool is not connected"
    return qtTrId("TighteningActionPopupPositionPage_tool_not_connected");
}

//! What the editor is told when an instruction ended on the bus instead of with a reply.
QString busErrorText(const QString &command, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
{
    QString reason;
    switch (errorCode) {
    case IMessenger::CeNotAcknowledged:
        reason = QStringLiteral("the tool did not acknowledge it");
        break;
    case IMessenger::CeReplyTimeout:
        reason = QStringLiteral("the tool did not reply in time");
        break;
    case IMessenger::CeUnknownCommand:
        reason = QStringLiteral("the tool does not know this command");
        break;
    case IMessenger::CeUnknownOrder:
        reason = QStringLiteral("the tool does not run this order");
        break;
    case IMessenger::CeMissingParameter:
        reason = QStringLiteral("a parameter is missing");
        break;
    default:
        reason = QStringLiteral("the tool refused it");
        break;
    }
    // The details are optional. With command "backup", a reply time-out and the details "busy",
    // the text becomes: Command "backup" failed: the tool did not reply in time (busy). Without
    // details the bracket is left out.
    const QString details = errorData.value(QStringLiteral("errDetails")).toString();
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside the command name
    // would not be taken for a marker. The details are formatted on their own for the same reason.
    QString text = QStringLiteral("Command \"%1\" failed: %2").arg(command, reason);
    if (!details.isEmpty())
        text += QStringLiteral(" (%1)").arg(details);
    return text;
}

} // namespace

// The result tells only whether the name is known, not whether anything was sent: "getPresetInfo"
// with program 0 returns true although its method returns early. What became of the command shows
// in commandReplyReceived() or in the log.
bool ToolCommands::sendCommandTo(const QString &command, const QUuid &target, const QVariantMap &parameters)
{
    const auto found = commandsMap().constFind(command);
    if (found == commandsMap().constEnd()) {
        D_LOG(critical) << "ERROR: Unknown command:" << qUtf8Printable(command);
        return false;
    }
    // There is no default branch, so a value without a case would fall through to the final return
    // and report success with nothing sent. The two stops without a target act on the id in their
    // slot instead.
    switch (found.value()) {
    case Command::AddPoint:
        sendAddPointCommand(target, parameters);
        break;
    case Command::Backup:
        sendBackupToolCommand(target, parameters);
        break;
    case Command::CheckStatus:
        sendCheckArtStatusCommand(target);
        break;
    case Command::StopCheckStatus:
        sendStopCheckArtStatusCommand();
        break;
    case Command::DeletePoint:
        sendDeletePointCommand(target, parameters);
        break;
    case Command::ListenTrigger:
        sendMotorRunListeningCommand(target);
        break;
    case Command::StartListening:
        sendStartListeningCommand(target, parameters);
        break;
    case Command::StartPointAuto:
        sendStartPointAutoCommand(target, parameters);
        break;
    case Command::StopListening:
        sendStopListeningCommand(target);
        break;
    case Command::StopPointAuto:
        sendStopPointAutoCommand(target);
        break;
    case Command::StopTriggerListening:
        sendStopTriggerListeningCommand();
        break;
    case Command::GetPresetInfo:
        sendGetPresetInfoCommand(target, parameters);
        break;
    }
    return true;
}

qulonglong ToolCommands::sendAnInstruction(const QUuid &destination, const QString &name,
                                           const QVariantMap &parameters, const DReplyCallback &reply,
                                           int timeoutMs, const DErrorCallback &error)
{
    if (!d.instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get the instructionRunner pointer";
        // 0 is also the value of a free slot, so a caller that stores this result after a failed
        // send leaves its slot free and the next attempt is not blocked.
        return 0;
    }
    return d.instructionRunner->sendAnInstruction(destination, name, parameters, reply, timeoutMs, error);
}

// False covers a null id, an absent plugins manager, an element the manager does not return and a
// disconnected one alike; callers cannot tell these apart.
bool ToolCommands::checkToolConnectionStatus(const QUuid &objectId) const
{
    if (objectId.isNull())
        return false;
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager) {
        D_LOG(critical) << "Workspace::checkToolConnectionStatus: plugins manager is null";
        return false;
    }
    const pDElement record = manager->getElement(objectId);
    return record && record->isConnected();
}

bool ToolCommands::isInternalGpioToolConnected() const
{
    return !d.internalGpioToolId.isNull() && checkToolConnectionStatus(d.internalGpioToolId);
}

bool ToolCommands::hasToolCommandName(const QUuid &toolId, const QString &commandName) const
{
    if (toolId.isNull())
        return false;
    // The scan goes on past an entry that has the id but not the command, and skips null entries.
    // An unknown tool gives false, the same as a known tool without the command.
    for (const QSharedPointer<Tool> &tool : d.tools->m_items) {
        if (tool && tool->objId == toolId && tool->pluginCommandNames().contains(commandName))
            return true;
    }
    return false;
}

// Goes to sendAnInstruction() directly with no error callback, so neither the outcome nor a bus
// failure reaches commandReplyReceived(). A tool that is not connected is skipped without a log
// entry.
void ToolCommands::sendGpioValue(const QUuid &toolId, const QString &channel, bool state)
{
    if (channel.isEmpty()) {
        D_LOG(critical) << "[Workspace] ERROR: channel name is empty";
        return;
    }
    if (toolId.isNull()) {
        D_LOG(critical) << "[Workspace] ERROR: toolUuid is null";
        return;
    }
    if (!checkToolConnectionStatus(toolId))
        return;
    const QVariantMap parameters {
        {QStringLiteral("channel"), channel},
        {QStringLiteral("state"), state ? QStringLiteral("ON") : QStringLiteral("OFF")},
    };
    sendAnInstruction(toolId, QStringLiteral("setValue"), parameters,
                      DReplyCallback(d.q, [this](qulonglong id, const QVariantMap &reply) {
                          return rplGpioValueSet(id, reply);
                      }),
                      -1);
}

// --- The commands ---------------------------------------------------------

void ToolCommands::sendAddPointCommand(const QUuid &toolId, const QVariantMap &parameters)
{
    // The name given here labels the not-connected and failure answers, while replyAddPoint()
    // emits its own literal. Both must match, or an editor would get success and failure under
    // different names. The same holds for the other commands.
    sendPointCommand(QStringLiteral("addPoint"), toolId, parameters, &ToolCommands::replyAddPoint);
}

void ToolCommands::sendDeletePointCommand(const QUuid &toolId, const QVariantMap &parameters)
{
    sendPointCommand(QStringLiteral("deletePoint"), toolId, parameters, &ToolCommands::replyDeletePoint);
}

void ToolCommands::sendStartPointAutoCommand(const QUuid &toolId, const QVariantMap &parameters)
{
    sendPointCommand(QStringLiteral("startPointAuto"), toolId, parameters, &ToolCommands::replyStartPointAuto);
}

// Has no not-connected answer, unlike the other point commands: if the tool is unreachable, the
// editor hears of it through commandFailed() once the bus reports the error.
void ToolCommands::sendStopPointAutoCommand(const QUuid &toolId)
{
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: positionningToolUuid is null";
        return;
    }
    // A stop is sent whatever the connection says.
    sendCommandInstruction(toolId, QStringLiteral("stopPointAuto"), {}, &ToolCommands::replyStopPointAuto);
}

void ToolCommands::sendBackupToolCommand(const QUuid &toolId, const QVariantMap &parameters)
{
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: positionningToolUuid is null";
        return;
    }
    // A backup is the controller's, so it goes to the tool's one device.
    const QSharedPointer<Tool> tool = d.toolById(toolId);
    if (!tool)
        return;
    // The instruction is addressed to the parent's id, not to the tool's. An unknown tool or one
    // without a parent ends the command with no answer to the editor.
    const QUuid deviceId = tool->getParentUuid();
    if (deviceId.isNull())
        return;
    sendCommandInstruction(deviceId, QStringLiteral("backup"), parameters, &ToolCommands::replyBackup);
}

void ToolCommands::sendCheckArtStatusCommand(const QUuid &toolId)
{
    // Checked before anything else: while a status check is pending, a further request is dropped,
    // even for another tool. sendStopCheckArtStatusCommand() or a bus error frees the slot.
    if (d.checkArtStatusInstructionId != 0)
        return;
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: positionningToolUuid is null";
        return;
    }
    if (!checkToolConnectionStatus(toolId)) {
        // Carries a colour and a message instead of "doneOk", and leaves the slot at 0, so the
        // check can be asked for again once the tool is connected.
        emit d.q->commandReplyReceived(c_checkStatus, {{c_color, c_red}, {c_message, notConnectedText()}});
        return;
    }
    const QVariantMap parameters {{QStringLiteral("toolName"), d.queries.getToolNameByid(toolId)}};
    d.checkArtStatusInstructionId =
        sendCommandInstruction(toolId, c_checkStatus, parameters, &ToolCommands::replyCheckArtStatus);
}

void ToolCommands::sendStopCheckArtStatusCommand()
{
    if (d.checkArtStatusInstructionId == 0)
        return;
    if (d.instructionRunner)
        d.instructionRunner->stopTheInstruction(d.checkArtStatusInstructionId);
    else
        D_LOG(critical) << "Workspace::sendStopCheckArtStatusCommand: m_instructionRunner is null";
    // Cleared even when there is no runner to stop the instruction; otherwise the slot would stay
    // taken and later status checks would be dropped.
    d.checkArtStatusInstructionId = 0;
}

void ToolCommands::sendMotorRunListeningCommand(const QUuid &toolId)
{
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: toolUuid is null";
        return;
    }
    const QString command = QStringLiteral("listenTrigger");
    // Any of these ends the command without an answer: a trigger listening already pending, a tool
    // not connected, or a tool whose plug-in does not list the command.
    if (d.triggerListeningInstructionId != 0 || !checkToolConnectionStatus(toolId)
        || !hasToolCommandName(toolId, command))
        return;
    d.triggerListeningInstructionId =
        sendCommandInstruction(toolId, command, {}, &ToolCommands::replyStartMotorRunListening);
}

void ToolCommands::sendStopTriggerListeningCommand()
{
    if (!d.instructionRunner || d.triggerListeningInstructionId == 0)
        return;
    // Also before its acknowledgement: the order runs at the tool already,
    // and the runner sends its stop as soon as the acknowledgement names it.
    d.instructionRunner->stopTheInstruction(d.triggerListeningInstructionId);
    // The zero also tells replyStartMotorRunListening() to drop reports that still arrive after
    // the stop.
    d.triggerListeningInstructionId = 0;
}

void ToolCommands::sendStartListeningCommand(const QUuid &toolId, const QVariantMap &parameters)
{
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: toolUuid is null";
        return;
    }
    // Tested before the running listening is stopped, so a refused start leaves the earlier one
    // going.
    if (!checkToolConnectionStatus(toolId)) {
        D_LOG(critical) << "ERROR: Tool not connected";
        return;
    }
    // One listening at a time: the one it replaces would run on at the tool
    // with nobody left to stop it.
    stopStartedListening();
    d.startListeningInstructionId = sendCommandInstruction(toolId, QStringLiteral("startListening"), parameters,
                                                           &ToolCommands::replyStartListening);
}

// The id is only checked for null. What is stopped is the listening in the slot, whichever tool it
// was started on.
void ToolCommands::sendStopListeningCommand(const QUuid &toolId)
{
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: toolUuid is null";
        return;
    }
    stopStartedListening();
}

// Does nothing when the slot is free, so both the start and the stop command can call it without
// asking first.
void ToolCommands::stopStartedListening()
{
    if (d.startListeningInstructionId == 0)
        return;
    if (d.instructionRunner)
        d.instructionRunner->stopTheInstruction(d.startListeningInstructionId);
    else
        D_LOG(critical) << "Workspace::sendStopListeningCommand: m_instructionRunner is null";
    d.startListeningInstructionId = 0;
}

void ToolCommands::sendGetPresetInfoCommand(const QUuid &toolId, const QVariantMap &parameters)
{
    // A missing or non-numeric "prog" converts to 0 and is refused along with negative numbers.
    // Only this key is passed on: {"prog": 3, "other": 1} is sent as {"prog": 3}.
    const int program = parameters.value(QStringLiteral("prog")).toInt();
    if (program <= 0)
        return;
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: toolUuid is null";
        return;
    }
    const QString command = QStringLiteral("getPresetInfo");
    if (!checkToolConnectionStatus(toolId) || !hasToolCommandName(toolId, command))
        return;
    sendCommandInstruction(toolId, command, {{QStringLiteral("prog"), program}}, &ToolCommands::replyGetPresetInfo);
}

// --- Sending --------------------------------------------------------------

qulonglong ToolCommands::sendCommandInstruction(const QUuid &destination, const QString &name,
                                                const QVariantMap &parameters,
                                                bool (ToolCommands::*reply)(qulonglong, const QVariantMap &))
{
    // The callbacks run after this method has returned, so the lambdas hold copies of the member
    // pointer and the name. The failure needs the name because commandFailed() serves all commands
    // sent this way and has to label its answer.
    return sendAnInstruction(
        destination, name, parameters,
        DReplyCallback(d.q, [this, reply](qulonglong id, const QVariantMap &data) { return (this->*reply)(id, data); }),
        -1,
        DErrorCallback(d.q, [this, name](qulonglong id, IMessenger::EnErrorCode code, const QVariantMap &data) {
            return commandFailed(name, id, code, data);
        }));
}

void ToolCommands::sendPointCommand(const QString &name, const QUuid &toolId, const QVariantMap &parameters,
                                    bool (ToolCommands::*reply)(qulonglong, const QVariantMap &))
{
    // A null id is only logged, while a disconnected tool is answered, so the editor gets a reply
    // in the second case alone.
    if (toolId.isNull()) {
        D_LOG(critical) << "ERROR: positionningToolUuid is null";
        return;
    }
    if (!checkToolConnectionStatus(toolId)) {
        emitNotConnected(name);
        return;
    }
    sendCommandInstruction(toolId, name, parameters, reply);
}

void ToolCommands::emitNotConnected(const QString &command)
{
    emit d.q->commandReplyReceived(command, {{c_doneOk, false}, {c_errorMessage, notConnectedText()}});
}

// --- Replies --------------------------------------------------------------

bool ToolCommands::replyAddPoint(qulonglong, const QVariantMap &reply)
{
    emit d.q->commandReplyReceived(QStringLiteral("addPoint"), reply);
    return true;
}

bool ToolCommands::replyDeletePoint(qulonglong, const QVariantMap &reply)
{
    emit d.q->commandReplyReceived(QStringLiteral("deletePoint"), reply);
    // Returns the tool's own verdict, and false when the reply has no "doneOk". The editor has
    // received the reply by then in either case.
    return reply.value(c_doneOk).toBool();
}

bool ToolCommands::replyStartPointAuto(qulonglong, const QVariantMap &reply)
{
    emit d.q->commandReplyReceived(QStringLiteral("startPointAuto"), reply);
    return reply.value(c_doneOk).toBool();
}

bool ToolCommands::replyStopPointAuto(qulonglong, const QVariantMap &reply)
{
    emit d.q->commandReplyReceived(QStringLiteral("stopPointAuto"), reply);
    return reply.value(c_doneOk).toBool();
}

bool ToolCommands::replyBackup(qulonglong, const QVariantMap &reply)
{
    emit d.q->commandReplyReceived(QStringLiteral("backup"), reply);
    return true;
}

bool ToolCommands::replyCheckArtStatus(qulonglong, const QVariantMap &reply)
{
    emit d.q->commandReplyReceived(QStringLiteral("checkStatus"), reply);
    return true;
}

bool ToolCommands::replyStartMotorRunListening(qulonglong, const QVariantMap &reply)
{
    // A reply without "doneOk" is not a trigger report, and a slot at 0 means the listening was
    // already stopped; neither is passed on. A report with "doneOk" false reaches the editor but
    // leaves the listening running.
    if (!reply.contains(c_doneOk) || d.triggerListeningInstructionId == 0)
        return true;
    // One trigger event ends the listening.
    if (reply.value(c_doneOk).toBool())
        sendStopTriggerListeningCommand();
    emit d.q->commandReplyReceived(QStringLiteral("listenTrigger"), reply);
    return true;
}

bool ToolCommands::replyStartListening(qulonglong, const QVariantMap &reply)
{
    const QString valueKey = QStringLiteral("value");
    if (!reply.contains(valueKey)) {
        D_LOG(critical) << "ERROR: return values does not contain key named value";
        return true;
    }
    bool ok = false;
    // A value "17" is emitted as value 17 with validity true; "abc" as value 0 with validity
    // false. A receiver must read the validity to tell a real 0 from an unreadable one.
    int value = reply.value(valueKey).toInt(&ok);
    if (!ok)
        value = 0;
    emit d.q->commandReplyReceived(QStringLiteral("startListening"),
                                   {{valueKey, value}, {QStringLiteral("validity"), ok}});
    if (!ok)
        D_LOG(critical) << "ERROR: value revieved is invalid";
    return true;
}

bool ToolCommands::replyGetPresetInfo(qulonglong, const QVariantMap &reply)
{
    // Only the inner map is passed on. If "presetData" is missing or not a map, the editor still
    // gets an answer, but an empty one.
    emit d.q->commandReplyReceived(QStringLiteral("getPresetInfo"), reply.value(QStringLiteral("presetData")).toMap());
    return true;
}

bool ToolCommands::rplGpioValueSet(qulonglong, const QVariantMap &)
{
    return true;
}

bool ToolCommands::commandFailed(const QString &command, qulonglong instructionId, IMessenger::EnErrorCode errorCode,
                                 const QVariantMap &errorData)
{
    // Free the slot the failed instruction held, so that the next command
    // of its kind is sent rather than silently ignored.
    for (qulonglong *pending :
         {&d.checkArtStatusInstructionId, &d.triggerListeningInstructionId, &d.startListeningInstructionId}) {
        // Matching by id protects a newer instruction: if listening 41 was replaced by 42, a late
        // failure of 41 finds 42 in the slot and leaves it there.
        if (*pending == instructionId)
            *pending = 0;
    }
    const QString text = busErrorText(command, errorCode, errorData);
    D_LOG(critical) << "ERROR:" << text << ", instructionId =" << instructionId << ", errorCode =" << errorCode;
    QVariantMap answer {{c_doneOk, false}, {c_errorMessage, text}};
    // The positioning status view shows a "checkStatus" reply as it comes
    // (a colour and a message), so its failure reads as a red status too,
    // like its not-connected answer.
    if (command == c_checkStatus) {
        answer.insert(c_color, c_red);
        answer.insert(c_message, text);
    }
    // Emitted after the slots are freed, so a directly connected receiver can send the same
    // command again from its handler.
    emit d.q->commandReplyReceived(command, answer);
    return true;
}

} // namespace StationWorkspace
