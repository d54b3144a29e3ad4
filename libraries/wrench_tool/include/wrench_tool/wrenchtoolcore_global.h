/*
 * Switches WRENCHTOOLCORE_EXPORT to export while WRENCHTOOLCORE_LIBRARY is defined, otherwise to
 * import.
 */
#pragma once

#include <QtGlobal>

#if defined(WRENCHTOOLCORE_LIBRARY)
#define WRENCHTOOLCORE_EXPORT Q_DECL_EXPORT
#else
#define WRENCHTOOLCORE_EXPORT Q_DECL_IMPORT
#endif
