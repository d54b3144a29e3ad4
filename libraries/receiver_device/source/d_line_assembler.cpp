#include <receiver_device/d_line_assembler.h>

#include <utilities/logging/d_utilities_log.h>

namespace ReceiverDevice {

namespace {

constexpr char c_cr = '\r';
constexpr char c_lf = '\n';

} // namespace

DLineAssembler::DLineAssembler(LineEnd lineEnd, int capacity)
    : m_lineEnd(lineEnd)
    , m_capacity(qMax(1, capacity))
{
}

QList<QByteArray> DLineAssembler::append(const QByteArray &chunk)
{
    QList<QByteArray> lines;
    if (m_lineEnd == LineEnd::CrLf)
        appendCrLf(chunk, lines);
    else
        appendAtEachEnd(chunk, lines);
    return lines;
}

void DLineAssembler::appendCrLf(const QByteArray &chunk, QList<QByteArray> &lines)
{
    int position = 0;
    // The CR of this line end came with the chunk before.
    if (chunk.startsWith(c_lf) && m_buffer.endsWith(c_cr)) {
        m_buffer.chop(1);
        endLine(lines);
        position = 1;
    }
    while (position < chunk.size()) {
        const int end = chunk.indexOf("\r\n", position);
        if (end < 0) {
            keepPending(chunk.mid(position));
            return;
        }
        if (m_buffer.size() + (end - position) > m_capacity) {
            discard(m_buffer.size() + (end - position));
            // Its line end is here: the next one ends a line of its own.
            m_justDiscarded = false;
        } else {
            m_buffer.append(chunk.constData() + position, end - position);
            // A short line keeps growing: its line end is dropped.
            endLine(lines);
        }
        position = end + 2;
    }
}

void DLineAssembler::appendAtEachEnd(const QByteArray &chunk, QList<QByteArray> &lines)
{
    int start = 0;
    for (int i = 0; i < chunk.size(); ++i) {
        const char byte = chunk.at(i);
        if (byte != c_cr && (m_lineEnd == LineEnd::Cr || byte != c_lf))
            continue;
        keepPending(chunk.mid(start, i - start));
        start = i + 1;
        // A short line keeps growing: its line end is dropped.
        endLine(lines);
    }
    keepPending(chunk.mid(start));
}

bool DLineAssembler::endLine(QList<QByteArray> &lines)
{
    // The end of a line just discarded is no empty line of its own.
    const bool endsDiscardedLine = m_justDiscarded && m_buffer.isEmpty();
    m_justDiscarded = false;
    if (endsDiscardedLine)
        return true;
    if (m_buffer.size() <= m_shortLineLimit)
        return false;
    lines.append(m_buffer);
    m_buffer.clear();
    return true;
}

void DLineAssembler::keepPending(const QByteArray &bytes)
{
    if (m_buffer.size() + bytes.size() > m_capacity) {
        discard(m_buffer.size() + bytes.size());
        return;
    }
    m_buffer.append(bytes);
}

void DLineAssembler::discard(int bytes)
{
    ++m_discardCount;
    m_justDiscarded = true;
    D_STATIC_LOG(critical) << "ERROR: Receiver line longer than" << m_capacity << "bytes:" << bytes
                           << "bytes without a line end discarded";
    m_buffer.clear();
}

} // namespace ReceiverDevice
