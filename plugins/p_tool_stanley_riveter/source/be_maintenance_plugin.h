#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace StanleyRiveterTool {

//! A status channel of the STANLEY riveter's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DStanleyRiveterToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DStanleyRiveterToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DStanleyRiveterToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DStanleyRiveterToolChannel>(description, c_channelTypesMap);
    }
};

/*!
 * The back-end of the STANLEY riveter's maintenance panel (QML module PlgLibToolStanleyRiveter):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolStanleyRiveter_Permanent".
 */
class BeMaintenanceToolStanleyRiveter : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolStanleyRiveter(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolStanleyRiveter 1.0, once per process.
void registerPanelTypes();

} // namespace StanleyRiveterTool
