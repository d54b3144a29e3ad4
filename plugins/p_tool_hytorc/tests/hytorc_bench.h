#pragma once

#include <test_support/tool_bench/tool_bench.h>

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QMetaObject>

/*
 * The HYTORC tool plug-in, loaded from its built file by the real plug-in
 * manager, above a scripted device on the real bus: the test plays the
 * tightening step (the bench's instruction sender) and the HYTORC device
 * (a scripted peer that the test answers instruction by instruction).
 */
namespace HytorcTest {

const QUuid c_pluginId(QStringLiteral("{258717e9-6fbb-4524-9657-5b7b2319d989}"));

using Sent = StationTest::SentInstruction;

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_hytorc"), c_pluginId)
    {
    }

    //! Runs \a work on the thread of the instance \a tool and waits for it.
    template<typename Work>
    void onToolThread(const QUuid &tool, Work work)
    {
        DAbstractPlugin *plugin = instance(tool);
        QMetaObject::invokeMethod(plugin, [plugin, work] { work(plugin); }, Qt::BlockingQueuedConnection);
    }

    //! The tool's busy flag, read on its own thread.
    bool lockingBusy(const QUuid &tool)
    {
        bool busy = false;
        onToolThread(tool, [&busy](DAbstractPlugin *plugin) {
            busy = plugin->getProperty(QStringLiteral("lockingBusy")).toBool();
        });
        return busy;
    }

    void setLockingBusy(const QUuid &tool, bool busy)
    {
        onToolThread(tool, [busy](DAbstractPlugin *plugin) {
            plugin->setProperty(QStringLiteral("lockingBusy"), busy, true);
        });
    }
};

} // namespace HytorcTest
