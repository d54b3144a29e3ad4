#pragma once

// What the targets of byte-stream parsers share: the input read as a series
// of steps and chunks, an event loop run until it is idle, and the two ends
// a driver's socket can be handed in a fuzz run — a socket pair whose one
// end a QTcpSocket adopts, and a connection to a loopback listener for a
// link that opens its own socket. Header only, so that the frame's support
// library needs neither Qt Network nor a platform library.
//
// The stream of a target is cut into the chunks its input names, each
// written and taken in by the parser before the next one goes, so that the
// frame assembly across reads meets every split the fuzzer thinks of.

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariantMap>

#include <QtGlobal>

#include "fuzz_target.h"

#include <cerrno>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationFuzz {

//! ensureApplication() and silenceQtLog(), once: what LLVMFuzzerInitialize of a stream target does.
inline void quietApplication()
{
    static const bool done = [] {
        ensureApplication();
        silenceQtLog();
        return true;
    }();
    Q_UNUSED(done)
}

//! Calls \a read with each line of \a bytes, cut at every \a terminator, as Latin-1 text.
inline void forEachLine(const QByteArray &bytes, char terminator, const std::function<void(const QString &)> &read)
{
    for (const QByteArray &line : bytes.split(terminator))
        read(QString::fromLatin1(line));
}

//! With STATION_FUZZ_LOG set, logs how \a worker (a driver's worker) answers and ends its orders.
template<class Worker>
void traceAnswers(Worker *worker)
{
    if (!qEnvironmentVariableIsSet("STATION_FUZZ_LOG"))
        return;
    QObject::connect(worker, &Worker::sigOrderAnswer, [](qulonglong orderId, const QVariantMap &results) {
        qInfo() << "answer to order" << orderId << results;
    });
    QObject::connect(worker, &Worker::sigOrderDone, [](qulonglong orderId, const QVariantMap &results) {
        qInfo() << "order" << orderId << "done" << results;
    });
    QObject::connect(worker, &Worker::sigOrderError, [](qulonglong orderId, const QVariantMap &info) {
        qInfo() << "order" << orderId << "refused" << info;
    });
}

/*!
 * Reads a fuzz input front to back: single bytes that choose what a step
 * does, and chunks, each a length byte and that many bytes (fewer at the
 * end of the input). Past the end, bytes read as 0 and chunks as empty.
 */
class InputReader
{
public:
    InputReader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool atEnd() const { return m_at >= m_size; }

    quint8 byte()
    {
        return atEnd() ? 0 : m_data[m_at++];
    }

    //! The next \a count bytes, fewer at the end.
    QByteArray take(size_t count)
    {
        const size_t available = m_size - m_at;
        if (count > available)
            count = available;
        const QByteArray bytes(reinterpret_cast<const char *>(m_data + m_at), static_cast<int>(count));
        m_at += count;
        return bytes;
    }

    //! A length byte, then that many bytes.
    QByteArray chunk() { return take(byte()); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

/*!
 * Runs the event loop of this thread until it has nothing left to do at
 * once (queued signals, sockets ready), \a rounds passes at most. It never
 * waits for a timer: a target sees no time-out unless its input is slow.
 */
inline void processPendingEvents(int rounds = 64)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

/*!
 * Runs the event loop until \a done holds, \a timeoutMs at most; whether it
 * holds. Bytes written to a socket pair or a loopback connection are there
 * at once, so the bound is only met when they are not taken at all.
 */
inline bool processEventsUntil(const std::function<bool()> &done, int timeoutMs = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(timeoutMs))
            return false;
        processPendingEvents(1);
    }
    return true;
}

//! Writes all of \a bytes to the descriptor \a fd, running the event loop while it is full; false when it fails.
inline bool writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    for (int full = 0; left > 0;) {
        const ssize_t written = ::send(fd, at, static_cast<size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            at += written;
            left -= written;
            full = 0;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++full < 1000) {
            processPendingEvents(1);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

//! Reads and drops what the descriptor \a fd holds now, without waiting; the bytes read.
inline QByteArray drain(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<int>(got));
    }
    return bytes;
}

/*!
 * A connected pair of stream sockets: adopt() hands one end to a
 * QTcpSocket, which then reads and writes as on a TCP link; the other end
 * is the peer's, written with write() and emptied with drain().
 */
class SocketPair
{
public:
    SocketPair()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~SocketPair()
    {
        for (int &fd : m_fds) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;

    //! Gives the near end to \a socket, which owns it from then on; false when that fails.
    bool adopt(QTcpSocket &socket)
    {
        if (m_fds[0] < 0 || !socket.setSocketDescriptor(m_fds[0]))
            return false;
        m_fds[0] = -1;
        return true;
    }

    bool write(const QByteArray &bytes) { return m_fds[1] >= 0 && writeAll(m_fds[1], bytes); }
    QByteArray drain() { return m_fds[1] >= 0 ? StationFuzz::drain(m_fds[1]) : QByteArray(); }

private:
    int m_fds[2];
};

/*!
 * A listener on 127.0.0.1 for a link that opens its own socket: accept()
 * takes the connection made to port(), whose end is then written and
 * emptied raw. close() resets the connection, so that a run of thousands
 * leaves no connection waiting in the system.
 */
class LoopbackListener : public QTcpServer
{
public:
    LoopbackListener() { listen(QHostAddress::LocalHost, 0); }
    ~LoopbackListener() override
    {
        close();
        closeAccepted();
    }

    quint16 port() const { return serverPort(); }

    //! Runs the event loop until a connection came; false when none did.
    bool accept()
    {
        closeAccepted();
        m_accepted = false;
        processEventsUntil([this] { return m_accepted; });
        return m_fd >= 0;
    }

    bool isConnected() const { return m_fd >= 0; }
    bool write(const QByteArray &bytes) { return m_fd >= 0 && writeAll(m_fd, bytes); }
    QByteArray drain() { return m_fd >= 0 ? StationFuzz::drain(m_fd) : QByteArray(); }

    //! Resets the connection accepted: no lingering state is left behind it.
    void closeAccepted()
    {
        if (m_fd < 0)
            return;
        const linger reset { 1, 0 };
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(m_fd);
        m_fd = -1;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (m_fd >= 0) {
            ::close(int(descriptor));
            return;
        }
        m_fd = int(descriptor);
        m_accepted = true;
        // Each chunk goes out as it is written, not held back for the peer's delayed acknowledgement.
        const int noDelay = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    }

private:
    int m_fd = -1;
    bool m_accepted = false;
};

/*!
 * A driver's worker (a DAbstractWorker) on the near end of a socket pair,
 * as if its "connect" had made the link: start() runs an order as the
 * worker's local destination starts it, feed() writes the peer's bytes and
 * runs the event loop until the worker took them in. What the worker
 * writes is read and dropped. Its answers are traced (traceAnswers()).
 */
template<class Worker>
class WorkerOnSocketPair
{
public:
    explicit WorkerOnSocketPair(const QString &name)
        : m_worker(new Adopting(name))
    {
        m_attached = m_worker->adopt(m_pair);
        traceAnswers(m_worker.get());
    }
    ~WorkerOnSocketPair()
    {
        m_worker.reset();
        processPendingEvents();
    }

    //! Whether the worker has its end of the pair.
    bool isAttached() const { return m_attached; }
    Worker &worker() { return *m_worker; }

    void start(quint64 orderId, const QString &command, const QVariantMap &parameters)
    {
        m_worker->sltStartOrder(orderId, command, parameters, 2000);
        processPendingEvents();
        m_pair.drain();
    }

    //! False when the bytes cannot be written: the worker closed its end.
    bool feed(const QByteArray &bytes)
    {
        const qint64 expected = m_worker->receivedFrames().bytesTakenIn() + bytes.size();
        if (!m_pair.write(bytes))
            return false;
        processEventsUntil([&] {
            m_pair.drain();
            return !m_worker->isConnected() || m_worker->receivedFrames().bytesTakenIn() >= expected;
        });
        processPendingEvents();
        m_pair.drain();
        return true;
    }

private:
    class Adopting : public Worker
    {
    public:
        using Worker::Worker;
        bool adopt(SocketPair &pair) { return this->m_socket && pair.adopt(*this->m_socket); }
    };

    // The worker goes first, then the pair.
    SocketPair m_pair;
    std::unique_ptr<Adopting> m_worker;
    bool m_attached = false;
};

} // namespace StationFuzz
