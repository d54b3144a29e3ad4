#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>
#include <utilities/usb/i_usb_listener.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace SerialDriver {

/*!
 * The serial driver: one serial link (a USB serial adapter found through
 * the USB device service, or the Bluetooth controller) under the station's
 * serial-frame devices, carried by DWorkerSerial.
 *
 * Besides "init" it answers "connect" (stopped by "disconnect"),
 * "listenEventsData" (stopped by "stopListening"), "write",
 * "closeConnection", "setKeepAliveFonction", "changeDevicePath" and
 * "setParallelListening".
 *
 * When the USB device service tells that the device of a running connect
 * order is gone ("usbDisconnect", or "usbPermanentDisconnect" when another
 * client reserved it), that order is stopped as by its "disconnect". When
 * it tells that the device a connect order waits for is there
 * ("usbConnect": plugged in after the order found none), the order opens
 * it, as it opens the device the service named at once. Only the service's
 * own notifications count, and only about connect orders.
 */
class PDriverSerial : public DPluginClass<PDriverSerial, DAbstractDriverPlugin>, public virtual IUsbListener
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverSerial")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}", "Plugin SERIAL Driver", IPlugin::Driver };

    explicit PDriverSerial(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    //! The bus id of the USB device service, the only sender of USB notifications.
    static QUuid usbServiceId();

    void onUsbConnect(const QUuid &sender, const QString &code, const QVariantMap &data) override;
    void onUsbDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data) override;
    void onUsbPermanentDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data) override;

protected:
    QList<DAbstractCommand *> driverCommands() override;
    //! Whether \a sender is the USB device service and \a data names a running connect order; logs when not.
    bool isServiceWordAboutAConnection(const QUuid &sender, const QString &code, const QVariantMap &data) const;
    DAbstractWorker *makeWorker(const QString &name) override;
    void declareBusCommands() override;
};

} // namespace SerialDriver
