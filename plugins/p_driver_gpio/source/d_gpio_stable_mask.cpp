/*
 * Compares each poll with the one before: 0, 4, 4, 4 yields 0, nothing, 4, 4.
 */
#include "d_gpio_stable_mask.h"

namespace GpioDriver {

std::optional<qint32> DGpioStableMask::take(qint32 mask)
{
    const bool repeated = m_last == mask;
    m_last = mask;
    return repeated ? std::optional<qint32>(mask) : std::nullopt;
}

void DGpioStableMask::interrupt()
{
    m_last.reset();
}

} // namespace GpioDriver
