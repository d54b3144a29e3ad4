/*
 * Gives the generic Open Protocol device its own channel, list and back-end types on top of the
 * shared ones. The back-end's constructor hands its list to the base, and statusChannelsModel()
 * returns it under its real type.
 */
#include "be_maintenance_plugin.h"

namespace OpenProtocolDevice {

using namespace OpDevice;

DOpenProtocolChannel::DOpenProtocolChannel(QObject *parent)
    : DOpDeviceChannel(QStringLiteral("DOpenProtocolChannel"), parent)
{
}

QSharedPointer<DOpenProtocolChannel> DOpenProtocolChannel::create(const QVariantMap &definition)
{
    if (definition.isEmpty())
        return {};
    auto channel = QSharedPointer<DOpenProtocolChannel>::create();
    channel->fill(definition);
    return channel;
}

BeMaintenanceDeviceOpenProtocol::BeMaintenanceDeviceOpenProtocol(QObject *parent)
    : BeMaintenanceOpDevice(
        QStringLiteral("PlgLibDeviceOpenProtocol"), QStringLiteral("BeMaintenanceDeviceOpenProtocol::"), parent,
        std::make_unique<OLM_DOpenProtocolChannel>())
{
}

OLM_DOpenProtocolChannel *BeMaintenanceDeviceOpenProtocol::statusChannelsModel()
{
    // The cast is unchecked and holds because the constructor passes an OLM_DOpenProtocolChannel
    // to the base; change the type in both places together.
    return static_cast<OLM_DOpenProtocolChannel *>(BeMaintenanceOpDevice::statusChannelsModel());
}

} // namespace OpenProtocolDevice
