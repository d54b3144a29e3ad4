/*
 * Writes one value to one channel with a single driver request and answers from the driver's
 * reply. executeTheCommand checks the channel, then the value, and queues a "write" for the role
 * "driver". The outcome arrives later in rplWrite, which is what fills "doneOk". Nothing is kept
 * in the object between the two steps.
 */
#include "d_cmd_setValue.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace TessaroDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_writeTimeoutMs = 3000;

} // namespace

DCmdTessaroSetValue::DCmdTessaroSetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setTessaroValue"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAParameter(c_value, QStringLiteral("ui16"), QStringLiteral("Value to set on the GPIO"), QString());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job Done"));
}

DCmdTessaroSetValue::DCmdTessaroSetValue(QObject *parent)
    : DCmdTessaroSetValue(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdTessaroSetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdTessaroSetValue>(new DCmdTessaroSetValue(parameters, parent()));
}

bool DCmdTessaroSetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString channel = getParameterValue(c_channel).toString();
    // The channel comes before the value, so an unknown channel is logged as such even when the
    // value is missing too.
    if (!ModbusIoDevice::hasChannel(*this, channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << channel;
        return false;
    }
    // Stays a QVariant and is not converted here: a boolean true for a single coil goes to the
    // driver as a boolean.
    const QVariant value = getParameterValue(c_value);
    if (ModbusIoDevice::isMissingValue(value)) {
        D_LOG(critical) << "ERROR: No value to write on the channel" << channel;
        return false;
    }
    // An instruction number of 0 counts as failure. True only means that the write was queued, not
    // that the controller took it.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("write"),
               ModbusIoDevice::writeParameters(*this, channel, value), c_writeTimeoutMs,
               DReplyCallback(this, &DCmdTessaroSetValue::rplWrite))
        != 0;
}

bool DCmdTessaroSetValue::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    // This check has to precede values.first(), since first() must not be called on an empty list.
    const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &values);
    if (fault != ModbusIoDevice::ReplyFault::None) {
        // No "values": the controller answered with an exception or a frame of the wrong size.
        D_LOG(critical) << qUtf8Printable(ModbusIoDevice::replyFaultText(fault));
        return commandUpdateResult(c_doneOk, false);
    }
    return commandUpdateResult(c_doneOk, values.first().toBool());
}

} // namespace TessaroDevice
