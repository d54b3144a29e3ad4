#pragma once

#include <QLoggingCategory>

// The Open Protocol layer's log category, "station.openprotocol".
Q_DECLARE_LOGGING_CATEGORY(lcOpenProtocol)
