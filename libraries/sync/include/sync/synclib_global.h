/*
 * Exports the library's symbols while SYNCLIB_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(SYNCLIB_LIBRARY)
#define SYNCLIB_EXPORT Q_DECL_EXPORT
#else
#define SYNCLIB_EXPORT Q_DECL_IMPORT
#endif
