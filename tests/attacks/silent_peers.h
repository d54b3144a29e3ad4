#pragma once

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace StationTest {

/*!
 * Peers that connect to 127.0.0.1:<port> from one address and never say
 * a word, as an attacker holds the places of a TLS server: \a count
 * connections at all times, each opened again as soon as the station
 * drops it. They run on a thread of their own until stop() or the
 * object's end, and note how long the station let each one stay.
 *
 * The test process needs descriptors for them (AttackedStation::raiseOwnDescriptorLimit()).
 */
class SilentPeers
{
public:
    SilentPeers(quint16 port, int count);
    ~SilentPeers();
    SilentPeers(const SilentPeers &) = delete;
    SilentPeers &operator=(const SilentPeers &) = delete;

    void start();
    //! Closes every connection; the lifetimes stay.
    void stop();

    //! How long, in ms, each connection the station dropped had stayed connected.
    QList<qint64> lifetimesMs() const;
    //! How many connections were opened so far.
    int opened() const { return m_opened; }

private:
    void run();

    quint16 m_port;
    int m_count;
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_opened { 0 };
    mutable std::mutex m_mutex;
    QList<qint64> m_lifetimes;
    std::unique_ptr<std::thread> m_thread;
};

} // namespace StationTest
