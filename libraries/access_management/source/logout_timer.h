#pragma once

// Internal to the access-control library: the library holds one logout
// timer, which only the access control manager drives.

#include <access_management/accessguard_global.h>

#include <utilities/kernel/station_timings.h>

#include <QObject>
#include <QTimer>

/*!
 * Measures operator inactivity for the automatic logout and paces the
 * periodic check of the logged user's validity.
 *
 * Two timers share one interval, the time-out in minutes, or 0 when the
 * time-out is disabled: the single-shot inactivity timer, whose time-out
 * stops both and emits logout(), and the repeating validity timer, which
 * emits sigValidityCheck(). They are always started and stopped together;
 * "running" below means the inactivity timer is active.
 *
 * The timer starts paused and disabled. restart() (activity) counts again
 * only while not paused; start() (a login) ignores the pause; popupLock()
 * counts popups that hold the timer. The state accessors are inline so that
 * the library's tests can watch the one library-level timer.
 *
 * Everything happens on the main thread; the popup lock count is shared by
 * every LogoutTimer and not locked.
 *
 * The class is exported, though internal, for those tests: code that calls
 * a member of a polymorphic class checks its dynamic type in the sanitized
 * build, which needs the class's type information outside the library.
 */
class ACCESSGUARD_EXPORT LogoutTimer : public QObject
{
    Q_OBJECT

public:
    LogoutTimer();
    ~LogoutTimer() override;

    //! The library's one logout timer, made at its first use and alive until the library is unloaded.
    static LogoutTimer &library();

    //! Sets both intervals to \a minutes (0 or less disables and stops the count).
    void setTimeout(int minutes);
    void start();
    void stop();
    void restart();
    void pause();
    void resume();

    int inactivityInterval() const { return m_inactivityTimer.interval(); }
    int validityInterval() const { return m_validityTimer.interval(); }
    bool isRunning() const { return m_inactivityTimer.isActive(); }
    bool isValidityCheckRunning() const { return m_validityTimer.isActive(); }
    bool isPaused() const { return m_paused; }
    static int popupLockCount() { return s_popupLockCount; }

    //! The length of a minute in milliseconds, 60000, a station timing that tests shorten.
    static constexpr StationTiming MinuteTiming { "logout.minute", 60000 };
    static int millisecondsPerMinute() { return MinuteTiming.ms(); }

Q_SIGNALS:
    void logout();
    void sigValidityCheck();

public Q_SLOTS:
    //! Counts a popup that holds (\a lockTimer) or releases the timer, then starts or stops the count.
    void popupLock(bool lockTimer);

private:
    void startBoth();
    void stopBoth();
    void onInactivityTimeout();

    QTimer m_inactivityTimer;
    QTimer m_validityTimer;
    bool m_paused = true;

    static int s_popupLockCount;
};
