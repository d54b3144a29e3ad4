#pragma once

#include "device_bench.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

namespace StationTest {

/*!
 * The listening order of a receiver device under test on the scripted
 * driver: the test opens it as a tool does, plays the driver's deliveries
 * ({"frame", "number"}, or the driver's last delivery once more, as its
 * own listening's keep-alive sends it) and closes it.
 *
 * \code
 * DeviceListening listening(bench, deviceId);
 * const auto exchange = listening.open();
 * listening.deliver({ { "+1.50\r", 1 }, DeviceListening::Delivery::again() });
 * QVERIFY(listening.close());
 * \endcode
 */
class DeviceListening
{
public:
    struct Delivery
    {
        QByteArray frame;
        uint number = 0;
        bool repeat = false;

        //! The driver's last delivery once more.
        static Delivery again() { return { QByteArray(), 0, true }; }
    };

    //! The command of the device and the driver is "listenEventsData", stopped by "stopListening".
    DeviceListening(DeviceBench &bench, const QUuid &deviceId);
    ~DeviceListening();

    /*!
     * Sends the listening instruction to the device and waits until the
     * driver below holds the device's order; null when it does not.
     */
    QSharedPointer<DeviceBench::Exchange> open();
    //! Plays \a deliveries on the driver's open listening orders, in order.
    void deliver(const QList<Delivery> &deliveries);
    /*!
     * Stops the device's order, when one is open, and waits for its final
     * reply and for the driver's order to end; false when either did not.
     */
    bool close();

private:
    DeviceBench &m_bench;
    QUuid m_deviceId;
    QSharedPointer<DeviceBench::Exchange> m_exchange;
};

} // namespace StationTest
