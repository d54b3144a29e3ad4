#pragma once

// Internal to the access-control library, like every built-in group set.

#include <access_management/d_groups.h>

#include <QStringList>

/*!
 * The Brenmor built-in group set. Its names are fixed texts, never
 * translated; its controller row is row 1, "Controleur" (RLQ).
 */
class DBrenmorGroups : public DGroups
{
    Q_OBJECT

public:
    DBrenmorGroups();

    static const QList<QVariantMap> c_builtInGroups;
    static const QStringList c_groupNames;

    QList<QVariantMap> builtInSeed() const override;
    QString getBuiltInGroupName(int value) const override;
    int getBuiltInAdminId() const override;
    int getBuiltInControllerId() const override;
};
