/*
 * Reads a run of consecutive items in one driver request, starting at a named channel. The name is
 * checked against the channel table before sending, and the reply callback publishes the driver's
 * list once the reply is found free of faults.
 */
#include "d_cmd_getValues.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace TessaroDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");
constexpr int c_readTimeoutMs = 3000;

} // namespace

DCmdGetValues::DCmdGetValues(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValues"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel of the first gpio"), QString());
    declareAResult(c_values, QStringLiteral("vart"), QStringLiteral("Return a list of GPIO values"));
}

DCmdGetValues::DCmdGetValues(QObject *parent)
    : DCmdGetValues(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetValues::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetValues>(new DCmdGetValues(parameters, parent()));
}

bool DCmdGetValues::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString channel = getParameterValue(c_channel).toString();
    // An unknown name has no register to start from, so the command fails here and does not wait
    // for a reply.
    if (!ModbusIoDevice::hasChannel(*this, channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << channel;
        return false;
    }
    // The parameters are built for the whole run, unlike those of a single-channel read, which is
    // why the reply may hold many values.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("read"),
               ModbusIoDevice::runReadParameters(*this, channel), c_readTimeoutMs,
               DReplyCallback(this, &DCmdGetValues::rplRead))
        != 0;
}

bool DCmdGetValues::rplRead(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QString fault = ModbusIoDevice::readReplyFaultText(reply);
    if (!fault.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(fault);
        return false;
    }
    // The list goes on as it came: its length is not compared with the size asked for, so a caller
    // that needs a given count must check it.
    return commandUpdateResult(c_values, reply.value(c_values));
}

} // namespace TessaroDevice
