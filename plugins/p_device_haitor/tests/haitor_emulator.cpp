/*
 * Plays the radio module and its wrench at the far end of a pseudo-terminal. A 5 ms timer drives
 * readStation(), which cuts the incoming bytes into lines, records them, asks answerTo() for the
 * reply and passes it to answer(). Split replies queue in m_outgoing and leave at most one piece
 * per tick; the same tick repeats the answer of a running scan.
 */
#include "haitor_emulator.h"

namespace HaitorTest {

HaitorEmulator::HaitorEmulator(StationTest::PseudoTerminal &line, QObject *parent)
    : QObject(parent)
    , m_line(line)
{
    m_reader.setInterval(5);
    connect(&m_reader, &QTimer::timeout, this, &HaitorEmulator::readStation);
    m_reader.start();
}

void HaitorEmulator::addModule(const QByteArray &mac, const QByteArray &serial, const QByteArray &rssi)
{
    // The x fills the third word: without it the line would have four words, and DHaitorScan would
    // reject it.
    m_modules << "RESP " + mac + " x " + serial + " " + rssi;
}

bool HaitorEmulator::waitForLines(int count, int timeoutMs)
{
    return StationTest::waitUntil([&] { return m_lines.size() >= count; }, timeoutMs);
}

bool HaitorEmulator::send(const QByteArray &bytes)
{
    return m_line.write(bytes);
}

void HaitorEmulator::readStation()
{
    // A split answer's next piece goes once the station has read the one before.
    if (!m_outgoing.isEmpty() && m_line.unreadBytes() == 0)
        m_line.write(m_outgoing.takeFirst());
    // Bytes after the last CR LF stay in m_pending until a later read completes their line.
    m_pending += m_line.readAvailable();
    for (int end = m_pending.indexOf("\r\n"); end >= 0; end = m_pending.indexOf("\r\n")) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 2);
        m_lines << line;
        const QByteArrayList reply = answerTo(line);
        if (line == "ATS") {
            m_scanning = true;
            // Repeats use this copy, so a module added during a scan is heard only after the next
            // ATS.
            m_scanAnswer = reply;
            m_scanHeard.start();
        } else if (line == "ATH" || line.startsWith("ATD ")) {
            m_scanning = false;
        }
        answer(reply);
    }
    // A repeat waits until the queued pieces have left; otherwise they could pile up faster than
    // the station reads them.
    if (m_scanning && m_outgoing.isEmpty() && m_scanHeard.hasExpired(50)) {
        answer(m_scanAnswer);
        m_scanHeard.start();
    }
}

QByteArrayList HaitorEmulator::answerTo(const QByteArray &line)
{
    // A scripted answer bypasses the built-in behaviour too: with one set for TR:N, the current
    // program does not advance.
    if (m_answers.contains(line))
        return m_answers.value(line);
    if (line == "ATS")
        return m_modules;
    if (line == "ATH")
        return { "ATH" };
    if (line.startsWith("ATD "))
        return { line, "DATA" };
    if (line == "DT:1" || line == "RE:1" || line == "DI:C")
        return { "OK:1" };
    if (line == "DT:0")
        return { "OK:0" };
    if (line == "SC:TL:2")
        return { "OK:2" };
    if (line == "IDLE")
        return { "OK" };
    if (line == "TR:C" && !m_programs.isEmpty())
        return { m_programs.at(m_current) };
    if (line == "TR:N" && !m_programs.isEmpty()) {
        // With three programs, index 2 gives (2 + 1) % 3 = 0. The list is known to be non-empty
        // here, so the divisor is not zero.
        m_current = (m_current + 1) % m_programs.size();
        return { "OK" };
    }
    return {};
}

void HaitorEmulator::answer(const QByteArrayList &lines)
{
    QByteArray joined;
    for (const QByteArray &text : lines)
        joined += text + "\r\n";
    if (joined.isEmpty())
        return;
    if (!m_split) {
        m_line.write(joined);
        return;
    }
    for (const QByteArray &text : lines) {
        const QByteArray bytes = text + "\r\n";
        // "OK:1" with its CR LF is six bytes and leaves as "OK:" and then "1" with CR LF, so the
        // station has to join deliveries to get the line.
        m_outgoing << bytes.left(bytes.size() / 2) << bytes.mid(bytes.size() / 2);
    }
}

} // namespace HaitorTest
