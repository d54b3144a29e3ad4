#pragma once

#include <access_management/accessguard_global.h>
#include <access_management/d_user.h>
#include <access_management/login_throttle.h>

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class DGroups;

/*!
 * The station's list of users: every DUser of the system configuration, in
 * name order, indexed by staff number and by badge for login.
 *
 * It records who is logged in and which user the editor has selected, runs
 * the edition of one user at a time on a copy, decides whether the logged
 * user may edit or delete the selected one, and keeps a valid administrator
 * in the list, restoring the default administrator when none is valid and
 * the station has a reserved name for it. Every login and logout is a
 * security event (level 5, "USER_CHANGED"), written once the change is
 * made, so that the event carries the user it leaves logged in (nobody
 * after a logout); the default administrator is named there by a neutral
 * label, never by its reserved name.
 *
 * Logins tried at machine speed are slowed down (LoginThrottle): after a
 * few refusals in a row, a login by identifier or badge that comes before
 * its wait is over is not tried, and says how long to wait; the security
 * log says once per series that logins wait ("LOGIN_THROTTLED"). A code
 * scanned that goes on as text when it logs nobody in (loginFromScan()) is
 * neither counted nor waited for.
 *
 * Refusals the operator must see set a message code (getErrorMessage()
 * gives its translated text) and emit sigErrorMessage() when the code takes
 * a new non-zero value. Everything runs on the main thread, unlocked.
 */
class ACCESSGUARD_EXPORT DUsers : public QObject
{
    Q_OBJECT

public:
    enum EnUserMessagesCode {
        CeUmcDefaultAdminRestored = -1,
        CeUmcNone = 0,
        CeUmcUnknownUser = 1,
        CeUmcInvalidData = 2,
        CeUmcUserAccessExpired = 3,
        CeUmcAlreadyExistingUser = 4,
        CeUmcCannotEditOwnAccount = 5,
        CeUmcWaitBeforeLogin = 6,
    };
    Q_ENUM(EnUserMessagesCode)

    explicit DUsers(QObject *parent = nullptr);

    //! Registers the QML types of the user list, once per process.
    static void registerClass();

    //! Replaces the list from the "users" array of \a settings (see the class notes on the administrator).
    bool loadUsers(QPointer<DGroups> groups, const QJsonObject &settings, DUser::DateToString dateToString,
        DUser::StringToDate stringToDate);
    //! Writes the list as the "users" array of \a settings; false, with \a settings untouched, on failure.
    bool saveUsers(QJsonObject &settings);
    //! Makes sure a valid default administrator is listed; false when it cannot be.
    bool restoreDefaultAdmin();
    //! Adds (when new) and logs in the editor user named \a userName.
    bool loadEditorUser(const QString &userName);

    bool loginFromId(const QString &number);
    /*!
     * Logs in the user of the scanned code \a number, which goes on as text
     * when it logs nobody in: a refusal is not counted, and nothing is tried
     * while refused logins make the others wait.
     */
    bool loginFromScan(const QString &number);
    //! Logs in the owner of \a badge, or logs out when that user is the one logged in.
    bool loginFromNfc(const QString &badge);
    bool loginUser(int index, const QString &by);
    //! A refused login: a security event of \a by ("ID", "NFC"), at a bounded rate.
    void refuseLogin(const QString &by, const QString &reason);
    bool logout();

    QSharedPointer<DUser> loggedUser() const;
    QSharedPointer<DUser> selectedUser() const;

    bool selectUser(int index);
    bool unselectUser();
    bool selectEditedUser();
    bool editUser();
    bool editUser(QSharedPointer<DUser> user);
    //! Starts the creation of a new user.
    bool addUser();
    bool stopEdition();
    //! Ends the edition: confirmed with a non-null \a ok (which receives the outcome), cancelled with null.
    bool endUserEdition(bool *ok);
    bool allowEdition() const;
    bool allowDeletion() const;
    bool removeUser();

    bool addUser(QSharedPointer<DUser> user);
    bool delUser(int index);
    void sortAndRebuildIndices();
    bool isDataValueUnique(const QString &key, const QVariant &value, const QString &userId) const;

    bool setError(EnUserMessagesCode code);
    void resetMessage();
    QString getErrorMessage() const;

    OLM_DUser *getUsersModel() { return &m_users; }
    //! What slows logins tried at machine speed down; a test gives it a clock of its own.
    LoginThrottle &loginThrottle() { return m_throttle; }
    //! Whether a login would not be tried now, refused logins making it wait.
    bool isLoginWaiting() const { return m_throttle.waitMs() > 0; }
    int getSelectedIndex() const { return m_selectedIndex; }
    //! The list position of the logged user, -1 for nobody.
    int getLoggedIndex() const { return m_loggedIndex; }

Q_SIGNALS:
    void usersChanged();
    void loggedUserChanged(QString userName);
    void selectedUserChanged();
    void sigEditingUser(DUser *user);
    void sigErrorMessage();

private:
    QSharedPointer<DUser> userAt(int index) const;
    //! Refuses a login \a by an identifier or badge nobody has (false); \a counted: a refusal in a row.
    bool refuseUnknown(const QString &by, bool counted);
    //! loginUser() of an attempt that counts: a refusal makes the next ones wait sooner.
    bool countedLogin(int index, const QString &by);
    //! Whether refused logins make this one wait (it is then refused, untried, with the wait's message).
    bool mustWait();
    //! One more refusal in a row.
    void countRefusal();
    void endRunningEdition();
    void clearSelection();
    void announceLogout();

    QPointer<DGroups> m_groups;
    OLM_DUser m_users;
    QMap<QString, int> m_usersByNumber;
    QMap<QString, int> m_usersByBadge;
    int m_selectedIndex = -1;
    int m_loggedIndex = -1;
    QSharedPointer<DUser> m_editedUser;
    DUser::DateToString m_dateToString;
    DUser::StringToDate m_stringToDate;
    EnUserMessagesCode m_messageCode = CeUmcNone;
    DUser::UniquenessTest m_isUnique;
    LoginThrottle m_throttle;
};
