/*
 * Builds a panel channel from its configuration entry and keeps its displayed properties up to
 * date. The factory fills the channel through the setters, stores the sub-parameters and derives
 * the type from one of them. That type then decides which values setValue accepts. Setters signal
 * only real changes, so repeated refreshes with equal data do not make QML update.
 */
#include "d_gpio_channel.h"

namespace ToolGpio {

// The names must match exactly, case included; create gives any other name CeCtUnknown.
const QMap<QString, DGpioChannel::EnChannelType> DGpioChannel::c_channelTypesMap {
    { QStringLiteral("analogInput"), CeCtAnaIn },
    { QStringLiteral("analogOutput"), CeCtAnaOut },
    { QStringLiteral("digitalInput"), CeCtBinIn },
    { QStringLiteral("digitalOutput"), CeCtBinOut },
};

DGpioChannel::DGpioChannel(QObject *parent)
    : DObject(QStringLiteral("DGpioChannel"), parent)
{
}

QSharedPointer<DGpioChannel> DGpioChannel::create(const QVariantMap &entry)
{
    if (entry.isEmpty())
        return {};
    auto channel = QSharedPointer<DGpioChannel>::create();
    channel->setId(entry.value(QStringLiteral("id")).toString());
    channel->setName(entry.value(QStringLiteral("name")).toString().left(c_maxNameLength));
    const QVariant subParameters = entry.value(QStringLiteral("value"));
    // Without a list the channel is still returned, with its id and name but an unknown type, for
    // which setValue answers false.
    if (subParameters.userType() != QMetaType::QVariantList)
        return channel;
    for (const QVariant &element : subParameters.toList()) {
        if (element.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap parameter = element.toMap();
        const QString key = parameter.value(QStringLiteral("id")).toString();
        const QVariant value = parameter.value(QStringLiteral("value"));
        // If an id occurs twice, the later element wins, both in the map and for the type.
        channel->m_subParameters.insert(key, value);
        if (key == QLatin1String("type"))
            channel->setType(c_channelTypesMap.value(value.toString(), CeCtUnknown));
    }
    return channel;
}

void DGpioChannel::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void DGpioChannel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void DGpioChannel::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void DGpioChannel::setType(EnChannelType type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DGpioChannel::setValue(const QVariant &value)
{
    // Validity is compared as well, so that going from no value to a value, or back, is signalled
    // even if the two compare equal.
    if (value != m_value || value.isValid() != m_value.isValid()) {
        m_value = value;
        emit valueChanged();
    }
    // The check comes after the storing: a value that does not fit the type is kept and shown all
    // the same, and only the answer tells the caller.
    switch (m_type) {
    case CeCtAnaIn:
    case CeCtAnaOut: {
        bool isNumber = false;
        value.toLongLong(&isNumber);
        return isNumber;
    }
    case CeCtBinIn:
    case CeCtBinOut:
        return value.isValid() && value.canConvert<bool>();
    default:
        return false;
    }
}

} // namespace ToolGpio
