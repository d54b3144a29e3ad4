/*
 * Turns lines of bluetoothctl output into a map of tools keyed by upper-case address. Single lines
 * and whole listings both end in addText(), which filters, names and stores; results accumulate
 * over calls until clear().
 */
#include "d_bluetooth_scan_parser.h"

#include <QRegularExpression>

namespace HytorcDevice {

namespace {

const QString c_sn = QStringLiteral("sn");
const QString c_mac = QStringLiteral("mac");
const QString c_toolWord = QStringLiteral("HYTORC");

// The output is text up to its first zero byte, whatever follows.
QString textUpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

QString DBluetoothScanParser::defaultName()
{
    return QStringLiteral("HYTORC Tool");
}

bool DBluetoothScanParser::addLine(const QByteArray &line)
{
    return addText(textUpToZero(line));
}

bool DBluetoothScanParser::addOutput(const QByteArray &output)
{
    bool added = false;
    const QStringList lines = textUpToZero(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // addText() stands first in the expression: with added in front, || would skip parsing every
    // line after the first hit.
    for (const QString &line : lines)
        added = addText(line) || added;
    return added;
}

bool DBluetoothScanParser::addText(const QString &line)
{
    static const QRegularExpression addressPattern(
        QStringLiteral("([0-9A-F:]{17})"), QRegularExpression::CaseInsensitiveOption);

    const QString piece = line.trimmed();
    if (piece.isEmpty())
        return false;
    const QRegularExpressionMatch match = addressPattern.match(piece);
    if (!match.hasMatch())
        return false;
    const QString address = match.captured(1).toUpper();
    // The tool word may stand anywhere in the line, even before the address.
    if (!piece.contains(c_toolWord, Qt::CaseInsensitive) || m_devices.contains(address))
        return false;

    QString name;
    const int first = piece.indexOf(address);
    if (first >= 0) {
        // For "Device 00:11:22:33:44:55 HYTORC X" the name starts after the 17 address characters
        // and becomes "HYTORC X". Without a second occurrence, -1 makes mid() take the rest of the
        // line.
        const int from = first + address.size();
        const int second = piece.indexOf(address, from);
        name = piece.mid(from, second < 0 ? -1 : second - from).trimmed();
    }
    if (name.isEmpty())
        name = defaultName();
    m_devices.insert(address, { { c_mac, name }, { c_sn, address } });
    return true;
}

QVariantList DBluetoothScanParser::results() const
{
    QVariantList list;
    for (const QVariantMap &device : m_devices)
        list.append(device);
    return list;
}

} // namespace HytorcDevice
