/*
 * Constructing the plug-in registers its panel type, under the same name "PlgLibDeviceMfh" that
 * BeMaintenanceDeviceFh passes to its base class.
 */
#include "p_device_tohnichi_mfh.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

namespace TohnichiMfhDevice {

PDeviceTohnichiMfh::PDeviceTohnichiMfh(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceFh>("PlgLibDeviceMfh", "BeMaintenanceDeviceFh");
}

PDeviceTohnichiMfh::~PDeviceTohnichiMfh() = default;

} // namespace TohnichiMfhDevice
