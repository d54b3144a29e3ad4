/*
 * Holds the waits of an HCP exchange as process-wide atomics, shared by all exchanges in the
 * process. Getters read the current value at each call, so a change made during an exchange
 * affects the waits read after it. Setters store what they get, without a range check.
 */
#include <hytorc_link_timing/d_hcp_timing.h>

#include <atomic>

namespace HytorcDevice {

namespace {

constexpr int c_openingDelayMs = 200;
constexpr int c_openingAckMs = 3000;
constexpr int c_dataAckMs = 4000;
constexpr int c_responseMs = 8000;
constexpr int c_restarts = 5;

// Read on the plug-in instances' threads, set on the test's.
std::atomic<int> s_openingDelayMs { c_openingDelayMs };
std::atomic<int> s_openingAckMs { c_openingAckMs };
std::atomic<int> s_dataAckMs { c_dataAckMs };
std::atomic<int> s_responseMs { c_responseMs };

} // namespace

int DHcpTiming::openingDelayMs() { return s_openingDelayMs; }
int DHcpTiming::openingAckMs() { return s_openingAckMs; }
int DHcpTiming::dataAckMs() { return s_dataAckMs; }
int DHcpTiming::responseMs() { return s_responseMs; }
// Constant, so shortened waits change how long an exchange lasts but not its number of attempts.
int DHcpTiming::restarts() { return c_restarts; }

void DHcpTiming::setOpeningDelayMs(int ms) { s_openingDelayMs = ms; }
void DHcpTiming::setOpeningAckMs(int ms) { s_openingAckMs = ms; }
void DHcpTiming::setDataAckMs(int ms) { s_dataAckMs = ms; }
void DHcpTiming::setResponseMs(int ms) { s_responseMs = ms; }

void DHcpTiming::restoreDefaults()
{
    // Each store is atomic by itself, but the four together are not: a concurrent reader may see a
    // mix of default and shortened waits.
    s_openingDelayMs = c_openingDelayMs;
    s_openingAckMs = c_openingAckMs;
    s_dataAckMs = c_dataAckMs;
    s_responseMs = c_responseMs;
}

} // namespace HytorcDevice
