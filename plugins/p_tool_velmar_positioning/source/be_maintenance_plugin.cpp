/*
 * Turns actions of the maintenance panel into queued treatments and routes their replies back. A
 * channel read is queued under the channel's list position, which applyTreatmentReply() uses to
 * find the channel again, while the offset command has a fixed index of its own. The module's QML
 * types are registered separately by registerPanelTypes().
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

#include <QtQml>

namespace PositioningTool {

// Shares the index range with the channel reads, which use list positions from 0, so the two stay
// distinct only while the list has at most 100 channels.
const QMap<QString, int> BeMaintenanceToolArm::c_commandsChannelsIndex {
    { QStringLiteral("offsetCommand"), 100 },
};

BeMaintenanceToolArm::BeMaintenanceToolArm(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibToolPositionning"), parent)
{
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceToolArm::initBackend,
        Qt::DirectConnection);
    // Queued, so the click is handled from the event loop after the emitting code has returned.
    connect(this, &BeMaintenanceToolArm::delayingClickedOnChannel, this, &BeMaintenanceToolArm::clickedOnChannel,
        Qt::QueuedConnection);
}

void BeMaintenanceToolArm::initBackend()
{
}

QSharedPointer<DArmChannel> BeMaintenanceToolArm::getChannelAt(int index) const
{
    if (index < 0 || index >= m_statusChannelsModel.m_items.size())
        return {};
    return m_statusChannelsModel.m_items.at(index);
}

void BeMaintenanceToolArm::offset(const QString &offsetCommand)
{
    // Refused by the queue while the previous offset waits for its reply: a double click sends one.
    queueTreatment(c_commandsChannelsIndex.value(QStringLiteral("offsetCommand")), QStringLiteral("setOffset"),
        { { QStringLiteral("offset"), offsetCommand } });
}

void BeMaintenanceToolArm::updateChannelsValue()
{
    // One round at a time: any pending treatment, an offset included, skips this round entirely.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_statusChannelsModel.length(); ++index) {
        const QSharedPointer<DArmChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceToolArm::updateChannelsValue: channel is null at index" << index;
            continue;
        }
        queueTreatment(index, channel->readCommand(), { { QStringLiteral("channel"), channel->id() } });
    }
}

void BeMaintenanceToolArm::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DArmChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolArm::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    // The tool has no command that switches a channel: whatever were queued would only be refused.
    D_LOG(critical) << "BeMaintenanceToolArm::clickedOnChannel: no switch command for channel" << channel->id();
}

bool BeMaintenanceToolArm::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    // Decided by command, not index: a "setOffset" reply goes to the base class and never reaches
    // the channel lookup.
    if (command != QLatin1String("getRegister"))
        return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
    const QSharedPointer<DArmChannel> channel = getChannelAt(index);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolArm::applyTreatmentReply: channel is null at index" << index;
        return false;
    }
    return channel->setValue(reply.value(QStringLiteral("cmd_success")));
}

void BeMaintenanceToolArm::resetBackend()
{
    element.reset();
    m_statusChannelsModel.clear();
    emit channelsModelChanged();
    m_channelsByName.clear();
}

void registerPanelTypes()
{
    // The static's initialiser runs on the first call only, so later calls register nothing again.
    static const bool registered = [] {
        const char module[] = "PlgLibToolPositionning";
        qmlRegisterType<BeMaintenanceToolArm>(module, 1, 0, "BeMaintenanceToolArm");
        qmlRegisterType<DArmChannel>(module, 1, 0, "DArmChannel");
        // QML needs the type for the statusChannelsModel property but may not create one; the
        // instance belongs to the backend.
        qmlRegisterUncreatableType<OLM_DArmChannel>(module, 1, 0, "OLM_DArmChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace PositioningTool
