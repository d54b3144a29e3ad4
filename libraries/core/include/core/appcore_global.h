/*
 * Exports symbols when building the library and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(APPCORE_LIBRARY)
#define APPCORE_EXPORT Q_DECL_EXPORT
#else
#define APPCORE_EXPORT Q_DECL_IMPORT
#endif
