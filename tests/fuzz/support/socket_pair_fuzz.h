#pragma once

// What the targets of the station's servers share: a connected QTcpSocket
// without a network, the input cut into the segments a peer sends, and a
// quiet Qt log.
//
// The socket is one end of a local stream socket pair, taken by
// QTcpSocket::setSocketDescriptor() as a socket accepted by a listener;
// the target plays the peer on the other end. A write of the peer is in the
// station's receive buffer when it returns, so one pass of the event loop
// delivers it: no time-out is ever waited for.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QtGlobal>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace StationFuzz {

//! Drops Qt's log lines, which servers write for every malformed request; a fatal one still aborts.
inline void silenceQtLogLines()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
            std::abort();
        }
    });
}

/*!
 * \a data as the segments a peer sends: the first byte says how it is cut,
 * the rest are the bytes sent. 0 gives them as one segment; any other value
 * n cuts them into segments of 1 to n bytes, the lengths drawn from a small
 * generator seeded with n, so that request lines, header ends and bodies
 * fall across reads in every way while one input always gives the same
 * segments.
 */
inline QList<QByteArray> peerSegments(const uint8_t *data, size_t size)
{
    QList<QByteArray> segments;
    if (size == 0)
        return segments;
    const unsigned longest = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int total = static_cast<int>(size - 1);
    if (longest == 0) {
        segments.append(QByteArray(bytes, total));
        return segments;
    }
    quint32 state = 0x2545F491u ^ longest;
    for (int offset = 0; offset < total;) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int length = qMin(total - offset, static_cast<int>(1 + state % longest));
        segments.append(QByteArray(bytes + offset, length));
        offset += length;
    }
    return segments;
}

/*!
 * One connection: station() is the station's socket (a QTcpSocket in the
 * connected state, which the code under test may delete, as servers do once
 * it is disconnected; one still there is deleted with the pair), send()
 * writes as the peer and runs the event loop until the station has read it,
 * and closePeer() hangs up. What the station answered is drained into
 * received() as the loop runs, so its replies never block it.
 */
class SocketPair
{
public:
    SocketPair()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
            std::perror("socketpair");
            std::abort();
        }
        m_peer = ends[1];
        auto *socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(ends[0])) {
            std::fprintf(stderr, "setSocketDescriptor failed: %s\n", qPrintable(socket->errorString()));
            std::abort();
        }
        m_station = socket;
    }

    ~SocketPair()
    {
        closePeer();
        // The station deletes its socket once disconnected; one it kept is removed here.
        settle();
        delete m_station.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;

    //! The station's end while it exists.
    QTcpSocket *station() const { return m_station.data(); }

    //! Writes \a bytes as the peer, then lets the station read them.
    void send(const QByteArray &bytes)
    {
        if (m_peer < 0)
            return;
        int offset = 0;
        // A station that stops reading (a refused body, a dropped connection)
        // leaves its buffer full: what does not fit after a few passes is lost,
        // as it would be on a connection the station closed.
        for (int attempts = 0; offset < bytes.size() && attempts < 64; ++attempts) {
            const ssize_t written = ::send(m_peer, bytes.constData() + offset, size_t(bytes.size() - offset),
                                           MSG_NOSIGNAL);
            if (written > 0)
                offset += int(written);
            else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
            settle();
        }
    }

    //! Hangs up the peer's end; the station sees the end of the stream.
    void closePeer()
    {
        if (m_peer < 0)
            return;
        drain();
        ::close(m_peer);
        m_peer = -1;
    }

    //! Runs the event loop until the station has taken what waits for it (a bounded number of passes).
    void settle()
    {
        for (int pass = 0; pass < 16; ++pass) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            drain();
            if (!m_station || pendingForStation() == 0)
                break;
        }
        QCoreApplication::processEvents();
        drain();
    }

    //! Everything the station wrote so far.
    const QByteArray &received() const { return m_received; }

private:
    int pendingForStation() const
    {
        if (!m_station || m_station->socketDescriptor() < 0)
            return 0;
        int pending = 0;
        return ::ioctl(int(m_station->socketDescriptor()), FIONREAD, &pending) == 0 ? pending : 0;
    }

    void drain()
    {
        if (m_peer < 0)
            return;
        char scratch[16 * 1024];
        for (;;) {
            const ssize_t got = ::recv(m_peer, scratch, sizeof scratch, 0);
            if (got <= 0)
                break;
            // Only the start of long replies is kept: targets look at status lines.
            if (m_received.size() < 64 * 1024)
                m_received.append(scratch, int(got));
        }
    }

    int m_peer = -1;
    QPointer<QTcpSocket> m_station;
    QByteArray m_received;
};

} // namespace StationFuzz
