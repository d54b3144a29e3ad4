#pragma once

#include <utilities/logging/d_utilities_log.h>

// The editor's private classes log with the editor as object, as the editor itself does.
#define TOPOLOGY_LOG_OF(object, level) D_OBJECT_LOG(level, object)
#define TOPOLOGY_LOG(level) TOPOLOGY_LOG_OF(&d.q, level)
