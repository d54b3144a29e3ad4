/*
 * Runs a Python script as a second process and drives it over its standard streams, with one line
 * of text for a command and one for its answer. start() launches it and reads a first line that
 * comes unasked; send() and receive() then go through command(), which keeps unread output in
 * m_pending. Answers carry nothing that ties them to a command, so commands must follow one
 * another strictly.
 */
#include "udp_python_peer.h"

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

UdpPythonPeer::~UdpPythonPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its input lets the script end by itself; kill() follows if it does not. The last
    // wait lets a killed process finish before the QProcess is destroyed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(StationTest::c_eventuallyMs))
        m_process.kill();
    m_process.waitForFinished(StationTest::c_eventuallyMs);
}

bool UdpPythonPeer::start(quint16 port)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("python3"),
        { StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/udp_peer.py")), QString::number(port) });
    if (!m_process.waitForStarted(StationTest::c_eventuallyMs))
        return false;
    const QStringList words = command(QString());
    if (words.size() != 2 || words.at(0) != QLatin1String("port"))
        return false;
    // toUInt() gives 0 for a word that is no number, so the check below refuses that too.
    m_port = static_cast<quint16>(words.at(1).toUInt());
    return m_port != 0;
}

qint64 UdpPythonPeer::send(quint16 port, const QByteArray &data)
{
    // Hex keeps the data free of spaces and line ends: "hi" to port 50123 becomes "send 50123
    // 6869", and "sent 2" returns 2.
    const QStringList words =
        command(QStringLiteral("send %1 %2").arg(port).arg(QString::fromLatin1(data.toHex())));
    return words.size() == 2 && words.at(0) == QLatin1String("sent") ? words.at(1).toLongLong() : -1;
}

QByteArray UdpPythonPeer::receive(quint16 *senderPort)
{
    const QStringList words = command(QStringLiteral("recv"));
    if (words.size() != 3 || words.at(0) != QLatin1String("got"))
        return QByteArray();
    if (senderPort)
        *senderPort = static_cast<quint16>(words.at(2).toUInt());
    // "-" stands for an empty datagram, because an empty word would be lost in the split.
    return words.at(1) == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(words.at(1).toLatin1());
}

QString UdpPythonPeer::errorOutput()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

// Writes one command line (none for an empty one) and returns the words of
// the peer's next line of answer.
QStringList UdpPythonPeer::command(const QString &line)
{
    if (!line.isEmpty())
        m_process.write(line.toLatin1() + '\n');
    // Waiting also ends when the process has exited, so a script that dies does not cost the full
    // time.
    const bool answered = StationTest::waitUntil([this] {
        m_pending += m_process.readAllStandardOutput();
        return m_pending.contains('\n') || m_process.state() == QProcess::NotRunning;
    });
    const int end = m_pending.indexOf('\n');
    if (!answered || end < 0)
        return {};
    const QString answer = QString::fromLatin1(m_pending.left(end)).trimmed();
    // Takes out just the line answered; output after it stays for the next call.
    m_pending.remove(0, end + 1);
    return answer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
