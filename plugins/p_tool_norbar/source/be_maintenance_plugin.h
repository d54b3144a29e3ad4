#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace NorbarTool {

/*!
 * The back-end of the Norbar wrench's maintenance panel (QML module PlgLibToolNorbar):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolNorbar_Permanent".
 */
class BeMaintenanceToolNorbar : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolNorbar(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolNorbar 1.0, once per process.
void registerPanelTypes();

} // namespace NorbarTool
