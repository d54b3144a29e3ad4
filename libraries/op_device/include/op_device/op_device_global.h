/*
 * Makes OP_DEVICE_EXPORT export symbols while the library itself is built and import them
 * elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(OP_DEVICE_LIBRARY)
#define OP_DEVICE_EXPORT Q_DECL_EXPORT
#else
#define OP_DEVICE_EXPORT Q_DECL_IMPORT
#endif
