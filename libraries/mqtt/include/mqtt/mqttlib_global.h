/*
 * Exports the library's classes while it is built and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(MQTTLIB_LIBRARY)
#define MQTTLIB_EXPORT Q_DECL_EXPORT
#else
#define MQTTLIB_EXPORT Q_DECL_IMPORT
#endif
