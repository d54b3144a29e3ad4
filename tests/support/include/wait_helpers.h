#pragma once

#include <functional>

namespace StationTest {

//! How long a test waits for what must happen. Generous: CI runs every test
//! program at once, and a bus round trip through SQLite can then take seconds.
constexpr int c_eventuallyMs = 20000;

//! Runs the event loop until \a condition holds or \a timeoutMs pass; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

} // namespace StationTest
