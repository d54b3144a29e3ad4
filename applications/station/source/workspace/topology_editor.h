/*
 * Declares the editing interface over the workspace's shared private data. Devices and tools are
 * named by text ids in additions and deletions, while parameter updates take a QUuid.
 */
#pragma once

#include <QJsonArray>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

// Forward declarations are enough here, since the class uses both types only through a reference
// or a shared pointer.
class Element;
class WorkspacePrivate;

namespace StationWorkspace {

//! The in-memory edits of the topology: added and deleted devices and tools, unique names, parameters.
class TopologyEditor
{
public:
    explicit TopologyEditor(WorkspacePrivate &d) : d(d) {}

    void addDevice(const QString &pluginId, const QString &linkPluginId, const QString &reference,
                   const QString &opType, const QString &opRev);
    void addTool(const QString &pluginId, const QString &deviceUid, const QString &reference);
    // Static, so it has no access to the workspace: its results can leave only through the two
    // arrays, which the caller owns.
    static void createChannelsForGpio(const QSharedPointer<Element> &device, QJsonArray &channels,
                                      QJsonArray &links);
    QString generateUniqueRef(const QString &reference) const;
    void updatePluginParameters(const QUuid &objectId, const QVariantMap &values);
    bool deleteDevice(const QString &objectId, bool allowOnBoardGpioDevice);
    bool deleteTool(const QString &objectId, bool deleteEmptiedDevice);

private:
    // Borrowed, not owned: the private data must outlive the editor.
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
