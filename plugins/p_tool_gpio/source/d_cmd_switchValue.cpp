/*
 * Inverts an output channel in two chained device instructions. Starting the command resolves the
 * channel and sends a read; the read's handler works out the opposite level and sends the write,
 * and the write's handler reports "doneOk". The device channel is kept in a member because the
 * write is sent after the start has returned. The level is taken from the device at each run, so
 * no remembered state can go stale.
 */
#include "d_cmd_switchValue.h"

#include "d_gpio_device.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>
#include <gpio_tool/gpio_tool_outputs.h>

using namespace GpioTool;

namespace ToolGpio {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_channel = QStringLiteral("channel");

} // namespace

DCmdSwitchValue::DCmdSwitchValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("switchValue"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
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
    // The direction is checked here, before the read, because the read alone would not reveal that
    // the channel is no output.
    const ToolChannel channel = resolveChannel(*this, ChannelCheck::Output | ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(faultText(channel));
        return false;
    }
    m_deviceChannel = channel.deviceChannel;
    // True here means only that the read was sent; whether the channel was switched is known from
    // "doneOk".
    return addInstruction(c_deviceRole, QStringLiteral("getValue"), { { c_channel, m_deviceChannel } },
               c_deviceTimeoutMs, DReplyCallback(this, &DCmdSwitchValue::receiveReadReply))
        != 0;
}

bool DCmdSwitchValue::receiveReadReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(QStringLiteral("value"))) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        // Said at once, so that the end of the read cannot pass for a switch.
        commandUpdateResult(c_doneOk, false);
        return true;
    }
    // toBool makes every non-zero number true, so a reading of 1 leads to a write of 0, and a
    // reading of 0 to a write of 1.
    const bool level = reply.value(QStringLiteral("value")).toBool();
    addInstruction(c_deviceRole, QStringLiteral("setValues"),
        { { c_channel, m_deviceChannel }, { QStringLiteral("values"), level ? 0 : 1 } }, c_deviceTimeoutMs,
        DReplyCallback(this, &DCmdSwitchValue::receiveWriteReply));
    return true;
}

bool DCmdSwitchValue::receiveWriteReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    // The result depends on the device's confirmation of the write, not on a second read of the
    // level.
    const bool written = writeConfirmed(reply);
    if (!written)
        D_LOG(critical) << "ERROR: The device did not take the write on channel" << qUtf8Printable(m_deviceChannel);
    return commandUpdateResult(c_doneOk, written);
}

bool DCmdSwitchValue::finishTheCommand(bool &finishedNow)
{
    return commandFinish(finishedNow);
}

} // namespace ToolGpio
