#pragma once

#include <access_management/accessguard_global.h>
#include <access_management/d_user.h>
#include <access_management/d_users.h>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DGroups;
class LogoutTimer;

/*!
 * The access-control object of the process: the station's users and user
 * groups, the login and logout of operators, and the rights test.
 *
 * One instance lives for the whole run (getInstance()); QML reaches it as
 * the context property \c accessControlManager. loadUsers() builds the
 * group object of the built-in set that the station settings select
 * (AccessControlSettings), loads the "userGroups" array (seeding the set
 * when it is missing) and then the "users" array.
 *
 * Rights are single letters (AppRights): isLoggedUserAllowed() grants a
 * request when the logged user holds "F" or any one of the requested
 * letters, and refuses everything while the logged user's access period is
 * over, even before the periodic validity check logs them out (the status
 * filter and the assignable groups follow it; the logout timer does not,
 * so that the check still comes).
 *
 * The manager also drives the library's logout timer: a login of a user
 * holding "L" starts it, activity restarts it, pages pause and resume it,
 * its time-out logs the user out (with nobody logged in it does nothing,
 * and announces nothing), and its validity check logs out a user whose
 * access has expired. In editor mode the timer is left alone.
 *
 * Everything runs on the main thread, without locks.
 */
class ACCESSGUARD_EXPORT AccessControlManager : public QObject
{
    Q_OBJECT
    /*!
     * The logged user's name as screens, results, sequence files and the plant
     * see it: "default administrator" for the default administrator, whose
     * name is its only credential (DUser::publicName()).
     */
    Q_PROPERTY(QString userName READ getUserName NOTIFY sigCurrentLoggedUserChanged)
    //! Whether the default administrator is logged in, so that a screen can name it in its own language.
    Q_PROPERTY(bool defaultAdminLogged READ isDefaultAdminLogged NOTIFY sigCurrentLoggedUserChanged)
    Q_PROPERTY(bool isCurrentUserInDefaultGroup READ isCurrentUserInDefaultGroup NOTIFY sigCurrentLoggedUserChanged)
    Q_PROPERTY(QString loginErrorMessage READ loginErrorMessage NOTIFY sigErrorMessage)
    Q_PROPERTY(DUsers *users READ users NOTIFY sigUsersChanged FINAL)
    Q_PROPERTY(QVariantList groups READ getGroups NOTIFY sigGroupsChanged FINAL)
    Q_PROPERTY(QVariantList assignableGroups READ getAssignableGroups NOTIFY sigGroupsChanged FINAL)

public:
    //! The step types on which the operator may skip the current step.
    static const QStringList c_skipAvailablity;
    //! The step types that a multi-step skip does not offer as stops.
    static const QStringList c_longSkipNonAvailable;

    //! The one instance, made (and the QML types registered) at the first call; \a name has no effect.
    static AccessControlManager *getInstance(const QString &name);
    //! Registers the AppRights singleton and the DUser type in the QML module "App" 1.0, once per process.
    static void registerClass();

    //! Only getInstance() makes the station's manager; tests may make their own.
    explicit AccessControlManager(const QString &name, QObject *parent = nullptr);
    ~AccessControlManager() override;

    /*!
     * Loads the groups and then the users of \a configuration; the result
     * is that of DUsers::loadUsers(). The converters go to every user
     * record unchanged.
     */
    bool loadUsers(const QJsonObject &configuration, DUser::DateToString dateToString,
        DUser::StringToDate stringToDate);
    //! Writes the groups and the users into \a configuration; the result is that of the users.
    bool saveUsers(QJsonObject &configuration);

    bool setUserFromId(const QString &id);
    /*!
     * Logs in by a scanned code \a id that goes on as text when it logs
     * nobody in (DUsers::loginFromScan()): never waited for nor counted.
     */
    bool setUserFromScan(const QString &id);
    //! Whether refused logins make the next one wait: it would not be tried now.
    bool isLoginWaiting() const;
    //! Logs in (or out) by the badge \a badge, looked up as its decimal text.
    bool setUserFromNfc(quint64 badge);
    //! Loads and logs in the editor user, then leaves the logout timer alone for the rest of the run.
    void setEditorMode(const QString &userName);

    QString loginErrorMessage() const;
    QString getUserName() const;
    bool isDefaultAdminLogged() const;
    QString getUserGroup() const;
    bool isCurrentUserInDefaultGroup() const;
    DGroups *getUserGroups() const;
    QVariantList getGroups() const;
    QVariantList getAssignableGroups() const;
    DUsers *users() { return &m_users; }

    //! The sequence edit statuses the logged user may work with.
    QStringList sequenceStatusFilter() const;
    bool longSkipNotAvailable(const QString &stepType) const;

    //! Sets the logout time-out in minutes; 0 or less disables the automatic logout.
    void setLogoutTimer(const int &minutes);

    //! The library's logout timer, for the library's own tests.
    LogoutTimer *logoutTimer() const { return m_logoutTimer; }

    Q_INVOKABLE bool skipAvailable(const QString &stepType) const;
    Q_INVOKABLE bool isLoggedUserAllowed(const QString &wantedRoles) const;
    Q_INVOKABLE void updateLogoutTimer();
    Q_INVOKABLE void pauseLogoutTimer();
    Q_INVOKABLE void resumeLogoutTimer();
    Q_INVOKABLE void setForceAutoLogoutForAllUsers(bool forceForAll);

public Q_SLOTS:
    void logout();
    //! Brings back the default administrator when it is missing; false when the station has none to restore.
    bool restoreDefaultAdminUser();
    void loadEditorUser(const QString &userName);
    void resetMessage();

Q_SIGNALS:
    //! The logged user changed, named as getUserName() names it; empty after a logout.
    void sigCurrentLoggedUserChanged(QString userName);
    void sigErrorMessage();
    void sigUsersChanged();
    void sigGroupsChanged();

private Q_SLOTS:
    void sltLogout();
    void sltCheckUserValidity();
    void sltOnLoggedUserChanged(const QString &userName);

private:
    QPointer<DGroups> m_groups;
    DUsers m_users;
    LogoutTimer *m_logoutTimer;
    bool m_editorMode = false;
    bool m_forceAutoLogoutForAllUsers = false;
};
