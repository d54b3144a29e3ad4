#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace EzTesterTool {

//! A status channel of the EzTester's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DEzTesterToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DEzTesterToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DEzTesterToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DEzTesterToolChannel>(description, c_channelTypesMap);
    }
};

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
