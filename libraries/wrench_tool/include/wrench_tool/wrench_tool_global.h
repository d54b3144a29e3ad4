/*
 * Switches the library's symbols to export while WRENCH_TOOL_LIBRARY is defined, otherwise to
 * import.
 */
#pragma once

#include <QtGlobal>

#if defined(WRENCH_TOOL_LIBRARY)
#define WRENCH_TOOL_EXPORT Q_DECL_EXPORT
#else
#define WRENCH_TOOL_EXPORT Q_DECL_IMPORT
#endif
