#include "held_connections.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationTest {

HeldConnections::~HeldConnections()
{
    closeAll();
}

namespace {

constexpr int c_noDescriptor = -1;
constexpr int c_refused = -2;

/*!
 * A connection started to 127.0.0.1:\a port from \a source; c_noDescriptor
 * when the test is out of descriptors, c_refused when the system refused it.
 */
int startConnection(quint16 port, const char *source, int receiveBuffer)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return c_noDescriptor;
    // Before the connection: the window the peer is offered follows it.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return c_refused;
    }
    return fd;
}

} // namespace

int HeldConnections::connectTo(quint16 port, const char *source)
{
    const int fd = startConnection(port, source, 0);
    return fd < 0 ? -1 : fd;
}

int HeldConnections::open(quint16 port, int count, const char *source)
{
    int started = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = startConnection(port, source, 0);
        if (fd == c_noDescriptor)
            break;
        if (fd == c_refused)
            continue;
        m_fds.append(fd);
        ++started;
    }
    return started;
}

bool HeldConnections::reopen(int i, quint16 port, int receiveBuffer)
{
    ::close(m_fds.at(i));
    m_fds[i] = -1;
    const int fd = startConnection(port, "127.0.0.1", receiveBuffer);
    if (fd < 0)
        return false;
    m_fds[i] = fd;
    return true;
}

void HeldConnections::writeAll(const QByteArray &bytes)
{
    for (int fd : qAsConst(m_fds))
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void HeldConnections::shrinkReceiveBuffers(int bytes)
{
    for (int fd : qAsConst(m_fds))
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool HeldConnections::isConnected(int i) const
{
    pollfd ready { m_fds.at(i), POLLOUT, 0 };
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) && !(ready.revents & (POLLERR | POLLHUP));
}

bool HeldConnections::isDropped(int i) const
{
    // A connection that could not be started again counts as dropped.
    if (m_fds.at(i) < 0)
        return true;
    pollfd hung { m_fds.at(i), POLLRDHUP, 0 };
    return ::poll(&hung, 1, 0) == 1 && (hung.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

int HeldConnections::droppedCount() const
{
    int dropped = 0;
    for (int i = 0; i < m_fds.size(); ++i)
        dropped += isDropped(i) ? 1 : 0;
    return dropped;
}

void HeldConnections::closeAll()
{
    for (int fd : qAsConst(m_fds)) {
        if (fd >= 0)
            ::close(fd);
    }
    m_fds.clear();
}

} // namespace StationTest
