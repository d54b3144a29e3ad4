#include "d_olvan_channel.h"

namespace BitSocketTrayTool {

DOlvanChannel::DOlvanChannel(QObject *parent)
    : DObject(QStringLiteral("DOlvanChannel"), parent)
{
}

QSharedPointer<DOlvanChannel> DOlvanChannel::create(const QVariantMap &entry)
{
    if (entry.isEmpty())
        return {};
    QSharedPointer<DOlvanChannel> channel(new DOlvanChannel());
    channel->setId(entry.value(QStringLiteral("id")).toString());
    channel->setName(entry.value(QStringLiteral("name")).toString());
    return channel;
}

void DOlvanChannel::setId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
}

void DOlvanChannel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DOlvanChannel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void DOlvanChannel::setType(EnChannelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DOlvanChannel::setValue(const QVariant &ready)
{
    const QVariant alarm(!ready.toBool());
    if (alarm != m_value) {
        m_value = alarm;
        emit valueChanged();
    }
    return true;
}

} // namespace BitSocketTrayTool
