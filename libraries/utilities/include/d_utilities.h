#pragma once

// The chief header of the utilities library: the log statement and the free
// helpers that every component of the station shares.

#include "d_utilities_conversions.h"
#include "d_utilities_files.h"
#include "d_utilities_log.h"
#include "d_utilities_maps.h"
#include "d_utilities_versions.h"
