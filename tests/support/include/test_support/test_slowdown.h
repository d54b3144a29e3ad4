#pragma once

#include <QtGlobal>

namespace StationTest {

/*!
 * How many times slower than in the normal build on a quiet machine the
 * programs under test run: STATION_TEST_SLOWDOWN, which
 * scripts/sanitize-tests sets for its instrumented build (the factor of its
 * CTest time-outs) and scripts/stress-tests for the load it makes, else 1.
 *
 * A bound that says how fast or how lean a program must be (an answer
 * within a second, memory back within a tenth, a backlog read within a
 * minute) is multiplied by it; a wait for what must happen at all keeps its
 * time-out.
 */
inline int slowdown()
{
    const int factor = qEnvironmentVariableIntValue("STATION_TEST_SLOWDOWN");
    return factor > 1 ? factor : 1;
}

} // namespace StationTest
