#pragma once

#include <gpio_tool_bench.h>

#include <QMetaObject>
#include <QVariantList>
#include <QVariantMap>

/*
 * The I/O screwdriver plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the step (the bench's instruction sender) and the device.
 */
namespace IoScrewdriverTest {

const QUuid c_pluginId(QStringLiteral("{d18ed0bd-b773-4a84-bb72-c8ad0ead3532}"));

using GpioToolTest::field;
using GpioToolTest::links;
using Sent = StationTest::SentInstruction;

//! A tool channel as the element file gives it, with its fields in its "value" list.
inline QVariantMap channel(const QString &id, const QVariantList &fields)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("value"), fields } };
}

//! The presets of the tests' tools, keyed by program.
inline QVariantMap presets()
{
    return { { "7", QVariantMap { { "tcamActm", 1 }, { "targetAngle", 90 }, { "torque", 2.5 } } },
        { "3", QVariantMap { { "tcamActm", 1 }, { "torque", 2.5 } } }, { "4", QVariantMap { { "tcamActm", 1 } } },
        { "4464", QVariantMap { { "tcamActm", 2 }, { "targetAngle", 45 } } },
        { "8", QVariantMap { { "tcamActm", 1 }, { "torque", 2.5 }, { "minMotorRun", 800 }, { "maxMotorRun", 3000 } } },
        { "9", QVariantMap { { "tcamActm", 1 }, { "torque", 2.5 }, { "minMotorRun", 0 }, { "maxMotorRun", 300 } } } };
}

//! A screwdriver named \a name whose tool channels are tied to the device channels of \a pairs.
inline QVariantMap toolConfiguration(const QString &name, const QList<QPair<QString, QString>> &pairs,
    const QVariantList &channels = QVariantList())
{
    QVariantMap configuration { { "name", name }, { "presets", presets() }, { "links", links(pairs) },
        { "parameters",
            QVariantList { field("serialNumber", "SN-7"), field("validityDate", "2030-01-31") } } };
    if (!channels.isEmpty())
        configuration.insert("channels", channels);
    return configuration;
}

//! Every tool channel tied: "lock" to "DO0", the inputs to "DI0" … "DI2".
inline QList<QPair<QString, QString>> allLinked()
{
    return { { "DO0", "lock" }, { "DI0", "torqueUp" }, { "DI1", "motorRun" }, { "DI2", "failed" } };
}

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_velmar_io_screwdriver"), c_pluginId)
    {
    }

    //! Whether \a toolId comes to hold no order: every command it ran has ended.
    bool noOpenOrder(const QUuid &toolId) { return GpioToolTest::noOpenOrderOn(*this, toolId); }

    //! The property \a name of \a toolId, read on the instance's own thread.
    QVariant property(const QUuid &toolId, const QString &name)
    {
        QVariant value;
        DAbstractPlugin *tool = instance(toolId);
        if (tool)
            QMetaObject::invokeMethod(
                tool, [&] { value = tool->getProperty(name); }, Qt::BlockingQueuedConnection);
        return value;
    }
};

//! The last reply of a one-shot exchange once it has ended; empty when none came.
using GpioToolTest::lastReplyOf;
inline QVariantMap resultOf(const QSharedPointer<StationTest::Exchange> &exchange) { return lastReplyOf(exchange); }

} // namespace IoScrewdriverTest
