#pragma once

#include <access_management/accessguard_global.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QJsonObject;

/*!
 * The user groups of the station: named bundles of rights to which users
 * are assigned by group identifier.
 *
 * A group record is a QVariantMap with "id" (text), "name" (display name,
 * never empty), "roles" (a role string, see AppRights), "value" (its
 * position in the list), "isAdmin" and "isBuiltIn". The list is kept in
 * name order, compared case-insensitively by case-folded character codes,
 * and every record's "value" is its position.
 *
 * The group object of the station is always one of the built-in group sets,
 * which derive from this class and supply the factory groups through
 * builtInSeed(), getBuiltInGroupName(), getBuiltInAdminId() and
 * getBuiltInControllerId(). The lookups by roles, getDefaultGroupRoles(),
 * getDefaultGroupName() and addGroup() seed the built-in set first when the
 * list is empty; the lookups by identifier never do.
 *
 * The default group is the operators' group: the first group (in list
 * order) whose roles equal those of the set's row 0, else the group with the
 * fewest distinct right letters; in both cases an administrator group or a
 * group holding "F" is taken only when every group is one.
 *
 * Everything runs on the caller's thread; nothing is locked.
 */
class ACCESSGUARD_EXPORT DGroups : public QObject
{
    Q_OBJECT

public:
    DGroups();

    int count() const;
    //! Whether \a roles is not empty after trimming; letters are not validated.
    bool isValidRoles(const QString &roles) const;

    /*!
     * Replaces the list from the array "userGroups" of \a json. False, with
     * the list unchanged, when the key is missing or the array is empty (or
     * not an array); false with an empty list and the message "No valid
     * group in configuration" when no element was usable. Does not signal.
     */
    bool loadGroups(const QJsonObject &json);
    //! Writes the list into "userGroups" of \a json, without "value"; always true.
    bool saveGroups(QJsonObject &json);
    //! Replaces the list by the built-in set with new identifiers, then signals.
    void seedFromBuiltIn();

    //! The group records in list order; an empty list is seeded first.
    QVariantList getUsersGroupsModel();

    int indexOfGroupId(const QString &id) const;
    QVariantMap getGroupById(const QString &id) const;
    QString getRolesById(const QString &id) const;
    QString getNameById(const QString &id) const;
    bool isAdminGroupId(const QString &id) const;

    //! Adds a user group; its identifier, or empty when refused (see getErrorMessage()).
    QString addGroup(const QString &name, const QString &roles);
    bool updateGroup(const QString &id, const QString &name, const QString &roles);
    bool removeGroup(const QString &id);
    //! Seeds the built-in set again and returns the identifiers of the groups it replaced.
    QStringList restoreFactoryDefaults();

    void sortByName();
    void rebuildIndexes();

    QString getGroupIdFromRoles(const QString &roles);
    QString getUserGroupFromRoles(const QString &roles);
    int getUserGroupindexFromRoles(const QString &roles);
    //! The roles of the first group holding every letter of \a letters; the default group's for none.
    QString getRolesOfFirstGroupWithThese(const QString &letters);
    //! The group with exactly \a roles, else the first holding all of them, else the default group.
    QString findBestGroupIdForRoles(const QString &roles);

    virtual QString getDefaultGroupRoles();
    virtual QString getDefaultGroupName();
    virtual bool isAdminGroup(const QString &roles);
    //! Whether \a roles equals exactly the roles of the set's built-in controller row.
    virtual bool isControllerGroup(const QString &roles);

    // What a built-in set says of its factory groups; the base class has none.
    //! The built-in rows, each with "value" (int) and "roles" (text); empty here.
    virtual QList<QVariantMap> builtInSeed() const;
    //! The name of the built-in row \a value; empty here.
    virtual QString getBuiltInGroupName(int value) const;
    //! The value of the built-in administrator row; -1 here.
    virtual int getBuiltInAdminId() const;
    //! The value of the built-in controller row; -1 here.
    virtual int getBuiltInControllerId() const;

    //! The text of the last refusal of add, update or remove, or of a failed load.
    QString getErrorMessage() const;

Q_SIGNALS:
    void sigGroupsChanged();

private:
    int indexOfRoles(const QString &roles);
    int indexOfFirstSupersetOf(const QString &letters);
    int indexOfDefaultGroup();
    QVariantMap recordAt(int index) const;
    QString builtInRolesOf(int value) const;
    void setError(const QString &message);

    QVariantList m_groups;
    QString m_errorMessage;
};
