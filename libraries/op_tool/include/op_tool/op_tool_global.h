/*
 * Marks symbols for export when OP_TOOL_LIBRARY is defined, for import otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(OP_TOOL_LIBRARY)
#define OP_TOOL_EXPORT Q_DECL_EXPORT
#else
#define OP_TOOL_EXPORT Q_DECL_IMPORT
#endif
