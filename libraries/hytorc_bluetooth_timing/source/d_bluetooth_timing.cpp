/*
 * Keeps the process-wide Bluetooth limits in atomics, so a setter on one thread and a getter on
 * another need no lock. A new value reaches only later getter calls. The listing limit is a
 * constant, outside the setters and the reset.
 */
#include <hytorc_bluetooth_timing/d_bluetooth_timing.h>

#include <atomic>

namespace HytorcDevice {

namespace {

constexpr int c_stepTimeoutMs = 20000;
constexpr int c_scanTimeoutMs = 20000;
constexpr int c_listingTimeoutMs = 2000;

// Read on the plug-in instances' threads, set on the test's.
std::atomic<int> s_stepTimeoutMs { c_stepTimeoutMs };
std::atomic<int> s_scanTimeoutMs { c_scanTimeoutMs };
std::atomic<int> s_pausePercent { 100 };

} // namespace

int DBluetoothTiming::stepTimeoutMs() { return s_stepTimeoutMs; }
int DBluetoothTiming::scanTimeoutMs() { return s_scanTimeoutMs; }
int DBluetoothTiming::listingTimeoutMs() { return c_listingTimeoutMs; }

// Multiplies before dividing, since percent / 100 alone would be 0 below 100; at 5 percent, 200 ms
// gives 1000 / 100 = 10 ms, and results under 1 ms become 0.
int DBluetoothTiming::pauseMs(int nominalMs) { return nominalMs * s_pausePercent / 100; }
int DBluetoothTiming::pausePercent() { return s_pausePercent; }

void DBluetoothTiming::setStepTimeoutMs(int ms) { s_stepTimeoutMs = ms; }
void DBluetoothTiming::setPausePercent(int percent) { s_pausePercent = percent; }
void DBluetoothTiming::setScanTimeoutMs(int ms) { s_scanTimeoutMs = ms; }

void DBluetoothTiming::restoreDefaults()
{
    s_stepTimeoutMs = c_stepTimeoutMs;
    s_scanTimeoutMs = c_scanTimeoutMs;
    s_pausePercent = 100;
}

} // namespace HytorcDevice
