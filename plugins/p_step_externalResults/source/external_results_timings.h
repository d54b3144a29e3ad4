#pragma once

#include <utilities/kernel/station_timings.h>

namespace ExternalResultsStep::Timings {

//! The pause between the report of a failed status request and the next one.
inline constexpr StationTiming retryPause { "externalResults.status.retryPause", 1000 };
//! The HTTP client's deadline of one request (the client's own 30000 ms).
inline constexpr StationTiming requestTimeout { "externalResults.request.timeout", 30000 };

} // namespace ExternalResultsStep::Timings
