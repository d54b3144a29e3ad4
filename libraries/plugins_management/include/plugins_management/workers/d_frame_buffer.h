#pragma once

#include <plugins_management/pluginframework_global.h>

#include <QByteArray>

#include <functional>

/*!
 * What a protocol can tell from the bytes at the head of a stream: how long
 * the next frame is, that more bytes are needed to tell, or that they start
 * no frame at all.
 *
 * A driver says it from its own rule, a length field or a terminator:
 * \code
 * // Modbus TCP: six header bytes, then as many as the length field says.
 * if (pending.size() < 6)
 *     return DFrameLength::unknown();
 * return DFrameLength::of(6 + lengthField(pending));
 * \endcode
 */
class PLUGINFRAMEWORK_EXPORT DFrameLength
{
public:
    //! More bytes are needed to tell where the next frame ends.
    static DFrameLength unknown() { return DFrameLength(Unknown, 0); }
    //! The next frame is \a bytes long, counted from the head; all of it may not be there yet.
    static DFrameLength of(int bytes) { return DFrameLength(Known, bytes); }
    /*!
     * The head is no frame: the first \a bytes are dropped and framing goes
     * on behind them; all that is held is dropped when \a bytes is not
     * positive, as when nothing marks where the next frame could start.
     */
    static DFrameLength garbage(int bytes = 0) { return DFrameLength(Garbage, bytes); }
    //! The frame that ends with the first \a terminator of \a pending, terminator included.
    static DFrameLength endingWith(char terminator, const QByteArray &pending);

    bool isUnknown() const { return m_kind == Unknown; }
    bool isKnown() const { return m_kind == Known; }
    bool isGarbage() const { return m_kind == Garbage; }
    //! The frame's length when known, the bytes to drop for garbage.
    int bytes() const { return m_bytes; }

private:
    enum Kind { Unknown, Known, Garbage };
    DFrameLength(Kind kind, int bytes)
        : m_kind(kind)
        , m_bytes(bytes)
    {
    }

    Kind m_kind;
    int m_bytes;
};

/*!
 * Assembles whole frames from the bytes of a stream as they come, by a rule
 * of the protocol (a DFrameLength measure), keeping what is not yet a whole
 * frame across reads, but never more than its capacity.
 *
 * \code
 * DFrameBuffer frames(260, [](const QByteArray &pending) { return modbusFrameLength(pending); });
 * frames.append(socket->read(frames.capacity()));
 * QByteArray bytes;
 * while (frames.takeNext(&bytes) != DFrameBuffer::Incomplete)
 *     ...; // a whole frame, or bytes dropped: see the outcomes
 * \endcode
 *
 * Frames come out whole, one at a time and in the order they arrived. Bytes
 * that the measure calls garbage are dropped, so that framing starts again
 * behind them. A frame longer than the capacity is dropped whole: the bytes
 * held, and those of it still to come. When its length is known, exactly
 * that many bytes are skipped; when it is not (a terminator that does not
 * come), everything up to the frame that the measure finds next, that frame
 * included, as it is the tail of the long one. The buffer therefore holds at
 * most its capacity plus the last bytes appended.
 *
 * Not thread-safe: one reader owns it.
 */
class PLUGINFRAMEWORK_EXPORT DFrameBuffer
{
public:
    using Measure = std::function<DFrameLength(const QByteArray &pending)>;

    //! The outcome of takeNext().
    enum Outcome {
        //! Nothing more to take until more bytes come.
        Incomplete,
        //! A whole frame.
        Frame,
        //! Bytes that start no frame, dropped.
        Garbage,
        //! The bytes held of a frame over the capacity, dropped; the rest of it will be skipped.
        Oversized,
    };

    //! A buffer that keeps at most \a capacity bytes (at least 1) and cuts frames by \a measure.
    DFrameBuffer(int capacity, Measure measure);

    int capacity() const { return m_capacity; }
    //! Sets the most bytes kept, at least 1; a frame already held over it is dropped at the next take.
    void setCapacity(int capacity);
    void setMeasure(Measure measure);

    //! The bytes held, of no whole frame yet or of frames not taken.
    int size() const { return int(m_pending.size()); }
    bool isEmpty() const { return m_pending.isEmpty(); }
    //! Every byte appended since the buffer was made, dropped ones included.
    qint64 bytesTakenIn() const { return m_bytesTakenIn; }

    //! Adds bytes received; bytes of an oversized frame being skipped are dropped at once.
    void append(const QByteArray &bytes);
    /*!
     * Takes what comes next at the head: a whole frame into \a bytes, or, for
     * Garbage and Oversized, the bytes dropped. \a bytes is cleared when the
     * outcome is Incomplete.
     */
    Outcome takeNext(QByteArray *bytes);
    //! Drops all that is held and any skipping under way, as when the link is made anew; the bytes dropped.
    QByteArray clear();

private:
    Outcome dropOversized(QByteArray *bytes, qint64 frameLength);

    int m_capacity;
    Measure m_measure;
    QByteArray m_pending;
    qint64 m_bytesTakenIn = 0;
    //! The bytes of an oversized frame still to skip.
    qint64 m_skipBytes = 0;
    //! An oversized frame of unknown length is being skipped, up to and with the next frame found.
    bool m_skipToNextFrame = false;
};
