/*
 * Translates the tool channel into its device channel, sends one read and passes the answer on as
 * the command's result. executeTheCommand() only starts the read; the value arrives later in
 * receiveValue().
 */
#include "d_cmd_getValue.h"

#include <gpio_tool/gpio_tool_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace PickToLightTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");

} // namespace

DCmdGetValue::DCmdGetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValue"), parameters, parent)
{
    setDescription(QStringLiteral("Get the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAResult(c_value, QStringLiteral("int"), QStringLiteral("Value"));
}

DCmdGetValue::DCmdGetValue(QObject *parent)
    : DCmdGetValue(QVariantMap(), parent)
{
}

DCmdGetValue::~DCmdGetValue() = default;

// The copy takes the parameters passed in, not those of this command, and shares its parent.
QSharedPointer<ICommand> DCmdGetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetValue>(new DCmdGetValue(parameters, parent()));
}

bool DCmdGetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Refused rather than left without instruction: the caller (the panel
    // polls every row) would wait for its time-out and the order stay open.
    const GpioTool::ToolChannel channel = GpioTool::resolveChannel(*this, GpioTool::ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
        return false;
    }
    // The device is asked for its own channel name, not the tool's. An instruction id of 0 counts
    // as nothing sent and makes the command fail.
    return addInstruction(QStringLiteral("device"), QStringLiteral("getValue"), { { c_channel, channel.deviceChannel } },
               4000, DReplyCallback(this, &DCmdGetValue::receiveValue))
        != 0;
}

bool DCmdGetValue::receiveValue(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto value = reply.constFind(c_value);
    // Looks for the key itself, so that a missing value is not mistaken for a level of 0.
    if (value == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // toUInt() gives 0 for what it cannot convert, so a text such as "abc" is answered as 0; a
    // boolean true becomes 1.
    return commandUpdateResult(c_value, int(value->toUInt()));
}

} // namespace PickToLightTool
