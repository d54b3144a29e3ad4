#pragma once

#include "test_plugin.h"

#include <bus_relay.h>
#include <scripted_peer.h>
#include <signal_log.h>

#include <functional>

namespace PluginTest {

/*!
 * A test plug-in on a thread of its own between two scripted peers on a
 * relay of their own: the caller that sends it instructions, and the
 * device it names as its lower "device". The tests of a tool's commands
 * declare them on the plug-in, play the device's answers by hand and read
 * what reaches the caller; the log records each order the plug-in drops
 * ("dropped").
 *
 * The members go in the reverse order of their declaration, the relay last.
 */
struct PluginAboveDevice
{
    explicit PluginAboveDevice(const QString &name = QStringLiteral("Tool"))
        : tool(name)
    {
        log.watch(tool.get(), &TestPlugin::sigOrderDropped, QStringLiteral("dropped"));
    }

    //! True once both peers are connected to the relay.
    bool connectPeers() { return caller.connectToRelay() && device.connectToRelay(); }

    //! Runs \a declare on the plug-in's thread, then gives the plug-in the device as its lower.
    void setUp(const std::function<void(TestPlugin *)> &declare)
    {
        TestPlugin *plugin = tool.get();
        const QUuid deviceId = device.id();
        plugin->runHere([plugin, deviceId, declare] {
            declare(plugin);
            plugin->setLowers({ { QStringLiteral("device"), deviceId } });
        });
    }

    StationTest::ScopedBusRelay relay;
    StationTest::ScriptedPeer caller;
    StationTest::ScriptedPeer device;
    PluginOnThread tool;
    StationTest::SignalLog log;
};

} // namespace PluginTest
