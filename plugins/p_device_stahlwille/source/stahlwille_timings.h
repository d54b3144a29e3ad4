#pragma once

#include <utilities/kernel/station_timings.h>

namespace StahlwilleDevice::Timings {

//! How often the tightening-data listening asks the wrench for a record.
inline constexpr StationTiming pollInterval { "stahlwille.listen.pollInterval", 1000 };
//! How long the listening waits for a new delivery before it closes the link.
inline constexpr StationTiming watchdog { "stahlwille.listen.watchdog", 5000 };
//! How long the program selection, the lock and the screen lock wait for the wrench's confirmation.
inline constexpr StationTiming confirmation { "stahlwille.command.confirmation", 3000 };
//! The time between two attempts of the connection check.
inline constexpr StationTiming checkInterval { "stahlwille.checkConnection.interval", 3000 };
//! How many times the connection check asks the wrench (a count).
inline constexpr StationTiming checkAttempts { "stahlwille.checkConnection.attempts", 5 };

} // namespace StahlwilleDevice::Timings
