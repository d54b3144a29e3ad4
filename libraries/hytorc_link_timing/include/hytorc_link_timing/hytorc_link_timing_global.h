/*
 * Exports symbols while HYTORC_LINK_TIMING_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(HYTORC_LINK_TIMING_LIBRARY)
#define HYTORC_LINK_TIMING_EXPORT Q_DECL_EXPORT
#else
#define HYTORC_LINK_TIMING_EXPORT Q_DECL_IMPORT
#endif
