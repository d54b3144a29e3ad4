/*
 * Exports the library's symbols while it is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(REPORT_ENGINE_LIBRARY)
#define REPORT_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define REPORT_ENGINE_EXPORT Q_DECL_IMPORT
#endif
