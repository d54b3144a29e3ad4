#pragma once

#include <QtGlobal>

#if defined(RESULTSLIB_LIBRARY)
#define RESULTSLIB_EXPORT Q_DECL_EXPORT
#else
#define RESULTSLIB_EXPORT Q_DECL_IMPORT
#endif
