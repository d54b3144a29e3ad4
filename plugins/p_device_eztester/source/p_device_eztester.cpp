/*
 * Registers the tester's maintenance panel type when a device is built, and supplies the device's
 * commands.
 */
#include "p_device_eztester.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

#include "d_cmd_get_preset_data_ez.h"
#include "d_cmd_listen.h"
#include "d_cmd_send_judgement_ez.h"

namespace EzTesterDevice {

PDeviceEzTester::PDeviceEzTester(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceEz>("PlgLibDeviceEzTester", "BeMaintenanceDeviceEz");
}

// Makes new objects at each call. The device is their QObject parent, so it deletes them and
// findChildren() finds them.
QList<DAbstractCommand *> PDeviceEzTester::receiverCommands()
{
    // The tester takes no judgement frame: "sendJudgement" only checks its torque code.
    return { new DCmdListenEz(this), new DCmdSendJudgementEz(this), new DCmdGetPresetDataEz(this) };
}

} // namespace EzTesterDevice
