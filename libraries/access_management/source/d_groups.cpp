#include <access_management/d_groups.h>

#include <access_management/app_rights.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/json/json_tools.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

const QString c_userGroups = QStringLiteral("userGroups");
const QString c_id = QStringLiteral("id");
const QString c_name = QStringLiteral("name");
const QString c_roles = QStringLiteral("roles");
const QString c_value = QStringLiteral("value");
const QString c_isAdmin = QStringLiteral("isAdmin");
const QString c_isBuiltIn = QStringLiteral("isBuiltIn");

QString newGroupId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

QString nameOf(const QVariant &group)
{
    return group.toMap().value(c_name).toString();
}

QString rolesOf(const QVariant &group)
{
    return group.toMap().value(c_roles).toString();
}

bool isAdmin(const QVariant &group)
{
    return group.toMap().value(c_isAdmin).toBool();
}

bool grantsFullAccess(const QString &roles)
{
    return roles.contains(AppRights::C_usFullAccess);
}

bool containsEveryLetter(const QString &roles, const QString &letters)
{
    return std::all_of(letters.cbegin(), letters.cend(), [&roles](QChar letter) { return roles.contains(letter); });
}

// A group that may stand for the operators: no administrator, no full access.
bool isOperatorCandidate(const QVariant &group)
{
    return !isAdmin(group) && !grantsFullAccess(rolesOf(group));
}

QVariantMap makeRecord(const QString &id, const QString &name, const QString &roles, int value, bool admin,
    bool builtIn)
{
    return QVariantMap { { c_id, id }, { c_name, name }, { c_roles, roles }, { c_value, value },
        { c_isAdmin, admin }, { c_isBuiltIn, builtIn } };
}

} // namespace

DGroups::DGroups()
    : QObject(nullptr)
{
}

int DGroups::count() const
{
    return m_groups.size();
}

bool DGroups::isValidRoles(const QString &roles) const
{
    return !roles.trimmed().isEmpty();
}

bool DGroups::loadGroups(const QJsonObject &json)
{
    setError(QString());
    if (!json.contains(c_userGroups))
        return false;
    const QJsonArray array = json.value(c_userGroups).toArray();
    if (array.isEmpty())
        return false;

    m_groups.clear();
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            D_LOG(warning) << "DGroups::loadGroups - non-object entry at index" << i;
            continue;
        }
        const QJsonObject element = array.at(i).toObject();
        const QString id = stringMember(element, c_id);
        const QString name = stringMember(element, c_name);
        if (id.isEmpty() || name.isEmpty()) {
            D_LOG(warning) << "DGroups::loadGroups - skipping invalid group:" << JsonTools::debugForm(element);
            continue;
        }
        const QString roles = stringMember(element, c_roles);
        const bool admin = element.contains(c_isAdmin) ? element.value(c_isAdmin).toBool(false)
                                                       : grantsFullAccess(roles);
        m_groups.append(makeRecord(id, name, roles, i, admin, element.value(c_isBuiltIn).toBool(false)));
    }
    if (m_groups.isEmpty()) {
        setError(QStringLiteral("No valid group in configuration"));
        return false;
    }
    sortByName();
    return true;
}

bool DGroups::saveGroups(QJsonObject &json)
{
    QJsonArray array;
    for (const QVariant &group : qAsConst(m_groups)) {
        const QVariantMap record = group.toMap();
        array.append(QJsonObject { { c_id, record.value(c_id).toString() },
            { c_name, record.value(c_name).toString() }, { c_roles, record.value(c_roles).toString() },
            { c_isAdmin, record.value(c_isAdmin).toBool() }, { c_isBuiltIn, record.value(c_isBuiltIn).toBool() } });
    }
    json.insert(c_userGroups, array);
    return true;
}

void DGroups::seedFromBuiltIn()
{
    m_groups.clear();
    const QList<QVariantMap> rows = builtInSeed();
    const int adminId = getBuiltInAdminId();
    for (int i = 0; i < rows.size(); ++i) {
        const int value = rows.at(i).value(c_value).toInt();
        const QString roles = rows.at(i).value(c_roles).toString();
        m_groups.append(makeRecord(newGroupId(), getBuiltInGroupName(value), roles, i,
            value == adminId || grantsFullAccess(roles), true));
    }
    sortByName();
    Q_EMIT sigGroupsChanged();
}

QVariantList DGroups::getUsersGroupsModel()
{
    if (m_groups.isEmpty())
        seedFromBuiltIn();
    return m_groups;
}

int DGroups::indexOfGroupId(const QString &id) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).toMap().value(c_id).toString() == id)
            return i;
    }
    return -1;
}

QVariantMap DGroups::getGroupById(const QString &id) const
{
    return id.isEmpty() ? QVariantMap() : recordAt(indexOfGroupId(id));
}

QString DGroups::getRolesById(const QString &id) const
{
    return getGroupById(id).value(c_roles).toString();
}

QString DGroups::getNameById(const QString &id) const
{
    return getGroupById(id).value(c_name).toString();
}

bool DGroups::isAdminGroupId(const QString &id) const
{
    return getGroupById(id).value(c_isAdmin).toBool();
}

QString DGroups::addGroup(const QString &name, const QString &roles)
{
    setError(QString());
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        setError(QStringLiteral("Group name is empty"));
        return QString();
    }
    const QVariantList groups = getUsersGroupsModel();
    const bool used = std::any_of(groups.cbegin(), groups.cend(),
        [&trimmed](const QVariant &group) { return nameOf(group).compare(trimmed, Qt::CaseInsensitive) == 0; });
    if (used) {
        setError(QStringLiteral("Group name already used"));
        return QString();
    }
    const QString id = newGroupId();
    m_groups.append(makeRecord(id, trimmed, roles, m_groups.size(), grantsFullAccess(roles), false));
    sortByName();
    Q_EMIT sigGroupsChanged();
    return id;
}

bool DGroups::updateGroup(const QString &id, const QString &name, const QString &roles)
{
    setError(QString());
    const int k = indexOfGroupId(id);
    if (k < 0) {
        setError(QStringLiteral("Unknown group id"));
        return false;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        setError(QStringLiteral("Group name is empty"));
        return false;
    }
    bool otherAdmin = false;
    for (int i = 0; i < m_groups.size(); ++i) {
        if (i == k)
            continue;
        if (nameOf(m_groups.at(i)).compare(trimmed, Qt::CaseInsensitive) == 0) {
            setError(QStringLiteral("Group name already used"));
            return false;
        }
        otherAdmin = otherAdmin || isAdmin(m_groups.at(i));
    }
    const bool newAdmin = grantsFullAccess(roles);
    if (!newAdmin && isAdmin(m_groups.at(k)) && !otherAdmin) {
        setError(QStringLiteral("Cannot remove full access from the last admin group"));
        return false;
    }
    QVariantMap record = m_groups.at(k).toMap();
    record.insert(c_name, trimmed);
    record.insert(c_roles, roles);
    record.insert(c_isAdmin, newAdmin);
    m_groups[k] = record;
    sortByName();
    Q_EMIT sigGroupsChanged();
    return true;
}

bool DGroups::removeGroup(const QString &id)
{
    setError(QString());
    const int k = indexOfGroupId(id);
    if (k < 0) {
        setError(QStringLiteral("Unknown group id"));
        return false;
    }
    if (isAdmin(m_groups.at(k))) {
        setError(QStringLiteral("Admin group cannot be removed"));
        return false;
    }
    m_groups.removeAt(k);
    sortByName();
    Q_EMIT sigGroupsChanged();
    return true;
}

QStringList DGroups::restoreFactoryDefaults()
{
    QStringList ids;
    for (const QVariant &group : qAsConst(m_groups))
        ids.append(group.toMap().value(c_id).toString());
    seedFromBuiltIn();
    return ids;
}

void DGroups::sortByName()
{
    std::sort(m_groups.begin(), m_groups.end(), [](const QVariant &a, const QVariant &b) {
        return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0;
    });
    rebuildIndexes();
}

void DGroups::rebuildIndexes()
{
    for (int i = 0; i < m_groups.size(); ++i) {
        QVariantMap record = m_groups.at(i).toMap();
        record.insert(c_value, i);
        m_groups[i] = record;
    }
}

QString DGroups::getGroupIdFromRoles(const QString &roles)
{
    return recordAt(indexOfRoles(roles)).value(c_id).toString();
}

QString DGroups::getUserGroupFromRoles(const QString &roles)
{
    return recordAt(indexOfRoles(roles)).value(c_name).toString();
}

int DGroups::getUserGroupindexFromRoles(const QString &roles)
{
    return indexOfRoles(roles);
}

QString DGroups::getRolesOfFirstGroupWithThese(const QString &letters)
{
    return recordAt(indexOfFirstSupersetOf(letters)).value(c_roles).toString();
}

QString DGroups::findBestGroupIdForRoles(const QString &roles)
{
    int index = indexOfRoles(roles);
    if (index < 0)
        index = indexOfFirstSupersetOf(roles);
    if (index < 0)
        index = indexOfDefaultGroup();
    return recordAt(index).value(c_id).toString();
}

QString DGroups::getDefaultGroupRoles()
{
    return recordAt(indexOfDefaultGroup()).value(c_roles).toString();
}

QString DGroups::getDefaultGroupName()
{
    return recordAt(indexOfDefaultGroup()).value(c_name).toString();
}

bool DGroups::isAdminGroup(const QString &roles)
{
    return recordAt(indexOfRoles(roles)).value(c_isAdmin).toBool();
}

bool DGroups::isControllerGroup(const QString &roles)
{
    const int controller = getBuiltInControllerId();
    if (controller < 0)
        return false;
    const QString controllerRoles = builtInRolesOf(controller);
    return !controllerRoles.isEmpty() && roles == controllerRoles;
}

QList<QVariantMap> DGroups::builtInSeed() const
{
    return QList<QVariantMap>();
}

QString DGroups::getBuiltInGroupName(int value) const
{
    Q_UNUSED(value)
    return QString();
}

int DGroups::getBuiltInAdminId() const
{
    return -1;
}

int DGroups::getBuiltInControllerId() const
{
    return -1;
}

QString DGroups::getErrorMessage() const
{
    return m_errorMessage;
}

int DGroups::indexOfRoles(const QString &roles)
{
    const QVariantList groups = getUsersGroupsModel();
    for (int i = 0; i < groups.size(); ++i) {
        if (rolesOf(groups.at(i)) == roles)
            return i;
    }
    return -1;
}

int DGroups::indexOfFirstSupersetOf(const QString &letters)
{
    // Every group holds the empty set of letters: the operators' group
    // answers for it, never an administrator group picked by its name.
    if (letters.isEmpty())
        return indexOfDefaultGroup();
    const QVariantList groups = getUsersGroupsModel();
    for (int i = 0; i < groups.size(); ++i) {
        if (containsEveryLetter(rolesOf(groups.at(i)), letters))
            return i;
    }
    return -1;
}

int DGroups::indexOfDefaultGroup()
{
    const QVariantList groups = getUsersGroupsModel();
    const bool hasCandidate = std::any_of(groups.cbegin(), groups.cend(), isOperatorCandidate);
    auto eligible = [hasCandidate](const QVariant &group) { return !hasCandidate || isOperatorCandidate(group); };

    // The set's operators row, as long as a group still has its roles.
    const QString operatorRoles = builtInRolesOf(0);
    if (!operatorRoles.isEmpty()) {
        for (int i = 0; i < groups.size(); ++i) {
            if (rolesOf(groups.at(i)) == operatorRoles && eligible(groups.at(i)))
                return i;
        }
    }
    // Otherwise the group with the fewest rights, the first of equals.
    int best = -1;
    int fewest = 0;
    for (int i = 0; i < groups.size(); ++i) {
        if (!eligible(groups.at(i)))
            continue;
        const QString roles = rolesOf(groups.at(i));
        const int rights = QSet<QChar>(roles.cbegin(), roles.cend()).size();
        if (best < 0 || rights < fewest) {
            best = i;
            fewest = rights;
        }
    }
    return best;
}

QVariantMap DGroups::recordAt(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups.at(index).toMap() : QVariantMap();
}

QString DGroups::builtInRolesOf(int value) const
{
    const QList<QVariantMap> rows = builtInSeed();
    for (const QVariantMap &row : rows) {
        if (row.value(c_value).toInt() == value)
            return row.value(c_roles).toString();
    }
    return QString();
}

void DGroups::setError(const QString &message)
{
    m_errorMessage = message;
}
