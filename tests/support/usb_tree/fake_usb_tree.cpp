/*
 * Builds a small imitation of /sys and /dev below a temporary root, so that a device node can look
 * like one that belongs to a USB device. Plugging a device writes its attributes, links the node's
 * major and minor number to its class folder, and adds the by-id link last. Unplugging works the
 * same paths out again from the same description, so it needs the values that were plugged.
 */
#include <test_support/usb_tree/fake_usb_tree.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace StationTest {

namespace {

// The value is followed by a newline, so an empty value still writes one byte and counts as
// written.
bool writeAttribute(const QDir &folder, const QString &name, const QString &value)
{
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(value.toUtf8() + '\n') > 0;
}

// "sys/dev/char/<major>:<minor>" of \a node, relative to the tree's root; empty when it is no character device.
QString charEntry(const QString &node)
{
    struct stat status {};
    if (::stat(QFile::encodeName(node).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return QString();
    // A node with major 1 and minor 3 gives "sys/dev/char/1:3".
    return QStringLiteral("sys/dev/char/%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));
}

QString deviceFolder(const FakeUsbTree::Device &device)
{
    return QStringLiteral("sys/devices/pci0000:00/usb1/%1").arg(device.busPath);
}

} // namespace

FakeUsbTree::FakeUsbTree() = default;

FakeUsbTree::Device FakeUsbTree::device(const QString &linkName, const QString &node, const QString &busPath,
                                        const QString &vendorId, const QString &productId,
                                        const QString &serialNumber, const QString &folder)
{
    Device made;
    made.folder = folder;
    made.linkName = linkName;
    made.node = node;
    made.busPath = busPath;
    made.vendorId = vendorId;
    made.productId = productId;
    made.serialNumber = serialNumber;
    return made;
}

QString FakeUsbTree::plug(const Device &device)
{
    const QDir root(m_root.path());
    const QString entry = charEntry(device.node);
    if (!m_root.isValid() || entry.isEmpty() || device.linkName.isEmpty())
        return QString();

    // The USB device, one interface of it, and the node's class entry below that.
    const QString usbDevice = deviceFolder(device);
    const QString nodeFolder = QStringLiteral("%1/%2:1.0/%3/%4")
                                   .arg(usbDevice, device.busPath, device.folder, QFileInfo(device.node).fileName());
    if (!root.mkpath(nodeFolder) || !root.mkpath(QStringLiteral("sys/dev/char")))
        return QString();
    const QDir attributes(root.filePath(usbDevice));
    // A null serial number leaves the "serial" file out; an empty one that is not null makes a
    // file holding just a newline.
    if (!writeAttribute(attributes, QStringLiteral("idVendor"), device.vendorId)
        || !writeAttribute(attributes, QStringLiteral("idProduct"), device.productId)
        || (!device.serialNumber.isNull()
            && !writeAttribute(attributes, QStringLiteral("serial"), device.serialNumber)))
        return QString();
    // QFile::link() does not replace an existing name, so an entry left by an earlier plug of this
    // node has to go first.
    QFile::remove(root.filePath(entry));
    // The target is relative to the link's own folder, sys/dev/char: three steps up lead back to
    // the root.
    if (!QFile::link(QStringLiteral("../../../%1").arg(nodeFolder), root.filePath(entry)))
        return QString();

    const QString links = QStringLiteral("dev/%1/by-id").arg(device.folder);
    if (!root.mkpath(links))
        return QString();
    const QString link = root.filePath(QStringLiteral("%1/%2").arg(links, device.linkName));
    return QFile::link(device.node, link) ? link : QString();
}

// The result tells only whether the by-id link was removed. The device's whole folder goes,
// including anything else plugged under the same bus path.
bool FakeUsbTree::unplug(const Device &device)
{
    const QDir root(m_root.path());
    const bool linked
        = QFile::remove(root.filePath(QStringLiteral("dev/%1/by-id/%2").arg(device.folder, device.linkName)));
    const QString entry = charEntry(device.node);
    if (!entry.isEmpty())
        QFile::remove(root.filePath(entry));
    QDir(root.filePath(deviceFolder(device))).removeRecursively();
    return linked;
}

} // namespace StationTest
