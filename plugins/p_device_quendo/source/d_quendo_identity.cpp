/*
 * Copies a controller's generation, firmware number and model out of the properties of its device
 * instance. The result is a snapshot: a property that changes later does not show in an identity
 * already taken.
 */
#include "d_quendo_identity.h"

#include "p_device_quendo.h"

#include <QJsonValue>

namespace QuendoDevice {

namespace {

QVariant identityItem(const PDeviceQuendo &plugin, const QString &name)
{
    const QVariant value = plugin.getProperty(name, nullptr);
    // A configured value comes back as the configuration tree holds it.
    if (value.userType() == QMetaType::QJsonValue)
        return value.value<QJsonValue>().toVariant();
    return value;
}

} // namespace

DQuendoIdentity DQuendoIdentity::of(const PDeviceQuendo &plugin)
{
    const QVariant generation = identityItem(plugin, QStringLiteral("softwareVersion"));
    const QVariant firmware = identityItem(plugin, QStringLiteral("version"));
    DQuendoIdentity identity;
    // Judged on the unwrapped values: a JSON null is a null variant by now and counts as unknown,
    // whereas a 0 counts as known.
    identity.known = !generation.isNull() && !firmware.isNull();
    identity.generation = quint16(generation.toUInt());
    identity.firmware = quint16(firmware.toInt());
    identity.model = identityItem(plugin, QStringLiteral("controllerModel")).toString();
    return identity;
}

bool DQuendoIdentity::isKorb() const
{
    return model.contains(QLatin1String("korb"), Qt::CaseInsensitive);
}

} // namespace QuendoDevice
