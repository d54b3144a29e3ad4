/*
 * Ties the riveter's maintenance panel to the shared panel code by passing it names and a reply
 * order.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace StanleyRiveterTool {

// QT_TRID_NOOP only marks the id for translation tools, so the base receives the id itself.
BeMaintenanceToolStanleyRiveter::BeMaintenanceToolStanleyRiveter(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolStanleyRiveter"), QStringLiteral("BeMaintenanceToolStanleyRiveter"),
        QT_TRID_NOOP("BeMaintenanceToolStanleyRiveter_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolStanleyRiveter>("PlgLibToolStanleyRiveter",
        "BeMaintenanceToolStanleyRiveter", "DStanleyRiveterToolChannel", "OLM_DStanleyRiveterToolChannel");
}

} // namespace StanleyRiveterTool
