#pragma once

#include <QString>
#include <QStringList>
#include <QUdpSocket>

namespace StationTest {

/*!
 * A syslog server on a free UDP port of 127.0.0.1 that keeps every
 * datagram the station sends it, for checking what reaches the plant's
 * syslog (user changes, security events).
 */
class SyslogReceiver
{
public:
    //! Binds a free port; false when none could be bound.
    bool start();
    quint16 port() const { return m_socket.localPort(); }
    //! Every datagram received so far, oldest first.
    QStringList received();
    //! How many of the datagrams received so far hold \a text.
    int countOf(const QString &text);
    //! Waits until a datagram holding \a text has come; false when none came in time.
    bool waitFor(const QString &text);

private:
    QUdpSocket m_socket;
    QStringList m_received;
};

} // namespace StationTest
