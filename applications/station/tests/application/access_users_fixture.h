#pragma once

#include "access_control_manager.h"
#include "access_control_settings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

namespace StationTest {

/*!
 * An access-control manager of the test's own with one user per role
 * string: the user whose login number is the role string ("O", "MJRZ", …)
 * holds exactly those rights. logIn("") logs everybody out.
 */
class AccessUsers
{
public:
    explicit AccessUsers(const QStringList &roleStrings)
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
        m_loaded = m_manager.loadUsers(
            QJsonObject { { "userGroups", groups }, { "users", users } },
            [](const QDate &date) { return date.toString(Qt::ISODate); },
            [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
    }

    bool isLoaded() const { return m_loaded; }
    AccessControlManager *manager() { return &m_manager; }

    //! Logs in the user of \a roles; an empty text logs out. False when that user could not log in.
    bool logIn(const QString &roles)
    {
        if (roles.isEmpty()) {
            m_manager.logout();
            return m_manager.getUserName().isEmpty();
        }
        return m_manager.setUserFromId(roles) && m_manager.getUserName() == QStringLiteral("User ") + roles;
    }

private:
    AccessControlManager m_manager { QString() };
    bool m_loaded = false;
};

} // namespace StationTest
