#pragma once

#include <QLoggingCategory>

// The graph kit's log category, "station.graphkit".
Q_DECLARE_LOGGING_CATEGORY(lcGraphKit)
