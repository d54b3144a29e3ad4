/*
 * Turns MIDs into wire frames and back, and hands a request its answer. The header has fixed
 * places, counted from 0: length at 0, MID number at 4, revision at 8 and spindle at 14, and
 * toFrame() and fromFrame() have to agree on them. The factory table serves to split and check
 * incoming data and to tell whether a request awaits an answer.
 */
#include <openprotocollib/d_open_protocol_mid.h>

#include "d_open_protocol_frame.h"
#include <openprotocollib/d_open_protocol_map.h>

namespace {

//! "   " and "000" stand for revision 1; other text must be digits, padded with spaces at most.
int revisionOf(const QByteArray &field)
{
    const QByteArray trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return 1;
    // A field that is not digits comes out as -1, on which fromFrame() refuses the frame.
    const int revision = OpenProtocolFrame::digits(trimmed);
    if (revision == 0)
        return 1;
    return revision;
}

//! Blank is spindle 0.
int spindleOf(const QByteArray &field)
{
    const QByteArray trimmed = field.trimmed();
    return trimmed.isEmpty() ? 0 : OpenProtocolFrame::digits(trimmed);
}

} // namespace

void registerOpenProtocolTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<mid_ptr>("mid_ptr");
        qRegisterMetaType<DataFields>("DataFields");
        return true;
    }();
    Q_UNUSED(registered)
}

DOpenProtocolMid::DOpenProtocolMid(
    int midNumber, int revision, int spindleId, const QByteArray &data, const DataFields &fields, QObject *parent)
    : QObject(parent)
    , m_midNumber(midNumber)
    , m_revision(revision)
    , m_spindleId(spindleId)
    , m_data(data)
    , m_fields(fields)
{
    registerOpenProtocolTypes();
}

bool DOpenProtocolMid::expectsAnswer() const
{
    const DOpenProtocolMidFactory *factory = DOpenProtocolMap::factory(m_midNumber);
    return factory && factory->answer() != DOpenProtocolMidFactory::Answer::None;
}

QString DOpenProtocolMid::toQString() const
{
    return QStringLiteral("MID %1 rev %2 spindle %3 data=%4")
        .arg(m_midNumber, 4, 10, QLatin1Char('0'))
        .arg(m_revision)
        .arg(m_spindleId)
        .arg(QString::fromLatin1(m_data));
}

QByteArray DOpenProtocolMid::toFrame() const
{
    QByteArray frame;
    frame.reserve(OpenProtocolFrame::c_headerSize + m_data.size());
    // The length counts header and data but no closing NUL: 3 data bytes give 0023.
    frame += QByteArray::number(OpenProtocolFrame::c_headerSize + m_data.size()).rightJustified(4, '0');
    frame += QByteArray::number(m_midNumber).rightJustified(4, '0');
    frame += QByteArray::number(m_revision).rightJustified(3, '0');
    frame += ' '; // no-ack flag
    frame += "  "; // station
    frame += m_spindleId > 0 ? QByteArray::number(m_spindleId).rightJustified(2, '0') : QByteArray("  ");
    frame += "  "; // sequence
    frame += "  "; // number of parts, part number
    frame += m_data;
    return frame;
}

mid_ptr DOpenProtocolMid::fromFrame(const QByteArray &frame)
{
    QByteArray bytes = frame;
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    // The length has to match exactly, so a frame cut short and one with bytes left over both give
    // a null MID.
    if (bytes.size() < OpenProtocolFrame::c_headerSize || OpenProtocolFrame::digits(bytes.left(4)) != bytes.size())
        return mid_ptr();
    const int number = OpenProtocolFrame::digits(bytes.mid(4, 4));
    const int revision = revisionOf(bytes.mid(8, 3));
    const int spindle = spindleOf(bytes.mid(14, 2));
    if (number < 0 || revision < 0 || spindle < 0)
        return mid_ptr();
    const QByteArray data = bytes.mid(OpenProtocolFrame::c_headerSize);
    const DOpenProtocolMidFactory *factory = DOpenProtocolMap::factory(number);
    // A number the table lacks still makes a MID, with its data whole under key -1, and it counts
    // as readable because no layout speaks against it.
    const DataFields fields = factory ? factory->parse(revision, data) : DataFields { { -1, data } };
    const mid_ptr mid = mid_ptr::create(number, revision, spindle, data, fields);
    mid->m_readable = !factory || factory->fits(revision, data);
    return mid;
}

void DOpenProtocolMid::respond(const mid_ptr &response)
{
    // Stored before the signal goes out, so that a slot on onResponse() already finds the
    // response.
    m_response = response;
    emit onResponse();
}
