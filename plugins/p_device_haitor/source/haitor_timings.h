#pragma once

#include <utilities/kernel/station_timings.h>

namespace HaitorDevice::Timings {

//! How long "searchAndConnect" scans for the wanted radio module.
inline constexpr StationTiming connectScan { "haitor.searchAndConnect.scan", 10000 };
//! How long "setLock" waits for the wrench to answer its frame.
inline constexpr StationTiming lockAnswer { "haitor.setLock.answer", 2000 };

} // namespace HaitorDevice::Timings
