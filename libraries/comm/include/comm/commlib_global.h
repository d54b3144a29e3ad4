/*
 * Exports marked symbols while the library itself builds, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(COMMLIB_LIBRARY)
#define COMMLIB_EXPORT Q_DECL_EXPORT
#else
#define COMMLIB_EXPORT Q_DECL_IMPORT
#endif
