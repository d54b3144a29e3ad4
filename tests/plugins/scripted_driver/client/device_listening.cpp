/*
 * Plays one listening order from both ends: the instruction goes to the device through the bench,
 * while the deliveries and the checks go to the scripted driver below it. open() keeps the
 * exchange that close() later stops.
 */
#include "device_listening.h"

#include "scripted_driver.h"

#include <test_support/wait_helpers.h>

namespace StationTest {

namespace {

const QString c_listen = QStringLiteral("listenEventsData");

} // namespace

DeviceListening::DeviceListening(DeviceBench &bench, const QUuid &deviceId)
    : m_bench(bench)
    , m_deviceId(deviceId)
{
}

DeviceListening::~DeviceListening() = default;

QSharedPointer<DeviceBench::Exchange> DeviceListening::open()
{
    ScriptedDriver &driver = m_bench.driver(m_deviceId);
    // Both counts are taken before sending, so earlier records and orders are not mistaken for
    // this one. After a timeout m_exchange stays set, and close() can still stop the order.
    const int before = driver.records(c_listen).size();
    const int opened = driver.openOrders(c_listen);
    m_exchange = m_bench.send(m_deviceId, c_listen, {});
    if (!driver.waitForRecords(c_listen, before + 1)
        || !waitUntil([&] { return driver.openOrders(c_listen) == opened + 1; }))
        return {};
    return m_exchange;
}

void DeviceListening::deliver(const QList<Delivery> &deliveries)
{
    ScriptedDriver &driver = m_bench.driver(m_deviceId);
    for (const Delivery &delivery : deliveries) {
        if (delivery.repeat)
            driver.repeat(c_listen);
        else
            driver.push(c_listen, { { QStringLiteral("frame"), delivery.frame }, { QStringLiteral("number"), delivery.number } });
    }
}

bool DeviceListening::close()
{
    const QSharedPointer<DeviceBench::Exchange> exchange = std::exchange(m_exchange, {});
    if (exchange && !m_bench.stopAndWait(exchange))
        return false;
    ScriptedDriver &driver = m_bench.driver(m_deviceId);
    // This counts every listening order on the driver, so a neighbour device still listening there
    // makes the result false.
    return waitUntil([&] { return driver.openOrders(c_listen) == 0; });
}

} // namespace StationTest
