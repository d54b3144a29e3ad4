/*
 * Declares the lookups over the tools and devices of one WorkspacePrivate. The object holds a
 * reference to it and no data of its own, so a call works on the current state.
 */
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

class OLM_Tool;
class WorkspacePrivate;

namespace StationWorkspace {

//! The read-only questions the editors and screens ask about the configured tools and devices.
class TopologyQueries
{
public:
    explicit TopologyQueries(WorkspacePrivate &d) : d(d) {}

    void initToolsList(int toolType);
    // The list still belongs to the workspace, so callers must not delete it. The result is null
    // when neither the type nor -1 has a list.
    OLM_Tool *getToolsList(int toolType, bool backupOnly) const;
    QJsonValue getDeviceParameter(const QString &deviceId, const QString &key) const;
    QJsonValue getToolParameter(const QString &toolName, const QString &key) const;
    QUuid getToolPluginId(const QString &toolName) const;
    bool isCameraPositioningTool(const QString &toolName) const;
    QString getToolNameByid(const QUuid &objectId) const;
    QUuid getPluginIdByToolId(const QUuid &objectId) const;
    bool isToolChannelLinked(const QString &toolName, const QString &channelId) const;
    QStringList getLinkedToolsToDevice(const QUuid &deviceId) const;
    QStringList getAvailableDevices() const;
    QStringList getAvailableTools() const;

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
