/*
 * Exports the library's symbols while JSON_GUARD_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(JSON_GUARD_LIBRARY)
#define JSON_GUARD_EXPORT Q_DECL_EXPORT
#else
#define JSON_GUARD_EXPORT Q_DECL_IMPORT
#endif
