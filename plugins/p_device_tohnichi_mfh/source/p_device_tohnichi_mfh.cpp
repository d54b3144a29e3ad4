#include "p_device_tohnichi_mfh.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

namespace TohnichiMfhDevice {

PDeviceTohnichiMfh::PDeviceTohnichiMfh(const QUuid &objectUuid, QObject *parent)
    : DReceiverDevicePlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceFh>("PlgLibDeviceMfh", "BeMaintenanceDeviceFh");
}

PDeviceTohnichiMfh::~PDeviceTohnichiMfh() = default;

QUuid PDeviceTohnichiMfh::getPluginId()
{
    return QUuid(QStringLiteral("{d922a011-b2ce-452f-9f8f-c53ddc181615}"));
}

const char *PDeviceTohnichiMfh::getPluginName()
{
    return "Plugin Device TOHNICHI (R-CM MFH)";
}

IPlugin::Type PDeviceTohnichiMfh::getPluginType()
{
    return IPlugin::Device;
}

IPlugin *PDeviceTohnichiMfh::createInstance(const QUuid &objectUuid) const
{
    return new PDeviceTohnichiMfh(objectUuid, nullptr);
}

} // namespace TohnichiMfhDevice
