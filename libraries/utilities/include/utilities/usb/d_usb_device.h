#pragma once

#include <utilities/utilslib_global.h>

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

/*!
 * \file
 * The record that names a USB device everywhere in the station: an entry of
 * the device register, a hint with which a client describes the device it
 * wants, and the device that the USB device service returns and notifies.
 */

/*!
 * Keys under which USB device records travel in the bus's variant maps.
 * The values are a DUsbDevice or a QList<DUsbDevice> held in the QVariant
 * itself, so every endpoint of one process reads the same type back.
 */
namespace DUsbDeviceKeys {
//! One device: the reply and notifications of the USB device service, "unsubscribe".
constexpr char usbDev[] = "usbDev";
//! One hint record of a "subscribe".
constexpr char hint[] = "hint";
//! A list of hint records of a "subscribe"; it wins over "hint".
constexpr char hintList[] = "hintList";
//! The whole register, the reply of "list".
constexpr char usbList[] = "usbList";
} // namespace DUsbDeviceKeys

/*!
 * A USB device identity, a plain value.
 *
 * A default record has every text null and no device paths. Null and empty
 * differ only when the record is read as a hint: a null field matches
 * anything, an empty one only an empty field. Equality and order treat a
 * null text as equal to an empty one.
 */
class UTILSLIB_EXPORT DUsbDevice
{
public:
    QString serialNumber; //!< the device's serial number
    QString subsystem;    //!< the operating system's device subsystem, such as "tty" or "sound"
    QString busPath;      //!< the device's place on the bus; clients leave it null in hints
    QString vendorId;     //!< the USB vendor identifier
    QString productId;    //!< the USB product identifier, such as "0400"
    QStringList devicePaths; //!< the device nodes, in register order

    /*!
     * Equal when the five texts are equal and the two device path lists hold
     * the same entries, as often each, in any order.
     */
    bool operator==(const DUsbDevice &other) const;
    bool operator!=(const DUsbDevice &other) const { return !(*this == other); }

    /*!
     * A strict order that agrees with equality: by serial number, bus path,
     * subsystem, vendor id, product id and then the sorted device paths, all
     * compared case-sensitively. Two different devices that share a serial
     * number and a bus path are therefore distinct keys of a map.
     */
    bool operator<(const DUsbDevice &other) const;

    //! Whether every text is null or empty and there are no device paths.
    bool isEmpty() const;

    /*!
     * The first device path that holds "/dev/", else the first path, else an
     * empty text: the port a client opens.
     */
    QString portPath() const;

    /*!
     * The one-line identity kept in an element's "usbPath" parameter: serial
     * number, subsystem, vendor id and product id joined by ";".
     */
    QString toUsbPath() const;

    /*!
     * Reads a usbPath text as a hint: the four parts give the serial number,
     * subsystem, vendor id and product id; bus path and device paths stay
     * null. A text that does not split into exactly four parts is no identity:
     * \a ok becomes false and a default record is returned.
     */
    static DUsbDevice fromUsbPath(const QString &text, bool *ok = nullptr);

    /*!
     * The record as a plain variant map with the field names as keys, for
     * places that cannot carry the type itself (QML, JSON). Null texts are
     * left out, so a hint keeps its wildcards through fromVariantMap().
     */
    QVariantMap toVariantMap() const;
    //! The record from toVariantMap()'s form; a missing key gives a null text.
    static DUsbDevice fromVariantMap(const QVariantMap &map);

    /*!
     * Registers the record with the meta-type system as "DUsbDevice" and its
     * list as "QList<DUsbDevice>". The library does it when the application
     * object is created; calling it again is harmless.
     */
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(DUsbDevice)

//! Writes the record's fields on one line, for log lines.
UTILSLIB_EXPORT QDebug operator<<(QDebug debug, const DUsbDevice &device);
