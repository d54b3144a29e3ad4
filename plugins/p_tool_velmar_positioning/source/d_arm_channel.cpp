/*
 * Builds the panel's status channels from their descriptions through ToolPanel::createChannel,
 * handing it a kind map without entries.
 */
#include "d_arm_channel.h"

namespace PositioningTool {

const QMap<QString, DArmChannel::EnChannelType> DArmChannel::c_channelTypesMap;

DArmChannel::DArmChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DArmChannel"), parent)
{
}

QSharedPointer<DArmChannel> DArmChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DArmChannel>(description, c_channelTypesMap);
}

} // namespace PositioningTool
