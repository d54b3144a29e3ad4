/*
 * Builds the plug-in on the shared Tohnichi frame as kind Fh and registers its panel types on
 * construction.
 */
#include "p_tool_tohnichi_fh.h"

#include "be_maintenance_plugin.h"

namespace TohnichiFhTool {

PToolTohnichiFh::PToolTohnichiFh(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), Kind::Fh, objectId, parent)
{
    registerPanelTypes();
}

PToolTohnichiFh::~PToolTohnichiFh() = default;

} // namespace TohnichiFhTool
