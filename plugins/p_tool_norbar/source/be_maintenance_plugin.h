#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QSharedPointer>
#include <QVariantMap>

namespace NorbarTool {

//! A status channel of the Norbar wrench's maintenance panel; the tool configures none (c_channelTypesMap is empty).
class DNorbarChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DNorbarChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DNorbarChannel> create(const QVariantMap &description)
    {
        return ToolPanel::createChannel<DNorbarChannel>(description, c_channelTypesMap);
    }
};

/*!
 * The back-end of the Norbar wrench's maintenance panel (QML module PlgLibToolNorbar):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the status channels of the plain item (none for
 * this tool). A permanent validity reads as the text id "BeMaintenanceToolNorbar_Permanent".
 */
class BeMaintenanceToolNorbar : public ToolPanel::BeToolPanelBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolNorbar(QObject *parent = nullptr);
};

//! Registers the panel's types in PlgLibToolNorbar 1.0, once per process.
void registerPanelTypes();

} // namespace NorbarTool
