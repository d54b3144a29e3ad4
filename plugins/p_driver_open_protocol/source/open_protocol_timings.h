#pragma once

#include <utilities/kernel/station_timings.h>

namespace OpenProtocolDriver::Timings {

//! From the connection attempt to the controller's communication start answer.
inline constexpr StationTiming linkConnect { "openProtocol.link.connect", 5000 };
//! For the answer of each request, and for anything after a keep-alive.
inline constexpr StationTiming linkAnswer { "openProtocol.link.answer", 3000 };
//! How long the station sends nothing before it sends a keep-alive.
inline constexpr StationTiming linkKeepAlive { "openProtocol.link.keepAlive", 10000 };
//! The pace at which a link that failed or went is tried again, for as long as it is wanted.
inline constexpr StationTiming linkRetry { "openProtocol.link.retry", 3000 };

} // namespace OpenProtocolDriver::Timings
