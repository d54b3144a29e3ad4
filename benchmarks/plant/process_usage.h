#pragma once

#include <QtGlobal>

namespace PlantBenchmark {

/*!
 * What a process has used so far, from /proc/<pid>/stat, status and
 * smaps_rollup: the processor time of all its threads (user and system)
 * and its memory. Two samples give the share of one core it took in
 * between.
 *
 * Of its memory, the resident set counts every page of the shared
 * libraries it maps, as if each process had them alone; many station
 * programs on one machine share those pages. What one more process costs
 * is its private memory (the pages only it maps) and, with its share of
 * the shared pages, its proportional set.
 */
struct ProcessUsage
{
    bool valid = false;
    qint64 cpuTicks = 0; //!< utime + stime, in clock ticks
    qint64 residentKiB = 0;
    qint64 privateKiB = 0; //!< Private_Clean + Private_Dirty
    qint64 proportionalKiB = 0; //!< Pss
    qint64 sampledNs = 0;

    //! The process \a pid now (0: this process); not valid once it has ended.
    static ProcessUsage of(qint64 pid);
    //! The share of one core, in per cent, that the process took from \a earlier to this sample.
    double corePercentSince(const ProcessUsage &earlier) const;
};

} // namespace PlantBenchmark
