#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace HytorcTool {

//! A status channel of the HYTORC wrench's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DHytorcChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DHytorcChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DHytorcChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DHytorcChannel>(description, c_channelTypesMap);
    }
};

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
