#pragma once

#include <usb_service/usbwatch_global.h>

#include <utilities/usb/d_usb_device.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;
class QTimer;

/*!
 * Watches the USB devices plugged into the station while it runs.
 *
 * The devices are the links that udev keeps in the by-id folders of the
 * device tree: "dev/serial/by-id" (subsystem "tty"), "dev/input/by-id"
 * ("input") and "dev/snd/by-id" ("sound"), each link naming one device
 * node. A node is followed to its USB device through the kernel's table of
 * character devices, "sys/dev/char/<major>:<minor>", and the USB device's
 * "idVendor", "idProduct" and "serial" attributes give the record its
 * identity; the USB device's kernel name ("1-1.4") is its bus path. The
 * record's device paths are the node, then the link.
 *
 * A link whose node is gone, or whose node is no USB device, is no device.
 * Every folder is watched (or, while it does not exist, its nearest parent
 * that does), and a change is read a short settling time later, so the
 * several steps in which udev adds or removes a device come as one change.
 *
 * A device unplugged and plugged in again within that time reads as it did
 * before, but it is another device for whoever held it open: what was open
 * went with the old one. The watcher therefore notes every link removed
 * from a watched folder as it goes, and a link removed since the last
 * reading is told as the device leaving, then, if it is back, arriving,
 * however quickly it came back.
 *
 * The tree's root is "/" on a station; tests point it at a folder of
 * their own and add and remove links there while the station runs.
 *
 * The watcher lives on the thread that made it; its signals come there.
 */
class USBWATCH_EXPORT DUsbDeviceWatcher : public QObject
{
    Q_OBJECT

public:
    //! How long a change settles before the folders are read, in milliseconds.
    static constexpr int c_settlingMs = 100;

    //! A watcher on the tree under \a rootPath; nothing is read before start().
    explicit DUsbDeviceWatcher(const QString &rootPath = QStringLiteral("/"), QObject *parent = nullptr);
    ~DUsbDeviceWatcher() override;

    QString rootPath() const { return m_rootPath; }

    /*!
     * Reads the devices present now, without signals, and watches the
     * folders from then on. Returns whether the folders can be watched; the
     * devices are read either way.
     */
    bool start();

    //! The devices present as last read, in the order of their links' names.
    QList<DUsbDevice> devices() const { return m_devices.values(); }

    /*!
     * Reads the folders now rather than after the settling time, and
     * signals what changed. start() must have been called.
     */
    void rescan();

signals:
    //! \a device was plugged in (or its link came back).
    void deviceArrived(const DUsbDevice &device);
    //! \a device, as it was last read, was removed.
    void deviceLeft(const DUsbDevice &device);

private:
    //! The devices of the tree now, keyed by their links.
    QMap<QString, DUsbDevice> readDevices() const;
    //! The record of the device that \a linkPath names, or an empty one.
    DUsbDevice readDevice(const QString &linkPath, const QString &subsystem) const;
    //! Watches each by-id folder, or its nearest existing parent.
    void watchFolders();
    //! Takes the folders' queued changes: notes the links removed, and starts the settling time.
    void takeChanges();

    QString m_rootPath;
    QMap<QString, DUsbDevice> m_devices;
    //! The kernel's change notices of the watched folders (inotify); -1 when none could be had.
    int m_notices = -1;
    QSocketNotifier *m_noticesReady = nullptr;
    //! The watched folders, by their watch descriptors.
    QHash<int, QString> m_folders;
    //! The links removed from a watched folder since the last reading.
    QSet<QString> m_removedLinks;
    QTimer *m_settling = nullptr;
    bool m_started = false;
};
