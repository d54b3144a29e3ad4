/*
 * Marks symbols as exported where INFOSERVER_LIBRARY is defined, as imported everywhere else.
 */
#pragma once

#include <QtGlobal>

#if defined(INFOSERVER_LIBRARY)
#define INFOSERVER_EXPORT Q_DECL_EXPORT
#else
#define INFOSERVER_EXPORT Q_DECL_IMPORT
#endif
