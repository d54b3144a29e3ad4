/*
 * Ties the wrench's maintenance panel to the shared panel code by passing it names and a reply
 * order.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace TohnichiFdTool {

// The base receives the text id, not a translation, since QT_TRID_NOOP returns its argument
// unchanged.
BeMaintenanceToolTohnichiFd::BeMaintenanceToolTohnichiFd(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolTohnichiFd"), QStringLiteral("BeMaintenanceToolTohnichiFd"),
        QT_TRID_NOOP("BeMaintenanceToolTohnichiFd_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolTohnichiFd>(
        "PlgLibToolTohnichiFd", "BeMaintenanceToolTohnichiFd", "DTohnichiFdToolChannel", "OLM_DTohnichiFdToolChannel");
}

} // namespace TohnichiFdTool
