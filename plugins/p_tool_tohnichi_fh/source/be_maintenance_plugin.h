#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace TohnichiFhTool {

/*!
 * The back-end of the Tohnichi FH wrench's maintenance panel (QML module PlgLibToolTohnichiFh):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolTohnichiFh_Permanent".
 */
class BeMaintenanceToolTohnichiFh : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolTohnichiFh(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolTohnichiFh 1.0, once per process.
void registerPanelTypes();

} // namespace TohnichiFhTool
