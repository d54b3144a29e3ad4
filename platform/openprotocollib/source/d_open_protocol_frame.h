#pragma once

#include <QByteArray>
#include <QList>

/*!
 * Cuts the byte stream of an Open Protocol link into frames, by the 4-digit
 * length field of each header. Frames may arrive split, or several in one
 * read; the NUL that closes each frame is dropped. A length field that is
 * not 4 digits, or is below 20, is logged and the bytes up to the next NUL
 * are dropped, so one garbled frame does not take the link with it.
 */
class DOpenProtocolFrameReader
{
public:
    //! Adds received bytes; returns the frames that are now whole, NUL excluded.
    QList<QByteArray> feed(const QByteArray &bytes);
    void clear();
    //! The bytes held of a frame not yet whole; never more than one frame's length field can count.
    int size() const { return int(m_buffer.size()); }

private:
    QByteArray m_buffer;
    bool m_skipping = false;
};

namespace OpenProtocolFrame {
constexpr int c_headerSize = 20;
//! The decimal value of \a text when it holds digits only, else -1.
int digits(const QByteArray &text);
//! Whether \a text is a number: digits, with blanks around them at most.
bool isNumber(const QByteArray &text);
} // namespace OpenProtocolFrame
