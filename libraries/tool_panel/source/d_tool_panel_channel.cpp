/*
 * Holds one status channel of a tool and builds it from a description map. The property setters
 * signal only a real change, so writing the same value again doesn't wake QML bindings. fill()
 * reads the id and name, then the list under "value", whose maps become sub-parameters.
 */
#include <tool_panel/d_tool_panel_channel.h>

#include <QVariantList>

namespace ToolPanel {

// Empty, so a "type" entry looked up in it gives CeCtUnknown.
const QMap<QString, DToolPanelChannel::EnChannelType> DToolPanelChannel::c_channelTypesMap;

DToolPanelChannel::DToolPanelChannel(QObject *parent)
    : DObject(QStringLiteral("DToolPanelChannel"), parent)
{
}

DToolPanelChannel::DToolPanelChannel(const QString &className, QObject *parent)
    : DObject(className, parent)
{
}

QSharedPointer<DToolPanelChannel> DToolPanelChannel::create(const QVariantMap &description)
{
    return createChannel<DToolPanelChannel>(description, c_channelTypesMap);
}

void DToolPanelChannel::setId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
}

void DToolPanelChannel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DToolPanelChannel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void DToolPanelChannel::setType(EnChannelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

// The plain channel accepts any reply as a success and leaves m_value alone; storeValue is what
// changes it.
bool DToolPanelChannel::setValue(const QVariant &value)
{
    Q_UNUSED(value)
    return true;
}

void DToolPanelChannel::storeValue(const QVariant &value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void DToolPanelChannel::fill(DToolPanelChannel &channel, const QVariantMap &description,
                             const QMap<QString, EnChannelType> &types)
{
    // The id has to be set before the list is read, since the type is looked up by it further
    // down.
    channel.setId(description.value(QStringLiteral("id")).toString());
    channel.setName(description.value(QStringLiteral("name")).toString());
    const QVariant subParameters = description.value(QStringLiteral("value"));
    // Without a list the channel keeps its id and name and gets no sub-parameters.
    if (subParameters.type() != QVariant::List)
        return;
    for (const QVariant &entry : subParameters.toList()) {
        if (entry.type() != QVariant::Map)
            continue;
        const QVariantMap parameter = entry.toMap();
        const QString id = parameter.value(QStringLiteral("id")).toString();
        // A later entry with the same id replaces the earlier one.
        channel.m_subParameters.insert(id, parameter.value(QStringLiteral("value")));
        if (id == QLatin1String("type"))
            channel.setType(types.value(channel.id(), CeCtUnknown));
    }
}

} // namespace ToolPanel
