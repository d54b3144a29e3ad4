#pragma once

#include <openprotocollib/d_open_protocol_mid.h>
#include <openprotocollib/openprotocollib_global.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

/*!
 * Makes the messages of one MID number, and knows how that number is
 * answered and how its revision 1 data is laid out.
 */
class OPENPROTOCOLLIB_EXPORT DOpenProtocolMidFactory
{
public:
    //! How a controller answers a message of this number.
    enum class Answer {
        Accepted, //!< MID 0005, or the error MID 0004, naming the number
        Reply, //!< a message of its own (replyMid()), or MID 0004
        None, //!< nothing: acknowledgements, keep-alive and the controller's own messages
    };
    //! Revision 1 data: parameter ids with their widths, or a count followed by that many ids.
    enum class Layout { Whole, Fields, CountedList };

    /*!
     * A number laid out as \a layout: the \a fields (id, width) of its
     * revision 1 data, or the width \a listWidth of each entry of a counted
     * list. Every field holds a number but the \a textFields.
     */
    DOpenProtocolMidFactory(int midNumber, Answer answer, int replyMid = 0, Layout layout = Layout::Whole,
        const QList<QPair<int, int>> &fields = {}, int listWidth = 0, const QSet<int> &textFields = {});

    //! A revision 1 message; empty when \a spindle is outside 0..99.
    mid_ptr create(const DataFields &payload, int spindle) const;
    //! Empty when \a revision is outside 1..999 or \a spindle outside 0..99.
    mid_ptr create(int revision, const DataFields &payload, int spindle) const;

    int midNumber() const { return m_midNumber; }
    Answer answer() const { return m_answer; }
    //! The number of the message that answers this one when answer() is Reply.
    int replyMid() const { return m_replyMid; }

    //! Splits the data of a received message into fields; the whole data under -1 when no layout applies.
    DataFields parse(int revision, const QByteArray &data) const;
    /*!
     * Whether \a data of a received message in \a revision can be read by
     * this number's layout: every field in its place with its width (the
     * last one may be shorter), numbers made of digits (blanks around them
     * allowed), a counted list holding as many numbers as its count says.
     * A number without layout fits always; one with a layout fits only in
     * the revision it is laid out for, 1.
     */
    bool fits(int revision, const QByteArray &data) const;
    //! The data of an outgoing message: -1 and 0 raw, every other key as two digits then its bytes.
    static QByteArray buildData(const DataFields &payload);

private:
    int m_midNumber;
    Answer m_answer;
    int m_replyMid;
    Layout m_layout;
    QList<QPair<int, int>> m_fields;
    int m_listWidth;
    QSet<int> m_textFields;
};

/*!
 * The table of the MID numbers this layer knows. It is built once and never
 * changes: a number it lacks cannot be sent.
 */
class OPENPROTOCOLLIB_EXPORT DOpenProtocolMap
{
public:
    static const QMap<int, const DOpenProtocolMidFactory *> &getMap();
    //! The factory of \a midNumber, null when the table lacks it.
    static const DOpenProtocolMidFactory *factory(int midNumber);
};
