#include "p_device_mitutoyo_caliper.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

#include "d_cmd_listen.h"

namespace MitutoyoCaliperDevice {

PDeviceMitutoyoCaliper::PDeviceMitutoyoCaliper(const QUuid &objectId, QObject *parent)
    : DReceiverDevicePlugin(QUuid(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}")),
        QStringLiteral("Plugin Device Mitutoyo Caliper"), objectId, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceUwave>("PlgLibDeviceMitutoyoCaliper", "BeMaintenanceDeviceUwave");
}

QUuid PDeviceMitutoyoCaliper::getPluginId() const
{
    return pluginUuid();
}

QString PDeviceMitutoyoCaliper::getPluginName() const
{
    return pluginName();
}

IPlugin::Type PDeviceMitutoyoCaliper::getPluginType() const
{
    return pluginType();
}

IPlugin *PDeviceMitutoyoCaliper::createInstance(const QUuid &objectId) const
{
    return new PDeviceMitutoyoCaliper(objectId, nullptr);
}

QList<DAbstractCommand *> PDeviceMitutoyoCaliper::receiverCommands()
{
    return { new DCmdListen(this) };
}

} // namespace MitutoyoCaliperDevice
