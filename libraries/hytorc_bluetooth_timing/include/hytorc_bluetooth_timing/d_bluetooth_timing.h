#pragma once

#include <hytorc_bluetooth_timing/hytorc_bluetooth_timing_global.h>

namespace HytorcDevice {

/*!
 * The bounds put on the Bluetooth programs of the HYTORC device, so that a
 * program that never ends cannot keep a command, and the tool waiting on
 * it, running for good.
 *
 * The pauses between the connection steps (200 ms to 1000 ms, as the
 * Bluetooth stack needs them) go through pauseMs().
 *
 * The station runs on the defaults; tests shorten them with the setters
 * (from any thread, before the run they bound starts) and put them back
 * with restoreDefaults().
 */
class HYTORC_BLUETOOTH_TIMING_EXPORT DBluetoothTiming
{
public:
    //! The longest one connection step may run: 20000 ms (the steps' own limits are 10 s and 15 s).
    static int stepTimeoutMs();
    //! The longest the discovery scan may run: 20000 ms (it ends by itself after about 10 s).
    static int scanTimeoutMs();
    //! How long the listing of the known devices may take: 2000 ms.
    static int listingTimeoutMs();

    /*!
     * The pause of \a nominalMs between two connection steps, or before a
     * retry: \a nominalMs itself (pausePercent() 100) unless a test shortened it.
     */
    static int pauseMs(int nominalMs);
    static int pausePercent();

    static void setStepTimeoutMs(int ms);
    static void setScanTimeoutMs(int ms);
    //! Scales every pause; a test that drives a whole chain within its caller's time-out sets a few percent.
    static void setPausePercent(int percent);
    static void restoreDefaults();
};

} // namespace HytorcDevice
