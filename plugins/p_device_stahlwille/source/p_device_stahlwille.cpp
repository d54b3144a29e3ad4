/*
 * Builds the device plug-in instance of a Stahlwille wrench and fills it with its instruction
 * commands. The constructor hands the identity to the plug-in base, creates the turn object that
 * keeps acknowledgements apart and registers the maintenance panel type. initPluginCommands() then
 * declares the commands, each built with this instance, through which it can reach the shared turn
 * and the properties.
 */
#include "p_device_stahlwille.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_check_connection_with_serial.h"
#include "d_cmd_get_preset_data.h"
#include "d_cmd_listen.h"
#include "d_cmd_listen_maintenance.h"
#include "d_cmd_set_init_config.h"
#include "d_cmd_set_keep_alive_function.h"
#include "d_cmd_set_lock.h"
#include "d_cmd_set_parallel_listening.h"
#include "d_cmd_set_program.h"
#include "d_cmd_set_screen_lock.h"
#include <utilities/tools/d_utilities_versions.h>
#include "d_wrench_answer_turn.h"
#include <device_panel/device_panel_registration.h>

namespace StahlwilleDevice {

PDeviceStahlwille::PDeviceStahlwille(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
    , m_answerTurn(new DWrenchAnswerTurn(this))
{
    // The maintenance panel registers its own QML types.
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
    DevicePanel::registerReceiverPanelType<BeMaintenanceDeviceStahlwille>(
        "PlgLibDeviceStahlwille", "BeMaintenanceDeviceStahlwille");
}

const char *PDeviceStahlwille::pluginSubTypeName() const
{
    return "";
}

// The constructor does not create this property, so until something sets it getProperty() reports
// it as not found.
QString PDeviceStahlwille::currentProgramProperty()
{
    return QStringLiteral("currentProgId");
}

// The commands of the base are set up first and the signal goes out last, so that the names it
// carries include the ones declared here.
void PDeviceStahlwille::initPluginCommands()
{
    initAbstractCommands();
    declareInstructionCommand(new DCmdListen(this));
    declareInstructionCommand(new DCmdListenMaintenance(this));
    declareInstructionCommand(new DCmdGetPresetData(this));
    declareInstructionCommand(new DCmdSetLock(this));
    declareInstructionCommand(new DCmdSetScreenLock(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdSetKeepAliveFonction(this));
    declareInstructionCommand(new DCmdCheckConnectionWithSerial(this));
    declareInstructionCommand(new DCmdSetInitConfig(this));
    declareInstructionCommand(new DCmdSetParallelListening(this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace StahlwilleDevice
