/*
 * Exports the library's classes while it is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(BARCODELIB_LIBRARY)
#define BARCODELIB_EXPORT Q_DECL_EXPORT
#else
#define BARCODELIB_EXPORT Q_DECL_IMPORT
#endif
