#pragma once

#include <QLoggingCategory>

// The report layer's log category, "station.reportengine".
Q_DECLARE_LOGGING_CATEGORY(lcReportEngine)
