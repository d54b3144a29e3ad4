#pragma once

#include <QByteArray>
#include <QList>

namespace ReceiverDevice {

/*!
 * Cuts the byte chunks that the serial driver delivers into the text lines
 * of a receiver. A chunk may end inside a line, hold several lines, or cut
 * a CR LF line end in two; every line that a chunk completes comes out of
 * append(), in order, without its line end.
 *
 * Line ends:
 * - CrLf: a CR directly followed by an LF. A CR that ends one chunk and an
 *   LF that starts the next end the line too. A lone CR or LF stays part of
 *   the line.
 * - Cr: a CR. An LF after it stays at the head of the next line.
 * - CrOrLf: any CR or LF, each on its own (CR LF ends a line and then an
 *   empty one, unless short lines are joined).
 *
 * With a short-line limit of N (setShortLineLimit()), a line end that would
 * close a line of N bytes or fewer is dropped instead, and the next bytes
 * join that line.
 *
 * The bytes waiting for their line end are outside input: they never grow
 * past capacity(). Pending bytes beyond it, or a completed line longer than
 * it, are discarded with a critical log line, and assembly goes on with the
 * next bytes, so that a wrong baud rate or a noisy line costs memory once.
 */
class DLineAssembler
{
public:
    enum class LineEnd {
        CrLf,
        Cr,
        CrOrLf,
    };

    //! What a receiver line never exceeds.
    static constexpr int c_defaultCapacity = 4096;

    explicit DLineAssembler(LineEnd lineEnd = LineEnd::CrLf, int capacity = c_defaultCapacity);

    //! Takes one chunk; the lines it completes, in order.
    QList<QByteArray> append(const QByteArray &chunk);

    //! Joins lines of \a maxBytes or fewer to the next one; a negative value (the default) joins none.
    void setShortLineLimit(int maxBytes) { m_shortLineLimit = maxBytes; }
    int shortLineLimit() const { return m_shortLineLimit; }

    LineEnd lineEnd() const { return m_lineEnd; }
    int capacity() const { return m_capacity; }
    //! The bytes of the line being assembled.
    QByteArray pending() const { return m_buffer; }
    //! How many times bytes were discarded for exceeding the capacity.
    int discardCount() const { return m_discardCount; }
    //! Forgets the line being assembled.
    void clear() { m_buffer.clear(); }

private:
    void appendCrLf(const QByteArray &chunk, QList<QByteArray> &lines);
    void appendAtEachEnd(const QByteArray &chunk, QList<QByteArray> &lines);
    //! Ends the line in the buffer: out when it is long enough and fits, kept when it is short.
    bool endLine(QList<QByteArray> &lines);
    void keepPending(const QByteArray &bytes);
    void discard(int bytes);

    LineEnd m_lineEnd;
    int m_capacity;
    int m_shortLineLimit = -1;
    int m_discardCount = 0;
    bool m_justDiscarded = false;
    QByteArray m_buffer;
};

} // namespace ReceiverDevice
