/*
 * Answers, for a given function mode, whether login, quitting and configuration editing are open
 * to the user. The functions keep no state: each checks the mode first, and the two that look at
 * rights do so only in a mode that fits. Without an access control manager, the mode alone
 * decides.
 */
#include <station/shell/application/function_mode_rights.h>

#include <access_management/access_control_manager.h>
#include <access_management/app_rights.h>
#include <core/d_app_data.h>

namespace StationApplication {

namespace FunctionModeRights {

bool userLogin(int functionMode)
{
    switch (functionMode) {
    case DAppData::CeAfmWelcome:
    case DAppData::CeAfmEdition:
    case DAppData::CeAfmProduction:
    case DAppData::CeAfmConsultation:
        return true;
    default:
        return false;
    }
}

bool quitApplication(int functionMode, const AccessControlManager *accessControl)
{
    if (functionMode != DAppData::CeAfmWelcome)
        return false;
    // Null stands for no access control and allows quitting, though still only in the welcome
    // mode.
    return !accessControl || accessControl->isLoggedUserAllowed(QString(AppRights::C_usQuitApplication));
}

bool editConfiguration(int functionMode, const PageModelInputs &inputs)
{
    if (functionMode != DAppData::CeAfmWelcome && functionMode != DAppData::CeAfmMaintenance)
        return false;
    if (!inputs.accessControl)
        return true;
    if (!inputs.editorOnly) {
        return inputs.accessControl->isLoggedUserAllowed(
            AppRights::groupRights({ QString(AppRights::C_usAccessWorkspace), QString(AppRights::C_usAccessConfig),
                QString(AppRights::C_usAccessParams), QString(AppRights::C_usToolsConfig) }));
    }
    // An editor is judged by its profile, not by user rights: a selected profile blocks editing
    // while it is being edited or connected.
    const ProfileState &profile = inputs.profile;
    if (!profile.available)
        return false;
    // Without a current profile there is no profile model to wait for.
    if (!profile.selected)
        return true;
    return !profile.editing && !profile.connecting;
}

} // namespace FunctionModeRights

} // namespace StationApplication
