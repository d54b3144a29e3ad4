#pragma once

#include <hytorc_timing/hytorc_timing_global.h>

namespace HytorcTool {

/*!
 * The wait of the HYTORC tool's start and stop commands while another run
 * of the same tool still exchanges a program or a lock with the wrench.
 * The station runs on the default; tests shorten it with the setter, from
 * any thread, before they send the instruction that reads it (each run
 * reads it when it starts waiting), and put it back with restoreDefaults().
 * The values are those of the wrench tools' shared wait
 * (WrenchTool::DLockingTiming), which the tool's start and stop run on.
 */
class HYTORC_TIMING_EXPORT DHytorcTiming
{
public:
    //! The time between two checks of the tool's busy flag: 500 ms.
    static int busyCheckIntervalMs();
    //! How many timed checks a run makes before it gives up: 10.
    static int busyCheckAttempts();

    static void setBusyCheckIntervalMs(int ms);
    static void restoreDefaults();
};

} // namespace HytorcTool
