#pragma once

namespace StationApplication {

/*!
 * The first 8 hexadecimal digits of the source revision this build was made
 * from, "00000000" outside a git checkout.
 *
 * It lives in a library of its own (stationrevision), linked by the program
 * and by the test that checks it: every commit changes it, and what links it
 * is linked again.
 */
const char *sourceRevision();

} // namespace StationApplication
