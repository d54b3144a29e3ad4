#include "be_maintenance_tool_quendo.h"

#include <QVariantList>

namespace VelmarQuendoTool {

const QMap<QString, DQuendoToolChannel::EnChannelType> DQuendoToolChannel::c_channelTypesMap;

DQuendoToolChannel::DQuendoToolChannel(QObject *parent)
    : DObject(QStringLiteral("DQuendoToolChannel"), parent)
{
}

QSharedPointer<DQuendoToolChannel> DQuendoToolChannel::create(const QVariantMap &description)
{
    if (description.isEmpty())
        return {};
    auto channel = QSharedPointer<DQuendoToolChannel>(new DQuendoToolChannel(), &QObject::deleteLater);
    channel->m_id = description.value(QStringLiteral("id")).toString();
    channel->m_name = description.value(QStringLiteral("name")).toString();
    channel->m_label = channel->m_name;
    const QVariantList subParameters = description.value(QStringLiteral("value")).toList();
    for (const QVariant &entry : subParameters) {
        const QVariantMap parameter = entry.toMap();
        const QString id = parameter.value(QStringLiteral("id")).toString();
        channel->m_subParameters.insert(id, parameter.value(QStringLiteral("value")));
        if (id == QLatin1String("type"))
            channel->m_type = c_channelTypesMap.value(parameter.value(QStringLiteral("value")).toString(), CeCtUnknown);
    }
    return channel;
}

bool DQuendoToolChannel::setValue(const QVariant &value)
{
    if (m_value == value)
        return false;
    m_value = value;
    emit valueChanged();
    return true;
}

BeMaintenanceToolQuendo::BeMaintenanceToolQuendo(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("BeMaintenanceToolQuendo"), parent)
{
}

} // namespace VelmarQuendoTool
