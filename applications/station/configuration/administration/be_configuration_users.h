#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AccessControlManager;
class DUser;
class DUsers;
class OLM_DUser;

/*!
 * The back-end of the users page (QML type "BeConfigurationUsers" of the
 * module "App" 1.0): a thin facade on the user list of the access-control
 * manager, which owns the users, the selection, the edition copy of a user,
 * the rules on who may edit or delete whom, and the error text. It adds no
 * rule of its own: it forwards the page's calls, relays the list's signals
 * and reports the end of every edition with sigEditionDone().
 *
 * Without access control every slot does nothing and the properties read
 * null, -1, false and empty. Runs on the main thread.
 */
class BeConfigurationUsers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OLM_DUser *usersModel READ usersModel NOTIFY usersModelChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentUserChanged)
    Q_PROPERTY(bool isCurrentUserEditable READ isCurrentUserEditable NOTIFY userRightsChanged)
    Q_PROPERTY(bool isCurrentUserDeletable READ isCurrentUserDeletable NOTIFY userRightsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY sigErrorMessage)
    Q_PROPERTY(int C_InvalidIndex READ invalidIndex CONSTANT)

public:
    //! Works on the users of the station's access-control manager.
    explicit BeConfigurationUsers(QObject *parent = nullptr);
    //! Works on the users of \a accessControl, which may be null.
    explicit BeConfigurationUsers(AccessControlManager *accessControl, QObject *parent = nullptr);

    //! Registers the user list's types, then this type, in "App" 1.0, once per process.
    static void registerClass();

    OLM_DUser *usersModel() const;
    int currentIndex() const;
    bool isCurrentUserEditable() const;
    bool isCurrentUserDeletable() const;
    QString errorMessage() const;
    static int invalidIndex() { return -1; }

public Q_SLOTS:
    void selectUser(int index);
    //! Clears the selection and starts the edition of a new user (sigEditUser).
    void addUser();
    //! Starts the edition of a copy of the selected user, when the logged user may edit it.
    void editUser();
    void deleteUser();
    //! Commits the edition; after a change the edited (or the added) user is selected.
    void validEdition();
    //! Drops the edition copy.
    void abortEdition();

Q_SIGNALS:
    //! An edition started on \a userObject, which the edit popup shows.
    void sigEditUser(DUser *userObject);
    void sigEditionDone(bool changesOccurred);
    void usersModelChanged();
    void currentUserChanged();
    void userRightsChanged();
    void sigErrorMessage();

private:
    void rememberEditedUser(DUser *user);
    //! Selects the user the edition committed; the list's own choice when it cannot be found.
    void selectCommittedUser();

    QPointer<DUsers> m_users;
    // The user under edition: the list keeps users in name order, so the
    // committed user is found again by its identifier, not by its row.
    QPointer<DUser> m_editedUser;
    QString m_editedUserId;
};
