/*
 * Exports the marked symbols where HAITOR_TIMING_LIBRARY is defined, and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(HAITOR_TIMING_LIBRARY)
#define HAITOR_TIMING_EXPORT Q_DECL_EXPORT
#else
#define HAITOR_TIMING_EXPORT Q_DECL_IMPORT
#endif
