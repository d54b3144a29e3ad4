/*
 * Exports symbols while IDENTITY_DEVICE_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(IDENTITY_DEVICE_LIBRARY)
#define IDENTITY_DEVICE_EXPORT Q_DECL_EXPORT
#else
#define IDENTITY_DEVICE_EXPORT Q_DECL_IMPORT
#endif
