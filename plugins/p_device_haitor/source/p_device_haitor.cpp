/*
 * Builds a device instance in two separate steps. The constructor hands the identity to the base
 * class and has the QML types registered. The commands are created in initPluginCommands(), which
 * announces their names at its end.
 */
#include "p_device_haitor.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_check_serial_id.h"
#include "d_cmd_connectToDevice.h"
#include "d_cmd_getPresetData.h"
#include "d_cmd_keep_alive.h"
#include "d_cmd_list_programs.h"
#include "d_cmd_listen.h"
#include "d_cmd_send_init_config.h"
#include "d_cmd_set_keep_alive_function.h"
#include "d_cmd_setLock.h"
#include "d_cmd_setProgram.h"
#include "d_cmd_start_detection.h"
#include "d_haitor_channel.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QtQml>

namespace HaitorDevice {

namespace {

const char c_qmlModule[] = "PlgLibDeviceHaitor";

// Every instance's constructor asks for the registration; QML needs it once.
void registerPanelTypes()
{
    // The language runs a local static's initialiser once, and a second thread arriving meanwhile
    // waits for it, so instances built on several threads do not register the types twice.
    static const bool registered = [] {
        qmlRegisterType<BeMaintenanceDeviceHaitor>(c_qmlModule, 1, 0, "BeMaintenanceDeviceHaitor");
        qmlRegisterType<DHaitorChannel>(c_qmlModule, 1, 0, "DHaitorChannel");
        // QML may refer to this type by name, but creating one fails with the text "interface" as
        // its message.
        qmlRegisterUncreatableType<OLM_DHaitorChannel>(
            c_qmlModule, 1, 0, "OLM_DHaitorChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PDeviceHaitor::PDeviceHaitor(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
}

const char *PDeviceHaitor::pluginSubTypeName() const
{
    return "";
}

void PDeviceHaitor::initPluginCommands()
{
    initAbstractCommands();
    // Each command is given this instance; plugin() in the link commands expects to find the
    // device as their parent.
    declareInstructionCommand(new DCmdConnectToDevice(this));
    declareInstructionCommand(new DCmdListen(this));
    declareInstructionCommand(new DCmdGetPresetData(this));
    declareInstructionCommand(new DCmdStartDetection(this));
    declareInstructionCommand(new DCmdSendInitConfig(this));
    declareInstructionCommand(new DCmdListPrograms(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdSetLock(this));
    declareInstructionCommand(new DCmdKeepAlive(this));
    declareInstructionCommand(new DCmdSetKeepAliveFonction(this));
    declareInstructionCommand(new DCmdCheckSerialId(this));
    // The names are read at this moment, so a command declared after this line would be absent
    // from the signal.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace HaitorDevice
