#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/open_orders.h>
#include <test_support/tool_bench/tool_bench.h>
#include <test_support/wait_helpers.h>

#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/*
 * The pick-to-light tool plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the picking step or the panel (the bench's instruction sender) and the
 * device under the tool (a scripted peer answered instruction by
 * instruction).
 */
namespace PickToLightTest {

const QUuid c_pluginId(QStringLiteral("{5b536053-f7b8-4d88-9b7b-bd510116613c}"));

using Sent = StationTest::SentInstruction;

//! The tool's "links": each pair links the device channel (first) to the tool channel (second).
inline QVariantList links(const QList<QPair<QString, QString>> &pairs)
{
    QVariantList channels;
    for (const auto &pair : pairs)
        channels.append(QVariantMap { { "id", pair.first }, { "value", pair.second } });
    return { QVariantMap { { "objId", QUuid::createUuid().toString() }, { "channels", channels } } };
}

//! Two positions, as the station hands them to the tool: P1 (light DO1, active high; detector DI1) and P2 (DO2, DI2).
inline QVariantMap twoPositions(bool p1ActiveLevelHigh = true)
{
    return {
        { "name", "PTL" },
        { "channels",
            QVariantMap { { "P1.EN", QVariantMap { { "activeLevelHigh", p1ActiveLevelHigh } } },
                { "P1.ST", QVariantMap {} }, { "P2.EN", QVariantMap {} }, { "P2.ST", QVariantMap {} } } },
        { "links", links({ { "DO1", "P1.EN" }, { "DI1", "P1.ST" }, { "DO2", "P2.EN" }, { "DI2", "P2.ST" } }) },
    };
}

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_velmar_pick_to_light"), c_pluginId)
    {
    }

    //! The orders the tool instance \a tool still runs, read on its own thread.
    QList<quint64> openOrders(const QUuid &tool) { return StationTest::openOrders(instance(tool)); }

    //! Whether every order of \a tool is closed before long.
    bool noOpenOrder(const QUuid &tool)
    {
        return StationTest::waitUntil([&] { return openOrders(tool).isEmpty(); });
    }

    //! The \a index-th instruction the device received, once it has come.
    Sent sentAt(int index)
    {
        waitForSent(index + 1);
        return sent().value(index);
    }
};

//! The last reply of \a exchange once it ended (a refusal, an answer or the end of a recurrent run).
inline QVariantMap finalReply(const QSharedPointer<StationTest::Exchange> &exchange)
{
    StationTest::waitUntil([&] {
        return exchange->ended()
            || (!exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")));
    });
    return exchange->replies.value(exchange->replies.size() - 1);
}

} // namespace PickToLightTest
