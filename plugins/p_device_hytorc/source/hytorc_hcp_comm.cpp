/*
 * Runs HCP exchanges as a state machine driven by two inputs: the driver's chunks and a single
 * retry timer. processRawData() cuts frames from the buffer and passes each to takeFrame(), which
 * sorts them into acknowledgements, event frames and response frames, and moves the state on.
 * Signals are emitted in the middle of this work, so handlers may reset, restart or destroy the
 * link; two generation counters let the cutting loop and a delayed opening notice that they are
 * out of date.
 */
#include "hytorc_hcp_comm.h"

#include "hytorc_timings.h"
#include <utilities/logging/d_utilities_log.h>
#include "hytorc_hcp_text.h"

#include <QTimer>

namespace HytorcDevice {

namespace {

const QString c_valid = QStringLiteral("valid");
const QString c_isAck = QStringLiteral("isAck");
const QString c_isLast = QStringLiteral("isLast");
const QString c_isToolInitiated = QStringLiteral("isToolInitiated");
const QString c_payload = QStringLiteral("payload");

// Start, control, flags and low length byte make up the header; the two checksum bytes bring an
// empty frame to 6.
constexpr int c_headerSize = 4;
constexpr int c_minimumFrameSize = 6;
// The share of 0x00 and 0xFF bytes from which a chunk is line noise.
constexpr double c_junkRatio = 0.85;

// The checksum is the negated 16-bit sum of the bytes so far. For the acknowledgement 00 01 48 00
// the sum is 0x0049, so 0xFFB7 is appended as FF B7.
void appendChecksum(QByteArray &frame)
{
    quint16 sum = 0;
    for (const char byte : qAsConst(frame))
        sum = static_cast<quint16>(sum + static_cast<quint8>(byte));
    const quint16 checksum = static_cast<quint16>(-sum);
    frame.append(static_cast<char>(checksum >> 8));
    frame.append(static_cast<char>(checksum & 0xFF));
}

} // namespace

HytorcHcpComm::HytorcHcpComm(QObject *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &HytorcHcpComm::onRetryTimeout);
}

QByteArray HytorcHcpComm::buildFrame(const QByteArray &payload, bool controlBit0, bool dataBit, bool lastBit,
                                     int sequence)
{
    // The length field has 10 bits, so whatever lies beyond 1023 bytes is cut off.
    const QByteArray body = payload.left(maxPayloadSize());
    const int length = body.size();
    // The double modulo brings a negative sequence into 0 to 3 as well: -1 becomes 3. Sequence 1
    // with the last and data bits gives 0x80 + 0x10 + 0x08 + 0x04 = 0x9C; a length of 300 then
    // adds 1 here, and its low byte is 0x2C.
    int flags = 0x80 + ((sequence % 4 + 4) % 4) * 16;
    if (lastBit)
        flags += 0x08;
    if (dataBit)
        flags += 0x04;
    flags += (length >> 8) & 0x03;
    QByteArray frame;
    frame.reserve(length + c_minimumFrameSize);
    frame.append('\0');
    frame.append(controlBit0 ? '\x01' : '\0');
    frame.append(static_cast<char>(flags));
    frame.append(static_cast<char>(length & 0xFF));
    frame.append(body);
    appendChecksum(frame);
    return frame;
}

QByteArray HytorcHcpComm::buildAckFrame()
{
    // Shared, not built again: the link acknowledges every data frame of the tool.
    static const QByteArray frame = QByteArray::fromHex("00014800FFB7");
    return frame;
}

QByteArray HytorcHcpComm::buildNackFrame()
{
    static const QByteArray frame = QByteArray::fromHex("00010800FFF7");
    return frame;
}

QByteArray HytorcHcpComm::buildOpeningFrame()
{
    return buildFrame(HytorcHcpText::openingPayload(), true, false, false, 0);
}

QByteArray HytorcHcpComm::buildKeepAliveFrame()
{
    return buildFrame(HytorcHcpText::batteryStateCommand(), true, true, true, 0);
}

HytorcHcpComm::Frame HytorcHcpComm::decodeFrame(const QByteArray &frame)
{
    return decodeFrame(frame.constData(), frame.size());
}

HytorcHcpComm::Frame HytorcHcpComm::decodeFrame(const char *frame, int size)
{
    Frame decoded;
    if (size < c_minimumFrameSize)
        return decoded;
    const quint8 control = static_cast<quint8>(frame[1]);
    const quint8 flags = static_cast<quint8>(frame[2]);
    // Bit 6 alone is not enough: bit 7 marks the program's own frames, so flags 0x48 are an
    // acknowledgement and 0xC8 are not.
    decoded.isAck = (flags & 0x40) != 0 && (flags & 0x80) == 0;
    decoded.isLast = (flags & 0x08) != 0;
    decoded.isToolInitiated = (control & 0x02) != 0;
    const int length = (flags & 0x03) * 256 + static_cast<quint8>(frame[3]);
    // The stated length is checked against the bytes at hand before the payload is copied. The
    // copy is deep, so the payload outlives changes a handler makes to the receive buffer.
    if (length + c_headerSize <= size) {
        decoded.payload = QByteArray(frame + c_headerSize, length);
        decoded.valid = true;
    }
    return decoded;
}

QVariantMap HytorcHcpComm::parseFrame(const QByteArray &frame)
{
    const Frame decoded = decodeFrame(frame);
    QVariantMap map { { c_valid, decoded.valid } };
    // Below 6 bytes the flags were never read, so the map holds "valid" = false and nothing else.
    if (frame.size() < c_minimumFrameSize)
        return map;
    map.insert(c_isAck, decoded.isAck);
    map.insert(c_isLast, decoded.isLast);
    map.insert(c_isToolInitiated, decoded.isToolInitiated);
    if (decoded.valid)
        map.insert(c_payload, decoded.payload);
    return map;
}

void HytorcHcpComm::sendCommand(const QString &text)
{
    m_commandText = text.trimmed() + QStringLiteral("\r\n");
    m_responseLines.clear();
    m_retryCount = 0;
    m_buffer.clear();
    // sendCommand() may be called from a handler inside processRawData(); the new generation tells
    // that loop that its positions in the buffer no longer hold.
    ++m_bufferGeneration;
    m_retryTimer->stop();
    // After a reset, successive exchanges use 1, 2, 3, 0 and then 1 again.
    m_sequence = (m_sequence + 1) % 4;
    const quint64 exchange = ++m_exchangeGeneration;
    QTimer::singleShot(Timings::hcpOpeningDelay.ms(), this, [this, exchange] {
        // An exchange started or reset since then owns the link now.
        if (exchange == m_exchangeGeneration)
            sendUicHeader();
    });
}

// The number of the last chunk and the event lines collected so far are kept, so a repeated
// delivery is still recognised after a reset, and a tool message cut in two by it is still
// completed.
void HytorcHcpComm::resetExchange()
{
    m_retryTimer->stop();
    m_state = Idle;
    m_sequence = 0;
    m_retryCount = 0;
    m_responseLines.clear();
    m_buffer.clear();
    ++m_bufferGeneration;
    ++m_exchangeGeneration;
}

void HytorcHcpComm::sendUicHeader()
{
    if (!m_owner)
        return;
    // The state changes before the frame goes out, since the write signal runs its handler
    // directly and the acknowledgement is judged by the state.
    m_state = WaitUicAck;
    write(buildOpeningFrame());
    armRetryTimer(Timings::hcpOpeningAck.ms());
}

void HytorcHcpComm::sendDataPayload()
{
    if (!m_owner)
        return;
    m_state = WaitDataAck;
    write(buildFrame(m_commandText.toUtf8(), false, true, true, m_sequence));
    armRetryTimer(Timings::hcpDataAck.ms());
}

void HytorcHcpComm::onRetryTimeout()
{
    if (m_state == Idle)
        return;
    // The count covers the whole exchange and not one wait: restarts after a lost opening and
    // after a lost response draw on the same allowance. Only sendCommand() and resetExchange() set
    // it back to 0.
    if (m_retryCount < Timings::hcpRestarts.count()) {
        ++m_retryCount;
        if (!m_owner)
            return;
        // The exchange starts again from the opening frame, and the tool
        // answers it again in full: what was collected of the earlier
        // answer would otherwise be read twice.
        m_responseLines.clear();
        m_state = WaitUicAck;
        write(buildOpeningFrame());
        armRetryTimer(Timings::hcpOpeningAck.ms());
        return;
    }
    // The timer is single-shot and is not armed again here, which is why the error comes once.
    emit sigError(QStringLiteral("Tool communication timeout"));
}

void HytorcHcpComm::processRawData(const QByteArray &chunk, int number)
{
    // -1 stands for "no chunk yet" and never counts as a repeat.
    if (number == m_lastChunkNumber && m_lastChunkNumber != -1)
        return;
    m_lastChunkNumber = number;
    if (chunk.isEmpty())
        return;

    // Short chunks are exempt, because a genuine 6-byte frame can consist largely of 0x00 and
    // 0xFF. For a chunk of 10 bytes the limit is 8.5: nine such bytes are noise, eight are not.
    if (chunk.size() > c_minimumFrameSize) {
        const int saturation = chunk.count('\0') + chunk.count('\xFF');
        if (saturation >= c_junkRatio * chunk.size()) {
            D_LOG(critical) << "[HYTORC-COMM] Junk frame detected (Saturation" << saturation << "/" << chunk.size()
                            << "). Purging buffer.";
            m_buffer.clear();
            ++m_bufferGeneration;
            emit sigJunkFrameDetected();
            return;
        }
    }
    // Tested before appending, so the buffer never exceeds the limit; exactly 65536 bytes still
    // fit. The new chunk is dropped along with the old bytes.
    if (chunk.size() + m_buffer.size() > maxBufferSize()) {
        D_LOG(critical) << "[HYTORC-COMM] Raw buffer overflow" << chunk.size() + m_buffer.size() << ">"
                        << maxBufferSize();
        m_buffer.clear();
        ++m_bufferGeneration;
        emit sigError(QStringLiteral("Raw buffer overflow"));
        return;
    }

    m_buffer.append(chunk);
    QPointer<HytorcHcpComm> alive(this);
    const quint64 generation = m_bufferGeneration;
    int scan = 0;
    int keepFrom = -1; // -1: every byte read is consumed up to scan
    while (scan + c_minimumFrameSize - 1 < m_buffer.size()) {
        const int start = m_buffer.indexOf('\0', scan);
        if (start < 0) {
            // Without a start byte, nothing left here can begin a frame.
            m_buffer.clear();
            return;
        }
        // The length field is not complete yet, so the bytes from the start byte on wait for the
        // next chunk.
        if (m_buffer.size() - start < c_headerSize) {
            keepFrom = start;
            break;
        }
        // The full frame size, checksum included: low flag bits 01 and low length byte 0x2C give
        // 256 + 44 + 6 = 306.
        const int size = (static_cast<quint8>(m_buffer.at(start + 2)) & 0x03) * 256
            + static_cast<quint8>(m_buffer.at(start + 3)) + c_minimumFrameSize;
        if (start + size > m_buffer.size()) {
            keepFrom = start;
            break;
        }
        scan = start + size;
        // Decoded where it lies: the frame's payload is the only copy made.
        takeFrame(decodeFrame(m_buffer.constData() + start, size));
        // A handler may have destroyed the link, or emptied its buffer by
        // resetting it or starting the next exchange: what is left is gone.
        if (!alive || generation != m_bufferGeneration)
            return;
    }
    // Normally the bytes up to scan go, and a tail too short for a frame stays. With 10 bytes that
    // begin with a 6-byte acknowledgement, scan stops at 6 and the last 4 are kept.
    m_buffer.remove(0, keepFrom < 0 ? scan : keepFrom);
}

void HytorcHcpComm::processFrame(const QByteArray &frame)
{
    takeFrame(decodeFrame(frame));
}

void HytorcHcpComm::takeFrame(const Frame &decoded)
{
    if (!decoded.valid)
        return;

    // An acknowledgement advances only the two states that wait for one; in Idle or WaitResponse
    // it changes nothing.
    if (decoded.isAck) {
        if (m_state == WaitUicAck) {
            m_retryTimer->stop();
            sendDataPayload();
        } else if (m_state == WaitDataAck) {
            m_retryTimer->stop();
            m_state = WaitResponse;
            armRetryTimer(Timings::hcpResponse.ms());
        }
        return;
    }

    // Tested before the response branch, so that an event arriving in the middle of a reply does
    // not mix its lines into the response.
    if (decoded.isToolInitiated || decoded.payload.startsWith(HytorcHcpText::eventMarker())) {
        handleEventFrame(decoded);
        return;
    }

    // In other states a data frame is neither read nor acknowledged: it may answer another link on
    // the same line.
    if (m_state == WaitResponse)
        handleResponseFrame(decoded);
}

void HytorcHcpComm::handleEventFrame(const Frame &decoded)
{
    write(buildAckFrame());
    for (const QString &line : HytorcHcpText::eventLines(decoded.payload)) {
        // At the limit the oldest line makes room, so the newest lines survive.
        while (m_eventLines.size() >= maxEventLines())
            m_eventLines.removeFirst();
        m_eventLines.append(line);
    }
    if (decoded.isLast) {
        // The list is copied and emptied before the signal, so a handler may destroy the link or
        // feed it the next message.
        const QStringList lines = m_eventLines;
        m_eventLines.clear();
        emit sigEventReady(lines);
    }
}

void HytorcHcpComm::handleResponseFrame(const Frame &decoded)
{
    m_retryTimer->stop();
    write(buildAckFrame());
    const HytorcHcpText::Response response = HytorcHcpText::responseLines(decoded.payload, m_commandText);
    if (response.isError()) {
        // Lines collected from earlier frames of the reply are not delivered. The timer is already
        // stopped, so no restart follows the error.
        emit sigError(QStringLiteral("Tool returned error: ") + response.errorLine);
        return;
    }
    m_responseLines.append(response.lines);
    if (decoded.isLast) {
        // Idle comes before the signal: a handler that starts the next exchange must not have its
        // state overwritten afterwards.
        m_state = Idle;
        emit sigDataReady(m_responseLines);
    } else {
        armRetryTimer(Timings::hcpResponse.ms());
    }
}

void HytorcHcpComm::write(const QByteArray &frame)
{
    emit sigWriteRequest(frame);
}

void HytorcHcpComm::armRetryTimer(int ms)
{
    // Starting a running timer replaces its wait, so one wait at most is pending.
    m_retryTimer->start(ms);
}

} // namespace HytorcDevice
