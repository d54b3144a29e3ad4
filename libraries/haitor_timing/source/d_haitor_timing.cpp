/*
 * Keeps the two waits in atomics shared by the whole process, so a setter on one thread and a
 * getter on another do not race. Values are stored as given, without a range check.
 */
#include <haitor_timing/d_haitor_timing.h>

#include <atomic>

namespace HaitorDevice {

namespace {
constexpr int c_connectTimeoutMs = 10000;
constexpr int c_lockAnswerMs = 2000;
std::atomic<int> s_connectTimeoutMs { c_connectTimeoutMs };
std::atomic<int> s_lockAnswerMs { c_lockAnswerMs };
} // namespace

int DHaitorTiming::connectTimeoutMs()
{
    return s_connectTimeoutMs;
}

int DHaitorTiming::lockAnswerMs()
{
    return s_lockAnswerMs;
}

void DHaitorTiming::setConnectTimeoutMs(int ms)
{
    s_connectTimeoutMs = ms;
}

void DHaitorTiming::setLockAnswerMs(int ms)
{
    s_lockAnswerMs = ms;
}

void DHaitorTiming::restoreDefaults()
{
    // Two separate stores: a reader in between can see one wait restored and the other still
    // shortened.
    s_connectTimeoutMs = c_connectTimeoutMs;
    s_lockAnswerMs = c_lockAnswerMs;
}

} // namespace HaitorDevice
