#pragma once

#include <bus_message.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <manager_bench.h>
#include <scripted_peer.h>
#include <test_support/scripted_tcp_peer.h>

#include <QList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <memory>

#include <test_support/wait_helpers.h>

namespace DriverTcpTest {

inline const QUuid pluginId { QStringLiteral("{95bb7011-131e-4587-a327-2c4b12c37635}") };

/*!
 * The TCP driver as a station runs it: its plug-in file loaded by the real
 * plug-in manager from a folder of its own, one instance per driver element
 * on its own thread, a device endpoint on the bus that sends it
 * instructions, and a scripted TCP peer as the hardware.
 */
class DriverBench
{
public:
    //! Loads the plug-in file once per process; false when it was not loaded.
    bool loadPlugin();

    //! Makes a driver element whose configuration points at the peer; false on failure.
    bool createDriver();
    //! Deletes the driver element, when there is one, and waits for the manager's answer.
    void deleteDriver();

    StationTest::ManagerBench &manager() { return m_manager; }
    StationTest::ScriptedPeer &device() { return *m_device; }
    StationTest::ScriptedTcpPeer &peer() { return *m_peer; }
    QUuid driverId() const { return m_driverId; }
    DAbstractPlugin *driver() const;

    //! Sends the instruction \a command from the device; the id of the Instruction.
    qulonglong send(const QString &command, const QVariantMap &parameters, int replyTimeout = 9000);
    //! The driver's order id for the Instruction \a messageId, once acknowledged; 0 when it was not.
    quint64 orderOf(qulonglong messageId, int timeoutMs = StationTest::c_eventuallyMs) const;
    //! The "replyData" of every Reply of the order \a orderId, in their order.
    QList<QVariantMap> repliesOf(quint64 orderId) const;
    //! Waits until the order \a orderId has sent \a count replies.
    bool waitForReplies(quint64 orderId, int count, int timeoutMs = StationTest::c_eventuallyMs) const;
    //! Sends "connect" and waits for "connected" true; the order id of "connect", 0 on failure.
    quint64 connectDriver();
    //! Stops the order \a orderId with the stop command \a stopName.
    qulonglong stop(const QString &stopName, quint64 orderId);

private:
    QTemporaryDir m_root;
    StationTest::ManagerBench m_manager;
    std::unique_ptr<StationTest::ScriptedPeer> m_device;
    std::unique_ptr<StationTest::ScriptedTcpPeer> m_peer;
    QUuid m_driverId;
    bool m_loaded = false;
};

} // namespace DriverTcpTest
