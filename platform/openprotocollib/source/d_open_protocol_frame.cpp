/*
 * Collects received bytes in one buffer and cuts whole frames off its front, reading each header's
 * length with the digit helpers. The reader is either in step, with a length field at the front of
 * the buffer, or skipping, when bytes go until a NUL turns up. Buffer and state both last between
 * calls, so a frame or a garbled stretch may span several reads.
 */
#include "d_open_protocol_frame.h"

#include "open_protocol_log.h"

int OpenProtocolFrame::digits(const QByteArray &text)
{
    if (text.isEmpty())
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool OpenProtocolFrame::isNumber(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const char c : trimmed) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QList<QByteArray> DOpenProtocolFrameReader::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    QList<QByteArray> frames;
    for (;;) {
        if (m_skipping) {
            const int end = m_buffer.indexOf('\0');
            if (end < 0) {
                m_buffer.clear();
                break;
            }
            m_buffer.remove(0, end + 1);
            m_skipping = false;
        }
        // NULs between frames are padding.
        int start = 0;
        while (start < m_buffer.size() && m_buffer.at(start) == '\0')
            ++start;
        m_buffer.remove(0, start);
        if (m_buffer.size() < 4)
            break;
        const int length = OpenProtocolFrame::digits(m_buffer.left(4));
        // digits() gives -1 for a non-digit, so this one test catches both a garbled field and a
        // count such as 0019, too small for the header.
        if (length < OpenProtocolFrame::c_headerSize) {
            qCWarning(lcOpenProtocol)
                << "Open Protocol: invalid length field" << m_buffer.left(4) << ", frame dropped";
            m_skipping = true;
            continue;
        }
        if (m_buffer.size() < length)
            break;
        frames.append(m_buffer.left(length));
        m_buffer.remove(0, length);
        if (!m_buffer.isEmpty() && m_buffer.at(0) == '\0')
            m_buffer.remove(0, 1);
    }
    return frames;
}

void DOpenProtocolFrameReader::clear()
{
    m_buffer.clear();
    m_skipping = false;
}
