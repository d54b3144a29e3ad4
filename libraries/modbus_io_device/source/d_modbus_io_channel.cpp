/*
 * Turns one configuration entry into a channel's identifier, name, field map and kind, and judges
 * later values against that kind. fillFrom() leaves the label and the value unset; the kind it
 * finds decides what setValue() answers afterwards.
 */
#include <modbus_io_device/d_modbus_io_channel.h>

#include <QVariantList>

namespace ModbusIoDevice {

DModbusIoChannel::ChannelTypes DModbusIoChannel::standardChannelTypes()
{
    return { { QStringLiteral("analogInput"), CeCtAnaIn }, { QStringLiteral("analogOutput"), CeCtAnaOut },
        { QStringLiteral("digitalInput"), CeCtBinIn }, { QStringLiteral("digitalOutput"), CeCtBinOut } };
}

DModbusIoChannel::DModbusIoChannel(const QString &classPart, QObject *parent)
    : DObject(classPart, parent)
{
}

void DModbusIoChannel::fillFrom(const QVariantMap &entry, const ChannelTypes &types)
{
    setId(entry.value(QStringLiteral("id")).toString());
    setName(entry.value(QStringLiteral("name")).toString());
    const QVariant fields = entry.value(QStringLiteral("value"));
    // The identifier and the name are already set, so an entry without a field list still gives a
    // channel, of unknown kind and without fields.
    if (fields.userType() != QMetaType::QVariantList)
        return;
    for (const QVariant &element : fields.toList()) {
        if (element.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap field = element.toMap();
        const QString fieldId = field.value(QStringLiteral("id")).toString();
        const QVariant fieldValue = field.value(QStringLiteral("value"));
        m_fields.insert(fieldId, fieldValue);
        // A word that the table lacks sets the kind back to unknown, even after an earlier "type"
        // field that was found.
        if (fieldId == QLatin1String("type"))
            setType(types.value(fieldValue.toString(), CeCtUnknown));
    }
}

void DModbusIoChannel::setId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
}

void DModbusIoChannel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DModbusIoChannel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void DModbusIoChannel::setType(EnChannelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DModbusIoChannel::setValue(const QVariant &value)
{
    // The value is stored and announced before it is judged, so an answer of false does not mean
    // that the old value was kept.
    if (value != m_value) {
        m_value = value;
        emit valueChanged();
    }
    switch (m_type) {
    case CeCtAnaIn:
    case CeCtAnaOut: {
        bool isInteger = false;
        // The test is whether the value converts, not its type: the text "12" passes, "abc" does
        // not. The stored value keeps its own type.
        m_value.toInt(&isInteger);
        return isInteger;
    }
    case CeCtBinIn:
    case CeCtBinOut:
        // This looks at the type alone, so a number passes as well as a boolean, while an invalid
        // value does not.
        return m_value.canConvert<bool>();
    default:
        return false;
    }
}

} // namespace ModbusIoDevice
