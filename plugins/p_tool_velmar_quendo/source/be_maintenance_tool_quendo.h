#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace VelmarQuendoTool {

//! A status channel of the Quendo screwdriver's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DQuendoToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DQuendoToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DQuendoToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DQuendoToolChannel>(description, c_channelTypesMap);
    }
};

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
