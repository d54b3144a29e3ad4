/*
 * Runs Xvfb as a child process and makes the display name from the number it prints, "99" giving
 * ":99"; stop() clears the name, then ends the process.
 */
#include <station/shell/tests/process/x_server.h>

#include <test_support/wait_helpers.h>

namespace StationTest {

XServer::~XServer()
{
    stop();
}

bool XServer::start(int width, int height, int timeoutMs)
{
    // While a server runs, another call starts none and ignores its arguments.
    if (m_server.state() != QProcess::NotRunning)
        return !m_display.isEmpty();
    // The server writes the display number it took on its standard output.
    m_server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
            QStringLiteral("-nocursor") });
    if (!m_server.waitForStarted(timeoutMs))
        return false;
    QByteArray output;
    waitUntil(
        [&] {
            // The number may come in pieces: only the newline tells a whole "12" from its first
            // "1".
            output += m_server.readAllStandardOutput();
            return output.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        timeoutMs);
    bool isNumber = false;
    const int number = output.trimmed().toInt(&isNumber);
    if (!output.contains('\n') || !isNumber)
        return false;
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

void XServer::stop()
{
    // Cleared before the early return, so a server that ended by itself leaves no stale name.
    m_display.clear();
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString XServer::errors()
{
    // Reading empties the buffer: a second call returns only what came since.
    return QString::fromLocal8Bit(m_server.readAllStandardError());
}

} // namespace StationTest
