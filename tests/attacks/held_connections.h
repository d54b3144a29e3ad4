#pragma once

#include <QByteArray>
#include <QList>

namespace StationTest {

/*!
 * Raw TCP connections an attacker opens to a port of 127.0.0.1 and holds
 * for as long as this object lives: idle, sending a byte now and then, or
 * never reading what they are answered.
 *
 * The sockets are plain non-blocking descriptors, not Qt sockets, so that
 * thousands of them cost the test no event-loop work and none is ever
 * read unless the test says so. Connecting does not wait: a connection
 * the station has not accepted yet waits in its backlog.
 *
 * The test process needs descriptors for them: raise its own limit first
 * (AttackedStation::raiseOwnDescriptorLimit()).
 */
class HeldConnections
{
public:
    HeldConnections() = default;
    ~HeldConnections();
    HeldConnections(const HeldConnections &) = delete;
    HeldConnections &operator=(const HeldConnections &) = delete;

    /*!
     * Starts \a count connections to 127.0.0.1:\a port, bound to the local
     * address \a source, without waiting for them; returns how many were
     * started (fewer once the test runs out of descriptors).
     */
    int open(quint16 port, int count, const char *source = "127.0.0.1");

    /*!
     * Closes connection \a i and starts a new one in its place to
     * 127.0.0.1:\a port, with a receive buffer near \a receiveBuffer bytes
     * (the system's own when 0), as a client does that connects again once
     * dropped; false when no new connection could be started.
     */
    bool reopen(int i, quint16 port, int receiveBuffer = 0);

    /*!
     * One non-blocking connection to 127.0.0.1:\a port from the local
     * address \a source, started without waiting; its descriptor, or -1.
     */
    static int connectTo(quint16 port, const char *source = "127.0.0.1");

    //! Writes \a bytes on every connection that takes them now, without waiting.
    void writeAll(const QByteArray &bytes);

    /*!
     * Makes the receive buffer of every connection opened so far as small
     * as the system allows near \a bytes, for a peer that never reads.
     */
    void shrinkReceiveBuffers(int bytes);

    //! Whether the station has accepted connection \a i, or at least the system completed it.
    bool isConnected(int i) const;
    //! Whether the station has closed connection \a i (or reset it), or it could not be started again.
    bool isDropped(int i) const;
    //! How many of the connections the station has closed.
    int droppedCount() const;

    int count() const { return m_fds.size(); }
    //! The descriptor of connection \a i, for an attack of its own.
    int descriptor(int i) const { return m_fds.at(i); }

    void closeAll();

private:
    QList<int> m_fds;
};

} // namespace StationTest
