#pragma once

#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>
#include <station/shell/application/page_models.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

namespace StationTest {

/*!
 * Loads into \a manager one user per role string: the user whose login
 * number is the role string ("O", "MJRZ", …) holds exactly those rights,
 * in a group of its own.
 */
inline bool loadRoleUsers(AccessControlManager *manager, const QStringList &roleStrings)
{
    AccessControlSettings::overrideStation(
        AccessControlSettings(AccessControlSettings::DefaultGroupSet, QStringLiteral("Sup3rv1s")));
    QJsonArray groups;
    QJsonArray users;
    for (const QString &roles : roleStrings) {
        const QString groupId = QStringLiteral("g-") + roles;
        groups.append(QJsonObject {
            { "id", groupId }, { "name", QString(QStringLiteral("Group ") + roles) }, { "roles", roles } });
        users.append(QJsonObject { { "id", QUuid::createUuid().toString() },
            { "name", QString(QStringLiteral("User ") + roles) }, { "number", roles }, { "groupId", groupId },
            { "roles", roles }, { "permanent", true } });
    }
    return manager->loadUsers(
        QJsonObject { { "userGroups", groups }, { "users", users } },
        [](const QDate &date) { return date.toString(Qt::ISODate); },
        [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
}

/*!
 * Logs in to \a manager the user of loadRoleUsers() that holds \a roles; an
 * empty text logs out. False when that user could not log in.
 */
inline bool logInRoleUser(AccessControlManager *manager, const QString &roles)
{
    if (roles.isEmpty()) {
        manager->logout();
        return manager->getUserName().isEmpty();
    }
    return manager->setUserFromId(roles) && manager->getUserName() == QStringLiteral("User ") + roles;
}

/*!
 * An access-control manager of the test's own with the users of
 * loadRoleUsers(). logIn("") logs everybody out.
 */
class AccessUsers
{
public:
    explicit AccessUsers(const QStringList &roleStrings)
        : m_loaded(loadRoleUsers(&m_manager, roleStrings))
    {
    }

    bool isLoaded() const { return m_loaded; }
    AccessControlManager *manager() { return &m_manager; }

    //! Logs in the user of \a roles; an empty text logs out. False when that user could not log in.
    bool logIn(const QString &roles) { return logInRoleUser(&m_manager, roles); }

    //! Logs in the user of \a roles and gives what the page rules read on such a station.
    StationApplication::PageModelInputs inputsFor(
        const QString &roles, bool editorOnly, const StationApplication::ProfileState &profile)
    {
        StationApplication::PageModelInputs inputs;
        inputs.accessControl = logIn(roles) ? &m_manager : nullptr;
        inputs.editorOnly = editorOnly;
        inputs.profile = profile;
        return inputs;
    }

private:
    AccessControlManager m_manager { QString() };
    bool m_loaded = false;
};

} // namespace StationTest
