#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace MultispindleTool {

/*!
 * The back-end of the multispindle's maintenance panel (QML module PlgLibToolMultispindle):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolMultispindle_Permanent".
 */
class BeMaintenanceToolMultispindle : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolMultispindle(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolMultispindle 1.0, once per process.
void registerPanelTypes();

} // namespace MultispindleTool
