#pragma once

#include <QString>
#include <QTemporaryDir>

namespace StationTest {

/*!
 * A device tree of a test's own, in which USB devices are plugged in and
 * removed while the station runs, as udev and the kernel show them: a link
 * in "dev/<kind>/by-id" naming a device node, and the USB device's
 * attributes in "sys", reached from the node's "sys/dev/char/<major>:<minor>"
 * entry. The station's device watcher is pointed at rootPath().
 *
 * The node is a real character device of this machine, which the code
 * under test opens: the slave side of a pseudo-terminal for a serial
 * adapter or a scanner, /dev/null for a device nobody reads. Two devices
 * of one tree cannot share a node.
 */
class FakeUsbTree
{
public:
    //! One USB device of the tree.
    struct Device
    {
        QString folder = QStringLiteral("serial"); //!< "serial", "input" or "snd": which by-id folder links it
        QString linkName;                          //!< the link's name in that folder
        QString node;                              //!< the character device the link names
        QString busPath = QStringLiteral("1-1.4"); //!< the USB device's kernel name
        QString vendorId;
        QString productId;
        QString serialNumber; //!< none written when null
    };

    //! A device linked as \a linkName in the by-id folder \a folder, its node \a node.
    static Device device(const QString &linkName, const QString &node, const QString &busPath, const QString &vendorId,
                         const QString &productId, const QString &serialNumber,
                         const QString &folder = QStringLiteral("serial"));

    FakeUsbTree();

    bool isValid() const { return m_root.isValid(); }
    QString rootPath() const { return m_root.path(); }

    /*!
     * Plugs \a device in: its USB attributes and node entry under "sys",
     * then its by-id link (created in that order, as udev does). Returns
     * the link's path; empty on failure.
     */
    QString plug(const Device &device);
    //! Removes \a device's link, then its entries under "sys"; whether the link was there.
    bool unplug(const Device &device);

private:
    QTemporaryDir m_root;
};

} // namespace StationTest
