/*
 * Answers a single reading of a tool channel: executeTheCommand() resolves the linked unit channel
 * and sends the request, and rplRead() turns the unit's answer into the result. The direction is
 * not checked, so an output can be read back too.
 */
#include "d_cmd_getValue.h"

#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>
#include <gpio_tool/gpio_tool_outputs.h>

namespace GpioMoxaTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
constexpr int c_unitTimeoutMs = 4000;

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

QSharedPointer<ICommand> DCmdGetValue::clone(const QVariantMap &parameters)
{
    // The copy shares the parent but takes only the given parameters.
    return QSharedPointer<DCmdGetValue>(new DCmdGetValue(parameters, parent()));
}

bool DCmdGetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const GpioTool::ToolChannel channel = GpioTool::resolveChannel(*this, GpioTool::ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
        return false;
    }
    // addInstruction() gives 0 when nothing was sent. This becomes false here, so the order does
    // not wait for an answer that cannot come.
    return addInstruction(QStringLiteral("device"), QStringLiteral("getValue"), { { c_channel, channel.deviceChannel } },
               c_unitTimeoutMs, DReplyCallback(this, &DCmdGetValue::rplRead))
        != 0;
}

bool DCmdGetValue::rplRead(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto value = reply.constFind(c_value);
    if (value == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // The 16-bit word is widened to the declared "int", so a reading of 65535 stays positive.
    return commandUpdateResult(c_value, int(GpioTool::wordOf(*value)));
}

} // namespace GpioMoxaTool
