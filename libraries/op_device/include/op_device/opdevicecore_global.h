/*
 * OPDEVICECORE_EXPORT exports when OPDEVICECORE_LIBRARY is defined, and imports otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(OPDEVICECORE_LIBRARY)
#define OPDEVICECORE_EXPORT Q_DECL_EXPORT
#else
#define OPDEVICECORE_EXPORT Q_DECL_IMPORT
#endif
