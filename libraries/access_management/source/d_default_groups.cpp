/*
 * Supplies the default group rows, with names translated on request, and the helpers that other
 * built-in sets use for their own rows. A row holds only a number and its rights; the name is
 * found separately by that number, so the name table and the rows must keep the same order.
 */
#include "d_default_groups.h"

#include <access_management/app_rights.h>

namespace {

// Translation identifiers of the rows 0 to 5.
const char *const c_groupNameIds[] = {
    //% "Operator"
    QT_TRID_NOOP("DAppData_Operator"),
    //% "Expert operator"
    QT_TRID_NOOP("DAppData_Expert_operator"),
    //% "Inspector"
    QT_TRID_NOOP("DAppData_Controller"),
    //% "Maintenance"
    QT_TRID_NOOP("DAppData_Maintenance"),
    //% "Methods"
    QT_TRID_NOOP("DAppData_Methods"),
    //% "Administrator"
    QT_TRID_NOOP("DAppData_Administrator"),
};

} // namespace

const QList<QVariantMap> DDefaultGroups::c_builtInGroups = defaultRows();

DDefaultGroups::DDefaultGroups() = default;

// A function and not just the table, because the order in which static objects of different source
// files are built is not fixed: another set's table can call this before c_builtInGroups exists.
// No row here has the logout right, so with these rights only row 5, through full access, starts
// the logout timer at login.
QList<QVariantMap> DDefaultGroups::defaultRows()
{
    return {
        builtInRow(0, AppRights::groupRights({ AppRights::C_usAccessOperation })),
        builtInRow(1,
            AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usAccessResults,
                AppRights::C_usSkipAbort, AppRights::C_usContinue, AppRights::C_usRework,
                AppRights::C_usQuitApplication })),
        builtInRow(2,
            AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usAccessResults,
                AppRights::C_usToolsConfig, AppRights::C_usQuitApplication })),
        builtInRow(3,
            AppRights::groupRights({ AppRights::C_usAccessResults, AppRights::C_usAccessMaintenance,
                AppRights::C_usToolsConfig, AppRights::C_usQuitApplication })),
        builtInRow(4,
            AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usAccessResults,
                AppRights::C_usAccessMaintenance, AppRights::C_usAccessJobManager, AppRights::C_usAccessWorkspace,
                AppRights::C_usSkipAbort, AppRights::C_usContinue, AppRights::C_usRework, AppRights::C_usToolsConfig,
                AppRights::C_usQuitApplication })),
        builtInRow(5, AppRights::groupRights({ AppRights::C_usFullAccess })),
    };
}

// The list is returned by value, so what a caller changes in its copy leaves the table as it was.
QList<QVariantMap> DDefaultGroups::builtInSeed() const
{
    return c_builtInGroups;
}

QString DDefaultGroups::getBuiltInGroupName(int value) const
{
    return translatedGroupName(value);
}

int DDefaultGroups::getBuiltInAdminId() const
{
    // Must match the row with full access in defaultRows().
    return 5;
}

int DDefaultGroups::getBuiltInControllerId() const
{
    // The row whose name is "Inspector" in the source text, though its identifier says controller.
    return 2;
}

QString DDefaultGroups::translatedGroupName(int value)
{
    // Looked up at each call: the names follow the catalogue of the moment.
    constexpr int count = int(sizeof(c_groupNameIds) / sizeof(c_groupNameIds[0]));
    // The count follows the table, now six, so 5 is the last row with a name and 6 gives an empty
    // text. Without a translation for an identifier, qtTrId() returns the identifier itself.
    return value >= 0 && value < count ? qtTrId(c_groupNameIds[value]) : QString();
}

// The keys "value" and "roles" are the form in which every built-in row is handed over;
// builtInRow(0, "O") gives value 0 with roles "O".
QVariantMap DDefaultGroups::builtInRow(int value, const QString &roles)
{
    return QVariantMap { { QStringLiteral("value"), value }, { QStringLiteral("roles"), roles } };
}
