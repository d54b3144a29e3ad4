#pragma once

#include <tool_panel/be_tool_panel_backend.h>

namespace EzTesterTool {

/*!
 * The back-end of the EzTester's maintenance panel (QML module PlgLibToolEzTester):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolEzTester_Permanent".
 */
class BeMaintenanceToolEzTester : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolEzTester(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolEzTester 1.0, once per process.
void registerPanelTypes();

} // namespace EzTesterTool
