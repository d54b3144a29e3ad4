/*
 * Answers questions about the configured tools and devices by walking the models held in
 * WorkspacePrivate, and asks the plugins manager for the device and tool plugins it knows. The
 * models may hold empty entries, so a lookup tests the pointer before it reads an entry. Two local
 * helpers do the tool lookups, by name from the front and by id from the back; a miss gives an
 * empty value, not an error. The per-type tool lists are created here too, and initToolsList has
 * to run for a type before getToolsList can return that type's own list.
 */
#include <station/workplace/workspace/topology_queries.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <utilities/logging/d_utilities_log.h>
#include <device/device.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <tool/tool.h>

#include <QThread>

namespace StationWorkspace {

namespace {

// The first tool of \a tools named \a toolName (exact comparison), or null.
QSharedPointer<Tool> firstToolNamed(const OLM_Tool *tools, const QString &toolName)
{
    for (const auto &tool : tools->m_items) {
        if (tool && tool->name == toolName)
            return tool;
    }
    return {};
}

// The last tool of \a tools with the object id \a objectId, or null.
QSharedPointer<Tool> lastToolWithId(const OLM_Tool *tools, const QUuid &objectId)
{
    // Walks backwards: with the same id at positions 1 and 4, the tool at 4 is returned.
    for (auto it = tools->m_items.crbegin(); it != tools->m_items.crend(); ++it) {
        if (*it && (*it)->objId == objectId)
            return *it;
    }
    return {};
}

} // namespace

void TopologyQueries::initToolsList(int toolType)
{
    // Both lists of a type are created together, so testing one map is enough. A repeated call
    // keeps the existing lists, and pointers handed out earlier stay valid.
    if (d.toolsListsByType.contains(toolType))
        return;
    // Every list starts with an empty entry: the "no tool" choice of the editors.
    auto *tools = new OLM_Tool();
    auto *backupTools = new OLM_Tool();
    for (OLM_Tool *list : {tools, backupTools}) {
        // With the workspace as parent, the lists are deleted along with it.
        list->setParent(d.q);
        list->append(QSharedPointer<Tool>());
    }
    d.toolsListsByType.insert(toolType, tools);
    d.backupToolsListsByType.insert(toolType, backupTools);
}

OLM_Tool *TopologyQueries::getToolsList(int toolType, bool backupOnly) const
{
    const auto &lists = backupOnly ? d.backupToolsListsByType : d.toolsListsByType;
    if (OLM_Tool *list = lists.value(toolType))
        return list;
    // Reached when the type has no list, also with backupOnly set: the fallback is then the
    // ordinary list under -1, or null if that one was not created either.
    return d.toolsListsByType.value(-1);
}

QJsonValue TopologyQueries::getDeviceParameter(const QString &deviceId, const QString &key) const
{
    // A text that is no UUID turns into the null id here.
    const QUuid objectId(deviceId);
    for (const auto &device : d.devices->m_items) {
        if (device && device->objId == objectId)
            return device->configuration.value(key, QJsonValue());
    }
    return QJsonValue();
}

QJsonValue TopologyQueries::getToolParameter(const QString &toolName, const QString &key) const
{
    const QSharedPointer<Tool> tool = firstToolNamed(d.tools, toolName);
    return tool ? tool->configuration.value(key, QJsonValue()) : QJsonValue();
}

QUuid TopologyQueries::getToolPluginId(const QString &toolName) const
{
    const QSharedPointer<Tool> tool = firstToolNamed(d.tools, toolName);
    return tool ? tool->plgId : QUuid();
}

bool TopologyQueries::isCameraPositioningTool(const QString &toolName) const
{
    // Without the test for an empty name, a tool that has no name yet could match and decide the
    // answer.
    return !toolName.isEmpty() && getToolPluginId(toolName) == Workspace::c_artPositioningPluginId;
}

QString TopologyQueries::getToolNameByid(const QUuid &objectId) const
{
    const QSharedPointer<Tool> tool = lastToolWithId(d.tools, objectId);
    return tool ? tool->name : QString();
}

QUuid TopologyQueries::getPluginIdByToolId(const QUuid &objectId) const
{
    const QSharedPointer<Tool> tool = lastToolWithId(d.tools, objectId);
    return tool ? tool->plgId : QUuid();
}

bool TopologyQueries::isToolChannelLinked(const QString &toolName, const QString &channelId) const
{
    const QSharedPointer<Tool> tool = firstToolNamed(d.tools, toolName);
    return tool && tool->channelHasLink(channelId);
}

QStringList TopologyQueries::getLinkedToolsToDevice(const QUuid &deviceId) const
{
    QStringList toolIds;
    // A null id would otherwise collect the tools whose parent id is null.
    if (deviceId.isNull())
        return toolIds;
    for (const auto &tool : d.tools->m_items) {
        if (tool && tool->getParentUuid() == deviceId)
            toolIds.append(tool->getObjectId());
    }
    return toolIds;
}

QStringList TopologyQueries::getAvailableDevices() const
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager) {
        D_LOG(critical) << "Workspace::getAvailableDevices: plugins manager is null";
        return {};
    }
    // The answer comes from the manager's plugins, so it does not depend on what d.devices holds.
    return manager->getNamesFromType(IPlugin::Device).keys();
}

QStringList TopologyQueries::getAvailableTools() const
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager) {
        D_LOG(critical) << "Workspace::getAvailableTools: plugins manager is null";
        return {};
    }
    return manager->getNamesFromType(IPlugin::Tool).keys();
}

} // namespace StationWorkspace
