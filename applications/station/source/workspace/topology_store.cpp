/*
 * Saving, unloading and disconnecting return at once and change nothing.
 */
#include "topology_store.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

void TopologyStore::saveSettings() {}
void TopologyStore::unloadAll() {}
void TopologyStore::disconnectTools() {}

} // namespace StationWorkspace
