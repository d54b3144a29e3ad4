#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace NorbarTool {

//! A status channel of the Norbar wrench's maintenance panel; the Norbar wrench configures none (c_channelTypesMap is empty).
class DNorbarChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DNorbarChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DNorbarChannel> create(const QVariantMap &description);
};

class OLM_DNorbarChannel : public __qobjectsqmllist::QObjectListModelBase<DNorbarChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the Norbar wrench's maintenance panel (QML module PlgLibToolNorbar):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolNorbar_Permanent".
 */
class BeMaintenanceToolNorbar : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(NorbarTool::OLM_DNorbarChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolNorbar(QObject *parent = nullptr);

    OLM_DNorbarChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DNorbarChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DNorbarChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolNorbar 1.0, once per process.
void registerPanelTypes();

} // namespace NorbarTool
