#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

/*!
 * \file
 * The listener side of the USB device service's notifications.
 */

/*!
 * What a subscriber of the USB device service hears about its device.
 *
 * The service notifies its subscribers by bus commands whose data holds
 * "cmd_success", "orderId" and "usbDev" (a DUsbDevice). A subscriber derives
 * virtually from this interface, overrides the notifications it cares about
 * (each does nothing by default) and binds the three command codes to them
 * on its messenger with declareUsbCommands().
 *
 * The interface holds no data. It is never deleted through a pointer to it,
 * so its destructor is protected and not virtual.
 */
class IUsbListener
{
public:
    //! A subscribed device was connected.
    virtual void onUsbConnect(const QUuid &sender, const QString &code, const QVariantMap &data)
    {
        Q_UNUSED(sender) Q_UNUSED(code) Q_UNUSED(data)
    }
    //! A subscribed device was disconnected.
    virtual void onUsbDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data)
    {
        Q_UNUSED(sender) Q_UNUSED(code) Q_UNUSED(data)
    }
    //! A subscribed device is gone for good: another client reserved it.
    virtual void onUsbPermanentDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data)
    {
        Q_UNUSED(sender) Q_UNUSED(code) Q_UNUSED(data)
    }

    /*!
     * Declares "usbConnect", "usbDisconnect" and "usbPermanentDisconnect" on
     * \a messenger (a DMessenger of the bus), bound to the three operations
     * above in that order. The calls go through the virtual table, so the
     * implementing class's overrides run. When the implementing object is a
     * QObject the handlers go with it, so a messenger that outlives its
     * listener never calls into a deleted object.
     *
     * It is a template so that this library, which the bus is built on, does
     * not depend on the bus. Returns whether all three were declared.
     */
    template<typename Messenger>
    bool declareUsbCommands(const QSharedPointer<Messenger> &messenger)
    {
        if (!messenger)
            return false;
        using Handler = typename Messenger::CommandHandler;
        const QObject *owner = dynamic_cast<const QObject *>(this);
        bool declared = true;
        declared &= messenger->declareCommand(
            QStringLiteral("usbConnect"),
            Handler(owner, [this](const QUuid &sender, const QString &code, const QVariantMap &data) {
                onUsbConnect(sender, code, data);
            }));
        declared &= messenger->declareCommand(
            QStringLiteral("usbDisconnect"),
            Handler(owner, [this](const QUuid &sender, const QString &code, const QVariantMap &data) {
                onUsbDisconnect(sender, code, data);
            }));
        declared &= messenger->declareCommand(
            QStringLiteral("usbPermanentDisconnect"),
            Handler(owner, [this](const QUuid &sender, const QString &code, const QVariantMap &data) {
                onUsbPermanentDisconnect(sender, code, data);
            }));
        return declared;
    }

protected:
    IUsbListener() = default;
    IUsbListener(const IUsbListener &) = default;
    IUsbListener &operator=(const IUsbListener &) = default;
    ~IUsbListener() = default;
};
