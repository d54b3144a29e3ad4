#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace TohnichiFdTool {

//! A status channel of the Tohnichi FD wrench's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DTohnichiFdToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DTohnichiFdToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DTohnichiFdToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DTohnichiFdToolChannel>(description, c_channelTypesMap);
    }
};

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
