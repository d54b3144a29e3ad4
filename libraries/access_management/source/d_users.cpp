/*
 * Keeps a list of users sorted by name, loads it from and saves it to JSON, and runs login,
 * logout, selection, edition and deletion on it. Two maps lead from a number or badge to a
 * position in the list, and the logged and selected users are positions too, so each change to the
 * list must bring all four back in step. A login is held against the throttle, looks up its
 * position and ends in loginUser(). An edition works on a separate DUser until endUserEdition()
 * takes it over. Outcomes are kept as one message code that getErrorMessage() puts into words.
 */
#include <access_management/d_users.h>

#include <access_management/access_control_settings.h>
#include <access_management/app_rights.h>
#include <access_management/d_groups.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

#include <QJsonArray>

#include <algorithm>

namespace {

const QString c_users = QStringLiteral("users");
const QString c_securityCategory = QStringLiteral("USER_CHANGED");
constexpr int c_securityLevel = 5;
const QString c_refusalCategory = QStringLiteral("LOGIN_REFUSED");
constexpr int c_refusalLevel = 4;
const QString c_throttleCategory = QStringLiteral("LOGIN_THROTTLED");

// A null user holds no right, so callers may pass the result of loggedUser() or selectedUser()
// untested.
bool holdsFullAccess(const QSharedPointer<DUser> &user)
{
    return user && user->getRoles().contains(AppRights::C_usFullAccess);
}

// The user must not be null: callers test that first. A reserved name or a reserved number is
// enough here, whereas restoreDefaultAdmin() wants both before it takes an entry for the default
// administrator.
bool isDefaultAdmin(const QSharedPointer<DUser> &user)
{
    return DUser::isReservedName(user->getName()) || DUser::isReservedName(user->getMatricule());
}

// Lowers by one every position above the removed one.
void closeGap(QMap<QString, int> &positions, int removed)
{
    for (auto position = positions.begin(); position != positions.end(); ++position) {
        if (position.value() > removed)
            --position.value();
    }
}

} // namespace

// m_isUnique is handed to every user created here, so that a record can check a value against the
// whole list through isDataValueUnique(). It holds the list by QPointer, which turns null when the
// list is destroyed.
DUsers::DUsers(QObject *parent)
    : QObject(parent)
    // Records may outlive the list (QML holds them too): theirs is then the only value left.
    , m_isUnique([list = QPointer<DUsers>(this)](const QString &key, const QVariant &value, const QString &userId) {
        return !list || list->isDataValueUnique(key, value, userId);
    })
{
}

void DUsers::registerClass()
{
    DUser::registerClass();
}

// The groups and the two date converters are kept, because users created later by addUser(),
// restoreDefaultAdmin() and loadEditorUser() are given the same ones. This call therefore comes
// before those.
bool DUsers::loadUsers(QPointer<DGroups> groups, const QJsonObject &settings, DUser::DateToString dateToString,
    DUser::StringToDate stringToDate)
{
    m_groups = groups;
    m_dateToString = std::move(dateToString);
    m_stringToDate = std::move(stringToDate);

    bool result = false;
    bool noValidAdmin = true;
    // Without the users key the present list stays as it is and the result is false. With the key
    // the list is replaced, even by an empty array.
    if (settings.contains(c_users)) {
        const QJsonArray array = settings.value(c_users).toArray();
        // The users of the earlier list are gone, and with them the
        // logged and selected positions.
        m_users.clear();
        m_usersByNumber.clear();
        m_usersByBadge.clear();
        m_loggedIndex = -1;
        m_selectedIndex = -1;
        if (array.isEmpty()) {
            D_LOG(critical) << "None user defined => create default one";
        } else {
            result = true;
            for (int i = 0; i < array.size(); ++i) {
                const QJsonValue element = array.at(i);
                if (!element.isObject()) {
                    D_LOG(warning) << "DUsers::loadUsers() - Invalid JSON: users array contains non-object at index"
                                   << i << ", type:" << int(element.type());
                    continue;
                }
                // An entry has to pass three steps before it is listed: it is a JSON object,
                // createFromJson() makes a user of it, and that user is valid. A failure skips the
                // one entry and the loop goes on with the next.
                const QSharedPointer<DUser> user = DUser::createFromJson(
                    element.toObject(), m_dateToString, m_stringToDate, m_isUnique, m_groups);
                if (!user) {
                    D_LOG(critical) << "DUsers::loadFromJson: Failed to create user from JSON";
                    result = false;
                    continue;
                }
                if (!user->isValidUser()) {
                    D_LOG(critical) << "ERROR: Configuration file contains invalid user:" << DUser::logSafe(user->getName())
                                    << ", error =" << DUser::logSafe(user->getErrorMessage());
                    result = false;
                    continue;
                }
                result = addUser(user);
                if (user->isValidAdmin())
                    noValidAdmin = false;
            }
        }
    }
    // The flag starts as true, so this also runs when the users key is missing or its array is
    // empty. The outcome does not reach the result: an empty array returns false even when the
    // default administrator was added.
    if (noValidAdmin)
        restoreDefaultAdmin();
    sortAndRebuildIndices();
    return result;
}

// An empty list is refused, so it cannot replace the users already held in the settings.
bool DUsers::saveUsers(QJsonObject &settings)
{
    if (m_users.m_items.isEmpty()) {
        D_LOG(critical) << "DUsers::saveUsers() - Cannot save: users model is empty";
        return false;
    }
    // The array is completed before the settings are touched: if the third of five users fails to
    // convert, the settings still hold their earlier users.
    QJsonArray array;
    for (const QSharedPointer<DUser> &user : qAsConst(m_users.m_items)) {
        if (!user || !user->appendToJsonArray(array)) {
            D_LOG(critical) << "DUsers::saveUsers() - Failed to convert user to JSON:"
                            << (user ? DUser::logSafe(user->getName()) : QString()) << "- Aborting save (rollback)";
            return false;
        }
    }
    settings.insert(c_users, array);
    if (!settings.contains(c_users)) {
        D_LOG(critical) << "DUsers::saveUsers() - Failed to write users array to settings object";
        return false;
    }
    return true;
}

// Makes sure that a valid administrator with both the reserved name and the reserved number is
// listed. It returns true when one already is or has just been added, and false when the station
// gives no name for him or he cannot be created or added.
bool DUsers::restoreDefaultAdmin()
{
    if (!AccessControlSettings::station().hasDefaultAdminName()) {
        const QString key = AccessControlSettings::c_group + QLatin1Char('/') + AccessControlSettings::c_keyDefaultAdminName;
        D_LOG(warning) << qPrintable(QStringLiteral("WARNING: The station setting %1 is missing: no default "
                                                    "administrator is created or restored")
                                         .arg(key));
        return false;
    }
    const QList<QSharedPointer<DUser>> &users = m_users.m_items;
    for (int i = 0; i < users.size(); ++i) {
        const QSharedPointer<DUser> &user = users.at(i);
        // The reserved name with another number marks a damaged entry. It goes before the search
        // below, which would not accept it as the default administrator.
        if (user && DUser::isReservedName(user->getName()) && !DUser::isReservedName(user->getMatricule())) {
            D_LOG(critical) << "ERROR: Corrupted default administrator entry with number"
                            << DUser::logSafe(user->getMatricule()) << "is deleted";
            // delUser() shortens the list that is being walked and ends the life of the element
            // behind the reference user, so the loop must stop here.
            delUser(i);
            break;
        }
    }
    const bool listed = std::any_of(users.cbegin(), users.cend(), [](const QSharedPointer<DUser> &user) {
        return user && DUser::isReservedName(user->getName()) && DUser::isReservedName(user->getMatricule())
            && user->isValidAdmin();
    });
    if (listed)
        return true;

    const QSharedPointer<DUser> admin = DUser::createDefaultAdmin(m_dateToString, m_stringToDate, m_isUnique, m_groups);
    if (!admin)
        return false;
    if (!addUser(admin)) {
        D_LOG(critical) << "ERROR: Failed to restore the default administrator";
        return false;
    }
    // Set after addUser(), which resets the code to CeUmcNone when it succeeds and would wipe this
    // message.
    setError(CeUmcDefaultAdminRestored);
    return true;
}

bool DUsers::loadEditorUser(const QString &userName)
{
    const QSharedPointer<DUser> editor =
        DUser::createEditorUser(userName, m_dateToString, m_stringToDate, m_isUnique, m_groups);
    if (!editor) {
        D_LOG(critical) << "DUsers::loadEditorUser() - Failed to create the editor user";
        return false;
    }
    // The user has to be listed first, because loginFromId() finds him through the number map. He
    // is looked up there by his name, so the login needs a user whose number equals that name. The
    // return value tells only whether he was added, not whether the login worked.
    const bool added = addUser(editor);
    loginFromId(editor->getName());
    return added;
}

bool DUsers::loginFromId(const QString &number)
{
    // Badge-only users are indexed under the empty number: typing nothing
    // must not log one of them in. Nothing typed is no attempt either.
    if (number.isEmpty()) {
        setError(CeUmcUnknownUser);
        return false;
    }
    // Tested before the lookup: an attempt made during the wait is not counted as a further
    // refusal, so it does not lengthen the wait, and the answer is the same for known and unknown
    // numbers.
    if (mustWait())
        return false;
    const auto found = m_usersByNumber.constFind(number);
    if (found == m_usersByNumber.cend())
        return refuseUnknown(QStringLiteral("ID"), true);
    return countedLogin(found.value(), QStringLiteral("ID"));
}

bool DUsers::loginFromScan(const QString &number)
{
    // The code goes on as text when it logs nobody in: neither waited for
    // nor counted, and not tried while the refused logins make others wait.
    if (number.isEmpty() || m_throttle.waitMs() > 0)
        return false;
    // An unknown code or an expired user is still logged and sets the message code here; only the
    // throttle is left alone. A successful login does end a series of refusals, as it does for the
    // other ways in.
    const auto found = m_usersByNumber.constFind(number);
    if (found == m_usersByNumber.cend())
        return refuseUnknown(QStringLiteral("ID"), false);
    const bool loggedIn = loginUser(found.value(), QStringLiteral("ID"));
    if (loggedIn)
        m_throttle.accepted();
    return loggedIn;
}

bool DUsers::loginFromNfc(const QString &badge)
{
    if (mustWait())
        return false;
    // Users without a badge are not entered in this map, so an empty badge finds nobody and is
    // refused as unknown, without the separate test that loginFromId() needs.
    const auto found = m_usersByBadge.constFind(badge);
    if (found == m_usersByBadge.cend())
        return refuseUnknown(QStringLiteral("NFC"), true);
    // The badge of the user who is already logged in works as a switch and logs him out. With
    // nobody logged in the index is -1, which no position in the map equals.
    if (found.value() == m_loggedIndex)
        return logout();
    return countedLogin(found.value(), QStringLiteral("NFC"));
}

// Always returns false, so that a login method can return its result directly. The refusal is
// logged before it is counted, which puts its event ahead of the throttle event that
// countRefusal() may write.
bool DUsers::refuseUnknown(const QString &by, bool counted)
{
    refuseLogin(by, by == QLatin1String("NFC") ? QStringLiteral("no user has the badge given")
                                               : QStringLiteral("no user has the identifier given"));
    if (counted)
        countRefusal();
    setError(CeUmcUnknownUser);
    return false;
}

// Success ends the series of refusals. A failure, which loginUser() reports for an expired or
// missing user, counts towards the next wait just like an unknown number.
bool DUsers::countedLogin(int index, const QString &by)
{
    const bool loggedIn = loginUser(index, by);
    if (loggedIn)
        m_throttle.accepted();
    else
        countRefusal();
    return loggedIn;
}

bool DUsers::mustWait()
{
    if (m_throttle.waitMs() <= 0)
        return false;
    // Not tried: the right badge waits like any other.
    setError(CeUmcWaitBeforeLogin);
    // setError() stays silent when the code is already CeUmcWaitBeforeLogin, yet the seconds in
    // the text have changed since. This signal makes listeners read the text again.
    Q_EMIT sigErrorMessage();
    return true;
}

void DUsers::countRefusal()
{
    if (!m_throttle.refused())
        return;
    // Once a series: the waits that follow are its consequence.
    securityLog(c_refusalLevel, c_throttleCategory,
        QStringLiteral("%1 refused logins in a row: each further login waits longer, %2 s at first")
            .arg(m_throttle.refusalsInARow())
            .arg(LoginThrottle::c_firstWaitMs / 1000));
}

// The last step of every login. It replaces whoever was logged in without a logout() in between,
// so listeners get one loggedUserChanged with the new name. The position must be current, that is,
// taken from the maps since the list last changed.
bool DUsers::loginUser(int index, const QString &by)
{
    const QSharedPointer<DUser> user = userAt(index);
    if (!user || !user->isActiveUser()) {
        refuseLogin(by, QStringLiteral("the access of %1 has expired").arg(user ? DUser::logSafe(user->getName()) : QString()));
        setError(CeUmcUserAccessExpired);
        return false;
    }
    // The groups are held by a QPointer and may be gone; the event then names an empty group and
    // the login still goes through.
    const QString group = m_groups ? m_groups->getUserGroupFromRoles(user->getRoles()) : QString();
    // Logged in before the event is written: the event names the new user and group.
    m_loggedIndex = index;
    securityLog(c_securityLevel, c_securityCategory,
        QStringLiteral("Logged user changed to ") + DUser::logSafe(user->getName()) + QStringLiteral("(ID=")
            + user->getId() + QStringLiteral(", Group=") + DUser::logSafe(group) + QStringLiteral(") by ") + by
            + QLatin1Char('.'));
    Q_EMIT loggedUserChanged(user->publicName());
    setError(CeUmcNone);
    return true;
}

void DUsers::refuseLogin(const QString &by, const QString &reason)
{
    // What was typed or read is never written: it may be a password given in the wrong field.
    securityLogBounded(c_refusalLevel, c_refusalCategory, QStringLiteral("login by %1").arg(by),
        QStringLiteral("Login refused: ") + reason + QLatin1Char('.'));
}

// Also succeeds with nobody logged in: no event is written then, but the signal is still sent and
// the message code cleared.
bool DUsers::logout()
{
    if (const QSharedPointer<DUser> user = loggedUser()) {
        // Logged out before the event is written: the event names nobody as
        // the user left logged in; its text names the one who left.
        m_loggedIndex = -1;
        securityLog(c_securityLevel, c_securityCategory,
            QStringLiteral("Current user ") + DUser::logSafe(user->getName()) + QLatin1Char('(') + user->getId()
                + QStringLiteral(") logout."));
    }
    announceLogout();
    setError(CeUmcNone);
    return true;
}

QSharedPointer<DUser> DUsers::loggedUser() const
{
    return userAt(m_loggedIndex);
}

QSharedPointer<DUser> DUsers::selectedUser() const
{
    return userAt(m_selectedIndex);
}

// Takes -1 for no selection or a position in the list: with three users, -1 to 2 are valid. Any
// other index drops the present selection and returns false. Choosing the selected user again
// changes nothing and leaves his edition running.
bool DUsers::selectUser(int index)
{
    const int count = m_users.length();
    if (index < -1 || index >= count) {
        D_LOG(critical) << "DUsers::selectUser() - Invalid index:" << index << ", valid range: -1 to" << count - 1;
        if (m_selectedIndex != -1) {
            endRunningEdition();
            clearSelection();
        }
        return false;
    }
    if (index == m_selectedIndex)
        return true;
    // endUserEdition() writes into whichever user m_selectedIndex names at that moment, so the
    // edition of the user selected until now ends before the index moves.
    if (m_selectedIndex != -1)
        endRunningEdition();
    if (index == -1) {
        clearSelection();
        return true;
    }
    m_selectedIndex = index;
    Q_EMIT selectedUserChanged();
    if (!selectedUser()) {
        D_LOG(critical) << "DUsers::selectUser() - Index" << index
                        << "valid but selectedUser() returned null! Model size=" << count;
    }
    return true;
}

bool DUsers::unselectUser()
{
    selectUser(-1);
    return true;
}

// Announces nothing when a user is already selected, as selectUser() returns at once for the same
// index. Otherwise the last row is taken; in an empty list that gives -1, which is also accepted.
bool DUsers::selectEditedUser()
{
    return selectUser(m_selectedIndex != -1 ? m_selectedIndex : m_users.length() - 1);
}

// Starts an edition of the selected user on a copy from cloneToEdit(), so that the listed user
// keeps his data until endUserEdition() takes the copy over. A second call during an edition is
// refused and leaves the running one alone.
bool DUsers::editUser()
{
    if (m_selectedIndex == -1 || m_editedUser)
        return false;
    if (!allowEdition()) {
        const QSharedPointer<DUser> selected = selectedUser();
        // Editing oneself is refused with a message of its own; every other refusal by
        // allowEdition() is reported as invalid data.
        setError(selected && selected == loggedUser() ? CeUmcCannotEditOwnAccount : CeUmcInvalidData);
        return false;
    }
    const QSharedPointer<DUser> selected = selectedUser();
    if (!selected) {
        D_LOG(critical) << "DUsers::editUser() - selectedUser() returned null for index" << m_selectedIndex
                        << ", Model size=" << m_users.length();
        return false;
    }
    const QSharedPointer<DUser> copy = selected->cloneToEdit();
    if (!copy) {
        D_LOG(critical) << "DUsers::editUser() - Failed to clone user for edition (cloneToEdit returned null)";
        return false;
    }
    return editUser(copy);
}

bool DUsers::editUser(QSharedPointer<DUser> user)
{
    // Another edition is closed first, so listeners get sigEditingUser(nullptr) before the new
    // user. A null user therefore also ends a running edition, and then returns false.
    if (m_editedUser && m_editedUser != user)
        stopEdition();
    if (!user)
        return false;
    m_editedUser = user;
    Q_EMIT sigEditingUser(user.data());
    return true;
}

bool DUsers::addUser()
{
    // endUserEdition() takes an empty selection as the sign that a user is being created. With a
    // selection left in place, the new data would go into the selected user instead.
    if (m_selectedIndex != -1) {
        endRunningEdition();
        clearSelection();
    }
    return editUser(DUser::createNewOne(m_dateToString, m_stringToDate, m_isUnique, m_groups));
}

// Drops the edited user without taking over his data. It also resets the message code, so a
// message that must outlast the edition has to be set after this call.
bool DUsers::stopEdition()
{
    m_editedUser.reset();
    Q_EMIT sigEditingUser(nullptr);
    setError(CeUmcNone);
    return true;
}

// A null ok cancels the edition. Otherwise the return value tells whether the edition was carried
// through and *ok whether the data was accepted: for a selected user the method returns true with
// *ok false when updateFromEdition() returns false.
bool DUsers::endUserEdition(bool *ok)
{
    if (!ok)
        return stopEdition();
    if (!m_editedUser) {
        D_LOG(critical) << "DUsers::endUserEdition() - m_editedUser is null! Cannot validate edition";
        return false;
    }
    const QSharedPointer<DUser> logged = loggedUser();
    // A logged user without full access cannot give it to someone else. This edition is closed,
    // unlike a failed creation below, which stays open for correction.
    if (logged && !holdsFullAccess(logged) && holdsFullAccess(m_editedUser)) {
        setError(CeUmcInvalidData);
        *ok = false;
        stopEdition();
        return false;
    }
    if (m_selectedIndex == -1) {
        // A second reference is needed, as stopEdition() releases m_editedUser.
        const QSharedPointer<DUser> created = m_editedUser;
        if (!addUser(created)) {
            // The edition goes on so that the operator can correct the data.
            setError(CeUmcInvalidData);
            *ok = false;
            return false;
        }
        created->endCreation();
        stopEdition();
        *ok = true;
        return true;
    }
    const QSharedPointer<DUser> selected = selectedUser();
    if (!selected) {
        D_LOG(critical) << "DUsers::endUserEdition() - selectedUser() returned null for index" << m_selectedIndex;
        return false;
    }
    const bool changed = selected->updateFromEdition(m_editedUser);
    // Name, number and badge decide the order and the two maps, so both are renewed before
    // anything looks a user up again, whether or not the update reported a change.
    sortAndRebuildIndices();
    *ok = changed;
    stopEdition();
    return true;
}

// The default administrator and one's own account can never be edited. Beyond that the logged user
// needs full access or the same group as the selected user.
bool DUsers::allowEdition() const
{
    const QSharedPointer<DUser> selected = selectedUser();
    const QSharedPointer<DUser> logged = loggedUser();
    if (!selected || isDefaultAdmin(selected) || !logged || selected == logged)
        return false;
    // Tested before the groups: a user without full access may not edit one who has it, even
    // within the same group.
    if (holdsFullAccess(selected) && !holdsFullAccess(logged))
        return false;
    return selected->getGroup() == logged->getGroup() || holdsFullAccess(logged);
}

bool DUsers::allowDeletion() const
{
    // Nobody may delete himself. The test also ends the call when nobody is selected and nobody
    // logged in, both indexes being -1.
    if (m_selectedIndex == m_loggedIndex)
        return false;
    const QSharedPointer<DUser> selected = selectedUser();
    const QSharedPointer<DUser> logged = loggedUser();
    // Deleting is a right of the logged user: with nobody logged in, nobody may.
    if (!selected || !logged)
        return false;
    if (holdsFullAccess(selected) && !holdsFullAccess(logged))
        return false;
    // allowEdition() always refuses the default administrator, so he is exempt from it here and
    // may be deleted if the other conditions hold.
    if (!isDefaultAdmin(selected) && !allowEdition())
        return false;
    const QList<QSharedPointer<DUser>> &users = m_users.m_items;
    // At least one other user who can always edit users must remain: if the selected user is the
    // only one, he stays, and if there are two, either may go.
    return std::any_of(users.cbegin(), users.cend(), [&selected](const QSharedPointer<DUser> &user) {
        return user && user != selected && user->canAlwaysEditUsers();
    });
}

bool DUsers::removeUser()
{
    if (!allowDeletion()) {
        setError(CeUmcInvalidData);
        return false;
    }
    // Kept in a local because clearSelection() sets m_selectedIndex to -1 before delUser() needs
    // the position.
    const int position = m_selectedIndex;
    endRunningEdition();
    clearSelection();
    return delUser(position);
}

bool DUsers::addUser(QSharedPointer<DUser> user)
{
    if (!user || !user->isValidUser())
        return false;
    const QString number = user->getMatricule();
    const QString badge = user->getBadge();
    // Maps are searched only for a number or badge that is not empty, so several badge-only users
    // can be listed together. A user with neither is refused under the same code, as no login
    // could find him.
    if ((!number.isEmpty() && m_usersByNumber.contains(number)) || (!badge.isEmpty() && m_usersByBadge.contains(badge))
        || (number.isEmpty() && badge.isEmpty())) {
        setError(CeUmcAlreadyExistingUser);
        return false;
    }
    // Connected only after the checks, so a refused user leaves no connection behind. From here on
    // each change in the record is passed on as usersChanged.
    connect(user.data(), &DUser::sigChanged, this, &DUsers::usersChanged);
    m_users.append(user);
    sortAndRebuildIndices();
    setError(CeUmcNone);
    Q_EMIT usersChanged();
    return true;
}

// Removes the user at a position without asking for rights, which is the task of removeUser(). The
// number map is dealt with first, because its failure ends the call while the list and the badge
// map are still untouched.
bool DUsers::delUser(int index)
{
    if (index < 0 || index >= m_users.length())
        return false;
    const QSharedPointer<DUser> user = userAt(index);
    if (!user) {
        D_LOG(critical) << "DUsers::delUser: User pointer is null at index" << index;
        return false;
    }
    const QString number = user->getMatricule();
    // Every badge-only user shares the empty number, whose entry names only
    // one of them: it goes with that user, and its absence is no fault.
    if (number.isEmpty()) {
        // With badge-only users at 1 and 4, the last one entered by sortAndRebuildIndices() holds
        // the empty number, so it leads to 4. Deleting 1 leaves that entry, which closeGap() then
        // lowers to 3.
        if (m_usersByNumber.value(number, -1) == index)
            m_usersByNumber.remove(number);
    } else if (m_usersByNumber.remove(number) == 0) {
        D_LOG(critical) << "ERROR: Failure to delete user index from Id" << DUser::logSafe(number);
        D_LOG(critical) << "Aborting user deletion to maintain data consistency";
        return false;
    }
    if (!user->getBadge().isEmpty())
        m_usersByBadge.remove(user->getBadge());
    m_users.removeAt(index);

    if (index == m_loggedIndex) {
        D_LOG(critical) << "CRITICAL ERROR: Deleted logged user at index" << index;
        announceLogout();
    } else if (index < m_loggedIndex) {
        --m_loggedIndex;
    }
    // The user stays the same and only his position drops: with 3 selected, deleting 1 makes it 2.
    // No selection signal is needed for that.
    if (m_selectedIndex != -1 && index < m_selectedIndex)
        --m_selectedIndex;
    // The remaining users keep their order, so shifting is enough and no sort is needed. After
    // removing 2, the positions 0, 1, 3 and 4 become 0, 1, 2 and 3.
    closeGap(m_usersByNumber, index);
    closeGap(m_usersByBadge, index);

    if (m_loggedIndex != -1) {
        if (m_loggedIndex >= m_users.length()) {
            D_LOG(critical) << "CRITICAL: m_loggedIndex out of bounds after deletion! Index=" << m_loggedIndex
                            << ", Model size=" << m_users.length();
            announceLogout();
        } else if (!loggedUser()) {
            D_LOG(critical) << "CRITICAL: m_loggedIndex points to invalid user after deletion! Index="
                            << m_loggedIndex;
            announceLogout();
        }
    }
    Q_EMIT usersChanged();
    return true;
}

// Restores the rule that the list is sorted by name and that both maps and both indexes match it.
// It must run after a user is appended or his name, number or badge changes. No logged or selected
// signal is sent, since the same users stay logged and selected.
void DUsers::sortAndRebuildIndices()
{
    QList<QSharedPointer<DUser>> &users = m_users.m_items;
    if (users.isEmpty())
        return;
    // The users themselves are remembered, because their positions mean nothing once the list is
    // sorted. Both indexes must still fit the unsorted list at this point.
    const QSharedPointer<DUser> logged = loggedUser();
    const QSharedPointer<DUser> selected = selectedUser();

    // Null entries, which should never be listed, go last so that the
    // order stays a strict one.
    const auto byName = [](const QSharedPointer<DUser> &a, const QSharedPointer<DUser> &b) {
        if (!a || !b)
            return a && !b;
        return a->getName().compare(b->getName(), Qt::CaseInsensitive) < 0;
    };
    // A view that kept the old rows would show one user in a row whose
    // index now points at another, and an edition or deletion chosen
    // there would hit the wrong user: a re-sort that moves rows is
    // announced as a reset.
    if (!std::is_sorted(users.cbegin(), users.cend(), byName)) {
        m_users.beginResetModel();
        // Names that differ only in case, such as "Bob" and "bob", compare as equal; the stable
        // sort leaves them in the order they had.
        std::stable_sort(users.begin(), users.end(), byName);
        m_users.endResetModel();
        m_users.emitChanged();
    }

    m_usersByNumber.clear();
    m_usersByBadge.clear();
    m_selectedIndex = -1;
    m_loggedIndex = -1;
    for (int i = 0; i < users.size(); ++i) {
        const QSharedPointer<DUser> &user = users.at(i);
        if (!user) {
            D_LOG(critical) << "DUsers::sortAndRebuildIndices: User pointer is null at index" << i;
            continue;
        }
        m_usersByNumber.insert(user->getMatricule(), i);
        if (!user->getBadge().isEmpty())
            m_usersByBadge.insert(user->getBadge(), i);
        if (user == logged)
            m_loggedIndex = i;
        if (user == selected)
            m_selectedIndex = i;
    }
}

// An empty value counts as unique, since many users may lack a number or badge. The user with the
// given id is left out so that his own value does not clash with itself; with an empty id every
// user is compared.
bool DUsers::isDataValueUnique(const QString &key, const QVariant &value, const QString &userId) const
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return true;
    for (const QSharedPointer<DUser> &user : m_users.m_items) {
        if (!user || (!userId.isEmpty() && user->getId() == userId))
            continue;
        bool found = false;
        const QVariant held = user->getValue(key, &found);
        if (found && held == value)
            return false;
    }
    return true;
}

// Returns true only for CeUmcNone. The signal is sent when the code changes to a real message;
// repeating a code or clearing it is silent, and resetMessage() is the way to clear it with a
// signal.
bool DUsers::setError(EnUserMessagesCode code)
{
    if (code != m_messageCode) {
        m_messageCode = code;
        if (code != CeUmcNone)
            Q_EMIT sigErrorMessage();
    }
    return code == CeUmcNone;
}

void DUsers::resetMessage()
{
    if (m_messageCode == CeUmcNone)
        return;
    m_messageCode = CeUmcNone;
    Q_EMIT sigErrorMessage();
}

QString DUsers::getErrorMessage() const
{
    switch (m_messageCode) {
    case CeUmcUnknownUser:
        //% "Unknown user"
        return qtTrId("FeatureCode_Unknown_user");
    case CeUmcInvalidData:
        //% "Invalid data"
        return qtTrId("FeatureCode_Invalid_data");
    case CeUmcUserAccessExpired:
        //% "This user's access has expired"
        return qtTrId("FeatureCode_User_access_expired");
    case CeUmcAlreadyExistingUser:
        //% "This user already exists (number or badge already used)"
        return qtTrId("FeatureCode_Already_existing_user");
    case CeUmcCannotEditOwnAccount:
        //% "You cannot edit your own account"
        return qtTrId("FeatureCode_Cannot_edit_own_account");
    case CeUmcDefaultAdminRestored:
        //% "The default administrator has been restored"
        return qtTrId("FeatureCode_Default_administrator_restored");
    // The seconds are worked out anew at each call and rounded up: 1 ms left gives 1 s and 1001 ms
    // gives 2 s, so a wait still running is never shown as 0.
    case CeUmcWaitBeforeLogin:
        //% "Too many refused logins: the next one is tried in %1 s"
        return UserText::filled(QT_TRID_NOOP("FeatureCode_Wait_before_login"),
            { QString::number((m_throttle.waitMs() + 999) / 1000) });
    case CeUmcNone:
        break;
    }
    return QString();
}

// Any index outside the list, including the -1 that stands for nobody, gives a null pointer, which
// callers must test.
QSharedPointer<DUser> DUsers::userAt(int index) const
{
    return index >= 0 && index < m_users.m_items.size() ? m_users.m_items.at(index) : QSharedPointer<DUser>();
}

// The test keeps stopEdition() from sending its signal and clearing the message code when no
// edition is running.
void DUsers::endRunningEdition()
{
    if (m_editedUser)
        stopEdition();
}

void DUsers::clearSelection()
{
    m_selectedIndex = -1;
    Q_EMIT selectedUserChanged();
}

void DUsers::announceLogout()
{
    // Reset before the signal, so that a slot calling loggedUser() already finds nobody. The empty
    // name tells listeners the same.
    m_loggedIndex = -1;
    Q_EMIT loggedUserChanged(QString());
}
