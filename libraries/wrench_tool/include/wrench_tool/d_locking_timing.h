#pragma once

#include <wrench_tool/wrench_tool_global.h>

#include <utilities/kernel/station_timings.h>

#include <functional>

class DAbstractPlugin;

namespace WrenchTool {

/*!
 * The wait of a wrench tool's start and stop runs (DLockingExchange) while
 * another run of the same tool still exchanges a program or a lock with
 * the wrench: the tool's busy flag is checked every 500 ms, ten times.
 *
 * The station runs on the defaults. Tests shorten the interval through
 * StationTimings::Override and may watch each check, from any thread,
 * before they send the instruction that reads them. This library is
 * loaded once per process, so the plug-in file the manager loads and the
 * test program share the observer.
 */
class WRENCH_TOOL_EXPORT DLockingTiming
{
public:
    //! The time between two checks of the busy flag.
    static constexpr StationTiming busyCheckInterval { "wrench.busyCheck.interval", 500 };
    //! How many timed checks a run makes before it gives up (a count).
    static constexpr StationTiming busyCheckAttempts { "wrench.busyCheck.attempts", 10 };

    //! Called on the tool's thread at each check, before the flag is read, with the number of the check.
    using CheckObserver = std::function<void(DAbstractPlugin *tool, int attempt)>;

    //! Watches every check from then on; an empty observer watches none.
    static void setCheckObserver(const CheckObserver &observer);
    //! Runs the observer, when one is set, for the check \a attempt of \a tool.
    static void observeCheck(DAbstractPlugin *tool, int attempt);
};

} // namespace WrenchTool
