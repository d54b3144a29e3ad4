#pragma once

#include <access_management/access_control_manager.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace StationTest {

//! The identifiers the process tests log in with: an operator with only "O", a supervisor with only "F".
inline const QString c_operatorNumber = QStringLiteral("101");
inline const QString c_supervisorNumber = QStringLiteral("102");

//! The users and groups of the process tests, in the access control's form.
inline QJsonObject testUsers()
{
    const auto group = [](const QString &id, const QString &roles) {
        return QJsonObject { { "id", id }, { "name", id }, { "roles", roles } };
    };
    const auto user = [](const QString &id, const QString &name, const QString &number, const QString &groupId,
                          const QString &roles) {
        return QJsonObject { { "id", id }, { "name", name }, { "number", number }, { "groupId", groupId },
            { "roles", roles }, { "permanent", true } };
    };
    return QJsonObject {
        { "userGroups", QJsonArray { group(QStringLiteral("g-O"), QStringLiteral("O")),
                            group(QStringLiteral("g-F"), QStringLiteral("F")) } },
        { "users",
            QJsonArray { user(QStringLiteral("{5f0c1c5e-3a51-4c8e-9b1e-6f1d2a7b9c01}"), QStringLiteral("Olga"),
                             c_operatorNumber, QStringLiteral("g-O"), QStringLiteral("O")),
                user(QStringLiteral("{5f0c1c5e-3a51-4c8e-9b1e-6f1d2a7b9c02}"), QStringLiteral("Fabien"),
                    c_supervisorNumber, QStringLiteral("g-F"), QStringLiteral("F")) } },
    };
}

//! Gives the process's access control the test users; false when it refuses them.
inline bool loadTestUsers()
{
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    return access
        && access->loadUsers(
            testUsers(), [](const QDate &date) { return date.toString(Qt::ISODate); },
            [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
}

} // namespace StationTest
