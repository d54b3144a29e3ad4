/*
 * Marks the library's symbols for export while the library itself is built, and for import
 * elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(MODBUS_IO_DEVICE_LIBRARY)
#define MODBUS_IO_DEVICE_EXPORT Q_DECL_EXPORT
#else
#define MODBUS_IO_DEVICE_EXPORT Q_DECL_IMPORT
#endif
