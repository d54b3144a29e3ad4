#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationTest {

/*!
 * A loopback TCP port that refuses every connection for as long as this
 * object lives: a socket bound to it that never listens. Unlike a port
 * found free and closed again, no other program (another test of the same
 * suite) can take it meanwhile, so a peer that is meant to be dead stays
 * dead however long the test asks it.
 */
class ClosedTcpPort
{
public:
    ClosedTcpPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            return;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~ClosedTcpPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    ClosedTcpPort(const ClosedTcpPort &) = delete;
    ClosedTcpPort &operator=(const ClosedTcpPort &) = delete;

    //! The port; 0 when none could be bound.
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace StationTest
