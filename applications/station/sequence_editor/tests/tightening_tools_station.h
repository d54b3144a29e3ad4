#pragma once

#include <station/shell/tests/application/application_workspace_fixture.h>

#include <plugins_management/plugin/d_element.h>
#include <station/shell/glyph.h>
#include <plugins_management/plugin/i_plugins_manager.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace SequenceEditorTest {

//! The tightening tools of the station, each an instance of the workspace test tool.
inline const QString c_riveter = QStringLiteral("Riveter 1");       // "hide_bit_socket_tray"
inline const QString c_screwdriver = QStringLiteral("Screwdriver 1"); // "allow_loosening"
inline const QString c_nutrunner = QStringLiteral("Nutrunner 1");     // no feature

/*!
 * A real application over a temporary station whose workspace holds three
 * tightening tools on one device, made by the real plug-in manager from
 * the workspace test plug-ins; each tool's instance describes the
 * features a riveter, a Quendo screwdriver or a plain nutrunner declare.
 *
 * The application is one per process: make one station per test program.
 */
class TighteningToolsStation
{
public:
    TighteningToolsStation() : m_station(std::make_unique<ApplicationTest::ApplicationStation>()) {}
    ~TighteningToolsStation() { m_station.reset(); }

    /*!
     * Writes the elements file, makes the application (after the program's
     * fonts when \a withFonts, as screens need them), loads the plug-ins and
     * waits until the manager holds every tool with its description.
     */
    bool start(bool withFonts = false)
    {
        if (!m_station->isValid() || !writeElementsFile())
            return false;
        if (withFonts && !loadApplicationsFonts(QStringLiteral(":/fonts/")))
            return false;
        m_application = m_station->makeApplication();
        int count = 0;
        if (!ApplicationTest::loadPlugins(*m_station, *m_application, ApplicationTest::c_workspacePlugins, &count)
            || !StationTest::waitUntil([&] { return m_application->workspaceLoaded(); }, StationTest::c_eventuallyMs))
            return false;
        // The instances are made on the manager's thread.
        return StationTest::waitUntil(
            [] { return isDescribed(c_riveter) && isDescribed(c_screwdriver) && isDescribed(c_nutrunner); },
            StationTest::c_eventuallyMs);
    }

    Application *application() const { return m_application; }
    QQmlApplicationEngine &engine() { return m_station->engine(); }

private:
    // Whether the manager holds the instance named \a name, its description read.
    static bool isDescribed(const QString &name)
    {
        const QSharedPointer<IPluginsManager> manager = getPluginsManager();
        if (!manager)
            return false;
        const pDElement element = manager->getElement(manager->getObjectIdFromName(name));
        return element && element->instanceData().contains(QStringLiteral("features"));
    }

    // A tightening tool on \a device whose instance declares \a features.
    static QJsonObject tool(const QUuid &id, const QString &name, const QUuid &device, const QJsonArray &features)
    {
        using StationTest::WorkspaceBench;
        QJsonObject behaviour { { QStringLiteral("toolType"), int(IPlugin::Tightening) } };
        if (!features.isEmpty())
            behaviour.insert(QStringLiteral("description"), QJsonObject { { QStringLiteral("features"), features } });
        return WorkspaceBench::element(id, WorkspaceBench::c_toolPluginId, name, QString(),
                                       QJsonArray { WorkspaceBench::link(device) }, behaviour);
    }

    static bool writeElementsFile()
    {
        using StationTest::WorkspaceBench;
        const QUuid device = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QUuid riveter = QUuid::createUuid();
        const QUuid screwdriver = QUuid::createUuid();
        const QUuid nutrunner = QUuid::createUuid();
        return ApplicationTest::writeElementsFile(
             { WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId,
                                       QStringLiteral("Workplace"), QString(),
                                       QJsonArray { WorkspaceBench::link(device), WorkspaceBench::link(riveter),
                                                    WorkspaceBench::link(screwdriver),
                                                    WorkspaceBench::link(nutrunner) }),
               WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"), QString(),
                                       QJsonArray { WorkspaceBench::link(end) }),
               tool(riveter, c_riveter, device, { QStringLiteral("hide_bit_socket_tray") }),
               tool(screwdriver, c_screwdriver, device, { QStringLiteral("allow_loosening") }),
               tool(nutrunner, c_nutrunner, device, {}),
               WorkspaceBench::element(end, Workspace::c_endPluginId, QString()) });
    }

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    Application *m_application = nullptr;
};

} // namespace SequenceEditorTest
