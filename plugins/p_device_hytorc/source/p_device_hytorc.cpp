/*
 * Sets up the plug-in object: the constructor hands its identity to the base class and registers
 * the maintenance panel's types, and initPluginCommands() later fills in the commands. Each
 * command is created with this object as its argument, which is how the commands of one instance
 * come to work on the same run-time properties. No device traffic is started here.
 */
#include "p_device_hytorc.h"

#include "be_maintenance_plugin.h"

#include "d_cmd_check_serial_id.h"
#include "d_cmd_connect_to_device.h"
#include "d_cmd_get_preset_data.h"
#include "d_cmd_get_tool_info.h"
#include "d_cmd_list_programs.h"
#include "d_cmd_listen.h"
#include "d_cmd_set_keep_alive_function.h"
#include "d_cmd_set_level_access.h"
#include "d_cmd_set_lock.h"
#include "d_cmd_set_ping_interval.h"
#include "d_cmd_set_program.h"
#include "d_cmd_start_detection.h"
#include <utilities/tools/d_utilities_versions.h>
#include <device_panel/device_panel_registration.h>

namespace HytorcDevice {

PDeviceHytorc::PDeviceHytorc(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    // The maintenance panel registers its own QML types.
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
    // The two template types are paired with the names that follow, so a renamed class or name has
    // to be changed in the QML that uses it as well.
    DevicePanel::registerDevicePanelTypes<BeMaintenanceDeviceHytorc, DHytorcChannel>(
        "PlgLibDeviceHytorc", "BeMaintenanceDeviceHytorc", "DHytorcChannel", "OLM_DHytorcChannel");
}

const char *PDeviceHytorc::pluginSubTypeName() const
{
    // An empty text, not a null pointer, so a caller can read it as a string.
    return "";
}

void PDeviceHytorc::initPluginCommands()
{
    // The inherited commands come first, then the plug-in's own.
    initAbstractCommands();
    declareInstructionCommand(new DCmdConnectToDevice(this));
    declareInstructionCommand(new DCmdListen(this));
    declareInstructionCommand(new DCmdGetPresetData(this));
    declareInstructionCommand(new DCmdStartDetection(this));
    declareInstructionCommand(new DCmdSetPingInterval(this));
    declareInstructionCommand(new DCmdListPrograms(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdSetLock(this));
    declareInstructionCommand(new DCmdSetLevelAccess(this));
    declareInstructionCommand(new DCmdSetKeepAliveFonction(this));
    declareInstructionCommand(new DCmdCheckSerialId(this));
    declareInstructionCommand(new DCmdGetToolInfo(this));
    // Sent last, so that commandNames() is read after all the declarations above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace HytorcDevice
