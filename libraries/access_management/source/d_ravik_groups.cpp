#include "d_ravik_groups.h"

#include <access_management/app_rights.h>
#include "d_default_groups.h"

namespace {

QList<QVariantMap> ravikRows()
{
    QList<QVariantMap> rows = DDefaultGroups::defaultRows();
    rows[2] = DDefaultGroups::builtInRow(2,
        AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usAccessResults,
            AppRights::C_usToolsConfig, AppRights::C_usSkipAbort, AppRights::C_usRework,
            AppRights::C_usQuitApplication }));
    return rows;
}

} // namespace

const QList<QVariantMap> DRavikGroups::c_builtInGroups = ravikRows();

DRavikGroups::DRavikGroups() = default;

QList<QVariantMap> DRavikGroups::builtInSeed() const
{
    return c_builtInGroups;
}

QString DRavikGroups::getBuiltInGroupName(int value) const
{
    return DDefaultGroups::translatedGroupName(value);
}

int DRavikGroups::getBuiltInAdminId() const
{
    return 5;
}

int DRavikGroups::getBuiltInControllerId() const
{
    return 2;
}
