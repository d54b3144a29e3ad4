#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace StanleyTool {

DStanleyToolChannel::DStanleyToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DStanleyToolChannel"), parent)
{
}

BeMaintenanceToolStanley::BeMaintenanceToolStanley(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolStanley"), QStringLiteral("BeMaintenanceToolStanley"),
        QT_TRID_NOOP("BeMaintenanceToolStanley_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolStanley, DStanleyToolChannel>(
        "PlgLibToolStanley", "BeMaintenanceToolStanley", "DStanleyToolChannel", "OLM_DStanleyToolChannel");
}

} // namespace StanleyTool
