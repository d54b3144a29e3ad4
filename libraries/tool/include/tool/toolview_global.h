/*
 * Marks the view classes for export where TOOLVIEW_LIBRARY is defined, for import elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(TOOLVIEW_LIBRARY)
#define TOOLVIEW_EXPORT Q_DECL_EXPORT
#else
#define TOOLVIEW_EXPORT Q_DECL_IMPORT
#endif
