#include "d_haitor_line_buffer.h"

#include <utilities/logging/d_utilities_log.h>

namespace HaitorDevice {

QList<QByteArray> DHaitorLineBuffer::append(const QByteArray &bytes)
{
    // The held bytes hold no line end: only a CR they end with may pair
    // with the new bytes, so the search starts there, not at the front of
    // what may be many reads of a long line.
    int from = qMax(0, m_pending.size() - 1);
    m_pending.append(bytes);
    QList<QByteArray> lines;
    int start = 0;
    for (int end = m_pending.indexOf("\r\n", from); end >= 0; end = m_pending.indexOf("\r\n", from)) {
        lines.append(m_pending.mid(start, end - start));
        start = from = end + 2;
    }
    m_pending.remove(0, start);
    if (m_pending.size() > maxPendingBytes()) {
        D_PLAIN_LOG(critical) << "ERROR: Haitor link sent" << m_pending.size() << "bytes without a line end, more than"
                              << maxPendingBytes() << ": discarded";
        m_pending.clear();
    }
    return lines;
}

} // namespace HaitorDevice
