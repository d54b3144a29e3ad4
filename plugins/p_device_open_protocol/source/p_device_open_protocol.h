#pragma once

#include <op_device/d_op_device_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace OpenProtocolDevice {

/*!
 * The device plug-in of any tightening controller that speaks Open
 * Protocol, reached through the Open Protocol driver below it. Its
 * operation type "opType" chooses between jobs and parameter sets.
 */
class PDeviceOpenProtocol : public DPluginClass<PDeviceOpenProtocol, OpDevice::DOpDevicePlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceOpenProtocol")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{e3fdc89c-463e-4cf8-a94e-032112d0daa1}", "Plugin Device OPEN PROTOCOL", IPlugin::Device };

    explicit PDeviceOpenProtocol(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceOpenProtocol() override;
};

} // namespace OpenProtocolDevice
