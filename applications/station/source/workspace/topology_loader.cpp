/*
 * Starts no load and builds no instance: the bool steps return false, except the one that starts
 * initialisation, which reports the workspace's own flag. The notification handlers return without
 * touching shared state.
 */
#include "topology_loader.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

bool TopologyLoader::initialize(const QString &) { return false; }
bool TopologyLoader::loadConfiguration() { return false; }
void TopologyLoader::resetWorkspace() {}
bool TopologyLoader::buildLinksInstances(QSharedPointer<Element>) { return false; }
QJsonObject TopologyLoader::getPuginDefaultConfig(const QUuid &) const { return {}; }
// The current parameters come back as they are; the declared list is not consulted.
QJsonArray TopologyLoader::mergeDriverParameters(const QJsonArray &current, const QJsonArray &) { return current; }
void TopologyLoader::pluginInstanceBuilt(const QUuid &, const pDElement &, bool) {}
void TopologyLoader::pluginInstanceDeleted(const QUuid &) {}
// Reads the flag afresh on each call, so the answer follows the workspace's state at that moment.
bool TopologyLoader::initLinkedPlugins() { return d.loadingOk; }
void TopologyLoader::initNextLinkedPlugin(const QUuid &, bool) {}
void TopologyLoader::initPluginsDone(bool) {}
void TopologyLoader::loadingTimeout() {}
void TopologyLoader::orderPluginsByName() {}

} // namespace StationWorkspace
