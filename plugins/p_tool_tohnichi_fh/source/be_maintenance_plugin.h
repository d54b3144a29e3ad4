#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace TohnichiFhTool {

//! A status channel of the Tohnichi FH wrench's maintenance panel; the Tohnichi FH wrench configures none (c_channelTypesMap is empty).
class DTohnichiFhToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DTohnichiFhToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DTohnichiFhToolChannel> create(const QVariantMap &description);
};

class OLM_DTohnichiFhToolChannel : public __qobjectsqmllist::QObjectListModelBase<DTohnichiFhToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the Tohnichi FH wrench's maintenance panel (QML module PlgLibToolTohnichiFh):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolTohnichiFh_Permanent".
 */
class BeMaintenanceToolTohnichiFh : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(TohnichiFhTool::OLM_DTohnichiFhToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolTohnichiFh(QObject *parent = nullptr);

    OLM_DTohnichiFhToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DTohnichiFhToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DTohnichiFhToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolTohnichiFh 1.0, once per process.
void registerPanelTypes();

} // namespace TohnichiFhTool
