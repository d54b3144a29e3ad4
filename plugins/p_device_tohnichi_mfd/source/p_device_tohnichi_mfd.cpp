#include "p_device_tohnichi_mfd.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

namespace TohnichiMfdDevice {

PDeviceTohnichiMfd::PDeviceTohnichiMfd(const QUuid &objectUuid, QObject *parent)
    : DReceiverDevicePlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceFd>("PlgLibDeviceMfd", "BeMaintenanceDeviceFd");
}

PDeviceTohnichiMfd::~PDeviceTohnichiMfd() = default;

QUuid PDeviceTohnichiMfd::getPluginId()
{
    return QUuid(QStringLiteral("{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}"));
}

const char *PDeviceTohnichiMfd::getPluginName()
{
    return "Plugin Device TOHNICHI (R-CM MFD)";
}

IPlugin::Type PDeviceTohnichiMfd::getPluginType()
{
    return IPlugin::Device;
}

IPlugin *PDeviceTohnichiMfd::createInstance(const QUuid &objectUuid) const
{
    return new PDeviceTohnichiMfd(objectUuid, nullptr);
}

} // namespace TohnichiMfdDevice
