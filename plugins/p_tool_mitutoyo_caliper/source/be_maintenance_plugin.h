#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace MitutoyoCaliperTool {

//! A status channel of the Mitutoyo caliper's maintenance panel; the Mitutoyo caliper configures none (c_channelTypesMap is empty).
class DMitutoyoCaliperToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DMitutoyoCaliperToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DMitutoyoCaliperToolChannel> create(const QVariantMap &description);
};

class OLM_DMitutoyoCaliperToolChannel : public __qobjectsqmllist::QObjectListModelBase<DMitutoyoCaliperToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the Mitutoyo caliper's maintenance panel (QML module PlgLibToolMitutoyoCaliper):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolMitutoyoCaliper_Permanent".
 */
class BeMaintenanceToolMitutoyoCaliper : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(MitutoyoCaliperTool::OLM_DMitutoyoCaliperToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolMitutoyoCaliper(QObject *parent = nullptr);

    OLM_DMitutoyoCaliperToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DMitutoyoCaliperToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DMitutoyoCaliperToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolMitutoyoCaliper 1.0, once per process.
void registerPanelTypes();

} // namespace MitutoyoCaliperTool
