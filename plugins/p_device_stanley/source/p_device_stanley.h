#pragma once

#include <op_device/d_op_device_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace StanleyDevice {

/*!
 * The device plug-in of a STANLEY tightening controller, reached through
 * the Open Protocol driver below it.
 */
class PDeviceStanley : public DPluginClass<PDeviceStanley, OpDevice::DOpDevicePlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceStanley")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}", "Plugin Device STANLEY", IPlugin::Device };

    explicit PDeviceStanley(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceStanley() override;
};

} // namespace StanleyDevice
