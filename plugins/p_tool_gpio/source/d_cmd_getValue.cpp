/*
 * Reads one tool channel with a single device instruction. Running the command resolves the
 * "channel" parameter to its linked device channel and sends "getValue" for it; the reply handler
 * then publishes the number as the result "value". A channel that cannot be used, or a reply
 * without "value", is logged and leaves the result unset.
 */
#include "d_cmd_getValue.h"

#include "d_gpio_device.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>
#include <gpio_tool/gpio_tool_outputs.h>

using namespace GpioTool;

namespace ToolGpio {

namespace {

const QString c_value = QStringLiteral("value");

} // namespace

DCmdGetValue::DCmdGetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValue"), parameters, parent)
{
    setDescription(QStringLiteral("Get the value of a GPIO pin"));
    declareAParameter(QStringLiteral("channel"), QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAResult(c_value, QStringLiteral("ui16"), QStringLiteral("Value"));
}

DCmdGetValue::DCmdGetValue(QObject *parent)
    : DCmdGetValue(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetValue>(new DCmdGetValue(parameters, parent()));
}

bool DCmdGetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Only the link is checked, not the direction, so that outputs can be read back as well as
    // inputs.
    const ToolChannel channel = resolveChannel(*this, ChannelCheck::Linked);
    if (channel.fault == ChannelFault::Empty) {
        D_LOG(critical) << "ERROR: Tool channel is empty";
        return false;
    }
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(faultText(channel));
        return false;
    }
    // addInstruction gives the instruction's id, and 0 means nothing was sent; the comparison
    // turns that into a failed start.
    return addInstruction(c_deviceRole, QStringLiteral("getValue"),
               { { QStringLiteral("channel"), channel.deviceChannel } }, c_deviceTimeoutMs,
               DReplyCallback(this, &DCmdGetValue::receiveValueReply))
        != 0;
}

bool DCmdGetValue::receiveValueReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto value = reply.constFind(c_value);
    if (value == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    return commandUpdateResult(c_value, int(wordOf(*value)));
}

} // namespace ToolGpio
