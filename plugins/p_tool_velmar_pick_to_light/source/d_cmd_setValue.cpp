/*
 * Sends one level to one device channel and passes on whether the write worked. executeTheCommand
 * resolves the linked channel and sends the instruction, receiveSet turns the device's answer into
 * the doneOk result, and finishTheCommand has nothing to undo.
 */
#include "d_cmd_setValue.h"

#include <gpio_tool/gpio_tool_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace PickToLightTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DCmdSetValue::DCmdSetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setValue"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAParameter(c_value, QStringLiteral("ui16"), QStringLiteral("Value"), 1);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdSetValue::DCmdSetValue(QObject *parent)
    : DCmdSetValue(QVariantMap(), parent)
{
}

DCmdSetValue::~DCmdSetValue() = default;

QSharedPointer<ICommand> DCmdSetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetValue>(new DCmdSetValue(parameters, parent()));
}

bool DCmdSetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The link is checked before the value is read or anything is sent, so a refused call leaves
    // m_deviceChannel empty.
    const GpioTool::ToolChannel channel = GpioTool::resolveChannel(*this, GpioTool::ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
        return false;
    }
    m_deviceChannel = channel.deviceChannel;
    // The cast cuts without an error: 65537 becomes 1 and 65536 becomes 0. A value that is no
    // number reads as 0.
    m_value = quint16(getParameterValue(c_value).toUInt());
    // An id of 0 means that the instruction was not sent, so the start is reported as failed
    // instead of waiting for receiveSet.
    return addInstruction(QStringLiteral("device"), QStringLiteral("setValues"),
               { { c_channel, m_deviceChannel }, { QStringLiteral("values"), int(m_value) } }, 4000,
               DReplyCallback(this, &DCmdSetValue::receiveSet))
        != 0;
}

bool DCmdSetValue::receiveSet(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    // A device that says the write failed is believed; one that says nothing wrote.
    return commandUpdateResult(c_doneOk, reply.value(c_doneOk, true).toBool());
}

bool DCmdSetValue::finishTheCommand(bool &done)
{
    return commandFinish(done);
}

} // namespace PickToLightTool
