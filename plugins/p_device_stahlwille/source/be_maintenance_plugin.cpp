/*
 * Turns each raw line from the wrench into named fields by passing its bytes to the tester-line
 * parser in DevicePanel::ReceiverLines.
 */
#include "be_maintenance_plugin.h"

namespace StahlwilleDevice {

BeMaintenanceDeviceStahlwille::BeMaintenanceDeviceStahlwille(QObject *parent)
    : BeMaintenanceReceiverDevice(QStringLiteral("PlgLibDeviceStahlwille"), parent)
{
}

QVariantMap BeMaintenanceDeviceStahlwille::convertFrameToMap(const QByteArray &frame)
{
    return DevicePanel::ReceiverLines::testerLineToMap(frame);
}

// A value that cannot convert to bytes counts as an empty line, so it yields an empty map.
QVariantMap BeMaintenanceDeviceStahlwille::convertValue(const QVariant &value) const
{
    return convertFrameToMap(value.toByteArray());
}

QString BeMaintenanceDeviceStahlwille::listenCommand() const
{
    return QStringLiteral("listenMaintenance");
}

} // namespace StahlwilleDevice
