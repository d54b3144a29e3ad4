/*
 * Waits while still processing events, until the condition holds or timeoutMs passes.
 */
#include <test_support/wait_helpers.h>

#include <QtTest/qtestsystem.h>

namespace StationTest {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace StationTest
