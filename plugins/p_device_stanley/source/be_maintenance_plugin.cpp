/*
 * Binds the shared maintenance panel code to the STANLEY names and its own list model type, which
 * the constructor hands to the base class and the accessor gives back under its concrete type.
 */
#include "be_maintenance_plugin.h"

namespace StanleyDevice {

using namespace OpDevice;

DStanleyChannel::DStanleyChannel(QObject *parent)
    : DOpDeviceChannel(QStringLiteral("DStanleyChannel"), parent)
{
}

QSharedPointer<DStanleyChannel> DStanleyChannel::create(const QVariantMap &definition)
{
    if (definition.isEmpty())
        return {};
    auto channel = QSharedPointer<DStanleyChannel>::create();
    channel->fill(definition);
    return channel;
}

BeMaintenanceDeviceStanley::BeMaintenanceDeviceStanley(QObject *parent)
    : BeMaintenanceOpDevice(
        QStringLiteral("PlgLibDeviceStanley"), QStringLiteral("BeMaintenanceDeviceStanley::"), parent,
        std::make_unique<OLM_DStanleyChannel>())
{
}

OLM_DStanleyChannel *BeMaintenanceDeviceStanley::statusChannelsModel()
{
    // This unchecked cast relies on the model built in the constructor; with another model type
    // there, it would be undefined behaviour.
    return static_cast<OLM_DStanleyChannel *>(BeMaintenanceOpDevice::statusChannelsModel());
}

} // namespace StanleyDevice
