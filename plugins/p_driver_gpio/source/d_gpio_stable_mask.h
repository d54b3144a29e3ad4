#pragma once

#include <QtGlobal>

#include <optional>

namespace GpioDriver {

/*!
 * Debounces the input mask of successive polls: a mask is to be reported
 * once two polls in a row read it, so a level held for one poll only never
 * is. The first poll counts as following a poll that read 0, so inputs all
 * low at start are reported at once. A poll that could not read every
 * input breaks the run: the next two readable polls must agree again.
 */
class DGpioStableMask
{
public:
    //! The mask of one readable poll; the mask to report, when it repeats the previous one.
    std::optional<qint32> take(qint32 mask);
    //! A poll could not read every input.
    void interrupt();

private:
    std::optional<qint32> m_last = 0;
};

} // namespace GpioDriver
