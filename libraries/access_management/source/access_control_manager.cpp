/*
 * Joins the user list, the station's group set and the automatic logout behind one shared object.
 * Logins are passed to the user list; its change signal comes back here, goes on to listeners and
 * starts or stops the logout timer, whose own signals can end the session. Rights are single
 * letters in the logged user's roles, and the tests for them are made here. The group lists stay
 * empty until loadUsers() has run, and editor mode turns the timer handling off.
 */
#include <access_management/access_control_manager.h>

#include <access_management/access_control_settings.h>
#include <access_management/app_rights.h>
#include "d_brenmor_groups.h"
#include "d_default_groups.h"
#include <access_management/d_groups.h>
#include "d_ravik_groups.h"
#include <utilities/logging/d_utilities_log.h>
#include "logout_timer.h"

#include <QQmlEngine>

#include <algorithm>

namespace {

AccessControlManager *s_instance = nullptr;

// The new object has no parent: the manager keeps it and deletes it in its destructor. Without a
// default label in the switch, a compiler that checks enum switches can point at a set that has no
// case; such a set would end up as the default one.
DGroups *createGroupSet(AccessControlSettings::GroupSet set)
{
    switch (set) {
    case AccessControlSettings::BrenmorGroupSet:
        D_STATIC_LOG(debug) << "Using Brenmor user groups definition";
        return new DBrenmorGroups;
    case AccessControlSettings::RavikGroupSet:
        D_STATIC_LOG(debug) << "Using RAVIK user groups definition";
        return new DRavikGroups;
    case AccessControlSettings::DefaultGroupSet:
        break;
    }
    D_STATIC_LOG(debug) << "Using default user groups definition";
    return new DDefaultGroups;
}

// One wanted letter is enough. Roles "ORTQ" against wanted "JT": J is not there, T is, so the
// result is true. With an empty wantedRoles only full access gives true.
bool holdsAnyOf(const QString &roles, const QString &wantedRoles)
{
    if (roles.contains(AppRights::C_usFullAccess))
        return true;
    return std::any_of(wantedRoles.cbegin(), wantedRoles.cend(), [&roles](QChar right) { return roles.contains(right); });
}

// Whether the logout timer counts for the logged user. Unlike the rights
// test it ignores the access period: the timer's validity check is what
// logs out an account that expired during its session.
bool loggedUserMayLogOut(const DUsers &users)
{
    const QSharedPointer<DUser> user = users.loggedUser();
    return user && holdsAnyOf(user->getRoles(), AppRights::C_usAllowLogout);
}

} // namespace

// Step types are compared exactly, case included. This list names what is allowed, while
// c_longSkipNonAvailable names what is refused, so a type found in neither list has no skip but is
// not barred from the long one.
const QStringList AccessControlManager::c_skipAvailablity = {
    QStringLiteral("digitalInput"),
    QStringLiteral("analogInput"),
    QStringLiteral("digitalOutput"),
    QStringLiteral("message"),
    QStringLiteral("picking"),
    QStringLiteral("photoInput"),
    QStringLiteral("tightening"),
    QStringLiteral("vision"),
    QStringLiteral("labelPrint"),
    QStringLiteral("userInput"),
    QStringLiteral("buttonInput"),
    QStringLiteral("measurement"),
};

const QStringList AccessControlManager::c_longSkipNonAvailable = {
    QStringLiteral("switch"),
    QStringLiteral("subIn"),
    QStringLiteral("subOut"),
    QStringLiteral("link in"),
    QStringLiteral("link out"),
};

// The first call creates the manager and later calls return the same one, whatever name they pass:
// the constructor does not use it.
AccessControlManager *AccessControlManager::getInstance(const QString &name)
{
    if (!s_instance) {
        registerClass();
        s_instance = new AccessControlManager(name);
    }
    return s_instance;
}

void AccessControlManager::registerClass()
{
    // The initialiser of a local static runs once per process, so repeated calls do not register
    // the QML types again.
    static const bool registered = [] {
        // The QML engine takes ownership of the object the callback returns, which is why a new
        // AppRights is made for it instead of sharing one.
        qmlRegisterSingletonType<AppRights>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "AppRights",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new AppRights; });
        DUser::registerClass();
        return true;
    }();
    Q_UNUSED(registered)
}

AccessControlManager::AccessControlManager(const QString &name, QObject *parent)
    : QObject(parent)
    , m_users(nullptr)
    , m_logoutTimer(&LogoutTimer::library())
{
    Q_UNUSED(name)
    connect(m_logoutTimer, &LogoutTimer::logout, this, &AccessControlManager::sltLogout);
    connect(m_logoutTimer, &LogoutTimer::sigValidityCheck, this, &AccessControlManager::sltCheckUserValidity);
    // Direct connections run in the order they were made: listeners of sigCurrentLoggedUserChanged
    // hear of a user before the logout timer is started or stopped for that user.
    connect(&m_users, &DUsers::loggedUserChanged, this, &AccessControlManager::sigCurrentLoggedUserChanged);
    connect(&m_users, &DUsers::loggedUserChanged, this, &AccessControlManager::sltOnLoggedUserChanged);
    connect(&m_users, &DUsers::sigErrorMessage, this, &AccessControlManager::sigErrorMessage);
    connect(&m_users, &DUsers::usersChanged, this, &AccessControlManager::sigUsersChanged);
}

AccessControlManager::~AccessControlManager()
{
    // Null when no users were ever loaded. The deletion is left to the event loop because m_users,
    // which was given the same group set, is destroyed only after this body ends.
    if (m_groups)
        m_groups->deleteLater();
}

bool AccessControlManager::loadUsers(const QJsonObject &configuration, DUser::DateToString dateToString,
    DUser::StringToDate stringToDate)
{
    // The station's group set is read once per process, so a later load
    // refills the same object: users that a configuration without "users"
    // leaves listed keep resolving their groups through it.
    if (!m_groups)
        m_groups = createGroupSet(AccessControlSettings::station().groupSet());
    // A configuration without usable groups is not a failed load: the built-in rows take their
    // place, and the value returned below speaks for the users alone.
    if (!m_groups->loadGroups(configuration)) {
        D_LOG(debug) << "No user groups section in configuration, seeding from built-in"
                     << qPrintable(QStringLiteral("(%1)").arg(m_groups->getErrorMessage()));
        m_groups->seedFromBuiltIn();
    }
    Q_EMIT sigGroupsChanged();
    // Users come after the groups because they resolve their groups through the set passed here,
    // which must be filled by then.
    return m_users.loadUsers(m_groups, configuration, std::move(dateToString), std::move(stringToDate));
}

bool AccessControlManager::saveUsers(QJsonObject &configuration)
{
    // Before the first loadUsers() there is no group set, and only the users are written. The
    // result is that of the users.
    if (m_groups)
        m_groups->saveGroups(configuration);
    return m_users.saveUsers(configuration);
}

bool AccessControlManager::setUserFromId(const QString &id)
{
    return m_users.loginFromId(id);
}

bool AccessControlManager::setUserFromScan(const QString &id)
{
    return m_users.loginFromScan(id);
}

bool AccessControlManager::isLoginWaiting() const
{
    return m_users.isLoginWaiting();
}

bool AccessControlManager::setUserFromNfc(quint64 badge)
{
    // The badge number becomes decimal text without leading zeros: 0x00FF is looked up as "255".
    return m_users.loginFromNfc(QString::number(badge));
}

// Besides loading the user, this sets the flag that makes the timer methods and the validity check
// return without acting. No method here clears it again.
void AccessControlManager::setEditorMode(const QString &userName)
{
    m_users.loadEditorUser(userName);
    m_editorMode = true;
}

QString AccessControlManager::loginErrorMessage() const
{
    return m_users.getErrorMessage();
}

QString AccessControlManager::getUserName() const
{
    const QSharedPointer<DUser> user = m_users.loggedUser();
    return user ? user->publicName() : QString();
}

bool AccessControlManager::isDefaultAdminLogged() const
{
    const QSharedPointer<DUser> user = m_users.loggedUser();
    return user && user->isDefaultAdmin();
}

QString AccessControlManager::getUserGroup() const
{
    const QSharedPointer<DUser> user = m_users.loggedUser();
    return user ? user->getGroup() : QString();
}

bool AccessControlManager::isCurrentUserInDefaultGroup() const
{
    // Groups are compared by name. With nobody logged in and no group set loaded, both names are
    // empty and count as equal.
    return getUserGroup() == (m_groups ? m_groups->getDefaultGroupName() : QString());
}

DGroups *AccessControlManager::getUserGroups() const
{
    return m_groups.data();
}

QVariantList AccessControlManager::getGroups() const
{
    return m_groups ? m_groups->getUsersGroupsModel() : QVariantList();
}

// Only a user with full access gets the administrator groups offered, so that nobody else can hand
// out more rights than their own account could reach.
QVariantList AccessControlManager::getAssignableGroups() const
{
    const QVariantList groups = getGroups();
    if (isLoggedUserAllowed(AppRights::C_usFullAccess))
        return groups;
    QVariantList assignable;
    for (const QVariant &group : groups) {
        // A row without an "isAdmin" entry reads as false and stays in the list.
        if (!group.toMap().value(QStringLiteral("isAdmin")).toBool())
            assignable.append(group);
    }
    return assignable;
}

// The first status depends on the group, the others on the job manager right. A controller gets C,
// anyone else V, also when nobody is logged in. With the right, a controller has C and T, another
// user V, T and C; the last test keeps C from being listed twice for a controller.
QStringList AccessControlManager::sequenceStatusFilter() const
{
    const QSharedPointer<DUser> user = m_users.loggedUser();
    const bool controller =
        user && user->isActiveUser() && m_groups && m_groups->isControllerGroup(user->getRoles());
    QStringList statuses { controller ? AppRights::C_sequenceEditStatusControl : AppRights::C_sequenceEditStatusActive };
    if (isLoggedUserAllowed(AppRights::C_usAccessJobManager)) {
        statuses.append(AppRights::C_sequenceEditStatusTest);
        if (!controller)
            statuses.append(AppRights::C_sequenceEditStatusControl);
    }
    return statuses;
}

bool AccessControlManager::longSkipNotAvailable(const QString &stepType) const
{
    return c_longSkipNonAvailable.contains(stepType);
}

void AccessControlManager::setLogoutTimer(const int &minutes)
{
    m_logoutTimer->setTimeout(minutes);
}

bool AccessControlManager::skipAvailable(const QString &stepType) const
{
    return c_skipAvailablity.contains(stepType);
}

// False when nobody is logged in. Several letters in wantedRoles are alternatives, not a set that
// must be held completely.
bool AccessControlManager::isLoggedUserAllowed(const QString &wantedRoles) const
{
    const QSharedPointer<DUser> user = m_users.loggedUser();
    // An expired account keeps no right for the rest of its session.
    return user && user->isActiveUser() && holdsAnyOf(user->getRoles(), wantedRoles);
}

void AccessControlManager::updateLogoutTimer()
{
    if (!m_editorMode)
        m_logoutTimer->restart();
}

void AccessControlManager::pauseLogoutTimer()
{
    if (!m_editorMode)
        m_logoutTimer->pause();
}

void AccessControlManager::resumeLogoutTimer()
{
    if (m_editorMode)
        return;
    // The force flag lets the timer run on for accounts without the logout right; otherwise the
    // logged user must hold that right or full access.
    if (m_forceAutoLogoutForAllUsers || loggedUserMayLogOut(m_users))
        m_logoutTimer->resume();
}

void AccessControlManager::setForceAutoLogoutForAllUsers(bool forceForAll)
{
    m_forceAutoLogoutForAllUsers = forceForAll;
}

void AccessControlManager::logout()
{
    m_users.logout();
}

bool AccessControlManager::restoreDefaultAdminUser()
{
    return m_users.restoreDefaultAdmin();
}

// Loads the user without entering editor mode, so the logout timer keeps being handled, unlike
// after setEditorMode().
void AccessControlManager::loadEditorUser(const QString &userName)
{
    m_users.loadEditorUser(userName);
}

void AccessControlManager::resetMessage()
{
    m_users.resetMessage();
}

void AccessControlManager::sltLogout()
{
    // The automatic logout ends a user's session. With nobody logged in it
    // has nobody to log out, and announces nothing: a run that a plant
    // system started at a station nobody attends goes on.
    if (m_users.loggedUser())
        m_users.logout();
}

// Ends the session of an account that expired while logged in. Until this check comes,
// isLoggedUserAllowed() already refuses that account every right.
void AccessControlManager::sltCheckUserValidity()
{
    if (m_editorMode)
        return;
    const QSharedPointer<DUser> user = m_users.loggedUser();
    if (user && !user->isActiveUser())
        m_users.logout();
}

void AccessControlManager::sltOnLoggedUserChanged(const QString &userName)
{
    if (m_editorMode)
        return;
    // An empty name is the sign of a logout. For a login the timer starts only if the account's
    // roles hold the logout right or full access.
    if (userName.isEmpty())
        m_logoutTimer->stop();
    else if (loggedUserMayLogOut(m_users))
        m_logoutTimer->start();
}
