/*
 * Marks the library's symbols as exported when SEQUENCERLIB_LIBRARY is defined, imported
 * otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(SEQUENCERLIB_LIBRARY)
#define SEQUENCERLIB_EXPORT Q_DECL_EXPORT
#else
#define SEQUENCERLIB_EXPORT Q_DECL_IMPORT
#endif
