/*
 * Stands in for a USB serial adapter by pairing a pseudo terminal with a register file that names
 * the terminal's slave as the adapter's device node. start() has to come first: it writes the file
 * and hands it to the USB service. The driver and element maps then name the adapter by the same
 * values as the file's entry, and the wait functions watch the slave's unread bytes to learn when
 * the other side has read.
 */
#include <test_support/serial_link/serial_device_link.h>

#include <utilities/usb/d_usb_device.h>
#include <usb_service/d_usb_service.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QUuid>

namespace StationTest {

namespace {

//! The adapter's serial number, kind, vendor and product, as a driver element names it.
const QString c_usbPath = QStringLiteral("SERLINK1;tty;0403;6001");

} // namespace

SerialDeviceLink::SerialDeviceLink() = default;

SerialDeviceLink::~SerialDeviceLink() = default;

bool SerialDeviceLink::start()
{
    DUsbDevice::registerMetaTypes();
    if (!m_root.isValid() || !m_terminal.isValid())
        return false;
    QFile registerFile(m_root.filePath(QStringLiteral("usb-register.csv")));
    if (!registerFile.open(QIODevice::WriteOnly))
        return false;
    // The vendor, product, serial number and kind must agree with c_usbPath, which names this
    // entry.
    registerFile.write("\"1-1.4\",\"0403\",\"6001\",\"SERLINK1\",\"tty\",\"/sys/devices/1-1.4\",\""
        + m_terminal.slaveName().toUtf8() + "\"\n");
    // Closing flushes the buffered line, so the service finds the whole entry when it reads the
    // file by name.
    registerFile.close();
    m_service = DUsbService::initService(registerFile.fileName(), &m_serviceOwner);
    return isValid();
}

bool SerialDeviceLink::isValid() const
{
    return m_terminal.isValid() && m_service;
}

QUuid SerialDeviceLink::driverPluginId()
{
    return QUuid(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
}

QVariantMap SerialDeviceLink::driverParameters() const
{
    return { { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("usbPath"), c_usbPath } } } };
}

QVariantMap SerialDeviceLink::elementSettings() const
{
    return { { QStringLiteral("parameters"),
        QVariantList { QVariantMap {
            { QStringLiteral("id"), QStringLiteral("usbPath") }, { QStringLiteral("value"), c_usbPath } } } } };
}

bool SerialDeviceLink::waitUntilRead(int timeoutMs) const
{
    return waitUntil([this] { return m_terminal.unreadBytes() == 0; }, timeoutMs);
}

bool SerialDeviceLink::probeUntil(const QByteArray &probe, const std::function<bool()> &arrived, int timeoutMs)
{
    return waitUntil(
        [&] {
            if (arrived())
                return true;
            // The next probe waits until the last one was read, so probes don't pile up in the
            // terminal. A count of -1, when it can't be taken, sends nothing either.
            if (m_terminal.unreadBytes() == 0)
                m_terminal.write(probe);
            return false;
        },
        timeoutMs);
}

} // namespace StationTest
