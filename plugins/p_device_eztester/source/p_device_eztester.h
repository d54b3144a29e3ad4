#pragma once

#include <receiver_device/d_receiver_device_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace EzTesterDevice {

/*!
 * The device plug-in of an EzTester torque tester on the serial driver
 * below it (role "driver"), under the EzTester tool. It passes every result
 * line of the tester up to the tool ("listenEventsData", DCmdListenEz),
 * answers the virtual presets of its configuration ("getPresetData",
 * DCmdGetPresetDataEz, on the receivers' shared command) and takes a
 * "sendJudgement" (DCmdSendJudgementEz), which the tester has no use for:
 * it writes nothing.
 */
class PDeviceEzTester : public DPluginClass<PDeviceEzTester, ReceiverDevice::DReceiverDevicePlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceEzTester")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{022e20c5-5578-49c1-b6f6-8af66c395ed1}", "Plugin Device EzTester", IPlugin::Device };

    explicit PDeviceEzTester(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

protected:
    QList<DAbstractCommand *> receiverCommands() override;
};

} // namespace EzTesterDevice
