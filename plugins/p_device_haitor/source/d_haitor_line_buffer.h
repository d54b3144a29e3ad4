#pragma once

#include <QByteArray>
#include <QList>

namespace HaitorDevice {

/*!
 * Cuts the bytes that the serial driver delivers from the radio link into
 * lines ended by CR LF.
 *
 * Only the pair CR LF ends a line: a CR or an LF alone stays in the line.
 * Bytes after the last CR LF wait for the next delivery. The link carries
 * outside input, so the bytes waiting without an end are bounded: when
 * more than maxPendingBytes() pile up, they are discarded with a critical
 * log line and reading goes on with the next bytes.
 */
class DHaitorLineBuffer
{
public:
    //! The most bytes kept without a line end; far above any line of the module or the wrench.
    static constexpr int maxPendingBytes() { return 65536; }

    //! Appends \a bytes; the lines they complete, without their CR LF, in order.
    QList<QByteArray> append(const QByteArray &bytes);
    //! The bytes waiting for their line end.
    QByteArray pending() const { return m_pending; }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

} // namespace HaitorDevice
