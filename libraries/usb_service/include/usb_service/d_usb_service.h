#pragma once

#include <usb_service/usbwatch_global.h>

#include <utilities/usb/d_usb_device.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

class DMessenger;
class DUsbDeviceWatcher;
class QIODevice;

/*!
 * The station's USB device service: a bus endpoint, "Service USB", that
 * knows the devices of the device register and lets other components find
 * and reserve them by hint.
 *
 * The register is a text file written outside the station, one device per
 * line, every field in double quotes and the fields separated by commas:
 * bus path, vendor id, product id, serial number, then optionally the
 * subsystem and the device nodes. It is read once, when the service is made.
 *
 * Once watchDevices() is called, the USB devices plugged in while the station
 * runs join the register, ahead of the file's devices, and leave it when they
 * are removed (DUsbDeviceWatcher). A device that arrives is handed to the
 * subscriptions it matches that had none yet ("usbConnect"), and its usbPath
 * text answers the last-connected listener; the subscribers of a device that
 * leaves are told ("usbDisconnect") and wait for it to come back.
 *
 * Clients reach the service only over the bus, at serviceId():
 *
 * | instruction | parameters | reply |
 * |---|---|---|
 * | "subscribe" | "hintList" (QList<DUsbDevice>) or "hint" (DUsbDevice); "reserve" (bool); "orderId" | "cmd_success" 1 or 0, "usbDev" |
 * | "unsubscribe" | "usbDev" | "cmd_success" (bool) |
 * | "list" | | "usbList" (QList<DUsbDevice>) |
 * | "listenLastUsbConnected" | "productId" (optional) | {"usbDev": usbPath text} once a device of that product arrives |
 * | "stopListening" | | none |
 *
 * A reserving subscription takes the device away from its earlier
 * subscribers, each of which is sent the Command "usbPermanentDisconnect"
 * with {"cmd_success": true, "orderId", "usbDev"}. A reservation ends only
 * when its holder unsubscribes, and the last-connected listener is stopped
 * only by itself: the service checks the sender of both.
 *
 * The service lives on the thread that made it; the bus hands every
 * instruction to that thread, one at a time. The plug-in manager's relay
 * must exist before the service is made.
 */
class USBWATCH_EXPORT DUsbService : public QObject
{
    Q_OBJECT

public:
    //! One client of the service: a subscription or the last-connected listener.
    struct ClientRegister
    {
        QUuid clientId;         //!< the bus id of the client's messenger
        quint64 orderId = 0;    //!< echoed in the notifications the client gets
        QString productId;      //!< the last-connected listener's product filter; null in subscriptions
        QList<DUsbDevice> hints; //!< what the subscription asked for

        bool operator==(const ClientRegister &other) const;
    };

    //! The service's bus name.
    static QString serviceName();
    //! The service's fixed bus id, {bda37598-42df-4a9a-9786-06da1d4815b6}.
    static QUuid serviceId();

    /*!
     * Makes the process's one service, owned by \a parent, with the register
     * at \a registerFilePath. While a service lives it is returned as it is
     * and the call is logged as an error; once it is destroyed a new one may
     * be made. Returns null when called while the process exits.
     */
    static QPointer<DUsbService> initService(const QString &registerFilePath, QObject *parent);

    //! The register of a station whose configuration directory has none: written there by the system.
    static const QString c_systemRegisterPath;
    /*!
     * The register a station reads: "usb-register.csv" of
     * \a configurationDirectory when it exists, else \a systemPath when that
     * file belongs to this user or to root and nobody else may write it (a
     * register planted in a shared folder by another account is not read:
     * it would hand the station's serial devices to that account's choice).
     * The configuration directory's file otherwise, which then does not
     * exist: the service starts with an empty register.
     */
    static QString stationRegisterPath(const QString &configurationDirectory,
                                       const QString &systemPath = c_systemRegisterPath);

    /*!
     * Reads the register and opens the bus endpoint. When the file cannot be
     * opened or the endpoint cannot join the bus, the service has no
     * endpoint and no devices, and the failure is logged.
     */
    explicit DUsbService(const QString &registerFilePath, QObject *parent = nullptr);
    ~DUsbService() override;

    //! \name Instruction handlers
    //! Each returns whether it handled the instruction (for those that reply: whether the reply went out).
    //! @{
    bool subscribe(quint64 orderId, const QUuid &source, const QString &commandName, const QVariantMap &parameters,
                   int replyTimeoutMs);
    bool unsubscribe(quint64 orderId, const QUuid &source, const QString &commandName,
                     const QVariantMap &parameters, int replyTimeoutMs);
    bool getList(quint64 orderId, const QUuid &source, const QString &commandName, const QVariantMap &parameters,
                 int replyTimeoutMs);
    bool startListenToLastUsbConnected(quint64 orderId, const QUuid &source, const QString &commandName,
                                       const QVariantMap &parameters, int replyTimeoutMs);
    bool stopListenToLastUsbConnected(quint64 orderId, const QUuid &source, const QString &commandName,
                                      const QVariantMap &parameters, int replyTimeoutMs);
    //! @}

    /*!
     * Reserves \a device for \a client alone: the device's earlier
     * subscribers are sent "usbPermanentDisconnect" and \a client becomes its
     * only subscriber and the holder of its reservation.
     */
    void reserve(const DUsbDevice &device, const ClientRegister &client);

    //! Sends the Command \a code about \a device to one client.
    void sendNotification(const QString &code, const QUuid &destination, quint64 orderId, const DUsbDevice &device);
    //! Sends the Command \a code about \a device to each of \a clients, in list order.
    void sendNotification(const QString &code, const QList<ClientRegister> &clients, const DUsbDevice &device);

    /*!
     * Whether \a device matches \a hint: every non-null text of the hint
     * equals the device's (an empty text asks for an empty field), and every
     * device path of the hint is among the device's.
     */
    static bool isHintMatching(const DUsbDevice &device, const DUsbDevice &hint);
    //! Whether at least one of \a hints matches; an empty list matches nothing.
    static bool isHintMatching(const DUsbDevice &device, const QList<DUsbDevice> &hints);

    //! Whether the register holds a device of the "sound" subsystem.
    bool isSoundAvailable() const;

    /*!
     * Watches the USB devices plugged in under the device tree \a rootPath
     * ("/" on a station): those present now join the register at once,
     * later ones as they come and go. A service whose register file could
     * not be read gets its bus endpoint here, its register then holding the
     * detected devices alone. Called once; returns whether the devices can
     * be watched.
     */
    bool watchDevices(const QString &rootPath = QStringLiteral("/"));
    //! The watcher of watchDevices(); null before.
    DUsbDeviceWatcher *deviceWatcher() const { return m_watcher; }

    //! \name State, as the instructions left it
    //! @{
    QString registerFilePath() const { return m_registerFilePath; }
    //! Whether the service has a bus endpoint.
    bool hasEndpoint() const { return !m_messenger.isNull(); }
    //! The register, in file order.
    QList<DUsbDevice> devices() const { return m_devices; }
    //! The subscribers of \a device, in the order they subscribed.
    QList<ClientRegister> subscribers(const DUsbDevice &device) const { return m_subscriptions.value(device); }
    //! The holder of \a device's reservation; a default record when it is free.
    ClientRegister reservationHolder(const DUsbDevice &device) const { return m_reservations.value(device); }
    //! The subscriptions that no register device matched, in arrival order.
    QList<ClientRegister> pendingSubscriptions() const { return m_pendingSubscriptions; }
    //! The listener of the last connected device; a default record when there is none.
    ClientRegister lastUsbListener() const { return m_lastUsbListener; }
    //! @}

signals:
    //! Sound availability changed: a sound device was plugged in, or the last one removed.
    void sigUpdateSoundStatus(bool status);

private:
    bool openEndpoint();
    void readRegister(QIODevice &file);
    //! A detected device joins the register and is handed to the clients waiting for it.
    void addDevice(const DUsbDevice &device);
    //! A detected device leaves the register; its subscribers are told and wait for it again.
    void removeDevice(const DUsbDevice &device);
    //! Files \a client as waiting for a device, in place of an earlier wait of the same client for the same hints.
    void addPending(const ClientRegister &client);
    //! Answers the last-connected listener with \a device when it asked for its product.
    void answerLastUsbListener(const DUsbDevice &device);

    QSharedPointer<DMessenger> m_messenger;
    QList<DUsbDevice> m_devices;
    QMap<DUsbDevice, QList<ClientRegister>> m_subscriptions;
    QList<DUsbDevice> m_soundDevices;
    QMap<DUsbDevice, ClientRegister> m_reservations;
    QList<ClientRegister> m_pendingSubscriptions;
    QString m_registerFilePath;
    ClientRegister m_lastUsbListener;
    //! The detected devices lead the register: m_devices' first m_detectedCount entries.
    int m_detectedCount = 0;
    DUsbDeviceWatcher *m_watcher = nullptr;
};
