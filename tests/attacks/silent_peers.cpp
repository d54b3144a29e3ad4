#include "silent_peers.h"

#include "held_connections.h"

#include <QElapsedTimer>

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace StationTest {

SilentPeers::SilentPeers(quint16 port, int count)
    : m_port(port)
    , m_count(count)
{
}

SilentPeers::~SilentPeers()
{
    stop();
}

void SilentPeers::start()
{
    if (m_thread)
        return;
    m_stopping = false;
    m_thread = std::make_unique<std::thread>([this] { run(); });
}

void SilentPeers::stop()
{
    if (!m_thread)
        return;
    m_stopping = true;
    m_thread->join();
    m_thread.reset();
}

QList<qint64> SilentPeers::lifetimesMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lifetimes;
}

void SilentPeers::run()
{
    QElapsedTimer clock;
    clock.start();
    struct Peer
    {
        int fd = -1;
        qint64 openedMs = 0;
    };
    std::vector<Peer> peers(static_cast<size_t>(m_count));
    std::vector<pollfd> waiting(peers.size());
    while (!m_stopping) {
        for (size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].fd < 0) {
                peers[i].fd = HeldConnections::connectTo(m_port);
                peers[i].openedMs = clock.elapsed();
                if (peers[i].fd >= 0)
                    ++m_opened;
            }
            // Nothing is ever sent: only the end of the connection is watched for.
            waiting[i] = { peers[i].fd, POLLRDHUP, 0 };
        }
        if (::poll(waiting.data(), waiting.size(), 50) <= 0)
            continue;
        for (size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].fd < 0 || !(waiting[i].revents & (POLLRDHUP | POLLHUP | POLLERR)))
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lifetimes.append(clock.elapsed() - peers[i].openedMs);
            }
            ::close(peers[i].fd);
            peers[i].fd = -1;
        }
    }
    for (Peer &peer : peers) {
        if (peer.fd >= 0)
            ::close(peer.fd);
    }
}

} // namespace StationTest
