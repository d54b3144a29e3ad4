#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace MitutoyoCaliperTool {

/*!
 * The back-end of the Mitutoyo caliper's maintenance panel (QML module PlgLibToolMitutoyoCaliper):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolMitutoyoCaliper_Permanent".
 */
class BeMaintenanceToolMitutoyoCaliper : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolMitutoyoCaliper(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolMitutoyoCaliper 1.0, once per process.
void registerPanelTypes();

} // namespace MitutoyoCaliperTool
