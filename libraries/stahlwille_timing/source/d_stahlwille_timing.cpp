/*
 * Holds five timing values that all callers share, each in its own atomic integer that starts at
 * its compile-time default. The setters replace a value, the getters return whatever is current,
 * and restoreDefaults() copies the constants back. Nothing checks the numbers, so a zero or
 * negative value reaches the reader just as it was set.
 */
#include <stahlwille_timing/d_stahlwille_timing.h>

#include <atomic>

namespace StahlwilleDevice {

namespace {

constexpr int c_pollIntervalMs = 1000;
constexpr int c_watchdogMs = 5000;
constexpr int c_confirmationMs = 3000;
constexpr int c_checkIntervalMs = 3000;
constexpr int c_checkAttempts = 5;

// Read on the plug-in instances' threads, set on the test's.
std::atomic<int> s_pollIntervalMs { c_pollIntervalMs };
std::atomic<int> s_watchdogMs { c_watchdogMs };
std::atomic<int> s_confirmationMs { c_confirmationMs };
std::atomic<int> s_checkIntervalMs { c_checkIntervalMs };
std::atomic<int> s_checkAttempts { c_checkAttempts };

} // namespace

int DStahlwilleTiming::pollIntervalMs()
{
    return s_pollIntervalMs;
}

int DStahlwilleTiming::watchdogMs()
{
    return s_watchdogMs;
}

int DStahlwilleTiming::confirmationMs()
{
    return s_confirmationMs;
}

int DStahlwilleTiming::checkIntervalMs()
{
    return s_checkIntervalMs;
}

int DStahlwilleTiming::checkAttempts()
{
    return s_checkAttempts;
}

void DStahlwilleTiming::setPollIntervalMs(int ms)
{
    s_pollIntervalMs = ms;
}

void DStahlwilleTiming::setWatchdogMs(int ms)
{
    s_watchdogMs = ms;
}

void DStahlwilleTiming::setConfirmationMs(int ms)
{
    s_confirmationMs = ms;
}

void DStahlwilleTiming::setCheckIntervalMs(int ms)
{
    s_checkIntervalMs = ms;
}

void DStahlwilleTiming::setCheckAttempts(int attempts)
{
    s_checkAttempts = attempts;
}

void DStahlwilleTiming::restoreDefaults()
{
    // These are five separate stores, not one step: a command that starts on another thread in
    // between can read some values restored and others still shortened.
    s_pollIntervalMs = c_pollIntervalMs;
    s_watchdogMs = c_watchdogMs;
    s_confirmationMs = c_confirmationMs;
    s_checkIntervalMs = c_checkIntervalMs;
    s_checkAttempts = c_checkAttempts;
}

} // namespace StahlwilleDevice
