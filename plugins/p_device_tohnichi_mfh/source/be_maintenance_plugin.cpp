/*
 * Picks the serial number and the status digits out of one comma-separated receiver line, which
 * convertValue() passes on as raw bytes.
 */
#include "be_maintenance_plugin.h"

using DevicePanel::ReceiverLines::textUpToNul;

namespace TohnichiMfhDevice {

BeMaintenanceDeviceFh::BeMaintenanceDeviceFh(QObject *parent)
    : BeMaintenanceReceiverDevice(QStringLiteral("PlgLibDeviceMfh"), parent)
{
}

QVariantMap BeMaintenanceDeviceFh::convertFrameToMap(const QByteArray &frame)
{
    const QList<QByteArray> fields = frame.split(',');
    int serialField = 0;
    // The number of commas alone decides where the serial number is: index 2 for two or four,
    // index 3 for five. Any other count, three included, gives the error entry, so at() stays in
    // range.
    switch (frame.count(',')) {
    case 2:
    case 4:
        serialField = 2;
        break;
    case 5:
        serialField = 3;
        break;
    default:
        return { { QStringLiteral("Error"), QStringLiteral("Incorrect output format") } };
    }
    return { { QStringLiteral("Serial number"), textUpToNul(fields.at(serialField)) },
        { QStringLiteral("Status digits"), QString::fromLatin1(fields.at(1)).trimmed() } };
}

QVariantMap BeMaintenanceDeviceFh::convertValue(const QVariant &value) const
{
    return convertFrameToMap(value.toByteArray());
}

} // namespace TohnichiMfhDevice
