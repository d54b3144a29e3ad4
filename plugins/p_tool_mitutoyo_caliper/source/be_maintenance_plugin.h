#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace MitutoyoCaliperTool {

//! A status channel of the Mitutoyo caliper's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DMitutoyoCaliperToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DMitutoyoCaliperToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DMitutoyoCaliperToolChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DMitutoyoCaliperToolChannel>(description, c_channelTypesMap);
    }
};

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
