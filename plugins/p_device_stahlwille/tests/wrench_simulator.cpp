/*
 * A repeating timer drains the pseudo-terminal into a buffer, which is cut at each CR into frames.
 * Each complete frame is stored first and then answered, either with the lines a test has set for
 * its three letters or with the built-in replies. The test steers this through the overrides and
 * the record queue, and observes it through the stored frames. All of it runs in one event loop,
 * so frames and replies advance only while that loop runs.
 */
#include "wrench_simulator.h"

namespace StahlwilleTest {

namespace {

constexpr int c_readEveryMs = 5;

} // namespace

WrenchSimulator::WrenchSimulator(StationTest::PseudoTerminal &line, const QByteArray &serialId, QObject *parent)
    : QObject(parent)
    , m_line(line)
    , m_serialId(serialId)
{
    connect(&m_reader, &QTimer::timeout, this, &WrenchSimulator::readLine);
    m_reader.start(c_readEveryMs);
}

int WrenchSimulator::count(const QByteArray &letters) const
{
    int found = 0;
    // The serial ID is skipped by length and not compared, so frames for another ID of the same
    // length count too: with the ID "1234", both "1234GDS" and "9999GDS" count as "GDS".
    for (const QByteArray &frame : m_frames)
        if (frame.mid(m_serialId.size(), 3) == letters)
            ++found;
    return found;
}

bool WrenchSimulator::waitForFrames(int count, int timeoutMs)
{
    return StationTest::waitUntil([&] { return m_frames.size() >= count; }, timeoutMs);
}

bool WrenchSimulator::waitForCommand(const QByteArray &letters, int count, int timeoutMs)
{
    return StationTest::waitUntil([&] { return this->count(letters) >= count; }, timeoutMs);
}

void WrenchSimulator::setAnswer(const QByteArray &letters, const QList<QByteArray> &lines)
{
    m_answers.insert(letters, lines);
}

void WrenchSimulator::queueRecord(const QByteArray &record)
{
    m_records.append(record);
}

bool WrenchSimulator::send(const QByteArray &bytes)
{
    return m_line.write(bytes);
}

void WrenchSimulator::clearReceived()
{
    // Takes in what already waits on the line, so that it is dropped here and does not turn up
    // after the clearing; those frames are still answered. A half-received frame, the overrides
    // and the queued records are kept.
    readLine();
    m_received.clear();
    m_frames.clear();
    m_recordPolls.clear();
}

void WrenchSimulator::readLine()
{
    const QByteArray bytes = m_line.readAvailable();
    if (bytes.isEmpty())
        return;
    m_received.append(bytes);
    m_pending.append(bytes);
    // One read may hold several frames or part of one: "12CLR\r12G" gives the frame "12CLR" and
    // leaves "12G" pending until its CR arrives.
    int end = -1;
    while ((end = m_pending.indexOf('\r')) >= 0) {
        const QByteArray frame = m_pending.left(end);
        // The CR must go with the frame, or the next search would find it again and the loop would
        // never end.
        m_pending.remove(0, end + 1);
        // Must come before answer(), which takes the last index of the list as that of the frame
        // it handles.
        m_frames.append(frame);
        answer(frame);
    }
}

void WrenchSimulator::answer(const QByteArray &frame)
{
    if (!frame.startsWith(m_serialId))
        return;
    const QByteArray letters = frame.mid(m_serialId.size(), 3);
    // Tests for the key and not for lines, since an empty list is a valid override. An override
    // also bypasses the record queue and the flag below.
    if (m_answers.contains(letters)) {
        for (const QByteArray &line : m_answers.value(letters))
            sendLine(line);
        return;
    }
    if (letters == "CLR") {
        sendLine(m_serialId + "OK");
        if (m_recordHandedOut)
            sendLine(m_serialId + "None Saved");
        // A second "CLR" with no record in between gets the plain "OK" alone.
        m_recordHandedOut = false;
    } else if (letters == "GDS") {
        if (m_records.isEmpty()) {
            sendLine(m_serialId + "None Saved");
        } else {
            sendLine(m_records.takeFirst());
            m_recordHandedOut = true;
            m_recordPolls.append(m_frames.size() - 1);
        }
    } else if (letters == "BAT") {
        sendLine(m_serialId + " 3.9V");
    } else if (letters == "DEL" || letters == "LCK" || letters == "UCK" || letters == "DKS" || letters == "EKS") {
        sendLine(m_serialId + "OK");
    } else if (letters == "SET" || letters == "STA" || letters == "SAT" || letters == "SEA") {
        sendLine(m_serialId + "ParseOK");
    }
}

void WrenchSimulator::sendLine(const QByteArray &line)
{
    m_line.write(line + "\r\n");
}

} // namespace StahlwilleTest
