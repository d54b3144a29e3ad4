/*
 * Toggles an output in two steps chained by replies: executeTheCommand() asks for the present
 * level, and rplToggle() writes the opposite one. The base class then sets "doneOk" from the
 * answer to that write, so the reading alone never reports success.
 */
#include "d_cmd_switchValue.h"

#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>

namespace GpioMoxaTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");

} // namespace

DCmdSwitchValue::DCmdSwitchValue(const QVariantMap &parameters, QObject *parent)
    : DMoxaOutputCommand(QStringLiteral("switchValue"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel"));
    declareDoneOk();
}

DCmdSwitchValue::DCmdSwitchValue(QObject *parent)
    : DCmdSwitchValue(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSwitchValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSwitchValue>(new DCmdSwitchValue(parameters, parent()));
}

bool DCmdSwitchValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const GpioTool::ToolChannel channel
        = GpioTool::resolveChannel(*this, GpioTool::ChannelCheck::Output | GpioTool::ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
        return false;
    }
    // Kept for rplToggle(), so that the write goes to the same unit channel as the reading.
    m_deviceChannel = channel.deviceChannel;
    return addInstruction(QStringLiteral("device"), QStringLiteral("getValue"), { { c_channel, m_deviceChannel } },
               c_unitTimeoutMs, DReplyCallback(this, &DCmdSwitchValue::rplToggle))
        != 0;
}

// Where no write goes out, "doneOk" is set to false here, since no later answer would set it.
bool DCmdSwitchValue::rplToggle(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto value = reply.constFind(c_value);
    if (value == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        // Taken here: whatever else the reading holds, no write was done.
        commandUpdateResult(QStringLiteral("doneOk"), false);
        return true;
    }
    // Any number other than 0 counts as on: a reading of 5 gives 0, a reading of 0 gives 1.
    const int level = value->toBool() ? 0 : 1;
    if (!sendWrite(QStringLiteral("setValues"), { { c_channel, m_deviceChannel }, { QStringLiteral("values"), QVariantList { level } } }))
        commandUpdateResult(QStringLiteral("doneOk"), false);
    return true;
}

} // namespace GpioMoxaTool
