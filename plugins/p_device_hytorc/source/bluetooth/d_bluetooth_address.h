#pragma once

#include <QString>
#include <QVariant>

namespace HytorcDevice {

/*!
 * A tool's Bluetooth address as the station hands it to `bluetoothctl` and
 * `rfcomm`.
 *
 * The configured "serialId" may come padded with blanks and wrapped in
 * quotes (it is typed into the topology editor or copied from the
 * discovery list). fromSerialId() trims it first and then drops every
 * double and single quote, so blanks inside the quotes stay and make the
 * address invalid.
 *
 * Only six two-digit hexadecimal pairs separated by colons are valid: the
 * text goes as an argument to system programs, and anything else (a
 * leading "-" read as an option, a second word) must never reach them.
 */
class DBluetoothAddress
{
public:
    DBluetoothAddress() = default;

    //! The address held by a "serialId" value, cleaned as told above.
    static DBluetoothAddress fromSerialId(const QVariant &serialId);

    //! The cleaned text, valid or not; what a refusal names in its log line.
    QString text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    //! Whether the text is XX:XX:XX:XX:XX:XX with hexadecimal digits in either case.
    bool isValid() const;

private:
    explicit DBluetoothAddress(const QString &text)
        : m_text(text)
    {
    }

    QString m_text;
};

} // namespace HytorcDevice
