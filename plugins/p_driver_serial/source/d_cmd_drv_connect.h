#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <utilities/usb/d_usb_device.h>

namespace SerialDriver {

/*!
 * The serial driver's "connect", stopped by "disconnect": finds the
 * element's device and has the worker open it, then reports the link as
 * "connected" for as long as the order runs.
 *
 * The device comes from the element parameter "usbPath": "bluetooth" for
 * the station's Bluetooth controller, else a USB identity "serial;subsystem;
 * vendor;product", which the USB device service ("subscribe", under this
 * order's id) turns into the device's /dev path. The serial settings are
 * the command's parameters; a configured "baud_rate" of the element wins.
 *
 * The worker's "connect" is held open as a subscription: a link lost later
 * ends the order, and stopping the order always closes the port. The
 * first outcome is published whatever it is; later, only a change. A
 * malformed "usbPath" is logged and nothing is sent.
 *
 * An order whose device was not there when it asked (or whose port would
 * not open) waits for it: when the service tells that the device is
 * plugged in, takeDeviceArrived() opens it, and the link comes up under
 * the same order.
 */
class DCmdDrvConnect : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvConnect(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvConnect(QObject *parent);

    bool executeTheCommand() override;
    //! Stops the worker's "connect" and, while it ran, asks the worker for "disconnect"; then finishes.
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The hint that the USB identity \a usbPath names; false in \a ok when it has not four parts.
    static DUsbDevice hintFromUsbPath(const QString &usbPath, bool *ok);
    //! The first of \a device's paths that holds "/dev/", empty when none does.
    static QString devicePathOf(const DUsbDevice &device);

    /*!
     * The USB device service's "usbConnect" for this order: the device it
     * waits for is there. Opens it unless the link is up already.
     */
    void takeDeviceArrived(const QVariantMap &notification);

private:
    bool cbSubscribeReply(quint64 instructionId, const QVariantMap &reply);
    //! Has the worker open the device "usbDev" of \a reply, the answer of \a instructionId (0 for a notification).
    bool openDevice(quint64 instructionId, const QVariantMap &reply);
    bool cbConnectReply(quint64 instructionId, const QVariantMap &reply);
    bool cbDisconnectReply(quint64 instructionId, const QVariantMap &reply);
    //! The serial settings for the worker's "connect" to \a devicePath.
    QVariantMap connectParameters(const QString &devicePath);
    quint64 sendConnect(const QVariantMap &parameters, int timeoutMs);

    bool m_connected = false;
    //! Whether the worker told an outcome yet.
    bool m_answered = false;
    quint64 m_connectInstructionId = 0;
    DUsbDevice m_usbDevice;
};

} // namespace SerialDriver
