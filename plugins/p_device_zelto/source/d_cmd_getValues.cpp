/*
 * Sends a single "read" to the driver for the channel the caller names and answers with the values
 * of its reply. executeTheCommand() only sends the instruction and returns; the result is set
 * later in rplRead(), which the instruction carries as its callback.
 */
#include "d_cmd_getValues.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace ZeltoDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");
constexpr int c_readTimeoutMs = 3000;

} // namespace

DCmdGetValues::DCmdGetValues(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValues"), parameters, parent)
{
    setDescription(QStringLiteral("Listen events from the alarmOutput channel and master slave mode"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel of the first gpio"), QString());
    declareAResult(c_values, QStringLiteral("varL"), QStringLiteral("List of listened parameters"));
}

DCmdGetValues::DCmdGetValues(QObject *parent)
    : DCmdGetValues(QVariantMap(), parent)
{
}

// The new command takes the parameters given here, not those of this object, and shares its
// parent.
QSharedPointer<ICommand> DCmdGetValues::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetValues>(new DCmdGetValues(parameters, parent()));
}

// An instruction id of 0 means that nothing was sent, so the comparison turns it into false.
bool DCmdGetValues::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString channel = getParameterValue(c_channel).toString();
    // Nothing sent (no driver): the order ends now rather than at its time-out.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("read"),
               ModbusIoDevice::runReadParameters(*this, channel), c_readTimeoutMs,
               DReplyCallback(this, &DCmdGetValues::rplRead))
        != 0;
}

// An empty fault text means a usable reply. Otherwise the text is logged and false returned,
// without setting "values" here.
bool DCmdGetValues::rplRead(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QString fault = ModbusIoDevice::readReplyFaultText(reply);
    if (!fault.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(fault);
        return false;
    }
    return commandUpdateResult(c_values, reply.value(c_values));
}

} // namespace ZeltoDevice
