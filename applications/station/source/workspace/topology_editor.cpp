/*
 * Leaves the topology as it stands: additions and parameter updates return without effect, and
 * both deletions return false. A proposed reference comes back unchanged, and the two arrays
 * passed to the channel builder by reference keep their contents.
 */
#include "topology_editor.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

void TopologyEditor::addDevice(const QString &, const QString &, const QString &, const QString &, const QString &) {}
void TopologyEditor::addTool(const QString &, const QString &, const QString &) {}
void TopologyEditor::createChannelsForGpio(const QSharedPointer<Element> &, QJsonArray &, QJsonArray &) {}
QString TopologyEditor::generateUniqueRef(const QString &reference) const { return reference; }
void TopologyEditor::updatePluginParameters(const QUuid &, const QVariantMap &) {}
bool TopologyEditor::deleteDevice(const QString &, bool) { return false; }
bool TopologyEditor::deleteTool(const QString &, bool) { return false; }

} // namespace StationWorkspace
