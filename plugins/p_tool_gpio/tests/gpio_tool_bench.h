#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/tool_bench/tool_bench.h>

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

/*
 * The GPIO tool plug-in, loaded from its built file by the real plug-in
 * manager, above a scripted device on the real bus: the test plays the step
 * (the bench's instruction sender) and the device (a scripted peer that the
 * test answers instruction by instruction).
 */
namespace GpioToolTest {

const QUuid c_pluginId(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));

using Sent = StationTest::SentInstruction;

//! One field of a channel entry, as a configuration file gives it.
inline QVariantMap field(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("value"), value } };
}

//! A tool channel as a configuration file gives it: its fields in its "value" list.
inline QVariantMap toolChannel(const QString &id, const QString &direction, const QString &type = QString())
{
    QVariantList fields { field(QStringLiteral("direction"), direction) };
    if (!type.isEmpty())
        fields.append(field(QStringLiteral("type"), type));
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id },
        { QStringLiteral("visibility"), QStringLiteral("public") }, { QStringLiteral("value"), fields } };
}

//! The tool's "links": one link whose pairs are {"id": device channel, "value": tool channel}.
inline QVariantList links(const QList<QPair<QString, QString>> &pairs)
{
    QVariantList channels;
    for (const auto &pair : pairs)
        channels.append(QVariantMap { { QStringLiteral("id"), pair.first }, { QStringLiteral("value"), pair.second } });
    return { QVariantMap { { QStringLiteral("channels"), channels } } };
}

/*
 * Reads an instance's running orders, which the plug-in base keeps for
 * its own class and subclasses: the member is named through a subclass,
 * and never made.
 */
struct OpenOrders : DAbstractPlugin
{
    static QList<quint64> of(const DAbstractPlugin &plugin) { return (plugin.*(&OpenOrders::orderIds))(); }
};

//! Whether some reply of \a exchange carries \a key with \a value.
template<typename Exchange>
bool hasReply(const Exchange &exchange, const QString &key, const QVariant &value)
{
    for (const QVariantMap &reply : exchange.replies) {
        if (reply.contains(key) && reply.value(key) == value)
            return true;
    }
    return false;
}

//! Whether a recurrent exchange has had its order's last reply, or an error.
template<typename Exchange>
bool orderFinished(const Exchange &exchange)
{
    for (const QVariantMap &reply : exchange.replies) {
        if (reply.contains(QStringLiteral("orderFinished")))
            return true;
    }
    return !exchange.errors.isEmpty();
}

//! The ids of the orders \a toolId of \a bench still holds, read on the instance's own thread.
inline QList<quint64> openOrdersOf(StationTest::ToolBench &bench, const QUuid &toolId)
{
    QList<quint64> ids;
    DAbstractPlugin *tool = bench.instance(toolId);
    if (tool)
        QMetaObject::invokeMethod(tool, [&] { ids = OpenOrders::of(*tool); }, Qt::BlockingQueuedConnection);
    return ids;
}

//! Whether \a toolId of \a bench comes to hold no order: every command it ran has ended.
inline bool noOpenOrderOn(StationTest::ToolBench &bench, const QUuid &toolId)
{
    return StationTest::waitUntil([&] { return openOrdersOf(bench, toolId).isEmpty(); });
}

//! The last reply of a one-shot exchange once it has ended; empty when none came.
inline QVariantMap lastReplyOf(const QSharedPointer<StationTest::Exchange> &exchange)
{
    StationTest::waitUntil([&] { return exchange->ended(); });
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_gpio"), c_pluginId)
    {
    }

    //! The ids of the orders \a toolId still holds, read on the instance's own thread.
    QList<quint64> openOrders(const QUuid &toolId) { return openOrdersOf(*this, toolId); }
};

} // namespace GpioToolTest
