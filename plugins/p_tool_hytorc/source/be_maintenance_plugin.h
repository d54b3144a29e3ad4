#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace HytorcTool {

//! A status channel of the HYTORC wrench's maintenance panel; the HYTORC wrench configures none (c_channelTypesMap is empty).
class DHytorcChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DHytorcChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DHytorcChannel> create(const QVariantMap &description);
};

class OLM_DHytorcChannel : public __qobjectsqmllist::QObjectListModelBase<DHytorcChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the HYTORC wrench's maintenance panel (QML module PlgLibToolHytorc):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolHytorc_Permanent".
 */
class BeMaintenanceToolHytorc : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(HytorcTool::OLM_DHytorcChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolHytorc(QObject *parent = nullptr);

    OLM_DHytorcChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DHytorcChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DHytorcChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolHytorc 1.0, once per process.
void registerPanelTypes();

} // namespace HytorcTool
