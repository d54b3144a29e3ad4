/*
 * Resolves HYTORCTIMING_EXPORT to export under HYTORCTIMING_LIBRARY, to import otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(HYTORCTIMING_LIBRARY)
#define HYTORCTIMING_EXPORT Q_DECL_EXPORT
#else
#define HYTORCTIMING_EXPORT Q_DECL_IMPORT
#endif
