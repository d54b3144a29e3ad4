#include "p_device_mitutoyo_caliper.h"

#include "d_cmd_listen.h"
#include "d_utilities_versions.h"

namespace MitutoyoCaliperDevice {

PDeviceMitutoyoCaliper::PDeviceMitutoyoCaliper(const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}")),
        QStringLiteral("Plugin Device Mitutoyo Caliper"), IPlugin::Device,
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
}

QUuid PDeviceMitutoyoCaliper::getPluginId() const
{
    return pluginUuid();
}

QString PDeviceMitutoyoCaliper::getPluginName() const
{
    return pluginName();
}

IPlugin::Type PDeviceMitutoyoCaliper::getPluginType() const
{
    return pluginType();
}

IPlugin *PDeviceMitutoyoCaliper::createInstance(const QUuid &objectId) const
{
    return new PDeviceMitutoyoCaliper(objectId, nullptr);
}

const char *PDeviceMitutoyoCaliper::pluginSubTypeName() const
{
    return "";
}

void PDeviceMitutoyoCaliper::initPluginCommands()
{
    initAbstractCommands();
    declareInstructionCommand(new DCmdListen(this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace MitutoyoCaliperDevice
