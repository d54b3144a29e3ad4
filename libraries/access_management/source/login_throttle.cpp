/*
 * Makes logins wait after too many refusals in a row, doubling the wait up to a limit. The caller
 * asks waitMs() before an attempt and reports the outcome through refused() or accepted(). A
 * series is dropped after a long enough quiet time, tested whenever the count is used.
 */
#include <access_management/login_throttle.h>

#include <QElapsedTimer>

#include <memory>

LoginThrottle::LoginThrottle(Clock clock)
    : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        // Never 0: the first refusal comes after the clock's start.
        m_clock = [started] { return started->elapsed() + 1; };
    }
}

void LoginThrottle::forgetAnOldSeries() const
{
    if (m_refusals > 0 && m_clock() - m_lastRefusalMs >= c_forgetAfterMs)
        m_refusals = 0;
}

qint64 LoginThrottle::waitMs() const
{
    forgetAnOldSeries();
    if (m_refusals < c_freeRefusals)
        return 0;
    // 1 s after the last free refusal, twice as long after each one beyond.
    const int doublings = qMin(m_refusals - c_freeRefusals, 16);
    // Three refusals beyond the free ones give 1000 << 3, or 8000 ms, unless the limit is lower.
    // Capping the shift at 16 keeps a long series from overflowing.
    const qint64 wait = qMin(c_firstWaitMs << doublings, c_longestWaitMs);
    return qMax<qint64>(0, m_lastRefusalMs + wait - m_clock());
}

bool LoginThrottle::refused()
{
    forgetAnOldSeries();
    ++m_refusals;
    m_lastRefusalMs = m_clock();
    // True only at the refusal that starts the waits, so the caller can report a series once.
    return m_refusals == c_freeRefusals;
}

void LoginThrottle::accepted()
{
    m_refusals = 0;
}

int LoginThrottle::refusalsInARow() const
{
    forgetAnOldSeries();
    return m_refusals;
}
