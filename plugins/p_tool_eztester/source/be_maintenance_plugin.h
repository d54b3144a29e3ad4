#pragma once

#include "be_tool_channels_backend.h"
#include "d_tool_panel_channel.h"
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace EzTesterTool {

//! A status channel of the EzTester's maintenance panel; the EzTester configures none (c_channelTypesMap is empty).
class DEzTesterToolChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DEzTesterToolChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DEzTesterToolChannel> create(const QVariantMap &description);
};

class OLM_DEzTesterToolChannel : public __qobjectsqmllist::QObjectListModelBase<DEzTesterToolChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of the EzTester's maintenance panel (QML module PlgLibToolEzTester):
 * the tool's serial number, validity date and days of early alert, edited
 * in its element record, and the family's status channels (none for this
 * tool). A permanent validity reads as the text id "BeMaintenanceToolEzTester_Permanent".
 */
class BeMaintenanceToolEzTester : public ToolPanel::BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(EzTesterTool::OLM_DEzTesterToolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceToolEzTester(QObject *parent = nullptr);

    OLM_DEzTesterToolChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DEzTesterToolChannel> getChannelAt(int index) const;

    QSharedPointer<ToolPanel::DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DEzTesterToolChannel m_statusChannelsModel;
};

//! Registers the panel's types in PlgLibToolEzTester 1.0, once per process.
void registerPanelTypes();

} // namespace EzTesterTool
