#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <fcntl.h>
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
 * | "reportWritten"      | its PDF report complete in its place, the run not yet announced    |
 * | "shareCopyWritten"   | a file's first block copied to the share, the copy not complete    |
 * | "runDataQueued"      | the run's data taken for the plant, the broker's answer not known  |
 *
 * With "STATION_MOMENTS_FILE" naming a file, each moment reached is
 * appended to it as a line, in one write: a test that records the
 * station's file calls (the power cut replays) learns from it what the
 * station had done at each of them.
 *
 * The moments are test seams only: a station is never started with
 * either variable.
 */
inline void reached(const char *moment)
{
    static const QByteArray moments = qgetenv("STATION_MOMENTS_FILE");
    if (!moments.isEmpty()) {
        const int file = ::open(moments.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (file >= 0) {
            const QByteArray line = QByteArray(moment) + '\n';
            const ssize_t written = ::write(file, line.constData(), size_t(line.size()));
            Q_UNUSED(written)
            ::close(file);
        }
    }
    static const QByteArray wanted = qgetenv("STATION_STOP_AT");
    if (!wanted.isEmpty() && wanted == moment)
        ::kill(::getpid(), SIGKILL);
}

} // namespace StationStopPoint
