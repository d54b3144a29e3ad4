/*
 * Ties the shared tool panel back-end to the EzTester by giving it the module and type names, the
 * text id for a permanent validity and the reply order, and registers the panel under the same
 * names.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace EzTesterTool {

BeMaintenanceToolEzTester::BeMaintenanceToolEzTester(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolEzTester"), QStringLiteral("BeMaintenanceToolEzTester"),
        QT_TRID_NOOP("BeMaintenanceToolEzTester_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolEzTester>(
        "PlgLibToolEzTester", "BeMaintenanceToolEzTester", "DEzTesterToolChannel", "OLM_DEzTesterToolChannel");
}

} // namespace EzTesterTool
