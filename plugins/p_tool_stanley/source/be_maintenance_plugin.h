#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace StanleyTool {

/*!
 * The back-end of the STANLEY nutrunner's maintenance panel (QML module PlgLibToolStanley):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolStanley_Permanent".
 */
class BeMaintenanceToolStanley : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolStanley(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolStanley 1.0, once per process.
void registerPanelTypes();

} // namespace StanleyTool
