#pragma once

#include <QByteArray>
#include <QList>

namespace StahlwilleDevice {

/*!
 * Cuts the bytes that the driver delivers into the wrench's answer lines.
 *
 * A line ends at every carriage return and every line feed; terminators
 * are not part of it and empty lines are dropped, so CR LF ends one line.
 * Bytes after the last terminator wait for the next delivery. The wrench
 * is outside input: a line that grows past maxLineLength() without an end
 * (a wrong baud rate, a stuck line) is discarded with a critical log line,
 * and assembly starts afresh with the bytes that follow.
 */
class DWrenchLineAssembler
{
public:
    //! The longest line kept, in bytes; far above any answer or record of a wrench.
    static constexpr int maxLineLength() { return 4096; }

    //! Appends \a bytes; the lines they complete, in order.
    QList<QByteArray> append(const QByteArray &bytes);
    //! The bytes of the line being assembled.
    QByteArray pending() const { return m_line; }
    void clear() { m_line.clear(); m_discarding = false; }

private:
    QByteArray m_line;
    //! Inside a line too long to keep: its bytes are dropped up to its end.
    bool m_discarding = false;
};

} // namespace StahlwilleDevice
