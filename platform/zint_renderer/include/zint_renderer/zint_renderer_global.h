/*
 * Selects export or import linkage according to whether ZINT_RENDERER_LIBRARY is defined for the
 * build.
 */
#pragma once

#include <QtGlobal>

#if defined(ZINT_RENDERER_LIBRARY)
#define ZINT_RENDERER_EXPORT Q_DECL_EXPORT
#else
#define ZINT_RENDERER_EXPORT Q_DECL_IMPORT
#endif
