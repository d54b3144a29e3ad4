/*
 * Makes the maintenance panel type known to the device panels while the plug-in is constructed,
 * and supplies a new listening command, with the plug-in as its parent, at each request.
 */
#include "p_device_mitutoyo_caliper.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

#include "d_cmd_listen.h"

namespace MitutoyoCaliperDevice {

PDeviceMitutoyoCaliper::PDeviceMitutoyoCaliper(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceUwave>("PlgLibDeviceMitutoyoCaliper", "BeMaintenanceDeviceUwave");
}

QList<DAbstractCommand *> PDeviceMitutoyoCaliper::receiverCommands()
{
    return { new DCmdListen(this) };
}

} // namespace MitutoyoCaliperDevice
