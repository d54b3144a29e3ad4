#pragma once

#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace StationTest {

// Logs into the process-wide access-control manager an operator whose
// group is logged out automatically after five minutes, so that the
// library's logout timer runs and a pause of it shows. Returns the manager,
// or null when the operator could not be logged in.
inline AccessControlManager *logInAutomaticallyLoggedOutUser(const QString &userNumber)
{
    AccessControlSettings::overrideStation(
        AccessControlSettings(AccessControlSettings::DefaultGroupSet, QStringLiteral("Sup3rv1s")));
    AccessControlManager *manager = AccessControlManager::getInstance(QString());
    const QJsonObject configuration {
        { "userGroups", QJsonArray { QJsonObject { { "id", "g-OL" }, { "name", "Operators" }, { "roles", "OL" } } } },
        { "users",
            QJsonArray { QJsonObject { { "id", "{0c3e6a1b-7d42-4f19-8b5e-2a9d4c6f8e10}" }, { "name", "Lea" },
                { "number", userNumber }, { "groupId", "g-OL" }, { "roles", "OL" }, { "permanent", true } } } },
    };
    manager->loadUsers(
        configuration, [](const QDate &date) { return date.toString(Qt::ISODate); },
        [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
    if (!manager->setUserFromId(userNumber))
        return nullptr;
    manager->setLogoutTimer(5);
    return manager;
}

} // namespace StationTest
