/*
 * Reads a single channel value through the driver. Executing resolves the channel name against the
 * channel table and sends one "read"; the reply callback then checks for a fault, checks the count
 * and publishes the value. Returning false from the first step means that no read is under way.
 */
#include "d_cmd_getValue.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

namespace TessaroDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_values = QStringLiteral("values");
constexpr int c_readTimeoutMs = 3000;

} // namespace

DCmdGetValue::DCmdGetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValue"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAResult(c_value, QStringLiteral("vart"),
        QStringLiteral("Return 0 or 1 for digital IO and a 16 bits unsigned interger for analog IO"));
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
    const QString channel = getParameterValue(c_channel).toString();
    // Unknown, the channel would read register 0 of no table and never be answered.
    if (!ModbusIoDevice::hasChannel(*this, channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << channel;
        return false;
    }
    // An instruction number of 0 means that nothing was sent, so the comparison turns it into a
    // failed start.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("read"), ModbusIoDevice::readParameters(*this, channel),
               c_readTimeoutMs, DReplyCallback(this, &DCmdGetValue::rplRead))
        != 0;
}

bool DCmdGetValue::rplRead(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QString fault = ModbusIoDevice::readReplyFaultText(reply);
    // An empty text stands for a reply without fault. This check comes first, so that a faulty
    // reply is logged with its own reason and not as a wrong count.
    if (!fault.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(fault);
        return false;
    }
    const QVariant values = reply.value(c_values);
    // A missing "values", or one that cannot convert to a list, becomes an empty list and fails
    // the count check like a list that is too long: [7] passes, while [] and [0, 1] are refused.
    // The check also guards first() below, which must not be called on an empty list.
    const QVariantList list = values.toList();
    if (list.size() != 1) {
        D_LOG(critical) << "ERROR: replyData contains more than 1 wanted value" << qUtf8Printable(convVariantMapToString(reply));
        return false;
    }
    // As the driver gave it: a 0/1 of a coil, a 16-bit number of a register.
    return commandUpdateResult(c_value, list.first());
}

} // namespace TessaroDevice
