#pragma once

#include <identity_device/d_identity_only_device.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ArtDevice {

/*!
 * The parent device of the ART positioning tool. The tool's instructions
 * go on unchanged to whatever element sits below this device
 * (IdentityDevice::DIdentityOnlyDevice), which answers them.
 */
class PDeviceArt : public DPluginClass<PDeviceArt, IdentityDevice::DIdentityOnlyDevice>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceArt")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{8a762018-5221-4cda-9989-4f3bf14074a5}", "Plugin Device Art", IPlugin::Device };

    explicit PDeviceArt(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
};

} // namespace ArtDevice
