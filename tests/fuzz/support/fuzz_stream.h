#pragma once

// What the targets of byte-stream parsers share: the input read as a series
// of steps and chunks, and a driver's worker whose link is in the process
// (in_process_socket.h), so that each chunk goes straight to the worker's
// own reading. Header only, so that the frame's support library needs
// neither Qt Network nor a platform library.
//
// The stream of a target is cut into the chunks its input names, each
// taken in by the parser before the next one goes, so that the frame
// assembly across reads meets every split the fuzzer thinks of.

#include <QAbstractSocket>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QVariantMap>

#include <QtGlobal>

#include "fuzz_target.h"
#include "in_process_socket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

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
 * The most orders a target of a driver's worker starts for one input: each
 * costs a run of the worker's order machinery, and a few orders already
 * meet every way their answers can interleave; the bytes that follow them
 * are not bounded.
 */
constexpr int c_ordersPerInput = 2;

/*!
 * Delivers the calls and events queued on this thread (queued signals,
 * deferred deletions), \a rounds passes at most, since a delivery may queue
 * more. Nothing is polled and no timer is waited for: a target sees no
 * time-out unless its input makes one run at once.
 */
inline void deliverPostedEvents(int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/*!
 * A driver's worker (a DAbstractWorker) whose link is an InProcessSocket, as
 * if its "connect" had made it: start() runs an order as the worker's local
 * destination starts it, feed() hands the peer's bytes to the worker's own
 * reading (slotReadyRead(), the framing, analyseReceivedData()) and delivers
 * what that queued. What the worker writes is kept by the socket and
 * dropped. Its answers are traced (traceAnswers()).
 *
 * Making a worker costs far more than most inputs, so a target takes the
 * one of its process, reused(): between two inputs the orders the last one
 * started are stopped, as its caller would stop them, and the bytes it left
 * unread are dropped, so that the next input meets a worker with nothing
 * running and nothing half-read. Order ids given to start() are the input's
 * own; each input's are kept apart from the earlier ones'. A worker that
 * closed its link, or has served c_inputsPerWorker inputs, is made anew:
 * what an input leaves in a worker beyond its orders (a mode a reply set)
 * lasts a bounded number of inputs, and a fault that needs it is still
 * found by the run, if not always by its one input replayed alone.
 */
template<class Worker>
class InProcessWorker
{
public:
    //! Inputs one reused worker serves before it is made anew.
    static constexpr int c_inputsPerWorker = 500;

    explicit InProcessWorker(const QString &name)
        : m_worker(new Linked(name))
    {
        traceAnswers(m_worker.get());
    }
    ~InProcessWorker()
    {
        m_worker.reset();
        deliverPostedEvents();
    }

    /*!
     * The worker of the process for the next input: made on the first call
     * (\a name names it), reset() for each later one, made anew when it
     * closed its link or served c_inputsPerWorker inputs.
     */
    static InProcessWorker &reused(const QString &name)
    {
        // Never destroyed at exit: the application, which the worker's timers need, is not either.
        static std::unique_ptr<InProcessWorker> &bench = *new std::unique_ptr<InProcessWorker>;
        static int served = 0;
        if (bench) {
            bench->reset();
            if (!bench->m_worker->isConnected() || ++served >= c_inputsPerWorker) {
                bench.reset();
                served = 0;
            }
        }
        if (!bench)
            bench = std::make_unique<InProcessWorker>(name);
        return *bench;
    }

    Worker &worker() { return *m_worker; }
    InProcessSocket &link() { return *m_worker->m_link; }

    void start(quint64 orderId, const QString &command, const QVariantMap &parameters)
    {
        const quint64 id = m_idBase + orderId;
        m_started.append(id);
        m_worker->sltStartOrder(id, command, parameters, 2000);
        deliverPostedEvents();
        link().clearWritten();
    }

    //! False when the bytes cannot be handed over: the worker closed its link.
    bool feed(const QByteArray &bytes)
    {
        if (!m_worker->isConnected())
            return false;
        link().feed(bytes);
        deliverPostedEvents();
        link().clearWritten();
        return true;
    }

    //! Stops the orders started since the last reset and drops the bytes left unread.
    void reset()
    {
        for (const quint64 id : qAsConst(m_started))
            m_worker->sltStopOrder(id);
        deliverPostedEvents();
        m_worker->dropUnread();
        link().clearWritten();
        m_started.clear();
        // Well apart from any id an input names (a byte's worth above its first).
        m_idBase += 1 << 16;
    }

private:
    class Linked : public Worker
    {
    public:
        explicit Linked(const QString &name)
            : Worker(name)
            , m_link(new InProcessSocket(this))
        {
            // The worker's own socket, never connected, gives way to the in-process link.
            delete this->m_socket.data();
            this->m_socket = m_link;
            QObject::connect(m_link, &QIODevice::readyRead, this, &Worker::slotReadyRead);
            QObject::connect(m_link, &QAbstractSocket::disconnected, this, &Worker::slotDisconnected);
        }
        void dropUnread() { this->discardReceivedBytes(); }
        InProcessSocket *m_link;
    };

    std::unique_ptr<Linked> m_worker;
    QList<quint64> m_started;
    quint64 m_idBase = 0;
};

} // namespace StationFuzz
