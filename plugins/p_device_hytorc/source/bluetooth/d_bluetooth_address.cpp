/*
 * Cleans a configured address and checks its form; cleaning rejects nothing, so callers ask
 * isValid() before using the text.
 */
#include "d_bluetooth_address.h"

#include <QRegularExpression>

namespace HytorcDevice {

DBluetoothAddress DBluetoothAddress::fromSerialId(const QVariant &serialId)
{
    QString text = serialId.toString().trimmed();
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\''));
    return DBluetoothAddress(text);
}

bool DBluetoothAddress::isValid() const
{
    // The \z anchor refuses a trailing line break, which $ would accept.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}\\z"));
    return pattern.match(m_text).hasMatch();
}

} // namespace HytorcDevice
