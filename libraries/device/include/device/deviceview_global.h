/*
 * Exports the device classes when building the library, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(DEVICEVIEW_LIBRARY)
#define DEVICEVIEW_EXPORT Q_DECL_EXPORT
#else
#define DEVICEVIEW_EXPORT Q_DECL_IMPORT
#endif
