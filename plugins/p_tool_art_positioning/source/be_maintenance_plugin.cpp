/*
 * Turns the calls of a QML client into treatments queued for the ART tool and leads their replies
 * back to the status channels. A channel's row in the list doubles as its treatment index, so a
 * reply finds its channel through the index alone. The offset treatment has no channel and runs
 * under an index of its own.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

namespace ArtPositioningTool {

const QMap<QString, int> BeMaintenanceToolArt::c_commandsChannelsIndex {
    { QStringLiteral("offsetCommand"), 100 },
};

BeMaintenanceToolArt::BeMaintenanceToolArt(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibToolArtPositionning"), parent)
{
    // The direct connection runs initBackend() inside the emit, before the emitting code goes on.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceToolArt::initBackend,
        Qt::DirectConnection);
    // Queued, because clickedOnChannel() emits this signal itself: the retry starts from the event
    // loop after the slot has returned. A direct call would recurse for as long as the treatment
    // is refused.
    connect(this, &BeMaintenanceToolArt::delayingClickedOnChannel, this, &BeMaintenanceToolArt::clickedOnChannel,
        Qt::QueuedConnection);
}

void BeMaintenanceToolArt::initBackend()
{
}

QSharedPointer<DArtChannel> BeMaintenanceToolArt::getChannelAt(int index) const
{
    // With three channels, 0 to 2 pass while -1 and 3 give null, so callers test the pointer
    // instead of the index.
    if (index < 0 || index >= m_statusChannelsModel.m_items.size())
        return QSharedPointer<DArtChannel>();
    return m_statusChannelsModel.m_items.at(index);
}

void BeMaintenanceToolArt::updateChannelsValue()
{
    // One waiting treatment skips the whole round, not just the channel it belongs to.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_statusChannelsModel.length(); ++index) {
        const QSharedPointer<DArtChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceToolArt::updateChannelsValue: channel is null at index" << index;
            continue;
        }
        queueTreatment(index, channel->readCommand(), { { QStringLiteral("channel"), channel->id() } });
    }
}

void BeMaintenanceToolArt::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DArtChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolArt::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    // The click asks for the opposite of the held value; a value that was never set reads as
    // false, so true is sent.
    if (!queueTreatment(channelIndex, QString(),
            { { QStringLiteral("channel"), channel->id() }, { QStringLiteral("value"), !channel->value().toBool() } }))
        emit delayingClickedOnChannel(channelIndex);
}

void BeMaintenanceToolArt::offset(const QString &offsetCommand)
{
    queueTreatment(c_commandsChannelsIndex.value(QStringLiteral("offsetCommand")), QStringLiteral("setOffset"),
        { { QStringLiteral("offset"), offsetCommand } });
}

bool BeMaintenanceToolArt::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    // Replies to other commands, "setOffset" among them, go to the base class.
    if (command == QLatin1String("getRegister")) {
        const QSharedPointer<DArtChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceToolArt::applyTreatmentReply: channel is null at index" << index;
            return false;
        }
        return channel->setValue(reply.value(QStringLiteral("cmd_success")));
    }
    return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
}

void BeMaintenanceToolArt::treatmentReleased(int index, const QString &command, bool result)
{
    // Told to QML clients: the panel's frame has no place for an outcome, a client of the module may.
    emit treatmentEnded(index, command, result);
}

void BeMaintenanceToolArt::resetBackend()
{
    // From here getChannelAt() gives null for every index, so a "getRegister" reply that arrives
    // later is logged and refused.
    m_statusChannelsModel.clear();
    emit channelsModelChanged();
    m_channelsByName.clear();
}

} // namespace ArtPositioningTool
