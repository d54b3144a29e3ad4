#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace HytorcTool {

/*!
 * The back-end of the HYTORC wrench's maintenance panel (QML module PlgLibToolHytorc):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolHytorc_Permanent".
 */
class BeMaintenanceToolHytorc : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolHytorc(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolHytorc 1.0, once per process.
void registerPanelTypes();

} // namespace HytorcTool
