#pragma once

#include <test_support/tool_bench/tool_bench.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/wait_helpers.h>

#include <QMetaObject>
#include <QStringList>

/*
 * A wrench or tester tool plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the step (the bench's instruction sender) and the device (a scripted
 * peer it answers instruction by instruction), and reads the tool's
 * run-time properties on the tool's own thread.
 */
namespace WrenchToolTest {

using Exchange = StationTest::Exchange;
using Sent = StationTest::SentInstruction;

class Bench : public StationTest::ToolBench
{
public:
    using ToolBench::ToolBench;

    //! Runs \a work on the thread of the instance \a tool and waits for it.
    template<typename Work>
    void onToolThread(const QUuid &tool, Work work)
    {
        DAbstractPlugin *plugin = instance(tool);
        QMetaObject::invokeMethod(plugin, [plugin, work] { work(plugin); }, Qt::BlockingQueuedConnection);
    }

    QVariant property(const QUuid &tool, const QString &name)
    {
        QVariant value;
        onToolThread(tool, [&](DAbstractPlugin *plugin) { value = plugin->getProperty(name); });
        return value;
    }

    void setProperty(const QUuid &tool, const QString &name, const QVariant &value)
    {
        onToolThread(tool, [&](DAbstractPlugin *plugin) { plugin->setProperty(name, value, true); });
    }

    /*!
     * What the station knows of the instance \a tool: "pluginUuid",
     * "pluginName", "pluginType", "pluginVersion", "subType", its properties
     * "toolType" and "typeName", and "commands" as its element record lists them.
     */
    QVariantMap identity(const QUuid &tool)
    {
        DAbstractPlugin *plugin = instance(tool);
        if (!plugin)
            return {};
        const auto element = manager().manager()->getElement(tool);
        return { { QStringLiteral("pluginUuid"), plugin->pluginUuid() },
            { QStringLiteral("pluginName"), plugin->pluginName() },
            { QStringLiteral("pluginType"), int(plugin->pluginType()) },
            { QStringLiteral("pluginVersion"), plugin->pluginVersion() },
            { QStringLiteral("subType"), QString::fromLatin1(plugin->pluginSubTypeName()) },
            { QStringLiteral("toolType"), property(tool, QStringLiteral("toolType")) },
            { QStringLiteral("typeName"), property(tool, QStringLiteral("typeName")) },
            { QStringLiteral("commands"), element ? element->pluginCommandList() : QStringList() } };
    }

    //! The codes of the Errors the instance \a tool sent, in order.
    QList<int> errorCodesFrom(const QUuid &tool) const
    {
        QList<int> codes;
        for (const StationTest::BusMessage &error : relay().received(IMessenger::Error)) {
            if (error.src == tool)
                codes.append(error.body.value(QStringLiteral("errorCode")).toInt());
        }
        return codes;
    }

    /*!
     * Sends \a command, which the tool does not declare, and tells whether it
     * ended in exactly one Error 6 of the tool with nothing reaching the device.
     */
    bool refusesAsUnknown(const QUuid &tool, const QString &command)
    {
        relay().clear();
        const int before = sent().size();
        const auto exchange = send(command, {});
        if (!StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs))
            return false;
        return errorCodesFrom(tool) == QList<int> { int(IMessenger::CeUnknownCommand) } && nothingMoreWithin(50)
            && sent().size() == before;
    }

    QStringList sentNames() const
    {
        QStringList names;
        for (const Sent &instruction : sent())
            names.append(instruction.name);
        return names;
    }

    //! The last reply of a one-shot \a exchange once it ended; empty when none came.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange)
    {
        StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs);
        return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
    }

    /*!
     * Starts "startListening" on the tool the bench addresses and accepts the
     * device's subscription, the first instruction the device receives from
     * now on; the order of that subscription is listenOrder().
     */
    QSharedPointer<Exchange> listen(const QUuid &tool)
    {
        m_listeningTool = tool;
        const int before = sent().size();
        // A long reply time-out: the tool's own keep-alive repeats stay out of the counts.
        const auto exchange = send(QStringLiteral("startListening"), {}, true, 60000);
        if (waitForSent(before + 1))
            m_listenOrder = accept(sent().at(before), QStringLiteral("stopListening"));
        return exchange;
    }
    qulonglong listenOrder() const { return m_listenOrder; }
    /*!
     * Whether \a instruction is the device subscription every listening of
     * these tools sends: "listenEventsData" {"subscription": true}, 4000 ms.
     */
    static bool isSubscription(const Sent &instruction)
    {
        return instruction.name == QLatin1String("listenEventsData")
            && instruction.parameters == QVariantMap { { QStringLiteral("subscription"), true } }
            && instruction.replyTimeout == 4000;
    }
    /*!
     * Stops the listening of \a exchange when it still runs, and waits for its
     * last reply and for the stop of the device's listening, so that the next
     * test counts nothing of it.
     */
    void endListening(const QSharedPointer<Exchange> &exchange)
    {
        if (!exchange || ended(*exchange))
            return;
        const int before = sent().size();
        stop(*exchange);
        StationTest::waitUntil([&] { return ended(*exchange); }, StationTest::c_eventuallyMs);
        waitForSent(before + 1);
    }
    //! A reply of the device's listening.
    void push(const QVariantMap &reply) { ToolBench::reply(m_listeningTool, m_listenOrder, reply); }

    //! Every "eventData" the step received on \a exchange, in order.
    static QList<QVariantMap> events(const Exchange &exchange)
    {
        QList<QVariantMap> found;
        for (const QVariantMap &reply : exchange.replies) {
            if (reply.contains(QStringLiteral("eventData")))
                found.append(reply.value(QStringLiteral("eventData")).toMap());
        }
        return found;
    }

    //! Whether the recurrent order of \a exchange has sent its last reply.
    static bool ended(const Exchange &exchange)
    {
        return !exchange.replies.isEmpty() && exchange.replies.last().contains(QStringLiteral("orderFinished"));
    }

private:
    QUuid m_listeningTool;
    qulonglong m_listenOrder = 0;
};

} // namespace WrenchToolTest
