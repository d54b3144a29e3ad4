#pragma once

#include "ptl_bench.h"

#include <bus_relay.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <gpio_bench.h>
#include <signal_log.h>
#include <test_support/wait_helpers.h>

#include <QMetaObject>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

/*
 * The pick-to-light tool on the station's GPIO driver (GpioTest::GpioBench)
 * through the real plug-in manager, as the tests that drive it over a fake
 * GPIO tree set it up and watch it.
 */
namespace PickToLightTest {

/*!
 * Makes a pick-to-light tool over the driver element of \a bench, with the
 * element configuration \a configuration, and waits until it is
 * initialised and connected; its object id, null on failure. \a described
 * writes the element's section first, for its record (GpioBench::describe()).
 */
inline QUuid addToolOnGpioDriver(GpioTest::GpioBench &bench, const QVariantMap &configuration, bool described = false)
{
    const QUuid tool = QUuid::createUuid();
    if (described)
        bench.describe(c_pluginId, tool, configuration);
    if (!bench.manager().create(c_pluginId, tool).first)
        return {};
    const pDElement element = bench.manager().manager()->getElement(tool);
    if (!element || !StationTest::waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return {};
    StationTest::SignalLog initialised;
    initialised.watch(bench.manager().manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(bench.manager().manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, tool), Q_ARG(QVariantMap, (QVariantMap { { "device", bench.elementId() } })),
        Q_ARG(QVariantMap, configuration));
    if (!initialised.waitFor(QStringLiteral("initDone"))
        || !StationTest::waitUntil([&] { return element->isConnected(); }))
        return {};
    return tool;
}

/*!
 * How often the driver element \a driver has reported \a reading to the
 * tool \a tool through \a relay (each change of a detector is one report).
 */
inline int readingsReported(const StationTest::BusRelay &relay, const QUuid &tool, const QUuid &driver, bool reading)
{
    int count = 0;
    for (const StationTest::BusMessage &reply : relay.received(IMessenger::Reply, tool)) {
        if (reply.src != driver)
            continue;
        // The driver wraps its reading: {"values": {"values": [level]}}.
        const QVariant values = reply.body.value("replyData").toMap().value("values").toMap().value("values");
        if (values == QVariant(QVariantList { reading }))
            ++count;
    }
    return count;
}

} // namespace PickToLightTest
