/*
 * Builds a Device plug-in, version 1.0, on DAbstractPlugin, whose last constructor argument, true,
 * selects the pass-through mode; the subtype name stays empty.
 */
#include <identity_device/d_identity_only_device.h>

#include <utilities/tools/d_utilities_versions.h>

namespace IdentityDevice {

DIdentityOnlyDevice::DIdentityOnlyDevice(
    const QUuid &pluginId, const QString &pluginName, const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(pluginId, pluginName, IPlugin::Device,
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, true)
{
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
}

const char *DIdentityOnlyDevice::pluginSubTypeName() const
{
    return "";
}

void DIdentityOnlyDevice::initPluginCommands()
{
    // Must precede the signal, which carries the command names as they stand when it is emitted.
    initAbstractCommands();
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace IdentityDevice
