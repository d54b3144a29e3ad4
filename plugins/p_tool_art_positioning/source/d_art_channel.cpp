/*
 * Builds a status channel from a configuration entry and tells listeners when its texts or type
 * change. create() fills the channel through the same setters that later changes use.
 */
#include "d_art_channel.h"

namespace ArtPositioningTool {

const QMap<QString, DArtChannel::EnChannelType> DArtChannel::c_channelTypesMap {};

DArtChannel::DArtChannel(QObject *parent)
    : DObject(QStringLiteral("DArtChannel"), parent)
{
}

QSharedPointer<DArtChannel> DArtChannel::create(const QVariantMap &entry)
{
    // Only an entry without any key gives null; one that lacks some keys still gives a channel,
    // with empty texts in their place.
    if (entry.isEmpty())
        return QSharedPointer<DArtChannel>();
    QSharedPointer<DArtChannel> channel(new DArtChannel());
    channel->setId(entry.value(QStringLiteral("id")).toString());
    channel->setName(entry.value(QStringLiteral("name")).toString());
    channel->setLabel(entry.value(QStringLiteral("label")).toString());
    channel->setType(c_channelTypesMap.value(entry.value(QStringLiteral("type")).toString(), CeCtUnknown));
    return channel;
}

void DArtChannel::setId(const QString &id)
{
    if (id == m_id)
        return;
    // Stored before the signal goes out, so a slot that calls id() already reads the new value;
    // the other setters keep this order too.
    m_id = id;
    emit idChanged();
}

void DArtChannel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DArtChannel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void DArtChannel::setType(EnChannelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DArtChannel::setValue(const QVariant &value)
{
    Q_UNUSED(value)
    return true;
}

} // namespace ArtPositioningTool
