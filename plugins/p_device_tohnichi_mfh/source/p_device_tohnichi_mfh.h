#pragma once

#include <receiver_device/d_receiver_device_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TohnichiMfhDevice {

/*!
 * The device plug-in of a Tohnichi R-CM MFH receiver on the serial driver
 * below it (role "driver"). It passes every receiver line up to its tool
 * ("listenEventsData"), writes the tool's judgement back to the wrench
 * ("sendJudgement") and answers the virtual presets of its configuration
 * ("getPresetData"); the commands are the receivers' shared ones.
 */
class PDeviceTohnichiMfh : public DPluginClass<PDeviceTohnichiMfh, ReceiverDevice::DReceiverDevicePlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceTohnichiMfh")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{d922a011-b2ce-452f-9f8f-c53ddc181615}", "Plugin Device TOHNICHI (R-CM MFH)", IPlugin::Device };

    explicit PDeviceTohnichiMfh(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceTohnichiMfh() override;
};

} // namespace TohnichiMfhDevice
