/*
 * Exports marked symbols while the library itself is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(PDFDOCLIB_LIBRARY)
#define PDFDOCLIB_EXPORT Q_DECL_EXPORT
#else
#define PDFDOCLIB_EXPORT Q_DECL_IMPORT
#endif
