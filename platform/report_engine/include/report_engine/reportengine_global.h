/*
 * Chooses export or import for REPORTENGINE_EXPORT by whether REPORTENGINE_LIBRARY is defined.
 */
#pragma once

#include <QtGlobal>

#if defined(REPORTENGINE_LIBRARY)
#define REPORTENGINE_EXPORT Q_DECL_EXPORT
#else
#define REPORTENGINE_EXPORT Q_DECL_IMPORT
#endif
