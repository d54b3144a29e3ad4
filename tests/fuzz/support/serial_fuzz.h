#pragma once

// What the targets of the serial devices' parsers share: the input cut into
// the reads a serial line delivers, and a quiet Qt log.

#include "fuzz_target.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace StationFuzz {

/*!
 * \a data as the reads of a serial line: the first byte says how it is cut,
 * the rest are the line's bytes. 0 gives them as one read; any other value
 * n cuts them into reads of 1 to n bytes, the lengths drawn from a small
 * generator seeded with n, so that frames and line ends fall across reads
 * in every way while the same input always gives the same reads.
 */
inline QList<QByteArray> serialReads(const uint8_t *data, size_t size)
{
    QList<QByteArray> reads;
    if (size == 0)
        return reads;
    const unsigned longest = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int total = static_cast<int>(size - 1);
    if (longest == 0) {
        reads.append(QByteArray(bytes, total));
        return reads;
    }
    quint32 state = 0x9E3779B9u ^ longest;
    for (int offset = 0; offset < total;) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int length = qMin(total - offset, static_cast<int>(1 + state % longest));
        reads.append(QByteArray(bytes + offset, length));
        offset += length;
    }
    return reads;
}

} // namespace StationFuzz
