#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace StanleyTool {

//! A status channel of the STANLEY nutrunner's maintenance panel; the STANLEY nutrunner configures none (c_channelTypesMap is empty).
class DStanleyToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DStanleyToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DStanleyToolChannel> create(const QVariantMap &description);
};

class OLM_DStanleyToolChannel : public __qobjectsqmllist::QObjectListModelBase<DStanleyToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the STANLEY nutrunner's maintenance panel (QML module PlgLibToolStanley):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolStanley_Permanent".
 */
class BeMaintenanceToolStanley : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(StanleyTool::OLM_DStanleyToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolStanley(QObject *parent = nullptr);

    OLM_DStanleyToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DStanleyToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DStanleyToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolStanley 1.0, once per process.
void registerPanelTypes();

} // namespace StanleyTool
