#pragma once

#include <QString>

namespace StationApplication {

/*!
 * The account name of the process's effective user: from the user
 * database, else from "id -un" (run without a shell, bounded in time).
 * Empty when neither knows it.
 */
QString effectiveUserName();

} // namespace StationApplication
