/*
 * Cuts a byte stream into frames: append() collects what arrives, and takeNext() hands out one
 * piece per call after asking the measure for the length of the frame at the front. A discarded
 * frame can span calls, so m_skipBytes counts its bytes still to come and m_skipToNextFrame marks
 * one whose end is not known yet. One append() may complete several frames, so takeNext() has to
 * be repeated until it returns Incomplete.
 */
#include <plugins_management/workers/d_frame_buffer.h>

#include <QtGlobal>

#include <utility>

// The terminator counts as part of the frame: "ab;" ending with ';' gives 3.
DFrameLength DFrameLength::endingWith(char terminator, const QByteArray &pending)
{
    const int end = pending.indexOf(terminator);
    return end < 0 ? unknown() : of(end + 1);
}

DFrameBuffer::DFrameBuffer(int capacity, Measure measure)
    : m_capacity(qMax(1, capacity))
    , m_measure(std::move(measure))
{
}

void DFrameBuffer::setCapacity(int capacity)
{
    m_capacity = qMax(1, capacity);
}

void DFrameBuffer::setMeasure(Measure measure)
{
    m_measure = std::move(measure);
}

void DFrameBuffer::append(const QByteArray &bytes)
{
    m_bytesTakenIn += bytes.size();
    if (m_skipBytes <= 0) {
        m_pending.append(bytes);
        return;
    }
    // With 10 bytes to skip, a chunk of 4 is swallowed whole and leaves 6.
    const qint64 skipped = qMin<qint64>(m_skipBytes, bytes.size());
    m_skipBytes -= skipped;
    m_pending.append(bytes.constData() + skipped, int(bytes.size() - skipped));
}

DFrameBuffer::Outcome DFrameBuffer::takeNext(QByteArray *bytes)
{
    QByteArray scratch;
    QByteArray &out = bytes ? *bytes : scratch;
    out.clear();
    while (!m_pending.isEmpty()) {
        const DFrameLength length = m_measure ? m_measure(m_pending) : DFrameLength::of(int(m_pending.size()));
        if (length.isUnknown()) {
            if (m_pending.size() <= m_capacity)
                return Incomplete;
            // No end in sight within the bound: what is held goes, and so does the rest of that frame.
            out = std::exchange(m_pending, QByteArray());
            // The same frame overflowed again; it was already reported as Oversized.
            if (m_skipToNextFrame) {
                out.clear();
                return Incomplete;
            }
            m_skipToNextFrame = true;
            return Oversized;
        }
        if (length.isGarbage() || length.bytes() < 1) {
            // Without a positive garbage length everything held goes, so at least one byte is
            // removed.
            const int drop = length.isGarbage() && length.bytes() > 0 ? qMin(length.bytes(), int(m_pending.size()))
                                                                        : int(m_pending.size());
            out = m_pending.left(drop);
            m_pending.remove(0, drop);
            return Garbage;
        }
        const qint64 frameLength = length.bytes();
        if (m_skipToNextFrame) {
            // The first frame found after an oversized one of unknown length is its tail.
            m_skipToNextFrame = false;
            const int held = int(qMin<qint64>(frameLength, m_pending.size()));
            m_skipBytes = frameLength - held;
            m_pending.remove(0, held);
            continue;
        }
        // Tested before completeness: a frame too long is refused once its length is known, not
        // after it has been collected.
        if (frameLength > m_capacity)
            return dropOversized(&out, frameLength);
        if (frameLength > m_pending.size())
            return Incomplete;
        out = m_pending.left(int(frameLength));
        m_pending.remove(0, int(frameLength));
        return Frame;
    }
    return Incomplete;
}

DFrameBuffer::Outcome DFrameBuffer::dropOversized(QByteArray *bytes, qint64 frameLength)
{
    *bytes = std::exchange(m_pending, QByteArray());
    // For a frame of 100 bytes, 30 held leave 70 to skip; 120 held give -20, and the last 20 stay
    // pending.
    m_skipBytes = frameLength - bytes->size();
    if (m_skipBytes < 0) {
        // More than the frame was held: what follows it stays.
        m_pending = bytes->mid(int(frameLength));
        bytes->truncate(int(frameLength));
        m_skipBytes = 0;
    }
    return Oversized;
}

// Also ends a discard in progress: the next bytes appended count as the start of a frame.
QByteArray DFrameBuffer::clear()
{
    m_skipBytes = 0;
    m_skipToNextFrame = false;
    return std::exchange(m_pending, QByteArray());
}
