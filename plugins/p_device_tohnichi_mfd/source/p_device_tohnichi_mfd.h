#pragma once

#include <receiver_device/d_receiver_device_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TohnichiMfdDevice {

/*!
 * The device plug-in of a Tohnichi R-CM MFD receiver on the serial driver
 * below it (role "driver"). It passes every receiver line up to its tool
 * ("listenEventsData"), writes the tool's judgement back to the wrench
 * ("sendJudgement") and answers the virtual presets of its configuration
 * ("getPresetData"); the commands are the receivers' shared ones.
 */
class PDeviceTohnichiMfd : public DPluginClass<PDeviceTohnichiMfd, ReceiverDevice::DReceiverDevicePlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceTohnichiMfd")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}", "Plugin Device TOHNICHI (R-CM MFD)", IPlugin::Device };

    explicit PDeviceTohnichiMfd(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceTohnichiMfd() override;
};

} // namespace TohnichiMfdDevice
