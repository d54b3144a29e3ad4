#include "d_tessaro_identity.h"

#include <QString>

namespace TessaroDevice {

namespace {

constexpr int c_defaultHttpPort = 80;
//! The firmware number and one serial byte at least.
constexpr int c_shortestInfo = 12;
constexpr int c_firmwareAt = 6;
constexpr int c_serialAt = 8;

//! The version text of the firmware number \a number: "1.23.4" for 1234.
QString firmwareVersion(quint16 number)
{
    return QStringLiteral("%1.%2.%3")
        .arg(number / 1000)
        .arg((number % 1000) / 10, 2, 10, QLatin1Char('0'))
        .arg(number % 10);
}

//! The serial number written in \a info from byte 8 on, last byte first.
QString serialNumber(const QByteArray &info)
{
    QString serial;
    for (int i = info.size() - 1; i >= c_serialAt; --i) {
        // The points fall by the length so far: a byte above 99 shifts them.
        if (serial.size() >= 1 && serial.size() <= 5)
            serial.append(QLatin1Char('.'));
        serial.append(QStringLiteral("%1").arg(quint8(info.at(i)), 2, 10, QLatin1Char('0')));
    }
    return serial;
}

} // namespace

QVariantMap decodeDeviceInformation(const QVariantMap &device)
{
    const QByteArray info = device.value(QStringLiteral("info")).toByteArray();
    QString version;
    QString serial;
    QString address;
    if (info.size() >= c_shortestInfo) {
        version = firmwareVersion(quint16((quint8(info.at(c_firmwareAt)) << 8) | quint8(info.at(c_firmwareAt + 1))));
        serial = serialNumber(info);
        address = device.value(QStringLiteral("ipAdress")).toString();
    }
    const QVariant port = device.value(QStringLiteral("httpPort"));
    return { { QStringLiteral("softwareVersion"), version }, { QStringLiteral("serialNumber"), serial },
        { QStringLiteral("ipAdress"), address },
        { QStringLiteral("httpPort"), port.isValid() ? port.toInt() : c_defaultHttpPort } };
}

} // namespace TessaroDevice
