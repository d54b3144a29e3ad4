/*
 * Writes a channel's values and, for a digital output, clears the blink period first.
 * executeTheCommand makes the checks and picks the first step: resetBlinkPeriod for an output,
 * writeValues for other channels. The steps are chained by replies: rplResetBlinkPeriod starts
 * writeValues only after an acknowledged clear, and rplWriteValues gives the final answer.
 * m_channel carries the channel id across these callbacks.
 */
#include "d_cmd_setValues.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace TessaroDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_size = QStringLiteral("size");
constexpr int c_writeTimeoutMs = 3000;

// The prefix is matched with its letter case: "DO1" and "DO_FAR" are outputs, while "do2" is not
// and gets its values directly, without a blink-period write.
bool isDigitalOutput(const QString &channel)
{
    return channel.startsWith(QLatin1String("DO"));
}

} // namespace

DCmdSetValues::DCmdSetValues(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setValues"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAParameter(c_values, QStringLiteral("varL"), QStringLiteral("Values to set on the channel"), QString());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Done ok"), false);
}

DCmdSetValues::DCmdSetValues(QObject *parent)
    : DCmdSetValues(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetValues::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetValues>(new DCmdSetValues(parameters, parent()));
}

// Built from m_channel, so it is valid only once executeTheCommand has set that: "DO2" gives
// "DO2_blinkPeriod".
QString DCmdSetValues::blinkPeriodChannel() const
{
    return m_channel + QStringLiteral("_blinkPeriod");
}

bool DCmdSetValues::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Kept in a member because writeValues may run from a reply callback, after this method has
    // returned.
    m_channel = getParameterValue(c_channel).toString();
    // Everything is checked before the first write, so a refusal leaves the output as it was.
    if (!ModbusIoDevice::hasChannel(*this, m_channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << m_channel;
        return false;
    }
    // The companion is demanded of outputs only; an analog channel such as "AO1" passes without
    // one.
    if (isDigitalOutput(m_channel) && !ModbusIoDevice::hasChannel(*this, blinkPeriodChannel())) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << blinkPeriodChannel();
        return false;
    }
    if (ModbusIoDevice::isMissingValue(getParameterValue(c_values))) {
        D_LOG(critical) << "ERROR: No values to write on the channel" << m_channel;
        return false;
    }
    return isDigitalOutput(m_channel) ? resetBlinkPeriod() : writeValues();
}

bool DCmdSetValues::resetBlinkPeriod()
{
    QVariantMap parameters = ModbusIoDevice::writeParameters(*this, blinkPeriodChannel(), 0);
    // The period is one register, so the size is set here whatever the companion's entry says
    // about it.
    parameters.insert(c_size, 1);
    return addInstruction(QStringLiteral("driver"), QStringLiteral("write"), parameters, c_writeTimeoutMs,
               DReplyCallback(this, &DCmdSetValues::rplResetBlinkPeriod))
        != 0;
}

bool DCmdSetValues::writeValues()
{
    // An absent or non-numeric "size" converts to 0, which is written as 1 below; a configured 9
    // stays 9.
    const int size = getInfoFromChannel(m_channel, c_size, QMetaType::Int).toInt();
    QVariantMap parameters = ModbusIoDevice::writeParameters(*this, m_channel, getParameterValue(c_values));
    parameters.insert(c_size, size == 0 ? 1 : size);
    return addInstruction(QStringLiteral("driver"), QStringLiteral("write"), parameters, c_writeTimeoutMs,
               DReplyCallback(this, &DCmdSetValues::rplWriteValues))
        != 0;
}

// Middle step of an output's write. Each failing branch must set the reply itself, since no later
// callback would do so.
bool DCmdSetValues::rplResetBlinkPeriod(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &values);
    // Without "values" the driver has logged the controller's refusal already.
    if (fault != ModbusIoDevice::ReplyFault::None && fault != ModbusIoDevice::ReplyFault::NoValues)
        D_LOG(critical) << qUtf8Printable(ModbusIoDevice::replyFaultText(fault));
    // A blinking output would go on blinking over the values: they are not written.
    if (fault != ModbusIoDevice::ReplyFault::None || !values.first().toBool())
        return commandSetReply({ { c_doneOk, false } });
    // When the second write cannot be queued, rplWriteValues will not run, so the answer is given
    // here.
    if (!writeValues())
        return commandSetReply({ { c_doneOk, false } });
    // No result is set yet: the command stays open until rplWriteValues answers.
    return true;
}

// Last step for both paths. For an output the blink period is already 0 by now, even if this write
// fails.
bool DCmdSetValues::rplWriteValues(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &values);
    if (fault != ModbusIoDevice::ReplyFault::None) {
        // No "values": the controller answered with an exception or a frame of the wrong size.
        D_LOG(critical) << qUtf8Printable(ModbusIoDevice::replyFaultText(fault));
        return commandSetReply({ { c_doneOk, false } });
    }
    return commandSetReply({ { c_doneOk, values.first().toBool() } });
}

} // namespace TessaroDevice
