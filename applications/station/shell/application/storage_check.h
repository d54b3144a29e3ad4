#pragma once

#include <QtGlobal>

namespace StationApplication {

/*!
 * The recurrent check of the data storage: the application ticks it every
 * period, and every c_ticksPerCheck-th tick, the first one included, the
 * free share of the storage is compared with the configured warning limit.
 */
class StorageCheck
{
public:
    //! The period of the application's recurrent-check timer.
    static constexpr int c_periodMs = 1000;
    //! How many ticks make one storage check (one per minute).
    static constexpr int c_ticksPerCheck = 60;

    /*!
     * Counts one tick; true when this tick is one that checks the
     * storage (the first, then every c_ticksPerCheck-th).
     */
    bool tick();

    /*!
     * Whether \a freeBytes of \a totalBytes lies below the warning limit of
     * \a limitPercent percent of free space. Free space exactly at the limit
     * is not below it; a limit of 0 never is; an empty or unknown total
     * gives no verdict (false).
     */
    static bool isBelowLimit(int limitPercent, qint64 freeBytes, qint64 totalBytes);

private:
    quint64 m_ticks = 0;
};

} // namespace StationApplication
