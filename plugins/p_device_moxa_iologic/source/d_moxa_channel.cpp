#include "d_moxa_channel.h"

#include <QVariantList>

namespace MoxaIoLogicDevice {

const QMap<QString, DMoxaChannel::EnChannelType> DMoxaChannel::c_channelTypesMap {
    { QStringLiteral("analogInput"), DMoxaChannel::CeCtAnaIn },
    { QStringLiteral("analogOutput"), DMoxaChannel::CeCtAnaOut },
    { QStringLiteral("digitalInput"), DMoxaChannel::CeCtBinIn },
    { QStringLiteral("digitalOutput"), DMoxaChannel::CeCtBinOut },
};

DMoxaChannel::DMoxaChannel(QObject *parent)
    : DObject(QStringLiteral("DMoxaChannel"), parent)
{
}

QSharedPointer<DMoxaChannel> DMoxaChannel::create(const QVariantMap &entry)
{
    if (entry.isEmpty())
        return {};
    auto channel = QSharedPointer<DMoxaChannel>::create();
    channel->setId(entry.value(QStringLiteral("id")).toString());
    channel->setName(entry.value(QStringLiteral("name")).toString());
    const QVariant fields = entry.value(QStringLiteral("value"));
    if (fields.userType() != QMetaType::QVariantList)
        return channel;
    for (const QVariant &element : fields.toList()) {
        if (element.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap field = element.toMap();
        const QString fieldId = field.value(QStringLiteral("id")).toString();
        const QVariant fieldValue = field.value(QStringLiteral("value"));
        channel->m_fields.insert(fieldId, fieldValue);
        if (fieldId == QLatin1String("type"))
            channel->setType(c_channelTypesMap.value(fieldValue.toString(), CeCtUnknown));
    }
    return channel;
}

void DMoxaChannel::setId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
}

void DMoxaChannel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DMoxaChannel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void DMoxaChannel::setType(EnChannelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DMoxaChannel::setValue(const QVariant &value)
{
    if (value != m_value) {
        m_value = value;
        emit valueChanged();
    }
    switch (m_type) {
    case CeCtAnaIn:
    case CeCtAnaOut: {
        bool isInteger = false;
        m_value.toInt(&isInteger);
        return isInteger;
    }
    case CeCtBinIn:
    case CeCtBinOut:
        return m_value.canConvert<bool>();
    default:
        return false;
    }
}

} // namespace MoxaIoLogicDevice
