#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace MultispindleTool {

//! A status channel of the multispindle's maintenance panel; the multispindle configures none (c_channelTypesMap is empty).
class DMultispindleToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DMultispindleToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DMultispindleToolChannel> create(const QVariantMap &description);
};

class OLM_DMultispindleToolChannel : public __qobjectsqmllist::QObjectListModelBase<DMultispindleToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the multispindle's maintenance panel (QML module PlgLibToolMultispindle):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolMultispindle_Permanent".
 */
class BeMaintenanceToolMultispindle : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(MultispindleTool::OLM_DMultispindleToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolMultispindle(QObject *parent = nullptr);

    OLM_DMultispindleToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DMultispindleToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DMultispindleToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolMultispindle 1.0, once per process.
void registerPanelTypes();

} // namespace MultispindleTool
