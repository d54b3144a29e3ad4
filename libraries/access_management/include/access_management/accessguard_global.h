/*
 * Marks classes for export while ACCESSGUARD_LIBRARY is defined, for import otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(ACCESSGUARD_LIBRARY)
#define ACCESSGUARD_EXPORT Q_DECL_EXPORT
#else
#define ACCESSGUARD_EXPORT Q_DECL_IMPORT
#endif
