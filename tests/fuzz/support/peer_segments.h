#pragma once

// What the targets of the station's servers share: the input cut into the
// segments a peer sends, and a quiet Qt log. The connection itself is an
// InProcessSocket (in_process_socket.h).

#include "fuzz_target.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace StationFuzz {

//! Drops Qt's log lines, which servers write for every malformed request, as silenceQtLog() does.
inline void silenceQtLogLines()
{
    silenceQtLog();
}

/*!
 * \a data as the segments a peer sends: the first byte says how it is cut,
 * the rest are the bytes sent. 0 gives them as one segment; any other value
 * n cuts them into segments of 1 to n bytes, the lengths drawn from a small
 * generator seeded with n, so that request lines, header ends and bodies
 * fall across reads in every way while one input always gives the same
 * segments.
 */
inline QList<QByteArray> peerSegments(const uint8_t *data, size_t size)
{
    QList<QByteArray> segments;
    if (size == 0)
        return segments;
    const unsigned longest = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int total = static_cast<int>(size - 1);
    if (longest == 0) {
        segments.append(QByteArray(bytes, total));
        return segments;
    }
    quint32 state = 0x2545F491u ^ longest;
    for (int offset = 0; offset < total;) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int length = qMin(total - offset, static_cast<int>(1 + state % longest));
        segments.append(QByteArray(bytes + offset, length));
        offset += length;
    }
    return segments;
}

} // namespace StationFuzz
