#pragma once

#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>
#include <access_management/d_groups.h>
#include <test_support/temporary_station.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace AdminTest {

/*!
 * The users and groups of the administration tests, in a users file of a
 * temporary station that an access-control manager loads and saves.
 *
 * Each user's login number is its name; its group is named in the table of
 * users(). "Keeper" holds "G" but not "F"; "Methods" holds the
 * configuration rights "C" and "G"; "Params" holds a right that no built-in
 * group holds.
 */
class AdminStation
{
public:
    static QJsonArray groups()
    {
        QJsonArray array;
        const QList<QStringList> rows { { "g-admin", "Administrator", "F" }, { "g-methods", "Methods", "ORMJWCGSNZTQ" },
            { "g-ort", "ORT", "ORT" }, { "g-operator", "Operator", "O" }, { "g-keeper", "Keeper", "OG" },
            { "g-checkers", "Checkers", "ORTQ" }, { "g-params", "Params", "P" } };
        for (const QStringList &row : rows)
            array.append(QJsonObject { { "id", row.at(0) }, { "name", row.at(1) }, { "roles", row.at(2) } });
        return array;
    }

    //! name → group id.
    static QList<QPair<QString, QString>> users()
    {
        return { { "admin", "g-admin" }, { "meth1", "g-methods" }, { "meth2", "g-methods" }, { "op1", "g-operator" },
            { "op2", "g-operator" }, { "op3", "g-operator" }, { "keeper", "g-keeper" }, { "checker", "g-checkers" },
            { "param", "g-params" } };
    }

    AdminStation()
    {
        AccessControlSettings::overrideStation(
            AccessControlSettings(AccessControlSettings::DefaultGroupSet, QStringLiteral("Sup3rv1s")));
        QJsonArray userArray;
        const QJsonArray groupArray = groups();
        for (const auto &entry : users()) {
            QString roles;
            for (const QJsonValue &group : groupArray) {
                if (group[QStringLiteral("id")].toString() == entry.second)
                    roles = group[QStringLiteral("roles")].toString();
            }
            userArray.append(QJsonObject { { "id", QString(QStringLiteral("u-") + entry.first) }, { "name", entry.first },
                { "number", entry.first }, { "groupId", entry.second }, { "roles", roles }, { "permanent", true } });
        }
        m_station.writeFile(QStringLiteral("users.json"),
            QJsonDocument(QJsonObject { { "userGroups", groupArray }, { "users", userArray } }).toJson());
    }

    //! Loads the users file into \a manager.
    bool loadInto(AccessControlManager *manager) const { return manager->loadUsers(stored(), toText(), toDate()); }

    //! Writes the groups and users of \a manager back into the users file.
    bool saveFrom(AccessControlManager *manager) const
    {
        QJsonObject configuration = stored();
        if (!manager->saveUsers(configuration))
            return false;
        m_station.writeFile(QStringLiteral("users.json"), QJsonDocument(configuration).toJson());
        return true;
    }

    //! The users file as it is on disk now.
    QJsonObject stored() const { return QJsonDocument::fromJson(m_station.readFile(QStringLiteral("users.json"))).object(); }

    //! The stored record of the user \a name, or an empty object.
    QJsonObject storedUser(const QString &name) const
    {
        for (const QJsonValue &user : stored().value(QStringLiteral("users")).toArray()) {
            if (user[QStringLiteral("name")].toString() == name)
                return user.toObject();
        }
        return QJsonObject();
    }

    static DUser::DateToString toText()
    {
        return [](const QDate &date) { return date.toString(Qt::ISODate); };
    }
    static DUser::StringToDate toDate()
    {
        return [](const QString &text) { return QDate::fromString(text, Qt::ISODate); };
    }

private:
    StationTest::TemporaryStation m_station;
};

//! The user \a name of \a manager's list, or null.
inline QSharedPointer<DUser> userNamed(AccessControlManager *manager, const QString &name)
{
    for (const QSharedPointer<DUser> &user : manager->users()->getUsersModel()->m_items) {
        if (user && user->getName() == name)
            return user;
    }
    return nullptr;
}

} // namespace AdminTest
