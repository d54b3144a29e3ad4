#pragma once

#include <QtGlobal>

#if defined(USBWATCH_LIBRARY)
#define USBWATCH_EXPORT Q_DECL_EXPORT
#else
#define USBWATCH_EXPORT Q_DECL_IMPORT
#endif
