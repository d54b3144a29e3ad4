/*
 * Exports marked symbols where REPORTLIB_LIBRARY is defined, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(REPORTLIB_LIBRARY)
#define REPORTLIB_EXPORT Q_DECL_EXPORT
#else
#define REPORTLIB_EXPORT Q_DECL_IMPORT
#endif
