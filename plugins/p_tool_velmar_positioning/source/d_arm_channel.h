#pragma once

#include <tool_panel/d_tool_panel_channel.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>

namespace PositioningTool {

/*!
 * A status channel of the positioning arm's maintenance panel. The arm
 * configures none and knows no channel kind (c_channelTypesMap is empty),
 * so a channel made here stays CeCtUnknown and keeps no value.
 */
class DArmChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DArmChannel(QObject *parent = nullptr);

    //! A parentless channel from a channel description; null for an empty one.
    static QSharedPointer<DArmChannel> create(const QVariantMap &description);
};

class OLM_DArmChannel : public __qobjectsqmllist::QObjectListModelBase<DArmChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace PositioningTool
