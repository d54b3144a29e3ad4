#pragma once

#include <station/shell/application/page_models.h>

class AccessControlManager;

namespace StationApplication {

/*!
 * What the header and the main menu may offer in the station's current
 * function mode (the top of the function-mode stack; 0 when it is empty):
 * logging in, quitting the program and opening the configuration.
 */
namespace FunctionModeRights {

//! On the home, edition, production and consultation modes.
bool userLogin(int functionMode);

//! Only on the home mode, for a user with "Q" (or anyone when there is no access control).
bool quitApplication(int functionMode, const AccessControlManager *accessControl);

/*!
 * Only on the home and maintenance modes. Then anyone when there is no
 * access control; on a production station a user with "W", "C", "P" or
 * "T"; on an editor-only station nobody without profiles, nobody while the
 * current profile is edited or connecting, anyone otherwise.
 */
bool editConfiguration(int functionMode, const PageModelInputs &inputs);

} // namespace FunctionModeRights

} // namespace StationApplication
