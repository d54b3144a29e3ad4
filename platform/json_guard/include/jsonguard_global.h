/*
 * Same export or import switch, driven by JSONGUARD_LIBRARY and independent of JSON_GUARD_EXPORT.
 */
#pragma once

#include <QtGlobal>

#if defined(JSONGUARD_LIBRARY)
#define JSONGUARD_EXPORT Q_DECL_EXPORT
#else
#define JSONGUARD_EXPORT Q_DECL_IMPORT
#endif
