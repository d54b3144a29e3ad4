/*
 * Sets up a simulated wrench behind a pseudo-terminal and lets the real USB service and serial
 * driver find it. start() builds the chain from the bottom up: simulator, register file, USB
 * service, plug-ins, then the device on its driver. record() makes a line for the simulator to
 * send, and events() picks out what a listening tool received from it.
 */
#include "serial_wrench_bench.h"

#include <utilities/usb/d_usb_device.h>
#include <usb_service/d_usb_service.h>
#include <test_support/plugin_files.h>

#include <QFile>

namespace StahlwilleTest {

namespace {

const QUuid c_stahlwilleId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));
const QUuid c_serialDriverId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
//! The pty's identity in the USB register, and the driver's "usbPath" naming it.
const QString c_usbPath = QStringLiteral("STW01;tty;0403;6001");

} // namespace

SerialWrenchBench::SerialWrenchBench(const QByteArray &serialId)
    : m_serialId(serialId)
{
}

SerialWrenchBench::~SerialWrenchBench() = default;

bool SerialWrenchBench::start(const QUuid &deviceId, const QVariantMap &deviceParameters)
{
    DUsbDevice::registerMetaTypes();
    if (!m_root.isValid() || !m_line.isValid())
        return false;
    // wrench() dereferences this pointer, so it may be called only once start() has come this far.
    m_wrench = std::make_unique<WrenchSimulator>(m_line, m_serialId);

    QFile registerFile(m_root.filePath(QStringLiteral("usb-register.csv")));
    if (!registerFile.open(QIODevice::WriteOnly))
        return false;
    // The row holds the four values of c_usbPath in another order and ends with the slave side's
    // name, which is how the driver's path leads to the pty.
    registerFile.write("\"1-1.4\",\"0403\",\"6001\",\"STW01\",\"tty\",\"/sys/devices/1-1.4\",\""
        + m_line.slaveName().toUtf8() + "\"\n");
    // Closing writes out the buffered row before the service is given the file.
    registerFile.close();
    m_service = DUsbService::initService(registerFile.fileName(), &m_serviceOwner);
    if (!m_service)
        return false;

    if (!m_station.start(StationTest::pluginFiles(
            { QStringLiteral("plgn_device_stahlwille"), QStringLiteral("plgn_driver_serial") })))
        return false;
    return m_station.addDeviceOnDriver(c_stahlwilleId, deviceId, c_serialDriverId,
        { { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("usbPath"), c_usbPath } } } },
        deviceParameters);
}

QByteArray SerialWrenchBench::record(const QByteArray &key)
{
    // Fields count from 0, so "R1" is field 0 and the key field 10; a comma inside the key would
    // shift the fields after it.
    return "R1,125,200,10,-3,305,450,20,-20,x," + key + ",ok,Mode A,Click,NM";
}

QList<QVariantMap> SerialWrenchBench::events(const StationTest::DeviceBench::Exchange &listening)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : listening.replies) {
        const QVariantMap event = reply.value(QStringLiteral("eventData")).toMap();
        // Replies without event data are skipped, and an event equal to the last one found counts
        // as its repeat. Records that a test wants to tell apart therefore need different keys.
        if (!event.isEmpty() && (found.isEmpty() || found.last() != event))
            found << event;
    }
    return found;
}

} // namespace StahlwilleTest
