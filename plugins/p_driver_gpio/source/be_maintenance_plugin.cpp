/*
 * Keeps a list of GPIO channels and carries reads and clicks to the driver as treatments, which
 * the base class queues and releases. initBackend fills the model from the element's
 * configuration, and a channel's index in that model then identifies it in each treatment.
 * applyTreatmentReply stores the value of a read, and treatmentReleased decides what follows: a
 * held click is sent, or a successful write is followed by a read, so the stored value comes from
 * the driver and not from the click.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

#include <QJsonValue>

namespace GpioDriver {

namespace {

const QString c_getValue = QStringLiteral("getValue");
const QString c_setValues = QStringLiteral("setValues");
const QString c_channel = QStringLiteral("channel");

} // namespace

const QMap<QString, DGpioDriverChannel::EnChannelType> DGpioDriverChannel::c_channelTypesMap {
    { QStringLiteral("digitalInput"), CeCtBinIn },
    { QStringLiteral("digitalOutput"), CeCtBinOut },
};

DGpioDriverChannel::DGpioDriverChannel(QObject *parent)
    : DObject(QStringLiteral("DGpioDriverChannel"), parent)
{
}

// Returns null for an empty node. "value" is expected to be a list of maps with "id" and "value":
// each goes into m_parameters under its id, and "type" also sets the channel type. For example
// "digitalOutput" gives CeCtBinOut, while a text not in the map gives CeCtUnknown.
QSharedPointer<DGpioDriverChannel> DGpioDriverChannel::create(const QVariantMap &node)
{
    if (node.isEmpty())
        return {};
    auto channel = QSharedPointer<DGpioDriverChannel>::create();
    channel->setId(node.value(QStringLiteral("id")).toString());
    const QString name = node.value(QStringLiteral("name")).toString();
    channel->setName(name.isEmpty() ? channel->id() : name);
    const QVariant entries = node.value(QStringLiteral("value"));
    if (entries.userType() == QMetaType::QVariantList) {
        for (const QVariant &entry : entries.toList()) {
            if (entry.userType() != QMetaType::QVariantMap)
                continue;
            const QVariantMap parameter = entry.toMap();
            const QString key = parameter.value(QStringLiteral("id")).toString();
            channel->m_parameters.insert(key, parameter.value(QStringLiteral("value")));
            if (key == QLatin1String("type"))
                channel->setType(c_channelTypesMap.value(parameter.value(QStringLiteral("value")).toString(), CeCtUnknown));
        }
    }
    return channel;
}

void DGpioDriverChannel::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void DGpioDriverChannel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void DGpioDriverChannel::setType(EnChannelType type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DGpioDriverChannel::setValue(const QVariant &value)
{
    // Validity is compared as well, so that a step from no value to a value is signalled even
    // where the comparison finds the two equal.
    if (value != m_value || value.isValid() != m_value.isValid()) {
        m_value = value;
        emit valueChanged();
    }
    // Tells whether the stored value can be converted to a bool, not whether it changed;
    // applyTreatmentReply passes this on as the outcome of the read.
    return m_value.canConvert<bool>();
}

BeMaintenanceDriverGpio::BeMaintenanceDriverGpio(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibDriverGpio"), parent)
{
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceDriverGpio::initBackend,
        Qt::DirectConnection);
}

void BeMaintenanceDriverGpio::initBackend()
{
    if (!element)
        return;
    // The configuration read from its file holds JSON values.
    QVariant channels = element->instanceData().value(QStringLiteral("channels"));
    // Unwrapped first, since the list test below would reject a JSON value and leave the model
    // empty.
    if (channels.userType() == qMetaTypeId<QJsonValue>())
        channels = channels.value<QJsonValue>().toVariant();
    if (channels.userType() != QMetaType::QVariantList)
        return;
    for (const QVariant &entry : channels.toList()) {
        if (entry.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap node = entry.toMap();
        const QString visibility = node.value(QStringLiteral("visibility")).toString();
        // A channel without "visibility" counts as public. Skipped entries take no index, so an
        // index in the model can differ from the position in the configuration.
        if (!visibility.isEmpty() && visibility != QLatin1String("public"))
            continue;
        if (const QSharedPointer<DGpioDriverChannel> channel = DGpioDriverChannel::create(node))
            m_channelsModel.append(channel);
    }
}

QSharedPointer<DGpioDriverChannel> BeMaintenanceDriverGpio::getChannelAt(int index) const
{
    return m_channelsModel.m_items.value(index);
}

void BeMaintenanceDriverGpio::updateChannelsValue()
{
    // A refresh is skipped while treatments are pending, so repeated calls do not pile up reads.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_channelsModel.length(); ++index) {
        const QSharedPointer<DGpioDriverChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceDriverGpio::updateChannelsValue: channel is null at index" << index;
            continue;
        }
        queueTreatment(index, c_getValue, { { c_channel, channel->id() } });
    }
}

void BeMaintenanceDriverGpio::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DGpioDriverChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceDriverGpio::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    // The click toggles the last known value: true sends 0, while false or a value not yet read
    // sends 1.
    const int target = channel->value().toBool() ? 0 : 1;
    if (queueTreatment(channelIndex, c_setValues, { { c_channel, channel->id() }, { QStringLiteral("values"), target } }))
        return;
    // A second click while one waits replaces it: both would send the value known at release.
    if (m_heldClicks.contains(channelIndex))
        return;
    m_heldClicks.insert(channelIndex);
    emit delayingClickedOnChannel(channelIndex);
}

bool BeMaintenanceDriverGpio::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    const QSharedPointer<DGpioDriverChannel> channel = getChannelAt(index);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceDriverGpio::applyTreatmentReply: channel is null at index" << index;
        return false;
    }
    if (command == c_getValue)
        return channel->setValue(reply.value(QStringLiteral("value")));
    return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
}

void BeMaintenanceDriverGpio::treatmentReleased(int index, const QString &command, bool result)
{
    // The base releases every treatment within its time-out, failed ones
    // included: a held click goes out once, after the reply it waited for.
    if (m_heldClicks.remove(index)) {
        clickedOnChannel(index);
        return;
    }
    // Only a write is followed by a read; reads that led to further reads would never end.
    if (result && command == c_setValues) {
        if (const QSharedPointer<DGpioDriverChannel> channel = getChannelAt(index))
            queueTreatment(index, c_getValue, { { c_channel, channel->id() } });
    }
}

} // namespace GpioDriver
