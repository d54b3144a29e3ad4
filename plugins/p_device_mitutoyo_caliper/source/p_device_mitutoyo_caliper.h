#pragma once

#include <receiver_device/d_receiver_device_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace MitutoyoCaliperDevice {

/*!
 * The device plug-in of a Mitutoyo U-WAVE receiver, which passes the
 * readings of a wireless caliper to a serial port. It sits above the serial
 * driver (role "driver") and below the caliper tool, and offers one command
 * of its own, "listenEventsData", which turns the driver's bytes into
 * measured values (DCmdListen).
 */
class PDeviceMitutoyoCaliper : public DPluginClass<PDeviceMitutoyoCaliper, ReceiverDevice::DReceiverDevicePlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceMitoyoCaliper")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}", "Plugin Device Mitutoyo Caliper", IPlugin::Device };

    explicit PDeviceMitutoyoCaliper(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

protected:
    QList<DAbstractCommand *> receiverCommands() override;
};

} // namespace MitutoyoCaliperDevice
