/*
 * Holds a loopback port on which connections are never accepted. The constructor listens with a
 * backlog of 0 and fill() then takes up the queue with a connection of its own, so on Linux a
 * later client's attempt gets no answer instead of a refusal. Call fill() before the client under
 * test connects.
 */
#include <test_support/silent_tcp_host.h>

#include <test_support/wait_helpers.h>

#include <QHostAddress>
#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationTest {

SilentTcpHost::SilentTcpHost()
{
    // Qt's servers cannot set the backlog; a plain socket can.
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The bind asks for port 0, so the system picks a free one and getsockname reads it back;
    // after a failure fill() finds no port and returns false.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_fd, 0) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
}

SilentTcpHost::~SilentTcpHost()
{
    m_filler.abort();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SilentTcpHost::fill()
{
    if (m_port == 0)
        return false;
    QSignalSpy connected(&m_filler, &QTcpSocket::connected);
    m_filler.connectToHost(QHostAddress::LocalHost, m_port);
    return connected.wait(c_eventuallyMs);
}

} // namespace StationTest
