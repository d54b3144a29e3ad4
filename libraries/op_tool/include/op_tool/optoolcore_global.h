/*
 * Makes the same export or import choice for OPTOOLCORE_EXPORT, by OPTOOLCORE_LIBRARY.
 */
#pragma once

#include <QtGlobal>

#if defined(OPTOOLCORE_LIBRARY)
#define OPTOOLCORE_EXPORT Q_DECL_EXPORT
#else
#define OPTOOLCORE_EXPORT Q_DECL_IMPORT
#endif
