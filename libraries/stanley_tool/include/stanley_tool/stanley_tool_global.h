/*
 * Exports the marked classes when STANLEY_TOOL_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(STANLEY_TOOL_LIBRARY)
#define STANLEY_TOOL_EXPORT Q_DECL_EXPORT
#else
#define STANLEY_TOOL_EXPORT Q_DECL_IMPORT
#endif
