/*
 * Resolves HYTORCLINKTIMING_EXPORT to export under HYTORCLINKTIMING_LIBRARY, to import otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(HYTORCLINKTIMING_LIBRARY)
#define HYTORCLINKTIMING_EXPORT Q_DECL_EXPORT
#else
#define HYTORCLINKTIMING_EXPORT Q_DECL_IMPORT
#endif
