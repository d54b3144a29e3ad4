/*
 * Gives the maintenance panel a measurement as text: convertValue() hands it to the static
 * convertMeasurementToMap(), and replyKey() names the entry that DCmdListen fills.
 */
#include "be_maintenance_plugin.h"

namespace MitutoyoCaliperDevice {

BeMaintenanceDeviceUwave::BeMaintenanceDeviceUwave(QObject *parent)
    : BeMaintenanceReceiverDevice(QStringLiteral("PlgLibDeviceMitutoyoCaliper"), parent)
{
}

QVariantMap BeMaintenanceDeviceUwave::convertMeasurementToMap(const QVariant &value)
{
    // The number is not rounded or padded: 12.3 gives "12.3 mm".
    return { { QStringLiteral("Measurement"), QString(value.toString() + QStringLiteral(" mm")) } };
}

QVariantMap BeMaintenanceDeviceUwave::convertValue(const QVariant &value) const
{
    return convertMeasurementToMap(value);
}

QString BeMaintenanceDeviceUwave::replyKey() const
{
    return QStringLiteral("value");
}

} // namespace MitutoyoCaliperDevice
