/*
 * Drives two QTimers as a pair: each start and stop goes through startBoth() or stopBoth(), so
 * neither timer runs on without the other. After construction only setTimeout() changes the
 * intervals, and start() and restart() take an interval of 0 to mean that nothing may be counted.
 */
#include "logout_timer.h"

#include <climits>

int LogoutTimer::s_popupLockCount = 0;

LogoutTimer::LogoutTimer()
    : QObject(nullptr)
{
    m_inactivityTimer.setSingleShot(true);
    m_inactivityTimer.setInterval(0);
    m_validityTimer.setInterval(0);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &LogoutTimer::onInactivityTimeout);
    connect(&m_validityTimer, &QTimer::timeout, this, &LogoutTimer::sigValidityCheck);
}

LogoutTimer::~LogoutTimer() = default;

LogoutTimer &LogoutTimer::library()
{
    static LogoutTimer timer;
    return timer;
}

void LogoutTimer::setTimeout(int minutes)
{
    if (minutes > 0) {
        // A time-out of weeks would overflow QTimer's int: it is held at the longest interval.
        const int interval = int(qMin<qint64>(qint64(minutes) * millisecondsPerMinute(), INT_MAX));
        m_inactivityTimer.setInterval(interval);
        m_validityTimer.setInterval(interval);
        return;
    }
    m_inactivityTimer.setInterval(0);
    m_validityTimer.setInterval(0);
    // A QTimer left running with interval 0 would fire on each pass of the event loop, so
    // disabling has to stop both as well.
    stopBoth();
}

void LogoutTimer::start()
{
    if (inactivityInterval() > 0)
        startBoth();
}

void LogoutTimer::stop()
{
    stopBoth();
}

void LogoutTimer::restart()
{
    if (inactivityInterval() > 0 && !m_paused)
        startBoth();
}

void LogoutTimer::pause()
{
    m_paused = true;
    stopBoth();
}

void LogoutTimer::resume()
{
    m_paused = false;
}

void LogoutTimer::popupLock(bool lockTimer)
{
    s_popupLockCount += lockTimer ? 1 : -1;
    // Two nested popups take the count through 1, 2, 1, 0: only the last release starts the
    // timers, and from the full interval.
    if (s_popupLockCount == 0 && !m_paused)
        start();
    else
        stopBoth();
}

void LogoutTimer::startBoth()
{
    m_inactivityTimer.start();
    m_validityTimer.start();
}

void LogoutTimer::stopBoth()
{
    m_inactivityTimer.stop();
    m_validityTimer.stop();
}

void LogoutTimer::onInactivityTimeout()
{
    // The single-shot timer has already ended, but the validity timer repeats until stopped.
    // Stopping comes first so that a slot on logout() may start the count again.
    stopBoth();
    Q_EMIT logout();
}
