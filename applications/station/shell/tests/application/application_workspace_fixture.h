#pragma once

#include <station/shell/tests/application/application_station.h>

#include <device/device.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>
#include "workspace_bench.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QQmlContext>
#include <QSignalSpy>

namespace ApplicationTest {

//! The sequencer that \a station's application handed the screens; null before it made one.
inline Sequencer *stationSequencer(ApplicationStation &station)
{
    return qobject_cast<Sequencer *>(
        station.engine().rootContext()->contextProperty(QStringLiteral("sequencer")).value<QObject *>());
}

//! The workspace test plug-ins: a driver, a device and a tool.
inline const QStringList c_workspacePlugins { QStringLiteral("plgn_test_ws_driver"),
    QStringLiteral("plgn_test_ws_device"), QStringLiteral("plgn_test_ws_tool") };

//! The one workspace object alive, made with the Qt application as parent.
inline Workspace *liveWorkspace()
{
    const QList<Workspace *> workspaces = qApp->findChildren<Workspace *>(QString(), Qt::FindDirectChildrenOnly);
    return workspaces.size() == 1 ? workspaces.first() : nullptr;
}

//! Writes \a elements (WorkspaceBench::element()) as the station's elements file, whole.
inline bool writeElementsFile(const QList<QJsonObject> &elements)
{
    QJsonObject byId;
    for (const QJsonObject &element : elements)
        byId.insert(element.value(QStringLiteral("objId")).toString(), element);
    QFile file(PreConfiguration::elementsConfigFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(QJsonObject { { QStringLiteral("elements"), byId } }).toJson()) > 0;
}

//! The station's elements file: the workplace, one device "Press", the end of its chain.
inline bool writeElementsFile()
{
    using StationTest::WorkspaceBench;
    const QUuid device = QUuid::createUuid();
    const QUuid end = QUuid::createUuid();
    return writeElementsFile(
        { WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Workplace"),
              QString(), QJsonArray { WorkspaceBench::link(device) }),
            WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"), QString(),
                QJsonArray { WorkspaceBench::link(end) }),
            WorkspaceBench::element(end, Workspace::c_endPluginId, QString()) });
}

//! Waits for the device \a device to be listed: its instance is built on the manager's thread first.
inline bool waitForListedDevice(Workspace *workspace, const QUuid &device)
{
    return StationTest::waitUntil(
        [workspace, device] {
            for (const QSharedPointer<Device> &listed : workspace->devicesModel()->m_items) {
                if (listed && listed->objId == device)
                    return true;
            }
            return false;
        },
        StationTest::c_eventuallyMs);
}

//! Loads \a pluginTargets (none: an empty plug-in folder) and waits for the manager's count.
inline bool loadPlugins(
    ApplicationStation &station, Application &application, const QStringList &pluginTargets, int *count)
{
    const QString folder = station.folder().filePath(QStringLiteral("plugins"));
    if (!StationTest::copyPluginFiles(pluginTargets, folder))
        return false;
    auto *manager = dynamic_cast<DPluginsManager *>(getPluginsManager().data());
    if (!manager)
        return false;
    // The manager emits on its own thread: the count is taken on this one
    // (a QSignalSpy would record it there, while this thread reads it).
    QObject receiver;
    int loaded = -1;
    QObject::connect(manager, &DPluginsManager::sigPluginsLoaded, &receiver,
        [&loaded](int pluginsCount) { loaded = pluginsCount; });
    application.loadPlugins({ folder });
    if (!StationTest::waitUntil([&] { return loaded >= 0; }, StationTest::c_eventuallyMs))
        return false;
    *count = loaded;
    return true;
}

} // namespace ApplicationTest
