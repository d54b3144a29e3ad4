/*
 * Constructing the plug-in registers its panel type, under the same name "PlgLibDeviceMfd" that
 * BeMaintenanceDeviceFd passes to its base class.
 */
#include "p_device_tohnichi_mfd.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

namespace TohnichiMfdDevice {

PDeviceTohnichiMfd::PDeviceTohnichiMfd(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceFd>("PlgLibDeviceMfd", "BeMaintenanceDeviceFd");
}

PDeviceTohnichiMfd::~PDeviceTohnichiMfd() = default;

} // namespace TohnichiMfdDevice
