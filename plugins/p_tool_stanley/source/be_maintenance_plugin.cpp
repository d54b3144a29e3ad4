/*
 * Binds the generic tool panel back-end to the nutrunner: the constructor hands the base its names
 * and reply order, and a separate function registers the QML types.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace StanleyTool {

BeMaintenanceToolStanley::BeMaintenanceToolStanley(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolStanley"), QStringLiteral("BeMaintenanceToolStanley"),
        QT_TRID_NOOP("BeMaintenanceToolStanley_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    // The first two names repeat those given to the constructor.
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolStanley>(
        "PlgLibToolStanley", "BeMaintenanceToolStanley", "DStanleyToolChannel", "OLM_DStanleyToolChannel");
}

} // namespace StanleyTool
