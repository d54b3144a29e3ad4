#pragma once

#include <gpio_tool_bench.h>

#include <QMetaObject>
#include <QVariantList>
#include <QVariantMap>

/*
 * The tray-over-GPIO plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the step (the bench's instruction sender) and the device.
 */
namespace OlvanGpioTest {

const QUuid c_pluginId(QStringLiteral("{6d022d4d-fff5-406d-a4d2-cd342cc24516}"));

// On the board's GPIO driver over a fake GPIO tree: outputs 1 to 4 on pins
// 20 to 23, the six inputs on pins 30 to 35, in the order of outputs() and inputs().
constexpr int c_firstOutputPin = 20;
constexpr int c_firstInputPin = 30;

using GpioToolTest::field;
using GpioToolTest::links;
using Sent = StationTest::SentInstruction;

//! The four selection outputs, least significant first.
inline QStringList outputs()
{
    return { "progSelectOut1", "progSelectOut2", "progSelectOut3", "progSelectOut4" };
}

//! The six inputs.
inline QStringList inputs()
{
    return { "toolAvailable", "toolUnavailable", "progSelectIn1", "progSelectIn2", "progSelectIn3", "progSelectIn4" };
}

//! A tray channel as the element file gives it: its fields in its "value" list.
inline QVariantMap trayChannel(const QString &id, const QString &type)
{
    return { { "id", id }, { "name", id }, { "value", QVariantList { field("type", type) } } };
}

//! The ten tray channels, outputs typed "digitalOutput", as the element file gives them.
inline QVariantList trayChannels()
{
    QVariantList channels;
    for (const QString &id : outputs())
        channels.append(trayChannel(id, "digitalOutput"));
    for (const QString &id : inputs())
        channels.append(trayChannel(id, "digitalInput"));
    return channels;
}

//! The links of \a ids: output k to "DO<k-1>", input k to "DI<k-1>", in the order of outputs() and inputs().
inline QVariantList trayLinks(const QStringList &ids)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &id : ids) {
        const int output = outputs().indexOf(id);
        pairs.append({ output >= 0 ? QStringLiteral("DO%1").arg(output) : QStringLiteral("DI%1").arg(inputs().indexOf(id)), id });
    }
    return links(pairs);
}

//! A tray named \a name with the ten channels, \a linked tied, and the \a parameters given.
inline QVariantMap trayConfiguration(const QString &name, const QStringList &linked, const QVariantList &parameters = {})
{
    QVariantMap configuration { { "name", name }, { "channels", trayChannels() }, { "links", trayLinks(linked) } };
    if (!parameters.isEmpty())
        configuration.insert("parameters", parameters);
    return configuration;
}

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_velmar_olvan_gpio"), c_pluginId)
    {
    }

    //! Whether \a toolId comes to hold no order: every command it ran has ended.
    bool noOpenOrder(const QUuid &toolId) { return GpioToolTest::noOpenOrderOn(*this, toolId); }
};

//! The last reply of a one-shot exchange once it has ended; empty when none came.
using GpioToolTest::lastReplyOf;
inline QVariantMap resultOf(const QSharedPointer<StationTest::Exchange> &exchange) { return lastReplyOf(exchange); }

} // namespace OlvanGpioTest
