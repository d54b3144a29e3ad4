#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace StanleyTool {

//! A status channel of the STANLEY nutrunner's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DStanleyToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DStanleyToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DStanleyToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DStanleyToolChannel>(description, c_channelTypesMap);
    }
};

/*!
 * The back-end of the STANLEY nutrunner's maintenance panel (QML module PlgLibToolStanley):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolStanley_Permanent".
 */
class BeMaintenanceToolStanley : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolStanley(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolStanley 1.0, once per process.
void registerPanelTypes();

} // namespace StanleyTool
