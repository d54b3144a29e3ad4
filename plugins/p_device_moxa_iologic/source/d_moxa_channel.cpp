#include "d_moxa_channel.h"

namespace MoxaIoLogicDevice {

const QMap<QString, DMoxaChannel::EnChannelType> DMoxaChannel::c_channelTypesMap = standardChannelTypes();

DMoxaChannel::DMoxaChannel(QObject *parent)
    : DModbusIoChannel(QStringLiteral("DMoxaChannel"), parent)
{
}

QSharedPointer<DMoxaChannel> DMoxaChannel::create(const QVariantMap &entry)
{
    return createFrom<DMoxaChannel>(entry, c_channelTypesMap);
}

} // namespace MoxaIoLogicDevice
