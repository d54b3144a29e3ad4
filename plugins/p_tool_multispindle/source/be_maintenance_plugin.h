#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace MultispindleTool {

//! A status channel of the multispindle's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DMultispindleToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DMultispindleToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DMultispindleToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DMultispindleToolChannel>(description, c_channelTypesMap);
    }
};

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
