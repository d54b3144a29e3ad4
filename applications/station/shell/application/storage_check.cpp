/*
 * Counts timer ticks and compares free storage with a percentage limit.
 */
#include <station/shell/application/storage_check.h>

namespace StationApplication {

bool StorageCheck::tick()
{
    return m_ticks++ % c_ticksPerCheck == 0;
}

bool StorageCheck::isBelowLimit(int limitPercent, qint64 freeBytes, qint64 totalBytes)
{
    if (totalBytes <= 0)
        return false;
    // Floating-point division keeps the fraction: 5 free of 100 gives 0.05, below a 10 percent
    // limit.
    return limitPercent / 100.0 > static_cast<double>(freeBytes) / static_cast<double>(totalBytes);
}

} // namespace StationApplication
