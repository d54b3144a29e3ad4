#pragma once

#include <functional>

namespace StationTest {

/*!
 * How long a test waits for what must happen: the one bound of every
 * positive wait in the tests and of the helpers' defaults. Generous, as the
 * machine may be loaded (CI runs every test program at once, next to other
 * builds), and a bus round trip through SQLite can then take seconds. A
 * wait this long only costs time when the test fails anyway.
 */
constexpr int c_eventuallyMs = 20000;

//! Runs the event loop until \a condition holds or \a timeoutMs pass; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = c_eventuallyMs);

} // namespace StationTest
