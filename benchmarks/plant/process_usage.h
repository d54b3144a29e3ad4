#pragma once

#include <QtGlobal>

namespace PlantBenchmark {

/*!
 * What a process has used so far, from /proc/<pid>/stat and status: the
 * processor time of all its threads (user and system) and its resident
 * memory. Two samples give the share of one core it took in between.
 */
struct ProcessUsage
{
    bool valid = false;
    qint64 cpuTicks = 0; //!< utime + stime, in clock ticks
    qint64 residentKiB = 0;
    qint64 sampledNs = 0;

    //! The process \a pid now (0: this process); not valid once it has ended.
    static ProcessUsage of(qint64 pid);
    //! The share of one core, in per cent, that the process took from \a earlier to this sample.
    double corePercentSince(const ProcessUsage &earlier) const;
};

} // namespace PlantBenchmark
