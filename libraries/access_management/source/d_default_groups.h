#pragma once

// Internal to the access-control library: the built-in group sets are not
// exported; the station reaches them through the DGroups interface only.

#include <access_management/d_groups.h>

/*!
 * The default built-in group set: operator, expert operator, controller
 * (the controller row 2, ORTQ), maintenance, methods and administrator
 * (row 5, F). Its names are translation identifiers, translated when the
 * groups are seeded.
 */
class DDefaultGroups : public DGroups
{
    Q_OBJECT

public:
    DDefaultGroups();

    static const QList<QVariantMap> c_builtInGroups;

    QList<QVariantMap> builtInSeed() const override;
    QString getBuiltInGroupName(int value) const override;
    int getBuiltInAdminId() const override;
    int getBuiltInControllerId() const override;

    //! The translated name of row \a value of the default and Ravik sets; empty outside 0 to 5.
    static QString translatedGroupName(int value);
    //! The rows of the default set, built at each call (other sets start from them while the library loads).
    static QList<QVariantMap> defaultRows();
    //! One built-in row.
    static QVariantMap builtInRow(int value, const QString &roles);
};
