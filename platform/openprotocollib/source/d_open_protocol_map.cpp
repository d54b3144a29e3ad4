/*
 * Keeps one table of the known MIDs, each with the answer it expects and the layout of its data,
 * and uses it to build outgoing MIDs and to split or check incoming data. Sending goes through
 * create(), which joins a payload into data bytes. Receiving goes through parse(), which keeps
 * what it can read, and fits(), which tells whether the data held to the layout. The table is
 * built on first use and not changed afterwards.
 */
#include <openprotocollib/d_open_protocol_map.h>

#include "d_open_protocol_frame.h"

#include <memory>
#include <vector>

namespace {

using Answer = DOpenProtocolMidFactory::Answer;
using Layout = DOpenProtocolMidFactory::Layout;
using Fields = QList<QPair<int, int>>;

//! Ids 1..n with the given widths.
Fields numbered(std::initializer_list<int> widths)
{
    Fields fields;
    int id = 1;
    for (const int width : widths)
        fields.append({ id++, width });
    return fields;
}

} // namespace

DOpenProtocolMidFactory::DOpenProtocolMidFactory(int midNumber, Answer answer, int replyMid, Layout layout,
    const QList<QPair<int, int>> &fields, int listWidth, const QSet<int> &textFields)
    : m_midNumber(midNumber)
    , m_answer(answer)
    , m_replyMid(replyMid)
    , m_layout(layout)
    , m_fields(fields)
    , m_listWidth(listWidth)
    , m_textFields(textFields)
{
}

mid_ptr DOpenProtocolMidFactory::create(const DataFields &payload, int spindle) const
{
    return create(1, payload, spindle);
}

mid_ptr DOpenProtocolMidFactory::create(int revision, const DataFields &payload, int spindle) const
{
    // These are the values the header's 3-digit revision and 2-digit spindle can hold; a revision
    // of 1000 would widen the header and shift what follows. A refusal is a null MID, so callers
    // have to test the result.
    if (revision < 1 || revision > 999 || spindle < 0 || spindle > 99)
        return mid_ptr();
    return mid_ptr::create(m_midNumber, revision, spindle, buildData(payload), payload);
}

QByteArray DOpenProtocolMidFactory::buildData(const DataFields &payload)
{
    QByteArray data;
    // The payload is walked in key order: 2 with "x" and 1 with "5" give "01502x". Keys of 0 and
    // below add their value without an id, which is how raw data is sent.
    for (auto it = payload.cbegin(); it != payload.cend(); ++it) {
        if (it.key() > 0)
            data += QByteArray::number(it.key()).rightJustified(2, '0');
        data += it.value();
    }
    return data;
}

DataFields DOpenProtocolMidFactory::parse(int revision, const QByteArray &data) const
{
    if (revision != 1 || m_layout == Layout::Whole)
        return { { -1, data } };

    DataFields fields;
    if (m_layout == Layout::CountedList) {
        const int count = OpenProtocolFrame::digits(data.left(m_listWidth));
        // Without a count there is no telling how many ids follow, so not even key 0 is set.
        if (count < 0)
            return fields;
        fields.insert(0, data.left(m_listWidth));
        for (int i = 1; i <= count; ++i) {
            // The count itself takes the first slot, so entry i starts at i times the width: in
            // "002004007" with width 3, entry 1 is at 3 and entry 2 at 6. A count larger than the
            // data ends at the check below.
            const int at = i * m_listWidth;
            if (at >= data.size())
                break;
            fields.insert(i, data.mid(at, m_listWidth));
        }
        return fields;
    }

    int at = 0;
    for (const QPair<int, int> &field : m_fields) {
        // Past the end mid() gives an empty array, which matches no id, so data cut short ends the
        // loop too.
        if (data.mid(at, 2) != QByteArray::number(field.first).rightJustified(2, '0'))
            break;
        fields.insert(field.first, data.mid(at + 2, field.second));
        at += 2 + field.second;
    }
    return fields;
}

bool DOpenProtocolMidFactory::fits(int revision, const QByteArray &data) const
{
    if (m_layout == Layout::Whole)
        return true;
    if (revision != 1)
        return false;

    if (m_layout == Layout::CountedList) {
        const int count = OpenProtocolFrame::digits(data.left(m_listWidth));
        // The one added to the count is the count's own slot: "020305" with width 2 needs (2 + 1)
        // * 2 = 6 bytes.
        if (count < 0 || data.size() < (count + 1) * m_listWidth)
            return false;
        for (int i = 1; i <= count; ++i) {
            if (!OpenProtocolFrame::isNumber(data.mid(i * m_listWidth, m_listWidth)))
                return false;
        }
        return true;
    }

    int at = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QPair<int, int> &field = m_fields.at(i);
        if (data.mid(at, 2) != QByteArray::number(field.first).rightJustified(2, '0'))
            return false;
        const QByteArray value = data.mid(at + 2, field.second);
        const bool last = i == m_fields.size() - 1;
        // A short value is accepted in the last field only, and an empty one in none.
        if (value.isEmpty() || (value.size() < field.second && !last))
            return false;
        if (!m_textFields.contains(field.first) && !OpenProtocolFrame::isNumber(value))
            return false;
        at += 2 + field.second;
    }
    return true;
}

const QMap<int, const DOpenProtocolMidFactory *> &DOpenProtocolMap::getMap()
{
    // This vector owns the factories and the map below holds bare pointers into it, so it has to
    // be filled first and live as long.
    static const std::vector<std::unique_ptr<const DOpenProtocolMidFactory>> factories = [] {
        std::vector<std::unique_ptr<const DOpenProtocolMidFactory>> all;
        const auto add = [&all](int number, Answer answer, int reply = 0, Layout layout = Layout::Whole,
                             const Fields &fields = {}, int listWidth = 0, const QSet<int> &texts = {}) {
            all.emplace_back(new DOpenProtocolMidFactory(number, answer, reply, layout, fields, listWidth, texts));
        };
        add(1, Answer::Reply, 2); // communication start
        // The closing set names the ids that may hold text; fits() wants a number in the others.
        add(2, Answer::None, 0, Layout::Fields, numbered({ 4, 2, 25 }), 0, { 3 });
        add(3, Answer::Accepted); // communication stop
        add(4, Answer::None); // command error
        add(5, Answer::None); // command accepted
        add(10, Answer::Reply, 11); // parameter set ids
        add(11, Answer::None, 0, Layout::CountedList, {}, 3);
        add(12, Answer::Reply, 13); // parameter set data
        add(13, Answer::None, 0, Layout::Fields, numbered({ 3, 25, 1, 2, 6, 6, 6, 5, 5, 5 }), 0, { 2 });
        add(18, Answer::Accepted); // select parameter set
        add(30, Answer::Reply, 31); // job ids
        add(31, Answer::None, 0, Layout::CountedList, {}, 2);
        add(34, Answer::Accepted); // job info subscribe
        // Job info is no result: its fields are kept as sent.
        add(35, Answer::None, 0, Layout::Fields, numbered({ 2, 1, 1, 4, 4, 19 }), 0, { 1, 2, 3, 4, 5, 6 });
        add(36, Answer::None); // job info acknowledge
        add(37, Answer::Accepted); // job info unsubscribe
        add(38, Answer::Accepted); // select job
        add(40, Answer::Reply, 41); // tool data
        add(41, Answer::None, 0, Layout::Fields, numbered({ 14, 10, 19, 10 }), 0, { 1, 3, 4 });
        add(42, Answer::Accepted); // disable tool
        add(43, Answer::Accepted); // enable tool
        add(60, Answer::Accepted); // last tightening result subscribe
        // The controller's and the VIN's names and the two times are texts.
        add(61, Answer::None, 0, Layout::Fields,
            numbered({ 4, 2, 25, 25, 2, 3, 4, 4, 1, 1, 1, 6, 6, 6, 6, 5, 5, 5, 5, 19, 19, 1, 10 }), 0, { 3, 4, 20, 21 });
        add(62, Answer::None); // last tightening result acknowledge
        add(63, Answer::Accepted); // last tightening result unsubscribe
        add(9999, Answer::None); // keep-alive
        return all;
    }();
    static const QMap<int, const DOpenProtocolMidFactory *> map = [] {
        QMap<int, const DOpenProtocolMidFactory *> table;
        for (const auto &factory : factories)
            table.insert(factory->midNumber(), factory.get());
        return table;
    }();
    return map;
}

const DOpenProtocolMidFactory *DOpenProtocolMap::factory(int midNumber)
{
    return getMap().value(midNumber, nullptr);
}
