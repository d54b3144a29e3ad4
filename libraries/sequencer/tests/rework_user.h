#pragma once

#include <access_management/access_control_manager.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace StationTest {

/*!
 * Logs in, on the process's access control, a user who holds the rework
 * right: the special function modes are entered only by such a user.
 */
inline bool loginReworkUser()
{
    const QString roles = QStringLiteral("OZ");
    const QJsonObject group { { QStringLiteral("id"), QStringLiteral("g-rework") },
        { QStringLiteral("name"), QStringLiteral("Rework") }, { QStringLiteral("roles"), roles } };
    const QJsonObject user { { QStringLiteral("id"), QUuid::createUuid().toString() },
        { QStringLiteral("name"), QStringLiteral("Reworker") }, { QStringLiteral("number"), QStringLiteral("900") },
        { QStringLiteral("groupId"), QStringLiteral("g-rework") }, { QStringLiteral("roles"), roles },
        { QStringLiteral("permanent"), true } };
    AccessControlManager *accessControl = AccessControlManager::getInstance(QString());
    accessControl->loadUsers(
        QJsonObject { { QStringLiteral("userGroups"), QJsonArray { group } },
            { QStringLiteral("users"), QJsonArray { user } } },
        [](const QDate &date) { return date.toString(Qt::ISODate); },
        [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
    return accessControl->setUserFromId(QStringLiteral("900"));
}

} // namespace StationTest
