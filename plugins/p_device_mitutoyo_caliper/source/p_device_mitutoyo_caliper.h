#pragma once

#include <receiver_device/d_receiver_device_plugin.h>

namespace MitutoyoCaliperDevice {

/*!
 * The device plug-in of a Mitutoyo U-WAVE receiver, which passes the
 * readings of a wireless caliper to a serial port. It sits above the serial
 * driver (role "driver") and below the caliper tool, and offers one command
 * of its own, "listenEventsData", which turns the driver's bytes into
 * measured values (DCmdListen).
 */
class PDeviceMitutoyoCaliper : public ReceiverDevice::DReceiverDevicePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceMitoyoCaliper")
    Q_INTERFACES(IPlugin)

public:
    explicit PDeviceMitutoyoCaliper(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    QUuid getPluginId() const;
    QString getPluginName() const;
    IPlugin::Type getPluginType() const;

    IPlugin *createInstance(const QUuid &objectId) const override;

protected:
    QList<DAbstractCommand *> receiverCommands() override;
};

} // namespace MitutoyoCaliperDevice
