/*
 * Hands the shared panel base this tool's module, type and text names, and registers the QML types
 * under the same module.
 */
#include "be_maintenance_plugin.h"

#include <tool_panel/tool_panel_registration.h>

namespace MultispindleTool {

// QT_TRID_NOOP only marks the id for translation, so the base receives the id and not the text.
BeMaintenanceToolMultispindle::BeMaintenanceToolMultispindle(QObject *parent)
    //% "Permanent"
    : BeToolPanelBackend(QStringLiteral("PlgLibToolMultispindle"), QStringLiteral("BeMaintenanceToolMultispindle"),
        QT_TRID_NOOP("BeMaintenanceToolMultispindle_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

void registerPanelTypes()
{
    ToolPanel::registerToolPanelTypes<BeMaintenanceToolMultispindle>("PlgLibToolMultispindle",
        "BeMaintenanceToolMultispindle", "DMultispindleToolChannel", "OLM_DMultispindleToolChannel");
}

} // namespace MultispindleTool
