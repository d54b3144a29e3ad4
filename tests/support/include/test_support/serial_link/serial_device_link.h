#pragma once

#include <test_support/pseudo_terminal.h>
#include <test_support/wait_helpers.h>

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

class DUsbService;

namespace StationTest {

/*!
 * A serial device's line as the station's serial driver finds it: a
 * pseudo-terminal pair whose slave side the USB device service of this
 * process lists as an adapter. A driver element made with
 * driverParameters() opens that slave on "connect"; the test plays the
 * device on terminal().
 *
 * \code
 * SerialDeviceLink link;
 * link.start(); // once the station's bus is up
 * bench.addDeviceOnDriver(devicePluginId, deviceId, SerialDeviceLink::driverPluginId(), link.driverParameters());
 * link.terminal().write("01A+0012.30\r");
 * \endcode
 *
 * The service is one per process: make one link per test program.
 */
class SerialDeviceLink
{
public:
    SerialDeviceLink();
    ~SerialDeviceLink();
    SerialDeviceLink(const SerialDeviceLink &) = delete;
    SerialDeviceLink &operator=(const SerialDeviceLink &) = delete;

    //! Lists the line in the USB device service, which joins the bus; false when it could not.
    bool start();
    //! Whether the pair is open and the service lists it.
    bool isValid() const;
    //! The plug-in id of the serial driver (plgn_driver_serial).
    static QUuid driverPluginId();
    //! The parameters of a serial driver element that opens this line.
    QVariantMap driverParameters() const;
    //! The same parameters as an element file holds them, entries by id: the settings of a serial driver element.
    QVariantMap elementSettings() const;
    PseudoTerminal &terminal() { return m_terminal; }
    //! Runs the event loop until the code under test has read everything written on the line.
    bool waitUntilRead(int timeoutMs = c_eventuallyMs) const;
    /*!
     * Writes \a probe, and again each time the code under test has read it,
     * until \a arrived tells that one came through: a listening that was
     * just asked for is open down to the port then. The test leaves the
     * probe's results out of what it checks, since more than one may come.
     */
    bool probeUntil(const QByteArray &probe, const std::function<bool()> &arrived, int timeoutMs = c_eventuallyMs);

private:
    QTemporaryDir m_root;
    PseudoTerminal m_terminal;
    QObject m_serviceOwner;
    QPointer<DUsbService> m_service;
};

} // namespace StationTest
