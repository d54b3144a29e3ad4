#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <test_support/plugin_files.h>
#include <scripted_driver.h>

#include <QElapsedTimer>
#include <QScopedPointer>
#include <QUuid>
#include <QVariantMap>

namespace ArtTest {

const QUuid c_artToolPluginId(QStringLiteral("{24564093-4d6f-4b90-8ad2-ec7597dca31d}"));
const QUuid c_artDevicePluginId(QStringLiteral("{8a762018-5221-4cda-9989-4f3bf14074a5}"));
const QUuid c_artElementPluginId(QStringLiteral("{7e3b52c4-1f0a-4d7e-9b6c-a2d41c8f5e37}"));

/*
 * The ART tool's element tree, each element loaded from its built file by
 * the real plug-in manager: the tool above the real ART device above the
 * scripted ART controller element. The test plays the caller of the tool
 * and, through element(), what the element answers; the element tells
 * every instruction and stop that reached it through the device.
 */
class ArtBench
{
public:
    bool start()
    {
        return m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_art_positioning")),
            StationTest::pluginFile(QStringLiteral("plgn_device_art")),
            StationTest::pluginFile(QStringLiteral("plgn_test_art_element")) });
    }

    //! Makes the chain with the tool element's \a parameters; the tool's id, null on failure.
    QUuid addTool(const QVariantMap &parameters = {})
    {
        const QUuid device = QUuid::createUuid();
        if (!m_bench.addDeviceOnDriver(c_artDevicePluginId, device, c_artElementPluginId, {}))
            return {};
        m_device = device;
        m_element.reset(new StationTest::ScriptedDriver(m_bench.manager().instanceOf(m_bench.driverOf(device))));
        const QUuid tool = QUuid::createUuid();
        if (!m_bench.addUpper(c_artToolPluginId, tool, { { QStringLiteral("device"), device } }, parameters))
            return {};
        return tool;
    }

    StationTest::DeviceBench &bench() { return m_bench; }
    StationTest::ScriptedDriver &element() { return *m_element; }
    QUuid device() const { return m_device; }

private:
    StationTest::DeviceBench m_bench;
    QScopedPointer<StationTest::ScriptedDriver> m_element;
    QUuid m_device;
};

} // namespace ArtTest
