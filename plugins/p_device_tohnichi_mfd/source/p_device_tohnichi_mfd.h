#pragma once

#include <receiver_device/d_receiver_device_plugin.h>

namespace TohnichiMfdDevice {

/*!
 * The device plug-in of a Tohnichi R-CM MFD receiver on the serial driver
 * below it (role "driver"). It passes every receiver line up to its tool
 * ("listenEventsData"), writes the tool's judgement back to the wrench
 * ("sendJudgement") and answers the virtual presets of its configuration
 * ("getPresetData"); the commands are the receivers' shared ones.
 */
class PDeviceTohnichiMfd : public ReceiverDevice::DReceiverDevicePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceTohnichiMfd")
    Q_INTERFACES(IPlugin)

public:
    explicit PDeviceTohnichiMfd(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceTohnichiMfd() override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;
};

} // namespace TohnichiMfdDevice
