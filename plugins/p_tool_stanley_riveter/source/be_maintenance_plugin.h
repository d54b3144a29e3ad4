#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace StanleyRiveterTool {

/*!
 * The back-end of the STANLEY riveter's maintenance panel (QML module PlgLibToolStanleyRiveter):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolStanleyRiveter_Permanent".
 */
class BeMaintenanceToolStanleyRiveter : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolStanleyRiveter(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolStanleyRiveter 1.0, once per process.
void registerPanelTypes();

} // namespace StanleyRiveterTool
