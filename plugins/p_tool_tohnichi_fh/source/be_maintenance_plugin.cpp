/*
 * Gives the shared tool panel back-end this tool's QML names, its text id for a permanent validity
 * and the channel-first reply order, and hands the same names to the library's registration
 * template.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace TohnichiFhTool {

BeMaintenanceToolTohnichiFh::BeMaintenanceToolTohnichiFh(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolTohnichiFh"), QStringLiteral("BeMaintenanceToolTohnichiFh"),
        QT_TRID_NOOP("BeMaintenanceToolTohnichiFh_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolTohnichiFh>(
        "PlgLibToolTohnichiFh", "BeMaintenanceToolTohnichiFh", "DTohnichiFhToolChannel", "OLM_DTohnichiFhToolChannel");
}

} // namespace TohnichiFhTool
