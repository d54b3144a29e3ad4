/*
 * Gathers datagrams on demand: received() drains the socket into m_received, and the searches read
 * through it, so each poll of waitFor() also sees what has just come.
 */
#include "syslog_receiver.h"

#include <test_support/wait_helpers.h>

#include <QJsonDocument>

namespace StationTest {

bool SyslogReceiver::start()
{
    // Port 0 lets the system pick a free port, which port() then gives.
    return m_socket.bind(QHostAddress::LocalHost, 0);
}

QStringList SyslogReceiver::received()
{
    while (m_socket.hasPendingDatagrams()) {
        QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
        m_socket.readDatagram(datagram.data(), datagram.size());
        m_received.append(QString::fromUtf8(datagram));
    }
    return m_received;
}

int SyslogReceiver::countOf(const QString &text)
{
    int count = 0;
    for (const QString &line : received())
        count += line.contains(text) ? 1 : 0;
    return count;
}

bool SyslogReceiver::waitFor(const QString &text)
{
    return waitUntil([&] { return countOf(text) > 0; });
}

QJsonObject SyslogReceiver::recordOf(const QString &text)
{
    if (!waitFor(text))
        return {};
    for (const QString &line : received()) {
        // Parsing starts at the first brace, skipping the syslog header: "<14>app {"a":1}" gives
        // {"a":1}.
        if (line.contains(text))
            return QJsonDocument::fromJson(line.mid(line.indexOf(QLatin1Char('{'))).trimmed().toUtf8()).object();
    }
    return {};
}

} // namespace StationTest
