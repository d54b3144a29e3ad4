/*
 * GRAPH_KIT_EXPORT exports symbols while GRAPH_KIT_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(GRAPH_KIT_LIBRARY)
#define GRAPH_KIT_EXPORT Q_DECL_EXPORT
#else
#define GRAPH_KIT_EXPORT Q_DECL_IMPORT
#endif
