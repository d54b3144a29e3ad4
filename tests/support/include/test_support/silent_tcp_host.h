#pragma once

#include <QTcpSocket>

namespace StationTest {

/*!
 * A port on 127.0.0.1 that completes no TCP handshake once filled: its
 * listening socket has a backlog of 0 and accepts nothing, so after fill()
 * has taken the one queue slot the kernel drops every further SYN, and a
 * client stays connecting until it gives up. Until fill(), connections to
 * the port complete (and are never served).
 *
 * \code
 * SilentTcpHost host;
 * QVERIFY(host.fill());
 * client.connectToHost(QStringLiteral("127.0.0.1"), host.port()); // stays connecting
 * \endcode
 */
class SilentTcpHost
{
public:
    SilentTcpHost();
    ~SilentTcpHost();
    SilentTcpHost(const SilentTcpHost &) = delete;
    SilentTcpHost &operator=(const SilentTcpHost &) = delete;

    //! The port, or 0 when the listening socket could not be made.
    quint16 port() const { return m_port; }

    //! Takes the queue slot with a connection of its own; false when it does not connect.
    bool fill();

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

} // namespace StationTest
