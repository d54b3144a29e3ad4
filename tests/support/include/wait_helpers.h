#pragma once

#include <functional>

namespace StationTest {

//! Runs the event loop until \a condition holds or \a timeoutMs pass; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

} // namespace StationTest
