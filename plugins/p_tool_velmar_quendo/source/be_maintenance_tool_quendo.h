#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace VelmarQuendoTool {

//! A status channel of the Quendo screwdriver's maintenance panel; the Quendo screwdriver configures none (c_channelTypesMap is empty).
class DQuendoToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DQuendoToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DQuendoToolChannel> create(const QVariantMap &description);
};

class OLM_DQuendoToolChannel : public __qobjectsqmllist::QObjectListModelBase<DQuendoToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the Quendo screwdriver's maintenance panel (QML module PlgLibToolQuendo):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the stored empty text.
 */
class BeMaintenanceToolQuendo : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(VelmarQuendoTool::OLM_DQuendoToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolQuendo(QObject *parent = nullptr);

    OLM_DQuendoToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DQuendoToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DQuendoToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolQuendo 1.0, once per process.
void registerPanelTypes();

} // namespace VelmarQuendoTool
