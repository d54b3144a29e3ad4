/*
 * Supplies the shared tool panel back-end with this tool's names, its text id for a permanent
 * validity and its reply order, and registers the panel's types under the same module name.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace HytorcTool {

BeMaintenanceToolHytorc::BeMaintenanceToolHytorc(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolHytorc"), QStringLiteral("BeMaintenanceToolHytorc"),
        QT_TRID_NOOP("BeMaintenanceToolHytorc_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolHytorc>(
        "PlgLibToolHytorc", "BeMaintenanceToolHytorc", "DHytorcChannel", "OLM_DHytorcChannel");
}

} // namespace HytorcTool
