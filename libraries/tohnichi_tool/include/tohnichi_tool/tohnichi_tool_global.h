/*
 * Makes TOHNICHI_TOOL_EXPORT export symbols while the library itself is built and import them for
 * its users.
 */
#pragma once

#include <QtGlobal>

#if defined(TOHNICHI_TOOL_LIBRARY)
#define TOHNICHI_TOOL_EXPORT Q_DECL_EXPORT
#else
#define TOHNICHI_TOOL_EXPORT Q_DECL_IMPORT
#endif
