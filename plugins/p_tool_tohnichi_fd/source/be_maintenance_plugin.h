#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace TohnichiFdTool {

/*!
 * The back-end of the Tohnichi FD wrench's maintenance panel (QML module PlgLibToolTohnichiFd):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolTohnichiFd_Permanent".
 */
class BeMaintenanceToolTohnichiFd : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolTohnichiFd(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolTohnichiFd 1.0, once per process.
void registerPanelTypes();

} // namespace TohnichiFdTool
