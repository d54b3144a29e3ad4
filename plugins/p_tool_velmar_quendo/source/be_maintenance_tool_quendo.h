#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace VelmarQuendoTool {

/*!
 * The back-end of the Quendo screwdriver's maintenance panel (QML module PlgLibToolQuendo):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the stored empty text.
 */
class BeMaintenanceToolQuendo : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolQuendo(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolQuendo 1.0, once per process.
void registerPanelTypes();

} // namespace VelmarQuendoTool
