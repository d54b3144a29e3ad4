/*
 * Selects symbol export while the library builds, import for its users.
 */
#pragma once

#include <QtGlobal>

#if defined(SYSCONFIG_LIBRARY)
#define SYSCONFIG_EXPORT Q_DECL_EXPORT
#else
#define SYSCONFIG_EXPORT Q_DECL_IMPORT
#endif
