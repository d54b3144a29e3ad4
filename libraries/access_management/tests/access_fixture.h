#pragma once

#include <access_management/access_control_settings.h>
#include <access_management/d_user.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

// What the access-control tests share: the configuration's date converters
// (plain "dd/MM/yyyy" here), a reserved name for the default administrator
// and a system configuration with one group per role string under test.
namespace AccessFixture {

inline const QString c_reservedName = QStringLiteral("Sup3rv1s");

inline DUser::DateToString dateToString()
{
    return [](const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
}

inline DUser::StringToDate stringToDate()
{
    return [](const QString &text) { return QDate::fromString(text, QStringLiteral("dd/MM/yyyy")); };
}

inline void useStation(AccessControlSettings::GroupSet set = AccessControlSettings::DefaultGroupSet,
    const QString &reservedName = c_reservedName)
{
    AccessControlSettings::overrideStation(AccessControlSettings(set, reservedName));
}

inline QJsonObject group(const QString &id, const QString &name, const QString &roles)
{
    return QJsonObject { { "id", id }, { "name", name }, { "roles", roles } };
}

//! Groups whose ids name their roles: "g-F", "g-ORTQ", …
inline QJsonArray groups()
{
    QJsonArray array;
    for (const char *roles : { "F", "ORTQ", "O", "o", "ORMJWSNZTQ", "OL", "C", "RT" })
        array.append(group(QStringLiteral("g-") + roles, QStringLiteral("Group ") + roles, roles));
    return array;
}

//! A stored user of the group "g-<roles>", permanent unless \a validity is given.
inline QJsonObject user(const QString &name, const QString &number, const QString &roles,
    const QString &badge = QString(), const QDate &validity = QDate())
{
    return QJsonObject { { "id", QUuid::createUuid().toString() }, { "name", name }, { "number", number },
        { "badge", badge.isEmpty() ? QJsonValue() : QJsonValue(badge) },
        { "groupId", QString(QStringLiteral("g-") + roles) }, { "roles", roles }, { "permanent", !validity.isValid() },
        { "validity", validity.isValid() ? QJsonValue(validity.toString(Qt::ISODate)) : QJsonValue() } };
}

inline QJsonObject configuration(const QJsonArray &users)
{
    return QJsonObject { { "userGroups", groups() }, { "users", users } };
}

} // namespace AccessFixture
