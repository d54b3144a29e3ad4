/*
 * Gives the USB device record its equality, its order, and its text, map, stream and debug forms.
 * Equality and order both treat null and empty texts alike and ignore the order of the device
 * paths, so two records are equal exactly when neither sorts before the other. The map and the
 * stream carry all six fields, while the text form carries four and leaves out the bus path and
 * the device paths. The type is registered when the application starts.
 */
#include <utilities/usb/d_usb_device.h>

#include <QCoreApplication>
#include <QDataStream>

#include <algorithm>

namespace {

constexpr char serialNumberKey[] = "serialNumber";
constexpr char subsystemKey[] = "subsystem";
constexpr char busPathKey[] = "busPath";
constexpr char vendorIdKey[] = "vendorId";
constexpr char productIdKey[] = "productId";
constexpr char devicePathsKey[] = "devicePaths";
constexpr QChar usbPathSeparator = QLatin1Char(';');

// The list is taken by value, so the record's own order, which portPath() relies on, is not
// disturbed.
QStringList sortedPaths(QStringList paths)
{
    paths.sort(Qt::CaseSensitive);
    return paths;
}

// QString compares a null text equal to an empty one, which is what the
// record's equality asks for; the order below relies on the same property.
int compareTexts(const QString &left, const QString &right)
{
    return left.compare(right, Qt::CaseSensitive);
}

// Null texts are left out and empty ones are kept, so textOrNull() can restore the difference when
// the map is read back.
void insertUnlessNull(QVariantMap &map, const char *key, const QString &value)
{
    if (!value.isNull())
        map.insert(QLatin1String(key), value);
}

QString textOrNull(const QVariantMap &map, const char *key)
{
    const auto found = map.constFind(QLatin1String(key));
    return found == map.constEnd() ? QString() : found->toString();
}

} // namespace

// Found by the meta-type system's stream helpers, so that a record inside a
// QVariant can be saved and loaded like the built-in types.
static QDataStream &operator<<(QDataStream &stream, const DUsbDevice &device)
{
    // The order of the fields is the stored format: the reading operator below must use the same
    // one, and changing it makes earlier data unreadable.
    return stream << device.serialNumber << device.subsystem << device.busPath << device.vendorId
                  << device.productId << device.devicePaths;
}

static QDataStream &operator>>(QDataStream &stream, DUsbDevice &device)
{
    return stream >> device.serialNumber >> device.subsystem >> device.busPath >> device.vendorId
                  >> device.productId >> device.devicePaths;
}


bool DUsbDevice::operator==(const DUsbDevice &other) const
{
    return serialNumber == other.serialNumber && subsystem == other.subsystem && busPath == other.busPath
        && vendorId == other.vendorId && productId == other.productId
        && sortedPaths(devicePaths) == sortedPaths(other.devicePaths);
}

bool DUsbDevice::operator<(const DUsbDevice &other) const
{
    // The first text that differs decides. The comparison is by character and not by number: with
    // equal serial numbers, bus path "1-10" sorts before "1-2", because '1' is less than '2' at
    // the third character.
    const int texts[] = {
        compareTexts(serialNumber, other.serialNumber), compareTexts(busPath, other.busPath),
        compareTexts(subsystem, other.subsystem),       compareTexts(vendorId, other.vendorId),
        compareTexts(productId, other.productId),
    };
    for (int result : texts) {
        if (result != 0)
            return result < 0;
    }

    // Reached only when all five texts are equal. When one sorted list is the beginning of the
    // other, the shorter one comes first.
    const QStringList mine = sortedPaths(devicePaths);
    const QStringList theirs = sortedPaths(other.devicePaths);
    return std::lexicographical_compare(mine.cbegin(), mine.cend(), theirs.cbegin(), theirs.cend(),
                                        [](const QString &a, const QString &b) { return compareTexts(a, b) < 0; });
}

// Null and empty texts both count as empty, but a path list holding a single empty text does not.
bool DUsbDevice::isEmpty() const
{
    return serialNumber.isEmpty() && subsystem.isEmpty() && busPath.isEmpty() && vendorId.isEmpty()
        && productId.isEmpty() && devicePaths.isEmpty();
}

// Takes the first path containing "/dev/" in the list's own order, or else the first path of all;
// an empty list gives a null string.
QString DUsbDevice::portPath() const
{
    for (const QString &path : devicePaths) {
        if (path.contains(QLatin1String("/dev/")))
            return path;
    }
    return devicePaths.value(0);
}

// Serial number "A1", an empty subsystem, vendor "1a2b" and product "3c4d" give "A1;;1a2b;3c4d";
// the empty field keeps its place.
QString DUsbDevice::toUsbPath() const
{
    return QStringList{serialNumber, subsystem, vendorId, productId}.join(usbPathSeparator);
}

DUsbDevice DUsbDevice::fromUsbPath(const QString &text, bool *ok)
{
    // Empty parts are kept, so an empty field still counts towards the four. An empty text is one
    // part and is refused, as is a text with a fifth part; the result is then an empty record.
    const QStringList parts = text.split(usbPathSeparator, Qt::KeepEmptyParts);
    const bool valid = parts.size() == 4;
    if (ok)
        *ok = valid;
    DUsbDevice hint;
    if (valid) {
        hint.serialNumber = parts.at(0);
        hint.subsystem = parts.at(1);
        hint.vendorId = parts.at(2);
        hint.productId = parts.at(3);
    }
    return hint;
}

QVariantMap DUsbDevice::toVariantMap() const
{
    QVariantMap map;
    insertUnlessNull(map, serialNumberKey, serialNumber);
    insertUnlessNull(map, subsystemKey, subsystem);
    insertUnlessNull(map, busPathKey, busPath);
    insertUnlessNull(map, vendorIdKey, vendorId);
    insertUnlessNull(map, productIdKey, productId);
    // An empty list is left out, and the missing key reads back as an empty list.
    if (!devicePaths.isEmpty())
        map.insert(QLatin1String(devicePathsKey), devicePaths);
    return map;
}

DUsbDevice DUsbDevice::fromVariantMap(const QVariantMap &map)
{
    DUsbDevice device;
    device.serialNumber = textOrNull(map, serialNumberKey);
    device.subsystem = textOrNull(map, subsystemKey);
    device.busPath = textOrNull(map, busPathKey);
    device.vendorId = textOrNull(map, vendorIdKey);
    device.productId = textOrNull(map, productIdKey);
    device.devicePaths = map.value(QLatin1String(devicePathsKey)).toStringList();
    return device;
}

// QVariant writes the registered name of a custom type into a stream, so renaming one here would
// make earlier saved data unreadable. The stream operators have to be declared above this point.
void DUsbDevice::registerMetaTypes()
{
    qRegisterMetaType<DUsbDevice>("DUsbDevice");
    qRegisterMetaType<QList<DUsbDevice>>("QList<DUsbDevice>");
    qRegisterMetaTypeStreamOperators<DUsbDevice>("DUsbDevice");
    qRegisterMetaTypeStreamOperators<QList<DUsbDevice>>("QList<DUsbDevice>");
}

// Every process that loads the library knows both names before any record
// crosses a queued connection or a QVariant.
static void registerUsbDeviceMetaTypes()
{
    DUsbDevice::registerMetaTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerUsbDeviceMetaTypes)

QDebug operator<<(QDebug debug, const DUsbDevice &device)
{
    // Restores the caller's spacing on return, so nospace() does not affect what is printed after
    // the record.
    QDebugStateSaver saver(debug);
    debug.nospace() << "DUsbDevice(serialNumber=" << device.serialNumber << ", subsystem=" << device.subsystem
                    << ", busPath=" << device.busPath << ", vendorId=" << device.vendorId
                    << ", productId=" << device.productId << ", devicePaths=" << device.devicePaths << ')';
    return debug;
}
