/*
 * Keeps the list of a GPIO tool's public channels and turns refreshes and clicks into read and set
 * commands. Commands are queued through the base class under the channel's index in the list, and
 * the same index comes back with the reply and the release, so the order of the list must stay
 * fixed while commands are under way. A set that succeeded is followed by a read, and a click that
 * could not be queued is held until its channel is released.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

#include <QJsonValue>

namespace ToolGpio {

namespace {

const QString c_getValue = QStringLiteral("getValue");
const QString c_setValue = QStringLiteral("setValue");
const QString c_channel = QStringLiteral("channel");

} // namespace

BeMaintenanceToolGpio::BeMaintenanceToolGpio(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibToolGpio"), parent)
{
    // The channels are read from element, so filling the list waits for the base class to report
    // that it is initialised.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceToolGpio::initBackend);
}

BeMaintenanceToolGpio::~BeMaintenanceToolGpio() = default;

void BeMaintenanceToolGpio::setConnectionPath(const QString &path)
{
    // An unchanged path emits nothing, which keeps listeners from reacting to a value they already
    // have.
    if (m_connectionPath == path)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceToolGpio::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

void BeMaintenanceToolGpio::initBackend()
{
    // The list is filled once: a later initialisation would list every channel twice.
    if (!element || m_channelsModel.length() > 0)
        return;
    // The configuration read from its file holds JSON values.
    QVariant channels = element->instanceData().value(QStringLiteral("channels"));
    // Without this unwrapping, a JSON array would fail the list check below and no channel would
    // be shown.
    if (channels.userType() == qMetaTypeId<QJsonValue>())
        channels = channels.value<QJsonValue>().toVariant();
    if (channels.userType() != QMetaType::QVariantList)
        return;
    for (const QVariant &entry : channels.toList()) {
        if (entry.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap node = entry.toMap();
        // A node without "visibility" is skipped like one that is not public. Skipped nodes take
        // no index: of three nodes with the second one private, the third becomes channel 1.
        if (!node.contains(QStringLiteral("visibility"))
            || node.value(QStringLiteral("visibility")).toString() != QLatin1String("public"))
            continue;
        if (const QSharedPointer<DGpioChannel> channel = DGpioChannel::create(node))
            m_channelsModel.append(channel);
    }
}

QSharedPointer<DGpioChannel> BeMaintenanceToolGpio::getChannelAt(int index) const
{
    // Gives a null pointer for an index that is not in the list; the callers test for it.
    return m_channelsModel.m_items.value(index);
}

void BeMaintenanceToolGpio::readChannel(int index, const DGpioChannel &channel)
{
    queueTreatment(index, c_getValue, { { c_channel, channel.id() } });
}

void BeMaintenanceToolGpio::updateChannelsValue()
{
    // A refresh is skipped while commands are pending, so repeated calls do not pile up reads.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_channelsModel.length(); ++index) {
        const QSharedPointer<DGpioChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceToolGpio::updateChannelsValue: channel is null at index" << index;
            continue;
        }
        readChannel(index, *channel);
    }
}

void BeMaintenanceToolGpio::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DGpioChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolGpio::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    // A value that does not convert to true counts as off. A channel that is on is thus sent value
    // false and state "OFF", any other one true and "ON".
    const bool on = channel->value().toBool();
    const QVariantMap parameters { { c_channel, channel->id() }, { QStringLiteral("value"), !on },
        { QStringLiteral("state"), on ? QStringLiteral("OFF") : QStringLiteral("ON") } };
    if (queueTreatment(channelIndex, c_setValue, parameters))
        return;
    // A second click while one waits adds nothing: both would send the value known at release.
    if (m_heldClicks.contains(channelIndex))
        return;
    m_heldClicks.insert(channelIndex);
    emit delayingClickedOnChannel(channelIndex);
}

bool BeMaintenanceToolGpio::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    const QSharedPointer<DGpioChannel> channel = getChannelAt(index);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolGpio::applyTreatmentReply: channel is null at index" << index;
        return false;
    }
    // Only the reply to a read changes the channel here; the reply to a set is left to the base
    // class.
    if (command != c_getValue)
        return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
    return channel->setValue(reply.value(QStringLiteral("value")));
}

// Reads the channel back after a successful set, then replays a held click. The index leaves
// m_heldClicks before the replay, so clickedOnChannel can hold the click again if it still cannot
// be queued, and the replay uses the channel's value at that moment.
void BeMaintenanceToolGpio::treatmentReleased(int index, const QString &command, bool result)
{
    if (result && command == c_setValue) {
        if (const QSharedPointer<DGpioChannel> channel = getChannelAt(index))
            readChannel(index, *channel);
    }
    // The base releases every treatment within its time-out, failed ones
    // included: a held click goes out once, after the treatment it waited for.
    if (m_heldClicks.remove(index))
        clickedOnChannel(index);
}

} // namespace ToolGpio
