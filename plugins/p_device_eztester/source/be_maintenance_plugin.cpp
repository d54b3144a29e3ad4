/*
 * Feeds the maintenance panel: both conversions end in the shared testerLineToMap().
 * convertValue() first takes the value's bytes, so a stored value and a fresh frame are parsed
 * alike.
 */
#include "be_maintenance_plugin.h"

namespace EzTesterDevice {

BeMaintenanceDeviceEz::BeMaintenanceDeviceEz(QObject *parent)
    : BeMaintenanceReceiverDevice(QStringLiteral("PlgLibDeviceEzTester"), parent)
{
}

QVariantMap BeMaintenanceDeviceEz::convertFrameToMap(const QByteArray &frame)
{
    return DevicePanel::ReceiverLines::testerLineToMap(frame);
}

QVariantMap BeMaintenanceDeviceEz::convertValue(const QVariant &value) const
{
    return convertFrameToMap(value.toByteArray());
}

} // namespace EzTesterDevice
