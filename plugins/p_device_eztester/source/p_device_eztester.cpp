#include "p_device_eztester.h"

#include "be_maintenance_plugin.h"
#include <device_panel/device_panel_registration.h>

#include <receiver_device/d_cmd_get_preset_data.h>
#include "d_cmd_listen.h"
#include <receiver_device/d_cmd_send_judgement.h>

namespace EzTesterDevice {

using ReceiverDevice::DCmdGetPresetData;
using ReceiverDevice::DCmdSendJudgement;

PDeviceEzTester::PDeviceEzTester(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceEz>("PlgLibDeviceEzTester", "BeMaintenanceDeviceEz");
}

QList<DAbstractCommand *> PDeviceEzTester::receiverCommands()
{
    // The tester takes no judgement frame: "sendJudgement" only checks its torque code.
    return { new DCmdListenEz(this), new DCmdSendJudgement(this, DCmdSendJudgement::Output::None),
        new DCmdGetPresetData(this) };
}

} // namespace EzTesterDevice
