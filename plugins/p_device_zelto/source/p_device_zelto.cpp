#include "p_device_zelto.h"

#include "d_cmd_getValues.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_setMode.h"
#include "d_cmd_setProgram.h"
#include <utilities/tools/d_utilities_versions.h>

namespace ZeltoDevice {

PDeviceZELTO::PDeviceZELTO(const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral("{4c7376f9-f300-45ae-944d-1cb059074ba5}")),
        QStringLiteral("Plugin Device ZELTO"), IPlugin::Device,
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

QUuid PDeviceZELTO::getPluginId() const
{
    return pluginUuid();
}

QString PDeviceZELTO::getPluginName() const
{
    return pluginName();
}

IPlugin::Type PDeviceZELTO::getPluginType() const
{
    return pluginType();
}

IPlugin *PDeviceZELTO::createInstance(const QUuid &objectId) const
{
    return new PDeviceZELTO(objectId, nullptr);
}

const char *PDeviceZELTO::pluginSubTypeName() const
{
    return "";
}

void PDeviceZELTO::initPluginCommands()
{
    initAbstractCommands();
    declareInstructionCommand(new DCmdSetMode(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdListenEventsData(this));
    declareInstructionCommand(new DCmdGetValues(this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace ZeltoDevice
