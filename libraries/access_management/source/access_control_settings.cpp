/*
 * Reads the station's group set and the reserved administrator name from two INI files, the
 * system's and the account's own, and keeps the result for the process. station() reads them at
 * its first call through readFiles(), which decides between the files; overrideStation() replaces
 * what is kept.
 */
#include <access_management/access_control_settings.h>

#include <utilities/logging/d_utilities_log.h>

#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace {

// QSettings builds the INI path from these two names, as station/access_control.ini below the
// folder of the scope; changing either makes existing files go unread.
const QString c_organization = QStringLiteral("station");
const QString c_application = QStringLiteral("access_control");

// Empty until the first reading or override. As a local static it is built on first use, whatever
// the load order.
std::optional<AccessControlSettings> &stationSettings()
{
    static std::optional<AccessControlSettings> settings;
    return settings;
}

// Case is ignored but the whole text must match: "RAVIK" is known, "ravik2" gives the default set
// with a warning. An empty text gives it silently.
AccessControlSettings::GroupSet groupSetFromText(const QString &text)
{
    if (text.compare(QLatin1String("brenmor"), Qt::CaseInsensitive) == 0)
        return AccessControlSettings::BrenmorGroupSet;
    if (text.compare(QLatin1String("ravik"), Qt::CaseInsensitive) == 0)
        return AccessControlSettings::RavikGroupSet;
    if (!text.isEmpty() && text.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0) {
        D_STATIC_LOG(warning) << "WARNING: Unknown user group set" << text << "in the station settings,"
                              << "the default set is used";
    }
    return AccessControlSettings::DefaultGroupSet;
}

} // namespace

const QString AccessControlSettings::c_group = QStringLiteral("accessControl");
const QString AccessControlSettings::c_keyUserGroupSet = QStringLiteral("userGroupSet");
const QString AccessControlSettings::c_keyDefaultAdminName = QStringLiteral("defaultAdminName");

AccessControlSettings::AccessControlSettings(GroupSet groupSet, const QString &defaultAdminName)
    : m_groupSet(groupSet)
    , m_defaultAdminName(defaultAdminName)
{
}

QString AccessControlSettings::fileName()
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, c_organization, c_application).fileName();
}

QString AccessControlSettings::localFileName()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, c_organization, c_application).fileName();
}

AccessControlSettings AccessControlSettings::readFiles(const QString &systemFile, const QString &localFile)
{
    const AccessControlSettings system = readFile(systemFile);
    // A system file with a name wins entirely. Without one, the name comes from the local file,
    // while the group set still comes from the system file if that exists: userGroupSet=ravik
    // there and a name in the local file give Ravik with that name.
    if (system.hasDefaultAdminName())
        return system;
    const AccessControlSettings local = readFile(localFile);
    return AccessControlSettings(QFileInfo::exists(systemFile) ? system.groupSet() : local.groupSet(),
        local.defaultAdminName());
}

AccessControlSettings AccessControlSettings::readFile(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        return AccessControlSettings();
    QSettings file(filePath, QSettings::IniFormat);
    file.beginGroup(c_group);
    return AccessControlSettings(groupSetFromText(file.value(c_keyUserGroupSet).toString()),
        file.value(c_keyDefaultAdminName).toString());
}

const AccessControlSettings &AccessControlSettings::station()
{
    std::optional<AccessControlSettings> &settings = stationSettings();
    if (!settings)
        settings = readFiles(fileName(), localFileName());
    return *settings;
}

// The group set in use does not change with this once AccessControlManager::loadUsers() has
// created it. References returned by station() see the new values.
void AccessControlSettings::overrideStation(const AccessControlSettings &settings)
{
    stationSettings() = settings;
}
