#include "d_haitor_channel.h"

namespace HaitorDevice {

const QMap<QString, DHaitorChannel::EnChannelType> DHaitorChannel::c_channelTypesMap {
    { QStringLiteral("direction"), DHaitorChannel::CeCtString },
    { QStringLiteral("motorRun"), DHaitorChannel::CeCtBool },
    { QStringLiteral("currentPreset"), DHaitorChannel::CeCtString },
};

const QStringList DHaitorChannel::c_directionCodeToString { QStringLiteral("Fastening"), QStringLiteral("Loosening"),
    QString(), QString() };

DHaitorChannel::DHaitorChannel(QObject *parent)
    : DObject(QStringLiteral("DHaitorChannel"), parent)
{
}

QSharedPointer<DHaitorChannel> DHaitorChannel::create(const QVariantMap &entry)
{
    if (entry.isEmpty())
        return QSharedPointer<DHaitorChannel>();
    QSharedPointer<DHaitorChannel> channel(new DHaitorChannel());
    channel->setId(entry.value(QStringLiteral("id")).toString());
    channel->setName(entry.value(QStringLiteral("name")).toString());
    const QVariantList fields = entry.value(QStringLiteral("value")).toList();
    for (const QVariant &field : fields) {
        if (field.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = field.toMap();
        const QString fieldId = map.value(QStringLiteral("id")).toString();
        channel->m_fields.insert(fieldId, map.value(QStringLiteral("value")));
        if (fieldId == QLatin1String("type"))
            channel->setType(c_channelTypesMap.value(channel->m_id, CeCtUnknown));
    }
    return channel;
}

void DHaitorChannel::setId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
}

void DHaitorChannel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DHaitorChannel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void DHaitorChannel::setType(EnChannelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

QString DHaitorChannel::directionText(int code) const
{
    // Codes outside the table come from the wrench: they show as nothing rather than as a wrong word.
    return code >= 0 && code < c_directionCodeToString.size() ? c_directionCodeToString.at(code) : QString();
}

bool DHaitorChannel::setValue(const QVariant &value)
{
    QVariant shown;
    if (value.canConvert<QVariantList>() && value.userType() != QMetaType::QString
        && value.userType() != QMetaType::QByteArray) {
        const QVariantList list = value.toList();
        if (list.size() == 1) {
            shown = list.first();
            if (m_id == QLatin1String("direction"))
                shown = directionText(shown.toInt());
        }
    } else if (value.canConvert<bool>() && value.userType() != QMetaType::QVariantMap) {
        shown = directionText(value.toInt() == 1 ? 1 : 0);
    } else {
        return false;
    }
    if (shown != m_value) {
        m_value = shown;
        emit valueChanged();
    }
    return true;
}

} // namespace HaitorDevice
