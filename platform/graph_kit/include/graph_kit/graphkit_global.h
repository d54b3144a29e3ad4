/*
 * GRAPHKIT_EXPORT exports symbols while GRAPHKIT_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(GRAPHKIT_LIBRARY)
#define GRAPHKIT_EXPORT Q_DECL_EXPORT
#else
#define GRAPHKIT_EXPORT Q_DECL_IMPORT
#endif
