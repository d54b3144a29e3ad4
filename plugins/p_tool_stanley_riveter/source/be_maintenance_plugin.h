#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace StanleyRiveterTool {

//! A status channel of the STANLEY riveter's maintenance panel; the STANLEY riveter configures none (c_channelTypesMap is empty).
class DStanleyRiveterToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DStanleyRiveterToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DStanleyRiveterToolChannel> create(const QVariantMap &description);
};

class OLM_DStanleyRiveterToolChannel : public __qobjectsqmllist::QObjectListModelBase<DStanleyRiveterToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the STANLEY riveter's maintenance panel (QML module PlgLibToolStanleyRiveter):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolStanleyRiveter_Permanent".
 */
class BeMaintenanceToolStanleyRiveter : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(StanleyRiveterTool::OLM_DStanleyRiveterToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolStanleyRiveter(QObject *parent = nullptr);

    OLM_DStanleyRiveterToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DStanleyRiveterToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DStanleyRiveterToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolStanleyRiveter 1.0, once per process.
void registerPanelTypes();

} // namespace StanleyRiveterTool
