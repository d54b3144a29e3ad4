/*
 * Splits one comma-separated receiver line into the texts the panel shows; convertValue() passes
 * the raw bytes on to the static convertFrameToMap(), which depends on nothing but the frame.
 */
#include "be_maintenance_plugin.h"

#include <QRegularExpression>

using DevicePanel::ReceiverLines::shortNumber;
using DevicePanel::ReceiverLines::textUpToNul;

namespace TohnichiMfdDevice {

BeMaintenanceDeviceFd::BeMaintenanceDeviceFd(QObject *parent)
    : BeMaintenanceReceiverDevice(QStringLiteral("PlgLibDeviceMfd"), parent)
{
}

QVariantMap BeMaintenanceDeviceFd::convertFrameToMap(const QByteArray &frame)
{
    const QList<QByteArray> fields = frame.split(',');
    const int commas = frame.count(',');
    // Six commas put the serial number at index 4; a seventh means an angle at index 4 and moves
    // the serial number to 5. The check also keeps the at() calls below in range.
    if (commas != 6 && commas != 7)
        return { { QStringLiteral("Error"), QStringLiteral("Incorrect output format") } };

    // A torque that is no number shows as 0, as the receiver's own display would.
    const double torque = QString::fromLatin1(fields.at(2)).toDouble();
    const QString unit = QString::fromLatin1(fields.at(3)).trimmed();
    QString angle;
    int serialField = 4;
    if (commas == 7) {
        // Drops leading zeros but keeps one digit: "090deg" becomes "90 deg" and "000deg" becomes
        // "0 deg". A field that does not match stays as it is.
        static const QRegularExpression angleField(QStringLiteral("^0*(\\d+)([a-zA-Z]+)$"));
        angle = QString::fromLatin1(fields.at(4));
        angle.replace(angleField, QStringLiteral("\\1 \\2"));
        serialField = 5;
    }
    return { { QStringLiteral("Serial number"), textUpToNul(fields.at(serialField)) },
        { QStringLiteral("Torque"), QString(shortNumber(torque) + QLatin1Char(' ') + unit) },
        { QStringLiteral("Angle"), angle } };
}

QVariantMap BeMaintenanceDeviceFd::convertValue(const QVariant &value) const
{
    return convertFrameToMap(value.toByteArray());
}

} // namespace TohnichiMfdDevice
