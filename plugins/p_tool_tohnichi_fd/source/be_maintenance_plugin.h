#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace TohnichiFdTool {

//! A status channel of the Tohnichi FD wrench's maintenance panel; the Tohnichi FD wrench configures none (c_channelTypesMap is empty).
class DTohnichiFdToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DTohnichiFdToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DTohnichiFdToolChannel> create(const QVariantMap &description);
};

class OLM_DTohnichiFdToolChannel : public __qobjectsqmllist::QObjectListModelBase<DTohnichiFdToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the Tohnichi FD wrench's maintenance panel (QML module PlgLibToolTohnichiFd):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolTohnichiFd_Permanent".
 */
class BeMaintenanceToolTohnichiFd : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(TohnichiFdTool::OLM_DTohnichiFdToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolTohnichiFd(QObject *parent = nullptr);

    OLM_DTohnichiFdToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DTohnichiFdToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DTohnichiFdToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolTohnichiFd 1.0, once per process.
void registerPanelTypes();

} // namespace TohnichiFdTool
