/*
 * Lets a page inspect and change the access groups, reading the rows from the group manager on
 * each call instead of caching them. The getters hang on selectedGroup(), which turns the selected
 * row into a map of "id", "name", "roles" and "isAdmin". A change runs beginModification() first,
 * then its own checks, then the call on the group manager, and ends with sigGroupsModified(). When
 * the group list itself changes, its signal reaches refresh(), which corrects the selection and
 * announces the new state.
 */
#include <station/configuration/administration/be_configuration_groups.h>

#include <access_management/access_control_manager.h>
#include <access_management/app_rights.h>
#include <access_management/d_groups.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QHash>
#include <QQmlEngine>

// The position of a letter is also its row index: 0 is "O", 6 is "G" and 16, the last, is "F".
// rightsModel(), rightsLabels(), toggleRightAtIndex() and isRightCheckedAtIndex() rely on this
// shared order, so reordering the string moves rows and indexes together.
const QString BeConfigurationGroups::c_rightLetters = QStringLiteral("ORMJWCGPLSNZTQEDF");

namespace {

// Shared by the general check and by the extra full-access checks, so these refusals show the same
// text.
const QString c_accessDenied = QStringLiteral("Access denied");

// The label of each right letter; a letter outside the table shows as itself.
QString rightLabel(QChar letter)
{
    // Labels are translated at each call, not stored, so a later call uses the translation then
    // installed. The match is case-sensitive: "f" is not "F" and falls to the default branch.
    switch (letter.unicode()) {
    //% "Operation"
    case 'O': return qtTrId("Right_Access_Operation");
    //% "Results"
    case 'R': return qtTrId("Right_Access_Results");
    //% "Maintenance"
    case 'M': return qtTrId("Right_Access_Maintenance");
    //% "Sequence manager"
    case 'J': return qtTrId("Right_Access_JobManager");
    //% "Workplace"
    case 'W': return qtTrId("Right_Access_Workspace");
    //% "Configuration"
    case 'C': return qtTrId("Right_Access_Config");
    //% "User groups"
    case 'G': return qtTrId("Right_Access_GroupsConfig");
    //% "Parameters"
    case 'P': return qtTrId("Right_Access_Params");
    //% "Logout"
    case 'L': return qtTrId("Right_Allow_Logout");
    //% "Skip and abort"
    case 'S': return qtTrId("Right_Skip_Abort");
    //% "Continue"
    case 'N': return qtTrId("Right_Continue");
    //% "Rework"
    case 'Z': return qtTrId("Right_Rework");
    //% "Tools configuration"
    case 'T': return qtTrId("Right_Tools_Config");
    //% "Quit the application"
    case 'Q': return qtTrId("Right_Quit_Application");
    //% "Delete results"
    case 'E': return qtTrId("Right_Delete_Results");
    //% "Delete files"
    case 'D': return qtTrId("Right_Delete_Files");
    //% "Full access"
    case 'F': return qtTrId("Right_Full_Access");
    default: return QString(letter);
    }
}

} // namespace

BeConfigurationGroups::BeConfigurationGroups(QObject *parent)
    : BeConfigurationGroups(AccessControlManager::getInstance(QString()), parent)
{
}

// Both pointers are QPointers, which turn null when the object they watch is destroyed; that is
// why later methods test them again.
BeConfigurationGroups::BeConfigurationGroups(AccessControlManager *accessControl, QObject *parent)
    : QObject(parent)
    , m_accessControl(accessControl)
    , m_groups(accessControl ? accessControl->getUserGroups() : nullptr)
{
    if (m_groups) {
        connect(m_groups.data(), &DGroups::sigGroupsChanged, this, &BeConfigurationGroups::refresh,
            Qt::UniqueConnection);
        // The first row is selected from the start when there is one; -1 means no selection.
        m_selectedGroupIndex = m_groups->count() > 0 ? 0 : -1;
    }
}

void BeConfigurationGroups::registerClass()
{
    // A function-local static is initialised once, even with concurrent callers, so repeated calls
    // do not register the type again.
    static const bool registered = [] {
        qmlRegisterType<BeConfigurationGroups>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeConfigurationGroups");
        return true;
    }();
    Q_UNUSED(registered)
}

QVariantList BeConfigurationGroups::groupsModel() const
{
    return m_groups ? m_groups->getUsersGroupsModel() : QVariantList();
}

// Names come in row order, so a position in this list is also a group index;
// restoreFactoryDefaults() depends on that.
QStringList BeConfigurationGroups::groupsNames() const
{
    QStringList names;
    for (const QVariant &group : groupsModel())
        names.append(group.toMap().value(QStringLiteral("name")).toString());
    return names;
}

void BeConfigurationGroups::setSelectedGroupIndex(int index)
{
    // An index outside the list means no selection rather than an error: with 3 groups, 3 becomes
    // -1.
    if (!m_groups || index < 0 || index >= m_groups->count())
        index = -1;
    if (index == m_selectedGroupIndex)
        return;
    selectAndAnnounce(index);
}

// Both fields are updated before the first signal, so a handler that reads them back sees the new
// row and the new revision.
void BeConfigurationGroups::selectAndAnnounce(int index)
{
    ++m_rightsRevision;
    m_selectedGroupIndex = index;
    Q_EMIT selectedGroupChanged();
    Q_EMIT rightsChanged();
}

// Without a selection the map is empty, and so is it for a row past the end, because value() then
// yields an invalid variant. The getters built on it therefore read an empty text or false and
// need no checks of their own.
QVariantMap BeConfigurationGroups::selectedGroup() const
{
    if (!m_groups || m_selectedGroupIndex < 0)
        return QVariantMap();
    return groupsModel().value(m_selectedGroupIndex).toMap();
}

QString BeConfigurationGroups::selectedGroupId() const
{
    return selectedGroup().value(QStringLiteral("id")).toString();
}

QString BeConfigurationGroups::selectedGroupName() const
{
    return selectedGroup().value(QStringLiteral("name")).toString();
}

QString BeConfigurationGroups::selectedGroupRoles() const
{
    return selectedGroup().value(QStringLiteral("roles")).toString();
}

bool BeConfigurationGroups::isSelectedGroupAdmin() const
{
    return selectedGroup().value(QStringLiteral("isAdmin")).toBool();
}

bool BeConfigurationGroups::canDeleteSelectedGroup() const
{
    const QVariantMap group = selectedGroup();
    // The emptiness test matters: an empty map reads "isAdmin" as false, and no selection would
    // look like a deletable group.
    return !group.isEmpty() && !group.value(QStringLiteral("isAdmin")).toBool();
}

bool BeConfigurationGroups::canEditSelectedGroup() const
{
    return !selectedGroup().isEmpty();
}

QVariantList BeConfigurationGroups::rightsModel() const
{
    const QString roles = selectedGroupRoles();
    QVariantList rights;
    // A right is checked when its letter occurs anywhere in the roles text. For roles "OG" the
    // rows "O" and "G" are checked and the other 15 are not.
    for (const QChar letter : c_rightLetters) {
        rights.append(QVariantMap { { QStringLiteral("code"), QString(letter) },
            { QStringLiteral("description"), rightLabel(letter) },
            { QStringLiteral("checked"), roles.contains(letter) } });
    }
    return rights;
}

QStringList BeConfigurationGroups::rightsLabels() const
{
    QStringList labels;
    for (const QChar letter : c_rightLetters)
        labels.append(rightLabel(letter));
    return labels;
}

// Runs when the group list reports a change. It keeps the row number, not the group, so the same
// number may now stand for another group; the signals are therefore sent even when the number
// stays the same.
void BeConfigurationGroups::refresh()
{
    const int count = m_groups ? m_groups->count() : 0;
    // A row that no longer exists falls back to the first one: row 3 of a list shrunk to 3 groups
    // becomes 0, and an empty list gives -1.
    if (m_selectedGroupIndex < 0 || m_selectedGroupIndex >= count)
        m_selectedGroupIndex = count > 0 ? 0 : -1;
    ++m_rightsRevision;
    Q_EMIT groupsChanged();
    Q_EMIT selectedGroupChanged();
    Q_EMIT rightsChanged();
}

void BeConfigurationGroups::clearError()
{
    if (m_errorMessage.isEmpty())
        return;
    m_errorMessage.clear();
    Q_EMIT errorMessageChanged();
}

// Returns false so that a caller can record the reason and leave in one statement. The same text
// twice gives no second signal, but as beginModification() clears the text first, a repeated
// refusal is still announced.
bool BeConfigurationGroups::fail(const QString &message)
{
    if (message != m_errorMessage) {
        m_errorMessage = message;
        Q_EMIT errorMessageChanged();
    }
    return false;
}

// Meant to be called right after a refused call on the group manager, whose own error text it
// passes on.
bool BeConfigurationGroups::failFromGroups()
{
    return fail(m_groups ? m_groups->getErrorMessage() : QStringLiteral("Internal error: no groups manager"));
}

// The gate of the modifying slots. Once it returns true, both pointers are known to be non-null,
// and the callers use them without testing again; a slot that skipped it would lose that guarantee
// as well as the rights check.
bool BeConfigurationGroups::beginModification(bool needsFullAccess)
{
    clearError();
    if (!m_groups)
        return fail(QStringLiteral("Internal error: no groups manager"));
    const QString wanted = needsFullAccess ? QString(AppRights::C_usFullAccess) : QString(AppRights::C_usAccessGroupsConfig);
    if (!m_accessControl || !m_accessControl->isLoggedUserAllowed(wanted)) {
        // The user is not named: the reserved administrator name never reaches a log line.
        D_LOG(critical).noquote() << "ERROR: user groups change refused without right" << wanted;
        return fail(c_accessDenied);
    }
    return true;
}

bool BeConfigurationGroups::addGroup(const QString &name, const QString &roles)
{
    if (!beginModification())
        return false;
    // A new group holding "F" would hand out full access.
    if (roles.contains(AppRights::C_usFullAccess) && !m_accessControl->isLoggedUserAllowed(QString(AppRights::C_usFullAccess)))
        return fail(c_accessDenied);
    // An empty identifier is how the group manager reports a refusal here.
    const QString id = m_groups->addGroup(name, roles);
    if (id.isEmpty())
        return failFromGroups();
    // The row is looked up by identifier, so nothing here depends on where the list places the new
    // group.
    setSelectedGroupIndex(m_groups->indexOfGroupId(id));
    Q_EMIT sigGroupsModified();
    return true;
}

bool BeConfigurationGroups::renameGroup(const QString &newName)
{
    if (!beginModification())
        return false;
    const QVariantMap group = selectedGroup();
    if (group.isEmpty())
        return fail(QStringLiteral("No group selected"));
    // The update takes name and roles together, so the current roles are passed back unchanged.
    if (!m_groups->updateGroup(group.value(QStringLiteral("id")).toString(), newName,
            group.value(QStringLiteral("roles")).toString()))
        return failFromGroups();
    Q_EMIT sigGroupsModified();
    return true;
}

// The checks come before the first change, so a refusal by one of them leaves the users where they
// were.
bool BeConfigurationGroups::deleteSelectedGroup(const QString &reassignToGroupId)
{
    if (!beginModification())
        return false;
    const QVariantMap group = selectedGroup();
    if (group.isEmpty())
        return fail(QStringLiteral("No group selected"));
    if (group.value(QStringLiteral("isAdmin")).toBool())
        return fail(QStringLiteral("Admin group cannot be removed"));
    const QString groupId = group.value(QStringLiteral("id")).toString();
    // Moving the users into the group about to be removed would leave them pointing at a group
    // that is gone.
    if (reassignToGroupId.isEmpty() || reassignToGroupId == groupId)
        return fail(QStringLiteral("A different reassignment group is required"));
    if (m_groups->indexOfGroupId(reassignToGroupId) < 0)
        return fail(QStringLiteral("Reassignment group does not exist"));
    // Users move first, so none still refers to the group when it is removed.
    moveUsers(groupId, reassignToGroupId);
    if (!m_groups->removeGroup(groupId))
        return failFromGroups();
    Q_EMIT sigGroupsModified();
    return true;
}

// Adds the letter when the roles lack it and takes it out when they hold it. Withdrawal has two
// more rules than granting: an administrator group must remain, and the logged user keeps the
// configuration and group rights of their own group.
bool BeConfigurationGroups::toggleRight(const QString &rightCode)
{
    if (!beginModification())
        return false;
    // Exactly one letter is handled per call, so both an empty text and "GF" are refused.
    if (rightCode.size() != 1)
        return fail(QStringLiteral("Invalid right code"));
    const QVariantMap group = selectedGroup();
    if (group.isEmpty())
        return fail(QStringLiteral("No group selected"));
    const QChar letter = rightCode.at(0);
    // Tested before the direction is known, so it covers granting as well as withdrawing full
    // access.
    if (letter == AppRights::C_usFullAccess && !m_accessControl->isLoggedUserAllowed(QString(AppRights::C_usFullAccess)))
        return fail(c_accessDenied);

    const QString groupId = group.value(QStringLiteral("id")).toString();
    QString roles = group.value(QStringLiteral("roles")).toString();
    if (!roles.contains(letter)) {
        roles.append(letter);
    } else {
        if (letter == AppRights::C_usFullAccess) {
            // The count includes the selected group. With one administrator group the withdrawal
            // is refused; with two it passes and one remains.
            int admins = 0;
            for (const QVariant &other : groupsModel())
                admins += other.toMap().value(QStringLiteral("isAdmin")).toBool() ? 1 : 0;
            if (admins < 2)
                return fail(QStringLiteral("Cannot remove full access from the last admin group"));
        }
        // Withdrawing either right here would shut the logged user out of the very pages needed to
        // give it back.
        if ((letter == AppRights::C_usAccessConfig || letter == AppRights::C_usAccessGroupsConfig)
            && loggedUserIsInGroup(groupId))
            return fail(QStringLiteral("Cannot remove this right from your own group"));
        // Removes each occurrence of the letter, so a duplicate in the stored text cannot keep the
        // right alive.
        roles.remove(letter);
    }
    if (!m_groups->updateGroup(groupId, group.value(QStringLiteral("name")).toString(), roles))
        return failFromGroups();
    // The members' own rights follow their group.
    moveUsers(groupId, groupId);
    Q_EMIT sigGroupsModified();
    return true;
}

// A valid index is translated to its letter, 6 to "G" for example, and toggleRight() does the
// checks.
bool BeConfigurationGroups::toggleRightAtIndex(int index)
{
    if (index < 0 || index >= c_rightLetters.size()) {
        // The gate runs even for a bad index, so the old message is cleared and a user without the
        // right is told "Access denied" rather than "Invalid right code".
        if (!beginModification())
            return false;
        return fail(QStringLiteral("Invalid right code"));
    }
    return toggleRight(QString(c_rightLetters.at(index)));
}

// A pure query: a bad index or a missing selection reads as unchecked and leaves the error message
// alone.
bool BeConfigurationGroups::isRightCheckedAtIndex(int index) const
{
    if (index < 0 || index >= c_rightLetters.size())
        return false;
    return selectedGroupRoles().contains(c_rightLetters.at(index));
}

bool BeConfigurationGroups::restoreFactoryDefaults()
{
    // The built-in set holds an administrator group: only full access may bring one in.
    if (!beginModification(true))
        return false;
    // Roles are recorded by user identifier before the restore, because the groups they came from
    // may not exist afterwards.
    QHash<QString, QString> formerRoles;
    for (const QSharedPointer<DUser> &user : stationUsers())
        formerRoles.insert(user->getId(), user->getRoles());
    const QString selectedName = selectedGroupName();

    m_groups->restoreFactoryDefaults();
    for (const QSharedPointer<DUser> &user : stationUsers()) {
        // The best fit is sought from the rights held before the restore; an empty result leaves
        // the user's group as it is.
        const QString groupId = m_groups->findBestGroupIdForRoles(formerRoles.value(user->getId()));
        if (!groupId.isEmpty())
            user->setGroupId(groupId);
    }

    // The former selection is found again by name, since its row may differ after the restore. If
    // "Operators" is now row 2, row 2 is selected; if that name is gone, row 0; if the list is
    // empty, -1.
    int index = 0;
    const QStringList names = groupsNames();
    if (!selectedName.isEmpty() && names.contains(selectedName))
        index = names.indexOf(selectedName);
    if (names.isEmpty())
        index = -1;
    setSelectedGroupIndex(index);
    Q_EMIT sigGroupsModified();
    return true;
}

QVariantList BeConfigurationGroups::getReassignCandidates() const
{
    const QString selectedId = selectedGroupId();
    QVariantList candidates;
    for (const QVariant &entry : groupsModel()) {
        const QVariantMap group = entry.toMap();
        if (group.value(QStringLiteral("id")).toString() == selectedId)
            continue;
        candidates.append(QVariantMap { { QStringLiteral("id"), group.value(QStringLiteral("id")) },
            { QStringLiteral("name"), group.value(QStringLiteral("name")) } });
    }
    return candidates;
}

int BeConfigurationGroups::countUsersInSelectedGroup() const
{
    const QString groupId = selectedGroupId();
    // Without this test an empty identifier would match users who have no group.
    if (groupId.isEmpty() || !m_accessControl)
        return 0;
    int count = 0;
    for (const QSharedPointer<DUser> &user : stationUsers())
        count += user->getGroupId() == groupId ? 1 : 0;
    return count;
}

QString BeConfigurationGroups::getRightDescription(const QString &rightCode) const
{
    // The first character decides: "GF" gives the label of "G", and an empty text gives an empty
    // label.
    return rightCode.isEmpty() ? QString() : rightLabel(rightCode.at(0));
}

void BeConfigurationGroups::moveUsers(const QString &groupId, const QString &targetGroupId)
{
    // The loop walks a list returned by value, so a change of the user model caused by
    // setGroupId() cannot disturb it.
    for (const QSharedPointer<DUser> &user : stationUsers()) {
        if (user->getGroupId() == groupId)
            user->setGroupId(targetGroupId);
    }
}

// Needs a non-null access control, which beginModification() has established for its caller. With
// nobody logged in the answer is false.
bool BeConfigurationGroups::loggedUserIsInGroup(const QString &groupId) const
{
    const QSharedPointer<DUser> user = m_accessControl->users()->loggedUser();
    return user && user->getGroupId() == groupId;
}

// Null entries are left out, so callers may dereference each item. The shared pointers in the list
// also keep the users alive while a caller works on them.
QList<QSharedPointer<DUser>> BeConfigurationGroups::stationUsers() const
{
    QList<QSharedPointer<DUser>> users;
    if (m_accessControl) {
        for (const QSharedPointer<DUser> &user : m_accessControl->users()->getUsersModel()->m_items) {
            if (user)
                users.append(user);
        }
    }
    return users;
}
