/*
 * Passes a freely named device command on and gives its replies back as they come.
 * executeTheCommand() builds the parameter map and sends the instruction, and
 * receiveCommandResult() then publishes what the device answers. No reply is read for success or
 * failure here, so the caller has to judge the map.
 */
#include "d_cmd_send_command.h"

#include "d_stahlwille_wrench.h"

namespace StahlwilleTool {

namespace {
const QString c_commandName = QStringLiteral("commandName");
const QString c_parameters = QStringLiteral("parameters");
constexpr int c_commandTimeoutMs = 4000;
} // namespace

DCmdSendCommand::DCmdSendCommand(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("sendCommand"), parameters, parent)
{
    setDescription(QStringLiteral("Send a generic command to the device"));
    declareAParameter(c_commandName, QStringLiteral("string"), QStringLiteral("Name of the command to send"));
    declareAParameter(c_parameters, QStringLiteral("varM"), QStringLiteral("Parameters of the command"));
    declareAResult(QStringLiteral("result"), QStringLiteral("varM"), QStringLiteral("Result of the command"));
}

DCmdSendCommand::DCmdSendCommand(QObject *parent)
    : DCmdSendCommand(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSendCommand::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSendCommand>(new DCmdSendCommand(parameters, parent()));
}

bool DCmdSendCommand::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString name = getParameterValue(c_commandName).toString();
    // A value that is not a map converts to an empty one, so the command then goes out with at
    // most the serial.
    QVariantMap parameters = getParameterValue(c_parameters).toMap();
    const QString serial = wrenchSerial(*this);
    if (!serial.isEmpty())
        parameters.insert(QStringLiteral("serialId"), serial);
    const quint64 id = addInstruction(c_device, name, parameters, c_commandTimeoutMs,
        DReplyCallback(this, &DCmdSendCommand::receiveCommandResult));
    // An id of 0 means that nothing was sent, so no reply would come to end the run.
    return id != 0;
}

bool DCmdSendCommand::receiveCommandResult(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return commandUpdateResult(QStringLiteral("result"), reply);
}

} // namespace StahlwilleTool
