#pragma once

#include <QByteArray>

namespace SerialDriver {

/*!
 * Cuts the bytes read from a serial line into frames.
 *
 * A frame ends after CR LF, after a lone CR or after a lone LF, its
 * terminators included; a CR that ends one read and an LF that starts the
 * next are two frames, as the line gave them. Bytes left without
 * terminator wait for the next read (or for takeRemainder(), once the line
 * has been quiet). The line is outside input: a remainder that grows past
 * maxPendingBytes is dropped with a critical log line by settle().
 *
 * \code
 * cutter.append(port->readAll());
 * QByteArray frame;
 * while (cutter.takeFrame(frame))
 *     handle(frame);               // may clear() the cutter: the loop ends
 * if (cutter.settle())
 *     quietTimer->start();
 * \endcode
 *
 * Each byte is looked at once, however many frames one read holds.
 */
class DSerialFrameCutter
{
public:
    //! The longest remainder kept while its terminator is awaited, in bytes.
    static constexpr int maxPendingBytes = 65536;

    /*!
     * The end of the frame that starts at \a from in \a buffer (the index
     * after its terminators), or -1 when no terminator follows.
     */
    static int frameEnd(const QByteArray &buffer, int from);

    //! Adds the bytes of one read.
    void append(const QByteArray &chunk);
    //! Takes the next complete frame into \a frame; false when none is complete.
    bool takeFrame(QByteArray &frame);
    /*!
     * Ends a read: forgets the frames taken, and drops a remainder longer
     * than maxPendingBytes. True when a remainder waits for its terminator.
     */
    bool settle();
    //! The bytes waiting without terminator, as one frame; the cutter is empty afterwards.
    QByteArray takeRemainder();
    //! Forgets everything held, frames not yet taken included.
    void clear();
    bool isEmpty() const { return m_position >= m_buffer.size(); }

private:
    QByteArray m_buffer;
    //! Where the next frame starts in m_buffer; the bytes before it were taken.
    int m_position = 0;
};

} // namespace SerialDriver
