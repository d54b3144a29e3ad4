/*
 * Answers each topology question with the empty value of its type, without reading the workspace.
 * Lists have no entries, ids are null and yes-or-no questions give false.
 */
#include "topology_queries.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

void TopologyQueries::initToolsList(int) {}
// Callers must test the pointer before using it.
OLM_Tool *TopologyQueries::getToolsList(int, bool) const { return nullptr; }
// A default QJsonValue is Null, not Undefined, so isNull() is the test that recognises it.
QJsonValue TopologyQueries::getDeviceParameter(const QString &, const QString &) const { return {}; }
QJsonValue TopologyQueries::getToolParameter(const QString &, const QString &) const { return {}; }
QUuid TopologyQueries::getToolPluginId(const QString &) const { return {}; }
bool TopologyQueries::isCameraPositioningTool(const QString &) const { return false; }
QString TopologyQueries::getToolNameByid(const QUuid &) const { return {}; }
QUuid TopologyQueries::getPluginIdByToolId(const QUuid &) const { return {}; }
bool TopologyQueries::isToolChannelLinked(const QString &, const QString &) const { return false; }
QStringList TopologyQueries::getLinkedToolsToDevice(const QUuid &) const { return {}; }
QStringList TopologyQueries::getAvailableDevices() const { return {}; }
QStringList TopologyQueries::getAvailableTools() const { return {}; }

} // namespace StationWorkspace
