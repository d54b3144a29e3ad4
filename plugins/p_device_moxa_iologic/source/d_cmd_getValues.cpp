/*
 * Reads a run of channels in one driver request, starting from the named channel. The command only
 * checks the name and sends the read; the address, type and length of the run come from
 * runReadParameters(), and the reply needs no code here.
 */
#include "d_cmd_getValues.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
constexpr int c_readTimeoutMs = 3000;

} // namespace

DCmdGetValues::DCmdGetValues(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValues"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel of the first gpio"), QString());
    declareAResult(QStringLiteral("values"), QStringLiteral("vart"), QStringLiteral("Return a list of GPIO values"));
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
    // An unknown name stops here, before the read parameters are worked out from its table entry.
    if (!ModbusIoDevice::hasChannel(*this, channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << channel;
        return false;
    }
    // No handler: the default reply rule makes the driver's "values" the result.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("read"),
               ModbusIoDevice::runReadParameters(*this, channel), c_readTimeoutMs)
        != 0;
}

} // namespace MoxaIoLogicDevice
