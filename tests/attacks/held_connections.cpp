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

int HeldConnections::connectTo(quint16 port, const char *source)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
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
        return -1;
    }
    return fd;
}

int HeldConnections::open(quint16 port, int count, const char *source)
{
    int started = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(port, source);
        if (fd < 0) {
            // Out of descriptors: no more can be started.
            if (errno == EMFILE || errno == ENFILE)
                break;
            continue;
        }
        m_fds.append(fd);
        ++started;
    }
    return started;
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
    for (int fd : qAsConst(m_fds))
        ::close(fd);
    m_fds.clear();
}

} // namespace StationTest
