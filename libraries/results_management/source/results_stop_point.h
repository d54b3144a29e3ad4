#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

namespace ResultsStopPoint {

/*!
 * Where a test makes the station stop dead, as a power cut would, at a
 * moment of a run's end that no outside event marks: the process kills
 * itself (SIGKILL, no clean-up) when the environment variable
 * "STATION_STOP_AT" names \a moment. The moments: "databaseRenamed" (the
 * run is closed, its outputs not written) and "csvWritten" (its CSV file
 * written, its PDF report not). Without the variable nothing happens.
 */
inline void reached(const char *moment)
{
    static const QByteArray wanted = qgetenv("STATION_STOP_AT");
    if (!wanted.isEmpty() && wanted == moment)
        ::kill(::getpid(), SIGKILL);
}

} // namespace ResultsStopPoint
