#pragma once

#include <utilities/kernel/station_timings.h>

namespace HytorcDevice::Timings {

/*
 * One HCP exchange (HytorcHcpComm) sends its opening frame hcpOpeningDelay
 * after the command text was handed over, then waits hcpOpeningAck for the
 * tool to acknowledge it, hcpDataAck for the acknowledgement of the command
 * frame and hcpResponse for each response frame. Every expiry restarts the
 * exchange from the opening frame, hcpRestarts times at most; the next one
 * ends it with a time-out. With the defaults a silent tool is given up
 * 200 + 6 x 3000 = 18200 ms after the command.
 */

//! From the command text to the opening frame.
inline constexpr StationTiming hcpOpeningDelay { "hytorc.hcp.openingDelay", 200 };
//! The wait for the acknowledgement of the opening frame, and after every restart.
inline constexpr StationTiming hcpOpeningAck { "hytorc.hcp.openingAck", 3000 };
//! The wait for the acknowledgement of the command frame.
inline constexpr StationTiming hcpDataAck { "hytorc.hcp.dataAck", 4000 };
//! The wait for each response frame.
inline constexpr StationTiming hcpResponse { "hytorc.hcp.response", 8000 };
//! How many times an exchange restarts from the opening frame before it gives up (a count).
inline constexpr StationTiming hcpRestarts { "hytorc.hcp.restarts", 5 };

/*
 * The bounds put on the Bluetooth programs, so that a program that never
 * ends cannot keep a command, and the tool waiting on it, running for good:
 * a program still running at its bound is killed and its step fails.
 */

//! The longest one connection step may run (the steps' own limits are 10 s and 15 s).
inline constexpr StationTiming bluetoothStep { "hytorc.bluetooth.step", 20000 };
//! The longest the discovery scan may run (it ends by itself after about 10 s).
inline constexpr StationTiming bluetoothScan { "hytorc.bluetooth.scan", 20000 };
//! How long the listing of the known devices may take.
inline constexpr StationTiming bluetoothListing { "hytorc.bluetooth.listing", 2000 };
/*!
 * The pauses between two connection steps and before a retry (200 ms to
 * 1000 ms, as the Bluetooth stack needs them), in percent of their nominal
 * length. A test that drives a whole chain within its caller's time-out
 * sets a few percent.
 */
inline constexpr StationTiming bluetoothPausePercent { "hytorc.bluetooth.pausePercent", 100 };

//! The pause of \a nominalMs between two connection steps, scaled by bluetoothPausePercent.
inline int bluetoothPauseMs(int nominalMs)
{
    return nominalMs * bluetoothPausePercent.count() / 100;
}

} // namespace HytorcDevice::Timings
