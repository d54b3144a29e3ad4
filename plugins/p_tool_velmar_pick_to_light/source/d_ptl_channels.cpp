#include "d_ptl_channels.h"

namespace PickToLightTool {

const QString c_enableSuffix = QStringLiteral("EN");
const QString c_stateSuffix = QStringLiteral("ST");

namespace {

const QString c_id = QStringLiteral("id");
const QString c_value = QStringLiteral("value");

//! The settings of a channel map whose fields may come as a "value" list of {"id", "value"} sub-parameters.
QVariantMap settingsOf(const QVariantMap &channel)
{
    QVariantMap settings = channel;
    const QVariant sub = channel.value(c_value);
    if (sub.userType() != QMetaType::QVariantList)
        return settings;
    const QVariantList fields = sub.toList();
    for (const QVariant &field : fields) {
        if (field.userType() != QMetaType::QVariantMap)
            return settings;
    }
    settings.remove(c_value);
    for (const QVariant &field : fields) {
        const QVariantMap pair = field.toMap();
        const QString name = pair.value(c_id).toString();
        if (!name.isEmpty())
            settings.insert(name, pair.value(c_value));
    }
    return settings;
}

} // namespace

DPtlChannels::DPtlChannels(const QVariant &section)
{
    if (section.userType() == QMetaType::QVariantMap) {
        m_valid = true;
        const QVariantMap map = section.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            m_entries.append({ it.key(), settingsOf(it.value().toMap()) });
    } else if (section.userType() == QMetaType::QVariantList) {
        m_valid = true;
        for (const QVariant &element : section.toList()) {
            if (element.userType() != QMetaType::QVariantMap)
                continue;
            const QVariantMap settings = settingsOf(element.toMap());
            m_entries.append({ settings.value(c_id).toString(), settings });
        }
    }
}

bool DPtlChannels::splitId(const QString &id, QString *position, QString *suffix)
{
    const QStringList parts = id.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    *position = parts.at(0);
    *suffix = parts.at(1);
    return true;
}

bool DPtlChannels::activeLevelHigh(const QVariantMap &settings)
{
    return settings.value(QStringLiteral("activeLevelHigh"), false).toBool();
}

int DPtlChannels::lightLevel(bool activeLevelHigh, bool on)
{
    return activeLevelHigh == on ? 1 : 0;
}

QString notLinkedMessage(const QString &toolChannel)
{
    return QStringLiteral("ERROR: Tool channel: %1 is not linked to device").arg(toolChannel);
}

} // namespace PickToLightTool
