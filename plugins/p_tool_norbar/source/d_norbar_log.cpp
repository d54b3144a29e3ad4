/*
 * Logs at which check a waiting start or stop found the wrench free.
 */
#include "d_norbar_log.h"

#include <utilities/logging/d_utilities_log.h>

namespace NorbarTool {

void logToolFreed(int attempts)
{
    D_PLAIN_LOG(info) << "[TOOL NORBAR] Tool free after" << attempts << "attempts";
}

} // namespace NorbarTool
