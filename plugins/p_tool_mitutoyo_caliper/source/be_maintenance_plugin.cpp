/*
 * Binds the shared tool panel back-end to this tool: the constructor passes the module, type name
 * and text id, and registerPanelTypes makes the type available to QML under the same module and
 * type names.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace MitutoyoCaliperTool {

BeMaintenanceToolMitutoyoCaliper::BeMaintenanceToolMitutoyoCaliper(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolMitutoyoCaliper"),
        QStringLiteral("BeMaintenanceToolMitutoyoCaliper"), QT_TRID_NOOP("BeMaintenanceToolMitutoyoCaliper_Permanent"),
        ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolMitutoyoCaliper>("PlgLibToolMitutoyoCaliper",
        "BeMaintenanceToolMitutoyoCaliper", "DMitutoyoCaliperToolChannel", "OLM_DMitutoyoCaliperToolChannel");
}

} // namespace MitutoyoCaliperTool
