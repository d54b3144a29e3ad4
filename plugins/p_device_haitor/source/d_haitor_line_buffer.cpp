#include "d_haitor_line_buffer.h"

#include <utilities/logging/d_utilities_log.h>

namespace HaitorDevice {

QList<QByteArray> DHaitorLineBuffer::append(const QByteArray &bytes)
{
    m_pending.append(bytes);
    QList<QByteArray> lines;
    int from = 0;
    for (int end = m_pending.indexOf("\r\n", from); end >= 0; end = m_pending.indexOf("\r\n", from)) {
        lines.append(m_pending.mid(from, end - from));
        from = end + 2;
    }
    m_pending.remove(0, from);
    if (m_pending.size() > maxPendingBytes()) {
        D_PLAIN_LOG(critical) << "ERROR: Haitor link sent" << m_pending.size() << "bytes without a line end, more than"
                              << maxPendingBytes() << ": discarded";
        m_pending.clear();
    }
    return lines;
}

} // namespace HaitorDevice
