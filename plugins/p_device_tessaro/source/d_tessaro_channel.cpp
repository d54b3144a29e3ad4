/*
 * Makes the panel's channel items by handing each entry, with the shared table of type words, to
 * the common Modbus channel factory.
 */
#include "d_tessaro_channel.h"

namespace TessaroDevice {

const QMap<QString, DTessaroChannel::EnChannelType> DTessaroChannel::c_channelTypesMap = standardChannelTypes();

DTessaroChannel::DTessaroChannel(QObject *parent)
    : DModbusIoChannel(QStringLiteral("DTessaroChannel"), parent)
{
}

QSharedPointer<DTessaroChannel> DTessaroChannel::create(const QVariantMap &entry)
{
    return createFrom<DTessaroChannel>(entry, c_channelTypesMap);
}

} // namespace TessaroDevice
