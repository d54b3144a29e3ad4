#pragma once

#include <utilities/kernel/station_timings.h>

#include <QScopedPointer>
#include <QString>
#include <QUuid>

#include <functional>

class ApplicationPrivate;
class QTimer;

namespace StationApplication {

/*!
 * How the application ends the program: the closing mode and its security
 * events, the "SHUTTING_DOWN" status published to the plant (the shutdown
 * waits for the broker to have it, at most c_statusPublishWaitMs), the
 * registered services asked to stop one after the other (each within the
 * close timer's 250 ms), then the final clean-up under a watchdog that ends
 * a hung process with c_watchdogExitStatus. Whatever way the station stops,
 * the clean-up locks its tightening tools and waits, at most
 * c_toolsLockTimeoutMs, for their answers before it disconnects them.
 *
 * Held by the application's private object; everything runs on the main
 * thread.
 */
class ShutdownSequence
{
public:
    //! How long the clean-up may keep the event loop before the process is ended.
    static constexpr int c_defaultWatchdogIntervalMs = 20000;
    //! The watchdog's interval for the clean-ups to come, a station timing that tests shorten.
    static constexpr StationTiming WatchdogIntervalTiming { "shutdown.watchdog.interval", c_defaultWatchdogIntervalMs };
    //! The exit status of a process ended by the watchdog.
    static constexpr int c_watchdogExitStatus = 3;
    //! How long the shutdown waits for the broker to have the "SHUTTING_DOWN" status.
    static constexpr int c_statusPublishWaitMs = 1000;
    //! How long each registered service has to report its stop.
    static constexpr int c_serviceStopTimeoutMs = 250;
    //! The second quit of the event loop, after the clean-up.
    static constexpr int c_finalQuitDelayMs = 500;
    //! Each bounded processing of pending events during the clean-up.
    static constexpr int c_eventProcessingMs = 50;
    //! How long the clean-up waits for the tools to answer their lock.
    static constexpr int c_toolsLockTimeoutMs = 3000;
    //! How long the destructor waits for the plug-in manager thread, then after terminating it.
    static constexpr int c_pluginsThreadStopMs = 2000;
    static constexpr int c_pluginsThreadTerminateMs = 1000;

    //! The watchdog's interval for the clean-ups to come (WatchdogIntervalTiming).
    static int watchdogInterval() { return WatchdogIntervalTiming.ms(); }

    /*!
     * A step run by the clean-up right after the watchdog is armed, before
     * the tools are disconnected: tests hang the clean-up there to see the
     * watchdog end the process. Empty (the default) runs nothing.
     */
    static void setCleanupHook(std::function<void()> hook);

    //! The text of \a closingMode in the closing log line ("to restart application" …).
    static QString closingModeText(int closingMode);

    explicit ShutdownSequence(ApplicationPrivate &d);
    ~ShutdownSequence();

    void quit(int closingMode);
    /*!
     * Ends the program alone and leaves the machine as it is: the closing
     * line, the security events and the plant's "SHUTTING_DOWN" status as
     * quit() writes them for every other way out, then the services and the
     * clean-up, the event loop ending with no closing mode. A call while
     * the program ends, whatever way it was asked to, changes nothing.
     */
    void quitProgram();
    void stopNextService();
    void serviceStopped(const QUuid &serviceUuid, const QString &serviceName, bool unexpected, QObject *sender);
    void close();
    void clearTimers();
    bool busy() const;

private:
    //! Whether the program is on its way out: a closing mode is stored, or quitProgram() was asked.
    bool closing() const;
    //! Goes on with stopNextService() once the status is out, or at the latest after c_statusPublishWaitMs.
    void waitForStatusPublish();
    void statusPublishSettled(bool delivered);
    //! Locks every tool before its link goes, and waits for the answers within c_toolsLockTimeoutMs.
    void lockTools();

    ApplicationPrivate &d;
    //! quitProgram() was asked: the program ends though the closing mode stays none.
    bool m_programQuit = false;
    //! The bound of the wait for the "SHUTTING_DOWN" status; without a parent, as the watchdog.
    QScopedPointer<QTimer> m_statusWait;
    //! Without a parent: the timer clean-up must not reach it.
    QScopedPointer<QTimer> m_watchdog;
};

} // namespace StationApplication
