#pragma once

// Internal to the access-control library, like every built-in group set.

#include <access_management/d_groups.h>

/*!
 * The Ravik built-in group set: the default set's names and rows, except
 * the controller row 2, which also skips, aborts and reworks (ORTSZQ).
 */
class DRavikGroups : public DGroups
{
    Q_OBJECT

public:
    DRavikGroups();

    static const QList<QVariantMap> c_builtInGroups;

    QList<QVariantMap> builtInSeed() const override;
    QString getBuiltInGroupName(int value) const override;
    int getBuiltInAdminId() const override;
    int getBuiltInControllerId() const override;
};
