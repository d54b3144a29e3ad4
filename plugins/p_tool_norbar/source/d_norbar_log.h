#pragma once

namespace NorbarTool {

//! The bare information line of a start or stop that found the wrench free at its check \a attempts.
void logToolFreed(int attempts);

} // namespace NorbarTool
