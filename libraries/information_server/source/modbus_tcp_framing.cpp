/*
 * Cuts Modbus TCP frames off the front of the caller's buffer and builds the answers to them. No
 * state is kept here: on Incomplete the buffer is left as it was, to be appended to and tried
 * again.
 */
#include <information_server/modbus_tcp_framing.h>

namespace ModbusTcpFraming {

namespace {

quint16 bigEndian16(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

void appendBigEndian16(QByteArray *bytes, quint16 value)
{
    bytes->append(char(value >> 8));
    bytes->append(char(value & 0xFF));
}

} // namespace

Result takeFrame(QByteArray *buffer, Adu *adu)
{
    if (buffer->size() < c_headerSize)
        return Result::Incomplete;
    // The length counts the unit id and the PDU.
    const int length = bigEndian16(*buffer, 4);
    // Checked before the rest of the frame is awaited, so an impossible length is refused once the
    // header is in.
    if (length < 2 || length > c_maxPduSize + 1)
        return Result::Invalid;
    // The header already holds the unit id that length counts: length 6 gives 7 - 1 + 6 = 12
    // bytes.
    const int frameSize = c_headerSize - 1 + length;
    if (buffer->size() < frameSize)
        return Result::Incomplete;
    adu->transactionId = bigEndian16(*buffer, 0);
    adu->protocolId = bigEndian16(*buffer, 2);
    adu->unitId = quint8(buffer->at(6));
    adu->pdu = buffer->mid(c_headerSize, length - 1);
    buffer->remove(0, frameSize);
    return Result::Frame;
}

QByteArray answerFrame(const Adu &request, const QByteArray &responsePdu)
{
    QByteArray frame;
    frame.reserve(c_headerSize + responsePdu.size());
    appendBigEndian16(&frame, request.transactionId);
    appendBigEndian16(&frame, request.protocolId);
    appendBigEndian16(&frame, quint16(responsePdu.size() + 1));
    frame.append(char(request.unitId));
    frame.append(responsePdu);
    return frame;
}

} // namespace ModbusTcpFraming
