#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace StationTest {

/*!
 * How long a station program's window keeps the operator waiting, watched
 * the whole time rather than at the moments a test happens to ask.
 *
 * A thread of the test holds a connection of its own to the program's UI
 * automation channel and asks it a question that costs the window nothing
 * (a "find" of a name no item has) every c_periodMs; the channel
 * answers on the window's thread, so the time to each answer is how long
 * the window's event loop was held. longestMs() is the slowest answer
 * since start(), and an answer still awaited counts with the time it has
 * waited so far: a window held for good is seen as held, not as silent.
 */
class EventLoopWatch
{
public:
    //! The time between two questions.
    static constexpr int c_periodMs = 20;

    EventLoopWatch() = default;
    ~EventLoopWatch();
    EventLoopWatch(const EventLoopWatch &) = delete;
    EventLoopWatch &operator=(const EventLoopWatch &) = delete;

    //! Connects to the channel at \a socketPath and starts asking; false when it cannot connect.
    bool start(const QString &socketPath);
    //! Stops asking; longestMs() keeps what was seen.
    void stop();

    //! The slowest answer so far, in ms.
    qint64 longestMs() const;
    //! How many answers came.
    int answers() const;
    //! Why the watch ended early (a connection lost); empty while it runs well.
    QString error() const;

private:
    void run(const QString &socketPath);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
    bool m_connected = false;
    bool m_connectDone = false;
    qint64 m_longestMs = 0;
    qint64 m_askedAtMs = -1;
    int m_answers = 0;
    QString m_error;
};

} // namespace StationTest
