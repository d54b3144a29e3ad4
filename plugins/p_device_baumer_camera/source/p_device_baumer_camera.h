#pragma once

#include <identity_device/d_identity_only_device.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace BaumerCameraDevice {

/*!
 * The parent device of the Baumer VeriSens camera tool. The camera tool
 * speaks raw frames to the TCP driver below this device itself: the device
 * passes everything through (IdentityDevice::DIdentityOnlyDevice).
 */
class PDeviceBaumerCamera : public DPluginClass<PDeviceBaumerCamera, IdentityDevice::DIdentityOnlyDevice>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceBaumer")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{0f4d961a-94e5-4611-886d-7763bace2229}", "Plugin Device Baumer Camera", IPlugin::Device };

    explicit PDeviceBaumerCamera(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
};

} // namespace BaumerCameraDevice
