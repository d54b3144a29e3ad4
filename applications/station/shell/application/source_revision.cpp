/*
 * Returns the revision text that the included build header defines.
 */
#include <station/shell/application/source_revision.h>

#include "application_build_info.h"

namespace StationApplication {

const char *sourceRevision()
{
    return STATION_APPLICATION_GIT_HASH;
}

} // namespace StationApplication
