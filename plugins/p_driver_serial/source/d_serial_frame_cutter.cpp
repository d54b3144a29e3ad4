#include "d_serial_frame_cutter.h"

#include <utilities/logging/d_utilities_log.h>

namespace SerialDriver {

int DSerialFrameCutter::frameEnd(const QByteArray &buffer, int from)
{
    // One pass up to the first terminator: searching for CR and for LF each
    // through the whole buffer would read a long run of LFs once per frame.
    const char *const data = buffer.constData();
    const int size = buffer.size();
    for (int index = qMax(0, from); index < size; ++index) {
        if (data[index] == '\n')
            return index + 1;
        if (data[index] == '\r')
            return index + 1 < size && data[index + 1] == '\n' ? index + 2 : index + 1;
    }
    return -1;
}

void DSerialFrameCutter::append(const QByteArray &chunk)
{
    m_buffer.append(chunk);
}

bool DSerialFrameCutter::takeFrame(QByteArray &frame)
{
    const int end = frameEnd(m_buffer, m_position);
    if (end < 0)
        return false;
    frame = m_buffer.mid(m_position, end - m_position);
    m_position = end;
    return true;
}

bool DSerialFrameCutter::settle()
{
    m_buffer.remove(0, m_position);
    m_position = 0;
    if (m_buffer.size() > maxPendingBytes) {
        D_STATIC_LOG(critical) << "ERROR: Serial reception without line end dropped," << m_buffer.size() << "bytes";
        m_buffer.clear();
    }
    return !m_buffer.isEmpty();
}

QByteArray DSerialFrameCutter::takeRemainder()
{
    QByteArray remainder = m_buffer.mid(m_position);
    clear();
    return remainder;
}

void DSerialFrameCutter::clear()
{
    m_buffer.clear();
    m_position = 0;
}

} // namespace SerialDriver
