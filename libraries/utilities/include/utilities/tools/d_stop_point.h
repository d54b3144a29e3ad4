#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

namespace StationStopPoint {

/*!
 * Where a test makes the station stop dead, as a power cut would, at a
 * moment of a run that no outside event marks: the process kills
 * itself (SIGKILL, no clean-up) when the environment variable
 * "STATION_STOP_AT" names \a moment. Without the variable nothing happens.
 * The moments, in the order a run meets them:
 *
 * | Moment               | Where the run stands                                              |
 * |----------------------|-------------------------------------------------------------------|
 * | "runDatabaseBeingMade" | its database's tables made, the sequence not recorded in it       |
 * | "runInitialized"     | its database created and filled with the sequence, no step begun  |
 * | "stepExecWritten"    | a step's execution written, its planned actions not, no commit    |
 * | "resultWritten"      | an action's new state and its event written, their commit not made |
 * | "resultCommitted"    | that commit made                                                   |
 * | "runStatusWritten"   | the run's final status written, its database not yet renamed       |
 * | "databaseRenamed"    | the run closed (its database renamed), its outputs not written     |
 * | "csvWritten"         | its CSV file written, its PDF report not                           |
 * | "reportPagePrinted"  | the first page of its PDF report painted, the file not complete    |
 * | "shareCopyWritten"   | a file's first block copied to the share, the copy not complete    |
 * | "runDataQueued"      | the run's data taken for the plant, the broker's answer not known  |
 *
 * The moments are test seams only: a station is never started with the
 * variable.
 */
inline void reached(const char *moment)
{
    static const QByteArray wanted = qgetenv("STATION_STOP_AT");
    if (!wanted.isEmpty() && wanted == moment)
        ::kill(::getpid(), SIGKILL);
}

} // namespace StationStopPoint
