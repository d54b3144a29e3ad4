#include "d_moxa_identity.h"

#include <QStringList>

namespace MoxaIoLogicDevice {

namespace {

int highByte(const QVariant &value)
{
    return int((value.toUInt() >> 8) & 0xFFu);
}

int lowByte(const QVariant &value)
{
    return int(value.toUInt() & 0xFFu);
}

} // namespace

QString decodeModelName(const QVariantList &registers)
{
    QByteArray name;
    for (const QVariant &value : registers) {
        const int high = highByte(value);
        if (high == 0)
            break;
        name.append(char(high));
        const int low = lowByte(value);
        if (low == 0)
            break;
        name.append(char(low));
    }
    return QString::fromLatin1(name).trimmed();
}

bool decodeFirmware(const QVariantList &registers, FirmwareInfo *info)
{
    if (registers.size() < 4)
        return false;
    QList<int> bytes;
    for (int i = 0; i < 4; ++i)
        bytes << highByte(registers.at(i)) << lowByte(registers.at(i));
    const auto twoDigits = [&bytes](int i) { return QStringLiteral("%1").arg(bytes.at(i), 2, 10, QLatin1Char('0')); };
    info->version = QStringLiteral("V%1.%2.%3").arg(bytes.at(0)).arg(bytes.at(1)).arg(bytes.at(2));
    info->build = QStringLiteral("Build") + twoDigits(4) + twoDigits(5) + twoDigits(6) + twoDigits(7);
    return true;
}

bool decodeMacAddress(const QVariantList &registers, QString *address)
{
    if (registers.size() < 3)
        return false;
    QStringList bytes;
    for (int i = 0; i < 3; ++i) {
        for (const int byte : { highByte(registers.at(i)), lowByte(registers.at(i)) })
            bytes.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    }
    *address = bytes.join(QLatin1Char(':')).toUpper();
    return true;
}

} // namespace MoxaIoLogicDevice
