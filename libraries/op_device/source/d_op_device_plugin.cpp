/*
 * Sets up an Open Protocol device whose flavour is fixed at construction and registers its
 * commands with the plug-in base. The commands get the device as parent, and flavourOf() uses that
 * link to let a command ask which flavour it serves.
 */
#include <op_device/d_op_device_plugin.h>

#include "d_cmd_getDirection.h"
#include "d_cmd_getInfo.h"
#include "d_cmd_getPresetData.h"
#include "d_cmd_listen_events_data.h"
#include "d_cmd_setLock.h"
#include "d_cmd_setProgram.h"
#include <utilities/tools/d_utilities_versions.h>

namespace OpDevice {

DOpDevicePlugin::DOpDevicePlugin(
    Flavour flavour, const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(pluginUuid, pluginName, IPlugin::Device, deviceVersion(), objectUuid, parent, false)
    , m_flavour(flavour)
{
    // Present and empty, so that the instance description names the sub-type.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

DOpDevicePlugin::~DOpDevicePlugin() = default;

quint64 DOpDevicePlugin::deviceVersion()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

DOpDevicePlugin::Flavour DOpDevicePlugin::flavourOf(const QObject *command)
{
    // A null command, a missing parent and a parent of another class all yield a null device here,
    // and the answer is then STANLEY.
    const auto *device = command ? qobject_cast<const DOpDevicePlugin *>(command->parent()) : nullptr;
    return device ? device->flavour() : Flavour::Stanley;
}

const char *DOpDevicePlugin::pluginSubTypeName() const
{
    return "";
}

void DOpDevicePlugin::initPluginCommands()
{
    initAbstractCommands();
    declareInstructionCommand(new DCmdGetInfo(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdSetLock(this));
    declareInstructionCommand(new DCmdGetDirection(this));
    declareInstructionCommand(new DCmdGetPresetData(this));
    declareInstructionCommand(new DCmdListenEventsData(this));
    // Emitted last, so that the names it carries include the commands declared above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace OpDevice
