/*
 * Selects the FD variant of the shared Tohnichi tool through Kind::Fd and registers its panel
 * types.
 */
#include "p_tool_tohnichi_fd.h"

#include "be_maintenance_plugin.h"

namespace TohnichiFdTool {

PToolTohnichiFd::PToolTohnichiFd(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), Kind::Fd, objectId, parent)
{
    registerPanelTypes();
}

PToolTohnichiFd::~PToolTohnichiFd() = default;

} // namespace TohnichiFdTool
