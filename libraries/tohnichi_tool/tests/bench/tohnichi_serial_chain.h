#pragma once

#include "tohnichi_events.h"

#include <bus_relay.h>
#include <device_bench.h>
#include <test_support/plugin_files.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

/*
 * A Tohnichi tool on its real receiver device on the real serial driver,
 * all three loaded from their built files by the real plug-in manager; the
 * driver's port is a pseudo-terminal on whose far side the test plays the
 * receiver: it writes the wrench's lines and reads the judgement frames.
 * The test plays the tightening step above the tool.
 */
namespace TohnichiTest {

using StationTest::DeviceBench;

class TohnichiSerialChain
{
public:
    const QUuid device = QUuid::createUuid();
    const QUuid tool = QUuid::createUuid();

    //! Loads the files and builds tool → device → driver; false on any failure.
    bool start(const QString &toolFile, const QUuid &toolPlugin, const QString &deviceFile, const QUuid &devicePlugin,
        const QVariantMap &deviceParameters, const QVariantMap &toolElement)
    {
        return m_bench.start({ StationTest::pluginFile(toolFile), StationTest::pluginFile(deviceFile),
                   StationTest::pluginFile(QStringLiteral("plgn_driver_serial")) })
            && m_link.start()
            && m_bench.addDeviceOnDriver(devicePlugin, device, StationTest::SerialDeviceLink::driverPluginId(),
                m_link.driverParameters(), deviceParameters)
            && m_bench.addUpper(toolPlugin, tool, { { QStringLiteral("device"), device } }, toolElement);
    }

    DeviceBench &bench() { return m_bench; }
    StationTest::SerialDeviceLink &link() { return m_link; }
    StationTest::BusRelay &relay() { return *m_relay.relay(); }

    //! Sends a one-shot \a command to the tool; its first reply, empty when none came.
    QVariantMap ask(const QString &command, const QVariantMap &parameters)
    {
        const auto exchange = m_bench.send(tool, command, parameters);
        if (!StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }))
            return {};
        return exchange->replies.value(0);
    }

    /*!
     * Opens the step's listening and writes \a firstLine until the tool
     * reports an event: the listening is then open down to the port. Only
     * lines that reach the tool count, so the first event is that of the
     * first line the driver delivered.
     */
    QSharedPointer<DeviceBench::Exchange> listen(const QByteArray &firstLine)
    {
        m_listening = m_bench.send(tool, QStringLiteral("startListening"), {});
        if (!m_link.probeUntil(firstLine + "\r\n", [&] { return !events().isEmpty(); }))
            return {};
        return m_listening;
    }
    //! The "eventData" maps of the listening, in order, keep-alive repeats left out.
    QList<QVariantMap> events() const { return m_listening ? eventsOf(m_listening->replies) : QList<QVariantMap>(); }
    bool waitForEvents(int count) const
    {
        return StationTest::waitUntil([&] { return events().size() >= count; });
    }
    //! Everything written on the line since the last call, once \a size bytes are in; what came when they did not.
    QByteArray readWritten(int size)
    {
        StationTest::waitUntil([&] {
            m_written += m_link.terminal().readAvailable();
            return m_written.size() >= size;
        });
        m_written += m_link.terminal().readAvailable();
        return std::exchange(m_written, QByteArray());
    }

private:
    // Made first: every endpoint of the chain talks through it.
    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    StationTest::SerialDeviceLink m_link;
    QSharedPointer<DeviceBench::Exchange> m_listening;
    QByteArray m_written;
};

//! Whether \a sender (anyone, when null) ended an order towards \a receiver with its final reply.
inline bool endedOrderTowards(const StationTest::BusRelay &relay, const QUuid &sender, const QUuid &receiver)
{
    for (const StationTest::BusMessage &reply : relay.received(IMessenger::Reply, receiver)) {
        if ((sender.isNull() || reply.src == sender) && reply.body.value(QStringLiteral("replyData")).toMap().contains(QStringLiteral("orderFinished")))
            return true;
    }
    return false;
}

} // namespace TohnichiTest
