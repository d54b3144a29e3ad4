/*
 * Exports symbols while HYTORC_TIMING_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(HYTORC_TIMING_LIBRARY)
#define HYTORC_TIMING_EXPORT Q_DECL_EXPORT
#else
#define HYTORC_TIMING_EXPORT Q_DECL_IMPORT
#endif
