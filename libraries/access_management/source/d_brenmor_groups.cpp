/*
 * Supplies the Brenmor rows, names and special row numbers that the DGroups interface asks for.
 * Rights and names are in two tables tied together by the row number, and the administrator and
 * controller numbers point into both, so a change of row order has to be made in all of them.
 */
#include "d_brenmor_groups.h"

#include <access_management/app_rights.h>
#include "d_default_groups.h"

// Built while the library loads. Rows 0 to 4 hold the logout right and row 5 has full access, so
// with these rights every group passes the test that starts the logout timer. The first row reads
// "OZRLNQ".
const QList<QVariantMap> DBrenmorGroups::c_builtInGroups = {
    DDefaultGroups::builtInRow(0,
        AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usRework, AppRights::C_usAccessResults,
            AppRights::C_usAllowLogout, AppRights::C_usContinue, AppRights::C_usQuitApplication })),
    DDefaultGroups::builtInRow(1,
        AppRights::groupRights(
            { AppRights::C_usAccessResults, AppRights::C_usAllowLogout, AppRights::C_usQuitApplication })),
    DDefaultGroups::builtInRow(2,
        AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usRework, AppRights::C_usAccessResults,
            AppRights::C_usAllowLogout, AppRights::C_usContinue, AppRights::C_usQuitApplication,
            AppRights::C_usAccessConfig, AppRights::C_usAccessMaintenance, AppRights::C_usSkipAbort,
            AppRights::C_usToolsConfig })),
    DDefaultGroups::builtInRow(3,
        AppRights::groupRights(
            { AppRights::C_usAccessMaintenance, AppRights::C_usAllowLogout, AppRights::C_usQuitApplication })),
    DDefaultGroups::builtInRow(4,
        AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usAccessResults,
            AppRights::C_usAccessMaintenance, AppRights::C_usAccessJobManager, AppRights::C_usAccessWorkspace,
            AppRights::C_usAllowLogout, AppRights::C_usSkipAbort, AppRights::C_usContinue, AppRights::C_usRework,
            AppRights::C_usToolsConfig, AppRights::C_usQuitApplication })),
    DDefaultGroups::builtInRow(5, AppRights::groupRights({ AppRights::C_usFullAccess })),
};

// The position is the row number of c_builtInGroups. The escapes keep the accented letters
// independent of the source file's encoding.
const QStringList DBrenmorGroups::c_groupNames = {
    QStringLiteral("Monteur / Technicien"),
    QStringLiteral("Controleur"),
    QStringLiteral("Team Leader / Responsable d'il\u00f4t"),
    QStringLiteral("Equipe MCO / Correspondant m\u00e9trologique"),
    QStringLiteral("M\u00e9thode"),
    QStringLiteral("Administrateur"),
};

DBrenmorGroups::DBrenmorGroups() = default;

QList<QVariantMap> DBrenmorGroups::builtInSeed() const
{
    return c_builtInGroups;
}

QString DBrenmorGroups::getBuiltInGroupName(int value) const
{
    // Six names make 0 to 5 valid; -1 or 6 gives an empty text instead of an access outside the
    // list.
    return value >= 0 && value < c_groupNames.size() ? c_groupNames.at(value) : QString();
}

int DBrenmorGroups::getBuiltInAdminId() const
{
    // Has to stay the number of the row that holds full access.
    return 5;
}

int DBrenmorGroups::getBuiltInControllerId() const
{
    // Differs from the default set, where the controller is row 2, so the number must be asked of
    // the set in use.
    return 1;
}
