/*
 * Selects export or import linkage according to whether ZINTRENDERER_LIBRARY is defined for the
 * build.
 */
#pragma once

#include <QtGlobal>

#if defined(ZINTRENDERER_LIBRARY)
#define ZINTRENDERER_EXPORT Q_DECL_EXPORT
#else
#define ZINTRENDERER_EXPORT Q_DECL_IMPORT
#endif
