/*
 * Exports the marked symbols when DEVICE_PANEL_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(DEVICE_PANEL_LIBRARY)
#define DEVICE_PANEL_EXPORT Q_DECL_EXPORT
#else
#define DEVICE_PANEL_EXPORT Q_DECL_IMPORT
#endif
