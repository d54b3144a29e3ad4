/*
 * Marks the symbols as exported while UTILSLIB_LIBRARY is defined, otherwise as imported.
 */
#pragma once

#include <QtGlobal>

#if defined(UTILSLIB_LIBRARY)
#  define UTILSLIB_EXPORT Q_DECL_EXPORT
#else
#  define UTILSLIB_EXPORT Q_DECL_IMPORT
#endif
