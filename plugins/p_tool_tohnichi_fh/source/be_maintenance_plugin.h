#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace TohnichiFhTool {

//! A status channel of the Tohnichi FH wrench's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DTohnichiFhToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DTohnichiFhToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DTohnichiFhToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DTohnichiFhToolChannel>(description, c_channelTypesMap);
    }
};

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
