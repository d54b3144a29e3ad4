#pragma once

class QTemporaryDir;

namespace Bench {

/*!
 * Gives the process the home \a home and XDG folders below it, as the
 * tests have: what the station writes of its settings and files never
 * touches the user's. Call before the application object is made; false
 * when the folder is not there.
 */
bool useHomeOfItsOwn(const QTemporaryDir &home);

} // namespace Bench
