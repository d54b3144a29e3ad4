/*
 * Binds the shared tool-panel back-end to the Quendo plugin by passing it the QML module and type
 * names, and registers that type together with its channel type names.
 */
#include "be_maintenance_tool_quendo.h"

#include <tool_panel/tool_panel_registration.h>

namespace VelmarQuendoTool {

BeMaintenanceToolQuendo::BeMaintenanceToolQuendo(QObject *parent)
    : BeToolPanelBackend(QStringLiteral("PlgLibToolQuendo"), QStringLiteral("BeMaintenanceToolQuendo"), nullptr,
        ReplyOrder::CommandFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolQuendo>(
        "PlgLibToolQuendo", "BeMaintenanceToolQuendo", "DQuendoToolChannel", "OLM_DQuendoToolChannel");
}

} // namespace VelmarQuendoTool
