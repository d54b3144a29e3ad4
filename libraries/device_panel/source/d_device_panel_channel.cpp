/*
 * Keeps one status row and tells QML about changes only. fill() sets the id, name and display type
 * from a definition, then setValue() turns each read into what the page shows and hands it to
 * storeValue(). The id steers both steps: it selects the display type and decides whether a list's
 * element is shown as direction text.
 */
#include <device_panel/d_device_panel_channel.h>

namespace DevicePanel {

const QMap<QString, DDevicePanelChannel::EnChannelType> DDevicePanelChannel::c_channelTypesMap {
    { QStringLiteral("direction"), CeCtString },
    { QStringLiteral("motorRun"), CeCtBool },
    { QStringLiteral("currentPreset"), CeCtString },
};

// Codes 2 and 3 have an empty text, so they show the same as a code outside the table.
const QStringList DDevicePanelChannel::c_directionCodeToString { QStringLiteral("Fastening"),
    QStringLiteral("Loosening"), QString(), QString() };

DDevicePanelChannel::DDevicePanelChannel(const QString &className, QObject *parent)
    : DObject(className, parent)
{
}

QString DDevicePanelChannel::directionText(int code)
{
    // QStringList::value() gives the empty text outside the table, so a
    // controller's unknown code never reads past it.
    return c_directionCodeToString.value(code);
}

void DDevicePanelChannel::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void DDevicePanelChannel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void DDevicePanelChannel::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void DDevicePanelChannel::setType(EnChannelType type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

void DDevicePanelChannel::storeValue(const QVariant &value)
{
    // Validity is compared beside the value, so a change between no value and an empty one is
    // still told.
    if (value == m_value && value.isValid() == m_value.isValid())
        return;
    m_value = value;
    emit valueChanged();
}

bool DDevicePanelChannel::setValue(const QVariant &value)
{
    QVariant newValue;
    const int valueType = value.userType();
    if (valueType == QMetaType::QVariantList || valueType == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        if (list.size() == 1) {
            newValue = list.first();
            // A list holding 1 becomes "Loosening" on the direction row, while on another row the
            // 1 is stored as it came.
            if (m_id == QLatin1String("direction"))
                newValue = directionText(list.first().toInt());
        }
    } else if (value.isValid() && valueType != QMetaType::QVariantMap && value.canConvert<bool>()) {
        // This path does not look at the id: 1 reads "Loosening", 0 or another number such as 5
        // reads "Fastening".
        newValue = directionText(value == QVariant(1) ? 1 : 0);
    } else {
        return false;
    }
    storeValue(newValue);
    return true;
}

void DDevicePanelChannel::fill(const QVariantMap &definition)
{
    // The id must be set before the entries are walked, because the type is looked up by m_id.
    setId(definition.value(QStringLiteral("id")).toString());
    setName(definition.value(QStringLiteral("name")).toString());
    const QVariant entries = definition.value(QStringLiteral("value"));
    if (entries.userType() != QMetaType::QVariantList)
        return;
    for (const QVariant &entry : entries.toList()) {
        if (entry.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap subEntry = entry.toMap();
        const QString subId = subEntry.value(QStringLiteral("id")).toString();
        // When two entries share an id, the later one replaces the earlier.
        m_subValues.insert(subId, subEntry.value(QStringLiteral("value")));
        // The entry's presence is what counts, not its value: "motorRun" with a "type" entry
        // becomes CeCtBool, without one it stays CeCtUnknown.
        if (subId == QLatin1String("type"))
            setType(c_channelTypesMap.value(m_id, CeCtUnknown));
    }
}

} // namespace DevicePanel
