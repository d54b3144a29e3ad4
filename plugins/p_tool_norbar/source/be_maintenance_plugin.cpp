/*
 * Gives the Norbar maintenance panel its names and its text for a permanent validity, then
 * registers it in QML; both functions must use the same module and type names.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace NorbarTool {

BeMaintenanceToolNorbar::BeMaintenanceToolNorbar(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolNorbar"), QStringLiteral("BeMaintenanceToolNorbar"),
        QT_TRID_NOOP("BeMaintenanceToolNorbar_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolNorbar>(
        "PlgLibToolNorbar", "BeMaintenanceToolNorbar", "DNorbarChannel", "OLM_DNorbarChannel");
}

} // namespace NorbarTool
