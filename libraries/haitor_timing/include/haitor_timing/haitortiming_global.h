/*
 * Provides the same export or import switch, controlled by HAITORTIMING_LIBRARY.
 */
#pragma once

#include <QtGlobal>

#if defined(HAITORTIMING_LIBRARY)
#define HAITORTIMING_EXPORT Q_DECL_EXPORT
#else
#define HAITORTIMING_EXPORT Q_DECL_IMPORT
#endif
