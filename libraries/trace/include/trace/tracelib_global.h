/*
 * Exports marked symbols when TRACELIB_LIBRARY is defined, imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(TRACELIB_LIBRARY)
#define TRACELIB_EXPORT Q_DECL_EXPORT
#else
#define TRACELIB_EXPORT Q_DECL_IMPORT
#endif
