/*
 * Limits how many messages a key may log per time window. allow() counts per key under a mutex,
 * and the number it held back goes out with the next message it lets pass, worded by
 * heldBackText().
 */
#include <utilities/logging/d_log_rate_limiter.h>

#include <QMutexLocker>

DLogRateLimiter::DLogRateLimiter(int burst, int windowMs, int maxKeys)
    : m_burst(qMax(1, burst))
    , m_windowMs(qMax(1, windowMs))
    , m_maxKeys(qMax(1, maxKeys))
{
    m_clock.start();
}

bool DLogRateLimiter::allow(const QString &key, int *heldBack)
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = m_clock.elapsed();
    auto found = m_windows.find(key);
    if (found == m_windows.end()) {
        if (m_windows.size() >= m_maxKeys)
            forgetOldKeys(now);
        found = m_windows.insert(key, Window { now, 0, 0 });
    }
    Window &window = found.value();
    // The held-back count survives the new window: with a burst of 2, five messages in one window
    // write two, and the first of the next reports 3.
    if (now - window.startMs >= m_windowMs) {
        window.startMs = now;
        window.written = 0;
    }
    if (window.written >= m_burst) {
        ++window.heldBack;
        return false;
    }
    ++window.written;
    if (heldBack)
        *heldBack = window.heldBack;
    window.heldBack = 0;
    return true;
}

QString DLogRateLimiter::heldBackText(int heldBack)
{
    return heldBack > 0 ? QStringLiteral(" (%1 more not logged)").arg(heldBack) : QString();
}

void DLogRateLimiter::forgetOldKeys(qint64 nowMs)
{
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        // Keys that still owe a held-back count are spared here.
        if (nowMs - it.value().startMs >= m_windowMs && it.value().heldBack == 0)
            it = m_windows.erase(it);
        else
            ++it;
    }
    // A flood of new keys: start afresh rather than grow.
    if (m_windows.size() >= m_maxKeys)
        m_windows.clear();
}
