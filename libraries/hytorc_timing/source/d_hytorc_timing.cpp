#include "d_hytorc_timing.h"

#include <atomic>

namespace HytorcTool {

namespace {

constexpr int c_busyCheckIntervalMs = 500;
constexpr int c_busyCheckAttempts = 10;

// Read on the plug-in instances' threads, set on the test's.
std::atomic<int> s_busyCheckIntervalMs { c_busyCheckIntervalMs };

} // namespace

int DHytorcTiming::busyCheckIntervalMs()
{
    return s_busyCheckIntervalMs;
}

int DHytorcTiming::busyCheckAttempts()
{
    return c_busyCheckAttempts;
}

void DHytorcTiming::setBusyCheckIntervalMs(int ms)
{
    s_busyCheckIntervalMs = ms;
}

void DHytorcTiming::restoreDefaults()
{
    s_busyCheckIntervalMs = c_busyCheckIntervalMs;
}

} // namespace HytorcTool
