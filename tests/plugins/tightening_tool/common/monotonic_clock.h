#pragma once

#include <QElapsedTimer>

namespace TighteningTest {

/*!
 * Milliseconds on the machine's monotonic clock. The test tool stamps its
 * records with it on the tool's thread and the runner its events on the
 * test's thread, so the two sets of time stamps can be compared.
 */
inline qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

} // namespace TighteningTest
