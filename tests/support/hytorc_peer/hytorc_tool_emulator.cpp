/*
 * Plays the tool's end of a framed serial protocol on a pseudo terminal. A timer polls the line,
 * readLine() cuts complete frames out of m_pending and records them, and answer() acknowledges
 * commands and sends the scripted replies. A queued reply goes before a fixed one, and without
 * either the command is echoed. Everything hangs on the timer, so frames are noticed only while
 * the event loop runs.
 */
#include <test_support/hytorc_peer/hytorc_tool_emulator.h>

namespace StationTest {

namespace {

// The sum wraps at 65536. The cast to quint8 makes byte 0xFF count as 255 where char is signed,
// not as -1.
quint16 byteSum(const QByteArray &bytes)
{
    quint16 sum = 0;
    for (const char byte : bytes)
        sum = static_cast<quint16>(sum + static_cast<quint8>(byte));
    return sum;
}

} // namespace

HytorcToolEmulator::HytorcToolEmulator(PseudoTerminal &line, QObject *parent)
    : QObject(parent)
    , m_line(line)
{
    m_clock.start();
    connect(&m_reader, &QTimer::timeout, this, &HytorcToolEmulator::readLine);
    m_reader.start(2);
}

// The length has ten bits, two of them in the flags byte, so a payload may hold at most 1023
// bytes. With 300 bytes (0x12C) and both flags set, the third byte is 0x80 + 0x08 + 0x04 + 0x01 =
// 0x8D and the fourth 0x2C.
QByteArray HytorcToolEmulator::frame(const QByteArray &payload, quint8 control, bool last, bool data)
{
    const int length = payload.size();
    QByteArray bytes;
    bytes.append('\0');
    bytes.append(static_cast<char>(control));
    bytes.append(static_cast<char>(0x80 | (last ? 0x08 : 0) | (data ? 0x04 : 0) | ((length >> 8) & 0x03)));
    bytes.append(static_cast<char>(length & 0xFF));
    bytes.append(payload);
    // Chosen so that the byte sum plus the checksum wraps to 0, which is what readLine() tests.
    const quint16 checksum = static_cast<quint16>(0x10000 - byteSum(bytes));
    bytes.append(static_cast<char>(checksum >> 8));
    bytes.append(static_cast<char>(checksum & 0xFF));
    return bytes;
}

// Kept as fixed bytes because frame() sets the 0x80 bit, which 0x48 lacks. The checksum follows
// the same rule: 0x01 + 0x48 = 0x49, and 0x10000 - 0x49 = 0xFFB7.
QByteArray HytorcToolEmulator::ackFrame()
{
    return QByteArray::fromHex("00014800FFB7");
}

QByteArray HytorcToolEmulator::replyPayload(const QList<QByteArray> &echo, const QList<QByteArray> &lines,
                                            const QByteArray &code)
{
    QByteArray payload = "RESPONSE\r\n";
    for (const QByteArray &line : echo + lines)
        payload += line + "\r\n";
    if (!code.isEmpty())
        payload += code + "\r\n";
    return payload;
}

// The key is the first non-blank line of a command, trimmed. The reply serves every later match
// until it is replaced.
void HytorcToolEmulator::setReply(const QByteArray &commandLine, const QList<QByteArray> &payloads)
{
    m_replies.insert(commandLine, payloads);
}

// Each queued reply is used once, in order, ahead of setReply(). With complete false no frame
// carries the last flag, so the reply stays open.
void HytorcToolEmulator::queueReply(const QByteArray &commandLine, const QList<QByteArray> &payloads, bool complete)
{
    m_queued[commandLine].append(Reply { payloads, complete });
}

bool HytorcToolEmulator::sendEvent(const QByteArray &payload, bool last)
{
    return send(frame(payload, 0x02, last));
}

bool HytorcToolEmulator::send(const QByteArray &bytes)
{
    return m_line.write(bytes);
}

QList<HytorcToolEmulator::Frame> HytorcToolEmulator::openingFrames() const
{
    QList<Frame> found;
    for (const Frame &frame : m_frames)
        if (frame.isOpening())
            found.append(frame);
    return found;
}

QList<HytorcToolEmulator::Frame> HytorcToolEmulator::commandFrames() const
{
    QList<Frame> found;
    for (const Frame &frame : m_frames)
        if (frame.isCommand())
            found.append(frame);
    return found;
}

QList<HytorcToolEmulator::Frame> HytorcToolEmulator::ackFrames() const
{
    QList<Frame> found;
    for (const Frame &frame : m_frames)
        if (frame.isAck())
            found.append(frame);
    return found;
}

// The count covers all frames since construction, not those arriving after the call; the two waits
// below count the same way.
bool HytorcToolEmulator::waitForFrames(int count, int timeoutMs)
{
    return waitUntil([&] { return m_frames.size() >= count; }, timeoutMs);
}

bool HytorcToolEmulator::waitForCommands(int count, int timeoutMs)
{
    return waitUntil([&] { return commandFrames().size() >= count; }, timeoutMs);
}

bool HytorcToolEmulator::waitForAcks(int count, int timeoutMs)
{
    return waitUntil([&] { return ackFrames().size() >= count; }, timeoutMs);
}

void HytorcToolEmulator::readLine()
{
    const QByteArray bytes = m_line.readAvailable();
    if (bytes.isEmpty())
        return;
    m_pending += bytes;
    for (;;) {
        // A frame starts with a zero byte. Whatever precedes it is dropped, and so is the whole
        // buffer when it holds none.
        const int start = m_pending.indexOf('\0');
        if (start < 0) {
            m_pending.clear();
            return;
        }
        m_pending.remove(0, start);
        if (m_pending.size() < 4)
            return;
        const int length = (static_cast<quint8>(m_pending.at(2)) & 0x03) * 256 + static_cast<quint8>(m_pending.at(3));
        // Four header bytes and two checksum bytes surround the payload. An incomplete frame stays
        // in m_pending for a later tick.
        if (m_pending.size() < length + 6)
            return;
        Frame frame;
        frame.bytes = m_pending.left(length + 6);
        frame.control = static_cast<quint8>(frame.bytes.at(1));
        frame.flags = static_cast<quint8>(frame.bytes.at(2));
        frame.payload = frame.bytes.mid(4, length);
        const quint16 checksum = static_cast<quint16>((static_cast<quint8>(frame.bytes.at(length + 4)) << 8)
            | static_cast<quint8>(frame.bytes.at(length + 5)));
        frame.checksumOk = static_cast<quint16>(byteSum(frame.bytes.left(length + 4)) + checksum) == 0;
        frame.atMs = m_clock.elapsed();
        m_pending.remove(0, length + 6);
        // Recorded even when the checksum is wrong or the emulator is silent, so tests can inspect
        // what arrived.
        m_frames.append(frame);
        if (!m_silent)
            answer(frame);
    }
}

void HytorcToolEmulator::answer(const Frame &received)
{
    // Acknowledging an acknowledgement could make the two ends answer each other without end.
    if (received.isAck())
        return;
    if (received.isOpening()) {
        send(ackFrame());
        return;
    }
    if (!received.isCommand())
        return;
    send(ackFrame());
    const QList<QByteArray> lines = received.payload.split('\n');
    QList<QByteArray> echo;
    for (const QByteArray &line : lines)
        if (!line.trimmed().isEmpty())
            echo.append(line.trimmed());
    const QByteArray first = echo.value(0);
    Reply reply { m_replies.contains(first) ? m_replies.value(first) : QList<QByteArray> { replyPayload(echo, {}) } };
    // value() looks without inserting an empty entry; operator[] is used only once a queued reply
    // is known to exist.
    if (!m_queued.value(first).isEmpty())
        reply = m_queued[first].takeFirst();
    // The last flag goes on the final payload alone. An empty payload list sends nothing after the
    // acknowledgement.
    for (int i = 0; i < reply.payloads.size(); ++i)
        send(frame(reply.payloads.at(i), 0x00, reply.complete && i == reply.payloads.size() - 1));
}

} // namespace StationTest
