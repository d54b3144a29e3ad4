/*
 * Measures how long a program's event loop leaves a question unanswered. A worker thread sends one
 * JSON line over a local socket, waits for the newline that ends the answer, keeps the longest
 * round trip and pauses before asking again. start() launches the worker and blocks until its
 * connection attempt is over; stop() raises a flag and joins the thread. What the two threads
 * share is guarded by m_mutex, and m_wake serves both the connection result and the early end of
 * the pause.
 */
#include "event_loop_watch.h"

#include <QLocalSocket>

#include <algorithm>
#include <chrono>

namespace StationTest {

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// A look through the window's items that finds nothing: answered on the
// window's thread, and as cheap as any question.
const QByteArray c_question = QByteArrayLiteral("{\"op\":\"find\",\"name\":\"eventLoopWatch\"}\n");

// How often a read of the answer looks whether the watch is stopping.
const int c_readSliceMs = 50;

} // namespace

EventLoopWatch::~EventLoopWatch()
{
    stop();
}

bool EventLoopWatch::start(const QString &socketPath)
{
    if (m_thread.joinable())
        return false;
    m_thread = std::thread([this, socketPath] { run(socketPath); });
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers a worker that finished connecting before this wait began.
    m_wake.wait(lock, [this] { return m_connectDone; });
    return m_connected;
}

void EventLoopWatch::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

qint64 EventLoopWatch::longestMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // -1 means no question is open. With a longest answer of 40 ms and a question asked at 1000, a
    // call at 1700 returns 700.
    const qint64 waiting = m_askedAtMs < 0 ? 0 : nowMs() - m_askedAtMs;
    return std::max(m_longestMs, waiting);
}

int EventLoopWatch::answers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers;
}

QString EventLoopWatch::error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void EventLoopWatch::run(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool connected = socket.waitForConnected(5000);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = connected;
        m_connectDone = true;
        if (!connected)
            m_error = QStringLiteral("cannot connect: ") + socket.errorString();
    }
    m_wake.notify_all();
    if (!connected)
        return;

    const auto fail = [this](const QString &why) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = why;
    };
    QByteArray received;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            // Stamped before the write, so time spent sending counts too.
            m_askedAtMs = nowMs();
        }
        socket.write(c_question);
        if (!socket.waitForBytesWritten(5000)) {
            fail(QStringLiteral("question not sent: ") + socket.errorString());
            return;
        }
        // The answer is awaited however long it takes: the time counts as held.
        while (!received.contains('\n')) {
            if (socket.state() != QLocalSocket::ConnectedState) {
                fail(QStringLiteral("connection lost"));
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping)
                    return;
            }
            // Short slices let stop() end the wait for an answer that never comes. A partial line
            // stays in received until its newline arrives.
            if (socket.waitForReadyRead(c_readSliceMs) || socket.bytesAvailable() > 0)
                received += socket.readAll();
        }
        received.remove(0, received.indexOf('\n') + 1);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_longestMs = std::max(m_longestMs, nowMs() - m_askedAtMs);
        m_askedAtMs = -1;
        ++m_answers;
        // The wait releases the mutex, and stop() cuts it short.
        m_wake.wait_for(lock, std::chrono::milliseconds(c_periodMs), [this] { return m_stopping; });
    }
}

} // namespace StationTest
