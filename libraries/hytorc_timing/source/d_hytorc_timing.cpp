#include <hytorc_timing/d_hytorc_timing.h>

#include <wrench_tool/d_locking_timing.h>

namespace HytorcTool {

// The HYTORC tool waits through the shared wait of the wrench tools: these
// are its values, kept under the names the HYTORC tests have always used.

int DHytorcTiming::busyCheckIntervalMs()
{
    return WrenchTool::DLockingTiming::busyCheckIntervalMs();
}

int DHytorcTiming::busyCheckAttempts()
{
    return WrenchTool::DLockingTiming::busyCheckAttempts();
}

void DHytorcTiming::setBusyCheckIntervalMs(int ms)
{
    WrenchTool::DLockingTiming::setBusyCheckIntervalMs(ms);
}

void DHytorcTiming::restoreDefaults()
{
    WrenchTool::DLockingTiming::restoreDefaults();
}

} // namespace HytorcTool
