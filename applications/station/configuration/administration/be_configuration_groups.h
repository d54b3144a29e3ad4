#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class AccessControlManager;
class DGroups;
class DUser;

/*!
 * The back-end of the user groups page (QML type "BeConfigurationGroups" of
 * the module "App" 1.0): create, rename and delete groups, grant and
 * withdraw their rights, and restore the built-in groups.
 *
 * It owns no group data. It works on the group list and the user list of
 * the access-control manager and keeps only the selected row, a revision
 * counter that makes the page re-read its check marks, and the text of the
 * last refusal. Groups live in the system configuration: the page marks the
 * configuration as changed on sigGroupsModified().
 *
 * The rights of the logged user are checked here, not only by what the
 * page shows: every modifying slot is refused with "Access denied" unless
 * the logged user holds "G" (or "F"), and granting or withdrawing "F", as
 * well as restoring the built-in groups (which bring an administrator group
 * back), need "F" itself. Otherwise a holder of "G" could make their own
 * group an administrator group.
 *
 * Every modifying slot clears errorMessage first and sets it on refusal;
 * a refusal leaves the group list unchanged (but a deletion whose final
 * removal is refused keeps its users moved). Runs on the main thread.
 */
class BeConfigurationGroups : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList groupsModel READ groupsModel NOTIFY groupsChanged)
    Q_PROPERTY(QStringList groupsNames READ groupsNames NOTIFY groupsChanged)
    Q_PROPERTY(int selectedGroupIndex READ selectedGroupIndex WRITE setSelectedGroupIndex NOTIFY selectedGroupChanged)
    Q_PROPERTY(QString selectedGroupName READ selectedGroupName NOTIFY selectedGroupChanged)
    Q_PROPERTY(QString selectedGroupRoles READ selectedGroupRoles NOTIFY selectedGroupChanged)
    Q_PROPERTY(bool isSelectedGroupAdmin READ isSelectedGroupAdmin NOTIFY selectedGroupChanged)
    Q_PROPERTY(bool canDeleteSelectedGroup READ canDeleteSelectedGroup NOTIFY selectedGroupChanged)
    Q_PROPERTY(bool canEditSelectedGroup READ canEditSelectedGroup NOTIFY selectedGroupChanged)
    Q_PROPERTY(QVariantList rightsModel READ rightsModel NOTIFY rightsChanged)
    Q_PROPERTY(QStringList rightsLabels READ rightsLabels NOTIFY rightsChanged)
    Q_PROPERTY(int rightsRevision READ rightsRevision NOTIFY rightsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    //! The letters of the rights the page offers, in the order it shows them.
    static const QString c_rightLetters;

    //! Works on the groups of the station's access-control manager.
    explicit BeConfigurationGroups(QObject *parent = nullptr);
    //! Works on the groups of \a accessControl, which may be null (every operation then fails).
    explicit BeConfigurationGroups(AccessControlManager *accessControl, QObject *parent = nullptr);

    //! Registers the type in "App" 1.0, once per process.
    static void registerClass();

    QVariantList groupsModel() const;
    QStringList groupsNames() const;
    int selectedGroupIndex() const { return m_selectedGroupIndex; }
    void setSelectedGroupIndex(int index);
    QString selectedGroupName() const;
    QString selectedGroupRoles() const;
    bool isSelectedGroupAdmin() const;
    bool canDeleteSelectedGroup() const;
    bool canEditSelectedGroup() const;
    QVariantList rightsModel() const;
    QStringList rightsLabels() const;
    int rightsRevision() const { return m_rightsRevision; }
    QString errorMessage() const { return m_errorMessage; }

public Q_SLOTS:
    //! Adds a group; it becomes the selected one.
    bool addGroup(const QString &name, const QString &roles);
    bool renameGroup(const QString &newName);
    //! Moves the selected group's users into \a reassignToGroupId, then removes the group.
    bool deleteSelectedGroup(const QString &reassignToGroupId);
    //! Grants the right \a rightCode (one letter) to the selected group, or withdraws it.
    bool toggleRight(const QString &rightCode);
    bool toggleRightAtIndex(int index);
    bool isRightCheckedAtIndex(int index) const;
    //! Rebuilds the built-in groups and puts every user into the group that best fits their former rights.
    bool restoreFactoryDefaults();
    //! Every group but the selected one, as maps {"id", "name"}, in list order.
    QVariantList getReassignCandidates() const;
    int countUsersInSelectedGroup() const;
    QString getRightDescription(const QString &rightCode) const;

Q_SIGNALS:
    void groupsChanged();
    void selectedGroupChanged();
    void rightsChanged();
    void errorMessageChanged();
    //! After every successful modification.
    void sigGroupsModified();

private:
    void refresh();
    QVariantMap selectedGroup() const;
    QString selectedGroupId() const;
    //! Clears the message and checks that the group list exists and the logged user may change it.
    bool beginModification(bool needsFullAccess = false);
    bool fail(const QString &message);
    bool failFromGroups();
    void clearError();
    void selectAndAnnounce(int index);
    //! Puts every user of the group \a groupId into \a targetGroupId (the same id re-reads its rights).
    void moveUsers(const QString &groupId, const QString &targetGroupId);
    bool loggedUserIsInGroup(const QString &groupId) const;
    QList<QSharedPointer<DUser>> stationUsers() const;

    QPointer<AccessControlManager> m_accessControl;
    QPointer<DGroups> m_groups;
    int m_selectedGroupIndex = -1;
    int m_rightsRevision = 0;
    QString m_errorMessage;
};
